// The extended Pellago driver against a receiver scripted on a
// pseudo-terminal: the commands of each session operation in order over the
// model groups, the satellite systems, the NMEA output, the recording with
// its status table, memory, and the timed level calibration.

#include <gtest/gtest.h>

#include <mutex>

#include "PellagoTestSupport.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/G2Antenna.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2DriverFactory.h"
#include "gnss/core/G2JobSystem.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/keyvalue/KeyValueDrivers.h"

namespace {

using pellago::Bench;
using pellago::Driver2;
using pellago::Lines;

// The model word picks the driver's behaviour. This one gives the output of NMEA messages and is
// the plain case in most tests.
constexpr std::uint32_t kNmeaModel = 0x02000004;
// Like the model above in its commands, but ConfigureReceiver leaves it with position rate 1
// instead of 2.
constexpr std::uint32_t kOneHzModel = 0x00040002;
// Gets the kBoard commands only if the receiver reports a NovAtel board.
constexpr std::uint32_t kBoardModel = 0x02000020;
// Gets BESTPOSB in its position output, and the kBoard commands whatever board is reported.
constexpr std::uint32_t kBinaryModel = 0x80010010;
// Opens a session only in profile mode 32; in modes 4 and 16 it is turned away before anything is
// sent.
constexpr std::uint32_t kSimulatedModel = 0x80010020;

// Opening commands of ConfigureReceiver, the same for each row of the configuration test. Old
// output, base operation and data links are switched off before the receiver's settings are asked
// for with GETALL.
const Lines kSetUp = {"UNLOGALL",
                      "SET,DEVICE.STOPBASE",
                      "SET,GPS.BASE.AUTO_BASE,NO",
                      "SET,GPS.BASE.PDOP_THRESHOLD,99.0",
                      "SET,DEVICE.CUR_DATALINK,NO_DATALINK",
                      "SET,DEVICE.RECORD.PDOP_THRESHOLD,99.0",
                      "SET,NETWORK.AUTO_CONNECT,NO",
                      "SET,GPS.RTKTIMEOUT,60",
                      "SET,NETWORK.UPLOADGGA,0",
                      "SET,NETWORK.RESET",
                      "GETALL"};
// Commands for the board inside the receiver. They contain spaces, so each travels in quotes as
// the value of GPS.COMMAND.
const Lines kBoard = {"SET,GPS.COMMAND,\"NMEAVERSION V41\"", "SET,GPS.COMMAND,\"NMEATALKER AUTO\"",
                      "SET,GPS.COMMAND,\"UNDULATION USER 0\""};

// The messages the driver showed, and the wait box's errors.
struct Shown
{
    // Swaps two of the process-wide driver services for recorders. The lambdas hold this object's
    // address, so it must outlive any driver that can still call them; the tests declare it before
    // the driver, which makes it the last to go.
    Shown()
    {
        // The full set is kept before the change, so the destructor can put back whatever was
        // there.
        saved = driverServices();
        driverServices().showMessage = [this](const QString&, const QString& text, int, int) {
            // The driver's reader thread may call a service while the test thread is running,
            // hence the lock around the lists.
            std::lock_guard<std::mutex> g(lock);
            messages.append(text);
        };
        driverServices().setWaitError = [this](const QString& text) {
            std::lock_guard<std::mutex> g(lock);
            errors.append(text);
        };
    }
    ~Shown() { driverServices() = saved; }
    G2DriverServices saved;
    std::mutex lock;
    QStringList messages, errors;
};

// What was sent after the first n lines.
Lines after(const Bench& b, qsizetype n)
{
    return b.lines().mid(n);
}

} // namespace

// Compares the commands before the elevation mask with kSetUp and those after it with the row's
// tail. What lies between GETALL and the mask is not compared.
TEST(Pellago2Session, ConfigurationByModelGroup)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        const char* board;
        // 16 is a reference station: it is neither asked for its system mode nor switched to
        // rover.
        int instrument;
        const char* sysMode; // nullptr: the question is refused
        Lines tail;          // after the elevation mask
        int rate;
        // What is left of 0xFFFF: a NovAtel board on the board model loses bit 12 (0xEFFF), and a
        // reference station loses bit 0 (0xFFFE).
        std::uint32_t formats; // of 0xFFFF
    };
    const Lines rover = {"GET,DEVICE.SYS_MODE"};
    // The switch to rover follows only an answer other than ROVER. A refused question sends no
    // switch, as the mode is then unknown.
    const Lines toRover = {"GET,DEVICE.SYS_MODE", "SET,DEVICE.SYS_MODE,ROVER"};
    const Case cases[] = {
        {"NMEA model rover", kNmeaModel, "OEM", 4, "ROVER", rover, 2, 0xFFFF},
        {"NMEA model in base mode", kNmeaModel, "OEM", 4, "BASE", toRover, 2, 0xFFFF},
        {"mode question refused", kNmeaModel, "OEM", 4, nullptr, rover, 2, 0xFFFF},
        {"1 Hz model", kOneHzModel, "OEM", 4, "ROVER", rover, 1, 0xFFFF},
        {"board model, other board", kBoardModel, "OEM", 4, "ROVER", rover, 2, 0xFFFF},
        {"board model, NovAtel board", kBoardModel, "NOVATEL OEM7", 4, "STATIC", kBoard + toRover, 2, 0xEFFF},
        {"binary model", kBinaryModel, "OEM", 4, "ROVER", kBoard + Lines{"GET,SENSOR.INFO.HARDWARE_VER"} + rover, 2,
         0xFFFF},
        {"reference station", kNmeaModel, "OEM", 16, "BASE", {}, 2, 0xFFFE},
    };
    for (const Case& c : cases) {
        Bench b(c.model);
        b.pellago.values = {{"GPS.INFO.MODEL", c.board}};
        if (c.sysMode)
            b.pellago.values["DEVICE.SYS_MODE"] = c.sysMode;
        else
            b.pellago.replies["GET,DEVICE.SYS_MODE"] = "@GNSS,GET,DEVICE.SYS_MODE,ERROR";
        // All sixteen bits are set beforehand, so a format the driver takes away shows as a
        // missing bit.
        b.config.CurrentModel.CorrectionFormats = 0xFFFF;
        // The mask comes from the tolerance set selected in the profile; 12 makes the line
        // "SET,GPS.ELE_MASK,12" that the test looks for below.
        b.config.WorkingProfile.Tolerance[b.config.WorkingProfile.Selected_Tolerance].SVElevation = 12;
        const G2DriverServices saved = driverServices();
        driverServices().instrumentType = [&c] { return c.instrument; };
        {
            Driver2 d(&b.config);
            ASSERT_TRUE(b.open(d, Framing::Raw)) << c.name;
            EXPECT_EQ(d.ConfigureReceiver(), 1) << c.name;
            // A waited command with a line of its own closes the sequence: once it is answered,
            // everything sent before it has arrived. Most tests here use it this way before they
            // look at the received lines.
            EXPECT_EQ(d.ResetRtk(), 1);
            const Lines sent = b.lines();
            // Position of the mask command, or -1 if it was not sent, which the next check catches
            // before the list is cut there.
            const qsizetype at = sent.indexOf("SET,GPS.ELE_MASK,12");
            ASSERT_GE(at, kSetUp.size()) << c.name;
            EXPECT_EQ(sent.mid(0, kSetUp.size()), kSetUp) << c.name;
            EXPECT_EQ(sent.mid(at + 1), c.tail + Lines{"SET,GPS.RTKRESET"}) << c.name;
            EXPECT_EQ(d.m_PositionRate.load(), c.rate) << c.name;
            EXPECT_EQ(b.config.CurrentModel.CorrectionFormats, c.formats) << c.name;
            EXPECT_EQ(d.Port().InactivityCheck.load(), 1) << c.name;
            EXPECT_EQ(d.m_InfoWaitMs, 3000);
        }
        // Done after the inner block, so the driver is already destroyed when its services change
        // back.
        driverServices() = saved;
    }
}

// Two things about opening: a refused language command is repeated, and a simulated receiver is
// let in only in profile mode 32, where it also switches the job's coordinate system.
TEST(Pellago2Session, OpenSessionAndTheSimulatedReceiver)
{
    {
        // The first language command refused, the second accepted.
        Bench b(kNmeaModel);
        // Two answers for the same command, used in turn, so a driver that gave up after the first
        // would fail here.
        b.rx.script("SET,DEVICE.CUR_LANGUAGE,ENGLISH",
                    {"@GNSS,SET,DEVICE.CUR_LANGUAGE,ENGLISH,ERROR,1", "@GNSS,SET,DEVICE.CUR_LANGUAGE,ENGLISH,OK,0"});
        Driver2 d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.OpenSession(), 1);
        EXPECT_EQ(b.rx.timesReceived("SET,DEVICE.CUR_LANGUAGE,ENGLISH"), 2);
    }
    QStringList switched;
    // Records the coordinate system keys instead of switching a job. The lambda refers to the
    // local list, so it is taken out again at the end of the test.
    G2SetJobSystemSwitch([&](const QString& key) { switched << key; });
    for (int mode : {4, 16, 32}) {
        Shown shown;
        Bench b(kSimulatedModel);
        b.config.WorkingProfile.Mode = mode;
        Driver2 d(&b.config);
        ASSERT_TRUE(b.open(d));
        switched.clear();
        if (mode == 32) {
            EXPECT_EQ(d.OpenSession(), 1);
            EXPECT_TRUE(shown.errors.isEmpty());
            // Its made-up fixes lie in a system of their own.
            EXPECT_EQ(switched, QStringList{"UTM84-32N"});
        } else {
            // Made-up fixes never reach a real survey: no session at all.
            EXPECT_EQ(d.OpenSession(), 0) << mode;
            // Its line is the only one received, which proves that the refused session sent
            // nothing.
            EXPECT_EQ(d.ResetRtk(), 1);
            EXPECT_EQ(b.lines(), Lines{"SET,GPS.RTKRESET"}) << mode;
            EXPECT_EQ(shown.errors, QStringList{G2Text(92940)}) << mode;
            EXPECT_TRUE(switched.isEmpty()) << mode;
        }
    }
    G2SetJobSystemSwitch({});
}

// The rate is a code and not a number of hertz: 2 asks for 2HZ, 4 for 5HZ, and an unknown code
// such as 8 falls back to 1HZ and is stored as 1.
TEST(Pellago2Session, PositionOutputByGroupAndRate)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        int rate;
        Lines sent;
        int rateAfter;
    };
    // Expected lines for the NMEA models. Only the last eight messages follow the rate; VXPOSE
    // stays at 5HZ and VXLBD at 1HZ.
    const auto nmea = [](const char* r) {
        Lines l = {"SET,SENSOR.FREQUENCY,5", "LOG,VXPOSE,ONTIME,5HZ", "LOG,VXLBD,ONTIME,1HZ"};
        for (const char* m : {"GGA", "GSA", "GSV", "GST", "VTG", "ZDA", "VXVCV", "VXREF"})
            l.append(QByteArray("LOG,") + m + ",ONTIME," + r);
        return l;
    };
    // The binary model keeps its messages at 1HZ although the rate is 2, and the stored rate stays
    // 2.
    const Case cases[] = {
        {"2 Hz", kNmeaModel, 2, nmea("2HZ"), 2},
        {"5 Hz", kNmeaModel, 4, nmea("5HZ"), 4},
        {"unknown code asks 1 Hz", kNmeaModel, 8, nmea("1HZ"), 1},
        {"binary model", kBinaryModel, 2,
         {"SET,SENSOR.FREQUENCY,5", "LOG,BESTPOSB,ONTIME,1HZ", "LOG,VXPOSE,ONTIME,5HZ", "LOG,VXVCV,ONTIME,1HZ",
          "LOG,GSA,ONTIME,1HZ", "LOG,GSV,ONTIME,1HZ", "LOG,VTG,ONTIME,1HZ"},
         2},
    };
    for (const Case& c : cases) {
        Bench b(c.model);
        Driver2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::Raw));
        d.m_PositionRate = c.rate;
        EXPECT_EQ(d.StartPositionOutput(), 1);
        EXPECT_EQ(d.ResetRtk(), 1);
        EXPECT_EQ(b.lines(), c.sent + Lines{"SET,GPS.RTKRESET"}) << c.name;
        EXPECT_EQ(d.m_PositionRate.load(), c.rateAfter) << c.name;
    }
    // A new rate stops and restarts the output.
    Bench b(kNmeaModel);
    Driver2 d(&b.config);
    ASSERT_TRUE(b.open(d, Framing::Raw));
    // UNLOGALL has to come first, so that the messages of the old rate do not go on beside the new
    // ones.
    EXPECT_EQ(d.SetPositionRate(4), 1);
    EXPECT_EQ(b.lines(), Lines{"UNLOGALL"} + nmea("5HZ"));
}

// A system whose question was refused is not offered, and later no SET is sent for it. One that
// answered DISABLE is offered but not in use.
TEST(Pellago2Session, ConstellationsAfterARefusedSystem)
{
    Bench b(kNmeaModel);
    b.pellago.values = {{"GPS.SBAS", "ENABLE"}, {"GPS.GLONASS", "ENABLE"}, {"GPS.BEIDOU", "DISABLE"}};
    b.pellago.replies["GET,GPS.GALILEO"] = "@GNSS,GET,GPS.GALILEO,ERROR";
    Driver2 d(&b.config);
    ASSERT_TRUE(b.open(d, Framing::Raw));
    // Only GLONASS is offered before the receiver was asked.
    EXPECT_EQ(d.m_AdditionalSystems, G2SysGlonass);
    int systems = -1;
    EXPECT_EQ(d.GetConstellations(&systems), 1);
    // Only the systems answered with ENABLE; BeiDou is missing here but appears among the offered
    // ones below.
    EXPECT_EQ(systems, G2SysSbas | G2SysGlonass);
    EXPECT_EQ(d.m_AdditionalSystems, G2SysSbas | G2SysGlonass | G2SysBeidou);
    // Galileo is asked for although the receiver refused it: no command goes out for it, yet the
    // call succeeds and the flags keep it.
    EXPECT_EQ(d.SetConstellations(G2SysGlonass | G2SysGalileo | G2SysBeidou), 1);
    EXPECT_EQ(b.lines(), (Lines{"GET,GPS.SBAS", "GET,GPS.GLONASS", "GET,GPS.GALILEO", "GET,GPS.BEIDOU",
                                "SET,GPS.SBAS,DISABLE", "SET,GPS.GLONASS,ENABLE", "SET,GPS.BEIDOU,ENABLE"}));
    EXPECT_EQ(d.m_ConstellationFlags.load(), G2SysGlonass | G2SysGalileo | G2SysBeidou);

    // A refusal leaves the flags as they were.
    // Scripted, not set in the answer table: the receiver's thread reads that.
    b.rx.script("SET,GPS.BEIDOU,DISABLE", {"@GNSS,SET,GPS.BEIDOU,DISABLE,ERROR,1"});
    // Asks to switch everything off. One refused command is enough for the result 0 and for the
    // old flags to stay as a whole.
    EXPECT_EQ(d.SetConstellations(0), 0);
    EXPECT_EQ(d.m_ConstellationFlags.load(), G2SysGlonass | G2SysGalileo | G2SysBeidou);
    // Without the SBAS answer the read fails.
    b.rx.script("GET,GPS.SBAS", {"@GNSS,GET,GPS.SBAS,ERROR"});
    // SBAS is the question the read depends on, whereas the refused Galileo question above still
    // gave 1.
    EXPECT_EQ(d.GetConstellations(&systems), 0);
}

// Settings are codes on the driver's side and milliseconds or baud on the receiver's. Code 16 is
// GGA:1000 in both directions, and the third argument stands for the baud rate: 2048 for 9600,
// 0x20000 for 115200.
TEST(Pellago2Session, NmeaOutputOfTheExternalPort)
{
    Bench b(kNmeaModel);
    b.pellago.values = {{"DEVICE.LOGLIST", "GGA:1000|GSA:0|GSV:5000|ZDA:60000|GST:2000|GLL:0|RMC:0|VTG:30000"},
                        {"EXTERNAL.BAUD", "115200"}};
    Driver2 d(&b.config);
    ASSERT_TRUE(b.open(d, Framing::Raw));
    // Only GGA is wanted, so the command must name all the other messages with 0 to switch them
    // off.
    EXPECT_EQ(d.SetNmeaOutput(0, 0, 2048, 0, 16, 0, 0, 0, 0, 0, 0, 0), 1);
    const Lines sent = b.lines();
    ASSERT_GE(sent.size(), 3);
    EXPECT_EQ(sent.mid(0, 3), (Lines{"SET,DEVICE.LOGLIST,GGA:1000|GSA:0|GSV:0|ZDA:0|GST:0|GLL:0|RMC:0|VTG:0|VXDOP:0|"
                                     "VXREF:0|VXSNR:0|VXVCV:0",
                                     "SET,EXTERNAL.BAUD,9600", "SET,DEVICE.CUR_DATALINK,NO_DATALINK"}));
    // First line of the position output, which the driver starts again once the port is set.
    EXPECT_EQ(sent[3], "SET,SENSOR.FREQUENCY,5");

    const qsizetype n = b.lines().size();
    int v[12];
    // The value -1 is none of the expected codes, so an output that was not written stands out.
    std::fill(std::begin(v), std::end(v), -1);
    EXPECT_EQ(d.GetNmeaOutput(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11]),
              1);
    const int expected[12] = {0, 2, 0x20000, 1024, 16, 0, 64, 512, 0, 0, 0, 32};
    EXPECT_TRUE(std::equal(std::begin(v), std::end(v), std::begin(expected)));
    const Lines asked = after(b, n);
    ASSERT_GE(asked.size(), 4);
    // Output is stopped before the questions here too.
    EXPECT_EQ(asked.mid(0, 3), (Lines{"UNLOGALL", "GET,DEVICE.LOGLIST", "GET,EXTERNAL.BAUD"}));

    // A refused question leaves the outputs alone.
    b.rx.script("GET,EXTERNAL.BAUD", {"@GNSS,GET,EXTERNAL.BAUD,ERROR"});
    std::fill(std::begin(v), std::end(v), -1);
    EXPECT_EQ(d.GetNmeaOutput(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11]),
              0);
    // The message list was asked for before the refused baud rate. Nothing may be handed out until
    // both answers are in, or the caller would get half of the settings.
    EXPECT_TRUE(std::all_of(std::begin(v), std::end(v), [](int x) { return x == -1; }));
}

// The offsets the receiver reports are tenths of the catalogue's unit, so 623 becomes 62.3. Only
// the binary model writes them into the antenna list, though both models ask the same four
// questions.
TEST(Pellago2Session, AntennaPhaseCentresFromTheReceiver)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        bool answered;
        int result;
        double l1, l2;
    };
    const Case cases[] = {
        {"binary model takes the receiver's offsets", kBinaryModel, true, 1, 62.3, 58.1},
        {"NMEA model keeps the catalogue's", kNmeaModel, true, 1, 10.0, 20.0},
        {"a refused question changes nothing", kBinaryModel, false, 0, 10.0, 20.0},
    };
    for (const Case& c : cases) {
        Bench b(c.model);
        b.pellago.values = {{"ANTENNA.HL1", "623"}, {"ANTENNA.HL2", "581"}};
        // Only the second of the four questions is refused. The others are still sent, but the
        // offsets they bring must not be stored.
        if (!c.answered)
            b.pellago.replies["GET,ANTENNA.H"] = "@GNSS,GET,ANTENNA.H,ERROR";
        G2AntennaList& list = b.config.GetAntennaList();
        // An antenna with known offsets of 10 and 20, so a changed entry is told from an untouched
        // one.
        list.AddAntenna(900, QStringLiteral("Own"), 10.0, 20.0, 0, 0, 1, {}, {}, QStringLiteral("ARP"), 0, 0, {}, 0, 0,
                        {}, 0, 0, {}, 0, 0);
        b.config.WorkingProfile.Antenna.Model = 900;
        b.config.WorkingProfile.Antenna.Height = 1.5;
        Driver2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::Raw));
        EXPECT_EQ(d.SetAntenna(nullptr), c.result) << c.name;
        const Lines sent = b.lines();
        ASSERT_EQ(sent.size(), 5) << c.name;
        // Only the start is compared; the way the height is written out is left open.
        EXPECT_TRUE(sent[0].startsWith("SET,DEVICE.ANT_HEIGHT,")) << c.name;
        EXPECT_EQ(sent.mid(1), (Lines{"GET,ANTENNA.R", "GET,ANTENNA.H", "GET,ANTENNA.HL1", "GET,ANTENNA.HL2"}))
            << c.name;
        // Looked up again after the call, so the check sees what the list now holds.
        const std::optional<G2Antenna> a = list.FindAntenna(900);
        ASSERT_TRUE(a.has_value());
        EXPECT_NEAR(a->L1Offset, c.l1, 1e-9) << c.name;
        EXPECT_NEAR(a->L2Offset, c.l2, 1e-9) << c.name;
    }
}

// After the start command the driver asks for the status until it is clear: 502 is success, 503
// means wait, and 501, 505 and 506 end in a message. A recording that was accepted but never
// confirmed is stopped again, so it cannot run on unnoticed.
TEST(Pellago2Session, RecordingByStatus)
{
    struct Case
    {
        const char* name;
        Lines statuses; // answers to the status question, the last repeating
        const char* start; // nullptr: accepted
        int result;
        int message; // 0: none shown
        // Status questions in all. For an endless 503 that is eight: the first two and six more.
        // 506 gets a second chance, 505 and 501 get none.
        int questions;
        // Only an accepted start is followed by a stop. After a refused one the driver started
        // nothing, so there is nothing of its own to end.
        bool stopSent;
    };
    const Case cases[] = {
        {"recording at once", {"502"}, nullptr, 1, 0, 1, false},
        {"starting, then recording", {"503", "503", "502"}, nullptr, 1, 0, 3, false},
        {"still starting after six more", {"503"}, nullptr, 0, 35578, 8, true},
        {"506 twice", {"506"}, nullptr, 0, 35578, 2, true},
        {"505 is no recording", {"505"}, nullptr, 0, 35578, 1, true},
        {"no logging", {"501"}, nullptr, 0, 35588, 1, true},
        // A refused start keeps the receiver's code (the status question
        // refused too) and stops nothing.
        {"name exists", {"ERROR"}, "@GNSS,SET,DEVICE.RECORD.STARTRECORD,ERROR,208", 0, 26806, 1, false},
        {"refused start, then status 500", {"500"}, "@GNSS,SET,DEVICE.RECORD.STARTRECORD,ERROR,208", 0, 35578, 1,
         false},
    };
    for (const Case& c : cases) {
        Shown shown;
        Bench b(kBinaryModel);
        QList<QByteArray> replies;
        // The word ERROR in the table becomes a refused status question; anything else is sent as
        // the status number.
        for (const QByteArray& s : c.statuses)
            replies.append(s == "ERROR" ? QByteArray("@GNSS,GET,DEVICE.RECORD.STATUS,ERROR")
                                        : "@GNSS,GET,DEVICE.RECORD.STATUS,OK," + s);
        b.rx.script("GET,DEVICE.RECORD.STATUS", replies);
        if (c.start)
            b.pellago.replies["SET,DEVICE.RECORD.STARTRECORD"] = c.start;
        b.config.WorkingProfile.Tolerance[b.config.WorkingProfile.Selected_Tolerance].SVElevation = 15;
        Driver2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::Raw));
        // Code 8 is sent as an interval of 2HZ. The cut angle 15 comes from the selected
        // tolerance, like the mask in the configuration.
        EXPECT_EQ(d.StartRawLogging("PT1", 8, 4), c.result) << c.name;
        EXPECT_EQ(d.ResetRtk(), 1);
        const Lines sent = b.lines();
        ASSERT_GE(sent.size(), 6) << c.name;
        EXPECT_EQ(sent.mid(0, 6), (Lines{"SET,DEVICE.RECORD.POINTNAME,PT1", "SET,DEVICE.RECORD.INTERVAL,2HZ",
                                         "SET,DEVICE.RECORD.CUTANGLE,15", "SET,DEVICE.RECORD.RINEX,YES",
                                         "SET,DEVICE.RECORD.STARTRECORD", "GET,DEVICE.RECORD.STATUS"}))
            << c.name;
        // The status may be asked more often than the first six lines show, so the repeats are
        // counted over the whole run.
        EXPECT_EQ(b.rx.timesReceived("GET,DEVICE.RECORD.STATUS"), c.questions) << c.name;
        EXPECT_EQ(b.rx.timesReceived("SET,DEVICE.RECORD.STOPRECORD"), c.stopSent ? 1 : 0) << c.name;
        EXPECT_EQ(shown.messages, c.message ? QStringList{G2Text(c.message)} : QStringList{}) << c.name;
    }

    // The interval by rate, and no RINEX setting for other kinds. The
    // services outlive the driver's reader thread.
    Shown shown;
    Bench b(kNmeaModel);
    b.pellago.values = {{"DEVICE.RECORD.STATUS", "502"}};
    Driver2 d(&b.config);
    ASSERT_TRUE(b.open(d, Framing::Raw));
    // Code 64 is sent as 5S: intervals longer than a second are written in seconds and not in
    // hertz.
    EXPECT_EQ(d.StartRawLogging("A", 64, 2), 1);
    EXPECT_EQ(b.lines()[1], "SET,DEVICE.RECORD.INTERVAL,5S");
    EXPECT_EQ(b.rx.timesReceived("SET,DEVICE.RECORD.RINEX,YES") + b.rx.timesReceived("SET,DEVICE.RECORD.RINEX,NO"), 0);
    // A name that would break the command line is not sent.
    shown.messages.clear();
    const qsizetype n = b.lines().size();
    // The comma separates fields in a command, so "A,B" would reach the receiver as two values.
    // The driver refuses it with a message before sending anything.
    EXPECT_EQ(d.StartRawLogging("A,B", 8, 1), 0);
    EXPECT_EQ(d.ResetRtk(), 1);
    EXPECT_EQ(after(b, n), Lines{"SET,GPS.RTKRESET"});
    EXPECT_EQ(shown.messages.size(), 1);
}

// Three matters of the receiver's storage: the name of the running recording, free and total space
// by disk type, and formatting.
TEST(Pellago2Session, RecordingNameAndMemory)
{
    {
        Bench b(kNmeaModel);
        b.pellago.values = {{"DEVICE.RECORD.POINTNAME", "PT7"}, {"DEVICE.RECORD.STATUS", "502"}};
        Driver2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::Raw));
        QString name;
        EXPECT_EQ(d.GetRawLogFileName(&name), 1);
        EXPECT_EQ(name, u"PT7");
        // The receiver still knows the name PT7, but status 500 says that nothing is being
        // recorded, so the name comes back empty while the call itself succeeds.
        b.rx.script("GET,DEVICE.RECORD.STATUS", {"@GNSS,GET,DEVICE.RECORD.STATUS,OK,500"});
        EXPECT_EQ(d.GetRawLogFileName(&name), 1);
        EXPECT_TRUE(name.isEmpty());
        EXPECT_EQ(d.StopRawLogging(), 1);
        // Stopping forgets the stored point name as well.
        EXPECT_TRUE(d.m_RecordPointName.isEmpty());
    }
    struct Case
    {
        const char* name;
        std::uint32_t model;
        const char* type;
        const char* refused; // a question refused, or nullptr
        int result;
        // Signed, so that -1 can stand for "no value" beside real sizes.
        std::int64_t free, total; // -1: cleared
    };
    // The binary model picks the INT or SD keys by DISK.TYPE, while the NMEA model asks for one
    // common pair. The sizes 5000000000 and 6000000000 do not fit in 32 bits and would show a
    // value cut short. An unknown disk is no failure, but it leaves no sizes.
    const Case cases[] = {
        {"SD card on a binary model", kBinaryModel, "SDCARD", nullptr, 1, 300, 400},
        {"internal memory on a binary model", kBinaryModel, "INTERNAL", nullptr, 1, 100, 200},
        {"SD total refused", kBinaryModel, "SDCARD", "GET,DISK.SD_TOTALSPACE", 0, -1, -1},
        {"NMEA model", kNmeaModel, "INTERNAL", nullptr, 1, 5000000000, 6000000000},
        {"unknown disk", kNmeaModel, "USB", nullptr, 1, -1, -1},
    };
    for (const Case& c : cases) {
        Bench b(c.model);
        b.pellago.values = {{"DISK.TYPE", c.type},          {"DISK.INT_FREESPACE", "100"},
                            {"DISK.INT_TOTALSPACE", "200"}, {"DISK.SD_FREESPACE", "300"},
                            {"DISK.SD_TOTALSPACE", "400"},  {"DISK.FREESPACE", "5000000000"},
                            {"DISK.TOTALSPACE", "6000000000"}};
        // The refusal is built from the question itself: mid(4) takes off "GET," so that the key
        // can be put into the answer.
        if (c.refused)
            b.pellago.replies[c.refused] = "@GNSS,GET," + QByteArray(c.refused).mid(4) + ",ERROR";
        Driver2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::Raw));
        // Old sizes are put in first. After a refused question or an unknown disk they must be
        // gone, not shown as if they were current.
        d.m_FileList.SetFreeSpace(7);
        d.m_FileList.SetTotalSpace(7);
        EXPECT_EQ(d.GetMemoryInfo(), c.result) << c.name;
        std::uint64_t free = 0, total = 0;
        // The return value tells whether a size is known, so it is checked before the number is
        // used.
        const int hasFree = d.m_FileList.GetFreeSpace(&free);
        const int hasTotal = d.m_FileList.GetTotalSpace(&total);
        EXPECT_EQ(hasFree == 1 ? std::int64_t(free) : -1, c.free) << c.name;
        EXPECT_EQ(hasTotal == 1 ? std::int64_t(total) : -1, c.total) << c.name;
    }
    {
        // Formatting counts only an answer as done.
        Bench b(kNmeaModel);
        Driver2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::Raw));
        EXPECT_EQ(d.FormatMemory(), 1);
        // An empty reply plays a receiver that says nothing, which must not pass for a finished
        // format.
        b.rx.script("SET,DEVICE.FORMAT,INTERNAL", {""});
        EXPECT_EQ(d.FormatMemory(), 0);
        b.rx.script("SET,DEVICE.FORMAT,INTERNAL", {"@GNSS,SET,DEVICE.FORMAT,INTERNAL,ERROR,1"});
        EXPECT_EQ(d.FormatMemory(), 0);
    }
}

// The receiver reports no progress, so the driver works it out from its clock over 5000 ms and
// sends the same command once to begin and once to end.
TEST(Pellago2Session, LevelCalibrationByTheClock)
{
    Bench b(kBinaryModel);
    Driver2 d(&b.config);
    ASSERT_TRUE(b.open(d, Framing::Raw));
    EXPECT_EQ(d.SupportsTiltCalibration(), 1);
    EXPECT_EQ(d.StartTiltCalibration(), 1);
    // The test sets the driver's clock by hand, so the five seconds pass without waiting.
    const std::int64_t start = d.now.load();
    struct Step
    {
        int ms;
        int result, percent, commands; // commands sent so far, the start's included
    };
    // The percentage is cut off, not rounded: 4999 of 5000 ms is 99.98 and shows as 99, so 100
    // appears only at the end. At 6000 ms the count is still 2, as the ending command must not go
    // out twice.
    const Step steps[] = {{0, 1, 0, 1}, {2500, 1, 50, 1}, {4999, 1, 99, 1}, {5000, 0, 100, 2}, {6000, 0, 100, 2}};
    for (const Step& s : steps) {
        d.now = start + s.ms;
        int percent = -1;
        // Result 1 means still running and 0 means finished.
        EXPECT_EQ(d.GetTiltCalibrationProgress(&percent, nullptr), s.result) << s.ms;
        EXPECT_EQ(percent, s.percent) << s.ms;
        EXPECT_EQ(d.ResetRtk(), 1);
        EXPECT_EQ(b.rx.timesReceived("SET,SENSOR.CALIBRATE.LEVEL"), s.commands) << s.ms;
    }
    // A new calibration ends once again.
    EXPECT_EQ(d.StartTiltCalibration(), 1);
    d.now = d.now.load() + 5000;
    int percent = -1;
    EXPECT_EQ(d.GetTiltCalibrationProgress(&percent, nullptr), 0);
    EXPECT_EQ(d.ResetRtk(), 1);
    // Two calibrations with two commands each.
    EXPECT_EQ(b.rx.timesReceived("SET,SENSOR.CALIBRATE.LEVEL"), 4);
}

// The timer thread asks for the reference station only when the current solution is a corrected
// one, enough corrections have been counted and the output is not paused. Each stage below changes
// one of these and looks at the polls that follow.
TEST(Pellago2Session, TimerPollsTheReferenceOnlyForCorrectedSolutions)
{
    Bench b(kBinaryModel);
    // The poll gets no answer, so the test depends only on whether it is sent.
    b.pellago.replies["LOG,REFSTATIONB,ONCE"] = "";
    Driver2 d(&b.config);
    ASSERT_TRUE(b.open(d, Framing::Raw));
    // One millisecond for both intervals brings many checks in a short time.
    d.m_TimerIdleMs = 1;
    d.m_TimerPollMs = 1;
    ASSERT_EQ(d.StartTimerThread(), 1);
    // A second start is refused while the thread is running.
    EXPECT_EQ(d.StartTimerThread(), 0);

    // The receiver streams the epochs; the reader thread parses them, and a
    // waited command after them tells they are through.
    const auto stream = [&](std::uint32_t type, int count) {
        QByteArray bytes;
        for (int i = 0; i < count; ++i)
            bytes += pellago::bestPos(0, type, 47.5, 8.25, 500, 0, 9, 2000, 1000u * unsigned(i), 3.0f);
        // The whole series goes out in one piece, and the ResetRtk after it returns only when the
        // reader has passed the epochs.
        b.rx.send(bytes);
        EXPECT_EQ(d.ResetRtk(), 1);
    };
    // Counts polls over five checks that surely began after the last change: it lets a check go
    // by, sets the counter to zero and then waits for more.
    const auto pollsAfterMoreChecks = [&d]() {
        int from = 0;
        {
            // The counters belong to the timer thread too. The lock is dropped again before
            // waiting, so that the thread can go on counting.
            std::lock_guard<std::mutex> g(d.lock);
            from = d.checks;
        }
        // A check under way when the state changed may still see the old state.
        EXPECT_TRUE(d.waitChecks(from + 1));
        {
            std::lock_guard<std::mutex> g(d.lock);
            from = d.checks;
            d.polls = 0;
        }
        EXPECT_TRUE(d.waitChecks(from + 5));
        std::lock_guard<std::mutex> g(d.lock);
        return d.polls;
    };
    // Fixed, but fewer than five corrections counted.
    stream(50, 5);
    // Five full checks without a poll show a decision not to ask, and not merely a thread that had
    // no turn yet.
    EXPECT_EQ(pollsAfterMoreChecks(), 0);
    // A single-point solution with enough corrections: no poll.
    stream(16, 3);
    EXPECT_EQ(pollsAfterMoreChecks(), 0);
    // One fixed epoch is enough now, because the corrections counted before still hold after the
    // single-point epochs.
    stream(50, 1);
    // Only "more than none", as the number of polls within five checks depends on timing.
    EXPECT_GT(pollsAfterMoreChecks(), 0);
    // Paused by the output stop, resumed by the rover's output start.
    d.StopOutput();
    EXPECT_EQ(pollsAfterMoreChecks(), 0);
    d.StartPositionOutput();
    EXPECT_GT(pollsAfterMoreChecks(), 0);
    EXPECT_EQ(d.StopTimerThread(), 1);
}

// These answers come from the model and mode in the profile alone, so a parser without a port or
// receiver is enough.
TEST(Pellago2Session, TiltCapabilitiesByModel)
{
    struct Case
    {
        std::uint32_t model;
        int mode;
        // Expected answers in the order of the checks below. They are independent of each other:
        // 0x02000008 has a sensor and calibration without compensation, and 0x80010004 in mode 16
        // has calibration without a sensor.
        int external, sensor, calibration, compensation;
    };
    const Case cases[] = {
        {0x02000004, 4, 0, 1, 0, 1}, {0x02000008, 4, 0, 1, 1, 0}, {0x02000020, 4, 0, 0, 0, 0},
        {0x40000200, 4, 1, 1, 1, 1}, {0x80010004, 16, 1, 0, 1, 1}, {0x00020008, 4, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        CGPSConfig config;
        config.WorkingProfile.Model = c.model;
        config.WorkingProfile.Mode = c.mode;
        pellago::Parser2 d(&config);
        EXPECT_EQ(d.UsesExternalCalibrationTool(), c.external) << std::hex << c.model;
        EXPECT_EQ(d.HasTiltSensor(), c.sensor) << std::hex << c.model;
        EXPECT_EQ(d.SupportsTiltCalibration(), c.calibration) << std::hex << c.model;
        EXPECT_EQ(d.HasTiltCompensation(), c.compensation) << std::hex << c.model;
        // The same for each model in the table, so it has no column of its own.
        EXPECT_EQ(d.AppliesDeclinationItself(), 1);
    }
}

// Follows the path from a model word to a class name and from there to an object, so a model
// missing from the registration fails here and not first with a receiver attached.
TEST(Pellago2Session, RegisteredForItsModels)
{
    // Has to run before the lookup, which can only find classes that have been registered.
    G2RegisterKeyValueDrivers();
    for (std::uint32_t model : {0x00020008u, 0x00040002u, 0x02000004u, 0x02000008u, 0x02000010u, 0x02000020u,
                                0x02000040u, 0x40000200u, 0x80010004u, 0x80010010u, 0x80010020u, 0x80110008u,
                                0x80400020u, 0x80420002u}) {
        const G2DriverChoice choice = G2ChooseDriverClass(model);
        EXPECT_EQ(choice.className, u"G2Pellago2") << std::hex << model;
        // The factory hands over a bare pointer, and the unique_ptr deletes the driver at the end
        // of each round.
        std::unique_ptr<G2Base> d(G2MakeDriver(choice.className));
        // Checks the type of the object itself, since a right name could still be tied to the
        // wrong class. The cast also gives null when no driver was made.
        EXPECT_NE(dynamic_cast<G2Pellago2*>(d.get()), nullptr) << std::hex << model;
    }
}
