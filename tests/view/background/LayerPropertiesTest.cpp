// The layer property dialogs, driven through their controls: the DXF file's
// flag onto its layers, the image's value with its range, its size and
// corners, and the manager's two ways of opening them.

#include "view/background/OrthophotoFixture.h"

#include "tools/lx/LXObject.h"
#include "view/background/BackGndPropDlg.h"

using namespace bgtest;

namespace {

class LayerProperties : public BackgroundApp
{
protected:
    // The record is looked up again after the load, so a load that listed no such file surfaces as
    // a null result; the test checks for that before using it.
    RecTree* LoadPlan()
    {
        WriteFile(Job("plan.dxf"), SitePlan());
        Manager()->LoadDxfLayers(Job("plan.dxf"), 0, QString());
        return Record(LayerDxfFile, "plan.dxf");
    }
    // The DXF dialog's next run: the check box and name set, then the button.
    void QueueDxf(int check, const QString& name, int button)
    {
        // The answer runs later, inside the modal loop and after this function has returned, so
        // check, name and button are captured by value. The fixture itself is reached through this
        // and must outlive the queued answer.
        ModalScript::QueueAnswer([=, this](CDialog* dlg, const QString&) {
            auto* d = dynamic_cast<CBackGndDXFDlg*>(dlg);
            // What the dialog showed is read before the controls are overwritten. A dialog of
            // another type leaves -1, which no state of a two-state check box equals.
            shownFlag = d ? d->FileFlag().GetCheck() : -1;
            shownName = d ? d->Name().GetWindowText() : QString();
            if (d) {
                d->FileFlag().SetCheck(check);
                d->Name().SetWindowText(name);
            }
            return button;
        });
    }
    int LayersWithBit(RecTree* file)
    {
        int n = 0;
        // A layer belongs to the file when both records carry the same key. The layer object is
        // tested for null before its flags are read, so a record without one is not counted.
        for (RecTree* r : OfKind(LayerDxfLayer))
            if (r->key == file->key && r->layerObject && (r->layerObject->getFlags() & CBackGndMgrDlg::FileFlagBit))
                ++n;
        return n;
    }
    // The saved configuration of the layer file.
    QString ConfOf(const QString& path)
    {
        // The list ends at the first empty name. A stored name is compared both as it stands and
        // resolved through Job, so a bare "plan.dxf" and a full path both match. The text "none"
        // tells a file that is not listed from one with an empty configuration.
        for (int n = 0; !Manager()->GetLayerFile(n).isEmpty(); ++n)
            if (Manager()->GetLayerFile(n) == path || Job(Manager()->GetLayerFile(n)) == path)
                return Manager()->GetLayerConf(n);
        return "none";
    }
    int shownFlag = -1;
    QString shownName;
};

TEST_F(LayerProperties, DxfOkWritesTheFlagOntoEveryLayerCancelChangesNothing)
{
    Shown();
    RecTree* file = LoadPlan();
    ASSERT_NE(file, nullptr);
    // Starting from three flagged layers makes the later count of 0 a real change and not the
    // state left by the load.
    ASSERT_EQ(LayersWithBit(file), 3);
    Manager()->GetTree().SelectItem(file->item);

    // The cancelled run sets a flag and a name that both differ from the record's, so a value
    // written in spite of Cancel would show below. The answer has to be queued before
    // OnProperties, which opens the dialog.
    QueueDxf(0, "renamed.dxf", IDCANCEL);
    Manager()->OnProperties();
    EXPECT_EQ(shownFlag, 1);
    EXPECT_EQ(shownName, "plan.dxf");
    EXPECT_EQ(file->fileFlag, 1);
    EXPECT_EQ(LayersWithBit(file), 3);

    // The same input with OK: the file's flag goes from 1 to 0 and the flagged layers from 3 to 0.
    QueueDxf(0, "renamed.dxf", IDOK);
    Manager()->OnProperties();
    EXPECT_EQ(file->fileFlag, 0);
    EXPECT_EQ(LayersWithBit(file), 0);
    EXPECT_EQ(file->name, "plan.dxf") << "the name is shown, never written";
    EXPECT_EQ(ConfOf(Job("plan.dxf")), "0,Hidden");

    // A double tap on the file opens the same dialog.
    QueueDxf(1, "plan.dxf", IDOK);
    NMHDR hdr;
    hdr.code = NM_DBLCLK;
    // SendMessage returns after the handler has run, so a header on the stack will do and the
    // results can be checked at once. The dialog showing 0 proves that it read back the flag
    // written by the OK above.
    Manager()->SendMessage(WM_NOTIFY, CBackGndMgrDlg::IdTree, LPARAM(&hdr));
    EXPECT_EQ(shownFlag, 0);
    EXPECT_EQ(file->fileFlag, 1);
    EXPECT_EQ(LayersWithBit(file), 3);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

TEST_F(LayerProperties, ImageShowsSizeAndCornersAndKeepsItsValueWithinRange)
{
    Shown();
    // The record is filled by hand and belongs to no file. Its corners span 500 by 250 units over
    // 1000 x 500 pixels, half a unit a pixel.
    RecTree r;
    r.kind = LayerImage;
    r.name = "ortho.jpg";
    r.imageWidth = 1000;
    r.imageHeight = 500;
    r.imageValue = 100;
    r.upperLeft.SetX(999.75);
    r.upperLeft.SetY(2000.25);
    r.lowerRight.SetX(1499.75);
    r.lowerRight.SetY(1750.25);
    CSurveyUtility* units = app->GetUtility();
    // Expected lengths go through the application's own formatter, so the comparison follows its
    // unit settings and not a fixed text.
    auto length = [units](double v) { return units->FormatLength(v, 0, 1, 0, -1); };

    // One run of the dialog: the text typed, the spin steps after it (negative for down) and the
    // button, then the expected DoModal result, the value left in the record and whether a message
    // is told.
    struct Step
    {
        const char* typed;
        int spin;
        int button;
        int result;
        int value;
        bool refused;
    };
    // The steps share one record, so their order matters: the first four leave 100 and the fifth
    // stores 40. Then 99 spun up three times stops at 100, and 1 spun down five times stops at 0.
    // Pressing OK on a refused text is expected to end as IDCANCEL.
    const Step steps[] = {
        {"101", 0, IDOK, IDCANCEL, 100, true},
        {"-1", 0, IDOK, IDCANCEL, 100, true},
        {"abc", 0, IDOK, IDCANCEL, 100, true},
        {"40", 0, IDCANCEL, IDCANCEL, 100, false},
        {"40", 0, IDOK, IDOK, 40, false},
        {"99", 3, IDOK, IDOK, 100, false},
        {"1", -5, IDOK, IDOK, 0, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.typed) + " spun " + std::to_string(s.spin));
        QStringList fields;
        ModalScript::QueueAnswer([&](CDialog* dlg, const QString&) {
            auto* d = dynamic_cast<CBackGndImageDlg*>(dlg);
            if (!d)
                return IDCANCEL;
            // The fields are read before anything is typed, so the first holds the record's old
            // value. The order of the ids fixes the order of the expected texts below: northing
            // first for the upper left corner, easting first for the lower right.
            for (UINT id : {CBackGndImageDlg::IdValue, CBackGndImageDlg::IdName, CBackGndImageDlg::IdSize,
                            CBackGndImageDlg::IdUpperLeftN, CBackGndImageDlg::IdUpperLeftE,
                            CBackGndImageDlg::IdLowerRightE, CBackGndImageDlg::IdLowerRightN})
                fields << d->FieldText(id);
            d->Value().SetWindowText(s.typed);
            for (int i = 0; i < std::abs(s.spin); ++i)
                d->Spin().Step(s.spin > 0 ? 1 : -1);
            return s.button;
        });
        // Clearing here makes the count below that of this step alone; a reply is queued just for
        // the steps that expect a message.
        told.clear();
        if (s.refused)
            QueueMessage();
        // Kept aside because an accepted run changes the record before the shown text is compared.
        const int before = r.imageValue;
        CBackGndImageDlg dlg(Manager());
        EXPECT_EQ(dlg.DoModal(&r), s.result);
        EXPECT_EQ(r.imageValue, s.value);
        EXPECT_EQ(told.size(), s.refused ? 1 : 0);
        // Stops the test before the list is indexed, since it stays empty when another dialog took
        // the answer.
        ASSERT_EQ(fields.size(), 7);
        EXPECT_EQ(fields[0], QString::number(before));
        EXPECT_EQ(fields.mid(1), QStringList({"ortho.jpg", "1000 x 500", length(2000.25), length(999.75),
                                              length(1499.75), length(1750.25)}));
    }
}

TEST_F(LayerProperties, ImageLayerOpensFromTheManagerAndKeepsItsValue)
{
    Shown();
    const QString path = data.file("ortho.jpg");
    ASSERT_TRUE(FourColours(20, 10).save(path, "JPEG"));
    // In world file order: one unit a pixel, no rotation, rows running down, and the centre of the
    // upper left pixel at 500, 600. It is written before the layer is added so that it lies beside
    // the picture by then.
    data.write("ortho.jgw", WorldText({1, 0, 0, -1, 500, 600}));
    Manager()->AddImageLayer(path, "jpg", QString());
    RecTree* r = Record(LayerImage, "ortho.jpg");
    ASSERT_NE(r, nullptr);
    Manager()->GetTree().SelectItem(r->item);
    QString size;
    ModalScript::QueueAnswer([&](CDialog* dlg, const QString&) {
        auto* d = dynamic_cast<CBackGndImageDlg*>(dlg);
        if (!d)
            return IDCANCEL;
        // The size comes from the picture itself here, 20 x 10 as saved above, where the test
        // before filled it in by hand.
        size = d->FieldText(CBackGndImageDlg::IdSize);
        d->Value().SetWindowText("25");
        return IDOK;
    });
    Manager()->OnProperties();
    EXPECT_EQ(size, "20 x 10");
    EXPECT_EQ(r->imageValue, 25);
    EXPECT_EQ(ConfOf(path), "1,25");
}

} // namespace
