// The Pirella driver's correction link against a scripted receiver: the
// lines of each link type, the profile's port fixed for the internal
// devices, the power switch's spacing on a fake clock, the rover's input
// per correction format and the reference station's output per format.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <cstring>

#include "gnss/config/G2ReceiverModel.h"
#include "gnss/core/G2DriverFactory.h"
#include "gnss/core/G2Texts.h"
#include "support/FakeCaster.h"
#include "support/Rtklib.h"
#include "support/Str2StrPeer.h"
#include "support/TestSupport.h"
#include "PirellaBench.h"

namespace {

using namespace pirellabench;

// SetGpioLines is run over a table on one driver. The receiver's sent() hands over the lines
// gathered since the previous call, so each row sees its own lines and an unknown pattern can be
// told apart by an empty list.
TEST(PirellaLink, GpioPatterns)
{
    struct Case
    {
        int pattern;
        Lines expected;
    };
    // Patterns 0 to 3 each map to their own set of output levels. 4 and -1 lie outside the range:
    // no line is sent, yet the call still returns 1, so a caller can't detect an unknown pattern
    // from the result.
    const Case cases[] = {
        {0, gpio(true, false, false)},
        {1, gpio(false, true, true)},
        {2, gpio(true, true, true)},
        {3, gpio(false, false, true)},
        {4, {}},
        {-1, {}},
    };
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    for (const Case& c : cases) {
        EXPECT_EQ(d.SetGpioLines(c.pattern), 1) << c.pattern;
        EXPECT_EQ(b.receiver.sent(), c.expected) << c.pattern;
    }
    // A refused line turns the result to 0, but three lines still go out, so the receiver may be
    // left with part of the pattern applied.
    b.receiver.refuse("setGPIOFunctionality, GP2, Output, none, LevelLow");
    EXPECT_EQ(d.SetGpioLines(0), 0);
    EXPECT_EQ(b.receiver.sent().size(), 3);
}

// The driver spaces switches by its own clock, which the test moves by hand, and records the waits
// it would make in pauses. No real time passes.
TEST(PirellaLink, PowerSwitchesKeepTwentySecondsApart)
{
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // The first switch of a session never waits.
    EXPECT_EQ(d.SwitchDevicePower(0), 1);
    EXPECT_TRUE(d.pauses.isEmpty());
    EXPECT_EQ(b.receiver.sent(), kPowerOff);
    // 5000 of the 20000 ms have gone by since the first switch, so the second must wait the
    // remaining 15000.
    d.clock += 5000;
    EXPECT_EQ(d.SwitchDevicePower(1), 1);
    EXPECT_EQ(d.pauses, QList<int>{15000});
    Lines on = kPowerOff;
    // Switching on and off share the whole dialogue except for its fifth line, the command that
    // carries the new state.
    on[4] = "#PSPO,1";
    EXPECT_EQ(b.receiver.sent(), on);
    // With a full 20000 ms added to the clock the spacing is met, and the list of pauses must stay
    // empty. It is cleared first so that the earlier wait of 15000 doesn't count.
    d.clock += 20000;
    d.pauses.clear();
    EXPECT_EQ(d.SwitchDevicePower(0), 1);
    EXPECT_TRUE(d.pauses.isEmpty());
    // A switch the controller does not answer fails, and the pass-through is still closed.
    b.receiver.controllerSilent(true);
    d.clock += 20000;
    // Drops the lines of the previous successful switch, which were not read yet. Without this the
    // comparison from index 5 would look at the wrong dialogue.
    b.receiver.sent();
    EXPECT_EQ(d.SwitchDevicePower(0), 0);
    // Whatever follows the switch command in the dialogue must also be sent after a failure, or
    // the port would stay connected through to the controller.
    EXPECT_EQ(b.receiver.sent().mid(5), kPowerOff.mid(5));
    // The frame mode must be back as well, since replies read after the switch come from the
    // receiver again.
    EXPECT_EQ(d.Port().GetFrameMode(), Framing::DollarAt);
}

// The names are matched by exact rate, not built from any number: 14400 gives an empty text
// although it lies between two known rates.
TEST(PirellaLink, BaudTexts)
{
    for (int baud : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800})
        EXPECT_EQ(G2Pirella::BaudText(baud), "baud" + QByteArray::number(baud));
    // An empty text is not an error to StartDataLink. It leaves the rate field of setCOMSettings
    // blank, as the 14400 row of LinkTypes shows.
    for (int baud : {0, 300, 14400, 921600, -9600})
        EXPECT_TRUE(G2Pirella::BaudText(baud).isEmpty()) << baud;
}

// One start of the link: the profile's correction port going in, the exact lines expected, and the
// port as the profile holds it afterwards. The After fields differ from the input where the driver
// fixes the port for an internal device.
struct LinkCase
{
    const char* what;
    int type;
    // Port 0 is addressed as COM3 in these rows, and both 1 and 2 as COM2. Flow 2 becomes RTS|CTS
    // and 0 becomes none.
    int port, baud, flow;
    std::uint32_t model;
    // 0 starts the link alone, 1 adds the rover setup. Mode 2, the reference station, is covered
    // by the refusal tests below.
    int mode;
    Lines expected;
    int result;
    int portAfter, baudAfter, flowAfter;
    // How often the profile was saved: 1 in the rows where the driver rewrites the port settings,
    // 0 where the user's settings are used as they are.
    int saves;
};

// Compares the complete dialogue of each link type, so a step that moves, vanishes or is sent
// twice fails the row.
TEST(PirellaLink, LinkTypes)
{
    const QByteArray nmea = "setNMEAOutput, Stream8, none, none, off";
    // The rover part when neither port still sends corrections: both ports are queried, nothing
    // needs clearing, and the usage line follows from Message 2, which is RTCM 3.
    const Lines rover = {"setPVTMode, Rover", "getDataInOut, COM2", "getDataInOut, COM3", "setRTCMv3Usage, all"};
    // The rows differ in their middle part. A serial device gets power off and then the output
    // lines, a radio gets power off alone, and type 1 gets neither, nor any port settings. The
    // internal UHF row ends with kModemOpen in place of kStart and sends no rover lines although
    // its mode is 1. The three radio rows show the flow control following the model, not the
    // profile: 2 becomes 0 on 0x10001, and 0 becomes 2 on 0x10002.
    const LinkCase cases[] = {
        {"serial device, rover", 2, 1, 38400, 0, 0x10001, 1,
         kStop + Lines{nmea, "setCOMSettings, COM2, baud38400, bits8, No, bit1, none"} + kPowerOff +
             gpio(true, true, true) + kRtkModes + rover +
             Lines{"setDataInOut, COM2, RTCMv3, QBF+NMEA"} + kStart,
         1, 1, 38400, 0, 0},
        {"serial device on the receiver's own port, link only", 2, 0, 9600, 2, 0x10001, 0,
         kStop + Lines{nmea, "setCOMSettings, COM3, baud9600, bits8, No, bit1, RTS|CTS"} + kPowerOff +
             gpio(true, true, true) + kRtkModes + kStart,
         1, 0, 9600, 2, 0},
        {"a rate the receiver has no name for", 2, 2, 14400, 0, 0x10001, 0,
         kStop + Lines{nmea, "setCOMSettings, COM2, , bits8, No, bit1, none"} + kPowerOff +
             gpio(true, true, true) + kRtkModes + kStart,
         1, 2, 14400, 0, 0},
        {"internal UHF for the outside radio program", 4096, 1, 9600, 0, 0x10001, 1,
         kStop + Lines{nmea, "setCOMSettings, COM2, baud115200, bits8, No, bit1, RTS|CTS"} +
             gpio(true, false, false) + kModemOpen,
         1, 2, 115200, 2, 1},
        {"radio on port 2 of a model without flow control", 4, 2, 9600, 2, 0x10001, 0,
         kStop + Lines{nmea, "setCOMSettings, COM2, baud115200, bits8, No, bit1, none"} + kPowerOff + kRtkModes +
             kStart,
         1, 2, 115200, 0, 1},
        {"radio on port 2 of a model with flow control", 4, 2, 9600, 0, 0x10002, 0,
         kStop + Lines{nmea, "setCOMSettings, COM2, baud115200, bits8, No, bit1, RTS|CTS"} + kPowerOff + kRtkModes +
             kStart,
         1, 2, 115200, 2, 1},
        {"radio on port 2 of another model keeps its flow", 4, 2, 9600, 0, 0x10020, 0,
         kStop + Lines{nmea, "setCOMSettings, COM2, baud115200, bits8, No, bit1, none"} + kPowerOff + kRtkModes +
             kStart,
         1, 2, 115200, 0, 1},
        {"no link device: the stream line decides", 1, 0, 9600, 0, 0x10001, 1,
         kStop + Lines{nmea} + rover + Lines{"setDataInOut, COM3, RTCMv3, QBF+NMEA"} + kStart, 1, 0, 9600, 0, 0},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new bench for each row, because the driver writes to the profile and the save counter
        // must start from nothing.
        Bench b(c.model);
        structProfileG2& p = b.config.WorkingProfile;
        p.Correction.Mode = c.type;
        p.Correction.Port.Port = c.port;
        p.Correction.Port.Baud = c.baud;
        p.Correction.Port.Flow = c.flow;
        p.Correction.Message = 2;
        p.Radio.Model = 1;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(c.mode, 0, 0, 0, 0, 0), c.result);
        EXPECT_EQ(b.receiver.sent(), c.expected);
        // The alert flag follows the result: it is raised by a successful start and must be 0
        // after a failed one.
        EXPECT_EQ(d.m_AlertFlag.load(), c.result);
        EXPECT_EQ(p.Correction.Port.Port, c.portAfter);
        EXPECT_EQ(p.Correction.Port.Baud, c.baudAfter);
        EXPECT_EQ(p.Correction.Port.Flow, c.flowAfter);
        EXPECT_EQ(b.saves, c.saves);
        // The inactivity check is on after each of these starts, including the UHF one that leaves
        // the position stream stopped.
        EXPECT_EQ(d.Port().InactivityCheck.load(), 1);
        // The UHF hand-over is the one type that tells the user something: one notice, and a wait
        // text while it is being prepared.
        if (c.type == 4096) {
            EXPECT_EQ(b.notices, QStringList{G2Text(92861)});
            EXPECT_TRUE(b.waitTexts.contains(G2Text(92860)));
        } else {
            EXPECT_TRUE(b.notices.isEmpty());
        }
    }
}

// The port settings come before power, output and format lines, so a refusal there must end the
// start early for a rover and a reference station alike.
TEST(PirellaLink, RefusedPortSettingsStartNothing)
{
    for (int mode : {1, 2}) {
        Bench b;
        structProfileG2& p = b.config.WorkingProfile;
        p.Correction.Mode = 2;
        p.Correction.Port.Port = 1;
        p.Correction.Port.Baud = 19200;
        p.Correction.Port.Flow = 0;
        b.receiver.refuse("setCOMSettings, COM2, baud19200, bits8, No, bit1, none");
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        // Raised beforehand, so that the later 0 proves the failed start clears the flag rather
        // than never having touched it.
        d.m_AlertFlag = 1;
        EXPECT_EQ(d.StartDataLink(mode, 0, 47.0, 8.0, 500.0, 3), 0);
        EXPECT_EQ(d.m_AlertFlag.load(), 0);
        // The position stream runs again; nothing of the link went out.
        const Lines expected = kStop +
                               Lines{"setNMEAOutput, Stream8, none, none, off",
                                     "setCOMSettings, COM2, baud19200, bits8, No, bit1, none"} +
                               kStart;
        EXPECT_EQ(b.receiver.sent(), expected);
    }
}

// Here the refusal comes late, in the rover or reference station part, after the port is already
// set up. The result must still be 0.
TEST(PirellaLink, FailedRoverOrBaseStepFailsTheLink)
{
    struct Case
    {
        int mode;
        QByteArray refused;
    };
    // The 12 in the second refused line is the last argument given to StartDataLink below: the
    // station number ends up in the formatting command.
    for (const Case& c : {Case{1, "setRTCMv3Usage, all"}, Case{2, "setRTCMv3Formatting, 12"}}) {
        Bench b;
        structProfileG2& p = b.config.WorkingProfile;
        p.Correction.Mode = 2;
        p.Correction.Port.Port = 1;
        p.Correction.Message = 2;
        b.receiver.refuse(c.refused);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(c.mode, 0, 47.0, 8.0, 500.0, 12), 0) << c.mode;
        EXPECT_EQ(d.m_AlertFlag.load(), 0) << c.mode;
        const Lines sent = b.receiver.sent();
        // kStart is four lines long. Finding it at the very end shows that the position stream is
        // restarted even when a step before it failed.
        EXPECT_EQ(sent.mid(sent.size() - 4), kStart) << c.mode;
    }
}

// A receiver that served as a reference station may still send corrections on its ports. The
// driver asks both ports, clears such outputs, and then sets the input for the chosen format.
TEST(PirellaLink, RoverInputPerMessage)
{
    struct Case
    {
        int message;
        Lines usage;
        const char* input; // null: nothing after the clearing
    };
    // 4 and 8 give the same CMR lines. 2048 enables the usage of three formats and lets the
    // receiver detect which one arrives. 16 sets the input to none, while -1 leaves the input
    // untouched.
    const Case cases[] = {
        {1, {"setRTCMv2Usage, all"}, "RTCMv2"},
        {2, {"setRTCMv3Usage, all"}, "RTCMv3"},
        {4, {"setCMRv2Usage, all"}, "CMRv2"},
        {8, {"setCMRv2Usage, all"}, "CMRv2"},
        {2048, {"setRTCMv2Usage, all", "setRTCMv3Usage, all", "setCMRv2Usage, all"}, "auto"},
        {16, {}, "none"},
        {-1, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Bench b;
        // A former base's outputs on both ports.
        b.receiver.reply("getDataInOut, COM2", "  DataInOut, COM2, CMD, RTCMv3\r\n");
        // The correction output is found inside a list joined with plus signs. Clearing it writes
        // back QBF+NMEA and leaves the input field blank.
        b.receiver.reply("getDataInOut, COM3", "  DataInOut, COM3, CMD, QBF+NMEA+CMRv2\r\n");
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        // Normally known from a started link. It is set by hand because this test calls the rover
        // step directly.
        d.m_CorrectionPortName = "COM2";
        EXPECT_EQ(d.SetRoverCorrectionInput(c.message), 1);
        // Both queries precede the clearing lines, and both ports are cleared although the link
        // uses COM2 alone.
        Lines expected = {"setPVTMode, Rover", "getDataInOut, COM2", "getDataInOut, COM3",
                          "setDataInOut, COM2, , QBF+NMEA", "setDataInOut, COM3, , QBF+NMEA"};
        expected += c.usage;
        if (c.input)
            expected.append("setDataInOut, COM2, " + QByteArray(c.input) + ", QBF+NMEA");
        EXPECT_EQ(b.receiver.sent(), expected);
    }
    // Without a link started nothing is set for a format, and clean ports are left alone.
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.SetRoverCorrectionInput(2), 1);
    EXPECT_EQ(b.receiver.sent(), (Lines{"setPVTMode, Rover", "getDataInOut, COM2", "getDataInOut, COM3"}));
}

// The order within each format matters to the comparison: intervals, then the station number, then
// the port's output type, and last the list of messages that starts on that port.
TEST(PirellaLink, BaseOutputPerFormat)
{
    const Lines rtcm2Intervals = {"setRTCMv2Interval, RTCM1, 1", "setRTCMv2Interval, RTCM3, 15",
                                  "setRTCMv2Interval, RTCM16, 15", "setRTCMv2Interval, RTCM22, 15",
                                  "setRTCMv2Interval, RTCM23|24, 30"};
    const Lines rtcm3Intervals = {"setRTCMv3Interval, RTCM1001|2, 1", "setRTCMv3Interval, RTCM1003|4, 1",
                                  "setRTCMv3Interval, RTCM1005|6, 15", "setRTCMv3Interval, RTCM1007|8, 15",
                                  "setRTCMv3Interval, RTCM1009|10, 1", "setRTCMv3Interval, RTCM1011|12, 1",
                                  "setRTCMv3Interval, RTCM1013, 60", "setRTCMv3Interval, RTCM1033, 15"};
    struct Case
    {
        const char* what;
        int message, msgRtcm, capabilities;
        Lines expected;
    };
    // MsgRTCM picks the RTCM 2 set: 1 sends code corrections, 2 observations, 4 both; 18|19 gets
    // its interval line in the last two alone. In the RTCM 3 rows capability 32 adds the msm4
    // interval and message 1124.
    const Case cases[] = {
        {"RTCM 2 code", 1, 1, 0,
         rtcm2Intervals + Lines{"setRTCMv2Formatting, 12", "setDataInOut, COM3, none, RTCMv2",
                                "setRTCMv2Output, COM3, RTCM1+RTCM3+RTCM22+RTCM23|24"}},
        {"RTCM 2 observations", 1, 2, 0,
         rtcm2Intervals + Lines{"setRTCMv2IntervalObs, RTCM18|19, 1", "setRTCMv2Formatting, 12",
                                "setDataInOut, COM3, none, RTCMv2",
                                "setRTCMv2Output, COM3, RTCM3+RTCM18|19+RTCM22+RTCM23|24"}},
        {"RTCM 2 both", 1, 4, 0,
         rtcm2Intervals + Lines{"setRTCMv2IntervalObs, RTCM18|19, 1", "setRTCMv2Formatting, 12",
                                "setDataInOut, COM3, none, RTCMv2",
                                "setRTCMv2Output, COM3, RTCM1+RTCM3+RTCM18|19+RTCM22+RTCM23|24"}},
        {"RTCM 2 with an unknown set", 1, 8, 0, {}},
        {"RTCM 3", 2, 1, 4 | 8,
         rtcm3Intervals + Lines{"setRTCMv3Formatting, 12", "setDataInOut, COM3, none, RTCMv3",
                                "setRTCMv3Output, COM3, RTCM1004+RTCM1006+RTCM1008+RTCM1012+RTCM1013+RTCM1033"}},
        {"RTCM 3 with BeiDou", 2, 1, 4 | 32,
         rtcm3Intervals +
             Lines{"setRTCMv3Interval, msm4, 1", "setRTCMv3Formatting, 12", "setDataInOut, COM3, none, RTCMv3",
                   "setRTCMv3Output, COM3, RTCM1004+RTCM1006+RTCM1008+RTCM1012+RTCM1013+RTCM1033+RTCM1124"}},
        {"CMR", 4, 1, 0,
         {"setCMRv2Interval, CMR0, 1", "setCMRv2Interval, CMR1, 15", "setCMRv2Interval, CMR3, 1",
          "setCMRv2Formatting, 12", "setDataInOut, COM3, none, CMRv2", "setCMRv2Output, COM3, CMR0+CMR1+CMR3"}},
        {"CMR+ sends nothing", 8, 1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        b.config.WorkingProfile.Correction.Message = c.message;
        b.config.WorkingProfile.Correction.MsgRTCM = c.msgRtcm;
        b.config.WorkingProfile.Antenna.Model = 194;
        b.config.WorkingProfile.Antenna.Height = 1.8;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        d.m_CorrectionPortName = "COM3";
        d.m_ReceiverCapabilities = c.capabilities;
        // The result is 1 even in the rows that expect no format lines: the position and the
        // static mode were accepted, and an unknown message set or CMR+ isn't reported as a
        // failure.
        EXPECT_EQ(d.StartBaseOutput(47.123456789, 8.5, 500.25, 12), 1);
        // Eight decimals of a degree are about a millimetre on the ground, so 47.123456789 goes
        // out as 47.12345679. The antenna height is added to the given height before it is rounded
        // to millimetres.
        const QByteArray position = QString::asprintf("setStaticPosGeodetic, Geodetic1, %.8f, %.8f, %.3f, WGS84",
                                                      47.123456789, 8.5, 500.25 + b.config.GetAntennaHeight(1))
                                        .toLatin1();
        const Lines expected = Lines{position, "setPVTMode, Static, , Geodetic1"} + c.expected;
        EXPECT_EQ(b.receiver.sent(), expected);
    }
}

// The antenna height added to the base height depends on whether the receiver has applied the
// antenna model itself: GetAntennaHeight(2) if it has, GetAntennaHeight(1) if not. Mixing them up
// would shift the height of every rover fed by this base.
TEST(PirellaLink, BaseHeightFollowsTheFirmwareAntenna)
{
    for (int applied : {0, 1}) {
        Bench b;
        b.config.WorkingProfile.Correction.Message = 4;
        b.config.WorkingProfile.Antenna.Model = 194;
        b.config.WorkingProfile.Antenna.Height = 1.8;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        d.m_AntennaModelApplied = applied;
        EXPECT_EQ(d.StartBaseOutput(1.0, 2.0, 100.0, 1), 1);
        const double antenna = b.config.GetAntennaHeight(applied ? 2 : 1);
        // value(0) yields an empty line when nothing was sent, so the test then fails on the
        // comparison instead of reading outside the list.
        EXPECT_EQ(b.receiver.sent().value(0),
                  QString::asprintf("setStaticPosGeodetic, Geodetic1, 1.00000000, 2.00000000, %.3f, WGS84",
                                    100.0 + antenna)
                      .toLatin1())
            << applied;
    }
}

// Covers a refusal early in the sequence, one at its last line, and a command that gets no answer
// at all. Each must turn the result to 0.
TEST(PirellaLink, BaseOutputReportsARefusalOrSilence)
{
    struct Case
    {
        QByteArray line;
        bool mute;
    };
    for (const Case& c : {Case{"setPVTMode, Static, , Geodetic1", false}, Case{"setCMRv2Output, COM2, CMR0+CMR1+CMR3", false},
                          Case{"setCMRv2Formatting, 7", true}}) {
        Bench b;
        b.config.WorkingProfile.Correction.Message = 4;
        if (c.mute)
            b.receiver.mute(c.line);
        else
            b.receiver.refuse(c.line);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        d.m_CorrectionPortName = "COM2";
        EXPECT_EQ(d.StartBaseOutput(1.0, 2.0, 3.0, 7), 0) << c.line.constData();
        // Every command still went out.
        EXPECT_EQ(b.receiver.sent().size(), 8);
    }
}

// The receiver counts as a base if one of its ports sends corrections. Only then is its static
// position taken over.
TEST(PirellaLink, BasePosition)
{
    struct Case
    {
        const char* what;
        // Input and output of the port, in the order the receiver reports them. Corrections in the
        // input part would not make it a base.
        QByteArray com2, com3;
        bool refusedQuery;
        int result;
    };
    const Case cases[] = {
        {"no correction output", "CMD, QBF+NMEA", "CMD, QBF+NMEA", false, 0},
        {"RTCM on COM2", "CMD, RTCMv3", "CMD, QBF+NMEA", false, 1},
        {"CMR on COM3", "none, none", "CMD, QBF+CMRv2", false, 1},
        {"port query refused", "CMD, RTCMv3", "CMD, QBF+NMEA", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        b.receiver.reply("getDataInOut, COM2", "  DataInOut, COM2, " + c.com2 + "\r\n");
        b.receiver.reply("getDataInOut, COM3", "  DataInOut, COM3, " + c.com3 + "\r\n");
        b.receiver.reply("getStaticPosGeodetic, Geodetic1",
                         "  StaticPosGeodetic, Geodetic1, 47.40123456, 8.51234567, 512.345, WGS84\r\n");
        // COM2 already shows RTCM in this row, yet the refused query for COM3 makes the result 0:
        // both ports must answer.
        if (c.refusedQuery)
            b.receiver.refuse("getDataInOut, COM3");
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        // Values that the reply can't produce, so an output written despite a result of 0 would
        // show.
        double lat = -1, lon = -1, h = -1;
        EXPECT_EQ(d.GetBasePosition(&lat, &lon, &h), c.result);
        if (c.result) {
            EXPECT_DOUBLE_EQ(lat, 47.40123456);
            EXPECT_DOUBLE_EQ(lon, 8.51234567);
            EXPECT_DOUBLE_EQ(h, 512.345);
            // Outputs may be left out.
            EXPECT_EQ(d.GetBasePosition(nullptr, nullptr, &h), 1);
        } else {
            EXPECT_EQ(lat, -1);
        }
    }
}

// The port is never opened here: the fields follow from the instrument and the profile alone.
TEST(PirellaLink, LinkInformationRows)
{
    struct Case
    {
        int instrument, type, mobileMode;
        unsigned rows;
    };
    // The numbers are sets of bits. On instrument 4, type 8 gives 119, which is 103 plus bit 16.
    // Instrument 16 shows fields for type 8 with mobile mode 128 and none for the other two
    // combinations.
    const Case cases[] = {
        {4, 8, 0, 119}, {4, 4, 0, 103}, {4, 1024, 128, 103}, {16, 8, 128, 0x20010}, {16, 8, 4, 0}, {16, 4, 128, 0},
    };
    for (const Case& c : cases) {
        Bench b;
        b.instrument(c.instrument);
        b.config.WorkingProfile.Correction.Mode = c.type;
        b.config.WorkingProfile.Mobile.Mode = c.mobileMode;
        Driver d(&b.config);
        EXPECT_EQ(d.GetLinkInfoFields(), c.rows) << c.instrument << " " << c.type << " " << c.mobileMode;
    }
}

// Stopping also puts the receiver's positioning modes back: the driver reads the modes, writes
// them with dgps added, and reads them again, all between stopping and restarting the position
// stream.
TEST(PirellaLink, StopPublishesTheDisconnectedLink)
{
    Bench b;
    b.config.WorkingProfile.Correction.Mode = 2;
    b.receiver.reply("getPVTMode", "PVTMode, Rover, StandAlone+RTKFloat+RTKFixed, auto\r\n");
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    d.m_AlertFlag = 1;
    EXPECT_EQ(d.StopDataLink(), 1);
    EXPECT_EQ(d.m_AlertFlag.load(), 0);
    const Lines expected =
        kStop + Lines{"getPVTMode", "setPVTMode, Rover, standalone+rtkfloat+rtkfixed+dgps", "getPVTMode"} + kStart;
    EXPECT_EQ(b.receiver.sent(), expected);
    G2Data shared;
    d.GetData(shared);
    // GetData copies out the published record, so this checks what other readers of the driver
    // see, not just its inner state.
    EXPECT_EQ(shared.m_Correction.m_Status, QLatin1String("Disconnected"));
}

} // namespace

namespace {

// Starts str2str, so it stays out of the thread-sanitizer run.
TEST(PirellaLinkPeer, InternetCorrectionsReachTheForwardPortUnchanged)
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/GMSD7_20121014.rtcm3")));
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty() || !f.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "str2str or the shared receiver logs are missing";
    const QByteArray file = f.readAll();
    PtySink forward;
    constexpr int kForwardPort = 85;
    IoSerialPort::SetDevicePath(kForwardPort, QString::fromLocal8Bit(forward.Path()));
    // str2str serves its input to TCP clients; the controller's link is one.
    FakeCaster input(str2str::feeder(file, forward), 0);
    // Opened to obtain a free port number and stopped at once, so that str2str can listen on that
    // number.
    FakeCaster probe([](FakeCaster::Link&, const QByteArray&) {});
    const int port = probe.Port();
    probe.Stop();
    str2str::Peer server(QStringLiteral("str2str"),
                         {QStringLiteral("-in"), QStringLiteral("tcpcli://127.0.0.1:%1").arg(input.Port()),
                          QStringLiteral("-out"), QStringLiteral("tcpsvr://:%1").arg(port)});
    ASSERT_TRUE(server.Running());

    Bench b;
    structProfileG2& p = b.config.WorkingProfile;
    // The internet link: corrections come from the server in Network and are passed on to the port
    // in Internet.DataPort, here the pseudo-terminal held by forward.
    p.Correction.Mode = 1024;
    p.Correction.Port.Port = 1;
    p.Correction.Port.Baud = 115200;
    p.Correction.Message = 2;
    p.Internet.Mode = 4;
    p.Internet.DataPort = kForwardPort;
    std::strcpy(p.Network.IPAddress, "127.0.0.1");
    p.Network.Port = std::uint16_t(port);
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    G2Internet& link = d.Internet();
    link.Timing.RetryPause = 100;
    link.Timing.ConnectWait = 15000;
    int started = 0;
    QElapsedTimer clock;
    clock.start();
    // str2str may still be starting: the link is asked again, as a user would.
    while (started != 1 && clock.elapsed() < 20000)
        started = d.StartDataLink(1, 0, 0, 0, 0, 0);
    ASSERT_EQ(started, 1);
    EXPECT_EQ(link.ForwardMode.load(), 1);
    // One byte more than the file, because at least one probe byte must arrive ahead of it.
    ASSERT_TRUE(forward.WaitFor(file.size() + 1, 30000)) << forward.Data().size();
    const QByteArray got = forward.Data();
    // The number of probe bytes varies from run to run, so it is worked out from the total. With
    // three of them the first three bytes must be PPP and the file must start at index 3.
    const qsizetype probes = got.size() - file.size();
    EXPECT_EQ(got.left(probes), QByteArray(probes, 'P'));
    EXPECT_EQ(got.mid(probes), file);
    d.StopDataLink();
    IoSerialPort::SetDevicePath(kForwardPort, QString());
    if (QStandardPaths::findExecutable(QStringLiteral("convbin")).isEmpty())
        GTEST_SKIP() << "convbin is not installed";
    // A second opinion from a foreign decoder: the message types it finds in the forwarded bytes
    // must equal those in the file. The byte comparison above has already run if convbin is
    // absent.
    const QMap<int, int> theirs = rtklib::convbinTypes(file, QStringLiteral("rtcm3"));
    ASSERT_FALSE(theirs.isEmpty());
    EXPECT_EQ(rtklib::convbinTypes(got.mid(probes), QStringLiteral("rtcm3")), theirs);
}

} // namespace

namespace {

// The profile pages offer a model's links from its catalogue row: every row
// this driver serves offers the links it starts, and no other.
TEST(PirellaCatalogue, RowsOfferTheLinksTheDriverStarts)
{
    const std::uint32_t offered = 1 | 2 | 4 | 8 | 1024 | 4096;
    int rows = 0;
    for (const G2ReceiverModel& m : G2ReceiverModelTable()) {
        if (G2ChooseDriverClass(m.ModelId).className != QLatin1String("G2Pirella"))
            continue;
        ++rows;
        EXPECT_EQ(m.LinkTypes, offered) << std::hex << m.ModelId;
    }
    // Keeps the loop from passing with no row matched, and makes a change in the number of models
    // served by this driver visible.
    EXPECT_EQ(rows, 9);
    // Each offered link starts on a receiver that accepts its lines; the
    // modem's needs a modem behind COM2, and the modem tests start it.
    for (int type : {1, 2, 4, 1024, 4096}) {
        // Type 8 is offered but left out here. The mode is 0, so a result of 1 says that the link
        // itself starts, without any rover or base setup.
        SCOPED_TRACE(type);
        Bench b(0x10002);
        structProfileG2& p = b.config.WorkingProfile;
        p.Correction.Mode = type;
        p.Correction.Port.Port = 1;
        p.Correction.Port.Baud = 38400;
        p.Internet.Mode = 0;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(0, 0, 0, 0, 0, 0), 1);
    }
}

} // namespace
