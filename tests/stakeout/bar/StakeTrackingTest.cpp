// Continuous measurement during a stakeout on a scripted robotic station:
// it rests for a shot and comes back after it, a store switches it on again,
// and a stop of the user's (Escape, a cancelled measurement) holds: nothing
// brings tracking back, and with it a search, until the user measures again.
// Also the map while a stakeout starts and the GNSS arrow it draws.
#include "StakeComputeFixture.h"

#include "app/AppT2BarHost.h"
#include "app/MainFrame.h"
#include "app/commands/CommandsFixture.h"
#include "gnss/core/G2.h"
#include "platform/graphics/Kit.h"
#include "platform/mfc/ModalScript.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "totalstation/config/T2DialogBar.h"
#include "view/NDCView.h"

#include <cmath>

namespace {

// A robotic model that switches continuous measurement by command.
constexpr std::uint32_t kRobotic = 0x10080;

class StakeTracking : public StakeComputeApp
{
protected:
    T2* Robot(FakeInstrument& inst) { return Connect(inst, kRobotic, ralvexAnglesScript(10.0, 88.0)); }
    // The instrument's commands since the mark, and whether tracking was
    // started or a search sent among them.
    QList<QByteArray> Since(FakeInstrument& inst, qsizetype mark) const { return inst.Commands().mid(mark); }
    // Whether the instrument was sent the start of continuous measurement
    // (the commands the driver sends for it, all of them, last).
    static bool EndsWith(const QList<QByteArray>& sent, const QList<QByteArray>& start)
    {
        return !start.isEmpty() && sent.size() >= start.size() && sent.mid(sent.size() - start.size()) == start;
    }
    static bool Searches(const QList<QByteArray>& sent)
    {
        return std::any_of(sent.begin(), sent.end(), [](const QByteArray& c) {
            return c.startsWith("%R1Q,9029,") || c.startsWith("%R1Q,9037,") || c.startsWith("%R1Q,9013,");
        });
    }
    // Staking a point with the stakeout live.
    void Begin(const Pnt& target)
    {
        bar->StakePoint(&target);
        Live();
    }
    void Store()
    {
        ModalScript::QueueAnswer(IDOK); // the report, if one is shown
        bar->StorePoint(Pnt("", 10.0, 10.0, NOVALUE));
        ModalScript::Clear();
    }
};

} // namespace

TEST_F(StakeTracking, ResumedAfterAShotAndAfterAStoreUnlessTheUserStopped)
{
    app->SetInstrumentType(2);
    Station(Pnt("S1", 0.0, 0.0, NOVALUE), 1.5);
    stake->StoreStakePoint = 0; // the store records the stake only
    stake->ShowPointResultsDlg = 0;
    FakeInstrument inst("\n");
    T2* t = Robot(inst);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->HasTrackingMeasure(), 1);
    const Pnt target("P9", 10.0, 10.0, NOVALUE);
    CT2DialogBar* instrumentBar = QVGetInstrumentBar();
    ASSERT_NE(instrumentBar, nullptr);

    struct Case
    {
        const char* name;
        bool trackingBefore; // continuous measurement on when the stakeout starts
        bool escape;         // the user's Escape after the stakeout started
        bool measure;        // a stake shot first
        bool trackingAfter;
    };
    const Case cases[] = {
        {"tracking rests for the shot and comes back", true, false, true, true},
        {"a store switches tracking on again", true, false, false, true},
        {"Escape: no tracking after the shot", true, true, true, false},
        {"Escape: no tracking after the store", true, true, false, false},
    };
    // What switching continuous measurement on sends to this instrument.
    qsizetype mark = inst.Commands().size();
    t->SetTrackingMode(T2::Tracking::On);
    const QList<QByteArray> start = Since(inst, mark);
    ASSERT_FALSE(start.isEmpty());
    t->SetTrackingMode(T2::Tracking::Off);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t->SetTrackingMode(c.trackingBefore ? T2::Tracking::On : T2::Tracking::Off);
        Begin(target);
        if (c.escape)
            app->GetMainFrame()->ForwardEscapeToInstrument(0);
        mark = inst.Commands().size();
        if (c.measure) {
            Shot shot;
            int status = 0;
            instrumentBar->MeasureStakeShot(shot, nullptr, &status);
        } else {
            // Tracking stopped meanwhile (a shot taken outside the bar).
            t->SetTrackingMode(T2::Tracking::Off);
            Store();
        }
        const QList<QByteArray> sent = Since(inst, mark);
        EXPECT_EQ(t->GetTrackingMode(), c.trackingAfter ? 1 : 0) << sent.join("|").toStdString();
        EXPECT_EQ(EndsWith(sent, start), c.trackingAfter) << sent.join("|").toStdString();
        EXPECT_FALSE(Searches(sent)) << sent.join("|").toStdString();
        EXPECT_EQ(t->GetResumeTracking(), 0);
        bar->EndStaking(0);
    }
}

// While the stakeout starts the map does not redraw piece by piece; once it
// is live it redraws, and the first tracked position is drawn even where the
// last one stood.
TEST_F(StakeTracking, TheMapHoldsStillWhileTheStakeoutStartsAndDrawsTheFirstPositionAfter)
{
    NDCView* view = app->GetHoopsView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(NDCView::IsReady(), 1);
    const double n = 2000.0, e = 1000.0, z = 10.0;
    // The receiver stood here before; the arrow went with the last stakeout.
    view->UpdateGnssStakePosition(n, e, z, 0.0, 0.0);
    view->ClearStakeArrow();
    ASSERT_EQ(view->IsStakeArrowShown(), 0);

    const Pnt target("T1", e + 5.0, n + 5.0, NOVALUE);
    bar->StakePoint(&target);
    EXPECT_EQ(NDCView::IsReady(), 0) << "starting";
    const int before = view->RedrawCount();
    view->SafeUpdate(0);
    view->SafeUpdate(1);
    EXPECT_EQ(view->RedrawCount(), before) << "no redraw while the stakeout starts";

    Live();
    EXPECT_EQ(NDCView::IsReady(), 1);
    EXPECT_EQ(view->RedrawCount(), before + 1) << "one redraw when it is live";
    EXPECT_EQ(view->GetStakeRedrawForced(), 1);
    view->UpdateGnssStakePosition(n, e, z, 0.0, 0.0);
    EXPECT_EQ(view->IsStakeArrowShown(), 1) << "the first position is drawn though it did not move";
    EXPECT_EQ(view->GetStakeRedrawForced(), 0);
}

// A stakeout left before it was live gives the map its redraws back.
TEST_F(StakeTracking, EndingAStakeoutStillStartingGivesTheRedrawsBack)
{
    ASSERT_EQ(NDCView::IsReady(), 1);
    const Pnt target("T1", 5.0, 5.0, NOVALUE);
    bar->StakePoint(&target);
    EXPECT_EQ(NDCView::IsReady(), 0);
    bar->m_noReturn = 1; // nothing is staked next
    bar->EndStaking(0);
    EXPECT_EQ(NDCView::IsReady(), 1);
}

// The GNSS arrow of a standing receiver points along the map's north, turned
// by the oriented coordinates only while a receiver is connected.
TEST_F(StakeTracking, TheGnssArrowTurnsByTheOrientedMapOnlyUnderAConnectedReceiver)
{
    NDCView* view = app->GetHoopsView();
    G2* g2 = app->GetG2();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(g2, nullptr);
    app->SetInstrumentType(4);
    const double n = 2000.0, e = 1000.0, z = 10.0;
    // The world direction from the arrow's base to its tip, as drawn.
    auto tip = [&]() -> hk::DPt {
        const hk::Key arrow = hk::KeyOfSegment(hk::ShowSegment(view->GetTargetKey()) + "/arrow");
        hk::DPt base, point;
        if (!hk::ComputeCoordinates(arrow, "object", hk::DPt{0, 0, 0}, "world", &base)
            || !hk::ComputeCoordinates(arrow, "object", hk::DPt{0, 1, 0}, "world", &point))
            return {};
        return {point.x - base.x, point.y - base.y, 0};
    };
    struct Case
    {
        int connected;
        double oriented;
        int dx, dy; // signs of the tip direction
    };
    const Case cases[] = {
        {0, 90, 0, 1},  // not connected: the orientation is not applied
        {1, 90, -1, 0}, // turned a quarter counter-clockwise: west
        {1, 0, 0, 1},
        {1, -90, 1, 0},
    };
    const int wasConnected = g2->IsConnected();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connected * 1000 + c.oriented);
        g2->SetConnected(c.connected);
        app->MapRotation = c.oriented;
        view->ClearStakeArrow();
        view->SetStakeRedrawForced(1);
        view->UpdateGnssStakePosition(n, e, z, 0.0, 0.0);
        ASSERT_EQ(view->IsStakeArrowShown(), 1);
        const hk::DPt d = tip();
        const double length = std::hypot(d.x, d.y);
        ASSERT_GT(length, 0.0);
        EXPECT_NEAR(d.x / length, c.dx, 1e-6);
        EXPECT_NEAR(d.y / length, c.dy, 1e-6);
    }
    g2->SetConnected(wasConnected);
    app->MapRotation = 0;
}
