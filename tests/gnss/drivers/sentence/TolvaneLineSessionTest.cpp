// The older Tolvane driver's session against a scripted receiver on a
// pseudo-terminal in line mode: the sentences of the set-up by model and
// port, what refusals change, and the position stream the cyclic thread
// polls once a second.

#include <gtest/gtest.h>

#include <QThread>

#include <condition_variable>
#include <functional>
#include <mutex>

#include "gnss/config/CGPSConfig.h"
#include "gnss/core/G2DriverFactory.h"
#include "gnss/drivers/sentence/G2Tolvane.h"
#include "gnss/drivers/sentence/SentenceDrivers.h"
#include "TolvaneLineBench.h"

namespace {

using namespace tolvaneline;

// The part of the set-up that is the same for each model and port tested. The constellation
// sentence is not in it because its value depends on the answer to the last INF query; each case
// appends its own.
const Lines kAfterCnf = {"$PTVQS,PUR,4",
                         "$PTVQS,CFG,16,0",
                         "$PTVQS,ANT,0,QM417 Tripod,0,0,0,0,0,0,0,0,0",
                         "$PTVQS,ANT,0,Tolvane,Tolvane,0,0,0,0,0,0,0,0",
                         "$PTVQS,AHT,0,0,0",
                         "$PTVQS,AHT,2,0,0",
                         "$PTVQS,CUT,10",
                         "$PTVQQ,INF,0,200,0,5",
                         "$PTVQQ,INF,0,200,2,5",
                         "$PTVQQ,INF,0,200,2,12",
                         "$PTVQQ,BAT,0,200"};

TEST(TolvaneLineSession, ConfigurationByModelAndPort)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        int portId;
        bool refuseCnf;
        bool glonassOption;
        Lines head;
        const char* constellations;
    };
    // Classic models open with RPP, where port 3 selects 4 and ports 0 and 7 select 1, and they
    // send no CNF. The others send CNF after the stop. If that is refused, the set is first
    // created with SCC and then selected again, and the set-up still succeeds.
    const Case cases[] = {
        {"classic, port 0", 0x100010, 0, false, false, {"$PTVQS,RPP,1", "$PTVQS,STP,0,0"}, "$PTVQS,CFG,64,0"},
        {"classic, port 7", 0x100020, 7, false, false, {"$PTVQS,RPP,1", "$PTVQS,STP,0,0"}, "$PTVQS,CFG,64,0"},
        {"classic, port 3", 0x100008, 3, false, true, {"$PTVQS,RPP,4", "$PTVQS,STP,0,0"}, "$PTVQS,CFG,64,1"},
        {"compact", 0x100004, 0, false, true, {"$PTVQS,STP,0,0", "$PTVQS,CNF,Quorvx"}, "$PTVQS,CFG,64,1"},
        {"set missing", 0x100001, 1, true, false,
         {"$PTVQS,STP,0,0", "$PTVQS,CNF,Quorvx", "$PTVQS,SCC,1,Quorvx,Quorvex Varnholt,Quorvex",
          "$PTVQS,CNF,Quorvx"},
         "$PTVQS,CFG,64,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        b.config.WorkingProfile.Model = c.model;
        b.config.WorkingProfile.PortID = c.portId;
        if (c.refuseCnf)
            b.rx.refuse("$PTVQS,CNF,Quorvx");
        if (c.glonassOption)
            b.rx.reply("$PTVQQ,INF,0,200,2,12", {"$PTVQR,INF,4,SN1,12,1,1,0"});
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.ConfigureReceiver(), 1);
        Lines expected = c.head + kAfterCnf;
        expected.append(c.constellations);
        // The whole list is compared, so an extra, missing or reordered sentence fails the case.
        EXPECT_EQ(text(b.rx.sent()), text(expected));
        EXPECT_EQ(d.Port().InactivityCheck.load(), 1);
        EXPECT_EQ(d.m_ElevationMask, 10);
    }
}

TEST(TolvaneLineSession, RefusedSettingsKeepTheirOldValues)
{
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // Both systems are accepted first, so there is an earlier setting for the refused command to
    // leave in place.
    EXPECT_EQ(d.SetConstellations(G2SysGps | G2SysGlonass), 1);
    b.rx.refuse("$PTVQS,CFG,64,0");
    EXPECT_EQ(d.SetConstellations(G2SysGps), 0);
    int systems = 0;
    EXPECT_EQ(d.GetConstellations(&systems), 1);
    EXPECT_EQ(systems, G2SysGps | G2SysGlonass);

    b.config.WorkingProfile.Selected_Tolerance = 1;
    b.config.WorkingProfile.Tolerance[1].SVElevation = 15;
    EXPECT_EQ(d.SetElevationMask(), 1);
    EXPECT_EQ(d.m_ElevationMask, 15);
    b.config.WorkingProfile.Tolerance[1].SVElevation = 20;
    b.rx.refuse("$PTVQS,CUT,20");
    EXPECT_EQ(d.SetElevationMask(), 0);
    EXPECT_EQ(d.m_ElevationMask, 15);
    // Each refused sentence appears once: the driver reports the failure and does not send it
    // again.
    EXPECT_EQ(b.rx.sent(), (Lines{"$PTVQS,CFG,64,1", "$PTVQS,CFG,64,0", "$PTVQS,CUT,15", "$PTVQS,CUT,20"}));
}

TEST(TolvaneLineSession, QueriesAndPower)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        std::function<int(Driver&)> run;
        Lines expected;
        int result;
    };
    const Case cases[] = {
        {"open", 0x100001, [](Driver& d) { return d.OpenSession(); }, {"$PTVQQ,BAT,0,200"}, 1},
        {"satellites, classic", 0x100010, [](Driver& d) { return d.RequestSatelliteInfo(); },
         {"$PTVQQ,SVP,0,200"}, 1},
        {"satellites", 0x100002, [](Driver& d) { return d.RequestSatelliteInfo(); }, {"$PTVQQ,SVP,0,200,0"}, 1},
        {"reference info without output", 0x100001, [](Driver& d) { return d.RequestReferenceInfo(); }, {}, 1},
        {"reference info", 0x100001,
         [](Driver& d) {
             // The flag is set by hand, since StartPositionOutput would also start the cyclic
             // thread and mix its polls into the expected sentences.
             d.m_PositionOutputOn = 1;
             return d.RequestReferenceInfo();
         },
         {"$PTVQQ,RTP,0,200,0", "$PTVQQ,MSG,0,200,0"}, 1},
        {"power off, nothing asked", 0x100001, [](Driver& d) { return d.PowerOff(0, 0); }, {}, 1},
        {"power off", 0x100001, [](Driver& d) { return d.PowerOff(1, 1); }, {"$PTVQS,STP,0,0", "$PTVQS,PWR,0"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        b.config.WorkingProfile.Model = c.model;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(c.run(d), c.result);
        EXPECT_EQ(text(b.rx.sent()), text(c.expected));
    }
}

TEST(TolvaneLineSession, SilentReceiverFailsTheOpenAndThePowerOff)
{
    Bench b;
    // The port itself still opens; only the answers are missing, so each command has to run into
    // its timeout.
    for (const char* s : {"$PTVQQ,BAT,0,200", "$PTVQS,STP,0,0", "$PTVQS,PWR,0"})
        b.rx.mute(s);
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.OpenSession(), 0);
    EXPECT_EQ(d.PowerOff(1, 1), 0);
    // The unanswered stop does not hold back the power-off sentence, although the call as a whole
    // fails.
    EXPECT_EQ(b.rx.sent(), (Lines{"$PTVQQ,BAT,0,200", "$PTVQS,STP,0,0", "$PTVQS,PWR,0"}));
}

TEST(TolvaneLineSession, TheFactoryMakesTheDriverForEveryModel)
{
    G2RegisterSentenceDrivers();
    for (const std::uint32_t model : {0x100001u, 0x100002u, 0x100004u, 0x100008u, 0x100010u, 0x100020u}) {
        SCOPED_TRACE(model);
        const G2DriverChoice choice = G2ChooseDriverClass(model);
        EXPECT_EQ(choice.className, u"G2Tolvane");
        std::unique_ptr<G2Base> d(G2MakeDriver(choice.className));
        ASSERT_NE(d, nullptr);
        // The class name alone would not prove which type was built, so the object itself is
        // checked.
        EXPECT_NE(dynamic_cast<G2Tolvane*>(d.get()), nullptr);
    }
}

// Epochs as the manager sees them, on the reader thread.
struct Epochs
{
    // Guards solutions, which the reader thread fills and the test thread reads.
    std::mutex lock;
    std::condition_variable grown;
    QList<int> solutions;
    Epochs()
    {
        // The hook is shared by all drivers and captures this object, so it must not outlive it;
        // the destructor takes it out again.
        driverServices().onPositionPublished = [this](G2Base&, const G2Data& data, int mode, int) {
            if (mode != 1)
                return;
            {
                // The inner block releases the lock before the notification, so the woken thread
                // does not run straight into it.
                std::lock_guard<std::mutex> g(lock);
                solutions.append(data.m_Position.m_SolutionType);
            }
            grown.notify_all();
        };
    }
    ~Epochs() { driverServices().onPositionPublished = nullptr; }
    bool waitFor(int n)
    {
        std::unique_lock<std::mutex> g(lock);
        // The condition is checked under the lock before sleeping and after each wake-up, so
        // epochs that arrived earlier still count. The 30 second limit makes a stalled stream fail
        // instead of hanging.
        return grown.wait_for(g, std::chrono::seconds(30), [&] { return solutions.size() >= n; });
    }
    QList<int> taken()
    {
        std::lock_guard<std::mutex> g(lock);
        // The copy is made while the lock is held, so the caller can read it freely while epochs
        // keep arriving.
        return solutions;
    }
};

QByteArray tpvReply(int latency)
{
    // Only the latency varies. The position type stays 2, a fixed solution, so a none in the
    // results can only come from the latency rule.
    return "$PTVQR,TPV,123519,141012," + QByteArray::number(latency) +
           ",0,0,2,0,0,0,0,4807.5000,-01131.2500,514.250,0.010,0.012,0.020,10.0,45.5,0.6,0.8,0,0,0,14";
}

// A threaded case: the cyclic thread polls while the reader publishes.
TEST(TolvaneLinePoll, RtdThenTpvEachSecondWithTheLatencyRule)
{
    // Declared first and so destroyed last: the driver is gone before the hook is removed and the
    // list it fills disappears.
    Epochs epochs;
    Bench b;
    b.rx.reply("$PTVQQ,RTD,0,200", {"$PTVQR,RTD,1,0,0,1500,250,1,23"});
    // One reply for each poll in turn. 1751 is over the limit and also spoils the 100 after it,
    // which gives fixed, none, none, fixed.
    b.rx.reply("$PTVQQ,TPV,0,200,0", {tpvReply(1750), tpvReply(1751), tpvReply(100), tpvReply(100)});
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // Must come before the output starts, because from then on the reader thread updates this
    // value with each epoch.
    G2Tolvane::s_PreviousTpvLatency = 0;
    EXPECT_EQ(d.StartPositionOutput(), 1);
    EXPECT_EQ(d.m_PositionOutputOn.load(), 1);
    ASSERT_TRUE(epochs.waitFor(4));
    EXPECT_EQ(d.StopOutput(), 1);
    EXPECT_EQ(d.m_PositionOutputOn.load(), 0);
    // Only the first four are compared, since further epochs may arrive before the stop takes
    // effect.
    EXPECT_EQ(epochs.taken().mid(0, 4), (QList<int>{G2SolRtkFixed, G2SolNone, G2SolNone, G2SolRtkFixed}));
    const Lines sent = b.rx.sent();
    // Four pairs of RTD and TPV plus the closing stop make nine; a poll sent before the stop may
    // add more.
    ASSERT_GE(sent.size(), 9);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(sent[i], i % 2 == 0 ? "$PTVQQ,RTD,0,200" : "$PTVQQ,TPV,0,200,0") << i;
    EXPECT_EQ(sent.last(), "$PTVQS,STP,0,0");
    G2Data data;
    ASSERT_EQ(d.GetData(data), 1);
    EXPECT_EQ(data.m_Correction.m_Format, u"RTCM");
}

// A threaded case: polls that are never answered do not hold up the stop.
TEST(TolvaneLinePoll, SilentReceiverNeverStallsTheStop)
{
    Bench b;
    b.rx.mute("$PTVQQ,RTD,0,200");
    b.rx.mute("$PTVQQ,TPV,0,200,0");
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StartPositionOutput(), 1);
    // Waits up to 1000 times 10 ms, about ten seconds, for the first TPV poll. It follows the RTD
    // poll, so its arrival shows that an unanswered RTD does not block the cycle.
    for (int i = 0; i < 1000 && b.rx.rx.timesReceived(sentence("$PTVQQ,TPV,0,200,0").trimmed()) == 0; ++i)
        QThread::msleep(10);
    // The loop also ends when its time runs out, so this tells a poll that arrived from one that
    // never came.
    ASSERT_GE(b.rx.rx.timesReceived(sentence("$PTVQQ,TPV,0,200,0").trimmed()), 1);
    EXPECT_EQ(d.StopOutput(), 1);
    const Lines sent = b.rx.sent();
    ASSERT_FALSE(sent.isEmpty());
    // The stop is the last sentence, so no poll slipped out behind it.
    EXPECT_EQ(sent.last(), "$PTVQS,STP,0,0");
    // The cyclic thread has ended: a command now goes out alone.
    EXPECT_EQ(d.OpenSession(), 1);
    // The earlier sentences were already taken by the previous sent() call, so a single battery
    // query here means that no poll has followed since.
    EXPECT_EQ(b.rx.sent(), (Lines{"$PTVQQ,BAT,0,200"}));
}

} // namespace
