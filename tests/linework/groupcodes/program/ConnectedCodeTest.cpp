// A code that the automap library connects ("Connect points" in its
// attribute dialog), typed as the description on the store screen of the
// running program: its points are one line on the map, landscape and upright.
#include "GroupCodeFixture.h"

#include "design/AutomapCollectionQV.h"
#include "design/AutomapObjectQV.h"
#include "job/editpoints/DlgEditPnts.h"
#include "tools/FeatureControl.h"
#include "tools/HiDpi.h"
#include "view/NDCView.h"

namespace {

class ConnectedCode : public GroupCodeApp
{
protected:
    bool WithPictures() const override { return true; }
    // The store screen with the code typed over the description.
    void StoreAs(const QString& id, double e, double n, const QString& code)
    {
        // The answer is queued before the dialog is opened, because EditPoint doesn't return until
        // the dialog is closed. If another dialog turns up it gets IDCANCEL, and the check on IDOK
        // below fails.
        ModalScript::QueueAnswer([code](CDialog* d, const QString&) {
            auto* edit = dynamic_cast<CDlgEditPnts*>(d);
            if (!edit)
                return IDCANCEL;
            edit->DescriptionEdit().SetWindowText(code);
            return IDOK;
        });
        CDlgEditPnts dialog(frame);
        Pnt p(id, e, n, 10.0);
        EXPECT_EQ(dialog.EditPoint(&p, CDlgEditPnts::FlagKeepIdAndCode, nullptr, nullptr, QString()), IDOK)
            << id.toStdString();
    }
};

QStringList NodeIds(const FigInfo* figure)
{
    // A null figure gives an empty list, so a missing line shows up as a failed comparison and not
    // as a crash.
    QStringList ids;
    for (const SegmentPnt* n = figure ? figure->first : nullptr; n; n = n->next)
        ids << n->pnt.GetIdTxt();
    return ids;
}

} // namespace

TEST_F(ConnectedCode, ItsPointsStoredWithTheCodeAsDescriptionAreOneLineOnTheMap)
{
    AutomapObjectQV* fence = doc->GetAutomapCollection()->GetOrAddEntry(QStringLiteral("FENCE"));
    ASSERT_NE(fence, nullptr);
    ASSERT_EQ(fence->SetConnect(1), 1);
    ASSERT_TRUE(fence->GetFeature()->IsConnected());
    // With line work off, the line can only come from the code's own connect setting. The mode is
    // checked again after the stores, as connecting must not switch it on.
    app->SetLineMode(0);
    const int before = figures->FigureCount();

    StoreAs("201", 1000.0, 2000.0, "FENCE");
    StoreAs("202", 1020.0, 2010.0, "FENCE");
    StoreAs("203", 1030.0, 2030.0, "FENCE");
    // The last point carries another code: it must add neither a node to the fence nor a figure of
    // its own.
    StoreAs("204", 1010.0, 2025.0, "TREE");

    FigInfo* line = figures->OpenFigureOf(fence->GetFeature());
    ASSERT_NE(line, nullptr) << "the connected code made no line";
    EXPECT_EQ(NodeIds(line), QStringList({"201", "202", "203"}));
    EXPECT_EQ(figures->FigureCount(), before + 1) << "TREE is not connected";
    EXPECT_EQ(app->LineMode, 0);

    NDCView* view = app->GetHoopsView();
    ASSERT_NE(view, nullptr);
    // The points span 30 by 30 from (1000, 2000), so this box leaves 10 free on each side.
    view->FitTwoPoints(Pnt("", 990.0, 1990.0, 10.0), Pnt("", 1040.0, 2040.0, 10.0), 0.1);
    EXPECT_EQ(ShootFrame("connected_code_line_640x480").size(), QSize(640, 480));
    frame->MoveWindow(CRect(0, 0, 480, 640));
    // A new window shape needs new scaling factors, and the map has to be fitted again for it.
    app->GetHiDpi()->InitScaling(480, 640);
    view->FitTwoPoints(Pnt("", 990.0, 1990.0, 10.0), Pnt("", 1040.0, 2040.0, 10.0), 0.1);
    EXPECT_EQ(ShootFrame("connected_code_line_480x640").size(), QSize(480, 640));
}
