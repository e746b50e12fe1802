// The newer Tolvane driver's operations against a scripted receiver on a
// pseudo-terminal: the sentences each operation sends for a model and a
// profile, what refused or silent answers do, and the values read back.

#include <gtest/gtest.h>

#include <cmath>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/G2Antenna.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/sentence/G2Tolvane2.h"
#include "platform/io/SerialPort.h"
#include "tools/base/QVBaseApp.h"
#include "ui/units/CSurveyUtility.h"
#include "Tolvane2Bench.h"

namespace {

using namespace tolvanetest;

TEST(Tolvane2Session, PositionOutputByModelAndRate)
{
    // One row runs a driver for one model and starting rate. The second field of the timed
    // sentences carries an interval number, not the rate: 1 Hz gives 4, 2 Hz gives 3 and 4 Hz
    // gives 2. The model picks the set: 0x101000 gets GSA and VTG next to a longer POS, while the
    // other two models start with TPV.
    struct Case
    {
        std::uint32_t model;
        int rate;
        Lines expected;
        // The rate the driver holds after the start. It differs from the requested one in the last
        // row, where 3 has no interval number: the driver sends 4 and writes 1 back to
        // m_PositionRate.
        int rateAfter;
    };
    const Case cases[] = {
        {0x101000, 1, {"$PTVQQ,POS,0,4,10,449", "$PTVQQ,GSA,0,4", "$PTVQQ,VTG,0,4", "$PTVQQ,ZDA,0,4",
                        "$PTVQQ,RTD,0,4", "$PTVQQ,MSG,0,201,0"}, 1},
        {0x101000, 4, {"$PTVQQ,POS,0,2,10,449", "$PTVQQ,GSA,0,2", "$PTVQQ,VTG,0,2", "$PTVQQ,ZDA,0,2",
                        "$PTVQQ,RTD,0,2", "$PTVQQ,MSG,0,201,0"}, 4},
        {0x100100, 2, {"$PTVQQ,TPV,0,3,0", "$PTVQQ,POS,0,3,5", "$PTVQQ,ZDA,0,3", "$PTVQQ,RTD,0,3",
                        "$PTVQQ,MSG,0,201,0"}, 2},
        // A code the receiver has no interval for falls back to 1 Hz.
        {0x80010002, 3, {"$PTVQQ,TPV,0,4,0", "$PTVQQ,POS,0,4,5", "$PTVQQ,ZDA,0,4", "$PTVQQ,RTD,0,4",
                          "$PTVQQ,MSG,0,201,0"}, 1},
    };
    Bench b;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        b.config.WorkingProfile.Model = c.model;
        Tolvane d(&b.config);
        ASSERT_TRUE(b.open(d));
        d.m_PositionRate = c.rate;
        EXPECT_EQ(d.StartPositionOutput(), 1);
        EXPECT_EQ(text(b.rx.sent()), text(c.expected));
        EXPECT_EQ(d.m_PositionRate.load(), c.rateAfter);
        // The rate change stops and restarts the output with the new interval.
        EXPECT_EQ(d.SetPositionRate(4), 1);
        // sent() hands over what arrived since the previous call, so this list begins with the
        // stop pair and holds nothing from the first start.
        const Lines again = b.rx.sent();
        // The size is asserted before again[2] is read, because indexing past the end of the list
        // is not allowed.
        ASSERT_GE(again.size(), 3);
        EXPECT_EQ(again.mid(0, 2), (Lines{"$PTVQS,STP,0,0", "$PTVQQ,MSG,0,201,0"}));
        // The first sentence of the restart is POS or TPV depending on the model, so the check
        // covers the prefix and the interval number 2 that belongs to 4 Hz, whatever rate the row
        // started with.
        EXPECT_TRUE(again[2].startsWith("$PTVQQ,") && again[2].contains(",0,2")) << again[2].constData();
        d.StopOutput();
    }
}

TEST(Tolvane2Session, RefusedOutputSentenceFailsTheStart)
{
    Bench b;
    // RTD is the fourth of the five start sentences for this model. A count of five therefore
    // shows that MSG still followed it: the refusal turns the result to 0 but does not cut the
    // sequence short.
    b.rx.refuse("$PTVQQ,RTD,0,4");
    Tolvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StartPositionOutput(), 0);
    // Every sentence still went out.
    EXPECT_EQ(b.rx.sent().size(), 5);
    d.StopOutput();
}

TEST(Tolvane2Session, SettingsSentences)
{
    struct Case
    {
        const char* name;
        std::function<int(Tolvane&)> run;
        Lines expected;
        int result;
    };
    // The constellation argument is a bit mask that the driver translates. Bits 8 and 32 together
    // give 17, adding bit 16 adds 4 and makes 21, and bit 4 (GPS) contributes nothing, so GPS
    // alone sends 0. In the two power-off rows, a first argument of 1 stops the output and the RTM
    // link before PWR, and 0 sends PWR alone.
    const Case cases[] = {
        {"constellations GLONASS and BeiDou", [](Tolvane& d) { return d.SetConstellations(8 | 32); },
         {"$PTVQS,CFG,64,17"}, 1},
        {"constellations all", [](Tolvane& d) { return d.SetConstellations(4 | 8 | 16 | 32); },
         {"$PTVQS,CFG,64,21"}, 1},
        {"constellations GPS only", [](Tolvane& d) { return d.SetConstellations(4); }, {"$PTVQS,CFG,64,0"}, 1},
        {"bubble on", [](Tolvane& d) { return d.SetReceiverBubble(1); }, {"$PTVQS,CFG,131072,1"}, 1},
        {"bubble 2 is off", [](Tolvane& d) { return d.SetReceiverBubble(2); }, {"$PTVQS,CFG,131072,0"}, 1},
        {"cut-off", [](Tolvane& d) { return d.SetCutoffAngle(15); }, {"$PTVQS,CUT,15"}, 1},
        {"power off", [](Tolvane& d) { return d.PowerOff(1, 1); },
         {"$PTVQS,STP,0,0", "$PTVQQ,MSG,0,201,0", "$PTVQQ,RTM,0,0,896", "$PTVQS,PWR,0"}, 1},
        {"power off, output kept", [](Tolvane& d) { return d.PowerOff(0, 1); }, {"$PTVQS,PWR,0"}, 1},
        {"reference info", [](Tolvane& d) { return d.RequestReferenceInfo(); },
         {"$PTVQQ,RTP,0,200,0", "$PTVQQ,GGA,0,200"}, 1},
        {"satellites", [](Tolvane& d) { return d.RequestSatelliteInfo(); }, {"$PTVQQ,SVP,0,200,0"}, 1},
        {"RTK reset", [](Tolvane& d) { return d.ResetRtk(); }, {"$PTVQS,INT,0"}, 1},
        // The link goes down first.
        {"aux A", [](Tolvane& d) { return d.AuxCommandA(0, 0); },
         {"$PTVQQ,RTM,0,0,896", "$PTVQS,CTL,128,0", "$PTVQS,RTK,2,0,100", "$PTVQS,RTK,2,0,101",
          "$PTVQS,RTK,2,0,102", "$PTVQS,RTK,2,0,0", "$PTVQS,RTK,2,0,1", "$PTVQS,RTK,2,0,2", "$PTVQS,RTK,2,0,3",
          "$PTVQS,NET,100,3,0,0", "$PTVQS,DPM,106,RS232,1", "$PTVQS,PRT,1,10,0,8,1,0"}, 1},
        {"receiver info", [](Tolvane& d) { return d.RequestReceiverInfo(); },
         {"$PTVQQ,BAT,0,200", "$PTVQQ,INF,0,200,2,5", "$PTVQQ,INF,0,200,0,12", "$PTVQQ,INF,0,200,0,19",
          "$PTVQQ,INF,0,200,0,21", "$PTVQQ,INF,0,200,0,22", "$PTVQQ,INF,0,200,0,23", "$PTVQQ,INF,0,200,0,27"},
         1},
    };
    Bench b;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new driver, so state held in the driver does not reach the next row. The
        // bench and its configuration are shared, so anything an operation writes to the
        // configuration does carry over.
        Tolvane d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(c.run(d), c.result);
        EXPECT_EQ(text(b.rx.sent()), text(c.expected));
    }
}

TEST(Tolvane2Session, ReadBackValues)
{
    Bench b;
    b.rx.reply("$PTVQQ,CFG,0,200,64", {"$PTVQR,CFG,64,21"});
    b.rx.reply("$PTVQQ,CFG,0,200,131072", {"$PTVQR,CFG,131072,1"});
    Tolvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    // The start value -1 is no valid answer, so a getter that reports success without writing its
    // result is caught.
    int systems = -1;
    EXPECT_EQ(d.GetConstellations(&systems), 1);
    // This is the inverse of the mask sent by SetConstellations: 21 is 17 plus 4, which turns back
    // into 8, 32 and 16. Bit 4 has no share in the number and is not reported.
    EXPECT_EQ(systems, 8 | 16 | 32);
    int bubble = -1;
    EXPECT_EQ(d.GetReceiverBubble(&bubble, 0), 1);
    EXPECT_EQ(bubble, 1);
    const Lines sent = b.rx.sent();
    EXPECT_TRUE(sent.contains("$PTVQQ,CFG,0,200,131072"));
    // The output runs again after the query.
    EXPECT_TRUE(sent.contains("$PTVQQ,RTD,0,4"));
    d.StopOutput();
}

TEST(Tolvane2Session, SilentBubbleQueryStillRestartsTheOutput)
{
    Bench b;
    b.rx.mute("$PTVQQ,CFG,0,200,131072");
    Tolvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    // The remembered state is set to 1 so that the three possible outcomes differ: -1 would mean
    // the result was left alone, 1 that the old state was returned, and 0 that the failed query
    // cleared it.
    d.m_BubbleState = 1;
    int bubble = -1;
    EXPECT_EQ(d.GetReceiverBubble(&bubble, 0), 0);
    EXPECT_EQ(bubble, 0);
    const Lines sent = b.rx.sent();
    // last() needs a list that is not empty.
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.last(), "$PTVQQ,MSG,0,201,0");
    // The closing MSG sentence alone proves little, since a stop also ends with it. TPV with
    // interval 4 belongs to the start sequence, so both checks together show that the output is
    // running again.
    EXPECT_TRUE(sent.contains("$PTVQQ,TPV,0,4,0"));
    d.StopOutput();
}

TEST(Tolvane2Session, AuxStateFollowsOnlyAcceptedSwitches)
{
    Bench b;
    Tolvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.AuxCommandB(), 1);
    EXPECT_EQ(d.GetAuxState(), 1);
    // The two commands write the same setting, 4096, with 0 here and 1 in AuxCommandB. With the 0
    // refused, the state has to stay at the 1 left by the accepted command.
    b.rx.refuse("$PTVQS,CFG,4096,0");
    EXPECT_EQ(d.AuxCommandC(), 0);
    EXPECT_EQ(d.GetAuxState(), 1);
    b.rx.refuse("$PTVQS,CFG,4096,1");
    // The state is put back to 0 by hand. Left at 1, it could not show whether the refused
    // AuxCommandB had changed it.
    d.m_AuxState = 0;
    EXPECT_EQ(d.AuxCommandB(), 0);
    EXPECT_EQ(d.GetAuxState(), 0);
    // GetAuxState asks nothing.
    b.rx.sent();
    // The sent() call just before this empties the record, so anything found afterwards would come
    // from GetAuxState.
    d.GetAuxState();
    EXPECT_TRUE(b.rx.sent().isEmpty());
}

TEST(Tolvane2Session, NmeaOutputSentences)
{
    Bench b;
    Tolvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    // GSV with rate bit 0: switched off twice (off, then rate number 0).
    EXPECT_EQ(d.SetNmeaOutput(2, 4, 0x4000, 4, 1, 0x10000, 0, 0x4000000, 2048, 3, 0x8000, 0), 1);
    // The order matters to this check: the running output stops, the port is set, and all eight
    // sentences are switched off before the option is written and the new rates go out.
    Lines expected = {"$PTVQS,STP,0,0", "$PTVQQ,MSG,0,201,0", "$PTVQS,PRT,2,8,0,8,1,0"};
    for (const char* n : {"ZDA", "GGA", "GSA", "GSV", "VTG", "GLL", "GNS", "RMC"})
        expected.append(QByteArray("$PTVQQ,") + n + ",2,0");
    expected.append("$PTVQS,CFG,16384,1");
    // The rates are passed as single bits and sent as numbers, for example 1 as 150, 0x10000 as 16
    // and 2048 as 6. GNS was given 3, which is two bits at once and has no number, so it goes out
    // as 0, just like the GSV that was meant to be off.
    expected += Lines{"$PTVQQ,ZDA,2,2", "$PTVQQ,GGA,2,150", "$PTVQQ,GSA,2,16", "$PTVQQ,GSV,2,0",
                      "$PTVQQ,VTG,2,26", "$PTVQQ,GLL,2,6", "$PTVQQ,GNS,2,0", "$PTVQQ,RMC,2,13"};
    const Lines sent = b.rx.sent();
    // The list is longer than the expected part because the position output starts again
    // afterwards, so a minimum size is asserted and the front is compared.
    ASSERT_GE(sent.size(), expected.size());
    EXPECT_EQ(sent.mid(0, expected.size()), expected);
    // The restart follows.
    EXPECT_EQ(sent.mid(expected.size(), 2), (Lines{"$PTVQQ,TPV,0,4,0", "$PTVQQ,POS,0,4,5"}));
    // The profile keeps the rate bits as they were passed, not the numbers sent: RMC is stored as
    // 0x8000 although the sentence carried 13.
    const structNMEAG2& n = b.config.WorkingProfile.NMEA;
    EXPECT_EQ(n.ZDA, 4);
    EXPECT_EQ(n.VTG, 0x4000000);
    EXPECT_EQ(n.RMC, 0x8000);

    // Read back: the receiver's option and baud, the profile's rates.
    b.rx.reply("$PTVQQ,CFG,0,200,16384", {"$PTVQR,CFG,16384,1"});
    b.rx.reply("$PTVQQ,PRT,0,200,1", {"$PTVQR,PRT,1,7"});
    // The twelve results follow the argument order of SetNmeaOutput: v[3] is the ZDA rate and v[7]
    // the VTG rate. v[1] and v[2] come back as 2 and 8192, not the 4 and 0x4000 passed above, so
    // echoing the last setting would fail here.
    int v[12];
    std::fill(std::begin(v), std::end(v), -1);
    EXPECT_EQ(d.GetNmeaOutput(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11]),
              1);
    EXPECT_EQ(v[0], 2);
    EXPECT_EQ(v[1], 2);
    EXPECT_EQ(v[2], 8192);
    EXPECT_EQ(v[3], 4);
    EXPECT_EQ(v[7], 0x4000000);
    EXPECT_EQ(v[11], 0);
    d.StopOutput();
}

TEST(Tolvane2Session, NmeaRateNumbers)
{
    // Each pair is a rate bit and its sentence number. Bits without a number, such as 0x2000 and
    // 0x8000000, and combinations such as 3 give 0, which is also the number for off.
    const std::pair<int, int> cases[] = {{0, 0},      {1, 150},     {2, 1},        {128, 10},   {2048, 6},
                                         {4096, 7},   {0x2000, 0},  {0x4000, 11},  {0x8000, 13}, {0x10000, 16},
                                         {0x4000000, 26}, {0x8000000, 0}, {3, 0}};
    for (const auto& [bit, number] : cases)
        EXPECT_EQ(G2Tolvane2::NmeaRateNumber(bit), number) << bit;
}

TEST(Tolvane2Session, DynamicsSetsTheLatencyTolerance)
{
    // No port is opened here: SetDynamics succeeds and changes the tolerance without a receiver.
    CGPSConfig config;
    Tolvane d(&config);
    EXPECT_EQ(d.SetDynamics(2, 0), 1);
    EXPECT_DOUBLE_EQ(d.LatencyTolerance(), 5000.0);
    EXPECT_EQ(d.SetDynamics(1, 0), 1);
    EXPECT_DOUBLE_EQ(d.LatencyTolerance(), 1200.0);
}

// ------------------------------------------------------------------ set-up

TEST(Tolvane2Session, ConfigureAsRoverSwitchesABaseReceiver)
{
    Bench b;
    b.config.WorkingProfile.Antenna.Model = 100;
    b.rx.reply("$PTVQQ,CNF,0,200", {"$PTVQR,CNF,Base"});
    // Two pages of devices, then the receiver refuses the next page.
    b.rx.reply("$PTVQQ,DPM,0,200,200,201,1", {"$PTVQR,DPM,0,200,9,1,|Radio A,1,0", "$PTVQR,ACK,DPM,3"});
    Tolvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.ConfigureReceiver(), 1);
    const Lines sent = b.rx.sent();
    // The comparison is exact to the byte, so the blank before the 0 in the 16384 sentence is part
    // of what is expected.
    const Lines head = {"$PTVQS,STP,0,0", "$PTVQQ,MSG,0,201,0", "$PTVQS,PUR,2", "$PTVQS,CFG,16,0",
                        "$PTVQS,CFG,8192,1", "$PTVQS,CFG,16384, 0", "$PTVQQ,CFG,0,200,4096"};
    ASSERT_GE(sent.size(), head.size());
    EXPECT_EQ(sent.mid(0, head.size()), head);
    // The role part is located by its query because the sentences between it and the head are not
    // fixed by this test. indexOf gives -1 when nothing is found, and the next check would then
    // silently look at the start of the list.
    const qsizetype cnf = sent.indexOf("$PTVQQ,CNF,0,200");
    ASSERT_GE(cnf, 0);
    // The logging stops before the role changes.
    EXPECT_EQ(sent.mid(cnf + 1, 3), (Lines{"$PTVQS,LOG,0,0,0,0,0,,0,0,0", "$PTVQS,ROL,1,0,1,1,Observer,Agency,0",
                                          "$PTVQS,CNF,Rover"}));
    // The page query with a trailing 1 appears twice: the first is answered with a device, the
    // second with the refusal that ends the paging.
    EXPECT_EQ(sent.mid(sent.size() - 3),
              (Lines{"$PTVQQ,DPM,0,200,200,201,0", "$PTVQQ,DPM,0,200,200,201,1", "$PTVQQ,DPM,0,200,200,201,1"}));
    EXPECT_EQ(d.Port().InactivityCheck.load(), 1);
}

TEST(Tolvane2Session, ConfigureEndsEndlessDevicePages)
{
    Bench b;
    // With instrument 16 the wanted role is base. The receiver already reports Base, so no CNF
    // change may be sent.
    b.instrument = 16;
    b.rx.reply("$PTVQQ,CNF,0,200", {"$PTVQR,CNF,Base"});
    Tolvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.ConfigureReceiver(), 1);
    const Lines sent = b.rx.sent();
    EXPECT_FALSE(sent.contains("$PTVQS,CNF,Base"));
    const qsizetype pages = sent.count("$PTVQQ,DPM,0,200,200,201,1");
    // The paging has to go past the first page and still stop by itself although no refusal comes.
    // The bounds leave the exact limit open.
    EXPECT_GT(pages, 1);
    EXPECT_LT(pages, 100);
}

TEST(Tolvane2Session, FailedProbeSkipsTheSetUpButNotTheRole)
{
    Bench b;
    b.config.WorkingProfile.Model = 0x80010002;
    b.instrument = 16;
    // This refusal makes the probe fail. The PUR and CFG sentences of the set-up are then missing,
    // while the output stop, the role query and the switch from Rover to Base still happen, and
    // the result is 0 with a single error text.
    b.rx.refuse("$PTVQQ,TPV,0,0,0");
    b.rx.reply("$PTVQQ,CNF,0,200", {"$PTVQR,CNF,Rover"});
    Tolvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.ConfigureReceiver(), 0);
    EXPECT_EQ(b.rx.sent(), (Lines{"$PTVQQ,TPV,0,0,0", "$PTVQS,STP,0,0", "$PTVQQ,MSG,0,201,0", "$PTVQQ,CNF,0,200",
                                  "$PTVQS,LOG,0,0,0,0,0,,0,0,0", "$PTVQS,ROL,1,0,1,1,Observer,Agency,0",
                                  "$PTVQS,CNF,Base"}));
    EXPECT_EQ(b.errors, QStringList{G2Text(26523)});
    EXPECT_EQ(d.Port().InactivityCheck.load(), 1);
}

// The program on a controller of a hardware model.
class ControllerApp : public CQVBaseApp
{
public:
    // Publishes the utility object through the inherited pointer, so code that reads the
    // controller model from the application finds the given number.
    explicit ControllerApp(int model)
    {
        m_utility.ControllerModel = model;
        m_pUtility = &m_utility;
    }
    // The pointer is cleared while m_utility still exists, so it never refers to a destroyed
    // member.
    ~ControllerApp() override { m_pUtility = nullptr; }

private:
    CSurveyUtility m_utility;
};

TEST(Tolvane2Session, ConfigureSetsTheReceiverLinkWordsByControllerModel)
{
    struct Case
    {
        const char* name;
        int controller;
        bool probeFails;
        // The value expected in both ReceiverLinkMode and ReceiverLinkOption. The rows with 0 are
        // those where the step leaves the words as they were.
        int linkWords;
    };
    const Case cases[] = {
        {"unknown controller", 0, false, 1},
        {"controller model 1 keeps them", 1, false, 0},
        {"controller model 11", 11, false, 1},
        {"a failed probe skips the step", 11, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the bench and the driver, so it is destroyed after them and the
        // controller model stays available for their whole life.
        ControllerApp app(c.controller);
        // A new bench for each row is needed here: the link words live in its configuration, and
        // the 1 from the first row would otherwise still be there in the rows that expect 0.
        Bench b;
        b.config.WorkingProfile.Model = 0x80010002;
        if (c.probeFails)
            b.rx.refuse("$PTVQQ,TPV,0,0,0");
        b.rx.reply("$PTVQQ,CNF,0,200", {"$PTVQR,CNF,Rover"});
        // Refusing the device page ends the paging at once, which does not count as a failure: the
        // result is still 1 when the probe succeeds.
        b.rx.refuse("$PTVQQ,DPM,0,200,200,201,1");
        Tolvane d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.ConfigureReceiver(), c.probeFails ? 0 : 1);
        EXPECT_EQ(b.config.ReceiverLinkMode.load(), c.linkWords);
        EXPECT_EQ(b.config.ReceiverLinkOption.load(), c.linkWords);
    }
}

TEST(Tolvane2Session, OpenSessionAsksTheBatteryTwice)
{
    Bench b;
    b.rx.refuse("$PTVQQ,BAT,0,200");
    Tolvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.OpenSession(), 0);
    // One refusal is not enough to give up: the battery query is repeated once, and the second
    // refusal ends the opening with 0. The inactivity check stays off, unlike after
    // ConfigureReceiver, which leaves it on even when its probe fails.
    EXPECT_EQ(b.rx.sent(), (Lines{"$PTVQQ,BAT,0,200", "$PTVQQ,BAT,0,200"}));
    EXPECT_EQ(d.Port().InactivityCheck.load(), 0);
}

TEST(Tolvane2Session, AntennaSentences)
{
    struct Case
    {
        const char* name;
        int model;
        int offset;
        Lines expected;
        int result;
    };
    // The order of the rows matters. The third row stores the reported phase centres for model
    // 254, and the fourth sends them as 0.100 and 0.200. Both User Defined rows return 0 although
    // all their sentences go out.
    const Case cases[] = {
        {"pole mark read back", 115, 0,
         {"$PTVQS,AMG,0,GA10 Pole", "$PTVQQ,ANT,0,200,0", "$PTVQS,AHT,0,1.800,0", "$PTVQS,AHT,2,1.800,0",
          "$PTVQS,AMG,1,0"},
         1},
        {"tripod, no mark in the catalogue", 116, 1,
         {"$PTVQS,AMG,0,GR15 Tripod", "$PTVQS,AHT,0,0.000,0", "$PTVQS,AHT,2,0.000,0", "$PTVQS,AMG,1,0"}, 1},
        {"254 sends one height", 254, 0,
         {"$PTVQS,AMG,0,GR120 Pole", "$PTVQQ,ANT,0,200,0", "$PTVQS,AHT,0,1.800,0", "$PTVQS,AMG,1,0"}, 1},
        // The phase centres are those the receiver reported in the case before.
        {"254 with an unknown mark", 254, 2,
         {"$PTVQS,ANT,0,User Defined,,0,0,0.100,0.200,0,0,0,0", "$PTVQS,AMG,0,User Defined", "$PTVQS,AHT,0,0.000,0",
          "$PTVQS,AMG,1,0"},
         0},
        {"an antenna outside the table", 240, 0,
         {"$PTVQS,ANT,0,User Defined,,0,0,0.095,0.089,0,0,0,0", "$PTVQS,AMG,0,User Defined",
          "$PTVQS,AHT,0,1.800,0", "$PTVQS,AHT,2,1.800,0", "$PTVQS,AMG,1,0"},
         0},
    };
    // One bench serves all rows, since the catalogue changes made by one row are used by a later
    // one and checked after the loop.
    Bench b;
    b.rx.reply("$PTVQQ,ANT,0,200,0", {"$PTVQR,ANT,0,0,0,1.5,0.0625,0.1,0.2,0,0,0,0"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The working antenna is copied, changed and stored back, so fields not set here keep
        // their values.
        structAntennaG2 a = b.config.GetWorkingAntenna();
        a.Model = c.model;
        a.ModelOffset = c.offset;
        a.Height = 1.8;
        b.config.SetWorkingAntenna(a);
        Tolvane d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.SetAntenna(), c.result);
        EXPECT_EQ(text(b.rx.sent()), text(c.expected));
    }
    // The receiver's phase centres and the read mark's offsets went into its
    // rows of the catalogue; the mark keeps its name.
    const std::optional<G2Antenna> ga10 = b.config.GetAntennaList().FindAntenna(115);
    ASSERT_TRUE(ga10);
    // The receiver reports metres and the catalogue holds millimetres: 0.1 becomes 100, 0.2
    // becomes 200, and the mark's 1.5 and 0.0625 become 1500 and 62.5.
    EXPECT_DOUBLE_EQ(ga10->L1Offset, 100.0);
    EXPECT_DOUBLE_EQ(ga10->L2Offset, 200.0);
    ASSERT_NE(ga10->GetOffset(0), nullptr);
    EXPECT_EQ(*ga10->GetOffset(0), (G2AntennaOffset{QStringLiteral("Bottom of antenna mount"), 1500.0, 62.5}));
    // A mark the receiver did not report stays as listed.
    const std::optional<G2Antenna> gr15 = b.config.GetAntennaList().FindAntenna(116);
    ASSERT_TRUE(gr15);
    EXPECT_EQ(*gr15->GetOffset(0), (G2AntennaOffset{QStringLiteral("Bottom of antenna mount"), 0.0, 0.0}));
    // The height reduction works with the mark as the receiver has it.
    structAntennaG2 a = b.config.GetWorkingAntenna();
    // The last row left model 240 as the working antenna, so 115 has to be selected again.
    a.Model = 115;
    a.ModelOffset = 0;
    a.Height = 1.8;
    b.config.SetWorkingAntenna(a);
    // The measured 1.8 m is treated as a slant height: the horizontal offset of 0.0625 m is taken
    // out by Pythagoras, giving about 1.7989 m. The 1.6 added is the mark's vertical 1.5 m plus
    // the phase centre's 0.1 m, about 3.3989 m in all.
    EXPECT_NEAR(b.config.GetAntennaHeight(1), std::sqrt(1.8 * 1.8 - 0.0625 * 0.0625) + 1.6, 1e-9);
}

} // namespace
