// The Pellago driver's correction link against a receiver scripted on a
// pseudo-terminal: the commands of each start and stop by job, link type,
// modem mode, model group and generation; values that would split a line;
// NTRIP through the receiver; the correction frames, checked by
// python3-crcmod and RTKLIB and fed by a live str2str caster.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "PellagoPeers.h"
#include "PellagoTestSupport.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/keyvalue/PellagoShared.h"
#include "support/Rtklib.h"
#include "support/Str2StrPeer.h"
#include "support/TestSupport.h"

namespace {

using pellago::Bench;
using pellago::Driver;
using pellago::Lines;
using pellago::expectWholeFrames;
using pellago::FrameSink;
using pellago::WaitBox;
using pellago::flushed;
using pellago::haveCrcmod;
using pellago::modemProfile;
using pellago::peerCrcs;

// The model value decides which log list closes a start: this one expects kBinaryOut, kNmeaModel
// expects kNmeaOut. It also changes the radio questions, the UHF confirmation and the measure type
// behind the base height.
constexpr std::uint32_t kBinaryModel = 0x80010001;
constexpr std::uint32_t kNmeaModel = 0x80110004;
// The main table puts this in Radio.Model for every case. One case overwrites it with 8, and then
// the radio link sends no command of its own between the rover lines and the logs.
constexpr int kInternalRadio = 0x1000000;

// A start silences the receiver with UNLOGALL and ends with these lines, also when a step in
// between failed, so a failed start still leaves the outputs running. The lists are compared
// whole, so the order counts.
const Lines kBinaryOut = {"LOG,BESTPOSB,ONTIME,1HZ", "LOG,VXVCV,ONTIME,1S", "LOG,GSA,ONTIME,1HZ",
                          "LOG,GSV,ONTIME,1HZ", "LOG,VTG,ONTIME,1HZ"};
const Lines kNmeaOut = {"LOG,VXREF,ONTIME,10S", "LOG,GGA,ONTIME,1HZ", "LOG,ZDA,ONTIME,1HZ", "LOG,GST,ONTIME,1HZ",
                        "LOG,GSA,ONTIME,1HZ",   "LOG,GSV,ONTIME,1HZ", "LOG,VTG,ONTIME,1HZ"};

// The rover input as the receiver hears it when its mode reads other than ROVER.
Lines rover(const QByteArray& format)
{
    // The format line comes first and drops out when the format is empty. That is the expectation
    // for SetRoverCorrectionInput(-1), which leaves the format alone but still sets the mode and
    // resets RTK.
    Lines l;
    if (!format.isEmpty())
        l << "SET,GPS.BASE.DIFF_TYPE," + format;
    // The SET of the mode follows only because the answer to the GET is not ROVER. A test that
    // scripts DEVICE.SYS_MODE as ROVER could not use this list.
    return l + Lines{"GET,DEVICE.SYS_MODE", "SET,DEVICE.SYS_MODE,ROVER", "SET,GPS.RTKRESET"};
}

// No case that expects these lines sets an APN itself, so the three values must agree with what
// the bench and modemProfile leave in the profile.
const Lines kApn = {"SET,NETWORK.APN,inet", "SET,NETWORK.APNUSER,apnuser", "SET,NETWORK.APNPASS,apnpass"};

// Builds the start call for a table row. As the rows show, type 1 starts a rover, 2 a base, 3
// reads the radio and 4 writes it. The id reaches the receiver as SITE_ID in base starts, and the
// fixed latitude, longitude and height are the ones basePosition expects back.
std::function<int(Driver&)> job(int type, int id = 7)
{
    return [type, id](Driver& d) { return d.StartDataLink(type, 0, 47.1, 8.2, 500.0, id); };
}

// The base line for the position that job passes. The measure type picks the antenna height added
// to 500.0: the binary-model rows use 2, the NMEA-model rows 1.
QByteArray basePosition(Bench& b, int measureType)
{
    // Longitude goes before latitude, the reverse of the StartDataLink arguments: 47.1, 8.2
    // becomes 8.20000000|47.10000000, and the height follows with three decimals.
    return QString::asprintf("SET,GPS.BASE.POSITION,REPEAT,%.8lf|%.8lf|%.3lf", 8.2, 47.1,
                             500.0 + b.config.GetAntennaHeight(measureType))
        .toLatin1();
}

// The receiver's modem reports its start before it takes the data link.
const QByteArray kInitOk = "-GPRS- INIT OK\r\n@GNSS,SET,DEVICE.CUR_DATALINK,NETWORK,OK,0";

} // namespace

// Each row gets a fresh bench and driver, runs one call and compares everything the receiver
// heard, in order, with the expected list. A command added, dropped or moved in the driver
// therefore fails the row even when the return value stays the same.
TEST(PellagoLink, StartAndStopSendTheirCommands)
{
    struct Case
    {
        // Shown by SCOPED_TRACE, so a failure inside the shared loop names its row.
        const char* name;
        std::uint32_t model;
        int link;
        // Runs after the common profile values are set and after the port is open, so it can
        // override both the profile and the driver's own fields, and can script replies for the
        // call to come.
        std::function<void(Bench&, Driver&)> setup;
        std::function<int(Driver&)> run;
        int result;
        // A function of the bench rather than a plain list, because the base position line needs
        // the antenna height from that bench's config. It is evaluated after the run.
        std::function<Lines(Bench&)> commands;
        // m_AlertFlag after the call: 1 after the successful starts, 0 after the failed ones and
        // after a stop.
        int alert;  // -1: not looked at
        // How many pauses the driver made. Only the modem starts that wait for INIT OK look at it.
        int pauses; // -1: not looked at
        // The ForwardMode of the driver's internet part, looked at only for link 1024: 4 when
        // corrections go over the receiver connection, 1 when they go through a data port.
        int forward;
    };
    const auto none = [](Bench&, Driver&) {};
    // Turns a fixed list into the function that the commands field wants. The list is captured by
    // value, since the argument is gone by the time the row is checked.
    const auto lines = [](Lines l) { return [l](Bench&) { return l; }; };
    // A refusal repeats the whole command before ERROR,0, in the form the receiver uses for its
    // other answers.
    const auto refuse = [](const QByteArray& command) {
        return "@GNSS," + command + ",ERROR,0";
    };
    const Case cases[] = {
        {"rover on the external port", kBinaryModel, 2, none, job(1), 1,
         lines(Lines{"UNLOGALL"} + rover("RTCM3") + Lines{"SET,DEVICE.CUR_DATALINK,EXT", "SET,EXTERNAL.BAUD,19200"} +
               kBinaryOut),
         1, -1, -1},
        {"no link: no base step and no base start", kBinaryModel, 1, none, job(2), 1,
         lines(Lines{"UNLOGALL", "SET,DEVICE.CUR_DATALINK,NO_DATALINK"} + kBinaryOut), 1, -1, -1},
        {"base with format 16 and id -5 fails", kBinaryModel, 2,
         [](Bench& b, Driver&) { b.config.WorkingProfile.Correction.Message = 16; }, job(2, -5), 0,
         [](Bench& b) {
             // The id -5 goes out as site 0 and format 16 yields no DIFF_TYPE line. The link and
             // the logs are still set up, but STARTBASE is left out and the start returns 0.
             return Lines{"UNLOGALL", "GET,DEVICE.SYS_MODE", "SET,DEVICE.SYS_MODE,BASE", basePosition(b, 2),
                          "SET,GPS.BASE.SITE_ID,0", "SET,DEVICE.CUR_DATALINK,EXT", "SET,EXTERNAL.BAUD,19200"} +
                    kBinaryOut;
         },
         0, -1, -1},
        {"base of generation 3 sends RTCM32", kNmeaModel, 2,
         [](Bench& b, Driver& d) {
             // The same message value gives RTCM32 for a base of generation 3 and RTCM32MSM for a
             // rover input of that generation; the next row checks the other half.
             b.config.WorkingProfile.Correction.Message = 0x2000;
             // With the mode already reading BASE the driver only asks for it, so the expected
             // list has no SET,DEVICE.SYS_MODE line.
             b.pellago.values["DEVICE.SYS_MODE"] = "BASE";
             d.m_ReceiverGeneration = 3;
         },
         job(2), 1,
         [](Bench& b) {
             // STARTBASE comes after the data link is configured and just before the logs. The id
             // 7 is the default of job.
             return Lines{"UNLOGALL",
                          "GET,DEVICE.SYS_MODE",
                          basePosition(b, 1),
                          "SET,GPS.BASE.DIFF_TYPE,RTCM32",
                          "SET,GPS.BASE.SITE_ID,7",
                          "SET,DEVICE.CUR_DATALINK,EXT",
                          "SET,EXTERNAL.BAUD,19200",
                          "SET,DEVICE.STARTBASE"} +
                    kNmeaOut;
         },
         1, -1, -1},
        {"rover input of generation 3 stays RTCM32MSM", kNmeaModel, 2,
         [](Bench&, Driver& d) { d.m_ReceiverGeneration = 3; }, [](Driver& d) { return d.SetRoverCorrectionInput(0x2000); },
         1, lines(rover("RTCM32MSM")), -1, -1, -1},
        {"rover input of the connection (-1)", kBinaryModel, 2, none,
         [](Driver& d) { return d.SetRoverCorrectionInput(-1); }, 1, lines(rover({})), -1, -1, -1},
        {"another radio model: no radio command", kBinaryModel, 4,
         [](Bench& b, Driver&) { b.config.WorkingProfile.Radio.Model = 8; }, job(1), 1,
         lines(Lines{"UNLOGALL"} + rover("RTCM3") + kBinaryOut), 1, -1, -1},
        {"radio read, NMEA model", kNmeaModel, 4, none, job(3), 1,
         lines(Lines{"UNLOGALL", "GET,RADIO.FREQUENCY", "GET,RADIO.CHANNEL", "GET,RADIO.INFO.MODEL",
                     "GET,RADIO.CHANNEL_SPACING", "GET,RADIO.AVAILABLE_MODE", "GET,RADIO.MODE", "GET,RADIO.FEC",
                     "GET,RADIO.SCRAMBLER", "GET,RADIO.POWER"} +
               kNmeaOut),
         1, -1, -1},
        {"radio read, binary model", kBinaryModel, 4, none, job(3), 1,
         lines(Lines{"UNLOGALL", "GET,RADIO.FREQUENCY", "GET,RADIO.CHANNEL"} + kBinaryOut), 1, -1, -1},
        {"radio write, NMEA model", kNmeaModel, 4,
         [](Bench&, Driver& d) {
             // A write sends what is selected here, one command each: channel 3, bandwidth 12500
             // as 12.5, protocol 2 as MODE,2. The channel's frequency is not sent. The
             // binary-model row below writes the channel alone, and -1 when none is selected.
             G2DataRadioConfig& r = d.m_RadioConfig;
             r.AddChannel(3, QStringLiteral("3: 450.0000MHz"), 450e6, 0);
             r.SelectChannel(3);
             r.AddBandwidth(12500, QStringLiteral("12.5kHz"), 0);
             r.SelectBandwidth(12500);
             r.AddProtocol(2, QStringLiteral("PCC-GMSK"), 0);
             r.SelectProtocol(2);
             r.m_Pairs9[0][0] = 1;
             r.m_Pairs9[0][1] = 1;
             // Three power levels exist so that the second is the middle one: selecting 2 is sent
             // as MID.
             for (int i = 1; i <= 3; ++i)
                 r.AddPower(i, QString::number(i), 0);
             r.SelectPower(2);
         },
         job(4), 1,
         lines(Lines{"UNLOGALL", "SET,RADIO.CHANNEL,3", "SET,RADIO.CHANNEL_SPACING,12.5", "SET,RADIO.MODE,2",
                     "SET,RADIO.FEC,ON", "SET,RADIO.POWER,MID"} +
               kNmeaOut),
         1, -1, -1},
        {"radio write, nothing selected, binary model", kBinaryModel, 4, none, job(4), 1,
         lines(Lines{"UNLOGALL", "SET,RADIO.CHANNEL,-1"} + kBinaryOut), 1, -1, -1},
        {"UHF refused, the eleventh data-link question accepted", kNmeaModel, 4,
         [](Bench& b, Driver&) {
             // Every switch to UHF is refused, and the driver sends it four times before it turns
             // to asking which link is current.
             b.rx.script("SET,DEVICE.CUR_DATALINK,UHF", {"@GNSS,SET,DEVICE.CUR_DATALINK,UHF,ERROR,0"});
             // Ten refused answers and then a good one, handed out in order. The start succeeds on
             // the confirmation alone, although no switch was accepted.
             Lines answers(10, "@GNSS,GET,DEVICE.CUR_DATALINK,ERROR,3");
             // The eleventh question is also the last: in the next row every answer is a refusal,
             // and the driver gives up after 11 with result 0.
             b.rx.script("GET,DEVICE.CUR_DATALINK", answers + Lines{"@GNSS,GET,DEVICE.CUR_DATALINK,OK,UHF"});
         },
         job(1), 1,
         lines(Lines{"UNLOGALL"} + rover("RTCM3") + Lines{"SET,EXTERNAL.BAUD,38400"} +
               Lines(4, "SET,DEVICE.CUR_DATALINK,UHF") + Lines(11, "GET,DEVICE.CUR_DATALINK") + kNmeaOut),
         1, -1, -1},
        {"UHF never confirmed", kNmeaModel, 4,
         [](Bench& b, Driver&) { b.rx.script("GET,DEVICE.CUR_DATALINK", {"@GNSS,GET,DEVICE.CUR_DATALINK,ERROR,3"}); },
         job(1), 0,
         lines(Lines{"UNLOGALL"} + rover("RTCM3") + Lines{"SET,EXTERNAL.BAUD,38400", "SET,DEVICE.CUR_DATALINK,UHF"} +
               Lines(11, "GET,DEVICE.CUR_DATALINK") + kNmeaOut),
         0, -1, -1},
        {"UHF answer still counts when a poll confirms it", kNmeaModel, 4,
         [refuse](Bench& b, Driver&) { b.pellago.replies["SET,GPS.BASE.DIFF_TYPE,RTCM3"] = refuse("SET,GPS.BASE.DIFF_TYPE,RTCM3"); },
         job(1), 0,
         lines(Lines{"UNLOGALL"} + rover("RTCM3") + Lines{"SET,EXTERNAL.BAUD,38400", "SET,DEVICE.CUR_DATALINK,UHF",
                                                           "GET,DEVICE.CUR_DATALINK"} +
               kNmeaOut),
         0, -1, -1},
        {"UHF on a binary model: the switch decides", kBinaryModel, 4,
         [refuse](Bench& b, Driver&) {
             // The binary model is never asked for its current link. The four refused switches
             // settle the result as 0, where the NMEA model could still be confirmed by a poll.
             b.pellago.replies["SET,DEVICE.CUR_DATALINK,UHF"] = refuse("SET,DEVICE.CUR_DATALINK,UHF");
         },
         job(1), 0,
         lines(Lines{"UNLOGALL"} + rover("RTCM3") + Lines{"SET,EXTERNAL.BAUD,38400"} +
               Lines(4, "SET,DEVICE.CUR_DATALINK,UHF") + kBinaryOut),
         0, -1, -1},
        {"modem dial-up rover", kBinaryModel, 8,
         [](Bench& b, Driver&) {
             // Link 8 with modem mode 2 dials. The numbers below select the words in the commands:
             // protocol 1 gives ISDN110, data rate 7 gives 9600 and element 1 gives
             // NON_TRANSPARENT.
             structProfileG2& p = b.config.WorkingProfile;
             modemProfile(p, 2);
             p.Mobile.GSM.Protocol = 1;
             p.Mobile.GSM.DataRate = 7;
             p.Mobile.GSM.Element = 1;
             std::strcpy(p.Mobile.DialNumber, "0441234");
         },
         job(1), 1,
         lines(Lines{"UNLOGALL"} + rover("RTCM3") + kApn +
               Lines{"SET,DEVICE.CUR_DATALINK,NETWORK", "SET,NETWORK.MODE,CSD", "SET,NETWORK.CSD_PROTOCOL,ISDN110",
                     "SET,NETWORK.CSD_SPEED,9600", "SET,NETWORK.CSD_TYPE,NON_TRANSPARENT",
                     "SET,NETWORK.BASE_NUMBER,0441234", "SET,NETWORK.RECONNECT", "GET,NETWORK.SIGNAL_LEVEL"} +
               kBinaryOut),
         1, -1, -1},
        {"modem dial-up reference station", kBinaryModel, 8,
         [](Bench& b, Driver&) {
             // A reference station waits to be called, so neither BASE_NUMBER nor RECONNECT is
             // expected. Data rate 3 is sent as AUTO, and the protocol and element left by
             // modemProfile as ANALOG and TRANSPARENT.
             modemProfile(b.config.WorkingProfile, 2);
             b.config.WorkingProfile.Mobile.GSM.DataRate = 3;
             b.pellago.values["DEVICE.SYS_MODE"] = "BASE";
             driverServices().instrumentType = [] { return 16; };
         },
         job(2, 3), 1,
         [](Bench& b) {
             // The site id 3 comes from the second argument of job. STARTBASE follows the whole
             // modem setup.
             return Lines{"UNLOGALL", "GET,DEVICE.SYS_MODE", basePosition(b, 2), "SET,GPS.BASE.DIFF_TYPE,RTCM3",
                          "SET,GPS.BASE.SITE_ID,3"} +
                    kApn +
                    Lines{"SET,DEVICE.CUR_DATALINK,NETWORK", "SET,NETWORK.MODE,CSD", "SET,NETWORK.CSD_PROTOCOL,ANALOG",
                          "SET,NETWORK.CSD_SPEED,AUTO", "SET,NETWORK.CSD_TYPE,TRANSPARENT", "GET,NETWORK.SIGNAL_LEVEL",
                          "SET,DEVICE.STARTBASE"} +
                    kBinaryOut;
         },
         1, -1, -1},
        {"modem NTRIP: the modem reports its start", kNmeaModel, 8,
         [](Bench& b, Driver&) {
             // Modem mode 8 is NTRIP. The address and port are sent only after the modem took the
             // data link, while PPP sends them before its mode.
             modemProfile(b.config.WorkingProfile, 8);
             // The INIT OK line arrives with this reply, so the driver need not pause at all. The
             // next row leaves it out and counts 60 pauses, yet the start succeeds there too.
             b.pellago.replies["SET,DEVICE.CUR_DATALINK,NETWORK"] = kInitOk;
         },
         job(1), 1,
         lines(Lines{"UNLOGALL"} + rover("RTCM3") + kApn +
               Lines{"SET,NETWORK.MODE,NTRIP", "SET,NETWORK.ATTNET,ENABLE", "SET,NETWORK.RESET",
                     "SET,DEVICE.CUR_DATALINK,NETWORK", "GET,NETWORK.LOCAL_SP", "GET,NETWORK.STATUS",
                     "SET,NETWORK.ADDR,10.0.0.5", "SET,NETWORK.PORT,2101", "GET,NETWORK.SIGNAL_LEVEL"} +
               kNmeaOut),
         1, 0, -1},
        {"modem NTRIP: no INIT OK costs the whole wait", kNmeaModel, 8,
         [](Bench& b, Driver&) { modemProfile(b.config.WorkingProfile, 8); }, job(1), 1,
         lines(Lines{"UNLOGALL"} + rover("RTCM3") + kApn +
               Lines{"SET,NETWORK.MODE,NTRIP", "SET,NETWORK.ATTNET,ENABLE", "SET,NETWORK.RESET",
                     "SET,DEVICE.CUR_DATALINK,NETWORK", "GET,NETWORK.LOCAL_SP", "GET,NETWORK.STATUS",
                     "SET,NETWORK.ADDR,10.0.0.5", "SET,NETWORK.PORT,2101", "GET,NETWORK.SIGNAL_LEVEL"} +
               kNmeaOut),
         1, 60, -1},
        {"modem PPP", kBinaryModel, 8,
         [](Bench& b, Driver&) {
             // In mode 32 the address and port come from the PPP part of the profile, not from the
             // NTRIP part.
             modemProfile(b.config.WorkingProfile, 32);
             std::strcpy(b.config.WorkingProfile.PPP.IPAddress, "1.2.3.4");
             b.config.WorkingProfile.PPP.Port = 9000;
             b.pellago.replies["SET,DEVICE.CUR_DATALINK,NETWORK"] = kInitOk;
         },
         job(1), 1,
         lines(Lines{"UNLOGALL"} + rover("RTCM3") + kApn +
               Lines{"SET,NETWORK.ADDR,1.2.3.4", "SET,NETWORK.PORT,9000", "SET,NETWORK.MODE,PPP",
                     "SET,NETWORK.ATTNET,ENABLE", "SET,NETWORK.RESET", "SET,DEVICE.CUR_DATALINK,NETWORK",
                     "SET,NETWORK.RECONNECT", "GET,NETWORK.SIGNAL_LEVEL"} +
               kBinaryOut),
         1, 0, -1},
        {"modem APN password refused ends the modem step", kBinaryModel, 8,
         [refuse](Bench& b, Driver&) {
             // The refusal comes at the last of the three APN lines. No modem command follows, but
             // the logs are still switched on again.
             modemProfile(b.config.WorkingProfile, 8);
             b.pellago.replies["SET,NETWORK.APNPASS,apnpass"] = refuse("SET,NETWORK.APNPASS,apnpass");
         },
         job(1), 0, lines(Lines{"UNLOGALL"} + rover("RTCM3") + kApn + kBinaryOut), 0, -1, -1},
        {"modem left alone after a failed rover step", kBinaryModel, 8,
         [refuse](Bench& b, Driver&) {
             // A refused format does not cut the rover step short: mode and RTK reset still go
             // out. Only the modem step after it is skipped, so not even the APN lines appear.
             modemProfile(b.config.WorkingProfile, 8);
             b.pellago.replies["SET,GPS.BASE.DIFF_TYPE,RTCM3"] = refuse("SET,GPS.BASE.DIFF_TYPE,RTCM3");
         },
         job(1), 0, lines(Lines{"UNLOGALL"} + rover("RTCM3") + kBinaryOut), 0, -1, -1},
        {"internet over the receiver connection", kBinaryModel, 1024,
         [](Bench& b, Driver&) { b.config.WorkingProfile.Internet.Mode = 0; }, job(1), 1,
         lines(Lines{"UNLOGALL"} + rover("RTCM3") + Lines{"SET,DEVICE.CUR_DATALINK,BLUE"} + kBinaryOut), 1, -1, 4},
        {"internet through a data port", kBinaryModel, 1024,
         [](Bench& b, Driver&) {
             // The same internet mode as the row above, but a data port routes the corrections
             // through EXT with its baud rate instead of BLUE.
             b.config.WorkingProfile.Internet.Mode = 0;
             b.config.WorkingProfile.Internet.DataPort = 3;
         },
         job(1), 1,
         lines(Lines{"UNLOGALL"} + rover("RTCM3") + Lines{"SET,DEVICE.CUR_DATALINK,EXT", "SET,EXTERNAL.BAUD,19200"} +
               kBinaryOut),
         1, -1, 1},
        {"stop on a modem rover: the disconnect does not count", kBinaryModel, 8,
         [refuse](Bench& b, Driver& d) {
             // The refused disconnect leaves the result at 1; the stop goes on to read the current
             // link and release it.
             b.pellago.replies["SET,NETWORK.DISCONNECT"] = refuse("SET,NETWORK.DISCONNECT");
             b.pellago.values["DEVICE.CUR_DATALINK"] = "NETWORK";
             // Set beforehand, so that the expected 0 shows that the stop cleared the flag. The
             // rows for a stop send neither UNLOGALL nor a log list.
             d.m_AlertFlag = 1;
         },
         [](Driver& d) { return d.StopDataLink(); }, 1,
         lines({"SET,NETWORK.DISCONNECT", "GET,DEVICE.CUR_DATALINK", "SET,DEVICE.CUR_DATALINK,NO_DATALINK"}), 0, -1,
         -1},
        {"stop on a reference station", kBinaryModel, 2,
         [](Bench& b, Driver& d) {
             // This is the profile's own Mode, not Correction.Mode, which the loop sets to the
             // link type. With 16 here and link 2, the stop ends the base with STOPBASE before it
             // releases the data link.
             b.config.WorkingProfile.Mode = 16;
             d.m_AlertFlag = 1;
         },
         [](Driver& d) { return d.StopDataLink(); }, 1,
         lines({"SET,DEVICE.STOPBASE", "GET,DEVICE.CUR_DATALINK", "SET,DEVICE.CUR_DATALINK,NO_DATALINK"}), 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Collects the error messages shown during the row. Refused commands and failed starts
        // must not raise one, as the last check of the loop demands.
        WaitBox box;
        Bench b(c.model);
        structProfileG2& p = b.config.WorkingProfile;
        // Defaults shared by all rows; a setup that needs others changes them later. Message 2 is
        // what appears as RTCM3, and the baud rate of 19200 shows up in the EXT rows, while the
        // UHF rows expect 38400.
        p.Correction.Mode = c.link;
        p.Correction.Message = 2;
        p.Correction.Port.Baud = 19200;
        p.Radio.Model = kInternalRadio;
        Driver d(&b.config);
        // Without this the rows that repeat the UHF switch or its question would spend real time
        // between the tries.
        d.m_UhfRetryMs = 0;
        ASSERT_TRUE(b.open(d));
        c.setup(b, d);
        EXPECT_EQ(c.run(d), c.result);
        // Compares the complete traffic of the call, so the expected list must also hold the
        // questions, not just the settings.
        EXPECT_EQ(flushed(b, d), c.commands(b));
        if (c.alert >= 0)
            EXPECT_EQ(d.m_AlertFlag.load(), c.alert);
        if (c.pauses >= 0)
            EXPECT_EQ(d.pauses.load(), c.pauses);
        if (c.forward >= 0)
            EXPECT_EQ(d.Internet().ForwardMode.load(), c.forward);
        EXPECT_TRUE(box.errors.isEmpty());
    }
}

// Commas and bars separate fields and a line end closes a command, so such a character inside a
// value would change what the receiver reads. The driver must check its values before the first
// command, report the one at fault and return 0.
TEST(PellagoLink, ValuesThatWouldSplitALineAreRefusedBeforeAnythingIsSent)
{
    struct Case
    {
        const char* name;
        std::function<void(structProfileG2&)> set;
        QByteArray mountpoint; // empty: the start is run, else the NTRIP connection
        // Part of the error message that names the field at fault, compared without regard to
        // case.
        const char* what;
    };
    // Made of a harmless letter, so that only its length can be the reason for the refusal.
    const QByteArray tooLong(1990, 'x');
    const Case cases[] = {
        {"APN with a comma", [](structProfileG2& p) { std::strcpy(p.Mobile.GSM.APN, "in,et"); }, {}, "GSM.APN"},
        {"APN user with a bar", [](structProfileG2& p) { std::strcpy(p.Mobile.GSM.Username, "a|b"); }, {},
         "GSM.Username"},
        {"APN password with a quote", [](structProfileG2& p) { std::strcpy(p.Mobile.GSM.Password, "p\"w"); }, {},
         "GSM.Password"},
        {"APN password with a line end", [](structProfileG2& p) { std::strcpy(p.Mobile.GSM.Password, "pw\r\nSET"); },
         {}, "GSM.Password"},
        {"caster address with a comma", [](structProfileG2& p) { std::strcpy(p.NTRIP.IPAddress, "10.0.0.5,X"); }, {},
         "NTRIP.IPAddress"},
        {"PPP address with a comma",
         [](structProfileG2& p) {
             // Overrides the mode 8 set by the loop, because the PPP address is used only when the
             // modem runs in PPP mode. The dial number row switches to mode 2 for the same reason.
             p.Mobile.Mode = 32;
             std::strcpy(p.PPP.IPAddress, "1.2.3.4,SET");
         },
         {}, "PPP.IPAddress"},
        {"dial number with a control character",
         [](structProfileG2& p) {
             p.Mobile.Mode = 2;
             // The value is three digits followed by a single byte 1, a control character that is
             // not a line end.
             std::strcpy(p.Mobile.DialNumber, "044\x01");
         },
         {}, "Mobile.DialNumber"},
        {"mountpoint with a bar", [](structProfileG2&) {}, "MNT|X", "mountpoint"},
        {"mountpoint with a comma", [](structProfileG2&) {}, "MNT,X", "mountpoint"},
        {"mountpoint too long", [](structProfileG2&) {}, tooLong, "mountpoint"},
        {"NTRIP user with a bar", [](structProfileG2& p) { std::strcpy(p.NTRIP.Username, "us|er"); }, "MNT",
         "NTRIP.Username"},
        {"NTRIP password with a comma", [](structProfileG2& p) { std::strcpy(p.NTRIP.Password, "pa,ss"); }, "MNT",
         "NTRIP.Password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaitBox box;
        Bench b(kBinaryModel);
        modemProfile(b.config.WorkingProfile, 8);
        // Applied after modemProfile, so each row has one bad value in a profile that is otherwise
        // usable.
        c.set(b.config.WorkingProfile);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        // An empty mountpoint chooses the call, so the table cannot hold a row that tests an empty
        // mountpoint itself.
        const int r = c.mountpoint.isEmpty() ? d.StartDataLink(1, 0, 0, 0, 0, 0)
                                             : d.ConnectNtripViaReceiver(c.mountpoint.constData(), 2, 0);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(d.m_AlertFlag.load(), 0);
        // Not even UNLOGALL may have gone out, otherwise a refused start would leave the
        // receiver's logs switched off.
        EXPECT_EQ(flushed(b, d), Lines{});
        // An assertion rather than an expectation, since the next lines read the first element.
        ASSERT_EQ(box.errors.size(), 1);
        EXPECT_TRUE(box.errors[0].contains(QLatin1String(c.what), Qt::CaseInsensitive)) << box.errors[0].toStdString();
        EXPECT_TRUE(box.errors[0].contains(u"cannot be sent")) << box.errors[0].toStdString();
    }
}

// Runs a modem start and an NTRIP connection with tracing on, then looks for the secrets in the
// trace file and in what the receiver heard. Both sides matter: the trace must hide them and the
// commands must still carry them.
TEST(PellagoLink, PasswordsStayOutOfTheTrace)
{
    WaitBox box;
    Bench b(kNmeaModel);
    modemProfile(b.config.WorkingProfile, 8);
    structProfileG2& p = b.config.WorkingProfile;
    // Unusual strings, so that a match in the trace cannot be ordinary text.
    std::strcpy(p.Mobile.GSM.Password, "Apn9pw");
    std::strcpy(p.NTRIP.Username, "Kx7user");
    std::strcpy(p.NTRIP.Password, "Zq9secret");
    // Spares the start the long wait for INIT OK; the status below lets the first poll of the
    // NTRIP connection count as connected.
    b.pellago.replies["SET,DEVICE.CUR_DATALINK,NETWORK"] = kInitOk;
    b.pellago.values["NETWORK.STATUS"] = "418";
    qvtest::TempFolder dir;
    // The setting belongs to the class, not to one port, so it must be switched off again below or
    // later tests would trace as well.
    CGPSSerial::SetTraceSetting(1);
    {
        Driver d(&b.config);
        // The path has to be known before the port opens, so that the trace goes to the temporary
        // folder from the first line.
        d.Port().SetTracePath(dir.file(QStringLiteral("TraceGNSS.txt")));
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
        EXPECT_EQ(d.ConnectNtripViaReceiver("MNT", 2, 1), 1);
        d.ResetRtk();
        // Closed, and the driver destroyed with the block, before the file is read.
        d.Port().Close();
    }
    CGPSSerial::SetTraceSetting(0);
    const QByteArray trace = dir.read(QStringLiteral("TraceGNSS.txt"));
    // Shows that the commands were traced at all. Without these checks an empty trace would pass
    // the search for secrets.
    EXPECT_TRUE(trace.contains("SET,NETWORK.APNPASS,")) << trace.left(400).constData();
    EXPECT_TRUE(trace.contains("SET,NETWORK.MOUNTPOINTUSERPASS,"));
    EXPECT_TRUE(trace.contains("SET,NETWORK.UPLOADGGA,5"));
    // The user name counts as a secret too, since it shares a command with the password.
    for (const char* secret : {"Apn9pw", "Zq9secret", "Kx7user"})
        EXPECT_FALSE(trace.contains(secret)) << secret;
    // The receiver heard them all the same.
    EXPECT_TRUE(b.lines().contains("SET,NETWORK.MOUNTPOINTUSERPASS,Kx7user|Zq9secret"));
    EXPECT_TRUE(b.lines().contains("SET,NETWORK.APNPASS,Apn9pw"));
}

// Four connection commands are followed by status polls until the modem reports a connection, then
// by the rover input and the logs. The rows cover where that sequence stops and which refusals
// change the result.
TEST(PellagoLink, NtripConnectionThroughTheModemPollsItsStatus)
{
    struct Case
    {
        const char* name;
        QMap<QByteArray, QByteArray> replies;
        Lines status; // answers to "GET,NETWORK.STATUS" (the last repeats)
        int result;
        Lines after; // after the four connection commands
    };
    const QByteArray mountLine = "SET,NETWORK.MOUNTPOINT,MNT";
    const QByteArray refused = "@GNSS,SET,NETWORK.MOUNTPOINT,MNT,ERROR,0";
    // The expected run of n equal status questions, which pins the exact number of polls.
    const auto polls = [](int n) { return Lines(n, "GET,NETWORK.STATUS"); };
    // The same lines as rover("RTCM3"). They follow the polls even if one of those was refused,
    // and are missing only when the second reconnect fails.
    const Lines input = {"SET,GPS.BASE.DIFF_TYPE,RTCM3", "GET,DEVICE.SYS_MODE", "SET,DEVICE.SYS_MODE,ROVER",
                         "SET,GPS.RTKRESET"};
    const QByteArray status = "@GNSS,GET,NETWORK.STATUS,OK,";
    // Status 418 and 437 end the polling, 0 continues it. After 45 polls without a connection the
    // call still returns 1, while a refused poll ends it at once with 0.
    const Case cases[] = {
        {"connected on the third poll", {}, {status + "0", status + "0", status + "418"}, 1, polls(3) + input},
        {"receiving", {}, {status + "437"}, 1, polls(1) + input},
        {"never connected: 45 polls", {}, {status + "0"}, 1, polls(45) + input},
        {"a poll not accepted", {}, {status + "0", "@GNSS,GET,NETWORK.STATUS,ERROR,1"}, 0, polls(2) + input},
        {"a refused command resets and reconnects", {{mountLine, refused}}, {status + "418"}, 1,
         Lines{"SET,NETWORK.RESET", "SET,NETWORK.RECONNECT"} + polls(1) + input},
        {"the second reconnect refused: no polls",
         {{mountLine, refused}, {"SET,NETWORK.RECONNECT", "@GNSS,SET,NETWORK.RECONNECT,ERROR,0"}},
         {status + "418"},
         0,
         {"SET,NETWORK.RESET", "SET,NETWORK.RECONNECT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaitBox box;
        Bench b(kBinaryModel);
        modemProfile(b.config.WorkingProfile, 8);
        b.config.WorkingProfile.Correction.Message = 2;
        // Replaces the whole reply map, so a row starts with nothing scripted but its own answers.
        b.pellago.replies = c.replies;
        b.rx.script("GET,NETWORK.STATUS", c.status);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.ConnectNtripViaReceiver("MNT", 2, 0), c.result);
        // All four go out even when the first is refused; the reset and the second reconnect come
        // after them. In the last row both reconnects are refused, which leaves the logs as the
        // only lines after the second one.
        const Lines head = {"UNLOGALL", mountLine, "SET,NETWORK.MOUNTPOINTUSERPASS,ntripuser|ntrippass",
                            "SET,NETWORK.UPLOADGGA,0", "SET,NETWORK.RECONNECT"};
        EXPECT_EQ(flushed(b, d), head + c.after + kBinaryOut);
    }
}

// Covers when the driver asks for the table, how often it tries and what code it keeps. The
// caster's lines themselves are checked against str2str further down.
TEST(PellagoLink, SourcetableThroughTheModemWithoutALiveCaster)
{
    struct Case
    {
        const char* name;
        QByteArray status;
        // The code of the last list question, put into the driver before the call: 0 for accepted,
        // the receiver's error code for a refusal, -1 in the rows without an earlier result.
        int listCode;
        QMap<QByteArray, QByteArray> replies;
        int result;
        Lines commands;
        // The code after the call. It turns 3 when both tries are answered with ERROR,3, and stays
        // -1 when the status question is refused, because the list is then never asked for.
        int listCodeAfter;
    };
    // One try at the table. A second try repeats only the last two lines, hence fetch.mid(1)
    // below: the logs are already off.
    const Lines fetch = {"UNLOGALL", "GET,NETWORK.MOUNTPOINTLIST", "GET,NETWORK.STATUS"};
    const QByteArray noTable = "@GNSS,GET,NETWORK.MOUNTPOINTLIST,ERROR,3";
    const Case cases[] = {
        {"connected with an accepted list: nothing fetched", "418", 0, {}, 1, {"GET,NETWORK.STATUS"}, 0},
        {"connected after a refused list: disconnect first", "418", 3, {}, 1,
         Lines{"GET,NETWORK.STATUS", "SET,NETWORK.DISCONNECT"} + fetch + kBinaryOut, 0},
        {"the caster sends no table: two tries", "0", -1, {{"GET,NETWORK.MOUNTPOINTLIST", noTable}}, 0,
         Lines{"GET,NETWORK.STATUS"} + fetch + fetch.mid(1) + kBinaryOut, 3},
        {"the status question refused", "", -1, {{"GET,NETWORK.STATUS", "@GNSS,GET,NETWORK.STATUS,ERROR,1"}}, 0,
         {"GET,NETWORK.STATUS"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(kBinaryModel);
        b.config.WorkingProfile.Correction.Mode = 8;
        b.pellago.values["NETWORK.STATUS"] = c.status;
        b.pellago.replies = c.replies;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        // Set after the open, directly before the call that reads it.
        d.m_MountpointListCode = c.listCode;
        EXPECT_EQ(d.GetNtripSourcetableViaReceiver(0), c.result);
        EXPECT_EQ(flushed(b, d), c.commands);
        EXPECT_EQ(d.m_MountpointListCode.load(), c.listCodeAfter);
    }
    // A table already read is not asked again.
    Bench b(kBinaryModel);
    b.config.WorkingProfile.Correction.Mode = 8;
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // One entry put straight into the driver's table. With it there the call returns 1 without a
    // single command, not even the status question.
    G2DataNTRIPMountpoint mp;
    ASSERT_EQ(G2Internet::ParseSourcetableEntry(QStringLiteral("STR;MNT;X;RTCM 3;;2;GPS;N;DEU;47;8;0;0;x;none;B;N;0;"),
                                                &mp),
              1);
    d.m_Sourcetable.AddMountpoint(std::move(mp));
    EXPECT_EQ(d.GetNtripSourcetableViaReceiver(0), 1);
    EXPECT_EQ(flushed(b, d), Lines{});
}

namespace {

// The caster's source table as it sends it, every line; empty on failure.

// Starts str2str, so it stays out of the thread-sanitizer run.
class PellagoPeer : public ::testing::Test
{
};

} // namespace

// Takes the caster's table by two routes, directly and relayed as text by the scripted receiver,
// and expects the driver to end up with the same entries.
TEST_F(PellagoPeer, SourcetableRelayedByTheReceiverEqualsTheCastersOwn)
{
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty())
        GTEST_SKIP() << "str2str is not installed";
    str2str::ServingCaster caster;
    ASSERT_TRUE(caster.Running());
    // The reference, fetched from the caster without the receiver. It must hold entries, or two
    // empty tables would compare as equal.
    G2DataNTRIPSourcetable own;
    ASSERT_EQ(caster.FetchOwn(&own), 1);
    ASSERT_GT(own.GetCount(), 0);
    // The same table as raw text, needed to play the receiver's part.
    const QByteArray table = str2str::RawSourcetable(caster.Port());
    ASSERT_TRUE(table.contains("STR;")) << table.constData();

    Bench b(kBinaryModel);
    b.config.WorkingProfile.Correction.Mode = 8;
    // Not connected, so the driver asks for the list without sending a disconnect first.
    b.pellago.values["NETWORK.STATUS"] = "0";
    // The receiver relays the caster's lines while the question is pending.
    b.pellago.replies["GET,NETWORK.MOUNTPOINTLIST"] =
        str2str::AsRelayed(table) + "@GNSS,GET,NETWORK.MOUNTPOINTLIST,OK,0";
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.GetNtripSourcetableViaReceiver(0), 1);
    EXPECT_EQ(d.m_MountpointListCode.load(), 0);
    const QStringList differences = str2str::TableDifferences(d.m_Sourcetable, own);
    EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();
}

// Splits data into frames of at most 65535 bytes and checks each frame's length, content and CRC.
// The CRC is compared with one computed by a separate program, so an error shared by driver and
// test support would still show.
TEST(PellagoLink, CorrectionFramesCarryTheirDataAndItsCrc)
{
    if (!haveCrcmod())
        GTEST_SKIP() << "python3-crcmod is not installed";
    struct Case
    {
        const char* name;
        int count;
        QList<int> sizes;
    };
    // 70000 bytes make a full frame and a rest of 70000 - 65535 = 4465. At exactly 65535 no empty
    // frame may follow, whereas no data at all still sends one.
    const Case cases[] = {
        {"two frames for 70000 bytes", 70000, {65535, 4465}},
        {"exactly one frame's worth", 65535, {65535}},
        {"one empty frame for no data", 0, {0}},
    };
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator random(184);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(kBinaryModel);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        QByteArray data(c.count, '\0');
        // Any byte from 0 to 255 can occur, including line ends and commas, so the frames cannot
        // rely on the data being text.
        for (char& ch : data)
            ch = char(random.bounded(256));
        EXPECT_EQ(d.SendCorrectionData(data.constData(), c.count), 1);
        ASSERT_TRUE(b.frames.waitFrames(int(c.sizes.size()), 10000));
        const auto frames = b.frames.frames();
        // Guards the indexing of the sizes below.
        ASSERT_EQ(frames.size(), c.sizes.size());
        QList<QByteArray> chunks;
        for (int i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].data.size(), c.sizes[i]);
            chunks << frames[i].data;
        }
        expectWholeFrames(frames);
        const QList<quint32> theirs = peerCrcs(chunks);
        ASSERT_EQ(theirs.size(), frames.size());
        for (int i = 0; i < frames.size(); ++i)
            EXPECT_EQ(frames[i].crc, theirs[i]) << i;
        // The frames joined in order must give back the input, which rules out lost, doubled or
        // swapped pieces.
        EXPECT_EQ(b.frames.data(), data);
        EXPECT_EQ(b.frames.held(), 0);
    }
}

// Holds one command open by keeping back its answer, sends 100 correction blocks from another
// thread meanwhile and only then lets the command finish.
TEST(PellagoLink, CorrectionsPassWhileACommandWaitsForItsReply)
{
    Bench b(kBinaryModel);
    std::mutex lock;
    std::condition_variable arrived;
    bool pending = false;
    // The list question is noted and left without an answer; every other line is answered as
    // usual, so the open still works.
    b.rx.answerOthers([&](const QByteArray& line) {
        if (line == "GET,NETWORK.MOUNTPOINTLIST") {
            std::lock_guard<std::mutex> g(lock);
            pending = true;
            arrived.notify_all();
            return QByteArray();
        }
        return b.pellago.respond(line);
    });
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // Written by the command thread and read only after its join, so it needs no lock.
    ReplyVerdict verdict = kNoReply;
    std::thread command([&] { verdict = d.SendCommandLine("GET,NETWORK.MOUNTPOINTLIST", 0, 30, 1, 1000); });
    {
        std::unique_lock<std::mutex> g(lock);
        // The flag in the predicate covers a question that arrived before this wait began.
        ASSERT_TRUE(arrived.wait_for(g, std::chrono::seconds(10), [&] { return pending; }));
    }
    // The command holds the send lock through its wait; corrections from
    // the internet link's thread still reach the receiver whole.
    constexpr int kFrames = 100;
    // Filled by the internet thread alone and compared after its join.
    QByteArray sent;
    std::thread internet([&] {
        for (int i = 0; i < kFrames; ++i) {
            // Each block has one letter, a to z and then a again, so mixed or swapped frames show
            // in the content. At 700 bytes a block fits one frame, hence the expected frame count
            // of kFrames.
            const QByteArray block(700, char('a' + i % 26));
            sent += block;
            d.SendCorrectionData(block.constData(), int(block.size()));
        }
    });
    // Joined before the answer is sent: every block has been handed over while the command was
    // still waiting.
    internet.join();
    // Kept in a variable and asserted after the join below. An assertion here would leave the test
    // with the command thread still running, and destroying a joinable thread ends the program.
    const bool all = b.frames.waitBytes(kFrames * 700, 20000);
    b.rx.send("@GNSS,GET,NETWORK.MOUNTPOINTLIST,OK,0\r\n");
    command.join();
    ASSERT_TRUE(all) << b.frames.data().size();
    EXPECT_EQ(verdict, kAccepted);
    const auto frames = b.frames.frames();
    EXPECT_EQ(frames.size(), kFrames);
    expectWholeFrames(frames);
    EXPECT_EQ(b.frames.data(), sent);
    // Asked once: the corrections in between did not make the driver repeat its question.
    EXPECT_EQ(b.rx.timesReceived("GET,NETWORK.MOUNTPOINTLIST"), 1);
}

TEST_F(PellagoPeer, InternetCorrectionsReachTheReceiverInFrames)
{
    // The steps are in a template over the driver class; this call supplies the driver, the model
    // and the framing to expect.
    pellago::InternetCorrectionsReachTheReceiverInFrames<Driver>(kBinaryModel, Framing::NovatelLineFeed);
}

// Reads the base position back, also after a refusal, and then checks which link information
// fields the driver offers for a model and instrument.
TEST(PellagoLink, BasePositionAndLinkInformation)
{
    {
        Bench b(kBinaryModel);
        // Longitude, latitude, height, as in the SET command. The three values are exact in
        // binary, so the doubles can be compared for equality.
        b.pellago.values["GPS.BASE.POSITION"] = "REPEAT|10.5|47.25|500.125";
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        double lat = 0, lon = 0, h = 0;
        EXPECT_EQ(d.GetBasePosition(&lat, &lon, &h), 1);
        EXPECT_EQ(lat, 47.25);
        EXPECT_EQ(lon, 10.5);
        EXPECT_EQ(h, 500.125);
        // Null outputs are allowed; the question is still asked and the result is the same.
        EXPECT_EQ(d.GetBasePosition(nullptr, nullptr, nullptr), 1);
        // The scripted reply takes the place of the value set above.
        b.pellago.replies["GET,GPS.BASE.POSITION"] = "@GNSS,GET,GPS.BASE.POSITION,ERROR,2";
        EXPECT_EQ(d.GetBasePosition(&lat, &lon, &h), 0);
        // A refusal clears the position the driver keeps but leaves the caller's variables as they
        // were, so callers must look at the return value.
        EXPECT_EQ(d.m_BasePosition.m_Lat, 0.0);
        EXPECT_EQ(lat, 47.25); // untouched when the receiver refused
    }
    struct Case
    {
        std::uint32_t model;
        int instrument;
        // A bit mask of the fields. 0x66 and 0x26 differ only in bit 0x40, and 0xF7 contains both.
        unsigned fields;
    };
    // The first two models share a mask, as do the next two, and the fifth stands for a model of
    // neither group. Instrument 16 gets no field, even with a model that otherwise has the largest
    // mask.
    const Case cases[] = {
        {kBinaryModel, 4, 0xF7}, {0x80020001, 4, 0xF7}, {kNmeaModel, 4, 0x66},
        {0x02000001, 4, 0x66},   {0x12340001, 4, 0x26}, {kBinaryModel, 16, 0},
    };
    for (const Case& c : cases) {
        WaitBox box;
        // The driver learns the instrument through this service, not from the config, so it must
        // be in place before the question.
        driverServices().instrumentType = [&c] { return c.instrument; };
        // No bench and no open port: the fields follow from model and instrument alone.
        CGPSConfig config;
        config.WorkingProfile.Model = c.model;
        Driver d(&config);
        EXPECT_EQ(d.GetLinkInfoFields(), c.fields) << std::hex << c.model << ' ' << c.instrument;
    }
}
