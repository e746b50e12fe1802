/*
 * Runs StkManager against a fake host that the fixture installs through SetStakeHost for the
 * length of each test. The manager reads the instrument kind, the connection, tracking and
 * positions from that host and pushes layout-mode changes back to it. The fake answers from plain
 * fields and counts the pushes, so a redundant switch shows even when the final state is right. A
 * test sets the host's fields first, calls the manager, then reads its stored state or the
 * counters.
 */
#include <gtest/gtest.h>

#include "stakeout/StakeHost.h"
#include "stakeout/StakeKind.h"
#include "stakeout/StkManager.h"

namespace {

// Instruments as the manager sees them; every switch is counted.
struct FakeStakeHost : CStakeHost
{
    int kind = StakeKind::None;
    bool layout = false;
    int layoutSwitches = 0, refreshes = 0;
    int connected = 0, tracking = 0, trackingSets = 0;
    int online = 0;
    Pnt barPoint, instrumentBarPoint, gnssPoint;
    int GetInstrumentType() override { return kind; }
    bool IsLaserLayoutMode() override { return layout; }
    void SetLaserLayoutMode(int on) override
    {
        layout = on != 0;
        ++layoutSwitches;
    }
    void RefreshInstrumentBar() override { ++refreshes; }
    int IsConnected() override { return connected; }
    int GetTrackingActive() override { return tracking; }
    void SetTrackingActive(int on) override
    {
        tracking = on;
        ++trackingSets;
    }
    int StakeBarPosition(Pnt* p) override
    {
        // An undefined point means no position: the call returns 0 and leaves *p untouched.
        // Assigning a defined Pnt to the field is all a test needs to make the source available.
        if (!barPoint.IsDefined())
            return 0;
        *p = barPoint;
        return 1;
    }
    int InstrumentBarPosition(Pnt* p) override
    {
        if (!instrumentBarPoint.IsDefined())
            return 0;
        *p = instrumentBarPoint;
        return 1;
    }
    int IsReceiverOnline() override { return online; }
    int GnssPosition(Pnt* p) override
    {
        if (!gnssPoint.IsDefined())
            return 0;
        *p = gnssPoint;
        return 1;
    }
};

struct Hosted : ::testing::Test
{
    FakeStakeHost host;
    StkManager stake;
    void SetUp() override { SetStakeHost(&host); }
    // The fake dies with the fixture, so the global pointer is cleared before that. gtest builds a
    // new fixture for each test, so the counters start at 0.
    void TearDown() override { SetStakeHost(nullptr); }
};

TEST_F(Hosted, ReferenceModeFollowsTheInstrumentFamily)
{
    struct Case
    {
        int kind;
        int expected; // RefModeTS 5, RefModeGS 7
    };
    // Kinds 0, 64 and 1 belong to neither family: the mode reads as 0, and SetRefMode(9) must
    // leave both fields at 5 and 7.
    const Case cases[] = {{2, 5}, {3, 5}, {256, 5}, {4, 7}, {16, 7}, {32, 7}, {0, 0}, {64, 0}, {1, 0}};
    for (const Case& c : cases) {
        stake.RefModeTS = 5;
        stake.RefModeGS = 7;
        host.kind = c.kind;
        EXPECT_EQ(stake.GetRefMode(), c.expected) << c.kind;
        stake.SetRefMode(9);
        EXPECT_EQ(stake.RefModeTS, c.expected == 5 ? 9 : 5) << c.kind;
        EXPECT_EQ(stake.RefModeGS, c.expected == 7 ? 9 : 7) << c.kind;
    }
}

TEST_F(Hosted, ReferenceModeListsHoldTheirFamilysModes)
{
    QStringList texts;
    std::vector<int> values, bitmaps;
    StkManager::GetRefModeListTS(texts, values, bitmaps);
    // The lists are parallel by index, so value 8 goes with bitmap 3440.
    EXPECT_EQ(values, (std::vector<int>{0, 8, 1, 2, 4, 6}));
    EXPECT_EQ(bitmaps, (std::vector<int>{3439, 3440, 3441, 3342, 633, 0}));
    EXPECT_EQ(texts.size(), 6);
    // The filled containers are passed in again, so the call has to replace their contents;
    // appending would give 10 entries instead of 4.
    StkManager::GetRefModeListGS(texts, values, bitmaps);
    EXPECT_EQ(values, (std::vector<int>{0, 8, 4, 6}));
    EXPECT_EQ(bitmaps, (std::vector<int>{3439, 3440, 633, 0}));
    EXPECT_EQ(texts.size(), 4);
}

TEST_F(Hosted, SettersKeepTheirRules)
{
    // Zero is accepted but stored as 1.0, while a negative slope returns false and is stored all
    // the same.
    EXPECT_TRUE(stake.SetCutSlope(0.0));
    EXPECT_DOUBLE_EQ(stake.GetCutSlope(), 1.0);
    EXPECT_FALSE(stake.SetFillSlope(-0.5));
    EXPECT_DOUBLE_EQ(stake.GetFillSlope(), -0.5);
    // Values outside 0 to 2, negative ones included, end up as 2.
    for (auto [given, stored] : {std::pair{0, 0}, {1, 1}, {2, 2}, {3, 2}, {5, 2}, {-1, 2}}) {
        stake.SetStakeSystem(given);
        EXPECT_EQ(stake.GetStakeSystem(), stored) << given;
    }
    stake.SetSortStakeListByPath(1);
    EXPECT_EQ(stake.SortStakeListById, 0);
    stake.SetSortStakeListById(0);
    EXPECT_EQ(stake.SortStakeListByPath, 1) << "clearing one leaves the other";
    stake.SetSortStakeListById(1);
    EXPECT_EQ(stake.SortStakeListByPath, 0);
}

TEST_F(Hosted, DefaultsComeBackButTheStakeIdStays)
{
    stake.SetStakeID("500");
    stake.SetTolerance(0.2, 1);
    stake.SetPointStakeMode(StkManager::ModeWall);
    stake.StakeToSurface = 1;
    stake.SetKeepCurrentTarget(1);
    stake.SetRefPnt("CP1");
    stake.RoboticMode = 0;
    stake.SetDefaults();
    EXPECT_EQ(stake.GetStakeID(), "500");
    // Every field was moved off its default above, so each of these checks fails if SetDefaults
    // skips that field.
    EXPECT_DOUBLE_EQ(stake.GetTolerance(1), 0.0254);
    EXPECT_EQ(stake.GetPointStakeMode(), 0);
    EXPECT_EQ(stake.StakeToSurface, 0);
    EXPECT_EQ(stake.GetKeepCurrentTarget(), 0);
    EXPECT_EQ(stake.GetRefPnt(), "");
    EXPECT_EQ(stake.RoboticMode, 1);
}

TEST_F(Hosted, PointStakeModeSwitchesTheLayoutModeOnlyWhenItDiffers)
{
    stake.SetPointStakeMode(StkManager::ModeFloor);
    EXPECT_TRUE(host.layout);
    EXPECT_EQ(host.layoutSwitches, 1);
    EXPECT_EQ(host.refreshes, 1);
    stake.SetPointStakeMode(StkManager::ModeWall); // already on
    EXPECT_EQ(host.layoutSwitches, 1);
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_TRUE(stake.IsPointStakeMode(StkManager::ModeWall));
    stake.SetPointStakeMode(7);
    EXPECT_EQ(stake.GetPointStakeMode(), 7);
    EXPECT_EQ(host.layoutSwitches, 1) << "an unknown mode touches nothing";
    stake.SetPointStakeMode(StkManager::ModePoint);
    EXPECT_FALSE(host.layout);
    EXPECT_EQ(host.refreshes, 2);
    // Pipe turns the layout mode on (third refresh) and the reset turns it off again (fourth),
    // leaving mode 1.
    stake.SetPointStakeMode(StkManager::ModePipe);
    stake.ResetPointStakeMode();
    EXPECT_EQ(stake.GetPointStakeMode(), 1);
    EXPECT_FALSE(host.layout);
    EXPECT_EQ(host.refreshes, 4);
    stake.ResetPointStakeMode(); // off already: no refresh
    EXPECT_EQ(host.refreshes, 4);
}

TEST_F(Hosted, AnyLayoutModeIsTheFourLayoutModes)
{
    for (int mode = 0; mode <= 7; ++mode) {
        stake.SetPointStakeMode(mode);
        EXPECT_EQ(stake.IsPointStakeMode(StkManager::AnyLayout), mode >= 2 && mode <= 5) << mode;
    }
}

TEST_F(Hosted, CurrentPositionComesFromTheConnectedInstrument)
{
    Pnt p;
    EXPECT_FALSE(stake.GetCurrentPosition(nullptr));
    EXPECT_FALSE(stake.GetCurrentPosition(&p)) << "no instrument";
    EXPECT_FALSE(p.IsDefined());

    host.connected = 1;
    host.instrumentBarPoint = Pnt("", 1, 2, 3);
    EXPECT_TRUE(stake.GetCurrentPosition(&p));
    EXPECT_DOUBLE_EQ(p.GetX(), 1.0) << "the instrument bar when the stake bar has none";
    EXPECT_EQ(host.tracking, 0) << "tracking restored";
    // Tracking was off, so the manager switches it on for the reading and off afterwards: two
    // sets.
    EXPECT_EQ(host.trackingSets, 2);
    host.barPoint = Pnt("", 7, 8, 9);
    host.tracking = 1;
    EXPECT_TRUE(stake.GetCurrentPosition(&p));
    EXPECT_DOUBLE_EQ(p.GetX(), 7.0);
    EXPECT_EQ(host.trackingSets, 2) << "running tracking is left alone";

    // barPoint is still defined here, so getting Y 200 instead of 8 shows that the receiver was
    // used.
    host.connected = 0;
    host.online = 1;
    host.gnssPoint = Pnt("", 100, 200, 300);
    Pnt g;
    EXPECT_TRUE(stake.GetCurrentPosition(&g));
    EXPECT_DOUBLE_EQ(g.GetY(), 200.0);
    host.online = 2; // not online in the receiver's sense
    Pnt none;
    EXPECT_FALSE(stake.GetCurrentPosition(&none));
}

} // namespace
