// The "#sic" driver against a scripted receiver on a pseudo-terminal: the
// command sequences of each command set, and what the answers leave.

#include <gtest/gtest.h>

#include <memory>

#include "gnss/core/G2DriverFactory.h"
#include "gnss/drivers/keyvalue/KeyValueDrivers.h"
#include "NethraTestSupport.h"

using namespace nethratest;

namespace {

using Lines = QList<QByteArray>;

// Set five answers: device.info with its serial in item 2 and firmware in item 10.
void fillSetFiveValues(FakeNethra& f)
{
    f.value("device.info", "NETHRA|SN5555|3|4|5|6|7|8|9|FW5.0|11");
    f.value("device.expire_date", "20281231");
    f.value("device.cur_sysmode", "ROVER");
    f.value("device.cur_datalink", "UHF");
    f.value("device.power_free", "64");
    f.value("device.record.status", "RECORDING");
}

struct Connected
{
    CGPSConfig config;
    FakeNethra fake;
    Nethra d;
    explicit Connected(std::uint32_t model) : d(&config)
    {
        config.WorkingProfile.Model = model;
        config.WorkingProfile.Selected_Tolerance = 0;
        config.WorkingProfile.Tolerance[0].SVElevation = 12;
        config.WorkingProfile.Antenna.Model = 100; // user defined: no offsets
        config.WorkingProfile.Antenna.Height = 1.5234;
        d.m_ElevationMask = 7;
        fillSetFiveValues(fake);
    }
    bool open() { return fake.open(d); }
    // Lines sent without a wait may still be on their way: one answered
    // query behind them proves they arrived. The query itself is left out.
    Lines settled()
    {
        EXPECT_EQ(d.SendSicCommand("#sic,,get,device.cur_datalink", -1, 1, 1000), kAccepted);
        Lines l = fake.lines();
        l.removeLast();
        return l;
    }
    Lines since(qsizetype from) { return settled().mid(from); }
    // Where the next lines will start, once everything sent has arrived.
    qsizetype mark()
    {
        settled();
        return fake.lines().size();
    }
};

} // namespace

TEST(NethraDriver, ConnectingSendsTheSequenceOfEachCommandSet)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        int set;
        Lines refused;
        Lines expected;
        int mask;
        const char* serial;
        const char* firmware;
    };
    const Case cases[] = {
        {"set 1", 0x30004, 1, {},
         {"#sic,,log,gpxxx", "#sic,,set,device.sic_version,sic_1.2", "#sic,,log,gpxxx", "#sic,,unlog,all"}, 7,
         "SN0001", "FW4.2"},
        {"set 2", 0x30008, 2, {}, {"#sic,,log,gpxxx", "#sic,,log,gpxxx", "#sic,,unlog,all"}, 7, "SN0001", "FW4.2"},
        // The 1.2 version command does not count.
        {"set 3", 0x80030008, 3, {"#sic,,set,device.sic_version,sic_1.2"},
         {"#sic,,log,gpxxx", "#sic,,set,device.sic_version,sic_1.2", "#sic,,log,gpxxx",
          "#sic,,set,gnss.static.cutangle,12", "#sic,,unlog,all", "#sic,,set,gnss.psic.sicaat,off"},
         12, "SN0001", "FW4.2"},
        {"set 4", 0x80240008, 4, {},
         {"#sic,,log,gpxxx", "#sic,,set,device.sic_version,sic_1.2", "#sic,,log,gpxxx", "#sic,,unlog,all",
          "#sic,,set,gnss.psic.sicedp,off", "#sic,,set,gnss.psic.sicvcv,off"},
         7, "SN0001", "FW4.2"},
        // The identification of set five comes from device.info once the
        // session's gpxxx is refused.
        {"set 5", 0x30200, 5, {"#sic,,log,gpxxx"},
         {"#sic,,log,gpxxx", "#sic,,get,device.info", "#sic,,set,device.sic_version,sic_2.0",
          "#sic,,get,device.info", "#sic,,get,device.expire_date", "#sic,,get,device.cur_sysmode",
          "#sic,,get,device.cur_datalink", "#sic,,get,device.power_free", "#sic,,set,gnss.cutangle,12",
          "#sic,,set,antenna.measurement.height,1523", "#sic,,set,antenna.measurement.method,1",
          "#sic,,set,gnss.nmea.all,off", "#sic,,set,gnss.psic.sicaat,off", "#sic,,set,gnss.psic.all,off"},
         12, "SN5555", "FW5.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connected k(c.model);
        ASSERT_NEAR(k.config.GetAntennaHeight(1), 1.5234, 1e-9);
        for (const QByteArray& r : c.refused)
            k.fake.refuse(r);
        ASSERT_TRUE(k.open());
        EXPECT_EQ(k.d.OpenSession(), 1);
        EXPECT_EQ(k.d.ConfigureReceiver(), 1);
        EXPECT_EQ(k.settled(), c.expected);
        EXPECT_EQ(k.d.CommandSet(), c.set);
        EXPECT_EQ(k.d.m_ElevationMask, c.mask);
        EXPECT_EQ(k.d.m_PermittedSystems, c.set == 5 ? 0x7C : 0);
        EXPECT_EQ(k.d.m_Hardware.m_Info[0], QString::fromLatin1(c.serial));
        EXPECT_EQ(k.d.m_Hardware.m_Info[2], QString::fromLatin1(c.firmware));
        if (c.set == 5) {
            EXPECT_EQ(k.d.m_Hardware.m_Info[1], QStringLiteral("20281231"));
            EXPECT_EQ(k.d.m_Hardware.m_Info[3], QStringLiteral("ROVER"));
            EXPECT_EQ(k.d.m_Hardware.m_Info[4], QStringLiteral("UHF"));
            EXPECT_EQ(k.d.m_Hardware.m_Battery[0], QStringLiteral("64%"));
        } else {
            EXPECT_EQ(k.d.m_Hardware.m_Info[1], QStringLiteral("20271231"));
            EXPECT_EQ(k.d.m_Hardware.m_Info[3], QStringLiteral("ROVER"));
            EXPECT_EQ(k.d.m_Hardware.m_Info[4], QStringLiteral("UHF"));
        }
        // A recording the receiver runs is never stopped by a connection.
        for (const QByteArray& l : k.fake.lines())
            EXPECT_FALSE(l.contains("record")) << l.constData();
    }
}

TEST(NethraDriver, AReconnectLeavesARunningRecordingAlone)
{
    CGPSConfig config;
    config.WorkingProfile.Model = 0x30200;
    FakeNethra fake;
    fillSetFiveValues(fake);
    fake.rx.start();
    for (int connection = 0; connection < 2; ++connection) {
        Nethra d(&config);
        d.m_DefaultWait = 2;
        d.Port().InactivityCheck = 0;
        ASSERT_EQ(d.Port().Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr), 1);
        EXPECT_EQ(d.OpenSession(), 1);
        EXPECT_EQ(d.ConfigureReceiver(), 1);
        EXPECT_EQ(d.PowerOff(1, 0), 1);
    }
    int outputOff = 0;
    for (const QByteArray& l : fake.lines()) {
        EXPECT_FALSE(l.contains("record")) << l.constData();
        outputOff += l == "#sic,,set,gnss.nmea.all,off" ? 1 : 0;
    }
    EXPECT_EQ(outputOff, 4);
}

TEST(NethraDriver, OutputFollowsTheRateInSetFive)
{
    const Lines stop = {"#sic,,set,gnss.nmea.all,off", "#sic,,set,gnss.psic.sicaat,off", "#sic,,set,gnss.psic.all,off"};
    const struct
    {
        int code;
        QByteArray interval;
    } cases[] = {{1, "1"}, {2, "0.5"}, {4, "0.2"}, {8, "1"}};
    Connected k(0x30200);
    ASSERT_TRUE(k.open());
    ASSERT_EQ(k.d.ConfigureReceiver(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const qsizetype from = k.mark();
        EXPECT_EQ(k.d.SetPositionRate(c.code), 1);
        const QByteArray r = c.interval;
        Lines expected = stop;
        expected << "#sic,,set,gnss.nmea.gga," + r << "#sic,,set,gnss.nmea.gsa," + r << "#sic,,set,gnss.nmea.zda," + r
                 << "#sic,,set,gnss.nmea.gst," + r << "#sic,,set,gnss.psic.sicedp," + r
                 << "#sic,,set,gnss.psic.sicvcv," + r << "#sic,,set,gnss.nmea.gsv,5" << "#sic,,set,gnss.nmea.bpq,10"
                 << "#sic,,set,gnss.psic.sicaat,onchanged";
        EXPECT_EQ(k.since(from), expected);
        EXPECT_EQ(k.d.m_PositionRate.load(), c.code);
    }
    // Refusals count only for the counted commands; all are still sent
    // (a refused one three times).
    k.fake.refuse("#sic,,set,gnss.psic.sicvcv,1");
    qsizetype from = k.mark();
    k.d.m_PositionRate = 1;
    EXPECT_EQ(k.d.StartPositionOutput(), 1);
    EXPECT_EQ(k.since(from).size(), 11);
    k.fake.accept("#sic,,set,gnss.psic.sicvcv,1");
    k.fake.refuse("#sic,,set,gnss.nmea.gsa,1");
    from = k.mark();
    EXPECT_EQ(k.d.StartPositionOutput(), 0);
    EXPECT_EQ(k.since(from).size(), 11);
}

TEST(NethraDriver, OutputOfTheOlderSets)
{
    const struct
    {
        std::uint32_t model;
        Lines start;
    } cases[] = {
        {0x30004, {"#sic,,log,nmea"}},
        {0x30008,
         {"#sic,,log,gga,ontime,1", "#sic,,log,gsa,ontime,1", "#sic,,log,zda,ontime,1", "#sic,,log,gst,ontime,1",
          "#sic,,log,gst,ontime,1", "#sic,,log,gsv,ontime,5", "#sic,,log,bpq,ontime,10", "#sic,,log,bpq,ontime,10"}},
        {0x30100, {"#sic,,log,nmea", "#sic,,set,gnss.psic.sicaat,onchanged"}},
        {0x30080, {"#sic,,log,nmea", "#sic,,set,gnss.psic.sicedp,1", "#sic,,set,gnss.psic.sicvcv,1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        Connected k(c.model);
        ASSERT_TRUE(k.open());
        ASSERT_EQ(k.d.ConfigureReceiver(), 1);
        const qsizetype from = k.mark();
        EXPECT_EQ(k.d.StartPositionOutput(), 1);
        EXPECT_EQ(k.since(from), c.start);
    }
}

TEST(NethraDriver, ConstellationsAreSetAndReadSystemBySystem)
{
    Connected k(0x30200);
    ASSERT_TRUE(k.open());
    ASSERT_EQ(k.d.ConfigureReceiver(), 1);
    qsizetype from = k.mark();
    // QZSS is neither sent nor kept apart from the mask.
    EXPECT_EQ(k.d.SetConstellations(G2SysGps | G2SysGalileo | 256), 1);
    const Lines expected = {
        "#sic,,set,gnss.satellite.track.gps,all",       "#sic,,set,gnss.satellite.enable.gps,all",
        "#sic,,set,gnss.satellite.untrack.glonass,all", "#sic,,set,gnss.satellite.disable.glonass,all",
        "#sic,,set,gnss.satellite.track.galileo,all",   "#sic,,set,gnss.satellite.enable.galileo,all",
        "#sic,,set,gnss.satellite.untrack.bds,all",     "#sic,,set,gnss.satellite.disable.bds,all",
        "#sic,,set,gnss.satellite.untrack.sbas,all",    "#sic,,set,gnss.satellite.disable.sbas,all",
    };
    EXPECT_EQ(k.since(from), expected);
    EXPECT_EQ(k.d.m_Constellations, G2SysGps | G2SysGalileo | 256);

    // One refusal: all ten still go, the mask stays.
    k.fake.refuse("#sic,,set,gnss.satellite.enable.gps,all");
    from = k.mark();
    EXPECT_EQ(k.d.SetConstellations(G2SysGps), 0);
    EXPECT_EQ(k.since(from).size(), 10);
    EXPECT_EQ(k.d.m_Constellations, G2SysGps | G2SysGalileo | 256);

    // An empty value leaves the system out of the mask.
    k.fake.value("gnss.satellite.track.gps", "ALL");
    k.fake.value("gnss.satellite.track.glonass", "");
    k.fake.value("gnss.satellite.track.galileo", "E1|E5");
    k.fake.value("gnss.satellite.track.bds", "ALL");
    k.fake.value("gnss.satellite.track.sbas", "");
    from = k.mark();
    int mask = -1;
    EXPECT_EQ(k.d.GetConstellations(&mask), 1);
    EXPECT_EQ(mask, G2SysGps | G2SysGalileo | G2SysBeidou);
    EXPECT_EQ(k.since(from),
              (Lines{"#sic,,get,gnss.satellite.track.gps", "#sic,,get,gnss.satellite.track.glonass",
                     "#sic,,get,gnss.satellite.track.galileo", "#sic,,get,gnss.satellite.track.bds",
                     "#sic,,get,gnss.satellite.track.sbas"}));
}

TEST(NethraDriver, AReferenceSendsAZeroAntennaHeight)
{
    driverServices().instrumentType = [] { return 16; };
    Connected k(0x30200);
    ASSERT_TRUE(k.open());
    ASSERT_EQ(k.d.ConfigureReceiver(), 1);
    driverServices().instrumentType = nullptr;
    EXPECT_TRUE(k.fake.lines().contains("#sic,,set,antenna.measurement.height,0"));
    EXPECT_FALSE(k.fake.lines().contains("#sic,,set,antenna.measurement.height,1523"));
}

TEST(NethraDriver, ARefusedElevationMaskFailsTheConfiguration)
{
    Connected k(0x30200);
    k.fake.refuse("#sic,,set,gnss.cutangle,12");
    ASSERT_TRUE(k.open());
    EXPECT_EQ(k.d.ConfigureReceiver(), 0);
    EXPECT_EQ(k.d.m_ElevationMask, 7);
    // The rest of the set-up still ran and the watch is back on.
    EXPECT_TRUE(k.fake.lines().contains("#sic,,set,gnss.psic.all,off"));
    EXPECT_EQ(k.d.Port().InactivityCheck.load(), 1);
}

// A model outside the groups whose receiver refuses version 2.0 has no
// command set: nothing is sent afterwards, and nothing reports success.
TEST(NethraDriver, WithoutACommandSetNothingIsSentOrDone)
{
    Connected k(0x30800);
    k.fake.refuse("#sic,,set,device.sic_version,sic_2.0");
    ASSERT_TRUE(k.open());
    EXPECT_EQ(k.d.ConfigureReceiver(), 0);
    EXPECT_EQ(k.d.CommandSet(), 0);
    EXPECT_EQ(k.d.Port().InactivityCheck.load(), 1);
    int mask = -1;
    EXPECT_EQ(k.d.StartPositionOutput(), 0);
    EXPECT_EQ(k.d.StopOutput(), 0);
    EXPECT_EQ(k.d.SetAntenna(), 0);
    EXPECT_EQ(k.d.SetElevationMask(), 0);
    EXPECT_EQ(k.d.RequestReceiverInfo(), 0);
    EXPECT_EQ(k.d.SetConstellations(G2SysGps), 0);
    EXPECT_EQ(k.d.GetConstellations(&mask), 0);
    EXPECT_EQ(mask, 0);
    EXPECT_EQ(k.d.PowerOff(1, 0), 0);
    EXPECT_EQ(k.d.PowerOff(0, 0), 1);
    EXPECT_EQ(k.fake.lines(), (Lines{"#sic,,set,device.sic_version,sic_2.0"}));
}

TEST(NethraDriver, SendingAndItsLimits)
{
    Connected k(0x30200);
    ASSERT_TRUE(k.open());
    // A command with no room for its line end is not sent.
    const QByteArray head = "#sic,,set,device.record.pointname,";
    const QByteArray tooLong = head + QByteArray(1997 - head.size() + 1, 'a');
    EXPECT_EQ(k.d.SendSicCommand(tooLong, -1, 1, 1000), kNoReply);
    // Without a wait the answer is not waited for.
    EXPECT_EQ(k.d.SendSicCommand("#sic,,set,gnss.cutangle,5", 0, 1, 1000), kNoReply);
    const QByteArray longest = head + QByteArray(1997 - head.size(), 'a');
    EXPECT_EQ(k.d.SendSicCommand(longest, -1, 1, 1000), kAccepted);
    EXPECT_EQ(k.fake.lines(), (Lines{"#sic,,set,gnss.cutangle,5", longest}));
    // The session falls back to device.info and fails when neither answers.
    k.fake.refuse("#sic,,log,gpxxx");
    k.fake.refuse("#sic,,get,device.info");
    k.fake.value("device.info", "");
    EXPECT_EQ(k.d.OpenSession(), 0);
}

TEST(NethraDriver, TheFactoryMakesItForItsModels)
{
    G2RegisterKeyValueDrivers();
    const struct
    {
        std::uint32_t model;
        bool nethra;
    } cases[] = {{0x30004, true}, {0x30200, true},  {0x31000, true},  {0x80280001, true},
                 {0x30010, false}, {0x30001, false}, {0x80030001, false}};
    for (const auto& c : cases) {
        std::unique_ptr<G2Base> d(G2MakeDriver(G2ChooseDriverClass(c.model).className));
        const G2Nethra* n = dynamic_cast<G2Nethra*>(d.get());
        EXPECT_EQ(n != nullptr, c.nethra) << std::hex << c.model;
        if (!n)
            continue;
        // Until configured: no command set, one position a second, five systems.
        EXPECT_EQ(n->CommandSet(), 0);
        EXPECT_EQ(n->m_PositionRate.load(), 1);
        EXPECT_EQ(n->m_SupportedSystems, 0x7C);
        EXPECT_TRUE(n->m_LastZdaDate.isEmpty());
    }
    G2UnregisterDriverClass(QStringLiteral("G2Nethra"));
}
