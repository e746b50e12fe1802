// The Pellago parse slot without a port: which line answers which command,
// what each key value leaves in the driver, and the position stream.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <cstring>
#include <functional>

#include "PellagoTestSupport.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/CGPSPosition.h"

using pellago::Parser;
using pellago::bestPos;
using pellago::refStation;

namespace {

// Drives the Pellago parse slot directly, with no port or thread. A test builds a Parser on a
// CGPSConfig, may name a waiting command with pend(), then hands feed() one line or binary frame
// and gets back the verdict on that command. What the input left behind is read from the driver's
// members, from the config's working profile, or from published(), which gives the last epoch as a
// G2Data. Some sentences change nothing visible until the next position carries them out, so the
// order in which lines are fed is part of what is tested. Most expectations sit in tables whose
// rows run through one loop.
constexpr std::uint32_t kBinaryModel = 0x80010001;
constexpr std::uint32_t kNmeaModel = 0x02000001;

// GoogleTest builds a new fixture for each test, so a test may change the model or the correction
// mode in config without touching its neighbours. Parsers hold a pointer to config and therefore
// must not outlive the fixture.
struct PellagoReplies : ::testing::Test
{
    CGPSConfig config;
    void SetUp() override
    {
        config.WorkingProfile.Model = kBinaryModel;
        config.WorkingProfile.Mode = 4;
        // Correction mode 4 lets the driver count received corrections. With mode 1 the count
        // stays 0, as CorrectionCountGrowsWhenTheAgeStartsAgain shows.
        config.WorkingProfile.Correction.Mode = 4;
    }
};

} // namespace

// Pairing has two steps: the line must belong to the waiting command, and then its status field
// gives the verdict. With SET,GPS.ELE_MASK,10 waiting, an answer echoing 15 belongs to something
// else and gives -1 even though it says OK, while an answer echoing 10 with ERROR gives 1.
TEST_F(PellagoReplies, EachLinePairsWithItsCommandOrNot)
{
    struct Case
    {
        const char* pending;
        const char* line;
        // 0 goes with the status OK. Other status words such as ERROR, BUSY, FAIL and ERR give 1,
        // so a refusal also ends the wait; -1 leaves the command waiting.
        int result; // verdict when released, -1 not released
    };
    const Case cases[] = {
        // GET: the exact key, or any answer while GETALL runs.
        {"GET,GPS.SBAS", "@GNSS,GET,GPS.SBAS,OK,ENABLE", 0},
        {"GET,GPS.SBAS", "@GNSS,GET,GPS.SBAS,ERROR,105", 1},
        {"GET,GPS.SBAS", "@GNSS,GET,GPS.GLONASS,OK,ENABLE", -1},
        {"GETALL", "@GNSS,GET,DEVICE.INFO.SERIAL,OK,1234", 0},
        {"GETALL", "@GNSS,GET,DEVICE.INFO.SERIAL,BUSY,1", 1},
        {"GET,GPS.SBAS", "@GNSS,GET,GPS.SBAS,OK", -1},
        {"GET,GPS.SBAS", "@GNSS,GET,GPS.SBAS", -1},
        // Lower case on the line and in the command alike.
        {"get,gps.sbas", "@gnss,get,gps.sbas,ok,enable", 0},
        // SET: verb and key, and the value when the command has one.
        {"SET,GPS.ELE_MASK,10", "@GNSS,SET,GPS.ELE_MASK,10,OK,0", 0},
        {"SET,GPS.ELE_MASK,10", "@GNSS,SET,GPS.ELE_MASK,15,OK,0", -1},
        {"SET,GPS.ELE_MASK,10", "@GNSS,SET,GPS.ELE_MASK,10,ERROR,0", 1},
        {"SET,DEVICE.FORMAT", "@GNSS,SET,DEVICE.FORMAT,OK,0", 0},
        {"SET,DEVICE.FORMAT", "@GNSS,SET,DEVICE.FORMAT,ANYTHING,FAIL,0", 1},
        {"SET,DEVICE.FORMAT", "@GNSS,SET,DEVICE.POWEROFF,OK,0", -1},
        // The status is the field before the last: a line ending on it is judged on the one before.
        {"SET,DEVICE.FORMAT", "@GNSS,SET,DEVICE.FORMAT,OK", 1},
        {"SET,GPS.COMMAND,\"NMEATALKER AUTO\"", "@GNSS,SET,GPS.COMMAND,\"NMEATALKER AUTO\",OK,0", 0},
        // LOG.
        {"LOG,GGA,ONTIME,1HZ", "@GNSS,LOG,GGA,ONTIME,1HZ,OK,0", 0},
        {"LOG,GGA,ONTIME,1HZ", "@GNSS,LOG,GGA,ONTIME,5HZ,OK,0", -1},
        {"LOG,GGA,ONTIME,1HZ", "@GNSS,LOG,GGA,ONTIME,1HZ,ERR,0", 1},
        {"LOG,GGA,ONTIME,1HZ", "@GNSS,LOG,GGA,ONTIME", -1},
        {"LOG,BESTPOSB,ONCE", "@GNSS,LOG,BESTPOSB,ONCE,X,OK,0", 0},
        // These one-shot requests are released by their data, not the acknowledgement.
        {"LOG,GSA,ONCE", "@GNSS,LOG,GSA,ONCE,X,OK,0", -1},
        {"LOG,REFSTATIONB,ONCE", "@GNSS,LOG,REFSTATIONB,ONCE,X,OK,0", -1},
        {"LOG,GSA,ONCE", "$GPGSA,A,3,05,12,,,,,,,,,,,2.0,1.2,1.6*3A", 0},
        {"LOG,GSV,ONCE", "$GPGSV,1,1,01,05,40,100,45*4A", 0},
        {"LOG,GSV,ONCE", "$GPGSA,A,3,05,12,,,,,,,,,,,2.0,1.2,1.6*3A", -1},
        // UNLOGALL.
        {"UNLOGALL", "@GNSS,UNLOGALL,OK", 0},
        {"UNLOGALL", "@GNSS,UNLOGALL", 1},
        {"GETALL", "@GNSS,UNLOGALL,OK", -1},
        // The network reset answers without the family's prefix.
        {"SET,NETWORK.RESET", "@SET,NETWORK.RESET,OK", 0},
        {"SET,NETWORK.RESETX", "@SET,NETWORK.RESET,OK", -1},
        {"SET,NETWORK.RESET", "@GNSS,OTHER,NETWORK.RESET,OK,0", -1},
        // The memory report releases whatever waits.
        {"SET,GPS.RTKRESET", "WRITE FILE SUCCESSFUL 12 KB 1000", 0},
        {"", "WRITE FILE SUCCESSFUL", 0},
        // Other lines answer nothing.
        {"GET,GPS.SBAS", "@VXREF,47.1,8.2,500.0", -1},
        {"GET,GPS.SBAS", "$GPVTG,45.0,T,,M,0.1,N,0.2,K,A*00", -1},
        {"GET,GPS.SBAS", "@OTHER,GET,GPS.SBAS,OK,1", -1},
        {"GET,GPS.SBAS", "", -1},
    };
    for (const Case& c : cases) {
        // A new Parser for each row keeps a command left waiting by a -1 row from being answered
        // by the next row's line.
        Parser d(&config);
        d.pend(c.pending);
        EXPECT_EQ(d.feed(c.line), c.result) << c.pending << " <- " << c.line;
    }
}

TEST_F(PellagoReplies, RefusalsKeepTheirCodes)
{
    // One Parser serves the whole test on purpose: the later steps check that codes stored by
    // earlier ones are kept or replaced.
    Parser d(&config);
    d.pend("SET,DEVICE.RECORD.STARTRECORD");
    EXPECT_EQ(d.feed("@GNSS,SET,DEVICE.RECORD.STARTRECORD,ERROR,508"), 1);
    // The number after ERROR is kept as the record status, so a caller can learn why recording did
    // not start and not merely that it was refused.
    EXPECT_EQ(d.m_RecordStatus.load(), 508);
    d.pend("SET,DEVICE.FORMAT");
    EXPECT_EQ(d.feed("@GNSS,SET,DEVICE.FORMAT,ERROR,77"), 1);
    // The refused format carried 77, yet 508 is still there: a refusal of another command must not
    // overwrite the recording code.
    EXPECT_EQ(d.m_RecordStatus.load(), 508);

    d.pend("GET,NETWORK.MOUNTPOINTLIST");
    EXPECT_EQ(d.feed("@GNSS,GET,NETWORK.MOUNTPOINTLIST,ERROR,401"), 1);
    // The mount point list has a code of its own, apart from the record status.
    EXPECT_EQ(d.m_MountpointListCode.load(), 401);
    // A refused GET stores nothing else.
    d.pend("GET,DEVICE.SYS_MODE");
    EXPECT_EQ(d.feed("@GNSS,GET,DEVICE.SYS_MODE,ERROR,ROVER"), 1);
    // The refused line holds the valid mode name ROVER in its value field. Staying at -1 proves
    // that the verdict is looked at before the value is stored.
    EXPECT_EQ(d.m_SystemMode.load(), -1);
    d.pend("GET,NETWORK.MOUNTPOINTLIST");
    EXPECT_EQ(d.feed("@GNSS,GET,NETWORK.MOUNTPOINTLIST,OK,DONE"), 0);
    // An accepted answer puts the code back to 0. Without that, the 401 of the earlier attempt
    // would still be read after a good one.
    EXPECT_EQ(d.m_MountpointListCode.load(), 0);
}

// Answers are fed in the order a row lists them, and that order can matter: a radio's model
// decides how later radio keys are read, and a NovAtel board changes generation 3 to 4 but leaves
// generation 2 alone.
TEST_F(PellagoReplies, KeyValuesLandWhereTheyBelong)
{
    struct Case
    {
        const char* name;
        QList<QByteArray> values; // "KEY,VALUE" answered OK, in order
        // The check gets the profile as well as the driver, because some keys, such as
        // NETWORK.LOCAL_IP, are written into the working profile and not into a driver member.
        std::function<bool(Parser&, structProfileG2&)> check;
    };
    // Builds the check for the rows that look at the receiver generation alone. It captures g by
    // value, since the returned lambda lives on in the table after the call has ended.
    const auto gen = [](int g) { return [g](Parser& d, structProfileG2&) { return d.m_ReceiverGeneration == g; }; };
    const Case cases[] = {
        {"hardware RQH71 after other text", {"DEVICE.INFO.HARDWARE_VER,ab-RQH71-c"}, gen(1)},
        {"hardware WLPN9", {"DEVICE.INFO.HARDWARE_VER,WLPN9"}, gen(2)},
        {"hardware begins H7", {"DEVICE.INFO.HARDWARE_VER,H7-0"}, gen(3)},
        {"hardware H7 elsewhere", {"DEVICE.INFO.HARDWARE_VER,XH7"}, gen(0)},
        {"generation 3 with a NovAtel board", {"DEVICE.INFO.HARDWARE_VER,RCVR-K-2", "GPS.INFO.MODEL,novatel oem"}, gen(4)},
        {"generation 2 keeps with a NovAtel board", {"DEVICE.INFO.HARDWARE_VER,RQH72", "GPS.INFO.MODEL,NOVATEL"}, gen(2)},
        {"info texts upper-cased by entry",
         {"DEVICE.INFO.SERIAL,sn12", "DEVICE.INFO.FIRMWARE_VER,1.2a", "ANTENNA.TYPE,ga10", "RADIO.INFO.MODEL,xdl35",
          "NETWORK.INFO.MODEL,m1", "DEVICE.POWER_SOURCE,bat", "DEVICE.POWER_LEVEL,80"},
         [](Parser& d, structProfileG2&) {
             // The info texts go to fixed slots: serial in 0, firmware in 3 and antenna in 9 of
             // m_Info, radio model in 1 and network model in 6 of m_Options. The radio model also
             // sets m_RadioKind and the radio config's info value, so three places must agree on
             // XDL35.
             const G2DataHardware& h = d.m_Hardware;
             return h.m_Info[0] == u"SN12" && h.m_Info[3] == u"1.2A" && h.m_Info[9] == u"GA10" &&
                    h.m_Options[1] == u"XDL35" && h.m_Options[6] == u"M1" && h.m_Battery[0] == u"BAT" &&
                    h.m_Battery[1] == u"80" && d.m_RadioKind == 1 && d.m_RadioConfig.GetInfoValue1() == u"XDL35";
         }},
        {"base position", {"GPS.BASE.POSITION,REPEAT|10.5|47.25|500.125"},
         [](Parser& d, structProfileG2&) {
             // The receiver sends longitude before latitude: in REPEAT|10.5|47.25|500.125 the 10.5
             // is the longitude. The numbers differ, so a swap would show.
             return d.m_BasePosition.m_Lat == 47.25 && d.m_BasePosition.m_Lon == 10.5 &&
                    d.m_BasePosition.m_Height == 500.125;
         }},
        {"available modes skip what is no mode", {"RADIO.AVAILABLE_MODE,0|2|13|x"},
         [](Parser& d, structProfileG2&) { return d.m_RadioModeMask == 0b101; }},
        {"modes in the catalogue's order, current selected", {"RADIO.AVAILABLE_MODE,2|12|3|0", "RADIO.MODE,3"},
         [](Parser& d, structProfileG2&) {
             const G2DataRadioConfig& r = d.m_RadioConfig;
             // The count is checked first so that the loop below asks for no entry beyond the
             // list.
             if (r.GetProtocolCount() != 4)
                 return false;
             // The receiver listed 2|12|3|0. The expected sequence is neither that order nor the
             // numeric one, so sorting by value would break it.
             const int order[] = {0, 2, 12, 3};
             for (int i = 0; i < 4; ++i)
                 if (r.GetProtocol(i)->m_Value != order[i])
                     return false;
             return r.GetSelectedProtocol() == 3 && r.GetProtocol(2)->m_Name == u"PCC-GMSK(4800)";
         }},
        {"mode missing from the mask selects nothing", {"RADIO.AVAILABLE_MODE,0|1", "RADIO.MODE,5"},
         [](Parser& d, structProfileG2&) {
             // Mode 5 is not among the available modes 0 and 1. The list keeps its two entries and
             // the selection reads -1, which must not be used as an entry.
             return d.m_RadioConfig.GetProtocolCount() == 2 && d.m_RadioConfig.GetSelectedProtocol() == -1;
         }},
        {"TRM power list", {"RADIO.INFO.MODEL,TRM100", "RADIO.POWER,MID"},
         [](Parser& d, structProfileG2&) {
             // The radio kind decides both the power list and the meaning of MID. On the TRM100
             // there are two powers and MID selects 3, so the selection is a power's value and not
             // its index in the list.
             const G2DataRadioConfig& r = d.m_RadioConfig;
             return d.m_RadioKind == 3 && r.GetPowerCount() == 2 && r.GetPower(1)->m_Name == u"Low" &&
                    r.GetSelectedPower() == 3;
         }},
        {"other power list", {"RADIO.POWER,MID"},
         [](Parser& d, structProfileG2&) {
             // Without a TRM model the list has three powers and the same word MID selects 2.
             return d.m_RadioConfig.GetPowerCount() == 3 && d.m_RadioConfig.GetSelectedPower() == 2;
         }},
        {"ten frequencies give eight channels", {"RADIO.FREQUENCY,\"410|411|412|413|414|415|416|417|418|419\"", "RADIO.CHANNEL,8"},
         [](Parser& d, structProfileG2&) {
             // Channels are numbered from 1 while GetChannel counts from 0, so GetChannel(7) is
             // channel 8. Its frequency arrives as 417 in MHz and is returned as 417e6 in Hz; the
             // ninth and tenth entries are dropped.
             const G2DataRadioConfig& r = d.m_RadioConfig;
             return r.GetChannelCount() == 8 && r.GetChannel(7)->m_Name == u"8: 417.0000MHz" &&
                    r.GetSelectedChannel() == 8 && r.GetSelectedChannelFrequency() == 417e6;
         }},
        {"a non-number frequency adds no channel", {"RADIO.FREQUENCY,410.125|ABC|412"},
         [](Parser& d, structProfileG2&) {
             // A skipped entry still uses up its number. In 410.125|ABC|412 the second stored
             // channel is number 3, which keeps channel numbers in step with the receiver's own
             // list.
             const G2DataRadioConfig& r = d.m_RadioConfig;
             return r.GetChannelCount() == 2 && r.GetChannel(0)->m_Name == u"1: 410.1250MHz" &&
                    r.GetChannel(1)->m_Number == 3;
         }},
        {"spacing appends each time", {"RADIO.CHANNEL_SPACING,12.5", "RADIO.CHANNEL_SPACING,25"},
         [](Parser& d, structProfileG2&) {
             // The second answer adds to the bandwidth list without clearing it, giving 6 entries
             // after two answers. The selection follows the last one, 25 kHz kept as 25000 Hz.
             return d.m_RadioConfig.GetBandwidthCount() == 6 && d.m_RadioConfig.GetSelectedBandwidth() == 25000;
         }},
        {"FEC only on XDL", {"RADIO.FEC,ON", "RADIO.INFO.MODEL,XDL", "RADIO.SCRAMBLER,ON"},
         [](Parser& d, structProfileG2&) {
             // FEC,ON arrives before the radio is known to be an XDL, so pair 0 keeps its 0. The
             // scrambler answer comes after the model, and by then pair 2 reads 1 and 1.
             const auto& p = d.m_RadioConfig.m_Pairs9;
             return p[0][1] == 0 && p[2][0] == 1 && p[2][1] == 1;
         }},
        {"modes and states",
         {"DEVICE.SYS_MODE,base", "DEVICE.CUR_DATALINK,DUAL", "DEVICE.RECORD.STATUS,503", "NETWORK.STATUS,x"},
         [](Parser& d, structProfileG2&) {
             // Words are turned into codes, here base into 1 and DUAL into 5, while the record
             // status is taken as the number it is. A network status that is no number leaves -1.
             return d.m_SystemMode.load() == 1 && d.m_CurrentDataLink == 5 && d.m_RecordStatus.load() == 503 &&
                    d.m_NetworkStatus == -1;
         }},
        {"constellations", {"GPS.GLONASS,ENABLE", "GPS.BEIDOU,DISABLE", "GPS.SBAS,enable"},
         [](Parser& d, structProfileG2&) { return d.m_ConstellationFlags == (G2SysGlonass | G2SysSbas); }},
        {"network identity into the profile, cut to the field",
         {"NETWORK.LOCAL_IP,10.0.0.7", "NETWORK.LOCAL_NUMBER," + QByteArray(40, '7')},
         [](Parser&, structProfileG2& p) {
             // The 40 digits are cut to 31 characters plus the terminating zero. The strlen result
             // depends on that zero being written even when the text is too long for the field.
             return std::strcmp(p.PPP.IPAddress, "10.0.0.7") == 0 && std::strlen(p.Mobile.DialNumber) == 31;
         }},
        {"reference antenna", {"GPS.REFSTATION.ANTENNA_TYPE,ga10"},
         [](Parser& d, structProfileG2&) { return d.published().m_Correction.m_RefAntenna == u"GA10"; }},
        {"unknown key", {"SOME.KEY,1"}, [](Parser& d, structProfileG2&) { return d.m_ReceiverGeneration == 0; }},
    };
    for (const Case& c : cases) {
        // Each row gets its own config, because the network keys write into the profile and would
        // otherwise carry over into the next row.
        CGPSConfig cfg;
        Parser d(&cfg);
        // With GETALL waiting, a GET answer for any key is accepted, so one pend() covers rows
        // with several values.
        d.pend("GETALL");
        for (const QByteArray& kv : c.values) {
            // The row is split at its first comma, and the status goes between the two halves:
            // "RADIO.MODE,3" becomes "@GNSS,GET,RADIO.MODE,OK,3".
            const qsizetype comma = kv.indexOf(',');
            // The verdict is 0 even for an unknown key or a value that cannot be used, since it
            // tells that the receiver answered and not that something was stored.
            EXPECT_EQ(d.feed("@GNSS,GET," + kv.left(comma) + ",OK," + kv.mid(comma + 1)), 0) << c.name;
        }
        EXPECT_TRUE(c.check(d, cfg.WorkingProfile)) << c.name;
    }
}

TEST_F(PellagoReplies, MemoryModemAndSourceTableLines)
{
    // No command is waiting at first; the memory report gives 0 all the same.
    Parser d(&config);
    std::uint64_t kb = 0;
    EXPECT_EQ(d.feed("WRITE FILE SUCCESSFUL 1000 KB"), 0);
    ASSERT_EQ(d.m_FileList.GetFreeSpace(&kb), 1);
    // The reported figure is the used space in KB, so free space is 3937768 - 1000 = 3936768. It
    // is not derived from the total of 3859968 checked below: these are two separate constants.
    EXPECT_EQ(kb, 3937768u - 1000u);
    ASSERT_EQ(d.m_FileList.GetTotalSpace(&kb), 1);
    EXPECT_EQ(kb, 3859968u);
    // More used than the memory holds: free space unknown, not wrapped.
    EXPECT_EQ(d.feed("WRITE FILE SUCCESSFUL 4000000"), 0);
    // 3937768 - 4000000 would wrap around to a huge number in unsigned arithmetic. A return of 0
    // tells the caller that the figure is unknown.
    EXPECT_EQ(d.m_FileList.GetFreeSpace(&kb), 0);
    // A second Parser is needed here: d has already read memory reports, and this case is about a
    // first report that holds no number.
    Parser e(&config);
    EXPECT_EQ(e.feed("WRITE FILE SUCCESSFUL lots"), 0);
    EXPECT_EQ(e.m_FileList.GetFreeSpace(&kb), 0);
    // The total does not depend on the report's number, so it is known even when the used space is
    // not.
    EXPECT_EQ(e.m_FileList.GetTotalSpace(&kb), 1);

    // Modem lines give -1 because they answer no command, yet they are still read. Dialling leaves
    // the network not ready, and the init ok line sets it to ready in lower case too.
    EXPECT_EQ(d.feed("-GPRS- dialling"), -1);
    EXPECT_EQ(d.m_NetworkReady.load(), 0);
    EXPECT_EQ(d.feed("-gprs- init ok"), -1);
    EXPECT_EQ(d.m_NetworkReady.load(), 1);

    const QByteArray entry = "STR;Mount1;Zurich;RTCM 3.2;1004(1);2;GPS;Net;CHE;47.37;8.54;1;0;sNTRIP;none;B;N;9600;";
    // Not while another command waits.
    d.pend("GET,GPS.SBAS");
    // A source table line is taken while the mount point list is being asked for. With another GET
    // waiting it must leave the table empty.
    EXPECT_EQ(d.feed(entry), -1);
    EXPECT_EQ(d.m_Sourcetable.GetCount(), 0);
    d.pend("GET,NETWORK.MOUNTPOINTLIST");
    // The entry is stored but does not release the command: a list has many lines, and the wait
    // ends with the receiver's GET answer, as in RefusalsKeepTheirCodes.
    EXPECT_EQ(d.feed(entry), -1);
    ASSERT_EQ(d.m_Sourcetable.GetCount(), 1);
    EXPECT_EQ(d.m_Sourcetable.GetAt(0)->m_Mountpoint, u"Mount1");
    EXPECT_EQ(d.feed("SOURCETABLE 200 OK"), -1);
    // The header line starts a new list, so entries from an earlier request are cleared and cannot
    // mix with the new ones.
    EXPECT_EQ(d.m_Sourcetable.GetCount(), 0);
}

// Covers the mapping from a binary position's status, type, satellite count and age to the
// published solution. Type 50 is fixed with 9 satellites but gives no solution with 3.
TEST_F(PellagoReplies, BestPositionTables)
{
    struct Case
    {
        // Status 0 and, in the type 17 row, status 13 are accepted, whereas status 1 takes the
        // solution away.
        std::uint32_t status, type;
        int satellites;
        std::uint32_t ms;
        float age;
        int solution;
        // -1 means no correction age. The type 18 row gets it although its frame carries 3 s,
        // while type 17 keeps its 2 s.
        double storedAge;
        // Milliseconds are rounded to whole seconds with halves going up: 1500 gives 2 and 1499
        // gives 1.
        unsigned second;
    };
    const Case cases[] = {
        {0, 16, 9, 1500, 0.0f, G2SolAutonomous, -1, 2},
        {0, 16, 9, 1499, 0.0f, G2SolAutonomous, -1, 1},
        {13, 17, 9, 0, 2.0f, G2SolDifferential, 2, 0},
        {0, 18, 9, 0, 3.0f, G2SolDifferential, -1, 0},
        {0, 20, 9, 0, 3.0f, G2SolGroup1b, 3, 0},
        {0, 34, 9, 0, 1.0f, G2SolRtkFloat, 1, 0},
        {0, 50, 9, 0, 1.0f, G2SolRtkFixed, 1, 0},
        {0, 64, 9, 0, 1.0f, G2SolGroup1c, 1, 0},
        {0, 50, 3, 0, 1.0f, G2SolNone, 1, 0},
        // Refused status: no solution, the rest still stored.
        {1, 50, 9, 0, 1.0f, G2SolNone, 1, 0},
    };
    for (const Case& c : cases) {
        Parser d(&config);
        d.feed(bestPos(c.status, c.type, 47.5, 8.25, 500.0, -2.0, c.satellites, 2000, c.ms, c.age));
        const G2Data p = d.published();
        EXPECT_EQ(p.m_Position.m_SolutionType, c.solution) << c.type << "/" << c.satellites;
        EXPECT_EQ(p.m_Correction.m_Age, c.storedAge) << c.type;
        EXPECT_DOUBLE_EQ(p.m_Position.m_Geod.m_Lat, 47.5);
        // The published height is that of the ground mark: 500 plus the undulation of -2 gives
        // 498, and the antenna height for type 2 is taken off. The type must match the one stored
        // in the position.
        EXPECT_DOUBLE_EQ(p.m_Position.m_Geod.m_Height, 498.0 - config.GetAntennaHeight(2));
        EXPECT_EQ(p.m_Position.m_AntennaHeightType, 2);
        EXPECT_EQ(p.m_Satellites.m_SatsUsed, c.satellites);
        EXPECT_EQ(p.m_Position.m_TimeBase, 2);
        int week = 0;
        unsigned seconds = 0;
        // The stored time is turned back into week and second, so the check does not depend on how
        // the epoch is held inside.
        G2BaseHelpers::DateToGpsTime(p.m_Position.GetTime(), &week, &seconds);
        EXPECT_EQ(week, 2000);
        EXPECT_EQ(seconds, c.second) << c.ms;
        // No tilt in this stream: the epoch says so, or it would be refused.
        EXPECT_EQ(p.m_Position.m_TiltX, 0.0);
    }
    // An unknown type keeps the previous solution.
    Parser d(&config);
    // A known fixed type comes first, so that an unknown type 99 one second later has an earlier
    // solution to keep.
    d.feed(bestPos(0, 50, 47.5, 8.25, 500.0, 0, 9, 2000, 0, 1.0f));
    d.feed(bestPos(0, 99, 47.5, 8.25, 500.0, 0, 9, 2000, 1000, 1.0f));
    EXPECT_EQ(d.published().m_Position.m_SolutionType, int(G2SolRtkFixed));
}

// A correction is counted when the age has not grown since the last epoch. Of the ages 3, 4, 4, 2
// the repeated 4 and the 2 count, which makes 2.
TEST_F(PellagoReplies, CorrectionCountGrowsWhenTheAgeStartsAgain)
{
    for (std::uint32_t model : {kBinaryModel, kNmeaModel}) {
        // Link mode 1 sees the same ages but must count nothing. The age itself is still stored,
        // as the check for 2.0 shows for both modes.
        for (int link : {4, 1}) {
            config.WorkingProfile.Model = model;
            config.WorkingProfile.Correction.Mode = link;
            Parser d(&config);
            for (int age : {3, 4, 4, 2}) {
                // The two model groups get the age from different messages, the binary position or
                // the GGA, and both must feed the same count.
                if (model == kBinaryModel)
                    d.feed(bestPos(0, 50, 47.5, 8.25, 500.0, 0, 9, 2000, 0, float(age)));
                else
                    d.feed(pellago::gga(4, age));
            }
            EXPECT_EQ(d.published().m_Correction.m_Received, link == 1 ? 0 : 2) << model << " link " << link;
            EXPECT_EQ(d.published().m_Correction.m_Age, 2.0);
        }
    }
}

TEST_F(PellagoReplies, NmeaModelsReadGgaGstZdaAndBinaryModelsDoNot)
{
    config.WorkingProfile.Model = kNmeaModel;
    Parser d(&config);
    // The verdict is -1 since no command is answered, but the position is published all the same.
    EXPECT_EQ(d.feed(pellago::gga(4, 0)), -1);
    G2Data p = d.published();
    EXPECT_EQ(p.m_Position.m_SolutionType, int(G2SolRtkFixed));
    // NMEA angles are degrees and minutes: 47 degrees 22.5 minutes is 47.375 degrees. The western
    // longitude becomes negative, -8.5.
    EXPECT_NEAR(p.m_Position.m_Geod.m_Lat, 47.0 + 22.5 / 60, 1e-12);
    EXPECT_NEAR(p.m_Position.m_Geod.m_Lon, -(8.0 + 30.0 / 60), 1e-12);
    // GGA gives the height above the geoid and the geoid separation, so 500 + 48 is the
    // ellipsoidal height before the antenna is taken off. This model group uses antenna height
    // type 1, not 2.
    EXPECT_NEAR(p.m_Position.m_Geod.m_Height, 500.0 + 48.0 - config.GetAntennaHeight(1), 1e-9);
    // An age field of 0 is read as no correction age. The station id stays text, which keeps the
    // leading zeros of 0012.
    EXPECT_EQ(p.m_Correction.m_Age, -1.0);
    EXPECT_EQ(p.m_Correction.m_StationId, u"0012");
    EXPECT_EQ(p.m_Satellites.m_SatsUsed, 11);

    const struct
    {
        int quality, solution;
    } qualities[] = {{1, G2SolAutonomous}, {2, G2SolDifferential}, {3, G2SolRtkFixed}, {5, G2SolRtkFloat},
                     {6, G2SolNone},       {7, G2SolManual},       {9, G2SolType64},   {0, G2SolNone}};
    for (const auto& q : qualities) {
        d.feed(pellago::gga(q.quality, 1));
        EXPECT_EQ(d.published().m_Position.m_SolutionType, q.solution) << q.quality;
    }
    // Field counts other than the sentence's are ignored whole.
    d.feed(pellago::gga(4, 1));
    // The last accepted GGA was fixed, and this one says quality 1 with one field too many. If it
    // were read, the solution would change to autonomous.
    QByteArray longer = pellago::gga(1, 1);
    longer.insert(longer.indexOf('*'), ",X");
    d.feed(longer);
    EXPECT_EQ(d.published().m_Position.m_SolutionType, int(G2SolRtkFixed));

    d.feed("$GPGST,120000.00,0.5,0.011,0.012,45.0,0.021,0.022,0.033*00");
    // Unlike the time, course and speed below, the GST deviations are visible at once, with no GGA
    // in between.
    p = d.published();
    EXPECT_DOUBLE_EQ(p.m_Position.m_Geod.m_SdLat, 0.021);
    EXPECT_DOUBLE_EQ(p.m_Position.m_Geod.m_SdHeight, 0.033);
    // Time, course and speed ride on the next position.
    d.feed("$GNZDA,235959.70,31,12,2025,00,00*00");
    d.feed(pellago::gga(4, 1));
    p = d.published();
    // The expected time goes through the same SetTime call with time base 1, so value and base can
    // both be compared. Rounding 59.70 up would have moved the epoch into the next year.
    G2DataPosition utc;
    utc.SetTime(G2DateTime(2025, 12, 31, 23, 59, 59), 1); // seconds cut, not rounded
    EXPECT_EQ(p.m_Position.GetTime(), utc.GetTime());
    EXPECT_EQ(p.m_Position.m_TimeBase, utc.m_TimeBase);
    // A short ZDA leaves the time.
    d.feed("$GNZDA,101010.00,01,01,2026*00");
    d.feed(pellago::gga(4, 1));
    EXPECT_EQ(d.published().m_Position.GetTime(), p.m_Position.GetTime());

    d.feed("$GPVTG,45.5,T,,M,1.0,N,36.0,K,A*00");
    d.feed(pellago::gga(4, 1));
    p = d.published();
    EXPECT_DOUBLE_EQ(p.m_Position.m_Course, 45.5);
    // Speed comes from the km/h field: 36.0 / 3.6 = 10 m/s. The knots field holds 1.0 on purpose,
    // so reading the wrong one would fail.
    EXPECT_NEAR(p.m_Position.m_Speed, 10.0, 1e-12);

    // A PDOP of 9999.0 means no usable value. The VDOP of 1.6 in the same sentence is then not
    // published either, and both read 0.
    d.feed("$GPGSA,A,3,05,12,,,,,,,,,,,9999.0,1.2,1.6*00");
    d.feed(pellago::gga(4, 1));
    p = d.published();
    EXPECT_EQ(p.m_Satellites.m_Pdop, 0.0);
    EXPECT_EQ(p.m_Satellites.m_Vdop, 0.0);

    // The binary-output models take no GGA.
    config.WorkingProfile.Model = kBinaryModel;
    // A new Parser is built after the model change, so no position from the NMEA part can be left
    // in it.
    Parser b(&config);
    b.feed(pellago::gga(4, 1));
    EXPECT_EQ(b.published().m_Position.m_Geod.m_Lat, 0.0);
}

TEST_F(PellagoReplies, ReceiverMessagesFillReferenceAndCovariance)
{
    Parser d(&config);
    d.feed("@VXREF,47.125,8.5,450.25");
    // The lower-case prefix must be recognised as well. The nine values differ, so the loop below
    // can tell whether their order was kept.
    d.feed("@vxvcv,1,2,3,4,5,6,7,8,9");
    // A fixed epoch carries the covariance out.
    d.feed(bestPos(0, 50, 47.5, 8.25, 500.0, 0, 9, 2000, 0, 1.0f));
    const G2Data p = d.published();
    EXPECT_EQ(p.m_Correction.m_RefPos.m_Lat, 47.125);
    EXPECT_EQ(p.m_Correction.m_RefPos.m_Height, 450.25);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(p.m_Position.m_BaselineMatrix[i], i + 1.0);
}

// The station's earth-centred coordinates are converted by the driver and compared with
// GeographicLib's CartConvert, so that the expected numbers do not come from the code under test.
TEST_F(PellagoReplies, ReferenceStationTextsAndPositionAgainstCartConvert)
{
    if (QStandardPaths::findExecutable(QStringLiteral("CartConvert")).isEmpty())
        GTEST_SKIP() << "CartConvert (geographiclib-tools) is not installed";
    CGPSPosition position;
    // The service table is shared by the whole process and now leads to a local object, which is
    // why the last line of this test clears the entry again.
    driverServices().positionService = [&position] { return &position; };
    const double xyz[3] = {4331297.348, 567555.639, 4633133.728};
    struct Case
    {
        std::uint32_t status, health, type;
        // The age takes part in the status text: health 2 reads "Health: 50%" at 59.5 s but
        // "Suspect" at 60.0 s.
        float age;
        const char* statusText;
        const char* formatText;
        // False for health 7 and for a refused status. The station's coordinates are sent in those
        // rows too, but must not be used.
        bool positioned;
    };
    const Case cases[] = {
        {0, 2, 4, 59.5f, "Health: 50%", "RTCMv3", true},
        {0, 0, 1, 1.0f, "Health: 100%", "RTCMv2", true},
        {0, 5, 5, 1.0f, "Health: 10%", "Novatel X", true},
        {0, 2, 9, 60.0f, "Suspect", "Unknown", true},
        {0, 6, 3, 1.0f, "Un-monitored", "CMR", true},
        {0, 7, 0, 1.0f, "Not Working", "None", false},
        {1, 0, 2, 1.0f, "INVALID", "RTCA", false},
    };
    QProcess tool;
    tool.start(QStringLiteral("CartConvert"), {QStringLiteral("-r"), QStringLiteral("-p"), QStringLiteral("9")});
    ASSERT_TRUE(tool.waitForStarted());
    tool.write(QByteArray::number(xyz[0], 'f', 4) + " " + QByteArray::number(xyz[1], 'f', 4) + " " +
               QByteArray::number(xyz[2], 'f', 4) + "\n");
    // Closing the input gives the tool its end of file. It would otherwise go on waiting for
    // lines, and waitForFinished would time out.
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished());
    // simplified() joins runs of blanks and drops the line end, so the split gives exactly
    // latitude, longitude and height.
    const QList<QByteArray> w = tool.readAllStandardOutput().simplified().split(' ');
    ASSERT_EQ(w.size(), 3);
    for (const Case& c : cases) {
        Parser d(&config);
        // The position must come before the station message, because the status text is made with
        // the correction age that it brought.
        d.feed(bestPos(0, 50, 47.5, 8.25, 500.0, 0, 9, 2000, 0, c.age));
        d.feed(refStation(c.status, xyz[0], xyz[1], xyz[2], c.health, c.type, "A12345"));
        const G2DataCorrection r = d.published().m_Correction;
        EXPECT_EQ(r.m_Status, QLatin1String(c.statusText)) << c.statusText;
        EXPECT_EQ(r.m_Format, QLatin1String(c.formatText));
        // The station name A12345 is cut to its first four characters.
        EXPECT_EQ(r.m_StationId, u"A123");
        if (c.positioned) {
            // 1e-9 degree is about a tenth of a millimetre on the ground, the same order as the
            // height tolerance.
            EXPECT_NEAR(r.m_RefPos.m_Lat, w[0].toDouble(), 1e-9);
            EXPECT_NEAR(r.m_RefPos.m_Lon, w[1].toDouble(), 1e-9);
            EXPECT_NEAR(r.m_RefPos.m_Height, w[2].toDouble(), 1e-4);
            // The next position gets its baseline to this base.
            d.feed(bestPos(0, 50, 47.5, 8.25, 500.0, 0, 9, 2000, 1000, c.age));
            EXPECT_EQ(d.published().m_Correction.m_BaselineLengthValid, 1);
        } else {
            EXPECT_EQ(r.m_RefPos.m_Lat, 0.0);
            EXPECT_EQ(r.m_RefPos.m_Height, 0.0);
            d.feed(bestPos(0, 50, 47.5, 8.25, 500.0, 0, 9, 2000, 1000, c.age));
            const G2Data p = d.published();
            // Without a usable base the next position has no baseline. If the base were taken as
            // zeros, the baseline would be thousands of kilometres long and look valid.
            EXPECT_EQ(p.m_Correction.m_BaselineLengthValid, 0);
            EXPECT_EQ(p.m_Position.m_Baseline[0], 0.0);
        }
    }
    driverServices().positionService = nullptr;
}

// One bit is changed in a frame at three places: near the start, further inside, and in its last
// byte. A latitude still at 0 shows that nothing of the frame was stored.
TEST_F(PellagoReplies, DamagedBinaryFramesAreDropped)
{
    Parser d(&config);
    QByteArray frame = bestPos(0, 50, 47.5, 8.25, 500.0, 0, 9, 2000, 0, 1.0f);
    for (qsizetype at : {qsizetype(5), qsizetype(40), frame.size() - 1}) {
        QByteArray bad = frame;
        bad[at] = char(bad[at] ^ 0x10);
        EXPECT_EQ(d.feed(bad), -1);
        EXPECT_EQ(d.published().m_Position.m_Geod.m_Lat, 0.0) << at;
    }
    // Frames cut short, down to the first three bytes alone, must be turned away without reading
    // past their end.
    EXPECT_EQ(d.feed(frame.left(30)), -1);
    EXPECT_EQ(d.feed(QByteArray("\xAA\x44\x12", 3)), -1);
    EXPECT_EQ(d.published().m_Position.m_Geod.m_Lat, 0.0);
    // The undamaged frame goes through the same Parser, which proves that the damage caused the
    // drops and that the bad input left nothing blocking.
    d.feed(frame);
    EXPECT_EQ(d.published().m_Position.m_Geod.m_Lat, 47.5);
}

TEST_F(PellagoReplies, BadInputReleasesNothingFalsely)
{
    // The rows share this Parser and the command is named once. A verdict does not withdraw it
    // here: the first row already gives 1, and the last row is still answered with 0.
    Parser d(&config);
    d.pend("GET,GPS.SBAS");
    struct Case
    {
        const char* name;
        QByteArray line;
        int result;
    };
    // Literals with bytes above 0x7F are given with their length. The first row still pairs by
    // verb and key, but its damaged status is not OK and so counts as a refusal.
    const Case cases[] = {
        {"binary noise inside the answer", QByteArray("@GNSS,GET,GPS.SBAS,O\xAA\x44K,ENABLE", 33), 1},
        {"noise before the prefix", QByteArray("\xFF\xFE@GNSS,GET,GPS.SBAS,OK,ENABLE", 31), -1},
        {"status only", "@GNSS,GET,GPS.SBAS,,ENABLE", -1},
        {"commas only", ",,,,,,,,,,", -1},
        {"prefix only", "@GNSS", -1},
        {"a sync in text", QByteArray("\xAA\x44\x12\x1C@GNSS,GET,GPS.SBAS,OK,ENABLE", 32), -1},
        {"oversized frame", QByteArray("\xAA\x44\x12\x1C", 4) + QByteArray(1993, '\x01'), -1},
        {"unterminated quote", "@GNSS,GET,GPS.SBAS,OK,\"ENABLE", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d.feed(c.line), c.result) << c.name;
    // Non-numeric values leave the numbers at what no answer means.
    d.pend("GETALL");
    // The receiver did answer, so the verdict is 0, but a word is no record status and the member
    // stays at -1.
    EXPECT_EQ(d.feed("@GNSS,GET,DEVICE.RECORD.STATUS,OK,RECORDING"), 0);
    EXPECT_EQ(d.m_RecordStatus.load(), -1);
    EXPECT_EQ(d.feed("@GNSS,GET,RADIO.CHANNEL_SPACING,OK,1E300"), 0);
    // 1E300 is a valid number but far outside what a bandwidth can hold, so the selection stays 0
    // instead of being converted.
    EXPECT_EQ(d.m_RadioConfig.GetSelectedBandwidth(), 0);
    EXPECT_EQ(d.feed("@GNSS,GET,GPS.BASE.POSITION,OK,REPEAT|X"), 0);
    // REPEAT|X has too few fields for a position, so the base keeps its zeros.
    EXPECT_EQ(d.m_BasePosition.m_Lat, 0.0);
}
