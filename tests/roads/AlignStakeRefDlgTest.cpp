// The reference-line staking dialog as a user drives it: typed texts taken
// only when changed, the station and offset buttons, refusals with the focus
// on the edit concerned, the settings passed on, and the hand-over of the
// design point to the stake bar; with a screenshot at 640 x 480.

#include <vector>

#include "RefLineFigure.h"
#include "RoadEditorFixture.h"
#include "roads/AlignStakeRefDlg.h"
#include "roads/AlignmentDlg.h"
#include "roads/RoadDialogs.h"
#include "stakeout/AlignStakeRefLogic.h"
#include "stakeout/StakeHost.h"
#include "tools/controls/Btn.h"

using namespace roadtest;
using roadfix::kE0;
using roadfix::kN0;

namespace {

using D = CAlignStakeRefDlg;

class ConnectedStakeHost : public CStakeHost
{
public:
    int IsConnected() override { return connected; }
    int CheckStationSetup() override { return 1; }
    CSurveyUtility* Units() override { return units; }
    StkManager* StakeManager() override { return manager; }
    int connected = 1;
    CSurveyUtility* units = nullptr;
    StkManager* manager = nullptr;
};

class BarRecordingHost : public FakeRoadsHost
{
public:
    struct Bar
    {
        AlignmentQV* alignment;
        Pnt point;
        double station, offset;
        CAlignStakeRefLogic* logic;
    };
    void ShowStakePointBar(AlignmentQV* a, const Pnt& p, double s, double o, CAlignStakeRefLogic* logic) override
    {
        bars.push_back({a, p, s, o, logic});
    }
    std::vector<Bar> bars;
};

} // namespace

class RefLineDialog : public RoadEditorTest
{
public:
    void SetUp() override
    {
        RoadEditorTest::SetUp();
        setRoadsHost(&bars);
        host.units = &units;
        host.manager = &manager;
        SetStakeHost(&host);
        AddLine(100, 0.0);
        FillFigure(figure, KerbVertices(kE0, kN0));
        figure.number = 3;
        figure.name = QStringLiteral("Kerb");
        StkManager::SetStakeRefMaker([] { return std::make_unique<D>(stakeHost().StakeManager()); });
        ASSERT_EQ(manager.ShowStakeRefDlg(alignment, &figure), 1);
        dlg = dynamic_cast<D*>(manager.GetStakeRefDlg());
        ASSERT_TRUE(dlg);
        logic = manager.GetRefLineLogic();
    }
    void TearDown() override
    {
        manager.DeleteOwnedObjects();
        StkManager::SetStakeRefMaker(nullptr);
        SetStakeHost(nullptr);
        RoadEditorTest::TearDown();
    }
    void press(UINT id) { dlg->WindowProc(WM_COMMAND, MAKELONG(WORD(id), BN_CLICKED), 0); }
    bool focused(CEditEx& edit)
    {
        QWidget* f = dlg->GetWidget()->focusWidget();
        return f && (f == edit.GetWidget() || edit.GetWidget()->isAncestorOf(f));
    }

    ConnectedStakeHost host;
    BarRecordingHost bars;
    StkManager manager;
    FigInfo figure;
    D* dlg = nullptr;
    CAlignStakeRefLogic* logic = nullptr;
};

// Opened on the line, the dialog shows the first station it reaches and
// the logic's values; the title names the alignment.
TEST_F(RefLineDialog, OpensOnTheFirstStationOfTheLine)
{
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_EQ(dlg->GetTitle(), CLoadStr(16381) + "CL");
    EXPECT_EQ(dlg->StationEdit().GetWindowText(), "1+010.000");
    EXPECT_EQ(dlg->IntervalEdit().GetWindowText(), "10.000m");
    EXPECT_EQ(dlg->OffsetEdit().GetWindowText(), "0.000m");
    EXPECT_EQ(dlg->IncrementEdit().GetWindowText(), "1.000m");
    EXPECT_EQ(dlg->VerticalEdit().GetWindowText(), "0.000m");
    EXPECT_EQ(dlg->AutoAdvanceCheck().GetCheck(), 1);
    EXPECT_EQ(dlg->StopAtBoundariesCheck().GetCheck(), 1);
    EXPECT_EQ(dlg->DirectionCombo().GetSelData(), 0);
    EXPECT_EQ(dlgtest::ComboData(dlg->DirectionCombo()), (QList<int>{0, 1}));
    const QImage shot = dlgtest::Shoot(dlg, "refline-stake-640x480");
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(dlgtest::LayoutFaults(dlg).isEmpty()) << dlgtest::LayoutFaults(dlg).join("; ").toStdString();
}

// The offset buttons step the stored offset and ignore a typed one; the
// station buttons take a typed offset and keep the stored decimals of an
// untouched station.
TEST_F(RefLineDialog, StepsUseStoredValuesAndOnlyChangedTexts)
{
    dlg->OffsetEdit().SetWindowText("12.34");
    press(D::IdIncrementOffset);
    EXPECT_DOUBLE_EQ(logic->GetOffset(), 1.0);
    EXPECT_EQ(dlg->OffsetEdit().GetWindowText(), "1.000m");

    dlg->StationEdit().SetWindowText("1+020.12345");
    dlg->OffsetEdit().SetWindowText("-2.5");
    press(D::IdNextStation);
    EXPECT_DOUBLE_EQ(logic->GetStation(), 1030.0);
    EXPECT_DOUBLE_EQ(logic->GetOffset(), -2.5);
    EXPECT_EQ(dlg->StationEdit().GetWindowText(), "1+030.000");

    // A changed interval goes with the station buttons.
    dlg->IntervalEdit().SetWindowText("2.5");
    press(D::IdPrevStation);
    EXPECT_DOUBLE_EQ(logic->GetInterval(), 2.5);
    EXPECT_DOUBLE_EQ(logic->GetStation(), 1027.5);
    dlg->StationEdit().SetWindowText("1+021.123456");
    press(D::IdNextStation);
    EXPECT_DOUBLE_EQ(logic->GetStation(), 1022.5);

    // The offset buttons read no station: the typed one waits for the
    // station buttons.
    dlg->StationEdit().SetWindowText("1+021.12345");
    dlg->OffsetEdit().SetWindowText("1");
    press(D::IdDecrementOffset);
    EXPECT_EQ(dlg->StationEdit().GetWindowText(), "1+021.12345");
    EXPECT_DOUBLE_EQ(logic->GetStation(), 1022.5);
    EXPECT_DOUBLE_EQ(logic->GetOffset(), -3.5);
    press(D::IdPrevStation);
    EXPECT_DOUBLE_EQ(logic->GetStation(), 1020.0);
}

// Refusals: a station outside the line, an empty interval, an unreadable
// increment; the message names it, the focus goes to its edit and nothing
// steps.
TEST_F(RefLineDialog, RefusalsShowTheMessageAndFocusTheEdit)
{
    struct Case
    {
        CEditEx& (D::*edit)();
        const char* text;
        UINT button;
        int message;
    } cases[] = {
        {&D::StationEdit, "1+095.000", D::IdNextStation, 16393},
        {&D::IntervalEdit, "", D::IdNextStation, 16386},
        {&D::IntervalEdit, "0", D::IdPrevStation, 16386},
        {&D::OffsetEdit, "", D::IdNextStation, 16387},
        {&D::IncrementEdit, "", D::IdIncrementOffset, 16388},
        {&D::VerticalEdit, "", 1, 16389},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(manager.ShowStakeRefDlg(alignment, &figure), 1);
        CEditEx& edit = (dlg->*c.edit)();
        edit.SetWindowText(QString::fromLatin1(c.text));
        QStringList seen;
        QueueMessage(&seen);
        if (c.button == 1)
            dlg->OnOK();
        else
            press(c.button);
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen[0], CLoadStr(92020) + ": " + CLoadStr(c.message));
        EXPECT_TRUE(focused(edit));
        EXPECT_DOUBLE_EQ(logic->GetStation(), 1010.0);
        EXPECT_DOUBLE_EQ(logic->GetInterval(), 10.0);
        EXPECT_DOUBLE_EQ(logic->GetOffset(), 0.0);
        EXPECT_DOUBLE_EQ(logic->GetOffsetIncrement(), 1.0);
        EXPECT_TRUE(dlg->IsWindowVisible());
        EXPECT_TRUE(bars.bars.empty());
        ModalScript::Clear();
    }
}

// The check boxes and the combo pass their settings on at once; an
// unreadable interval is then dropped without a message.
TEST_F(RefLineDialog, SettingsPassOnAtOnce)
{
    dlg->IntervalEdit().SetWindowText("abc");
    dlg->AutoAdvanceCheck().SetCheck(0);
    dlg->WindowProc(WM_COMMAND, MAKELONG(WORD(D::IdAutoAdvance), BN_CLICKED), 0);
    EXPECT_EQ(logic->GetAutoAdvance(), 0);
    EXPECT_DOUBLE_EQ(logic->GetInterval(), 10.0);
    dlg->StopAtBoundariesCheck().SetCheck(0);
    dlg->WindowProc(WM_COMMAND, MAKELONG(WORD(D::IdStopAtBoundaries), BN_CLICKED), 0);
    EXPECT_EQ(logic->GetStopAtBoundaries(), 0);
    dlgtest::ChooseInList(*dlg, dlg->DirectionCombo(), D::IdDirection, 1);
    EXPECT_EQ(logic->GetDirection(), 1);
}

// OK hands the stake bar the design point with its station and offset and
// the logic; coming back with auto-advance on offers the next station.
TEST_F(RefLineDialog, OkHandsTheStakeBarItsPoint)
{
    dlg->StationEdit().SetWindowText("1+030.000");
    dlg->OffsetEdit().SetWindowText("2");
    dlg->VerticalEdit().SetWindowText("0.25");
    dlg->OnOK();
    ASSERT_EQ(bars.bars.size(), 1u);
    const BarRecordingHost::Bar& b = bars.bars[0];
    EXPECT_EQ(b.alignment, alignment);
    EXPECT_EQ(b.logic, logic);
    EXPECT_NEAR(b.point.GetX(), kE0 + 7, 1e-6);
    EXPECT_NEAR(b.point.GetY(), kN0 + 30, 1e-6);
    EXPECT_NEAR(b.point.GetZ(), 102.25, 1e-6);
    EXPECT_NEAR(b.station, 1030, 1e-6);
    EXPECT_NEAR(b.offset, 7, 1e-6);
    EXPECT_FALSE(dlg->IsWindowVisible());

    ASSERT_EQ(manager.ShowStakeRefDlg(alignment, nullptr), 1);
    EXPECT_EQ(dlg->StationEdit().GetWindowText(), "1+040.000");
    EXPECT_EQ(dlg->OffsetEdit().GetWindowText(), "2.000m");

    // No instrument: the dialog hides and nothing is staked.
    host.connected = 0;
    QStringList seen;
    QueueMessage(&seen);
    dlg->OnOK();
    EXPECT_FALSE(dlg->IsWindowVisible());
    EXPECT_EQ(bars.bars.size(), 1u);
}

// Starting to stake puts the alignment list out of the way, whether the
// stake starts or the instrument check stops it.
TEST_F(RefLineDialog, OkHidesTheAlignmentList)
{
    StkManager::SetRoadDialogsMaker([this] { return std::make_unique<CRoadDialogs>(&manager); });
    auto* roads = static_cast<CRoadDialogs*>(manager.GetRoadDialogs());
    for (int connected : {1, 0}) {
        SCOPED_TRACE(connected);
        host.connected = connected;
        ASSERT_EQ(roads->ShowAlignmentList(), 1);
        ASSERT_TRUE(roads->List()->IsWindowVisible());
        ASSERT_EQ(manager.ShowStakeRefDlg(alignment, nullptr), 1);
        QStringList seen;
        if (!connected)
            QueueMessage(&seen);
        dlg->OnOK();
        EXPECT_FALSE(roads->List()->IsWindowVisible());
        EXPECT_FALSE(dlg->IsWindowVisible());
        EXPECT_EQ(bars.bars.size(), 1u);
    }
    manager.DeleteOwnedObjects();
    StkManager::SetRoadDialogsMaker(nullptr);
}

// A design point that cannot be computed: its message, and the dialog comes
// back for the user to go on.
TEST_F(RefLineDialog, AFailedDesignPointShowsTheDialogAgain)
{
    // A second vertex on the first: the segment at 1010 has no length.
    figure.first->next->pnt = figure.first->pnt;
    figure.first->next->next->pnt = figure.first->pnt;
    ASSERT_EQ(manager.ShowStakeRefDlg(alignment, &figure), 1);
    QStringList seen;
    QueueMessage(&seen);
    dlg->OnOK();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0], ": Unable to compute elevation because the two points are overlapping");
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_TRUE(bars.bars.empty());
}
