// The stake bar feeding the graphical stake view through the main window,
// on a robotic instrument in tracking: what the view shows is what the bar
// computed, formatted, and never a value of its own.

#include "StakeComputeFixture.h"

#include <QCoreApplication>
#include <QImage>
#include <cmath>
#include <optional>
#include <tuple>

#include "app/MainFrame.h"
#include "app/commands/CommandsFixture.h"
#include "menus/Menu1Dlg.h"
#include "platform/mfc/ModalScript.h"
#include "stakeout/StakeViewDlg.h"
#include "support/TestSupport.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/controls/Btn.h"

namespace {

constexpr std::uint32_t kRobotic = 0x10001;

// Answers the next menu with its entry of that id.
void ChooseId(int id)
{
    // The answer runs only when the menu opens, after ChooseId has returned, so the id is captured
    // by value. Entries are matched by id because an entry's index need not equal its id.
    ModalScript::QueueAnswer([id](CDialog* d, const QString&) {
        auto* menu = static_cast<CMenu1Dlg*>(d);
        for (int i = 0; i < menu->GetItemCount(); ++i)
            if (menu->GetItemId(i) == id)
                menu->ChooseItem(i);
        return CMenu1Dlg::ResultChosen;
    });
}

// Fixture for a connected robot standing at the origin. SetUp leaves a scripted instrument running
// in inst and the app's connection to it in t2; the tests then drive the bar and compare the view
// with the bar's own deltas.
class StakeViewBar : public StakeComputeApp
{
protected:
    void SetUp() override
    {
        StakeComputeApp::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the lines below would run on a half-built app.
        if (HasFatalFailure())
            return;
        app->SetInstrumentType(2);
        Station(Pnt("S1", 0.0, 0.0, 10.0));
        stake->SetRefMode(StakeRefMode::North);
        // The tests lean on this 2.0: a position 8.49 from the target keeps the compass, one 0.54
        // away makes the bar switch to the rows.
        stake->SetCompassThreshold(2.0, 1);
        inst.emplace("\n");
        t2 = Connect(*inst, kRobotic, ralvexAnglesScript(10.0, 88.0));
        ASSERT_NE(t2, nullptr);
        stake->RoboticMode = 1;
        ASSERT_TRUE(t2->HasTrackingMeasure()) << "the robot measures continuously";
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, so t2 may be null and inst empty. The app
        // disconnects while the fake instrument still runs, and the base goes last.
        if (t2)
            t2->Disconnect();
        if (inst)
            inst->Stop();
        StakeComputeApp::TearDown();
    }
    // Expected texts go through the app's own units, so the comparisons hold whatever length
    // format is set.
    QString len(double v) const { return units->FormatLength(v, 0, 0, 0, -1); }
    std::optional<FakeInstrument> inst;
    T2* t2 = nullptr;
};

} // namespace

TEST_F(StakeViewBar, TrackedPositionsReachTheViewAsTheBarComputedThem)
{
    // Pnt takes east before north, while ShowTrackedPosition takes north first. From (14.0, 16.0)
    // the target is 20 - 14 = 6 north and 10 - 16 = -6, that is 6 west.
    const Pnt target("T1", 10.0, 20.0, 5.0);
    StakePointLive(2, target);
    // The default method for a tracking robot is the delta rows.
    EXPECT_EQ(bar->Method(), 2);
    CStakeViewDlg* view = frame->ShownStakeView();
    ASSERT_NE(view, nullptr) << "the default method shows the view";
    EXPECT_EQ(t2->IsTrackingActive(), 1);

    bar->SetNavigationMethod(1);
    ASSERT_EQ(frame->ShownStakeView(), view) << "one view for the frame's life";
    bar->ShowTrackedPosition(14.0, 16.0, 5.5, 1.0, 30.0); // (e 16, n 14): the target 6 north, 6 west
    EXPECT_EQ(view->Method(), 1);
    EXPECT_EQ(view->DataValid(), 1);
    EXPECT_EQ(view->DistanceText(), len(std::hypot(bar->m_deltaA, bar->m_deltaB)));
    EXPECT_NEAR(std::hypot(bar->m_deltaA, bar->m_deltaB), std::hypot(6.0, 6.0), 1e-9);
    EXPECT_GE(view->CompassAngle(), 0.0);

    bar->SetNavigationMethod(2);
    EXPECT_EQ(view->Method(), 2) << "the bar feeds the new method at once";
    bar->ShowTrackedPosition(19.0, 10.5, 4.9, 1.0, 30.0);
    const double deltas[3] = {bar->m_deltaA, bar->m_deltaB, bar->m_deltaZ};
    for (int row = 0; row < 3; ++row) {
        // Without this guard a missing delta could pass, since NOVALUE would be formatted alike on
        // both sides.
        ASSERT_NE(deltas[row], NOVALUE) << row;
        // The rows show magnitudes only; the sign is carried by the direction text and the arrow
        // angle checked below.
        EXPECT_EQ(view->RowValueText(row), len(std::fabs(deltas[row]))) << row;
    }
    EXPECT_EQ(view->RowDirText(0), CLoadStr(28265)) << "north of the position";
    EXPECT_EQ(view->RowDirText(1), CLoadStr(28268)) << "west of the position";
    EXPECT_EQ(view->RowAngle(2), 0.0) << "below the design: up";

    // Within the compass threshold the bar goes to the rows by itself.
    bar->SetNavigationMethod(1);
    // 0.5 north and 0.2 west leave about 0.54, inside the 2.0 threshold.
    bar->ShowTrackedPosition(19.5, 10.2, 5.0, 1.0, 0.0);
    EXPECT_EQ(bar->Method(), 2);
    EXPECT_EQ(view->NearTarget(), 1);
    EXPECT_EQ(view->RowValueText(0), len(std::fabs(bar->m_deltaA)));
    // Sending the timer message directly runs its handler at once, so the test need not wait for
    // the real timer.
    view->SendMessage(WM_TIMER, CStakeViewDlg::NearTimer, 0);
    EXPECT_EQ(view->NearTarget(), 0);

    // The header's caption follows the reference, and a chooser of the
    // view recomputes through the bar.
    view->UpdateTitle();
    EXPECT_EQ(view->RefButton()->GetWindowText(), CLoadStr(24946) + CLoadStr(27931));
    // The answer must be queued first: SendMessage returns only after the menu it opens has been
    // answered.
    ChooseId(2);
    view->SendMessage(WM_COMMAND, CStakeViewDlg::IdRefButton, 0);
    EXPECT_EQ(stake->GetRefMode(), 2);
    EXPECT_EQ(bar->ViewLabel(), CLoadStr(24727)) << "recomputed from the instrument";
    // Zero pending shows that the menu really opened and used the answer.
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);

    // The end of the stakeout hides the view and ends continuous measuring.
    frame->ShowStakeView(0, QString());
    EXPECT_EQ(frame->ShownStakeView(), nullptr);
    // The earlier pointer is still good here, because the view is hidden and not destroyed.
    EXPECT_FALSE(view->IsWindowVisible());
    EXPECT_EQ(t2->IsTrackingActive(), 0);
}

TEST_F(StakeViewBar, TheNextPointPickOnTheMapHidesTheViewAndAPickWithoutAPointShowsItAgain)
{
    const Pnt target("T1", 10.0, 20.0, 5.0);
    StakePointLive(2, target);
    CStakeViewDlg* view = frame->ShownStakeView();
    ASSERT_NE(view, nullptr);
    // Made visible first, so that the hidden state checked below can only come from the pick.
    view->ShowWindow(SW_SHOW);
    ChooseId(5);
    bar->OnSelectNextPoint();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_FALSE(view->IsWindowVisible()) << "the map is seen for the pick";
    // Shown and visible are separate states: the mark outlasts the pick, and the window comes back
    // when the pick ends.
    EXPECT_EQ(frame->IsStakeViewShown(), 1) << "still marked shown";
    CStakeBar::OnPointPicked(0, nullptr);
    EXPECT_TRUE(view->IsWindowVisible());
    EXPECT_EQ(bar->TargetPnt().GetIdTxt(), QStringLiteral("T1"));
}

// Each method as a user sees it over the map, landscape and portrait.
TEST_F(StakeViewBar, ScreensOfEachMethod)
{
    const Pnt target("T1", 10.0, 20.0, 5.0);
    for (const auto& [w, h, name] : {std::tuple{640, 480, "landscape"}, std::tuple{480, 640, "portrait"}}) {
        SCOPED_TRACE(name);
        frame->MoveWindow(CRect(0, 0, w, h));
        app->Landscape = w > h ? 1 : 0;
        // The condition is never true, so this pumps events for the full limit and lets the resize
        // be handled.
        qvtest::PumpUntil([] { return false; }, 20);
        // Staked anew for each orientation, because method 0 at the end of the loop body hides the
        // view.
        StakePointLive(2, target);
        CStakeViewDlg* view = frame->ShownStakeView();
        ASSERT_NE(view, nullptr);
        struct Step
        {
            int method, refMode;
            // Methods 1 and 2 use e, n and z; method 3 uses only target and turn.
            double e, n, z, target, turn;
            const char* shot;
        } steps[] = {
            {1, 0, 16.0, 14.0, 5.5, 0, 0, "compass"},
            {2, 0, 10.5, 19.0, 5.1, 0, 0, "rows"},
            {2, 1, 10.5, 19.0, 5.1, 0, 0, "rows-arrows"},
            {3, 0, NOVALUE, NOVALUE, NOVALUE, 123.4567, -15.25, "turn"},
        };
        for (const Step& s : steps) {
            // The reference mode is set first because changing the method feeds the view at once.
            stake->SetRefMode(s.refMode);
            bar->SetNavigationMethod(s.method);
            // The turn values go straight to the view, past the bar, with NOVALUE for the
            // coordinates; the view must still report valid data.
            if (s.method == 3)
                view->SetNavigationData(3, NOVALUE, NOVALUE, NOVALUE, 0, 0, s.target, s.turn);
            else
                bar->ShowTrackedPosition(s.n, s.e, s.z, 1.0, 20.0);
            view->ShowWindow(SW_SHOW);
            qvtest::PumpUntil([] { return false; }, 30);
            view->GetWidget()->repaint();
            const QImage img = view->GetWidget()->grab().toImage();
            img.save(cmdtest::ScreenshotPath(QString("stake-view-%1-%2").arg(s.shot, name)));
            const CRect map = frame->GetView()->GetWindowRect();
            // The view has to cover the map window exactly in both orientations.
            EXPECT_EQ(img.width(), map.Width()) << s.shot;
            EXPECT_EQ(img.height(), map.Height()) << s.shot;
            // The compass step stays on method 1 because its position is 8.49 from the target,
            // outside the threshold.
            EXPECT_EQ(view->Method(), s.method) << s.shot;
            EXPECT_EQ(view->DataValid(), 1) << s.shot;
        }
        bar->SetNavigationMethod(0);
        EXPECT_EQ(frame->ShownStakeView(), nullptr);
    }
}
