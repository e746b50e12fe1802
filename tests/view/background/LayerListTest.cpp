// The layer list of the project settings file: restored when the project
// opens and written back as it was, files missing at open kept listed, and
// the job's own design document registered when it is first saved.

#include "view/background/BackgroundFixture.h"

#include "app/project/DlgStart.h"
#include "design/AutomapCollectionQV.h"

using namespace bgtest;

namespace {

// Returns the non-empty lines under the "[LAYERS]" header in file order. A line starting with a
// bracket turns collecting on or off, so entries of a following section stay out. Because a second
// "[LAYERS]" header would turn it on again, a list written twice comes back doubled and fails the
// comparison.
QStringList LayersSection(const QByteArray& ini)
{
    QStringList out;
    bool in = false;
    for (const QByteArray& line : ini.split('\n')) {
        if (line.startsWith('['))
            in = line == "[LAYERS]";
        else if (in && !line.isEmpty())
            out << QString::fromUtf8(line);
    }
    return out;
}

class LayerList : public BackgroundApp
{
protected:
    QString Ini() const { return Job("Site1.ini"); }
    // Closes the project, lets the caller change its files, and opens it
    // again through the start dialog.
    void Reopen(const std::function<void()>& change, const std::function<void()>& queueAfterOpen = {})
    {
        // An empty path makes the template open a new document, which takes the project's place.
        // change() has to run between this and the start dialog, since the layer list is read when
        // the project opens.
        app->GetDocTemplate()->OpenDocumentFile(QString(), TRUE);
        change();
        // Queued before the dialog runs, because a modal dialog does not return until it is
        // answered. A dialog of another type, or a project that cannot be selected, gets IDCANCEL.
        ModalScript::QueueAnswer([](CDialog* dlg, const QString&) {
            auto* start = dynamic_cast<CDlgStart*>(dlg);
            return start && start->SelectProject("Site1") ? IDOK : IDCANCEL;
        });
        // Answers to messages raised by the opening itself are queued behind the start dialog's,
        // in the order in which they come up.
        if (queueAfterOpen)
            queueAfterOpen();
        ASSERT_EQ(app->RunStartDialog(1), int(ID_FILE_OPEN));
        // Later checks must look at the document just opened, not at the one the fixture held
        // before.
        doc = app->GetProjDoc();
    }
};

TEST_F(LayerList, FixtureProjectIsRestoredAndItsLayersWrittenBackAsTheyWere)
{
    WriteFile(Job("plan.dxf"), SitePlan());
    QDir().mkpath(Job("sub"));
    WriteFile(Job("sub/detail.dxf"), Drawing({{"Kerb", 2, 0, 0, 5, 5}}));
    data.write("design.xml", LandXmlFile(Metres));
    // Entries come in pairs of one number. "Conf00=0,Walls" gives plan.dxf the file flag 0 and
    // hides Walls; "Conf01=ABC,TREE" has no leading flag and hides those two code layers. No file
    // is written for gone.dxf, so it is the missing one.
    const QStringList layers = {
        "File00=plan.dxf",       "Conf00=0,Walls", "File01=Database",  "Conf01=ABC,TREE",
        "File02=" + data.file("design.xml"), "Conf02=Chains",   "File03=sub/detail.dxf", "Conf03=1",
        "File04=gone.dxf",       "Conf04=1",
    };
    Reopen(
        [&] {
            QByteArray ini = ReadAll(Ini());
            // The appended section has to be the first of its name, or the comparisons below would
            // see two lists mixed.
            ASSERT_FALSE(ini.contains("[LAYERS]"));
            ini += "[LAYERS]\n" + layers.join('\n').toUtf8() + "\n";
            WriteFile(Ini(), ini);
            // The codes need automap entries: ABC and TREE become layers through them.
            WriteFile(Job("Site1_automap.csv"),
                      QByteArray(CQuorvexDoc::AutomapHeader) + "ABC,Abc,,,,,,,,,,,,,,,,,\nTREE,Tree,,,,,,,,,,,,,,,,,\n");
        },
        [&] { QueueMessage(); });
    // The missing file is told, and only it.
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains("gone.dxf")) << told[0].toStdString();
    EXPECT_FALSE(told[0].contains("plan.dxf"));

    RecTree* plan = Record(LayerDxfFile, "plan.dxf");
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->fileFlag, 0);
    EXPECT_EQ(Record(LayerDxfLayer, "Walls")->visible, 0);
    EXPECT_EQ(Record(LayerDxfLayer, "Doors")->visible, 1);
    // A configuration decides over the drawing's own switch.
    EXPECT_EQ(Record(LayerDxfLayer, "Hidden")->visible, 1);
    EXPECT_EQ(Record(LayerDxfLayer, "Walls")->layerObject->getFlags() & CBackGndMgrDlg::FileFlagBit, 0);
    ASSERT_NE(Record(LayerPointCode, "ABC"), nullptr);
    EXPECT_EQ(Record(LayerPointCode, "ABC")->visible, 0);
    EXPECT_EQ(Record(LayerPointCode, "TREE")->visible, 0);
    EXPECT_EQ(Record(LayerPointCode, CLoadStr(CBackGndMgrDlg::TextNoCode))->visible, 1);
    EXPECT_EQ(Record(LayerCollection, "Chains")->visible, 0);
    EXPECT_EQ(Record(LayerCollection, "Points")->visible, 1);
    RecTree* detail = Record(LayerDxfFile, "detail.dxf");
    ASSERT_NE(detail, nullptr);
    // The list holds the relative "sub/detail.dxf", while the record's key is the full path.
    EXPECT_EQ(detail->key, Job("sub/detail.dxf"));
    EXPECT_EQ(Documents()->GetDocCount(), 1);

    // The comparison covers numbering, relative and absolute paths, and gone.dxf, which has no
    // loaded drawing behind it.
    ASSERT_TRUE(doc->SaveProjectIni());
    EXPECT_EQ(LayersSection(ReadAll(Ini())), layers);
    // Closing the dialog writes the same list.
    Manager()->OnCancel();
    EXPECT_EQ(LayersSection(ReadAll(Ini())), layers);
}

TEST_F(LayerList, TheDatabaseIsReadByEitherNameAndWrittenAsDatabase)
{
    WriteFile(Job("Site1_automap.csv"),
              QByteArray(CQuorvexDoc::AutomapHeader) + "ABC,Abc,,,,,,,,,,,,,,,,,\nTREE,Tree,,,,,,,,,,,,,,,,,\n");
    Reopen([] {});
    EXPECT_TRUE(Manager()->RestoreLayer(CLoadStr(CBackGndMgrDlg::TextDatabase), "TREE"));
    ASSERT_NE(Record(LayerPointCode, "TREE"), nullptr);
    EXPECT_EQ(Record(LayerPointCode, "TREE")->visible, 0);
    EXPECT_EQ(Record(LayerPointCode, "ABC")->visible, 1);
    // Restored under the display text, the entry is handed out under DatabaseEntry. An index past
    // the end yields empty strings.
    EXPECT_EQ(Manager()->GetLayerFile(0), CBackGndMgrDlg::DatabaseEntry);
    EXPECT_EQ(Manager()->GetLayerConf(0), "TREE");
    EXPECT_EQ(Manager()->GetLayerFile(1), "");
    EXPECT_EQ(Manager()->GetLayerConf(1), "");
}

TEST_F(LayerList, TheSavedDesignDocumentIsListedOnceAndReadAtTheNextOpen)
{
    Shown();
    LXDocQV* design = doc->GetDesignDoc();
    ASSERT_EQ(design->SaveToFile(QString(), 1, 0, 0, 1, 1, 1), 1);
    // The second save must find the existing record instead of adding another.
    ASSERT_EQ(design->SaveToFile(QString(), 1, 0, 0, 1, 1, 1), 1);
    EXPECT_EQ(OfKind(LayerLandXmlDoc).size(), 1);
    RecTree* own = Record(LayerLandXmlDoc, "Site1_User.xml");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->designObject, design);
    // The job's own document is listed in the tree but not counted among the background documents.
    EXPECT_EQ(Documents()->GetDocCount(), 0);
    const QStringList saved = LayersSection(ReadAll(Ini()));
    EXPECT_TRUE(saved.contains("File01=Site1_User.xml")) << saved.join(' ').toStdString();

    // At the next open the file fills the job's own document again.
    Reopen([] {});
    // Looked up again, as the earlier record belongs to the tree from before the reopening.
    own = Record(LayerLandXmlDoc, "Site1_User.xml");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->designObject, doc->GetDesignDoc());
    EXPECT_EQ(Documents()->GetDocCount(), 0);
    EXPECT_EQ(OfKind(LayerLandXmlDoc).size(), 1);
}

} // namespace
