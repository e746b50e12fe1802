// The OEM4/5 driver against a scripted receiver on a pseudo-terminal: the
// commands each operation sends, in order, with the receiver's answers,
// per model; the connection through the factory; the real binary stream.

#include <gtest/gtest.h>

#include <QFile>

#include <condition_variable>
#include <functional>
#include <mutex>

#include "NovatelTestSupport.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2DriverFactory.h"
#include "gnss/drivers/binarylog/BinaryLogDrivers.h"
#include "platform/io/SerialPort.h"
#include "support/FrameModule.h"
#include "support/ScriptedReceiver.h"
#include "support/TestSupport.h"

#include "NovatelBench.h"

namespace {
using novatelbench::Bench;
using novatelbench::Driver;
using novatelbench::Lines;
using novatelbench::kOutputA;
using novatelbench::kOutputB;
using novatelbench::kPort;
} // namespace

// Each case gets its own receiver and driver, runs one operation and compares both the return
// value and the whole list of lines received. An extra, missing or swapped command fails the case,
// so a change to the order inside an operation has to be made here too.
TEST(DriverNovatel, OperationsSendTheirCommandsInOrder)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        std::function<void(structProfileG2&, Driver&)> setup;
        // Keyed by the full command text. A command without an entry is accepted, which is why
        // cases with an empty map can still expect result 1; an entry starting with "<ERROR"
        // scripts a refusal.
        QMap<QByteArray, QByteArray> replies;
        std::function<int(Driver&)> operation;
        int result;
        // An empty list is a real expectation: the operation must return without sending anything.
        Lines commands;
    };
    const auto noSetup = [](structProfileG2&, Driver&) {};
    // Builds a setup for a base or rover link. The inner lambda copies both numbers, because it
    // runs long after this call has returned. The port name is written straight into the driver,
    // so the case needs no started data link.
    const auto link = [](int message, int msgRtcm) {
        return [=](structProfileG2& p, Driver& d) {
            p.Correction.Message = message;
            p.Correction.MsgRTCM = msgRtcm;
            std::strcpy(d.m_LinkPort, "com2");
        };
    };
    // Shared by all the base cases. The station number 12 comes back as the quoted "12" in the
    // dgpstxid lines.
    const auto base = [](Driver& d) { return d.StartBaseOutput(51.5, -0.25, 45.0, 12); };
    // What each base case sends before its format-specific part: the output is stopped, then the
    // position is fixed with ten decimals for the angles and three for the height.
    const Lines fix = {"unlogall thisport", "fix position 51.5000000000 -0.2500000000 45.000"};
    // For the constellation cases, mask 12 is 4 + 8 and mask 4 lacks the 8, which is what turns
    // GLONASS off. Switching off sends two spellings of the command, and one accepted spelling is
    // enough for result 1. In the base cases a refused log line gives result 0, yet the position
    // output is still restarted at the end, as the refused cmr+ case shows.
    const Case cases[] = {
        {"dynamics not applied", 0x800001, noSetup, {}, [](Driver& d) { return d.SetDynamics(1, 0); }, 0, {}},
        {"dynamics", 0x800001, noSetup, {}, [](Driver& d) { return d.SetDynamics(0, 1); }, 1, {"rtkdynamics static"}},
        {"glonass off, first refused", 0x800001, noSetup, {{"assignall glol1l2 idle", "<ERROR:Invalid"}},
         [](Driver& d) { return d.SetConstellations(4); }, 1, {"assignall glol1l2 idle", "assignall glonass idle"}},
        {"glonass on", 0x800001, noSetup, {}, [](Driver& d) { return d.SetConstellations(12); }, 1, {"unassignall"}},
        // Refused: the selected mask stays what the receiver still tracks.
        {"glonass off, both refused", 0x800001, noSetup,
         {{"assignall glol1l2 idle", "<ERROR:Invalid"}, {"assignall glonass idle", "<ERROR:Invalid"}},
         [](Driver& d) {
             // Set to 12 beforehand so that a mask overwritten in spite of the refusal would show
             // up as 4. The lambda turns the two conditions, result 0 and mask still 12, into the
             // single 1 the table expects.
             d.m_Constellations = 12;
             return d.SetConstellations(4) == 0 && d.m_Constellations == 12 ? 1 : 0;
         },
         1, {"assignall glol1l2 idle", "assignall glonass idle"}},
        {"reference info without output", 0x800001, noSetup, {}, [](Driver& d) { return d.RequestReferenceInfo(); },
         1, {}},
        {"l-band read", 0x800001, noSetup,
         {{"log assignlbanda", "<OK\r\n[COM1]" + oem::log("ASSIGNLBANDA", "OMNISTAR,1557855,1200")},
          {"log lbandinfoa once",
           "<OK\r\n[COM1]" + oem::log("LBANDINFOA", "1557855,1200,\"1\",0,\"SN1\",\"VBS\",1500,0,\"HP\",1500,0")},
          {"log omnivisa", "<OK\r\n[COM1]" + oem::log("OMNIVISA", "TRUE,1,0,0,\"AM_SAT\",0,0,1535137500,1200,0,0,0")}},
         [](Driver& d) {
             // One read collects three logs, and the checks look at the switch, the serial and the
             // number of beams. The serial keeps the quotes it has in the log, so it is compared
             // with "\"SN1\"" and not with SN1. The read is enclosed by an output stop and
             // restart.
             return d.GetLBandConfig() == 1 && d.m_LBandConfig.m_ServiceSwitch == 1 &&
                            d.m_LBandConfig.m_ServiceSerial == "\"SN1\"" && d.m_LBandConfig.GetBeamCount() == 1
                        ? 1
                        : 0;
         },
         1, Lines{"unlogall thisport", "log assignlbanda", "log lbandinfoa once", "log omnivisa"} + kOutputA},
        {"reset rtk refused", 0x800001, noSetup, {{"rtkcommand reset", "<ERROR:Busy"}},
         [](Driver& d) { return d.ResetRtk(); }, 0, {"rtkcommand reset"}},
        {"elevation", 0x800001, noSetup, {}, [](Driver& d) { return d.ApplyElevationMask(15); }, 1,
         {"ecutoff 15", "gloecutoff 15", "rtkelevmask user 15"}},
        {"baud", 0x800001, noSetup, {}, [](Driver& d) { return d.SetPortBaudRate(115200); }, 1,
         {"com thisport 115200"}},
        {"power off", 0x800001, noSetup, {}, [](Driver& d) { return d.PowerOff(1, 1); }, 1,
         {"unlogall thisport", "softpower now"}},
        {"seed", 0x800001, noSetup, {},
         [](Driver& d) {
             // The command prints the angles with eleven decimals, and the height and the three
             // deviations with four: 0.01 becomes 0.0100. The datum and the word "user" at the end
             // do not come from this structure.
             G2DataPosGeod seed;
             seed.m_Lat = 51.5;
             seed.m_Lon = -0.25;
             seed.m_Height = 45.0;
             seed.m_SdLat = 0.01;
             seed.m_SdLon = 0.02;
             seed.m_SdHeight = 0.03;
             return d.SetSeedPosition(&seed);
         },
         1, {"hpseed set 51.50000000000 -0.25000000000 45.0000 0.0100 0.0200 0.0300 wgs84 user"}},
        {"base rtcm2 msg 1", 0x800001, link(1, 1), {}, base, 1,
         fix + Lines{"interfacemode com2 none rtcm off", "dgpstxid rtcm \"12\"", "log com2 rtcm3 ontime 15.0",
                     "log com2 rtcm22 ontime 15.0", "log com2 rtcm1819 ontime 1.0"} + kOutputA},
        {"base rtcm2 msg 2", 0x800001, link(1, 2), {}, base, 1,
         fix + Lines{"interfacemode com2 none rtcm off", "dgpstxid rtcm \"12\"", "log com2 rtcm3 ontime 15.0",
                     "log com2 rtcm22 ontime 15.0", "log com2 rtcm1 ontime 1.0"} + kOutputA},
        {"base rtcm2 msg 4", 0x800001, link(1, 4), {}, base, 1,
         fix + Lines{"interfacemode com2 none rtcm off", "dgpstxid rtcm \"12\"", "log com2 rtcm3 ontime 15.0",
                     "log com2 rtcm22 ontime 15.0", "log com2 rtcm1 ontime 1.0", "log com2 rtcm1819 ontime 1.0"} +
             kOutputA},
        {"base rtcm3", 0x800001, link(2, 1), {}, base, 1,
         fix + Lines{"interfacemode com2 none rtcmv3 off", "dgpstxid rtcmv3 \"12\"", "log com2 rtcm1006 ontime 10",
                     "log com2 rtcm1004 ontime 1", "log com2 rtcm1012 ontime 1"} + kOutputA},
        {"base cmr", 0x800001, link(4, 1), {}, base, 1,
         fix + Lines{"interfacemode com2 none cmr off", "dgpstxid cmr \"12\"", "log com2 cmrobs ontime 1.0",
                     "log com2 cmrref ontime 10.0", "log com2 cmrdesc ontime 10.0"} + kOutputA},
        {"base cmr+ refused", 0x800001, link(8, 1), {{"log com2 cmrplus ontime 1.0", "<ERROR:Invalid"}}, base, 0,
         fix + Lines{"interfacemode com2 none cmr off", "dgpstxid cmr \"12\"", "log com2 cmrobs ontime 1.0",
                     "log com2 cmrplus ontime 1.0"} + kOutputA},
        {"rover rtcm3 with gga", 0x800001,
         [](structProfileG2& p, Driver& d) {
             // With these settings the driver logs GPGGA to the link port every 5 seconds. The
             // l-band case below sets none of the three and gets "unlog aux gpgga" in the same
             // place. The argument 2 of the operation selects rtcmv3 in the interfacemode line; 1
             // gives rtcm and 4 gives cmr in the neighbouring cases.
             p.Correction.Mode = 8;
             p.Mobile.Mode = 8;
             p.NTRIP.CasterNMEA = 1;
             std::strcpy(d.m_LinkPort, "com2");
         },
         {}, [](Driver& d) { return d.SetRoverCorrectionInput(2); }, 1,
         Lines{"unlogall thisport", "fix none", "dgpstimeout 10", "rtktimeout 10", "rtksolution auto",
               "rtkbaseline unknown", "rtkdynamics dynamic", "rtknetwork auto", "rtksource auto \"any\"",
               "psrdiffsource auto \"any\"", "interfacemode com2 rtcmv3 novatel", "log com2 gpgga ontime 5"} +
             kOutputA},
        {"rover l-band sources", 0x800008,
         [](structProfileG2& p, Driver& d) {
             // Mode 4 on this model changes two things against the plain rover sequence:
             // psrdiffsource becomes none, and "hpstaticinit disable" is added before the port is
             // switched to its correction format.
             p.OmniSTAR.Mode = 4;
             std::strcpy(d.m_LinkPort, "aux");
         },
         {}, [](Driver& d) { return d.SetRoverCorrectionInput(4); }, 1,
         Lines{"unlogall thisport", "fix none", "dgpstimeout 10", "rtktimeout 10", "rtksolution auto",
               "rtkbaseline unknown", "rtkdynamics dynamic", "rtknetwork auto", "rtksource auto \"any\"",
               "psrdiffsource none", "hpstaticinit disable", "interfacemode aux cmr novatel", "unlog aux gpgga"} +
             kOutputA},
        {"rover module model", 0x30010, [](structProfileG2&, Driver& d) { std::strcpy(d.m_LinkPort, "com1"); }, {},
         [](Driver& d) { return d.SetRoverCorrectionInput(1); }, 1,
         Lines{"unlogall thisport", "fix none", "dgpstimeout 10", "rtktimeout 10", "rtksolution auto",
               "rtkbaseline unknown", "rtkdynamics dynamic", "rtknetwork auto", "rtksource auto \"any\"",
               "psrdiffsource auto \"any\"", "interfacemode com1 rtcm novatel"} +
             kOutputA},
        {"l-band user beam", 0x800001,
         [](structProfileG2& p, Driver& d) {
             // The values that GetLBandConfig would have read are filled in by hand. The
             // assignlband line takes its two numbers from m_Double7 and m_Int7, the double being
             // printed without decimals: 1557855 and 1200. The settings are saved before the
             // output is restarted.
             p.OmniSTAR.Mode = 2;
             d.m_LBandConfig.m_ServiceSwitch = 1;
             d.m_LBandConfig.m_SelectedBeam = 1.0;
             d.m_LBandConfig.m_Double7 = 1557855;
             d.m_LBandConfig.m_Int7 = 1200;
         },
         {}, [](Driver& d) { return d.SetLBandConfig(); }, 1,
         Lines{"unlogall thisport", "assignlband omnistar 1557855 1200", "rtksource none",
               "psrdiffsource auto \"any\"", "saveconfig"} +
             kOutputA},
        {"satellites", 0x800001, noSetup, {{"log gpgsa once", "<OK\r\n" + oem::nmea("$GPGSA,A,3,05,12,,,,,,,,,,,2.0,1.2,1.6")},
                                            {"log gpgsv once", "<OK\r\n" + oem::nmea("$GPGSV,1,1,02,05,40,100,45,12,30,200,40")}},
         [](Driver& d) { return d.RequestSatelliteInfo(); }, 1, {"log gpgsa once", "log gpgsv once"}},
        {"base position", 0x800001, noSetup, {{"log fixa once", "<OK\r\n[COM1]" + oem::log("FIXA", "POSITION,51.1,-114.0,1048.5")}},
         [](Driver& d) {
             // The outputs start at zero, so a call that returns 1 without filling them fails.
             // Exact comparison works here because the log's texts and the literals are the same
             // decimal numbers and convert to the same doubles.
             double lat = 0, lon = 0, h = 0;
             return d.GetBasePosition(&lat, &lon, &h) == 1 && lat == 51.1 && lon == -114.0 && h == 1048.5 ? 1 : 0;
         },
         1, {"log fixa once"}},
    };
    // The replies are scripted and the profile is set before the port is opened, so the driver and
    // the receiver thread both start from finished data. Setup runs after the driver is
    // constructed because it also writes driver members.
    for (const Case& c : cases) {
        Bench b(c.model);
        b.oemRx.replies = c.replies;
        Driver d(&b.config);
        c.setup(b.config.WorkingProfile, d);
        // Fatal on purpose: without an open port each later check of the case would fail for the
        // same reason. It ends the whole test, not just this case.
        ASSERT_TRUE(b.open(d)) << c.name;
        EXPECT_EQ(c.operation(d), c.result) << c.name;
        EXPECT_EQ(b.lines(), c.commands) << c.name;
    }
}

// Stops nest. Two stops need two starts, and the output commands go out at the start that brings
// the depth back to zero, so an operation can stop and restart the output inside a larger one
// without switching it on too early.
TEST(DriverNovatel, StopDepthRestartsTheOutputOnlyAtTheOutermostStart)
{
    // One model takes its commands as plain lines, the other wraps them in module frames. The
    // counting must be the same for both; what differs is where the commands are read back and
    // which output list is expected.
    for (std::uint32_t model : {0x800001u, 0x20001u}) {
        Bench b(model);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        // The depth goes 0, 1, 2 here. Each stop sends its own "unlogall thisport", also when the
        // output is already stopped, hence two equal lines below.
        d.StopOutput();
        d.StopOutput();
        d.StartPositionOutput();
        // The first start takes the depth from 2 to 1 and must stay silent: the list compared
        // below still holds just the two stops.
        EXPECT_EQ(d.m_StopDepth, 1);
        EXPECT_EQ(d.m_PositionOutput, 0);
        const Lines stops = {"unlogall thisport", "unlogall thisport"};
        EXPECT_EQ(model == 0x20001u ? b.moduleTexts() : b.lines(), stops);
        d.StartPositionOutput();
        EXPECT_EQ(d.m_StopDepth, 0);
        EXPECT_EQ(d.m_PositionOutput, 1);
        // The second start reaches zero and appends the output list to the two stops, once.
        EXPECT_EQ(model == 0x20001u ? b.moduleTexts() : b.lines(), stops + (model == 0x20001u ? kOutputB : kOutputA));
    }
}

TEST(DriverNovatel, ASilentReceiverGivesNoAnswerAndTheSequenceGoesOn)
{
    Bench b(0x800001);
    // An empty reply means that the receiver says nothing at all to that command. That is
    // different from leaving the command out of the map, which gets it accepted.
    b.oemRx.replies = {{"log lbandinfoa once", ""}, {"rtkcommand reset", ""}};
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // Silent: result 2, and the next commands still go out.
    EXPECT_EQ(d.RequestLBandStatus(), 0);
    // The status request asks for three logs. The first goes unanswered, and the other two are
    // requested all the same, although the operation as a whole reports 0.
    EXPECT_EQ(b.lines(), (Lines{"log lbandinfoa once", "log lbandstata once", "log hpdebuga once"}));
    EXPECT_EQ(d.ResetRtk(), 0); // nothing answered: nothing was reset
}

// Opening the session reads the version, and the configuration turns the capability found there
// into channel commands. The receiver model is the same in all cases; the version log alone
// decides what is sent between the common head and tail.
TEST(DriverNovatel, ConfigurationFollowsTheReportedGlonassCapability)
{
    // The first line belongs to OpenSession, the rest to ConfigureReceiver. The elevation mask
    // appears as three commands, with the same 10 degrees in each.
    const Lines head = {"log versiona once", "unlogall thisport", "datum wgs84", "dynamics foot", "magvar auto",
                        "posave off", "unlockoutall", "undulation user 0", "nmeatalker auto",
                        "interfacemode novatel novatel on", "rtkantenna unknown disable", "ecutoff 10", "gloecutoff 10",
                        "rtkelevmask user 10", "rtkdynamics dynamic"};
    // The constellation commands come before "saveconfig", so they are part of what the receiver
    // stores. The last three requests refresh the hardware data after that.
    const Lines tail = {"log assignlbanda", "saveconfig", "unlogall thisport", "log rxhwlevelsa once",
                        "log rxstatusa once", "log versiona once"};
    struct Case
    {
        const char* name;
        QByteArray version; // empty: the receiver never sends it
        Lines constellations;
    };
    const Case cases[] = {
        {"glonass card", oem::versionLog("OEM4G2"), {"unassignall"}},
        {"gps card", oem::versionLog("OEM4R2"), {"assignall glol1l2 idle", "assignall glonass idle"}},
        // Unknown even after asking again: the receiver's channels are left alone.
        {"no version", {}, {"log versiona once"}},
    };
    for (const Case& c : cases) {
        Bench b(0x800001);
        // An empty text leaves the request accepted but the log itself missing, so the driver
        // waits in vain for the version.
        b.oemRx.logs["versiona"] = c.version;
        b.oemRx.logs["rxhwlevelsa"] = oem::log("RXHWLEVELSA", "40.5,0.07,1.62,12.10,5.01,0,0,0,0,0");
        b.oemRx.logs["rxstatusa"] = oem::log("RXSTATUSA", "00000000,4,00000000,00000000,00000000,00000000,"
                                                          "00000000,00000000,00000000,00000000,00000800");
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d)) << c.name;
        // A session without a version reports 0, but the configuration is still run and succeeds.
        // The two results are therefore checked separately.
        EXPECT_EQ(d.OpenSession(), c.version.isEmpty() ? 0 : 1) << c.name;
        EXPECT_EQ(d.ConfigureReceiver(), 1) << c.name;
        // For "no version" this gives two version requests from the session, a third in the place
        // of the channel commands, and a fourth in the tail.
        Lines want = head + c.constellations + tail;
        if (c.version.isEmpty())
            want.prepend("log versiona once"); // the session asks twice
        EXPECT_EQ(b.lines(), want) << c.name;
        // The fourth value of the scripted RXHWLEVELSA log, 12.10, is shown as "12.1V". Without a
        // known version the text stays empty, although the same level log is on offer.
        EXPECT_EQ(d.m_Hardware.m_Battery[0], c.version.isEmpty() ? QString() : QStringLiteral("12.1V")) << c.name;
        // The configuration's own stop is matched by the connection's start.
        EXPECT_EQ(d.m_StopDepth, 1) << c.name;
        // Depth 1 after the configuration means the position output is still held back. This start
        // brings it to 0 and sends the output list, which must follow the configuration directly.
        d.StartPositionOutput();
        EXPECT_EQ(b.lines(), want + kOutputA) << c.name;
        EXPECT_EQ(d.m_StopDepth, 0) << c.name;
    }
}

// On this board the receiver's text commands and the module's own numbered commands share one
// framed channel. The bench sorts them again: moduleTexts gives the texts, moduleCommands the
// numbers, and lines gives whatever came without a frame.
TEST(DriverNovatel, ModuleBoardSendsItsCommandsInCaretFrames)
{
    Bench b(0x20001);
    b.oemRx.logs["versiona"] = oem::versionLog("OEM4G2");
    // Each answer carries its own command number, so a value that ends up in the wrong field can
    // be traced to the command it came from.
    for (int c : {1, 2, 17, 18, 3, 4})
        b.module.caretReplies[c] = caretFrame(c, "TEXT" + QByteArray::number(c));
    // Binary answers, built with an explicit length so that the bytes are taken as they are and
    // not as a C string.
    b.module.caretReplies[5] = caretFrame(5, QByteArray("\x03\xE8", 2));
    b.module.caretReplies[26] = caretFrame(26, QByteArray("\x01", 1));
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.OpenSession(), 1);
    EXPECT_EQ(d.RequestReceiverInfo(), 1);
    // The information request stops the output first and restarts it at the end, so the output
    // list follows the single "unlogall thisport".
    EXPECT_EQ(b.moduleTexts(), (Lines{"log versiona once", "unlogall thisport"} + kOutputB));
    EXPECT_EQ(b.moduleCommands(), (QList<int>{1, 2, 17, 18, 3, 4, 5}));
    // The answer to command 2, not to command 1, lands in the first information field.
    EXPECT_EQ(d.m_Hardware.m_Info[0], "TEXT2");
    EXPECT_TRUE(b.lines().isEmpty()); // nothing went out unframed
    EXPECT_EQ(d.GetLinkInfoFields(), 103u);
}

// The task menu and the start-up offer a correction link on the driver's
// word: a link it offers has to start, for every model and link kind.
// Every model offers the link; one that needs the receiver does not start
// while nothing answers, and one without a link type to set up does.
TEST(DriverNovatel, OffersTheCorrectionLinkAndStartsItOnlyWhenTheReceiverTakesIt)
{
    struct Case
    {
        std::uint32_t model;
        int linkMode;
        int starts;
    };
    // Link mode 1 is the one without anything to set up, and it starts on both kinds of board. The
    // other modes need an answer and must report 0.
    const Case cases[] = {{0x20001u, 1024, 0}, {0x30010u, 1024, 0}, {0x800001u, 2, 0}, {0x1000004u, 4, 0},
                          {0x800001u, 1, 1},   {0x20001u, 1, 1}};
    for (const Case& c : cases) {
        // No bench is made and no port is opened here, so nothing can answer the driver.
        CGPSConfig config;
        config.WorkingProfile.Model = c.model;
        config.WorkingProfile.Mode = 4;
        config.WorkingProfile.Correction.Mode = c.linkMode;
        Driver d(&config);
        // A zero wait makes each unanswered command give up at once; the test would otherwise
        // spend the driver's full timeout on each of them.
        d.m_DefaultWait = 0;
        EXPECT_EQ(d.SupportsCorrectionLink(), 1) << std::hex << c.model;
        EXPECT_EQ(d.StartDataLink(1, HWND(0), 0, 0, 0, 0), c.starts) << std::hex << c.model << " link " << std::dec
                                                                      << c.linkMode;
        // A start sets the alert flag even when it fails, so the stop has to clear it after either
        // result.
        d.StopDataLink();
        EXPECT_EQ(d.m_AlertFlag.load(), 0);
    }
}

// Checks the choice of class and the making of the object together: the model gives a class name,
// and the name gives the driver.
TEST(DriverNovatel, TheFactoryMakesItForItsModels)
{
    G2RegisterBinaryLogDrivers();
    struct Case
    {
        std::uint32_t model;
        bool novatel5;
    };
    // The list pairs accepted models with close neighbours. 0x800001 belongs to this driver while
    // 0x800002 does not, so the choice goes by exact model and cannot be replaced by a range or a
    // family mask.
    const Case cases[] = {{0x20001, true},    {0x30010, true},    {0x800001, true},   {0x800008, true},
                          {0x800010, true},   {0x1000002, true},  {0x1000004, true},  {0x800002, false},
                          {0x1000001, false}, {0x1000008, false}, {0x1000020, false}, {0x30004, false}};
    for (const Case& c : cases) {
        std::unique_ptr<G2Base> d(G2MakeDriver(G2ChooseDriverClass(c.model).className));
        // The cast also gives null when no driver was made, so the false cases accept either
        // another driver or none.
        EXPECT_EQ(dynamic_cast<G2Novatel5*>(d.get()) != nullptr, c.novatel5) << std::hex << c.model;
    }
    // The registry outlives the test, so these classes are taken out again before another test
    // runs.
    G2UnregisterDriverClass(QStringLiteral("G2Novatel5"));
    G2UnregisterDriverClass(QStringLiteral("G2CHCSDK"));
}

// Runs the complete connect through G2 and not through a driver made by hand: class choice, port,
// session, work mode check, configuration and output start.
TEST(DriverNovatel, ConnectionsThroughTheManager)
{
    G2RegisterBinaryLogDrivers();
    // The services are global. They are copied here and put back at the end, since the cases
    // replace several of the callbacks.
    const G2DriverServices saved = driverServices();
    positionServices() = PositionServices();
    positionServices().showMessage = [](const QString&, const QString&) {};
    QStringList errors;
    // Collects the text with which the connect ends its wait. An empty text stands for success, so
    // a good connect leaves one empty entry.
    driverServices().endWait = [&errors](const QString& e) { errors << e; };
    struct Case
    {
        const char* name;
        std::uint32_t model;
        // Taken together with the work mode: 4 goes with a module in "ROVER", and 16 is the base
        // side. A mismatch makes the driver send command 61 and report the switch, and this
        // connect still returns 0.
        int instrumentType;
        const char* workMode; // model 0x30010's answer
        int connected;
        QList<int> dollarCommands;
        const char* error;
    };
    const Case cases[] = {
        {"board", 0x800001, 4, "", 1, {}, ""},
        {"wake text", 0x800010, 4, "", 1, {}, ""},
        {"module, rover in rover mode", 0x30010, 4, "ROVER", 1, {53, 52, 62}, ""},
        {"module, rover in base mode", 0x30010, 4, "BASE", 0, {53, 52, 62, 61},
         "The instrument is in an incorrect work mode. Quorvex has switched the work mode to rover"},
        {"module, base in rover mode", 0x30010, 16, "ROVER", 0, {53, 52, 62, 61},
         "The instrument is in an incorrect work mode. Quorvex has switched the work mode to base station"},
    };
    for (const Case& c : cases) {
        Bench b(c.model);
        b.oemRx.logs["versiona"] = oem::versionLog("OEM4G2");
        b.oemRx.logs["rxhwlevelsa"] = oem::log("RXHWLEVELSA", "40.5,0.07,1.62,12.10,5.01,0,0,0,0,0");
        b.oemRx.logs["rxstatusa"] = oem::log("RXSTATUSA", "00000000,4,00000000,00000000,00000000,00000000,"
                                                          "00000000,00000000,00000000,00000000,00000800");
        // The memory read of the connect waits for the log itself, as a
        // board sends it after its OK.
        b.oemRx.logs["filechannela"] = oem::log("FILECHANNELA", "1048576,0,0,524288");
        // The work mode is the last comma-separated field of this answer. The board models are not
        // asked for it, as their empty command lists show, so their text can stay empty.
        b.module.dollarReplies[52] = QByteArray("$GPXXX,SN12345,b,c,d,e,FW1,g,h,") + c.workMode + "\r\n";
        b.module.dollarReplies[62] = "$GPYYY,87\r\n";
        // The reference to the case is good for this iteration, which also disconnects the manager
        // before it ends; the next iteration installs a new callback.
        driverServices().instrumentType = [&c] { return c.instrumentType; };
        // Only the receiver side is started. The manager creates its own driver and opens the
        // port, so the bench's open is not used.
        b.rx.start();
        errors.clear();
        G2 g2;
        g2.GetConfig().WorkingProfile = b.config.WorkingProfile;
        EXPECT_EQ(g2.Connect(nullptr), c.connected) << c.name;
        QList<int> dollar;
        // A frame starting with 0x24, the dollar sign, carries its command number in the second
        // byte. Other frames are skipped. The number is read as unsigned, so a value above 127
        // would not turn negative.
        for (const QByteArray& f : b.module.taken())
            if (f.at(0) == 0x24)
                dollar.append(static_cast<unsigned char>(f.at(1)));
        EXPECT_EQ(dollar, c.dollarCommands) << c.name;
        if (*c.error) {
            ASSERT_FALSE(errors.isEmpty()) << c.name;
            // Compared by its beginning, because more text may follow the sentence.
            EXPECT_TRUE(errors.first().startsWith(QLatin1String(c.error))) << errors.first().toStdString();
        } else {
            EXPECT_EQ(errors, QStringList{QString()}) << c.name;
        }
        // Copied before the disconnect, so that whatever the disconnect sends stays out of the
        // checks.
        const Lines lines = b.lines();
        ASSERT_FALSE(lines.isEmpty()) << c.name;
        // The model with the wake text must get it ahead of the first request; the others start
        // with the version.
        EXPECT_EQ(lines.first(), c.model == 0x800010 ? "NOVATEL" : "log versiona once") << c.name;
        if (c.connected == 1) {
            EXPECT_TRUE(lines.contains("unassignall")) << c.name; // the GLONASS card keeps its GLONASS
            EXPECT_FALSE(lines.contains("assignall glonass idle")) << c.name;
            // The position output is the last thing a successful connect sends, after the
            // configuration has finished.
            EXPECT_EQ(lines.mid(lines.size() - 3), kOutputA) << c.name;
        }
        g2.Disconnect(1, 0);
    }
    driverServices() = saved;
    positionServices() = PositionServices();
    G2UnregisterDriverClass(QStringLiteral("G2Novatel5"));
    G2UnregisterDriverClass(QStringLiteral("G2CHCSDK"));
}

// Feeds a recorded stream through the port and the driver's decoder and counts what reaches the
// position callback, to show that no best position is lost or published twice.
TEST(DriverNovatel, TheRealBinaryStreamPublishesEveryBestPosition)
{
    const QString folder = qvtest::sharedData(QStringLiteral("gnss-logs"));
    QFile file(folder + QStringLiteral("/oemv_200911218.gps"));
    if (folder.isEmpty() || !file.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "shared data gnss-logs/oemv_200911218.gps is absent";
    const QByteArray stream = file.readAll();
    // Counts the header of the best position log: sync bytes, header length and message number.
    // The explicit length 6 matters, since the pattern ends in a zero byte that a plain C string
    // would drop.
    const int bestPositions = int(stream.count(QByteArray("\xAA\x44\x12\x1C\x2A\x00", 6)));
    // Ties the test to the known recording. It stands before the services are replaced, so leaving
    // here needs no restoring.
    ASSERT_EQ(bestPositions, 49);

    const G2DriverServices saved = driverServices();
    // Shared by the callback and the waiting test, which may run on different threads. Both
    // counters are changed and read under this lock.
    std::mutex lock;
    std::condition_variable arrived;
    int published = 0, withPosition = 0;
    // Publications with another mode are left out of the count. The rest are counted, with a
    // second counter for those that carry a solution.
    driverServices().onPositionPublished = [&](G2Base&, const G2Data& data, int mode, int) {
        if (mode != 1)
            return;
        std::lock_guard<std::mutex> g(lock);
        ++published;
        withPosition += data.m_Position.m_SolutionType != G2SolNone ? 1 : 0;
        arrived.notify_all();
    };
    {
        // Bench and driver live in an inner block, so they are gone before the saved services
        // return and before the counters and the lock they use are destroyed.
        Bench b(0x20001);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        d.StartPositionOutput();
        EXPECT_EQ(b.moduleTexts(), kOutputB);
        b.rx.send(stream);
        std::unique_lock<std::mutex> g(lock);
        // The condition is tested before the first wait, so positions that arrived earlier are not
        // missed. It ends as soon as all 49 are in; 30 seconds is the limit for failure, not the
        // usual duration.
        EXPECT_TRUE(arrived.wait_for(g, std::chrono::seconds(30), [&] { return published == bestPositions; }));
        // Three logs of the recording have no solution but are published all the same: 49 in
        // total, 46 with a position.
        EXPECT_EQ(withPosition, bestPositions - 3);
        // Released before the driver is asked for its data, so a callback that arrives now is not
        // blocked by this thread.
        g.unlock();
        const G2DataPosition p = [&d] {
            G2Data data;
            d.GetData(data);
            return data.m_Position;
        }();
        EXPECT_NEAR(p.m_Geod.m_Lat, 35.873, 0.001);
        // The published height is the sum of two values of the log, the height and the undulation:
        // 964.28 + 39.25 = 1003.53.
        EXPECT_NEAR(p.m_Geod.m_Height, 964.28 + 39.25, 0.1);
        EXPECT_EQ(p.m_SolutionType, int(G2SolType64));
    }
    driverServices() = saved;
}

// On the module board the rover and base set-ups are numbered module commands with binary
// contents, and no receiver text is sent unframed. The complete frames are compared, so each byte
// counts.
TEST(DriverNovatel, ModuleBoardRoverAndBaseSetUpsAreModuleCommands)
{
    struct Case
    {
        const char* name;
        int linkPort, linkMode, message;
        std::function<int(Driver&)> operation;
        QList<QByteArray> frames; // the module commands other than text, in order
        // A rover set-up leaves the output running, at depth 0. A base set-up leaves one stop
        // open, at depth 1, for a later start to match.
        int stopDepth;
    };
    // The position as the base frame carries it, with eight decimals for the angles and three for
    // the height. It is 30 characters long, which gives the length byte in front of it; the
    // closing zero byte is not counted.
    const QByteArray text = "51.50000000 -0.25000000 45.000";
    // A base sends command 114 with the position first and command 8 afterwards. The second byte
    // of 114 is the low byte of the station number: 12 gives 0x0C, and 300, which is 0x012C, gives
    // 0x2C. A rover without a format, -1, sends no such frame and still succeeds.
    const Case cases[] = {
        {"rover radio on port 1", 1, 4, 4, [](Driver& d) { return d.SetRoverCorrectionInput(2); },
         {caretFrame(8, QByteArray("\x82\x01\xFF\x0A\x63", 5))}, 0},
        {"rover internet on port 0", 0, 1024, 4, [](Driver& d) { return d.SetRoverCorrectionInput(8); },
         {caretFrame(8, QByteArray("\x42\x02\xFF\x0A\x63", 5))}, 0},
        {"rover without format", 0, 4, 4, [](Driver& d) { return d.SetRoverCorrectionInput(-1); }, {}, 0},
        {"base cmr over gsm on port 1", 1, 8, 4, [](Driver& d) { return d.StartBaseOutput(51.5, -0.25, 45.0, 12); },
         {caretFrame(114, QByteArray("\x02\x0C", 2) + char(text.size()) + text + '\0'),
          caretFrame(8, QByteArray("\x01", 1))},
         1},
        {"base rtcm3 on port 2", 2, 4, 2, [](Driver& d) { return d.StartBaseOutput(51.5, -0.25, 45.0, 300); },
         {caretFrame(114, QByteArray("\x01\x2C", 2) + char(text.size()) + text + '\0'),
          caretFrame(8, QByteArray("\x11", 1))},
         1},
    };
    for (const Case& c : cases) {
        Bench b(0x20001);
        // Both commands need an answer to succeed. Command 8 gets an empty one, command 114 a
        // single zero byte, whose length must be given explicitly.
        b.module.caretReplies[8] = caretFrame(8, {});
        b.module.caretReplies[114] = caretFrame(114, QByteArray("\x00", 1));
        structProfileG2& p = b.config.WorkingProfile;
        p.Correction.Port.Port = c.linkPort;
        p.Correction.Mode = c.linkMode;
        p.Correction.Message = c.message;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d)) << c.name;
        EXPECT_EQ(c.operation(d), 1) << c.name;
        QList<QByteArray> frames;
        // Number 11 marks the frames that carry receiver text, such as the output stop; they are
        // left out so that the set-up frames can be compared alone.
        for (const QByteArray& f : b.module.taken())
            if (f.at(1) != 11)
                frames.append(f);
        EXPECT_EQ(frames, c.frames) << c.name;
        EXPECT_EQ(d.m_StopDepth, c.stopDepth) << c.name;
        EXPECT_TRUE(b.lines().isEmpty()) << c.name;
    }
}
