// Both Hemisphere drivers against a receiver scripted on a pseudo-terminal:
// the command lines of each operation in order, by class and model, and what
// their verdicts make of the results.

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>

#include <functional>

#include "HemisphereTestSupport.h"
#include "gnss/core/G2DriverFactory.h"
#include "gnss/drivers/other/OtherDrivers.h"
#include "support/Rtklib.h"

using namespace hemisphere;

namespace {

// Model numbers handed to Bench or straight to the config. The factory test expects the second
// class for the five of them it makes, while 0x40001, written out where needed, stands for the
// first class. kOther is the plain case with no relay, Atlas or multi-constellation lines of its
// own.
constexpr std::uint32_t kRelay = 0x40004, kAtlas = 0x40008, kAtlasLike = 0x80080020, kLinkInfo = 0x80220001,
                        kMulti = 0x80400040, kOther = 0x80400001;

// Shutdown runs in this destructor, before the base destructors, so the driver stops while the
// object is still whole. Tests declare the driver after its Bench, so it also goes first, while
// the scripted receiver and its pseudo-terminal still exist.
class Driver1 : public G2Hemisphere
{
public:
    using G2Hemisphere::G2Hemisphere;
    ~Driver1() override { Shutdown(); }
};

class Driver2 : public G2Hemisphere2
{
public:
    using G2Hemisphere2::G2Hemisphere2;
    ~Driver2() override { Shutdown(); }
};

// Replaces the instrument type service, which is global state, for one scope. The destructor puts
// the services back even when a failed ASSERT returns early, so one case cannot leak its
// instrument into the next.
struct ServicesGuard
{
    // A copy, not a reference: member initialisation runs before the constructor body, so this
    // holds the services as they were before the override.
    G2DriverServices saved = driverServices();
    // The instrument is captured by value, because the lambda outlives the constructor's
    // parameter.
    explicit ServicesGuard(int instrument) { driverServices().instrumentType = [instrument] { return instrument; }; }
    ~ServicesGuard() { driverServices() = saved; }
};

// What the first class sends to start its output, compared in this exact order. It begins with
// "$JOFF", so operations that restart the output send that line a second time after their own.
const Lines kOutput1 = {"$JOFF",         "$JASC,D1,1",    "$JASC,GPZDA,1", "$JASC,GPGSA,1",
                        "$JASC,GPGSV,1", "$JASC,GPVTG,1", "$JASC,GPGST,1", "$JASC,GPGGA,1"};

} // namespace

// Runs each operation on a fresh Bench and driver, so output switched on in one case cannot change
// the lines of the next.
TEST(HemisphereSession, FirstClassOperationsSendTheirLines)
{
    struct Case
    {
        const char* name;
        std::function<int(Driver1&)> run;
        int result;
        Lines lines;
    };
    // The 12 in "$JMASK,12" is the elevation Bench puts in the profile. Rows with result 1 and no
    // lines show that an operation can succeed without asking anything, which the result alone
    // would not tell. 60 and 61 pin both sides of the mask limit.
    const Case cases[] = {
        {"open", [](Driver1& d) { return d.OpenSession(); }, 1, {"$JOFF"}},
        {"configure", [](Driver1& d) { return d.ConfigureReceiver(); }, 1, {"$JMASK,12", "$JNP,7"}},
        {"output", [](Driver1& d) { return d.StartPositionOutput(); }, 1, kOutput1},
        {"receiver info", [](Driver1& d) { return d.RequestReceiverInfo(); }, 1,
         Lines{"$JOFF", "$JI", "$JT"} + kOutput1},
        {"reference info while output is off: nothing asked", [](Driver1& d) { return d.RequestReferenceInfo(); }, 1,
         {}},
        {"power off with the output stopped", [](Driver1& d) { return d.PowerOff(1, 0); }, 1, {"$JOFF"}},
        {"power off leaving the output", [](Driver1& d) { return d.PowerOff(0, 0); }, 1, {}},
        {"a mask over 60 is not sent", [](Driver1& d) { return d.SendElevationMask(61); }, 0, {}},
        {"a mask of 60 is", [](Driver1& d) { return d.SendElevationMask(60); }, 1, {"$JMASK,60"}},
    };
    for (const Case& c : cases) {
        Bench b(0x40001);
        Driver1 d(&b.config);
        // Bench opens the port directly, not through OpenSession, so no "$JOFF" from opening gets
        // mixed with the lines of the operation.
        ASSERT_TRUE(b.open(d, Framing::TextLines));
        EXPECT_EQ(c.run(d), c.result) << c.name;
        // A waited command after it: every line before it has arrived.
        b.hemisphere.set("$JSYNC", "$>");
        d.SendCommandLine("$JASC,SYNC", 0, 2, 1, 0);
        ASSERT_TRUE(b.synced()) << c.name;
        Lines sent = b.lines();
        // removeLast needs a non-empty list. The line it drops is the sync command, which belongs
        // to the test and not to the operation.
        ASSERT_FALSE(sent.isEmpty());
        sent.removeLast();
        EXPECT_EQ(sent, c.lines) << c.name;
    }
}

// With the output running, the query has to stop it, ask, and start it again. The test checks both
// the line order and that the driver's state ends as it began.
TEST(HemisphereSession, FirstClassQueriesTheReferenceOnlyWhileOutputRuns)
{
    Bench b(0x40001);
    b.hemisphere.replies["$JOMS"] = "$>JOMS,VBS,x,x,x,x,12/31/2009";
    Driver1 d(&b.config);
    ASSERT_TRUE(b.open(d, Framing::TextLines));
    ASSERT_EQ(d.StartPositionOutput(), 1);
    EXPECT_EQ(d.IsOutputOn(), 1);
    // Marks where the lines of StartPositionOutput end, so mid(before) compares just those the
    // query adds.
    const qsizetype before = b.lines().size();
    EXPECT_EQ(d.RequestLBandStatus(), 1);
    // Twelve lines: a "$JOFF" to quiet the output, three queries, then the eight of kOutput1 with
    // its own "$JOFF".
    EXPECT_EQ(b.lines().mid(before), (Lines{"$JOFF", "$JI", "$JFREQ", "$JOMS"} + kOutput1));
    EXPECT_EQ(d.IsOutputOn(), 1);
    G2Data p;
    d.GetData(p);
    // The scripted "$JOMS" reply has VBS as its first field and the date as month/day/year, so
    // 12/31/2009 must come out as 2009-12-31.
    EXPECT_EQ(p.m_LBand.m_Subscription2, QStringLiteral("VBS"));
    EXPECT_EQ(p.m_LBand.m_Expiry2.Format("yyyy-MM-dd"), QStringLiteral("2009-12-31"));
    EXPECT_EQ(d.m_Hardware.m_Info[0], QStringLiteral("810884"));
}

// Checks the lines ConfigureReceiver sends and also what it leaves in the driver and in the
// config's current model.
TEST(HemisphereSession, SecondClassConfigurationFollowsTheModel)
{
    // Shared by the rows: the port query and the elevation mask come first, and the relay module's
    // own lines go between these and the common ones.
    const Lines head = {"$JSHOW,THISPORT", "$JMASK,12"};
    const Lines common = {"$JNP,7", "$JRTK,12,1", "$JAGE,300"};
    struct Case
    {
        const char* name;
        std::uint32_t model;
        int instrument;
        const char* port;
        Lines lines;
        // Expected m_AdditionalSystems and m_Constellations after configuring.
        int offered, mask;
        // Expected masks in CurrentModel, which start at 0xFF and 0x6. With Atlas on port A, 0x6
        // loses bit 1 and becomes 0x4; on port B it loses bit 2 and becomes 0x2. The port B row,
        // which also uses instrument 16, clears bit 0 of the formats, giving 0xFE. The other rows
        // leave both masks alone.
        std::uint32_t formats, serialPorts;
    };
    const Case cases[] = {
        {"relay module", kRelay, 4, "PORTA",
         head + Lines{"$JRELAY,PORTC,$POWERSTATE,GSM,OFF", "$JRELAY,PORTC,$POWERSTATE,UHFRADIO,OFF",
                      "$JRELAY,PORTC,$GSM,MOUNTSELECT,MANUAL",
                      "$JRELAY,PORTC,$JAUTOUPGRADE,OFF"} +
             common + Lines{"$JMODE,GPSONLY,NO"},
         8, 8, 0xFF, 0x6},
        {"Atlas on port A", kAtlas, 4, "PORTA",
         head + common + Lines{"$JMODE,GPSONLY,NO", "$JDIFFX,INCLUDE,ATLAS"}, 8, 8, 0xFF, 0x4},
        {"Atlas on port B, reference", kAtlas, 16, "PORTB",
         head + common + Lines{"$JMODE,GPSONLY,NO", "$JDIFFX,INCLUDE,ATLAS"}, 8, 8, 0xFE, 0x2},
        {"multi-constellation", kMulti, 4, "PORTA",
         head + common + Lines{"$JDIFFX,INCLUDE", "$JFREQ,AUTO", "$JDISNAVMODE,PHOENIX"}, 124, 0, 0xFF, 0x6},
        {"other model", kLinkInfo, 4, "PORTA", head + common + Lines{"$JMODE,GPSONLY,NO"}, 8, 8, 0xFF, 0x6},
    };
    for (const Case& c : cases) {
        Bench b(c.model);
        // Must be set before ConfigureReceiver, which asks "$JSHOW,THISPORT" and keeps the answer
        // as ControllerPort.
        b.hemisphere.port = c.port;
        // Starts with the bits set, so that a cleared bit shows and an untouched mask can be told
        // from one never filled.
        b.config.CurrentModel.CorrectionFormats = 0xFF;
        b.config.CurrentModel.SerialLinkPorts = 0x6;
        // Declared before the driver, so the instrument override lasts until the driver is gone.
        const ServicesGuard services(c.instrument);
        Driver2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        EXPECT_EQ(d.ConfigureReceiver(), 1) << c.name;
        EXPECT_EQ(b.lines(), c.lines) << c.name;
        EXPECT_EQ(d.ControllerPort(), QLatin1String(c.port)) << c.name;
        EXPECT_EQ(d.m_AdditionalSystems, c.offered) << c.name;
        EXPECT_EQ(d.m_Constellations, c.mask) << c.name;
        EXPECT_EQ(d.m_ElevationMask, 12) << c.name;
        EXPECT_EQ(b.config.CurrentModel.CorrectionFormats, c.formats) << c.name;
        EXPECT_EQ(b.config.CurrentModel.SerialLinkPorts, c.serialPorts) << c.name;
        // Bench::open sets this to 0, so a 1 here comes from configuring.
        EXPECT_EQ(d.Port().InactivityCheck.load(), 1) << c.name;
        if (c.model == kMulti)
            EXPECT_EQ(d.AtlasIncluded(), 1);
    }
}

// Compares the start lines apart from the cyclic "$JRTK,17", whose number depends on timing. For
// that query the test asks just whether it ran.
TEST(HemisphereSession, SecondClassOutputFollowsTheModelAndLink)
{
    const Lines allGsv = {"$JASC,GPGSV,1", "$JASC,GLGSV,1", "$JASC,GAGSV,1", "$JASC,GBGSV,1"};
    struct Case
    {
        const char* name;
        std::uint32_t model;
        // The correction mode in the profile. On the relay module, 32 adds "$JASC,D1,1" and the
        // RTKSTAT line that link 1 leaves out.
        int link;
        Lines lines;
        // Whether the model runs the cyclic query: both Atlas rows expect none, the others at
        // least one.
        bool cycle;
    };
    const Case cases[] = {
        {"relay module, L-band", kRelay, 32,
         {"$JASC,D1,1", "$JASC,PSAT,RTKSTAT,1", "$JBIN,1,1", "$JASC,GPGST,1", "$JASC,GPGGA,1", "$JASC,GNGSA,1"},
         true},
        {"relay module, no link", kRelay, 1, {"$JBIN,1,1", "$JASC,GPGST,1", "$JASC,GPGGA,1", "$JASC,GNGSA,1"}, true},
        {"Atlas", kAtlas, 4,
         {"$JASC,PSAT,RTKSTAT,1", "$JBIN,1,1", "$JASC,GPGGA,1", "$JASC,GPGST,1", "$JASC,GNGSA,1", "$JASC,GPGSV,1",
          "$JASC,GLGSV,1"},
         false},
        {"as Atlas", kAtlasLike, 4,
         {"$JASC,PSAT,RTKSTAT,1", "$JBIN,1,1", "$JASC,GPGGA,1", "$JASC,GPGST,1", "$JASC,GNGSA,1", "$JASC,GPGSV,1",
          "$JASC,GLGSV,1"},
         false},
        {"other model", kOther, 4,
         Lines{"$JASC,PSAT,RTKSTAT,1", "$JBIN,1,1", "$JASC,D1,1", "$JASC,GPGGA,1", "$JASC,GPGST,1", "$JASC,GNGSA,1"} +
             allGsv,
         true},
    };
    for (const Case& c : cases) {
        Bench b(c.model, c.link);
        Driver2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        EXPECT_EQ(d.StartPositionOutput(), 1) << c.name;
        if (c.cycle) {
            // The cyclic query runs until the output stops; its reply keeps
            // the receiver's own base position.
            const std::uint32_t t0 = G2DataSatelliteList::TickCount();
            // The latitude stays 0 until a reply has been parsed. The wait gives up after 10000
            // ticks, so a missing reply fails the checks below instead of hanging the test.
            while (d.LocalBase().m_Lat == 0 && G2DataSatelliteList::TickCount() - t0 < 10000)
                std::this_thread::yield();
            EXPECT_NEAR(d.LocalBase().m_Lat, 35.872934, 1e-9) << c.name;
            EXPECT_NEAR(d.LocalBase().m_Height, 1009.479, 1e-9) << c.name;
        }
        EXPECT_EQ(d.StopOutput(), 1);
        // Asks for the cycle lines too, since they are counted here and must not follow "$JOFF".
        Lines sent = b.lines(true);
        ASSERT_EQ(sent.takeLast(), "$JOFF") << c.name;
        // Counted before removeAll takes them out; what remains must match the start lines
        // exactly.
        const qsizetype cycles = sent.count("$JRTK,17");
        EXPECT_EQ(cycles > 0, c.cycle) << c.name;
        sent.removeAll("$JRTK,17");
        EXPECT_EQ(sent, c.lines) << c.name;
        // Stopped: no query after "$JOFF".
        EXPECT_EQ(b.lines(true).last(), "$JOFF");
    }
}

// Covers results as well as lines: a refused command usually turns the result to 0, but the
// operation may still send the rest of its lines.
TEST(HemisphereSession, SecondClassOperationsAndTheirVerdicts)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        int link;
        QMap<QByteArray, QByteArray> replies;
        // Null marks the case whose two "$JOFF" replies differ. A map holds one reply per command,
        // so the loop scripts that case separately.
        std::function<int(Driver2&)> run;
        int result;
        Lines lines;
    };
    const QByteArray refused = "$>Unknown Command:";
    // Points easy to miss in the rows: receiver info goes on to "$JK,SHOW" after "$JT" is refused,
    // yet returns 0. SetHighPrecisionStaticInit takes 0 for YES and 1 for NO, and "$>JHP MISSING
    // L2" counts as a refusal too. RTK reset picks its command by link, 32 giving
    // "$JHP,RESET,ENGINE". A mask of 61 returns 1 here, where the first class returns 0. Satellite
    // info on the relay model ends with the same four lines that start its output on link 1.
    const Case cases[] = {
        {"open: the first $JOFF accepted", kOther, 1, {}, [](Driver2& d) { return d.OpenSession(); }, 1, {"$JOFF"}},
        {"open: only the second accepted", kOther, 1, {}, nullptr, 1, {"$JOFF", "$JOFF"}},
        {"open: neither accepted", kOther, 1, {{"$JOFF", refused}}, [](Driver2& d) { return d.OpenSession(); }, 0,
         {"$JOFF", "$JOFF"}},
        {"receiver info", kOther, 1, {}, [](Driver2& d) { return d.RequestReceiverInfo(); }, 1,
         {"$JI", "$JT", "$JK,SHOW"}},
        {"receiver info with one refused", kOther, 1, {{"$JT", refused}},
         [](Driver2& d) { return d.RequestReceiverInfo(); }, 0, {"$JI", "$JT", "$JK,SHOW"}},
        {"reference info off L-band", kOther, 4, {}, [](Driver2& d) { return d.RequestReferenceInfo(); }, 1, {}},
        {"L-band status", kOther, 32,
         {{"$JLBEAM", "$>JLBEAM,Sent 1545.9850 Used 1545.9850 Baud 1200 (AUTO)"},
          {"$JOMS", "$>JOMS,OmniSTAR,HP,VBS,x,01/02/2027,03/04/2028,90061,0,x,AB"}},
         [](Driver2& d) { return d.RequestLBandStatus(); }, 1, {"$JLBEAM", "$JI", "$JOMS"}},
        {"satellite info on the relay model", kRelay, 1, {}, [](Driver2& d) { return d.RequestSatelliteInfo(); }, 1,
         {"$JOFF", "$JASC,GPGSV,1", "$JASC,GLGSV,1", "$JASC,GPGSV,0", "$JASC,GLGSV,0", "$JBIN,1,1", "$JASC,GPGST,1",
          "$JASC,GPGGA,1", "$JASC,GNGSA,1"}},
        {"satellite info elsewhere", kOther, 1, {}, [](Driver2& d) { return d.RequestSatelliteInfo(); }, 1, {}},
        {"baud", kOther, 1, {}, [](Driver2& d) { return d.SetPortBaudRate(115200); }, 1, {"$JBAUD,115200"}},
        {"static init on", kOther, 1, {}, [](Driver2& d) { return d.SetHighPrecisionStaticInit(0); }, 1,
         {"$JHP,STATIC,YES"}},
        {"static init refused", kOther, 1, {{"$JHP,STATIC,NO", "$>JHP MISSING L2"}},
         [](Driver2& d) { return d.SetHighPrecisionStaticInit(1); }, 0, {"$JHP,STATIC,NO"}},
        {"RTK reset", kOther, 1, {}, [](Driver2& d) { return d.ResetRtk(); }, 1, {"$JRTK,12,FLUSH"}},
        {"RTK reset on L-band", kOther, 32, {}, [](Driver2& d) { return d.ResetRtk(); }, 1, {"$JHP,RESET,ENGINE"}},
        {"Atlas off", kOther, 1, {}, [](Driver2& d) { return d.SetLBandConfig(); }, 1, {"$JDIFFX,EXCLUDE,ATLAS"}},
        {"mask over 60: nothing, and done", kOther, 1, {}, [](Driver2& d) { return d.SendElevationMask(61); }, 1, {}},
        {"mask refused", kOther, 1, {{"$JMASK,60", refused}}, [](Driver2& d) { return d.SendElevationMask(60); }, 0,
         {"$JMASK,60"}},
        {"power off", kOther, 1, {}, [](Driver2& d) { return d.PowerOff(1, 1); }, 1, {"$JOFF"}},
    };
    for (const Case& c : cases) {
        Bench b(c.model, c.link);
        b.hemisphere.replies = c.replies;
        Driver2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        if (c.run) {
            EXPECT_EQ(c.run(d), c.result) << c.name;
        } else {
            // Replies in order: the first "$JOFF" is refused and the second accepted, so
            // OpenSession must try again and return 1.
            b.rx.script("$JOFF", {refused, "$>"});
            EXPECT_EQ(d.OpenSession(), c.result) << c.name;
        }
        b.hemisphere.set("$JSYNC", "$>");
        d.SendCommandLine("$JASC,SYNC", 0, 2, 1, 0);
        ASSERT_TRUE(b.synced()) << c.name;
        Lines sent = b.lines();
        sent.removeLast();
        EXPECT_EQ(sent, c.lines) << c.name;
    }
}

// The kept mask must follow what the receiver accepted, not what was asked for. Each block has its
// own Bench, so replies and masks do not carry over.
TEST(HemisphereSession, ConstellationsChangeOnlyWhereTheReceiverAccepted)
{
    const Lines allOff = {"$JPRN,EXCLUDE,GPS,ALL", "$JPRN,EXCLUDE,GLO,ALL", "$JPRN,EXCLUDE,GAL,ALL",
                          "$JPRN,EXCLUDE,BDS,ALL", "$JDIFFX,EXCLUDE,SBAS"};
    {
        Bench b(kMulti);
        Driver2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        // Starts with systems set, so that reaching 0 proves the mask was changed.
        d.m_Constellations = 124;
        EXPECT_EQ(d.SetConstellations(0), 1);
        EXPECT_EQ(b.lines(), allOff);
        EXPECT_EQ(d.m_Constellations, 0);
    }
    {
        // GLONASS refused: the receiver still tracks it, and so says the mask.
        Bench b(kMulti);
        b.hemisphere.replies["$JPRN,EXCLUDE,GLO,ALL"] = "$>Unknown Command: JPRN";
        Driver2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        d.m_Constellations = 124;
        // One refusal makes the result 0, but the remaining exclusions are still sent, as the full
        // line list shows.
        EXPECT_EQ(d.SetConstellations(0), 0);
        EXPECT_EQ(b.lines(), allOff);
        EXPECT_EQ(d.m_Constellations, int(G2SysGlonass));
    }
    {
        // This model has a single GPS-only switch instead of one line per system. GPS with GLONASS
        // sends NO and is accepted; GPS alone sends YES and is refused, so the mask keeps both
        // bits.
        Bench b(kOther);
        b.hemisphere.replies["$JMODE,GPSONLY,YES"] = "$>Unknown Command:";
        Driver2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        EXPECT_EQ(d.SetConstellations(G2SysGps | G2SysGlonass), 1);
        EXPECT_EQ(d.m_Constellations, int(G2SysGps | G2SysGlonass));
        EXPECT_EQ(d.SetConstellations(G2SysGps), 0);
        EXPECT_EQ(d.m_Constellations, int(G2SysGps | G2SysGlonass));
        EXPECT_EQ(b.lines(), (Lines{"$JMODE,GPSONLY,NO", "$JMODE,GPSONLY,YES"}));
    }
    {
        // The reported mask replaces the kept one.
        Bench b(kMulti);
        Driver2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        // Galileo is absent from the expected answer, so its bit would survive if the reported
        // mask were merged into the kept one.
        d.m_Constellations = G2SysGalileo;
        // Starts at -1 so that an output left unwritten cannot pass for a mask.
        int systems = -1;
        EXPECT_EQ(d.GetConstellations(&systems), 1);
        EXPECT_EQ(systems, int(G2SysGps | G2SysGlonass | G2SysBeidou | G2SysSbas));
        EXPECT_EQ(d.AtlasIncluded(), 1);
        EXPECT_EQ(b.lines(), (Lines{"$JPRN,EXCLUDE", "$JDIFFX,INCLUDE"}));
    }
}

// The seed height is raised by the antenna height in the line sent, while the caller's structure
// stays as it was.
TEST(HemisphereSession, SeedingRaisesACopyByTheAntennaHeight)
{
    Bench b(kOther);
    b.config.WorkingProfile.Antenna.Model = 175;
    b.config.WorkingProfile.Antenna.Height = 1.8;
    const double antenna = b.config.GetAntennaHeight(1);
    // Makes sure the raise is large enough to show in the three decimals of the line; with 0 the
    // test would prove nothing.
    ASSERT_GT(antenna, 1.0);
    Driver2 d(&b.config);
    ASSERT_TRUE(b.open(d, Framing::DollarBin));
    G2DataPosGeod seed;
    seed.m_Lat = 35.872934655;
    seed.m_Lon = -138.389812890;
    seed.m_Height = 990.25;
    EXPECT_EQ(d.SetSeedPosition(&seed), 1);
    // Sent twice on purpose: if the first call raised the caller's seed, the second line would
    // carry the antenna height twice.
    EXPECT_EQ(d.SetSeedPosition(&seed), 1);
    EXPECT_EQ(seed.m_Height, 990.25);
    // Latitude and longitude go out with nine decimals, trailing zero kept, and the height with
    // three. An antenna height of 2 would turn 990.25 into 992.250.
    const QByteArray line = "$JHP,SEED,35.872934655,-138.389812890," + QByteArray::number(990.25 + antenna, 'f', 3);
    EXPECT_EQ(b.lines(), (Lines{line, line}));
    // A null seed is refused with 0.
    EXPECT_EQ(d.SetSeedPosition(nullptr), 0);
}

TEST(HemisphereSession, LinkInfoRowsAndCorrectionBytes)
{
    struct Case
    {
        std::uint32_t model;
        int instrument;
        unsigned first, second;
    };
    // Instrument 16 gives 0 from both classes, even for kRelay, which gives 0x34 and 0x77 under
    // instrument 4. The first class does not vary with the model here; the second drops bit 0x40
    // for kAtlas and kMulti, 0x77 becoming 0x37.
    const Case cases[] = {
        {kRelay, 4, 0x34, 0x77}, {kLinkInfo, 4, 0x34, 0x77}, {kAtlas, 4, 0x34, 0x37},
        {kMulti, 4, 0x34, 0x37}, {kRelay, 16, 0, 0},         {kOther, 16, 0, 0},
    };
    for (const Case& c : cases) {
        CGPSConfig config;
        config.WorkingProfile.Model = c.model;
        const ServicesGuard services(c.instrument);
        // These parsers need no Bench: the fields come from the model and the instrument, without
        // an open port.
        Parser<G2Hemisphere> one(&config);
        Parser<G2Hemisphere2> two(&config);
        EXPECT_EQ(one.GetLinkInfoFields(), c.first) << std::hex << c.model;
        EXPECT_EQ(two.GetLinkInfoFields(), c.second) << std::hex << c.model;
    }

    Bench b(kOther);
    Driver2 d(&b.config);
    ASSERT_TRUE(b.open(d, Framing::DollarBin));
    // An empty or null block returns 0 and must write nothing, which the exact byte comparison at
    // the end confirms.
    EXPECT_EQ(d.SendCorrectionData("RTCM", 0), 0);
    EXPECT_EQ(d.SendCorrectionData(nullptr, 4), 0);
    EXPECT_EQ(d.SendCorrectionData("RTCM", 4), 1);
    d.SendCommandLine("$JASC,SYNC", 0, 2, 1, 0);
    // The bytes alone, no line end of their own before the next command.
    ASSERT_TRUE(qvtest::WaitUntil([&] { return b.rx.bytesReceived().endsWith("$JASC,SYNC\r\n"); }, 5000));
    EXPECT_EQ(b.rx.bytesReceived(), "RTCM$JASC,SYNC\r\n");
}

// The internet link hands the corrections over in chunks cut anywhere: two
// recorded RTCM 3 frames cut at every offset reach the receiver as they were,
// and convbin reads each of them every time.
TEST(HemisphereSession, CorrectionsCutAtEveryOffsetPassByteForByte)
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/GMSD7_20121014.rtcm3")));
    if (!f.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "the shared receiver logs are missing";
    const QByteArray file = f.readAll();
    // A 1117 message of 93 bytes and a 1019 ephemeris of 67.
    const QByteArray sample = file.mid(605, 93) + file.mid(1005, 67);
    // 0xD3 is the RTCM 3 preamble. Finding it at 0 and 93 shows that both slices start on a frame.
    // The cast is needed because char may be signed.
    ASSERT_EQ(quint8(sample.at(0)), 0xD3);
    ASSERT_EQ(quint8(sample.at(93)), 0xD3);
    Bench b(kOther);
    Driver2 d(&b.config);
    ASSERT_TRUE(b.open(d, Framing::DollarBin));
    QByteArray expected;
    // The sample is 160 bytes, so the cut runs from 1 to 159 and neither part is ever empty;
    // SendCorrectionData would answer an empty part with 0.
    for (qsizetype cut = 1; cut < sample.size(); ++cut) {
        ASSERT_EQ(d.SendCorrectionData(sample.constData(), int(cut)), 1);
        ASSERT_EQ(d.SendCorrectionData(sample.constData() + cut, int(sample.size() - cut)), 1);
        expected += sample;
    }
    // Waits for at least 159 times 160, or 25440, bytes. With >= a surplus also ends the wait, and
    // the size check then reports it.
    ASSERT_TRUE(qvtest::WaitUntil([&] { return b.rx.bytesReceived().size() >= expected.size(); }, 10000));
    const QByteArray got = b.rx.bytesReceived();
    EXPECT_EQ(got.size(), expected.size());
    // Compared inside EXPECT_TRUE so that a failure does not print both long buffers.
    EXPECT_TRUE(got == expected);
    // Skipped this late so that the byte checks above still run where convbin is not installed.
    if (QStandardPaths::findExecutable(QStringLiteral("convbin")).isEmpty())
        GTEST_SKIP() << "convbin is missing";
    // One copy of the sample per cut, so each message type must be counted 159 times.
    const int times = int(sample.size() - 1);
    EXPECT_EQ(rtklib::convbinTypes(got, QStringLiteral("rtcm3")), (QMap<int, int>{{1019, times}, {1117, times}}));
}

// Checks the path from model number to class name to driver object.
TEST(HemisphereSession, TheFactoryMakesBothClasses)
{
    // Registration comes first, so that the class names chosen below can be made into drivers.
    G2RegisterOtherDrivers();
    struct Case
    {
        std::uint32_t model;
        bool second;
    };
    for (const Case& c : {Case{0x40001, false}, Case{kRelay, true}, Case{kAtlas, true}, Case{kAtlasLike, true},
                          Case{kLinkInfo, true}, Case{kMulti, true}, Case{0x80400002, true}, Case{0x80400008, true}}) {
        std::unique_ptr<G2Base> d(G2MakeDriver(G2ChooseDriverClass(c.model).className));
        ASSERT_TRUE(d) << std::hex << c.model;
        // Both casts are checked, so a driver that was neither class, or both at once, would fail.
        EXPECT_EQ(dynamic_cast<G2Hemisphere2*>(d.get()) != nullptr, c.second) << std::hex << c.model;
        EXPECT_EQ(dynamic_cast<G2Hemisphere*>(d.get()) != nullptr, !c.second) << std::hex << c.model;
        // These are the plain driver classes, without the test subclasses whose destructors call
        // Shutdown, so it is called here before the pointer deletes the driver.
        d->Shutdown();
    }
}
