// The receiver's notices into the published record: the correction age on
// an injected clock, fix types, velocities, the power button and radio
// command completions; then notices over the line while the driver works
// and while it goes.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "PorvikBench.h"
#include "support/TestSupport.h"

namespace {

using namespace porvikbench;

constexpr double kRad = 3.1415926535898 / 180.0;

// A handler on no facade, its callbacks called as the dispatcher would.
struct Direct
{
    CGPSConfig config;
    Driver driver{&config};
    PorvikCallbackHandler handler{nullptr};
    std::uint32_t now = 0;

    Direct()
    {
        driver.m_ModelId = 0x100200;
        handler.Driver = &driver;
        handler.WorkData = &driver.m_Working;
        handler.Clock = [this] { return now; };
    }
    G2Data published()
    {
        G2Data d;
        driver.GetData(d);
        return d;
    }
    void position(int solution, double lat = 47.0, double lon = 8.0)
    {
        PRV7SDK::MPI::ExtendedPositionRecord r;
        r.gpsWeek = 2000;
        r.secondsOfWeek = 345600.75;
        r.solution = solution;
        r.latitude = lat * kRad;
        r.longitude = lon * kRad;
        r.values[0] = 431.5;
        r.values[1] = 0.012;
        r.values[2] = 0.011;
        r.values[3] = 0.025;
        handler.ExtendedPositionCallback(&r);
    }
};

// The receiver has no tilt sensor: no position of any solution may be held
// to a tilt limit (a position's defaults count as over it).
TEST(PorvikCallbacks, PositionsAreNotHeldToATiltLimit)
{
    for (const int solution : {0, 1, 2, 3}) {
        SCOPED_TRACE(solution);
        Direct d;
        d.position(solution);
        const G2Data p = d.published();
        ASSERT_NEAR(p.m_Position.m_Geod.m_Lat, 47.0, 1e-9);
        EXPECT_EQ(p.m_Position.m_TiltEnabled, 0);
        EXPECT_EQ(p.m_Position.m_TiltOverLimit, 0);
    }
}

TEST(PorvikCallbacks, CorrectionAgeOnTheClock)
{
    struct Step
    {
        std::uint32_t at;
        char what;     // 'c' correction (flag 0), 'x' correction with flag 1, 'p' position
        double age;    // published after a position
    };
    const struct
    {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"no correction yet", {{5000, 'p', -1.0}}},
        {"one correction: no spacing known yet", {{10000, 'c', 0}, {10400, 'p', 0.4}}},
        {"regular corrections", {{10000, 'c', 0}, {11000, 'c', 0}, {11500, 'p', 1.0}, {14000, 'p', 3.0}}},
        {"flagged notices are no corrections", {{10000, 'c', 0}, {11000, 'x', 0}, {11500, 'p', 1.5}}},
        {"a wide spacing shows even right after one", {{1000, 'c', 0}, {9000, 'c', 0}, {9100, 'p', 8.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Direct t;
        for (const Step& s : c.steps) {
            t.now = s.at;
            if (s.what == 'p') {
                t.position(3);
                EXPECT_NEAR(t.published().m_Correction.m_Age, s.age, 1e-9) << s.at;
            } else {
                t.handler.CorrectionReceivedCallback(s.what == 'c' ? 0 : 1);
            }
        }
    }
}

TEST(PorvikCallbacks, PositionsAndFixTypes)
{
    const struct
    {
        int fix;
        int solution;
    } cases[] = {{1, G2SolAutonomous}, {2, G2SolDifferential}, {3, G2SolRtkFixed}, {0, G2SolNone}, {4, G2SolNone}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fix);
        Direct t;
        t.position(c.fix, -33.5, 151.25);
        const G2Data d = t.published();
        EXPECT_EQ(d.m_Position.m_SolutionType, c.solution);
        EXPECT_NEAR(d.m_Position.m_Geod.m_Lat, -33.5, 1e-12);
        EXPECT_NEAR(d.m_Position.m_Geod.m_Lon, 151.25, 1e-12);
        EXPECT_DOUBLE_EQ(d.m_Position.m_Geod.m_Height, 431.5);
        EXPECT_DOUBLE_EQ(d.m_Position.m_Geod.m_SdLat, 0.012);
        EXPECT_DOUBLE_EQ(d.m_Position.m_Geod.m_SdLon, 0.011);
        EXPECT_DOUBLE_EQ(d.m_Position.m_Geod.m_SdHeight, 0.025);
        G2DateTime expected;
        G2BaseHelpers::GpsTimeToDate(expected, 2000, 345600);
        EXPECT_EQ(d.m_Position.m_TimeBase, 2);
        EXPECT_NEAR(d.m_Position.GetTime().GetDays(), expected.GetDays(), 1e-9);
    }
}

TEST(PorvikCallbacks, VelocitiesToCourse)
{
    const struct
    {
        double north, east, speed, course;
    } cases[] = {
        {0, 1, 1, 90}, {-1, 0, 1, 180}, {0, -1, 1, 270}, {1, 0, 1, 0}, {3, 4, 5, 90 - std::atan2(3.0, 4.0) / kRad},
        {-1, -1, std::sqrt(2.0), 225},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.north << "," << c.east);
        Direct t;
        t.handler.VelocityCallback(2000, 1.0, 3, c.north, c.east, 0.0);
        // Held back until the next position is published.
        EXPECT_EQ(t.published().m_Position.m_Course, -99);
        t.position(3);
        const G2Data d = t.published();
        EXPECT_NEAR(d.m_Position.m_Speed, c.speed, 1e-9);
        EXPECT_NEAR(d.m_Position.m_Course, c.course, 1e-9);
        EXPECT_GE(d.m_Position.m_Course, 0.0);
        EXPECT_LT(d.m_Position.m_Course, 360.0);
    }
}

TEST(PorvikCallbacks, DopsAndSatellitesPublishAtOnce)
{
    Direct t;
    t.handler.DopCallback(0.6, 0.8, 9.0);
    t.handler.SatellitesUsedCallback(7, 5, 2);
    const G2Data d = t.published();
    EXPECT_DOUBLE_EQ(d.m_Satellites.m_Hdop, 0.6);
    EXPECT_DOUBLE_EQ(d.m_Satellites.m_Vdop, 0.8);
    EXPECT_DOUBLE_EQ(d.m_Satellites.m_Pdop, 1.0);
    EXPECT_EQ(d.m_Satellites.m_SatsUsed, 14);
}

TEST(PorvikCallbacks, NothingHappensWithoutTheDriver)
{
    for (int which = 0; which < 2; ++which) {
        Direct t;
        if (which == 0)
            t.handler.Driver = nullptr;
        else
            t.handler.WorkData = nullptr;
        t.position(3);
        t.handler.DopCallback(1, 1, 1);
        t.handler.CorrectionReceivedCallback(0);
        t.handler.PowerButtonCallback(true, 0);
        t.handler.AwaitedRadioCommand = 4;
        t.handler.RadioCommandCompletionCallback(4, 1);
        const G2Data d = t.published();
        EXPECT_EQ(d.m_Position.m_SolutionType, G2SolNone);
        EXPECT_EQ(d.m_Satellites.m_Hdop, 0.0);
        EXPECT_EQ(t.handler.LastCorrectionTick.load(), 0u);
        EXPECT_FALSE(t.handler.RadioCommandEvent.IsSet());
    }
}

TEST(PorvikCallbacks, ThePowerButtonTellsTheBar)
{
    Bench b;
    Direct t;
    t.handler.PowerButtonCallback(false, 2.0);
    EXPECT_TRUE(b.texts(b.bar).isEmpty());
    t.handler.PowerButtonCallback(true, 2.0);
    EXPECT_EQ(b.texts(b.bar), QStringList{"Tolvane GNSS 1|The instrument has been manually powered off."});
}

TEST(PorvikCallbacks, RadioCompletionsForTheAwaitedOperationOnly)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, int>> early; // before the operation id is known
        std::vector<std::pair<int, int>> late;  // while it is awaited
        bool succeeded;
    };
    const Case cases[] = {
        {"success while awaited", {}, {{7, 1}}, true},
        {"failure while awaited", {}, {{7, 0}}, false},
        {"another operation only", {}, {{6, 1}}, false},
        {"another one, then ours", {}, {{6, 0}, {7, 1}}, true},
        {"ours before its reply was read", {{7, 1}}, {}, true},
        {"an earlier command's completion", {{6, 1}}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Direct t;
        t.handler.BeginRadioCommand();
        for (auto [op, outcome] : c.early)
            t.handler.RadioCommandCompletionCallback(op, outcome);
        std::thread reader;
        if (!c.late.empty())
            reader = std::thread([&] {
                // Sent once the operation is awaited.
                qvtest::WaitUntil([&] { return t.handler.AwaitedRadioCommand.load() == 7; });
                for (auto [op, outcome] : c.late)
                    t.handler.RadioCommandCompletionCallback(op, outcome);
            });
        EXPECT_EQ(t.handler.AwaitRadioCommand(7, c.succeeded ? 10000 : 200), c.succeeded);
        if (reader.joinable())
            reader.join();
    }
}

// Over the line: notices the receiver streams reach the published record
// on the reader thread while the caller asks for more.
TEST(PorvikCallbacks, NoticesOverTheLine)
{
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.configured(d));
    Answer start;
    start.notices = {{"obsCorrectionReceived", {0}},
                     {"obsDop", {0.5, 1.2, 0.0}},
                     {"obsVelocity", {2000, 10.0, 3, 0.0, -2.0, 0.0}},
                     {"obsExtendedPosition", {2000, 10.0, 3, 0.8, 0.15, 420.0, 0.01, 0.01, 0.02}}};
    b.receiver.onTurns("NotifyEnable", std::vector<Answer>{start});
    ASSERT_EQ(d.StartPositionOutput(), 1);
    G2Data data;
    ASSERT_TRUE(qvtest::WaitUntil([&] {
        d.GetData(data);
        return data.m_Position.m_SolutionType == G2SolRtkFixed;
    }));
    EXPECT_NEAR(data.m_Position.m_Geod.m_Lat, 0.8 / kRad, 1e-9);
    EXPECT_NEAR(data.m_Position.m_Course, 270.0, 1e-9);
    EXPECT_NEAR(data.m_Position.m_Speed, 2.0, 1e-9);
    EXPECT_DOUBLE_EQ(data.m_Satellites.m_Hdop, 0.5);
    // Power button over the line as well.
    b.receiver.notify({"obsPowerbutton", {1, 0.0}});
    ASSERT_TRUE(qvtest::WaitUntil([&] { return !b.texts(b.bar).isEmpty(); }));
}

// The driver goes while the receiver streams notices and the caller has
// just asked for something: no callback runs on what is gone.
TEST(PorvikCallbacks, TheDriverGoesWhileNoticesStream)
{
    for (int round = 0; round < 3; ++round) {
        Bench b;
        std::atomic<bool> stop{false};
        std::thread streamer;
        {
            auto d = std::make_unique<Driver>(&b.config);
            ASSERT_TRUE(b.configured(*d));
            streamer = std::thread([&] {
                int n = 0;
                // Once the driver is gone nobody reads the line: the
                // notices stop when it is full.
                while (!stop.load()) {
                    if (!b.receiver.notifyWithin({"obsExtendedPosition", {2000, double(n), 3, 0.8, 0.15, 420.0, 0, 0, 0}},
                                                 200) ||
                        !b.receiver.notifyWithin({"obsDop", {0.5, 1.0 + n % 3, 0.0}}, 200))
                        break;
                    ++n;
                    std::this_thread::yield();
                }
            });
            G2Data data;
            ASSERT_TRUE(qvtest::WaitUntil([&] {
                d->GetData(data);
                return data.m_Position.m_SolutionType == G2SolRtkFixed;
            }));
            d->RequestSatelliteInfo();
            d.reset();
        }
        stop = true;
        streamer.join();
    }
}

} // namespace
