// The OEM6 driver: its commands against a scripted receiver, its satellite
// sentences sorted by talker with per-system used lists that age, and the
// controller's internet link writing the corrections to the receiver's
// second port.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <atomic>
#include <memory>

#include "NovatelBench.h"
#include "gnss/core/G2DriverFactory.h"
#include "gnss/core/G2Internet.h"
#include "gnss/drivers/binarylog/BinaryLogDrivers.h"
#include "gnss/drivers/binarylog/G2Novatel6.h"
#include "support/FakeCaster.h"
#include "support/Str2StrPeer.h"
#include "support/TestSupport.h"

using novatelbench::Bench;
using novatelbench::Lines;

namespace {

// The factory test expects this model to lead to G2Novatel6, and each bench here writes it into
// the working profile.
constexpr std::uint32_t kModel = 0x80080010;

class Driver6 : public G2Novatel6
{
public:
    using G2Novatel6::G2Novatel6;
    // Shutdown runs while the object is still a Driver6, so virtual calls made during it reach the
    // overrides here. From a base destructor they would not.
    ~Driver6() override { Shutdown(); }
    void Pause(int) override {}
};

using Parser6 = oem::ParserOf<G2Novatel6>;

// The periodic logs that a start of the position output asks for. Expected lists are compared as a
// whole, so the order here counts as much as the texts.
const Lines kOutput6 = {"log psrdopa ontime 1.0", "log bslnxyza ontime 1.0", "log bestposa ontime 1.0",
                        "log gpgsa ontime 5.0", "log gpgsv ontime 5.0"};

// The clock of the GSV test, in milliseconds. The test ages the used lists by storing a later
// value instead of waiting.
std::atomic<std::uint32_t> g_tick{1000000};
std::uint32_t testTick()
{
    return g_tick.load();
}

QList<int> prns(const DataGSA& list)
{
    QList<int> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.append(list.GetAt(i));
    return out;
}

// The fields of a satellite that the GSV test compares. In its cases the system is 4 for GPS, 8
// for GLONASS, 16 for Galileo, 32 for BeiDou and 64 for SBAS.
struct Sat
{
    int prn;
    int system;
    int used;
    bool operator==(const Sat&) const = default;
};

// Copies the list in its own order, so a comparison checks the sorting as well as the contents.
QList<Sat> satellites(const G2DataSatelliteList& list)
{
    QList<Sat> out;
    for (int i = 0; i < list.GetCount(G2SysAll); ++i) {
        const G2DataSatellite* s = list.GetAt(i);
        out.append({s->m_Prn, s->m_System, s->m_Used});
    }
    return out;
}

} // namespace

TEST(DriverNovatel6, OperationsSendTheirCommands)
{
    struct Case
    {
        const char* name;
        // Runs before the port is opened and may change the profile or the driver's own fields,
        // such as the link port.
        std::function<void(structProfileG2&, Driver6&)> setup;
        std::function<int(Driver6&)> operation;
        int result;
        Lines commands;
    };
    const auto none = [](structProfileG2&, Driver6&) {};
    // "output twice" adds two results and takes 1 off: 1 + 1 - 1 = 1 when both starts succeed. Its
    // commands hold the five log requests twice.
    const Case cases[] = {
        {"baud", none, [](Driver6& d) { return d.SetPortBaudRate(115200); }, 1,
         {"serialconfig thisport 115200 n", "saveconfig"}},
        {"elevation", none, [](Driver6& d) { return d.ApplyElevationMask(12); }, 1,
         {"elevationcutoff all 12", "rtkelevmask user 12"}},
        // No stop depth: each start asks for the logs again.
        {"output twice", none, [](Driver6& d) { return d.StartPositionOutput() + d.StartPositionOutput() - 1; }, 1,
         kOutput6 + kOutput6},
        // Sent even while the output is off; the logs never come here.
        {"reference info", none, [](Driver6& d) { return d.RequestReferenceInfo(); }, 0,
         {"log refstationa once", "log portstatsa once"}},
        {"ntrip without the internet link", [](structProfileG2& p, Driver6&) { p.Correction.Mode = 2; },
         [](Driver6& d) { return d.ConnectNtripViaReceiver("MNT", 0, 0); }, 1, {}},
        {"stop link", none, [](Driver6& d) { return d.StopDataLink(); }, 1,
         {"rtksource none", "psrdiffsource none", "fix none"}},
        {"rover cmr", [](structProfileG2&, Driver6& d) { std::strcpy(d.m_LinkPort, "com2"); },
         [](Driver6& d) { return d.SetRoverCorrectionInput(4); }, 1,
         Lines{"unlogall thisport", "fix none", "dgpstimeout 10", "rtktimeout 10", "rtksolution auto",
               "rtkdynamics dynamic", "rtknetwork auto", "rtksource auto \"any\"", "psrdiffsource auto \"any\"",
               "interfacemode com2 cmr novatel"} +
             kOutput6},
        {"radio link, rover", [](structProfileG2& p, Driver6&) {
             p.Correction.Mode = 4;
             // Port 0 comes out as com1 in the commands, and the fields below fill the rest of
             // that line: "com com1 38400 n 8 1".
             p.Correction.Port.Port = 0;
             p.Correction.Port.Baud = 38400;
             p.Correction.Port.DataBits = 8;
             p.Correction.Port.StopBits = 1;
             // Message 2 ends as rtcmv3 in the last interfacemode line, where the rover case above
             // passes 4 and gets cmr.
             p.Correction.Message = 2;
         },
         [](Driver6& d) { return d.StartDataLink(1, 0, 0, 0, 0, 0); }, 1,
         Lines{"unlogall thisport", "com com1 38400 n 8 1 n off on", "interfacemode com1 novatel novatel",
               "unlogall thisport", "fix none", "dgpstimeout 10", "rtktimeout 10", "rtksolution auto",
               "rtkdynamics dynamic", "rtknetwork auto", "rtksource auto \"any\"", "psrdiffsource auto \"any\"",
               "interfacemode com1 rtcmv3 novatel"} +
             kOutput6 + kOutput6},
        {"radio link, port line refused",
         [](structProfileG2& p, Driver6&) {
             // The bench answers this case's port line with an error. The start then returns 0 and
             // sends no rover settings, yet the interfacemode line and the position logs still go
             // out.
             p.Correction.Mode = 4;
             p.Correction.Port.Port = 0;
             p.Correction.Port.Baud = 9600;
             p.Correction.Port.DataBits = 8;
             p.Correction.Port.StopBits = 1;
         },
         [](Driver6& d) { return d.StartDataLink(1, 0, 0, 0, 0, 0); }, 0,
         Lines{"unlogall thisport", "com com1 9600 n 8 1 n off on", "interfacemode com1 novatel novatel"} +
             kOutput6},
    };
    for (const Case& c : cases) {
        // A fresh receiver and driver for each case, so the recorded lines belong to that case
        // alone.
        Bench b(kModel);
        // Has to be set before the port opens, because opening starts the receiver that reads the
        // script. The reply matches the whole command, so the 38400 case still gets its "<OK".
        b.oemRx.replies = {{"com com1 9600 n 8 1 n off on", "<ERROR:Invalid"}};
        Driver6 d(&b.config);
        c.setup(b.config.WorkingProfile, d);
        ASSERT_TRUE(b.open(d)) << c.name;
        EXPECT_EQ(c.operation(d), c.result) << c.name;
        EXPECT_EQ(b.lines(), c.commands) << c.name;
    }
}

TEST(DriverNovatel6, ConfigurationWidensTheSystemsForItsModel)
{
    Bench b(kModel);
    // The canned log that follows the "<OK" to "log versiona once". The systems and hardware texts
    // checked below depend on it.
    b.oemRx.logs = {{"versiona", oem::versionLog("G2SB")}};
    Driver6 d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.ConfigureReceiver(), 1);
    EXPECT_EQ(d.m_SupportedSystems, G2SysGps | G2SysGlonass | G2SysBeidou | G2SysSbas);
    // The order matters: the settings are saved before the version is asked for, and the periodic
    // logs start last, after the second unlogall.
    const Lines expected = Lines{"unlogall thisport", "datum wgs84", "dynamics foot", "magvar auto", "posave off",
                                 "unlockoutall", "undulation user 0", "nmeatalker auto",
                                 "sbascontrol disable none 0 none", "interfacemode thisport novatel novatel on",
                                 "rtkantenna unknown disable", "elevationcutoff all 10", "rtkelevmask user 10",
                                 "rtkdynamics dynamic", "saveconfig", "unlogall thisport", "log versiona once"} +
                           kOutput6;
    EXPECT_EQ(b.lines(), expected);
    // Only the GPS card's texts, as values 1 to 5.
    EXPECT_EQ(d.m_Hardware.m_Info[0], QStringLiteral("G2SB"));
    EXPECT_EQ(d.m_Hardware.m_Info[1], QStringLiteral("BFN0360"));
    EXPECT_EQ(d.m_Hardware.m_Info[2], QStringLiteral("OEM4G2-3.00-2T"));
    EXPECT_EQ(d.m_Hardware.m_Info[3], QStringLiteral("3.200A10"));
    EXPECT_EQ(d.m_Hardware.m_Info[4], QStringLiteral("3.000A6"));
    // Stays 0 although GLONASS is among the supported systems above: the two are separate fields.
    EXPECT_EQ(d.m_GlonassCapable.load(), 0);
}

TEST(DriverNovatel6, GsaListsBySystem)
{
    CGPSConfig config;
    Parser6 d(&config);
    EXPECT_EQ(d.feed(oem::nmea("$GPGSA,A,3,05,,,,,,,,,,,,2.0,1.2,1.6")), -1); // no verdict for GSA
    d.feed(oem::nmea("$GNGSA,A,3,70,71,12,,,,,,,,,,2.0,1.2,1.6"));
    EXPECT_EQ(prns(d.m_GsaGlonass), (QList<int>{70, 71}));
    // The second sentence begins with 70, which is not a GPS satellite, so the GPS list is kept
    // and 12 joins the 5 from the first sentence.
    EXPECT_EQ(prns(d.m_GsaGps), (QList<int>{5, 12}));
    d.feed(oem::nmea("$GNGSA,A,3,120,205,240,,,,,,,,,,2.0,1.2,1.6"));
    EXPECT_EQ(prns(d.m_GsaGalileo), (QList<int>{120}));
    // 240 came in the same sentence but shows up in neither the Galileo nor the BeiDou list.
    EXPECT_EQ(prns(d.m_GsaBeidou), (QList<int>{205}));
    // A first PRN of GPS starts the GPS list anew.
    d.feed(oem::nmea("$GPGSA,A,3,07,,,,,,,,,,,,2.0,1.2,1.6"));
    EXPECT_EQ(prns(d.m_GsaGps), (QList<int>{7}));
    EXPECT_EQ(prns(d.m_GsaGlonass), (QList<int>{70, 71}));
}

TEST(DriverNovatel6, GsvSentencesAreSortedByTheirTalker)
{
    g_tick = 1000000;
    // Set before the first sentence, so the used lists get their age from the test's clock.
    G2DataSatelliteList::SetTickSource(&testTick);
    CGPSConfig config;
    Parser6 d(&config);
    // Puts 12 in the GPS used list and 70 in the GLONASS one. That is why these two turn to used 1
    // below while 14 and 15 stay 0.
    d.feed(oem::nmea("$GNGSA,A,3,12,70,,,,,,,,,,,2.0,1.2,1.6"));
    struct Case
    {
        const char* sentence;
        QList<Sat> after;
    };
    // The cases share one parser and build on each other, so their order cannot change. After the
    // first, 12 still has used 0, since flags are set with the last sentence of a cycle.
    const Case cases[] = {
        // GPS with an SBAS satellite among them; not yet the last sentence.
        {"$GPGSV,2,1,07,12,40,100,45,40,30,200,40,14,20,300,35,,,,", {{12, 4, 0}, {40, 64, 0}, {14, 4, 0}}},
        // The last of its talker's sentences: the used flags, sorted by system and PRN.
        {"$GPGSV,2,2,07,15,10,50,30,,,,,,,,,,,,", {{12, 4, 1}, {14, 4, 0}, {15, 4, 0}, {40, 64, 0}}},
        {"$GLGSV,1,1,01,70,45,120,44,,,,,,,,,,,,",
         {{12, 4, 1}, {14, 4, 0}, {15, 4, 0}, {70, 8, 1}, {40, 64, 0}}},
        // Galileo and BeiDou sentences never clear the list.
        {"$GAGSV,1,1,01,101,15,10,30,,,,,,,,,,,,",
         {{12, 4, 1}, {14, 4, 0}, {15, 4, 0}, {70, 8, 1}, {101, 16, 0}, {40, 64, 0}}},
        {"$BDGSV,1,1,01,203,25,10,33,,,,,,,,,,,,",
         {{12, 4, 1}, {14, 4, 0}, {15, 4, 0}, {70, 8, 1}, {101, 16, 0}, {203, 32, 0}, {40, 64, 0}}},
        // A new GPS cycle whose first satellite is GPS removes all.
        {"$GPGSV,1,1,01,05,40,100,45,,,,,,,,,,,,", {{5, 4, 0}}},
    };
    for (const Case& c : cases) {
        d.feed(oem::nmea(c.sentence));
        EXPECT_EQ(satellites(d.m_Working.m_Satellites), c.after) << c.sentence;
    }
    // Used lists 11 s old are no longer applied.
    g_tick = 1000000 + 11000;
    // 12 is still the satellite named by the GSA sentence, and this sentence completes its cycle,
    // so the age of the list alone keeps the flag at 0.
    d.feed(oem::nmea("$GPGSV,1,1,01,12,40,100,45,,,,,,,,,,,,"));
    EXPECT_EQ(satellites(d.m_Working.m_Satellites), (QList<Sat>{{12, 4, 0}}));
    // The tick source is static and would otherwise stay in force for later tests in the same
    // process.
    G2DataSatelliteList::SetTickSource(nullptr);
}

TEST(DriverNovatel6, GsvReleasesOnlyAWaitingGsvRequest)
{
    CGPSConfig config;
    Parser6 d(&config);
    const QByteArray gsv = oem::nmea("$GPGSV,1,1,01,12,40,100,45,,,,,,,,,,,,");
    d.pend("log versiona once\r\n");
    // With another command waiting, the sentence gives no verdict. With the gpgsv request pending,
    // the same bytes give verdict 0.
    EXPECT_EQ(d.feed(gsv), -1);
    d.pend("log gpgsv once\r\n");
    EXPECT_EQ(d.feed(gsv), 0);
    // No pass-through on this board.
    d.pend("send com2 \"AT\"\r\n");
    EXPECT_EQ(d.feed(oem::log("PASSCOM2A", "2,OK")), -1);
}

TEST(DriverNovatel6, TheFactoryMakesItForItsModel)
{
    // The driver is made by class name, so the classes must be registered first.
    G2RegisterBinaryLogDrivers();
    std::unique_ptr<G2Base> d(G2MakeDriver(G2ChooseDriverClass(kModel).className));
    EXPECT_NE(dynamic_cast<G2Novatel6*>(d.get()), nullptr);
    G2UnregisterDriverClass(QStringLiteral("G2Novatel6"));
}

// Link type 1024: str2str serves the recorded corrections and the controller
// writes them, unchanged, to the serial line that stands for the receiver's
// second port.
// A peer case: it starts str2str, so it stays out of the thread-sanitizer run.
TEST(Novatel6Peer, InternetCorrectionsReachTheReceiversSecondPortUnchanged)
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/GMSD7_20121014.rtcm3")));
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty() || !f.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "str2str or the shared receiver logs are missing";
    const QByteArray file = f.readAll();
    PtySink second;
    constexpr int kForward = 6;
    IoSerialPort::SetDevicePath(kForward, QString::fromLocal8Bit(second.Path()));
    FakeCaster input(str2str::feeder(file, second), 0);
    // This caster exists to obtain a free port number. It is stopped before str2str starts, so
    // that str2str can listen there.
    FakeCaster probe([](FakeCaster::Link&, const QByteArray&) {});
    const int port = probe.Port();
    probe.Stop();
    str2str::Peer caster(QStringLiteral("str2str"), str2str::casterArgs(input.Port(), port));
    ASSERT_TRUE(caster.Running());
    {
        // The inner scope ends the driver and its bench before the device path of the forward port
        // is cleared.
        Bench b(kModel);
        structProfileG2& p = b.config.WorkingProfile;
        p.Correction.Mode = 1024;
        p.Correction.Message = 2;
        p.Internet.Mode = 8;
        std::strcpy(p.NTRIP.IPAddress, "127.0.0.1");
        p.NTRIP.Port = std::uint16_t(port);
        std::strcpy(p.NTRIP.Username, "user");
        std::strcpy(p.NTRIP.Password, "pass");
        Driver6 d(&b.config);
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
        // An empty link port together with forward mode 1: the corrections go out through the
        // controller, not through a named receiver port.
        EXPECT_EQ(d.m_LinkPort[0], 0);
        ASSERT_GE(d.m_Sourcetable.GetCount(), 1);
        const Lines lines = b.lines();
        // The loop may have started the link more than once, so single lines are looked up instead
        // of comparing the whole list.
        EXPECT_TRUE(lines.contains("serialconfig com1 38400 n 8 1 n on"));
        EXPECT_TRUE(lines.contains("interfacemode com1 auto none"));
        ASSERT_EQ(d.ConnectNtripViaReceiver("MNT", 0, 0), 1);
        // One byte more than the file, because at least one probe byte 'P' comes ahead of the
        // recording.
        ASSERT_TRUE(second.WaitFor(file.size() + 1, 30000)) << second.Data().size();
        const QByteArray got = second.Data();
        // Whatever exceeds the file's size must be leading probes. With a file of 1000 bytes and
        // 1003 received, the first three must be 'P' and the rest must equal the file.
        const qsizetype probes = got.size() - file.size();
        EXPECT_EQ(got.left(probes), QByteArray(probes, 'P'));
        EXPECT_EQ(got.mid(probes), file);
        d.StopDataLink();
    }
    // The mapping is static, so it is removed before the pseudo-terminal goes away.
    IoSerialPort::SetDevicePath(kForward, QString());
}
