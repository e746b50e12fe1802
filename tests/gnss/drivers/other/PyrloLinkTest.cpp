// The Pyrlo correction links against a receiver scripted on a
// pseudo-terminal: the lines of each link start and stop, rover input and
// base output, and the link rows of the information dialog.

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>

#include <functional>

#include "PyrloTestSupport.h"
#include "support/Str2StrPeer.h"

using namespace pyrlo;

namespace {

constexpr std::uint32_t kModelRadio = 0x20000001, kModelSerial = 0x20000002;
constexpr int kUhf = 0x1000000;

// The outputs switched off before the driver sets up a link. Link 1 means no link, so the echo and
// RTK status outputs do not belong to it.
Lines stopLines(int link)
{
    Lines l = {"[OUTPUT]PVT1B,OFF", "[OUTPUT]ZRSTATUS1B,OFF"};
    if (link != 1)
        l += Lines{"[OUTPUT]ECHODGPSB,OFF", "[OUTPUT]RTKSTATUS1B,OFF"};
    return l;
}

// Counterpart of stopLines: the same outputs go on again, with the two that depend on the link
// first.
Lines startLines(int link)
{
    Lines l;
    if (link != 1)
        l += Lines{"[OUTPUT]ECHODGPSB,ONCHANGE,,", "[OUTPUT]RTKSTATUS1B,ONTIME,1,"};
    return l + Lines{"[OUTPUT]ZRSTATUS1B,ONTIME,1,", "[OUTPUT]PVT1B,ONTIME,1,"};
}

// The Skelvar part of a rover's link start with the channel off.
Lines skelvarStart(int link)
{
    // The Skelvar set-up stops and starts the outputs on its own. Within a link start these lines
    // therefore appear once more inside the outer pair, and expected lists must contain both.
    return stopLines(link) + Lines{"[PRDGPSTIMEOUT]ZRMXD,1200", "[SKELVARMODE]BOTH", "[SKELVARALTSAT]OFF"} +
           startLines(link);
}

// Replaces the instrument type in the global driver services for one scope. The old services are
// copied before the constructor body changes them and are put back at the end, so one case cannot
// affect the next.
struct ServicesGuard
{
    G2DriverServices saved = driverServices();
    explicit ServicesGuard(int instrument = 4)
    {
        driverServices().instrumentType = [instrument] { return instrument; };
    }
    ~ServicesGuard() { driverServices() = saved; }
};

} // namespace

TEST(PyrloLink, StartSendsTheLinesOfItsKind)
{
    // One link start: the settings, the lines the receiver must get and the result. The outer stop
    // and start lines are the same for each case and are added at the comparison.
    struct Case
    {
        const char* name;
        // Action 1 starts a rover and 2 a base. Ports count from 0, so port 1 appears as 2 in the
        // lines; port 2 is that of the internal radio.
        int link, action, port;
        std::uint32_t model;
        int format, messageSet;
        Lines middle; // between the first stop and the last start
        // A start fails with 0 when the receiver refuses a step. In the case with RTCM1 refused
        // the port is still set up, but the rover input is left out.
        int result = 1;
        // Changes a setting or the scripted receiver for one case. It runs after the common
        // settings, so its values win, and before the driver is opened.
        std::function<void(structProfileG2&, Receiver&)> prepare = nullptr;
    };
    const Case cases[] = {
        {"serial port 2 with hardware flow, CMR rover of any station", 2, 1, 1, kModelRadio, 4, 1,
         Lines{"[RADIO]OFF", "[PRDGPSMODE]RTCM1,ON", "[OUTPUT]NONE,,,2", "[PORT]2,19200,8,1,NONE,HARDWARE"} +
             skelvarStart(2) + Lines{"[RTKMODE]ROVER,CMR,0,,STATIC"}},
        {"serial port 1 of the serial model: no flow word", 2, 1, 0, kModelSerial, 2, 1,
         Lines{"[PRDGPSMODE]RTCM1,ON", "[OUTPUT]NONE,,,1", "[PORT]1,19200,8,1,NONE"} + skelvarStart(2) +
             Lines{"[RTKMODE]ROVER,RTCM,0,,STATIC"}},
        {"corrections on the internal radio's port: no port set-up", 2, 1, 2, kModelSerial, 8, 1,
         Lines{"[PRDGPSMODE]RTCM1,ON"} + skelvarStart(2) + Lines{"[RTKMODE]ROVER,CMR+,0,,STATIC"}},
        {"no link, no corrections expected", 1, 1, 0, kModelRadio, 0, 1,
         Lines{"[RADIO]OFF"} + skelvarStart(1)},
        {"internal radio for a Tesk rover", 4, 1, 2, kModelRadio, 128, 1,
         Lines{"[RADIO]ON", "[PRDGPSMODE]RTCM1,ON", "[PRDGPSTIMEOUT]RTCM1,300", "[OUTPUT]NONE,,,RADIO"} +
             skelvarStart(4) + Lines{"[RTKMODE]ROVER,TESK,0,,"}},
        {"an external radio sends nothing for the link", 4, 1, 0, kModelRadio, 2, 1,
         skelvarStart(4) + Lines{"[RTKMODE]ROVER,RTCM,0,,STATIC"}, 1,
         [](structProfileG2& p, Receiver&) { p.Radio.Model = 2; }},
        {"RTCM 2 base without a message set: no RTKMODE, still done", 4, 2, 2, kModelRadio, 1, 0,
         {"[RADIO]ON", "[PRDGPSMODE]RTCM1,ON", "[PRDGPSTIMEOUT]RTCM1,300", "[OUTPUT]NONE,,,RADIO",
          "[PRDGPSMODE]RTCM1,OFF", "[REFSTNPOS]-33,30,44.42400,151,12,00.00000,10.000", "[OUTPUT]NONE,,,RADIO"}},
        {"RTCM 2 base with messages 18 and 19", 2, 2, 0, kModelSerial, 1, 1,
         {"[PRDGPSMODE]RTCM1,ON", "[OUTPUT]NONE,,,1", "[PORT]1,19200,8,1,NONE", "[PRDGPSMODE]RTCM1,OFF",
          "[REFSTNPOS]-33,30,44.42400,151,12,00.00000,10.000", "[OUTPUT]NONE,,,1",
          "[RTKMODE]BaseRTCM1819,,7,1,STATIC,Auto"},
         1,
         [](structProfileG2& p, Receiver&) { p.Reference.ID = 7; }},
        {"RTCM 2 base with message 9", 2, 2, 0, kModelSerial, 1, 2,
         {"[PRDGPSMODE]RTCM1,ON", "[OUTPUT]NONE,,,1", "[PORT]1,19200,8,1,NONE", "[PRDGPSMODE]RTCM1,OFF",
          "[REFSTNPOS]-33,30,44.42400,151,12,00.00000,10.000", "[OUTPUT]NONE,,,1", "[RTKMODE]BaseRTCM9,,0,1,STATIC,Auto"}},
        {"Tesk base starts the service first", 2, 2, 1, kModelSerial, 128, 1,
         Lines{"[PRDGPSMODE]RTCM1,ON", "[OUTPUT]NONE,,,2", "[PORT]2,19200,8,1,NONE"} + skelvarStart(2) +
             Lines{"[PRDGPSMODE]RTCM1,OFF", "[REFSTNPOS]-33,30,44.42400,151,12,00.00000,10.000", "[OUTPUT]NONE,,,2",
                   "[RTKMODE]Base5E,,0,2,STATIC,Auto"}},
        {"CMR+ base of an odd-parity port", 2, 2, 0, kModelSerial, 8, 1,
         {"[PRDGPSMODE]RTCM1,ON", "[OUTPUT]NONE,,,1", "[PORT]1,19200,8,1,ODD", "[PRDGPSMODE]RTCM1,OFF",
          "[REFSTNPOS]-33,30,44.42400,151,12,00.00000,10.000", "[OUTPUT]NONE,,,1",
          "[RTKMODE]BaseCMRPLUS,,0,1,STATIC,Auto"},
         1,
         [](structProfileG2& p, Receiver&) { p.Correction.Port.Parity = 1; }},
        {"a refused step skips the rover input and fails", 2, 1, 0, kModelSerial, 4, 1,
         {"[PRDGPSMODE]RTCM1,ON", "[OUTPUT]NONE,,,1", "[PORT]1,19200,8,1,NONE"},
         0,
         [](structProfileG2&, Receiver& r) { r.replies["[PRDGPSMODE]RTCM1,ON"] = {"[??]"}; }},
        {"a refused port set-up fails the start", 2, 2, 1, kModelSerial, 2, 1,
         {"[PRDGPSMODE]RTCM1,ON", "[OUTPUT]NONE,,,2", "[PORT]2,19200,8,1,NONE"},
         0,
         [](structProfileG2&, Receiver& r) { r.replies["[PORT]2,19200,8,1,NONE"] = {"[??]"}; }},
    };
    for (const Case& c : cases) {
        ServicesGuard services;
        Bench b(c.model, c.link);
        structProfileG2& p = b.config.WorkingProfile;
        p.Correction.Port.Port = c.port;
        p.Correction.Port.Baud = 19200;
        p.Correction.Port.DataBits = 8;
        p.Correction.Port.StopBits = 1;
        p.Correction.Port.Parity = 0;
        // Hardware flow is set for each case, yet the word HARDWARE is expected from the radio
        // model alone; the serial model's port line ends with the parity.
        p.Correction.Port.Flow = 2;
        p.Correction.Message = c.format;
        p.Correction.MsgRTCM = c.messageSet;
        p.Radio.Model = kUhf;
        if (c.prepare)
            c.prepare(p, b.pyrlo);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d)) << c.name;
        // The base position becomes degrees, minutes and seconds: 0.51234 degrees are 30.7404
        // minutes and 0.7404 minutes are 44.424 seconds, so the line reads -33,30,44.42400.
        EXPECT_EQ(d.StartDataLink(c.action, 0, -33.51234, 151.2, 10.0, 0), c.result) << c.name;
        // The flag is set after a failed start too, and the lines checked below show that the
        // outputs are switched on again in that case as well.
        EXPECT_EQ(d.m_AlertFlag.load(), 1) << c.name;
        EXPECT_EQ(d.Port().InactivityCheck.load(), 1) << c.name;
        ASSERT_TRUE(b.synced(d)) << c.name;
        EXPECT_EQ(b.lines(), stopLines(c.link) + c.middle + startLines(c.link)) << c.name;
    }
}

// The internal radio's settings read back and written again as read.
TEST(PyrloLink, InternalRadioSettingsReadAndWritten)
{
    Bench b(kModelRadio, 4);
    b.config.WorkingProfile.Radio.Model = kUhf;
    // The scripted answer to the query. The write below must repeat these values, with the ON of
    // the first field left empty.
    b.pyrlo.replies["[RADIO]"] = {"[RADIO]ON,445.50000,500,-118,12,12.5,1,ON"};
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // Action 3 reads the settings and action 4 writes them. The read has to come first, since the
    // write sends what it stored.
    EXPECT_EQ(d.StartDataLink(3, 0, 0, 0, 0, 0), 1);
    // The receiver gives the frequency in MHz, the driver keeps it in Hz.
    EXPECT_DOUBLE_EQ(d.m_RadioConfig.m_CurrentFrequency, 445.5e6);
    EXPECT_EQ(d.StartDataLink(4, 0, 0, 0, 0, 0), 1);
    ASSERT_TRUE(b.synced(d));
    EXPECT_EQ(b.lines(), stopLines(4) + Lines{"[RADIO]"} + startLines(4) + stopLines(4) +
                             Lines{"[RADIO],445.50000,500,-118,12,12.5,1,ON"} + startLines(4));
}

TEST(PyrloLink, StopUndoesTheLink)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        int port;
        bool started;
        // The lines expected between the outer stop and start lines. The port is switched off by
        // name just when a start has named it before.
        Lines middle;
        int result;
        const char* refused = nullptr;
    };
    const Case cases[] = {
        {"radio model after a start on port 2", kModelRadio, 1, true,
         {"[RADIO]OFF", "[OUTPUT]NONE,,,2", "[PRDGPSMODE]RTCM1,OFF", "[RTKNAVRESET]"}, 1},
        {"serial model never started names no port", kModelSerial, 1, false,
         {"[PRDGPSMODE]RTCM1,OFF", "[RTKNAVRESET]"}, 1},
        {"a refused RTK reset fails the stop", kModelSerial, 0, true,
         {"[OUTPUT]NONE,,,1", "[PRDGPSMODE]RTCM1,OFF", "[RTKNAVRESET]"}, 0, "[RTKNAVRESET]"},
    };
    for (const Case& c : cases) {
        Bench b(c.model, 2);
        b.config.WorkingProfile.Correction.Port.Port = c.port;
        b.config.WorkingProfile.Correction.Message = 0;
        if (c.refused)
            b.pyrlo.replies[c.refused] = {"[??]"};
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d)) << c.name;
        // Set by hand so that the check after the stop can see it cleared, even where the stop
        // itself fails.
        d.m_Working.m_Correction.m_StationId = QStringLiteral("0611");
        if (c.started)
            d.StartDataLink(0, 0, 0, 0, 0, 0);
        ASSERT_TRUE(b.synced(d)) << c.name;
        // The lines of the start are already recorded, so the comparison takes those from here on.
        const qsizetype before = b.lines().size();
        EXPECT_EQ(d.StopDataLink(), c.result) << c.name;
        EXPECT_EQ(d.m_AlertFlag.load(), 0) << c.name;
        EXPECT_TRUE(d.published().m_Correction.m_StationId.isEmpty()) << c.name;
        ASSERT_TRUE(b.synced(d)) << c.name;
        EXPECT_EQ(b.lines().mid(before), stopLines(2) + c.middle + startLines(2)) << c.name;
    }
}

// The rows depend on the instrument type, the link and the radio. The long sets appear for a
// running link 4 with the internal radio; a stopped link, an external radio or another link leaves
// the short set.
TEST(PyrloLink, LinkInformationRowsByRoleAndRadio)
{
    const struct
    {
        int instrument, link, radio;
        bool running;
        unsigned rows;
    } cases[] = {
        {4, 4, kUhf, true, 0x1BF77u},  {16, 4, kUhf, true, 0x1CF61u}, {8, 4, kUhf, true, 0x1CF77u},
        {4, 4, kUhf, false, 0x77u},    {16, 4, kUhf, false, 0x61u},   {4, 4, 2, true, 0x77u},
        {16, 2, kUhf, true, 0x61u},    {4, 1024, kUhf, true, 0x77u},
    };
    for (const auto& c : cases) {
        ServicesGuard services(c.instrument);
        CGPSConfig config;
        config.WorkingProfile.Correction.Mode = c.link;
        config.WorkingProfile.Radio.Model = c.radio;
        Driver d(&config);
        // The flag alone marks the link as running, so no receiver is needed here.
        d.m_AlertFlag = c.running ? 1 : 0;
        EXPECT_EQ(d.GetLinkInfoFields(), c.rows) << c.instrument << ' ' << c.link << ' ' << c.running;
    }
}

// A station of -1 is sent as 0. Format 0 sends nothing and still succeeds, and a format without a
// word of its own, such as -1, is sent as RTCM.
TEST(PyrloLink, RoverInputByFormat)
{
    const struct
    {
        int format, station;
        const char* line; // null: nothing sent
    } cases[] = {
        {0, 5, nullptr},
        {4, -1, "[RTKMODE]ROVER,CMR,0,,STATIC"},
        {8, 12, "[RTKMODE]ROVER,CMR+,12,,STATIC"},
        {128, 3, "[RTKMODE]ROVER,TESK,3,,"},
        {2, 3, "[RTKMODE]ROVER,RTCM,3,,STATIC"},
        {-1, -1, "[RTKMODE]ROVER,RTCM,0,,STATIC"},
    };
    for (const auto& c : cases) {
        Bench b(kModelSerial, 2);
        b.config.WorkingProfile.Reference.ID = c.station;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.SetRoverCorrectionInput(c.format), 1) << c.format;
        ASSERT_TRUE(b.synced(d));
        EXPECT_EQ(b.lines(), c.line ? Lines{c.line} : Lines{}) << c.format;
    }
    Bench b(kModelSerial, 2);
    b.pyrlo.replies["[RTKMODE]ROVER,CMR,0,,STATIC"] = {"[??]"};
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // A refusal by the receiver comes back as 0.
    EXPECT_EQ(d.SetRoverCorrectionInput(4), 0);
}

// A base position whose seconds round up to the next minute at the decimals
// printed carries into the minutes, and the antenna height is added.
TEST(PyrloLink, BasePositionRoundsIntoTheMinutes)
{
    Bench b(kModelSerial, 2);
    structProfileG2& p = b.config.WorkingProfile;
    p.Correction.Port.Port = 0;
    p.Correction.Message = 2;
    p.Antenna.Model = 100;
    p.Antenna.Height = 1.5;
    // Asked from the configuration after the antenna model and height are set, because the result
    // depends on both.
    const double antenna = b.config.GetAntennaHeight(1);
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // 10.999999999 degrees: 59.999996 seconds, 60.00000 at five decimals.
    EXPECT_EQ(d.StartBaseOutput(10.999999999, -0.5, 100.0, 0), 1);
    ASSERT_TRUE(b.synced(d));
    const Lines got = b.lines();
    ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(got[1], QString::asprintf("[REFSTNPOS]11,0,00.00000,-0,30,00.00000,%.3f", 100.0 + antenna).toLatin1());
    // No link started: no correction port named yet.
    EXPECT_EQ(got[2], "[OUTPUT]NONE,,,");
    EXPECT_EQ(got[3], "[RTKMODE]BaseRTCM1003,,0,,STATIC,Auto");
}

// Link 4 is not the internet link. Both calls then report success, send the receiver nothing and
// leave the caster list empty.
TEST(PyrloLink, NtripThroughTheControllerOnlyForTheInternetLink)
{
    Bench b(kModelSerial, 4);
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.ConnectNtripViaReceiver("MNT", 0, 1), 1);
    EXPECT_EQ(d.GetNtripSourcetableViaReceiver(0), 1);
    ASSERT_TRUE(b.synced(d));
    EXPECT_TRUE(b.lines().isEmpty());
    EXPECT_EQ(d.Internet().GetCasterCount(), 0);
}

// NTRIP through the controller: the link start reads the caster's table,
// the connection forwards the stream into packets of the RTCM 3 code.
TEST(PyrloLinkPeer, NtripThroughTheControllerIntoPackets)
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/GMSD7_20121014.rtcm3")));
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty() || !f.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "str2str or the shared receiver logs are missing";
    // The first 8 KiB are enough to compare the forwarded stream byte by byte and keep the run
    // short.
    const QByteArray file = f.read(8 * 1024);
    Bench b(kModelSerial, 1024);
    PacketSink sink{b.pyrlo};
    str2str::FedCaster<PacketSink> caster(file, sink);
    ASSERT_TRUE(caster.Running());
    // The caster needs time to come up. The link start reads its table, so the test waits until
    // the table is served.
    ASSERT_TRUE(qvtest::WaitUntil([&] { return str2str::RawSourcetable(caster.Port()).contains("ENDSOURCETABLE"); },
                                  20000));
    structProfileG2& p = b.config.WorkingProfile;
    str2str::UseCaster(p, caster.Port());
    p.Internet.DataPort = 0;
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
    ASSERT_GE(d.m_Sourcetable.GetCount(), 1);
    EXPECT_EQ(d.Internet().ForwardMode.load(), 4);
    EXPECT_EQ(d.ConnectNtripViaReceiver("MNT", 0, 0), 1);
    ASSERT_TRUE(sink.WaitFor(1, 20000));
    // The data starts at the first 0xD3. The test waits until as many bytes as the file holds have
    // arrived from there on.
    ASSERT_TRUE(qvtest::WaitUntil(
        [&] {
            const QByteArray got = sink.Data();
            const qsizetype at = got.indexOf('\xD3');
            return at >= 0 && got.size() - at >= file.size();
        },
        30000));
    EXPECT_EQ(d.StopDataLink(), 1);
    // Read again after the stop, so the comparison covers what arrived up to then.
    const QByteArray got = sink.Data();
    const qsizetype at = got.indexOf('\xD3');
    // In front of the recording there may be filler of the letter P and nothing else. After it the
    // bytes must equal the file, with none lost, doubled or out of order at the packet borders.
    EXPECT_EQ(got.left(at), QByteArray(at, 'P'));
    EXPECT_EQ(got.mid(at), file);
    // Byte 16 of a packet holds the format code, which is 3 for RTCM 3.
    for (const QByteArray& packet : b.pyrlo.receivedPackets())
        EXPECT_EQ(packet.at(16), '\x03');
    ASSERT_TRUE(b.synced(d));
    EXPECT_EQ(b.rx.timesReceived("[RTKMODE]ROVER,RTCM,0,,STATIC"), 2);
}
