// The Pellago driver against a receiver scripted on a pseudo-terminal: the
// commands of each session operation in order, by generation, instrument
// type and model group, and the timer thread's reference-station poll.

#include <gtest/gtest.h>

#include <QMap>

#include <condition_variable>
#include <functional>
#include <mutex>

#include "PellagoTestSupport.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2DriverFactory.h"
#include "gnss/drivers/keyvalue/KeyValueDrivers.h"
#include "platform/io/SerialPort.h"
#include "support/ScriptedReceiver.h"

namespace {

// Runs the Pellago driver against a scripted receiver and compares the commands that arrive there,
// in order, with the expected ones. A Bench holds the config for one model and the receiver's
// script: values answer GET requests, and replies replace the answer to one exact command. The
// driver sends some commands without waiting for an answer, so several tests end with ResetRtk,
// which does wait, before they read b.lines(). Driver services are shared by the whole process,
// and a test that changes them puts them back. The last test runs the timer thread beside the test
// thread and looks at its counters under the driver's lock.
constexpr std::uint32_t kBinaryModel = 0x80010001;
constexpr std::uint32_t kNmeaModel = 0x80110004;
using pellago::Lines;

using pellago::Bench;
using pellago::Driver;

// The part of the configuration that is the same in every row. GETALL comes last because its
// answers give the hardware and board texts that choose the generation, and the commands after it
// depend on that.
const Lines kSetUp = {"UNLOGALL",
                      "SET,DEVICE.STOPBASE",
                      "SET,GPS.BASE.AUTO_BASE,NO",
                      "SET,GPS.BASE.PDOP_THRESHOLD,99.0",
                      "SET,DEVICE.CUR_DATALINK,NO_DATALINK",
                      "SET,DEVICE.RECORD.PDOP_THRESHOLD,99.0",
                      "SET,DEVICE.RTK.RECORD_RAW,NO",
                      "SET,NETWORK.AUTO_CONNECT,NO",
                      "SET,GPS.RTKTIMEOUT,60",
                      "SET,NETWORK.UPLOADGGA,0",
                      "SET,NETWORK.RESET",
                      "GETALL"};

} // namespace

// The rows differ in what the receiver says about itself and in the instrument type. A receiver
// found in BASE or STATIC mode is switched to ROVER; one that leaves the question unanswered is
// not switched, and configuration still succeeds.
TEST(PellagoSession, ConfigurationFollowsGenerationAndInstrumentType)
{
    struct Case
    {
        const char* name;
        const char* hardware;
        const char* board;
        int instrument;
        const char* sysMode; // nullptr: the question goes unanswered
        Lines tail;          // after the antenna and mask commands
        int systems, permitted;
        // Shows which format bits are taken away: generation 1 loses 0x2000 and the reference
        // station loses 0x0001.
        std::uint32_t formats; // of 0xFFFF
    };
    // Expected for generation 2 but not for generation 4, although both end with the same system
    // masks.
    const Lines nmea = {"SET,GPS.COMMAND,\"NMEAVERSION V41\"", "SET,GPS.COMMAND,\"NMEATALKER AUTO\""};
    const Case cases[] = {
        {"generation 0 rover", "X1", "OEM", 4, "ROVER", {"GET,DEVICE.SYS_MODE"}, 12, 72, 0xFFFF},
        {"generation 0 in base mode", "X1", "OEM", 4, "BASE", {"GET,DEVICE.SYS_MODE", "SET,DEVICE.SYS_MODE,ROVER"},
         12, 72, 0xFFFF},
        {"mode not answered", "X1", "OEM", 4, nullptr, {"GET,DEVICE.SYS_MODE"}, 12, 72, 0xFFFF},
        {"generation 1", "AB-RQH71", "OEM", 4, "ROVER", {"GET,DEVICE.SYS_MODE"}, 12, 72, 0xDFFF},
        {"generation 2", "RQH72", "OEM", 4, "STATIC", nmea + Lines{"GET,DEVICE.SYS_MODE", "SET,DEVICE.SYS_MODE,ROVER"},
         0x6C, 0x68, 0xFFFF},
        {"generation 4", "H7-1", "NOVATEL", 4, "ROVER", {"GET,DEVICE.SYS_MODE"}, 0x6C, 0x68, 0xFFFF},
        {"reference station", "X1", "OEM", 16, "BASE", {}, 12, 72, 0xFFFE},
    };
    for (const Case& c : cases) {
        Bench b(kBinaryModel);
        // These two texts fix the generation: H7-1 alone would be 3, and the NOVATEL board makes
        // it 4.
        b.pellago.values = {{"DEVICE.INFO.HARDWARE_VER", c.hardware}, {"GPS.INFO.MODEL", c.board}};
        if (c.sysMode)
            b.pellago.values["DEVICE.SYS_MODE"] = c.sysMode;
        else
            b.pellago.replies["GET,DEVICE.SYS_MODE"] = "";
        // Starting with all sixteen bits set makes any cleared bit visible.
        b.config.CurrentModel.CorrectionFormats = 0xFFFF;
        b.config.WorkingProfile.Tolerance[b.config.WorkingProfile.Selected_Tolerance].SVElevation = 12;
        // The services are global, and the lambda below refers to this row's c. They have to be
        // restored before the next row begins.
        const G2DriverServices saved = driverServices();
        driverServices().instrumentType = [&c] { return c.instrument; };
        {
            // The inner block ends the driver's life before the services are restored, so it never
            // runs with a different instrument type.
            Driver d(&b.config);
            ASSERT_TRUE(b.open(d)) << c.name;
            EXPECT_EQ(d.ConfigureReceiver(), 1) << c.name;
            // A waited command after it: every unwaited line has arrived.
            EXPECT_EQ(d.ResetRtk(), 1);
            // The height is sent in whole millimetres: 1.5 m would be sent as 1500.
            const QByteArray height =
                "SET,DEVICE.ANT_HEIGHT," + QByteArray::number(std::round(b.config.GetAntennaHeight(2) * 1000), 'f', 0);
            // The catalogue's mark decides whether antenna values follow.
            const Lines sent = b.lines();
            const qsizetype at = sent.indexOf("SET,GPS.ELE_MASK,12");
            // Twelve set-up commands and the height fill places 0 to 12, so the mask cannot come
            // before 13. A mask that was never sent gives -1 and stops here, before sent[12] is
            // read.
            ASSERT_GE(at, 13) << c.name;
            EXPECT_EQ(sent.mid(0, 12), kSetUp) << c.name;
            EXPECT_EQ(sent[12], height) << c.name;
            // Comparing the whole rest of the list also catches commands that should not have been
            // sent.
            EXPECT_EQ(sent.mid(at + 1), c.tail + Lines{"SET,GPS.RTKRESET"}) << c.name;
            EXPECT_EQ(d.m_ElevationMask, 12);
            EXPECT_EQ(d.m_SupportedSystems, c.systems) << c.name;
            EXPECT_EQ(d.m_AdditionalSystems, c.permitted) << c.name;
            EXPECT_EQ(b.config.CurrentModel.CorrectionFormats, c.formats) << c.name;
            // Configuration leaves the port's inactivity check switched on.
            EXPECT_EQ(d.Port().InactivityCheck.load(), 1);
        }
        driverServices() = saved;
    }
}

// Lengths are sent in tenths of a millimetre, so a radius of 95.5 mm becomes 955. The height
// command comes first, and the antenna values follow if it is accepted.
TEST(PellagoSession, AntennaValuesInTenthsOfAMillimetre)
{
    struct Case
    {
        const char* name;
        int antenna;
        double userL1, radius;
        Lines values;
    };
    // HL1 and HL2 are offsets from H. With H at 71.1 mm, the own antenna gives 62.2 - 71.1 = -8.9,
    // sent as -89, and 67.3 - 71.1 = -3.8, sent as -38. The user antenna has one phase centre, so
    // both offsets are 0.
    const Case cases[] = {
        // The brand's antenna: HL2 from its L2 phase centre (62.2 and 67.3 mm).
        {"own antenna", 175, 0, 0,
         {"SET,ANTENNA.TYPE,HALDORANT", "SET,ANTENNA.HL2,-38", "SET,ANTENNA.R,0", "SET,ANTENNA.H,711",
          "SET,ANTENNA.HL1,-89"}},
        {"user antenna", 100, 71.1, 95.5,
         {"SET,ANTENNA.TYPE,USER", "SET,ANTENNA.HL2,0", "SET,ANTENNA.R,955", "SET,ANTENNA.H,711", "SET,ANTENNA.HL1,0"}},
    };
    for (const Case& c : cases) {
        Bench b(kNmeaModel);
        structAntennaG2& a = b.config.WorkingProfile.Antenna;
        a.Model = c.antenna;
        a.ModelOffset = 0;
        a.Height = 1.5;
        a.User0APCL1 = c.userL1;
        a.User0OffsetHorz = c.radius;
        a.User0OffsetDesc = QStringLiteral("Slant");
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.SetAntenna(), 1) << c.name;
        // The last command is unwaited: let its line arrive.
        d.RequestSatelliteInfo();
        EXPECT_EQ(d.ResetRtk(), 1);
        // This model group uses antenna height type 1, where the binary model above uses 2.
        const QByteArray height =
            "SET,DEVICE.ANT_HEIGHT," + QByteArray::number(std::round(b.config.GetAntennaHeight(1) * 1000), 'f', 0);
        EXPECT_EQ(b.lines(), Lines{height} + c.values + Lines{"SET,GPS.RTKRESET"}) << c.name;
    }
    // A refused height stops there.
    Bench b(kNmeaModel);
    b.config.WorkingProfile.Antenna.Model = 175;
    const QByteArray height =
        "SET,DEVICE.ANT_HEIGHT," + QByteArray::number(std::round(b.config.GetAntennaHeight(1) * 1000), 'f', 0);
    // The refusal repeats the full command, value included. An answer without the right value
    // would not be paired with it, and the driver would wait in vain.
    b.pellago.replies[height] = "@GNSS," + height + ",ERROR,0";
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.SetAntenna(), 0);
    EXPECT_EQ(d.ResetRtk(), 1);
    // No antenna command follows the refused height, and the session can still be used for the
    // reset.
    EXPECT_EQ(b.lines(), (Lines{height, "SET,GPS.RTKRESET"}));
}

// Each row is one operation on a fresh driver, with its result and the exact commands it sends.
// Note that a refused reset gives 0 while an unanswered one gives 1.
TEST(PellagoSession, OperationsSendTheirCommands)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        int correctionMode;
        QMap<QByteArray, QByteArray> replies;
        std::function<int(Driver&)> operation;
        int result;
        Lines commands;
    };
    // Both calls return 1 on success, so 1 + 1 - 1 = 1, and a failure of one of them gives 0. The
    // reset also makes sure that the output commands have arrived before the lines are read.
    const auto start = [](Driver& d) { return d.StartPositionOutput() + d.ResetRtk() - 1; };
    const Case cases[] = {
        {"language on the first try", kBinaryModel, 4, {}, [](Driver& d) { return d.OpenSession(); }, 1,
         {"SET,DEVICE.CUR_LANGUAGE,ENGLISH"}},
        {"language on the second try", kBinaryModel, 4,
         {{"SET,DEVICE.CUR_LANGUAGE,ENGLISH", "@GNSS,SET,DEVICE.CUR_LANGUAGE,ENGLISH,ERROR,0"}},
         [](Driver& d) { return d.OpenSession(); }, 0,
         {"SET,DEVICE.CUR_LANGUAGE,ENGLISH", "SET,DEVICE.CUR_LANGUAGE,ENGLISH"}},
        {"power off with nothing asked", kBinaryModel, 4, {}, [](Driver& d) { return d.PowerOff(0, 0); }, 1, {}},
        {"power off refused", kBinaryModel, 4, {{"SET,DEVICE.POWEROFF", "@GNSS,SET,DEVICE.POWEROFF,ERROR,0"}},
         [](Driver& d) { return d.PowerOff(1, 1); }, 0, {"UNLOGALL", "SET,DEVICE.POWEROFF"}},
        {"glonass only", kBinaryModel, 4, {},
         [](Driver& d) { return d.SetConstellations(G2SysGlonass) == 1 && d.m_ConstellationFlags == 8 ? 1 : 0; }, 1,
         {"SET,GPS.SBAS,DISABLE", "SET,GPS.GLONASS,ENABLE", "SET,GPS.BEIDOU,DISABLE"}},
        {"constellations refused keep the flags", kBinaryModel, 4,
         {{"SET,GPS.BEIDOU,ENABLE", "@GNSS,SET,GPS.BEIDOU,ENABLE,ERROR,0"}},
         [](Driver& d) {
             // The flags start at 64, which differs from the requested 0x6C. The refusal comes on
             // the last of three commands, so the two accepted ones must not have changed the
             // flags already.
             d.m_ConstellationFlags = 64;
             return d.SetConstellations(0x6C) == 0 && d.m_ConstellationFlags == 64 ? 1 : 0;
         },
         1, {"SET,GPS.SBAS,ENABLE", "SET,GPS.GLONASS,ENABLE", "SET,GPS.BEIDOU,ENABLE"}},
        {"constellations read", kBinaryModel, 4, {{"GET,GPS.BEIDOU", "@GNSS,GET,GPS.BEIDOU,OK,ENABLE"},
                                                  {"GET,GPS.SBAS", "@GNSS,GET,GPS.SBAS,OK,DISABLE"},
                                                  {"GET,GPS.GLONASS", "@GNSS,GET,GPS.GLONASS,OK,ENABLE"}},
         [](Driver& d) {
             int s = 0;
             // 40 is 8 for GLONASS plus 32 for BeiDou. SBAS was answered with DISABLE and adds
             // nothing.
             return d.GetConstellations(&s) == 1 && s == 40 ? 1 : 0;
         },
         1, {"GET,GPS.GLONASS", "GET,GPS.BEIDOU", "GET,GPS.SBAS"}},
        {"binary output", kBinaryModel, 4, {}, start, 1,
         {"LOG,BESTPOSB,ONTIME,1HZ", "LOG,VXVCV,ONTIME,1S", "LOG,GSA,ONTIME,1HZ", "LOG,GSV,ONTIME,1HZ",
          "LOG,VTG,ONTIME,1HZ", "SET,GPS.RTKRESET"}},
        {"nmea output with a link", kNmeaModel, 4, {}, start, 1,
         {"LOG,VXREF,ONTIME,10S", "LOG,GGA,ONTIME,1HZ", "LOG,ZDA,ONTIME,1HZ", "LOG,GST,ONTIME,1HZ",
          "LOG,GSA,ONTIME,1HZ", "LOG,GSV,ONTIME,1HZ", "LOG,VTG,ONTIME,1HZ", "SET,GPS.RTKRESET"}},
        {"nmea output without a link", kNmeaModel, 1, {}, start, 1,
         {"LOG,GGA,ONTIME,1HZ", "LOG,ZDA,ONTIME,1HZ", "LOG,GST,ONTIME,1HZ", "LOG,GSA,ONTIME,1HZ",
          "LOG,GSV,ONTIME,1HZ", "LOG,VTG,ONTIME,1HZ", "SET,GPS.RTKRESET"}},
        {"reset refused", kBinaryModel, 4, {{"SET,GPS.RTKRESET", "@GNSS,SET,GPS.RTKRESET,ERROR,0"}},
         [](Driver& d) { return d.ResetRtk(); }, 0, {"SET,GPS.RTKRESET"}},
        {"reset unanswered", kBinaryModel, 4, {{"SET,GPS.RTKRESET", ""}}, [](Driver& d) { return d.ResetRtk(); }, 1,
         {"SET,GPS.RTKRESET"}},
        // Asked on the first call and every 26th after it.
        {"reference info", kBinaryModel, 4, {},
         [](Driver& d) {
             int ok = 1;
             // The calls with i = 0 and i = 26 send the question. The 25 calls between send
             // nothing but must still return 1, which the &= checks.
             for (int i = 0; i < 27; ++i)
                 ok &= d.RequestReferenceInfo();
             return ok;
         },
         1, {"GET,GPS.REFSTATION.ANTENNA_TYPE", "GET,GPS.REFSTATION.ANTENNA_TYPE"}},
    };
    for (const Case& c : cases) {
        Bench b(c.model);
        b.pellago.replies = c.replies;
        // Mode 1 means no correction link, and the NMEA output then leaves out the VXREF log.
        b.config.WorkingProfile.Correction.Mode = c.correctionMode;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d)) << c.name;
        EXPECT_EQ(c.operation(d), c.result) << c.name;
        EXPECT_EQ(b.lines(), c.commands) << c.name;
    }
}

TEST(PellagoSession, FactoryMakesThePellagoDriverForItsModels)
{
    // The key-value drivers have to be registered before a class can be chosen or made by name.
    G2RegisterKeyValueDrivers();
    for (std::uint32_t model : {0x80010001u, 0x80020001u, 0x02000001u, 0x02000002u, 0x80110004u, 0x80420001u}) {
        const G2DriverChoice choice = G2ChooseDriverClass(model);
        EXPECT_EQ(choice.className, u"G2Pellago") << std::hex << model;
        std::unique_ptr<G2Base> d(G2MakeDriver(choice.className));
        auto* p = dynamic_cast<G2Pellago*>(d.get());
        ASSERT_NE(p, nullptr) << std::hex << model;
        // The factory gets a class name and no model, so the model is set by hand before
        // IsBinaryModel can judge it.
        p->m_ModelId = model;
        EXPECT_EQ(p->IsBinaryModel(), model == 0x80010001u || model == 0x80020001u) << std::hex << model;
    }
}

// A poll needs two things at once, a corrected solution and at least five counted corrections. The
// steps below add one condition at a time, using the same driver throughout so that the count
// carries on.
TEST(PellagoSession, TimerPollsTheReferenceOnlyForCorrectedSolutions)
{
    Bench b(kBinaryModel);
    // Unanswered, so that the frames fed here are the only parsing.
    b.pellago.replies["LOG,REFSTATIONB,ONCE"] = "";
    b.pellago.replies["UNLOGALL"] = "";
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // Both intervals are cut to 1 ms before the thread starts, which keeps the waits for several
    // checks short.
    d.m_TimerIdleMs = 1;
    d.m_TimerPollMs = 1;
    ASSERT_EQ(d.StartTimerThread(), 1);
    // A second start while the thread runs is refused with 0, so there is one timer thread at
    // most.
    EXPECT_EQ(d.StartTimerThread(), 0);

    // Hands frames straight to the parser from the test thread. The age stays at 3 s, and an age
    // that has not grown counts as a new correction, so five frames count four.
    const auto feed = [&d](std::uint32_t type, int count) {
        for (int i = 0; i < count; ++i) {
            const QByteArray f = pellago::bestPos(0, type, 47.5, 8.25, 500, 0, 9, 2000, 1000 * i, 3.0f);
            int v = 2;
            d.ProcessReceivedData(f.constData(), int(f.size()), &v);
        }
    };
    // Returns the polls made during a few checks that began after the last state change.
    const auto pollsAfterMoreChecks = [&d]() {
        int from = 0;
        {
            // The timer thread changes these counters, so they are read under the lock. The lock
            // is given up before waiting, or the thread could not count on.
            std::lock_guard<std::mutex> g(d.lock);
            from = d.checks;
        }
        // A check under way when the state changed may still see the old state.
        EXPECT_TRUE(d.waitChecks(from + 1));
        {
            std::lock_guard<std::mutex> g(d.lock);
            from = d.checks;
            // Cleared after one more check has passed, so a poll decided on the old state is not
            // counted.
            d.polls = 0;
        }
        EXPECT_TRUE(d.waitChecks(from + 5));
        std::lock_guard<std::mutex> g(d.lock);
        return d.polls;
    };
    // Fixed, but fewer than five corrections counted (3 s, then 3 s again: four).
    feed(50, 5);
    EXPECT_EQ(pollsAfterMoreChecks(), 0);
    // Single solution with enough corrections: no poll.
    feed(16, 3);
    EXPECT_EQ(pollsAfterMoreChecks(), 0);
    // Differential, float and fixed solutions all poll. The first frame also brings the correction
    // count up to the limit if it is not there yet.
    for (std::uint32_t type : {17u, 34u, 50u}) {
        feed(type, 1);
        EXPECT_GT(pollsAfterMoreChecks(), 0) << type;
    }
    // Paused by the output stop, resumed by the rover's output start.
    d.StopOutput();
    EXPECT_EQ(pollsAfterMoreChecks(), 0);
    d.StartPositionOutput();
    EXPECT_GT(pollsAfterMoreChecks(), 0);
    // The counter shows that the thread decided to poll; this shows that the command reached the
    // receiver.
    EXPECT_GT(b.rx.timesReceived("LOG,REFSTATIONB,ONCE"), 0);

    EXPECT_EQ(d.StopTimerThread(), 1);
    // Stopping a thread that is already stopped also gives 1, so callers need not keep track of
    // it.
    EXPECT_EQ(d.StopTimerThread(), 1);
    // A driver going with its timer running joins it first.
    auto other = std::make_unique<Driver>(&b.config);
    other->m_TimerIdleMs = 1;
    ASSERT_EQ(other->StartTimerThread(), 1);
    // Two finished checks prove that the thread is really running when the driver is destroyed in
    // the next step.
    EXPECT_TRUE(other->waitChecks(2));
    other.reset();
}
