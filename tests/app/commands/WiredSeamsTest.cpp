// Two hand-overs of the program's hosts that only a running program shows:
// the line command bar's staking to the line selection bar, and the point
// grid's kind images from the observation controller.
#include "CommandsFixture.h"
#include "app/MainFrame.h"
#include "design/CgPointsQV.h"
#include "frame/FrameMode.h"
#include "job/points/CSvPnts.h"
#include "linework/figures/CFigures.h"
#include "linework/toolbars/LineCmdBar.h"
#include "setup/TraverseCtrl.h"
#include "support/OrientedStation.h"
#include "tools/controls/GridCtrl.h"
#include "tools/lx/CgPoint.h"
#include "view/toolbars/SelectLineToolbar.h"

#include <map>

namespace {

using cmdtest::RunningApp;

// A figure through two new points of the job.
FigInfo* MakeFigure(CQuorvexApp& app, const char* first, const char* second, double north)
{
    CFigures* figures = app.GetFigures();
    FigInfo* figure = nullptr;
    for (const char* id : {first, second}) {
        Pnt p(QString::fromLatin1(id), 1000.0 + (id == first ? 0.0 : 20.0), north, 10.0, "KERB");
        EXPECT_EQ(app.GetPoints()->AddPoint(&p, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
        figure = figures->AddPointToFigure(p, CFigures::ActionLine, nullptr, figure, 0);
    }
    return figure;
}

// Stake on the line command bar: whichever way the figure is then staked
// (here without an instrument, which the stake manager refuses), the line
// selection bar holds it as its choice, the last one staked.
TEST_F(RunningApp, StakingFromTheLineBarMakesTheFigureTheLineChoice)
{
    CMainFrame* frame = app->GetMainFrame();
    auto* lines = dynamic_cast<CSelectLineToolbar*>(frame->GetBar(FrameBar::SelectLine));
    ASSERT_NE(lines, nullptr);
    FigInfo* kerb = MakeFigure(*app, "201", "202", 2000.0);
    FigInfo* wall = MakeFigure(*app, "301", "302", 2100.0);
    ASSERT_NE(kerb, nullptr);
    ASSERT_NE(wall, nullptr);
    ASSERT_NE(kerb, wall);
    for (FigInfo* figure : {kerb, wall}) {
        frame->ShowLineCmdBar(1, figure->first);
        ASSERT_EQ(frame->GetMode(), FrameModes::LineCommands);
        auto* bar = dynamic_cast<CLineCmdBar*>(frame->GetBar(FrameBar::LineCommand));
        ASSERT_NE(bar, nullptr);
        for (int i = 0; i < 4; ++i)
            ModalScript::QueueAnswer(IDCANCEL); // the stake manager's refusal
        bar->SendMessage(WM_COMMAND, MAKELONG(WORD(CLineCmdBar::IdStake), BN_CLICKED), 0);
        ModalScript::Clear();
        EXPECT_EQ(lines->GetChosenObject(), figure);
        EXPECT_EQ(lines->GetLineKind(), int(CSelectLineToolbar::KindFigure));
        EXPECT_EQ(lines->GetSegment(), figure->first);
        EXPECT_EQ(lines->IsValid(), 1);
        frame->ShowLineCmdBar(0, nullptr);
    }
}

// The grid outlives the program, which may refresh it until it ends.
class PointGridKinds : public RunningApp
{
protected:
    CGridCtrl grid;
};

// The first column of the point grid shows each point's kind: the station
// and the backsight of the set-up, a staked point, a point stored as
// measured.
TEST_F(PointGridKinds, ThePointGridShowsEachPointsKindImage)
{
    StorePoints(); // 101 and 102
    CSvPnts* points = doc->GetPoints();
    Pnt staked("103", 1030.0, 2030.0, 11.0, "PEG");
    Pnt plain("104", 1040.0, 2040.0, 11.0, "PEG");
    ASSERT_EQ(points->AddPoint(&staked, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
    ASSERT_EQ(points->AddPoint(&plain, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
    points->FindPoint("103")->setRole(3);
    TraverseCtrl* ctrl = app->GetTraverseCtrl();
    ASSERT_NE(ctrl, nullptr);
    COrientate& o = ctrl->GetCurrentOrientation();
    OrientNorth(o, QStringLiteral("101"), 1.5);
    o.SetBacksightPoint(QStringLiteral("102"));
    ASSERT_EQ(o.IsSetUp(1), 1);

    ASSERT_TRUE(grid.Create(nullptr, CRect(0, 0, 600, 400), 1200));
    points->GetPointGroup()->AttachPointGrid(&grid, 0, 0);
    std::map<QString, int> images;
    for (int row = 1; row <= points->GetPointGroup()->GetGridRowCount(); ++row) {
        GV_DISPINFO info;
        info.row = row;
        info.col = 0;
        CgPointsQV::GridCallback(info);
        images[info.text] = info.image;
    }
    const std::map<QString, int> expected = {
        {"101", ctrl->GetPointSymbol(points->FindPoint("101"))},
        {"102", ctrl->GetPointSymbol(points->FindPoint("102"))},
        {"103", 35},
        {"104", 39},
    };
    EXPECT_EQ(images, expected);
    EXPECT_EQ(images["101"], 10) << "the station";
    EXPECT_EQ(images["102"], 11) << "the backsight";
}

} // namespace
