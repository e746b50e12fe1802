// The extended Pellago driver's correction link against a receiver scripted
// on a pseudo-terminal: the commands of each start by job, link type, modem
// mode and model group with a refusal at the steps of each branch; the
// signal and status waits on the counted clock; NTRIP through the receiver;
// values that would split a line; passwords kept out of the trace; a live
// str2str caster relayed by the receiver and over the controller's link.

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>

#include <functional>

#include "PellagoPeers.h"
#include "PellagoTestSupport.h"
#include "gnss/core/G2DataNTRIP.h"
#include "gnss/core/G2Internet.h"
#include "gnss/core/G2Texts.h"
#include "support/Rtklib.h"
#include "support/Str2StrPeer.h"
#include "support/TestSupport.h"

namespace {

using pellago::Bench;
using pellago::Driver2;
using pellago::Lines;
using pellago::FrameSink;
using pellago::WaitBox;
using pellago::flushed;
using pellago::modemProfile;

// The driver treats models by group, and these constants pick one. With this model the tests
// expect BESTPOSB output, antenna measure type 2 and the format name RTCM32MSM; with kNmeaModel
// they expect GGA output, measure type 1 and RTCM32.
constexpr std::uint32_t kBinaryModel = 0x80010010;
constexpr std::uint32_t kNmeaModel = 0x02000004;
// Needed for status 435, which counts as connected on this model but not on kNmeaModel. Its output
// list is the same as kNmeaModel's, because out() singles out kBinaryModel alone.
constexpr std::uint32_t kOwnStatusModel = 0x02000010;
// With this radio model a start on link 4 sends the UHF command; the case that sets model 8
// instead expects no radio command at all.
constexpr int kInternalRadio = 0x1000000;

// The tests compare whole command lists, so the order here matters as much as the content. A start
// sends this list last, also when the start itself failed.
const Lines kBinaryOut = {"SET,SENSOR.FREQUENCY,5", "LOG,BESTPOSB,ONTIME,1HZ", "LOG,VXPOSE,ONTIME,5HZ",
                          "LOG,VXVCV,ONTIME,1HZ",   "LOG,GSA,ONTIME,1HZ",      "LOG,GSV,ONTIME,1HZ",
                          "LOG,VTG,ONTIME,1HZ"};
const Lines kNmeaOut = {"SET,SENSOR.FREQUENCY,5", "LOG,VXPOSE,ONTIME,5HZ", "LOG,VXLBD,ONTIME,1HZ",
                        "LOG,GGA,ONTIME,2HZ",     "LOG,GSA,ONTIME,2HZ",    "LOG,GSV,ONTIME,2HZ",
                        "LOG,GST,ONTIME,2HZ",     "LOG,VTG,ONTIME,2HZ",    "LOG,ZDA,ONTIME,2HZ",
                        "LOG,VXVCV,ONTIME,2HZ",   "LOG,VXREF,ONTIME,2HZ"};

Lines out(std::uint32_t model)
{
    return model == kBinaryModel ? kBinaryOut : kNmeaOut;
}

// The rover input as the receiver hears it when its mode reads other than ROVER.
Lines rover(const QByteArray& format)
{
    // The mode is asked before it is set. A receiver that already answers ROVER gets no
    // SET,DEVICE.SYS_MODE, so this list does not fit such a case, and the test of the rover input
    // on its own spells its commands out.
    Lines l;
    if (!format.isEmpty())
        l << "SET,GPS.BASE.DIFF_TYPE," + format;
    return l + Lines{"GET,DEVICE.SYS_MODE", "SET,DEVICE.SYS_MODE,ROVER", "SET,GPS.RTKRESET"};
}

const Lines kApn = {"SET,NETWORK.APN,inet", "SET,NETWORK.APNUSER,apnuser", "SET,NETWORK.APNPASS,apnpass"};

// Builds the reply by echoing the command: refuse("SET,NETWORK.RESET") gives
// "@GNSS,SET,NETWORK.RESET,ERROR,0". The command must be spelled exactly as the driver sends it,
// since the same text also serves as the key in the table of replies.
QByteArray refuse(const QByteArray& command)
{
    return "@GNSS," + command + ",ERROR,0";
}

// The receiver wants the coordinates in the reverse order of the call: a start with 47.1, 8.2 goes
// out as 8.20000000|47.10000000. The height is 500.0 plus the antenna height from the bench's
// profile, so call this only once the profile has its final values.
QByteArray basePosition(Bench& b, int measureType)
{
    return QString::asprintf("SET,GPS.BASE.POSITION,REPEAT,%.8lf|%.8lf|%.3lf", 8.2, 47.1,
                             500.0 + b.config.GetAntennaHeight(measureType))
        .toLatin1();
}

// Job 1 starts a rover and job 2 a base; the dialog's radio write is job 4. The id ends up in
// SET,GPS.BASE.SITE_ID, so it shows only in base cases.
std::function<int(Driver2&)> job(int type, int id = 7)
{
    return [type, id](Driver2& d) { return d.StartDataLink(type, 0, 47.1, 8.2, 500.0, id); };
}

const QByteArray kNtripSetUp[] = {"SET,NETWORK.MODE,NTRIP", "SET,NETWORK.RESET",       "SET,DEVICE.CUR_DATALINK,NETWORK",
                                  "GET,NETWORK.LOCAL_SP",   "GET,NETWORK.STATUS",      "SET,NETWORK.ADDR,10.0.0.5",
                                  "SET,NETWORK.PORT,2101"};
// Modem mode 16 takes the mountpoint from the profile and sends it with the login during the
// start. Mode 8 leaves both out, because ConnectNtripViaReceiver sends them later, once a
// mountpoint has been chosen.
Lines ntripSetUp(bool mountpoint)
{
    Lines l(std::begin(kNtripSetUp), std::end(kNtripSetUp));
    if (mountpoint)
        l << "SET,NETWORK.MOUNTPOINT,MNT1" << "SET,NETWORK.MOUNTPOINTUSERPASS,ntripuser|ntrippass";
    return l;
}

// The two ends differ in the first line alone: a base, job 2, waits to be called and switches
// dynamic DNS off, while a rover needs the address of its peer. The remaining five commands are
// the same for both.
Lines ipLink(int job)
{
    Lines l = {job == 2 ? "SET,NETWORK.DYNAMIC_DNS.ENABLE,NO" : "SET,NETWORK.ADDR,1.2.3.4"};
    return l + Lines{"SET,NETWORK.PORT,9000", "SET,NETWORK.MODE,PPP", "SET,NETWORK.RESET",
                     "SET,DEVICE.CUR_DATALINK,NETWORK", "SET,NETWORK.RECONNECT"};
}

// The parentheses select the constructor that makes n copies; it serves for retries and polls,
// where the same command is expected several times in a row.
Lines times(int n, const QByteArray& line)
{
    return Lines(n, line);
}

// Prefixes of accepted answers, to be completed with the value: kStatus + "418" is the full reply
// to one status question. A refused answer has ERROR in place of OK and is written out where it is
// needed.
const QByteArray kStatus = "@GNSS,GET,NETWORK.STATUS,OK,";
const QByteArray kSignal = "@GNSS,GET,NETWORK.SIGNAL_LEVEL,OK,";

} // namespace

// Each case gets its own bench and driver. The loop fills a common profile, lets the case change
// it, runs the start and compares the complete list of commands heard. A command too many, a
// missing one or a changed order therefore fails the case just as a wrong result does.
TEST(Pellago2Link, StartSendsEachBranchAndStopsAtARefusal)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        // Goes into Correction.Mode: 1 is no link, 2 the external port, 4 the radio, 8 the modem
        // and 1024 the controller's internet. The case with 64 shows that an unknown value is
        // handled as no link.
        int link;
        // Goes into Mobile.Mode and matters for link 8: 2 is dial-up, 8 and 16 are the NTRIP
        // client without and with the profile's mountpoint, 32 the IP link and 256 the dynamic-DNS
        // server.
        int mobile;
        // Runs after the common profile is filled and before the port opens, so it can override
        // any default of the loop.
        std::function<void(Bench&, Driver2&)> setup;
        std::function<int(Driver2&)> run;
        // Also the expected value of m_AlertFlag, so a case can state just 0 or 1 here.
        int result;
        // A function and not a plain list, because the base position depends on the profile as
        // setup left it. It is called after the run.
        std::function<Lines(Bench&)> commands; // before the output restart
        int paused;                            // ms on the counted clock; -1 not looked at
    };
    const auto none = [](Bench&, Driver2&) {};
    const auto lines = [](Lines l) { return [l](Bench&) { return l; }; };
    // An entry in replies answers every repetition of the command, so a command that is retried
    // stays refused. For a refusal that later turns into an acceptance the cases use rx.script,
    // which gives its answers one after the other.
    const auto refusing = [](QByteArray command) {
        return [command](Bench& b, Driver2&) { b.pellago.replies[command] = refuse(command); };
    };
    // Makes a complete reference station. The driver looks at the profile's mode and at the
    // instrument type separately, as the dial-up case that changes the type alone shows, so both
    // are set. With BASE as the reported mode the driver need not send SET,DEVICE.SYS_MODE,BASE.
    const auto reference = [](Bench& b, Driver2&) {
        b.config.WorkingProfile.Mode = 16;
        b.pellago.values["DEVICE.SYS_MODE"] = "BASE";
        driverServices().instrumentType = [] { return 16; };
    };
    // The protocol, speed and type follow from the GSM protocol, data rate and element that the
    // loop below writes into the profile; change them together.
    const Lines csd = {"SET,DEVICE.CUR_DATALINK,NETWORK", "SET,NETWORK.MODE,CSD", "SET,NETWORK.CSD_PROTOCOL,ISDN110",
                       "SET,NETWORK.CSD_SPEED,9600", "SET,NETWORK.CSD_TYPE,NON_TRANSPARENT"};
    // A refusal inside this list does not cut it short: the case with the refused password still
    // expects all ten commands and loses just the base start after them.
    const Lines ddns = {"SET,NETWORK.DYNAMIC_DNS.ENABLE,YES",
                        "SET,NETWORK.DYNAMIC_DNS.SERVICE_PROVIDER,no-ip.com",
                        "SET,NETWORK.DYNAMIC_DNS.HOST,base.example.net",
                        "SET,NETWORK.DYNAMIC_DNS.USER,ddnsuser",
                        "SET,NETWORK.DYNAMIC_DNS.PASS,ddnspass",
                        "SET,NETWORK.MAX_CONNECTIONS,3",
                        "SET,NETWORK.MODE,PPP",
                        "SET,NETWORK.RESET",
                        "SET,DEVICE.CUR_DATALINK,NETWORK",
                        "SET,NETWORK.RECONNECT"};
    // Returns a function, so that the position is worked out from the profile after setup. It fits
    // a receiver that reports BASE, as reference arranges; from another mode a command that sets
    // the mode would follow the question.
    const auto base = [](const QByteArray& format, int id) {
        return [format, id](Bench& b) {
            return Lines{"GET,DEVICE.SYS_MODE", basePosition(b, b.config.WorkingProfile.Model == kBinaryModel ? 2 : 1),
                         "SET,GPS.BASE.DIFF_TYPE," + format, "SET,GPS.BASE.SITE_ID," + QByteArray::number(id)};
        };
    };
    // Joins a list that is not known until the bench exists with a fixed tail. Head is still a
    // function when the table is built, so a plain + could not do it.
    const auto then = [](std::function<Lines(Bench&)> head, Lines tail) {
        return [head, tail](Bench& b) { return head(b) + tail; };
    };
    // The pauses add up by step: the rover input costs 3000 ms, the IP link 25000 before its first
    // poll, then 1000 between polls and 4000 between signal questions. A rover connected on the
    // third poll thus waits 3000 + 25000 + 2 * 1000 = 30000 ms. The last question is followed by
    // no pause, so 45 polls have 44 gaps and 60 signal questions have 59.
    const Case cases[] = {
        // port and none
        {"rover on the external port", kBinaryModel, 2, 0, none, job(1), 1,
         lines(rover("RTCM3") + Lines{"SET,DEVICE.CUR_DATALINK,EXT", "SET,EXTERNAL.BAUD,19200"}), 3000},
        {"rover input refused: the port is still set", kNmeaModel, 2, 0, refusing("SET,GPS.BASE.DIFF_TYPE,RTCM3"),
         job(1), 0, lines(rover("RTCM3") + Lines{"SET,DEVICE.CUR_DATALINK,EXT", "SET,EXTERNAL.BAUD,19200"}), -1},
        {"base on the external port starts the base", kNmeaModel, 2, 0, reference, job(2), 1,
         then(base("RTCM3", 7),
              {"SET,DEVICE.CUR_DATALINK,EXT", "SET,EXTERNAL.BAUD,19200", "SET,DEVICE.STARTBASE"}),
         0},
        {"base with a refused baud: no base start", kNmeaModel, 2, 0,
         [reference](Bench& b, Driver2& d) {
             // The loop calls one setup per case, so a case that needs the reference station and a
             // refusal calls reference itself first.
             reference(b, d);
             b.pellago.replies["SET,EXTERNAL.BAUD,19200"] = refuse("SET,EXTERNAL.BAUD,19200");
         },
         job(2), 0, then(base("RTCM3", 7), {"SET,DEVICE.CUR_DATALINK,EXT", "SET,EXTERNAL.BAUD,19200"}), -1},
        {"base start refused", kNmeaModel, 2, 0,
         [reference](Bench& b, Driver2& d) {
             // Here all the commands before the base start are accepted, so the result 0 can come
             // from its refusal alone.
             reference(b, d);
             b.pellago.replies["SET,DEVICE.STARTBASE"] = refuse("SET,DEVICE.STARTBASE");
         },
         job(2), 0,
         then(base("RTCM3", 7), {"SET,DEVICE.CUR_DATALINK,EXT", "SET,EXTERNAL.BAUD,19200", "SET,DEVICE.STARTBASE"}),
         -1},
        {"no link with job 2: no base step, no base start", kBinaryModel, 1, 0, none, job(2), 1,
         lines({"SET,DEVICE.CUR_DATALINK,NO_DATALINK"}), 0},
        {"an unknown link type is none", kBinaryModel, 64, 0, none, job(1), 1,
         lines(rover("RTCM3") + Lines{"SET,DEVICE.CUR_DATALINK,NO_DATALINK"}), -1},
        {"base of format 16 and id -5: site 0, no format, failure", kBinaryModel, 2, 0,
         [reference](Bench& b, Driver2& d) {
             // Message 16 has no format name. The driver then leaves out the DIFF_TYPE command and
             // counts the step as failed, but still sets the port. Because of the failure no
             // STARTBASE follows.
             reference(b, d);
             b.config.WorkingProfile.Correction.Message = 16;
         },
         job(2, -5), 0,
         [](Bench& b) {
             // Written out and not taken from base(), which would include a DIFF_TYPE line. The id
             // -5 is sent as site 0.
             return Lines{"GET,DEVICE.SYS_MODE", basePosition(b, 2), "SET,GPS.BASE.SITE_ID,0",
                          "SET,DEVICE.CUR_DATALINK,EXT", "SET,EXTERNAL.BAUD,19200"};
         },
         -1},
        {"RTCM 3 MSM on a binary-position model", kBinaryModel, 2, 0,
         [reference](Bench& b, Driver2& d) {
             // The same message value, 0x2000, is named RTCM32MSM for this model and RTCM32 for
             // kNmeaModel; the next case covers the other name.
             reference(b, d);
             b.config.WorkingProfile.Correction.Message = 0x2000;
         },
         job(2, 12), 1,
         then(base("RTCM32MSM", 12),
              {"SET,DEVICE.CUR_DATALINK,EXT", "SET,EXTERNAL.BAUD,19200", "SET,DEVICE.STARTBASE"}),
         -1},
        {"RTCM 3 MSM on the others", kNmeaModel, 2, 0,
         [reference](Bench& b, Driver2& d) {
             reference(b, d);
             b.config.WorkingProfile.Correction.Message = 0x2000;
         },
         job(2, 12), 1,
         then(base("RTCM32", 12), {"SET,DEVICE.CUR_DATALINK,EXT", "SET,EXTERNAL.BAUD,19200", "SET,DEVICE.STARTBASE"}),
         -1},
        {"sCMRx rover", kNmeaModel, 2, 0, [](Bench& b, Driver2&) { b.config.WorkingProfile.Correction.Message = 0x1000; },
         job(1), 1, lines(rover("SCMRX") + Lines{"SET,DEVICE.CUR_DATALINK,EXT", "SET,EXTERNAL.BAUD,19200"}), -1},
        // radio
        {"another radio model: no radio command", kBinaryModel, 4, 0,
         [](Bench& b, Driver2&) { b.config.WorkingProfile.Radio.Model = 8; }, job(1), 1, lines(rover("RTCM3")), -1},
        {"rover on the internal radio", kNmeaModel, 4, 0, none, job(1), 1,
         lines(rover("RTCM3") + Lines{"SET,DEVICE.CUR_DATALINK,UHF"}), -1},
        {"UHF refused four times", kNmeaModel, 4, 0, refusing("SET,DEVICE.CUR_DATALINK,UHF"), job(1), 0,
         lines(rover("RTCM3") + times(4, "SET,DEVICE.CUR_DATALINK,UHF")), -1},
        {"UHF taken on the third try", kBinaryModel, 4, 0,
         [](Bench& b, Driver2&) {
             // The driver tries the UHF command up to four times. Two refusals followed by an OK
             // must end the retries at the third try and let the start succeed.
             const QByteArray no = refuse("SET,DEVICE.CUR_DATALINK,UHF");
             b.rx.script("SET,DEVICE.CUR_DATALINK,UHF", {no, no, "@GNSS,SET,DEVICE.CUR_DATALINK,UHF,OK,0"});
         },
         job(1), 1, lines(rover("RTCM3") + times(3, "SET,DEVICE.CUR_DATALINK,UHF")), -1},
        {"base on the internal radio whose write is refused: no base start", kNmeaModel, 4, 0,
         [reference](Bench& b, Driver2& d) {
             // The refusal stays in force for each try, so the channel command is expected four
             // times before the write job gives up.
             reference(b, d);
             b.pellago.replies["SET,RADIO.CHANNEL,-1"] = refuse("SET,RADIO.CHANNEL,-1");
         },
         [](Driver2& d) {
             // The dialog's write job, then the base start.
             if (d.StartDataLink(4, 0, 47.1, 8.2, 500.0, 7) != 0)
                 return -1;
             // The write job has to return 0 before this start runs; the -1 above would show that
             // it did not. The failed write does not carry over, and this second start returns 1.
             return d.StartDataLink(2, 0, 47.1, 8.2, 500.0, 7);
         },
         1,
         [base](Bench& b) {
             // Two starts are recorded in this case. The loop adds the first UNLOGALL and the last
             // output restart, so the restart that ends the write job and the UNLOGALL that opens
             // the base start have to be listed here in between.
             return Lines{"SET,DEVICE.CUR_DATALINK,UHF"} + times(4, "SET,RADIO.CHANNEL,-1") + kNmeaOut +
                    Lines{"UNLOGALL"} + base("RTCM3", 7)(b) +
                    Lines{"SET,DEVICE.CUR_DATALINK,UHF", "SET,DEVICE.STARTBASE"};
         },
         -1},
        // modem: dial-up
        {"dial-up rover", kBinaryModel, 8, 2, none, job(1), 1,
         lines(rover("RTCM3") + kApn + csd +
               Lines{"SET,NETWORK.BASE_NUMBER,0441234", "SET,NETWORK.RECONNECT", "GET,NETWORK.SIGNAL_LEVEL"}),
         -1},
        {"dial-up with a reference instrument: no number, no reconnect", kBinaryModel, 8, 2,
         [](Bench&, Driver2&) { driverServices().instrumentType = [] { return 16; }; }, job(1), 1,
         lines(rover("RTCM3") + kApn + csd + Lines{"GET,NETWORK.SIGNAL_LEVEL"}), -1},
        {"dial-up: a refused mode, no reconnect", kBinaryModel, 8, 2, refusing("SET,NETWORK.MODE,CSD"), job(1), 0,
         lines(rover("RTCM3") + kApn + csd + Lines{"SET,NETWORK.BASE_NUMBER,0441234", "GET,NETWORK.SIGNAL_LEVEL"}),
         -1},
        {"APN password refused ends the modem step", kBinaryModel, 8, 8, refusing("SET,NETWORK.APNPASS,apnpass"),
         job(1), 0, lines(rover("RTCM3") + kApn), -1},
        {"modem left alone after a failed rover step", kBinaryModel, 8, 8,
         refusing("SET,GPS.BASE.DIFF_TYPE,RTCM3"), job(1), 0, lines(rover("RTCM3")), -1},
        {"modem left alone after a failed base step", kNmeaModel, 8, 256,
         [reference](Bench& b, Driver2& d) {
             // The site id is the last command of the base step, so its refusal shows the whole
             // step on the line and then silence: not even the APN commands may follow.
             reference(b, d);
             b.pellago.replies["SET,GPS.BASE.SITE_ID,7"] = refuse("SET,GPS.BASE.SITE_ID,7");
         },
         job(2), 0, base("RTCM3", 7), -1},
        // modem: NTRIP client
        {"NTRIP client, mountpoint later: signal at once", kNmeaModel, 8, 8, none, job(1), 1,
         lines(rover("RTCM3") + kApn + ntripSetUp(false) + Lines{"GET,NETWORK.SIGNAL_LEVEL"}), 3000},
        {"NTRIP client with the profile's mountpoint: signal 3, then reconnect", kBinaryModel, 8, 16, none, job(1), 1,
         lines(rover("RTCM3") + kApn + ntripSetUp(true) +
               Lines{"GET,NETWORK.SIGNAL_LEVEL", "SET,NETWORK.RECONNECT"}),
         3000},
        {"NTRIP client: signal on the fourth question", kBinaryModel, 8, 16,
         [](Bench& b, Driver2&) {
             // Level 0 means no signal yet. Three zeros cost three waits, so the total is 3000 + 3
             // * 4000 = 15000 ms, and the 2 on the fourth question lets the reconnect go out.
             b.rx.script("GET,NETWORK.SIGNAL_LEVEL", {kSignal + "0", kSignal + "0", kSignal + "0", kSignal + "2"});
         },
         job(1), 1,
         lines(rover("RTCM3") + kApn + ntripSetUp(true) + times(4, "GET,NETWORK.SIGNAL_LEVEL") +
               Lines{"SET,NETWORK.RECONNECT"}),
         3000 + 3 * 4000},
        {"NTRIP client: no signal in 60 questions", kBinaryModel, 8, 16,
         [](Bench& b, Driver2&) { b.pellago.values["NETWORK.SIGNAL_LEVEL"] = "0"; }, job(1), 0,
         lines(rover("RTCM3") + kApn + ntripSetUp(true) + times(60, "GET,NETWORK.SIGNAL_LEVEL")), 3000 + 59 * 4000},
        {"NTRIP client: the signal question refused", kNmeaModel, 8, 8,
         [](Bench& b, Driver2&) {
             // The number after ERROR must not be read as a level: the 1 would otherwise look like
             // a signal. A refused question ends the wait at once, without using up the 60
             // questions.
             b.rx.script("GET,NETWORK.SIGNAL_LEVEL", {kSignal + "0", "@GNSS,GET,NETWORK.SIGNAL_LEVEL,ERROR,1"});
         },
         job(1), 0, lines(rover("RTCM3") + kApn + ntripSetUp(false) + times(2, "GET,NETWORK.SIGNAL_LEVEL")),
         3000 + 4000},
        {"NTRIP client: a refused address stops before the level questions", kBinaryModel, 8, 16, refusing("SET,NETWORK.ADDR,10.0.0.5"),
         job(1), 0, lines(rover("RTCM3") + kApn + ntripSetUp(true)), 3000},
        {"NTRIP client: the reconnect refused", kBinaryModel, 8, 16, refusing("SET,NETWORK.RECONNECT"), job(1), 0,
         lines(rover("RTCM3") + kApn + ntripSetUp(true) +
               Lines{"GET,NETWORK.SIGNAL_LEVEL", "SET,NETWORK.RECONNECT"}),
         -1},
        // modem: IP link
        {"IP link rover: connected on the third poll", kBinaryModel, 8, 32,
         [](Bench& b, Driver2&) { b.rx.script("GET,NETWORK.STATUS", {kStatus + "0", kStatus + "431", kStatus + "418"}); },
         job(1), 1, lines(rover("RTCM3") + kApn + ipLink(1) + times(3, "GET,NETWORK.STATUS")),
         3000 + 20000 + 5000 + 2 * 1000},
        {"IP link rover: 433 is no connection", kBinaryModel, 8, 32,
         [](Bench& b, Driver2&) { b.pellago.values["NETWORK.STATUS"] = "433"; }, job(1), 0,
         lines(rover("RTCM3") + kApn + ipLink(1) + times(45, "GET,NETWORK.STATUS")), 3000 + 25000 + 44 * 1000},
        {"IP link base: 437 ends the polls and fails", kNmeaModel, 8, 32,
         [reference](Bench& b, Driver2& d) {
             // Status 437 ends the wait for an IP link on the first poll and fails it, so no pause
             // of 1000 ms is added to the 25000. In the NTRIP connection test the same number
             // counts as success.
             reference(b, d);
             b.pellago.values["NETWORK.STATUS"] = "437";
         },
         job(2), 0, then(base("RTCM3", 7), kApn + ipLink(2) + Lines{"GET,NETWORK.STATUS"}), 25000},
        {"IP link base: 433 waits and asks the address", kNmeaModel, 8, 32,
         [reference](Bench& b, Driver2& d) {
             // For a base 433 is the awaited state, whereas a rover polls on past it until it
             // fails. After it the driver waits another 12000 ms before it asks for the local
             // address, which makes 38000 ms in all.
             reference(b, d);
             b.rx.script("GET,NETWORK.STATUS", {kStatus + "0", kStatus + "433"});
         },
         job(2), 1,
         then(base("RTCM3", 7), kApn + ipLink(2) +
                                    Lines{"GET,NETWORK.STATUS", "GET,NETWORK.STATUS", "GET,NETWORK.LOCAL_IP",
                                          "SET,DEVICE.STARTBASE"}),
         25000 + 1000 + 12000},
        {"IP link: a refused reset, no polls", kBinaryModel, 8, 32, refusing("SET,NETWORK.RESET"), job(1), 0,
         lines(rover("RTCM3") + kApn + ipLink(1)), -1},
        // modem: dynamic DNS server
        {"dynamic-DNS base", kNmeaModel, 8, 256, reference, job(2), 1,
         then(base("RTCM3", 7), kApn + ddns + Lines{"SET,DEVICE.STARTBASE"}), 0},
        {"dynamic-DNS base: a refused password, no base start", kNmeaModel, 8, 256,
         [reference](Bench& b, Driver2& d) {
             reference(b, d);
             b.pellago.replies["SET,NETWORK.DYNAMIC_DNS.PASS,ddnspass"] = refuse("SET,NETWORK.DYNAMIC_DNS.PASS,ddnspass");
         },
         job(2), 0, then(base("RTCM3", 7), kApn + ddns), -1},
        {"another modem mode sends nothing more", kBinaryModel, 8, 4, none, job(1), 1, lines(rover("RTCM3") + kApn),
         -1},
        // controller internet
        {"internet over the receiver connection", kBinaryModel, 1024, 0,
         [](Bench& b, Driver2&) { b.config.WorkingProfile.Internet.Mode = 0; }, job(1), 1,
         lines(rover("RTCM3") + Lines{"SET,DEVICE.CUR_DATALINK,BLUE"}), -1},
        {"internet through a data port", kNmeaModel, 1024, 0,
         [](Bench& b, Driver2&) {
             // A data port of the controller's internet turns the link into the external port with
             // its baud rate. Without one, as in the case above, the corrections come over the
             // receiver connection and the link is BLUE.
             b.config.WorkingProfile.Internet.Mode = 0;
             b.config.WorkingProfile.Internet.DataPort = 3;
         },
         job(1), 1, lines(rover("RTCM3") + Lines{"SET,DEVICE.CUR_DATALINK,EXT", "SET,EXTERNAL.BAUD,19200"}), -1},
        {"internet: BLUE refused", kBinaryModel, 1024, 0,
         [](Bench& b, Driver2&) {
             b.config.WorkingProfile.Internet.Mode = 0;
             b.pellago.replies["SET,DEVICE.CUR_DATALINK,BLUE"] = refuse("SET,DEVICE.CUR_DATALINK,BLUE");
         },
         job(1), 0, lines(rover("RTCM3") + Lines{"SET,DEVICE.CUR_DATALINK,BLUE"}), -1},
    };
    // The bench, the message box and the driver are built anew for each case, so that no reply,
    // flag or recorded line passes from one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaitBox box;
        Bench b(c.model);
        structProfileG2& p = b.config.WorkingProfile;
        modemProfile(p, c.mobile);
        // Set after modemProfile, so that the link type of the case holds whatever the helper
        // wrote before.
        p.Correction.Mode = c.link;
        // Message 2 is what the driver names RTCM3, the format in most of the expected lists.
        // Cases for other formats change it in their setup.
        p.Correction.Message = 2;
        p.Correction.Port.Baud = 19200;
        p.Radio.Model = kInternalRadio;
        p.Mobile.GSM.Protocol = 1;
        p.Mobile.GSM.DataRate = 7;
        p.Mobile.GSM.Element = 1;
        std::strcpy(p.Mobile.DialNumber, "0441234");
        // A level above 0 from the start lets the modem cases pass the signal wait on the first
        // question, unless their setup replaces the value or scripts the answers.
        b.pellago.values["NETWORK.SIGNAL_LEVEL"] = "3";
        Driver2 d(&b.config);
        // Without a retry delay the repeated radio commands follow each other at once and the
        // refusal cases do not slow the test down.
        d.m_UhfRetryMs = 0;
        d.m_RadioRetryMs = 0;
        // The receiver's script is set before its thread starts.
        c.setup(b, d);
        ASSERT_TRUE(b.open(d, Framing::Raw));
        EXPECT_EQ(c.run(d), c.result);
        // The frame around the commands is the same for success and failure: the logs are stopped
        // first and the output is restarted last. A failed start must not leave the receiver
        // without its position output.
        EXPECT_EQ(flushed(b, d), Lines{"UNLOGALL"} + c.commands(b) + out(c.model));
        // Only a link that came up is marked as one.
        EXPECT_EQ(d.m_AlertFlag.load(), c.result);
        if (c.paused >= 0) {
            EXPECT_EQ(d.paused.load(), c.paused);
        }
        // Must read 1 after a failed start as well as after a good one.
        EXPECT_EQ(d.Port().InactivityCheck, 1);
        // The name of the case decides whether the signal message is expected. A case that fails
        // for another reason must therefore not have "signal" in its name, which is why the one
        // with the refused address speaks of level questions.
        const bool noSignal = QByteArray(c.name).contains("signal") && c.result == 0;
        EXPECT_EQ(box.errors, noSignal ? QStringList{QStringLiteral("Unable to obtain signal from service provider.")}
                                       : QStringList{});
    }
}

// Checks which refusals count: that of the modem's disconnect is ignored, that of STOPBASE makes
// the result 0. In both cases the remaining commands are still sent and the driver's own state is
// cleared.
TEST(Pellago2Link, StopEndsTheLink)
{
    struct Case
    {
        const char* name;
        int mode;
        int link;
        QMap<QByteArray, QByteArray> replies;
        int result;
        Lines commands;
    };
    // The link is asked for first and then switched to NO_DATALINK. The loop makes the receiver
    // answer NETWORK, so that there is a link to switch off.
    const Lines tail = {"GET,DEVICE.CUR_DATALINK", "SET,DEVICE.CUR_DATALINK,NO_DATALINK"};
    const Case cases[] = {
        {"modem rover: the disconnect does not count", 4, 8,
         {{"SET,NETWORK.DISCONNECT", refuse("SET,NETWORK.DISCONNECT")}}, 1, Lines{"SET,NETWORK.DISCONNECT"} + tail},
        {"reference station", 16, 2, {}, 1, Lines{"SET,DEVICE.STOPBASE"} + tail},
        {"reference station whose stop is refused", 16, 8,
         {{"SET,DEVICE.STOPBASE", refuse("SET,DEVICE.STOPBASE")}}, 0, Lines{"SET,DEVICE.STOPBASE"} + tail},
        {"rover on the port", 4, 2, {}, 1, tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(kBinaryModel);
        b.config.WorkingProfile.Mode = c.mode;
        b.config.WorkingProfile.Correction.Mode = c.link;
        b.pellago.replies = c.replies;
        b.pellago.values["DEVICE.CUR_DATALINK"] = "NETWORK";
        Driver2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::Raw));
        // The flag and the status are set as if a link were running; otherwise the checks after
        // the stop would hold without the stop having done anything.
        d.m_AlertFlag = 1;
        d.m_Working.m_Correction.m_Status = QStringLiteral("RTK");
        EXPECT_EQ(d.StopDataLink(), c.result);
        EXPECT_EQ(flushed(b, d), c.commands);
        EXPECT_EQ(d.m_AlertFlag.load(), 0);
        // Type 1 is the no-link type of the start cases.
        EXPECT_EQ(d.m_CurrentDataLink.load(), 1);
        G2Data published;
        d.GetData(published);
        EXPECT_TRUE(published.m_Correction.m_Status.isEmpty());
    }
}

// Calls the two steps of a start directly, without a link. No UNLOGALL and no output restart
// surround them here, so the lists hold the commands of the step alone.
TEST(Pellago2Link, RoverInputAndBaseOutputOnTheirOwn)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        std::function<int(Driver2&)> run;
        QMap<QByteArray, QByteArray> values;
        int result;
        Lines commands;
        // True for the rover input that succeeded. The input with format 16 still sends its mode
        // question and the RTK reset, but fails and leaves the timer off.
        bool timer;
    };
    const QByteArray pos = QString::asprintf("SET,GPS.BASE.POSITION,REPEAT,%.8lf|%.8lf|%.3lf", 8.5, 47.5, 400.0)
                               .toLatin1();
    // The rover input takes its format as an argument, while the base output reads it from the
    // profile. That is why format 4 gives CMR although the loop sets Message to 8, which the base
    // sends as CMRPLUS.
    const auto input = [](int format) { return [format](Driver2& d) { return d.SetRoverCorrectionInput(format); }; };
    const auto output = [](int id) { return [id](Driver2& d) { return d.StartBaseOutput(47.5, 8.5, 400.0, id); }; };
    const Case cases[] = {
        {"rover already a rover", kBinaryModel, input(4), {{"DEVICE.SYS_MODE", "ROVER"}}, 1,
         {"SET,GPS.BASE.DIFF_TYPE,CMR", "GET,DEVICE.SYS_MODE", "SET,GPS.RTKRESET"}, true},
        {"format 16 has no name: nothing sent for it, failure", kNmeaModel, input(16), {{"DEVICE.SYS_MODE", "ROVER"}},
         0, {"GET,DEVICE.SYS_MODE", "SET,GPS.RTKRESET"}, false},
        {"CMR+ on a base in base mode", kNmeaModel, output(3), {{"DEVICE.SYS_MODE", "BASE"}}, 1,
         {"GET,DEVICE.SYS_MODE", pos, "SET,GPS.BASE.DIFF_TYPE,CMRPLUS", "SET,GPS.BASE.SITE_ID,3"}, false},
        {"base from static mode", kNmeaModel, output(0), {{"DEVICE.SYS_MODE", "STATIC"}}, 1,
         {"GET,DEVICE.SYS_MODE", "SET,DEVICE.SYS_MODE,BASE", pos, "SET,GPS.BASE.DIFF_TYPE,CMRPLUS",
          "SET,GPS.BASE.SITE_ID,0"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(c.model);
        b.config.WorkingProfile.Correction.Mode = 2;
        b.config.WorkingProfile.Correction.Message = 8;
        // With no antenna height the position carries the 400.0 of the call unchanged, so one
        // expected line serves all base cases.
        b.config.WorkingProfile.Antenna.Height = 0;
        b.pellago.values = c.values;
        Driver2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::Raw));
        EXPECT_EQ(c.run(d), c.result);
        EXPECT_EQ(flushed(b, d), c.commands);
        // The timer runs once the rover input started it: a second start is refused.
        EXPECT_EQ(d.StartTimerThread(), c.timer ? 0 : 1);
    }
}

// The list question is asked up to twice. When the first is refused, the driver polls the status
// until the modem is idle and then asks again; the cases vary when, and whether, that happens.
TEST(Pellago2Link, SourcetableThroughTheModem)
{
    struct Case
    {
        const char* name;
        QByteArray list;  // first answer to the list question, "" accepted
        Lines status;     // answers to the status question (the last repeats)
        int result;
        Lines commands;
        int paused;
    };
    const QByteArray refused = "@GNSS,GET,NETWORK.MOUNTPOINTLIST,ERROR,3";
    const QByteArray accepted = "@GNSS,GET,NETWORK.MOUNTPOINTLIST,OK,0";
    // The first scripted status answer is used up by the question in this list. The polls after a
    // refusal start with the second one.
    const Lines head = {"UNLOGALL", "GET,NETWORK.STATUS", "SET,NETWORK.DISCONNECT", "GET,NETWORK.MOUNTPOINTLIST"};
    // Idle is status 431. In the second case 418 answers the opening question and the polls read
    // 0, 0 and 431, so two pauses of 1000 ms join the 5000 after the disconnect. When 431 never
    // comes, 120 polls with 119 gaps give 124000 ms. A 431 behind ERROR does not count.
    const Case cases[] = {
        {"listed at once", accepted, {kStatus + "418"}, 1, head, 5000},
        {"refused, then idle on the third poll", refused,
         {kStatus + "418", kStatus + "0", kStatus + "0", kStatus + "431"}, 1,
         head + times(3, "GET,NETWORK.STATUS") + Lines{"GET,NETWORK.MOUNTPOINTLIST"}, 5000 + 2 * 1000},
        {"refused and never idle: 120 polls", refused, {kStatus + "418"}, 0, head + times(120, "GET,NETWORK.STATUS"),
         5000 + 119 * 1000},
        {"refused polls never count as idle", refused,
         {kStatus + "418", "@GNSS,GET,NETWORK.STATUS,ERROR,431"}, 0, head + times(120, "GET,NETWORK.STATUS"),
         5000 + 119 * 1000},
        {"the status question refused", accepted, {"@GNSS,GET,NETWORK.STATUS,ERROR,1"}, 0,
         {"UNLOGALL", "GET,NETWORK.STATUS"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(kBinaryModel);
        b.config.WorkingProfile.Correction.Mode = 8;
        b.rx.script("GET,NETWORK.STATUS", c.status);
        // The second list question is accepted.
        b.rx.script("GET,NETWORK.MOUNTPOINTLIST",
                    {c.list, "STR;MNT2;X;RTCM 3;;2;GPS;N;DEU;47;8;0;0;x;none;B;N;0;\r\n" + accepted});
        Driver2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::Raw));
        EXPECT_EQ(d.GetNtripSourcetableViaReceiver(0), c.result);
        // The output is restarted whatever the outcome, even when the first status question is
        // refused and nothing else was asked.
        EXPECT_EQ(flushed(b, d), c.commands + kBinaryOut);
        EXPECT_EQ(d.paused.load(), c.paused);
        // The scripted table entry comes with the second list answer, so a count of 1 shows that
        // the lines sent during the repeated question were read. A list accepted at once brings no
        // entry and still returns 1.
        EXPECT_EQ(d.m_Sourcetable.GetCount(), c.list == refused && c.result == 1 ? 1 : 0);
    }
    // A table already read is not asked again; other links need none.
    for (int link : {8, 2, 1}) {
        Bench b(kBinaryModel);
        b.config.WorkingProfile.Correction.Mode = link;
        Driver2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::Raw));
        G2DataNTRIPMountpoint mp;
        ASSERT_EQ(G2Internet::ParseSourcetableEntry(
                      QStringLiteral("STR;MNT;X;RTCM 3;;2;GPS;N;DEU;47;8;0;0;x;none;B;N;0;"), &mp),
                  1);
        // Link 8 stays silent because its table is already filled. Links 2 and 1 keep an empty
        // table, so their silence can come from the link type alone.
        if (link == 8)
            d.m_Sourcetable.AddMountpoint(std::move(mp));
        EXPECT_EQ(d.GetNtripSourcetableViaReceiver(0), 1) << link;
        EXPECT_EQ(flushed(b, d), Lines{}) << link;
    }
}

// Connecting to a mountpoint goes through the opening commands, a repair if one was refused, the
// status polls and at last the rover input. Each step runs if the one before succeeded, and the
// output restart closes them all.
TEST(Pellago2Link, NtripConnectionThroughTheModemPollsItsStatus)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        QMap<QByteArray, QByteArray> replies;
        Lines status; // answers to "GET,NETWORK.STATUS" (the last repeats)
        int result;
        Lines after;  // after the four connection commands
        int paused;
    };
    const QByteArray mountLine = "SET,NETWORK.MOUNTPOINT,MNT";
    // The rover input comes after the connection, so a case that does not connect must not show
    // any of these lines. The scripted receiver does not report ROVER here, so the mode is set as
    // well.
    const Lines input = {"SET,GPS.BASE.DIFF_TYPE,RTCM3", "GET,DEVICE.SYS_MODE", "SET,DEVICE.SYS_MODE,ROVER",
                         "SET,GPS.RTKRESET"};
    const auto polls = [](int n) { return times(n, "GET,NETWORK.STATUS"); };
    // Connected is 418 or 437, and 435 on kOwnStatusModel. Connecting on the third poll takes two
    // gaps of 1000 ms plus the 3000 of the rover input, 5000 in all. A refused opening command
    // does not stop the others; it adds one reset and one reconnect, and the polls depend on that
    // reconnect.
    const Case cases[] = {
        {"connected on the third poll", kNmeaModel, {}, {kStatus + "0", kStatus + "0", kStatus + "418"}, 1,
         polls(3) + input, 2 * 1000 + 3000},
        {"receiving", kNmeaModel, {}, {kStatus + "437"}, 1, polls(1) + input, 3000},
        {"435 on a model that reports it", kOwnStatusModel, {}, {kStatus + "435"}, 1, polls(1) + input, 3000},
        {"435 elsewhere: 120 polls, failure", kNmeaModel, {}, {kStatus + "435"}, 0, polls(120), 119 * 1000},
        {"a poll not accepted", kNmeaModel, {}, {kStatus + "0", "@GNSS,GET,NETWORK.STATUS,ERROR,1"}, 0, polls(2),
         1000},
        {"a refused command resets and reconnects", kNmeaModel, {{mountLine, refuse(mountLine)}}, {kStatus + "418"}, 1,
         Lines{"SET,NETWORK.RESET", "SET,NETWORK.RECONNECT"} + polls(1) + input, 3000},
        {"the second reconnect refused: no polls", kNmeaModel,
         {{mountLine, refuse(mountLine)}, {"SET,NETWORK.RECONNECT", refuse("SET,NETWORK.RECONNECT")}},
         {kStatus + "418"},
         0,
         {"SET,NETWORK.RESET", "SET,NETWORK.RECONNECT"},
         0},
        {"connected but the input refused", kNmeaModel,
         {{"SET,GPS.BASE.DIFF_TYPE,RTCM3", refuse("SET,GPS.BASE.DIFF_TYPE,RTCM3")}}, {kStatus + "418"}, 0,
         polls(1) + input, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaitBox box;
        Bench b(c.model);
        modemProfile(b.config.WorkingProfile, 8);
        b.config.WorkingProfile.Correction.Message = 2;
        b.pellago.replies = c.replies;
        b.rx.script("GET,NETWORK.STATUS", c.status);
        Driver2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::Raw));
        EXPECT_EQ(d.ConnectNtripViaReceiver("MNT", 2, 1), c.result);
        // Expected in full even when the mountpoint is refused: the driver sends the login, the
        // GGA upload and the reconnect before it reacts to the refusal.
        const Lines head = {"UNLOGALL", mountLine, "SET,NETWORK.MOUNTPOINTUSERPASS,ntripuser|ntrippass",
                            "SET,NETWORK.UPLOADGGA,5", "SET,NETWORK.RECONNECT"};
        EXPECT_EQ(flushed(b, d), head + c.after + out(c.model));
        EXPECT_EQ(d.paused.load(), c.paused);
    }
    // Other links than the modem and the controller's need no connection.
    Bench b(kNmeaModel);
    b.config.WorkingProfile.Correction.Mode = 2;
    Driver2 d(&b.config);
    ASSERT_TRUE(b.open(d, Framing::Raw));
    EXPECT_EQ(d.ConnectNtripViaReceiver("MNT", 2, 1), 1);
    EXPECT_EQ(flushed(b, d), Lines{});
}

TEST(Pellago2Link, ValuesThatWouldSplitALineAreRefusedBeforeAnythingIsSent)
{
    struct Case
    {
        const char* name;
        // Receives the radio settings beside the profile, because the call sign is kept in the
        // driver and not in the profile.
        std::function<void(structProfileG2&, G2DataRadioConfig&)> set;
        std::function<int(Driver2&)> run;
        // A part of the message that names the field at fault; upper and lower case do not matter
        // in the comparison.
        const char* what;
    };
    const auto start = [](int job) { return [job](Driver2& d) { return d.StartDataLink(job, 0, 47.0, 8.0, 0, 1); }; };
    // The lambda stores the pointer and not the text. The string passed in must live until the
    // loop has run, as the literals and tooLong do.
    const auto connect = [](const char* mountpoint) {
        return [mountpoint](Driver2& d) { return d.ConnectNtripViaReceiver(mountpoint, 2, 0); };
    };
    const auto mobile = [](int m) { return [m](structProfileG2& p) { p.Mobile.Mode = m; }; };
    // Runs a before b and adapts both to the two-parameter form of the table. The modem mode is
    // set in a, since it decides which profile values the start is going to send.
    const auto both = [](std::function<void(structProfileG2&)> a, std::function<void(structProfileG2&)> b) {
        return [a, b](structProfileG2& p, G2DataRadioConfig&) {
            a(p);
            b(p);
        };
    };
    const auto radio = [](QString message) {
        return [message](structProfileG2& p, G2DataRadioConfig& r) {
            p.Correction.Mode = 4;
            r.SetCallSign(message, 5, 0);
        };
    };
    // Contains no forbidden character, so its length is the one thing the driver can object to.
    const QByteArray tooLong(1990, 'x');
    // A comma parts the fields of a command, a bar parts values within one field, as in
    // ntripuser|ntrippass, and CR LF ends the command. With "in,et" as APN the receiver would see
    // one field more than intended. The rows spoil a single value each, so the field named in the
    // message shows which check refused it.
    const Case cases[] = {
        {"APN with a comma", both(mobile(8), [](structProfileG2& p) { std::strcpy(p.Mobile.GSM.APN, "in,et"); }),
         start(1), "GSM.APN"},
        {"APN password with a line end",
         both(mobile(8), [](structProfileG2& p) { std::strcpy(p.Mobile.GSM.Password, "pw\r\nSET"); }), start(1),
         "GSM.Password"},
        {"profile mountpoint with a bar",
         both(mobile(16), [](structProfileG2& p) { std::strcpy(p.NTRIP.CasterMountpoint, "MNT|X"); }), start(1),
         "NTRIP.CasterMountpoint"},
        {"NTRIP password with a quote for the profile's mountpoint",
         both(mobile(16), [](structProfileG2& p) { std::strcpy(p.NTRIP.Password, "pa\"ss"); }), start(1),
         "NTRIP.Password"},
        {"caster host with a comma",
         both(mobile(8), [](structProfileG2& p) { std::strcpy(p.NTRIP.IPAddress, "10.0.0.5,X"); }), start(1),
         "NTRIP.IPAddress"},
        {"IP-link host with a comma",
         both(mobile(32), [](structProfileG2& p) { std::strcpy(p.PPP.IPAddress, "1.2.3.4,SET"); }), start(1),
         "PPP.IPAddress"},
        {"dynamic-DNS host with a control character",
         both(mobile(256), [](structProfileG2& p) { std::strcpy(p.DynamicDNS.HostName, "base\x01"); }), start(2),
         "DynamicDNS.HostName"},
        {"dynamic-DNS user with a bar",
         both(mobile(256), [](structProfileG2& p) { std::strcpy(p.DynamicDNS.Username, "us|er"); }), start(2),
         "DynamicDNS.Username"},
        {"dynamic-DNS password with a comma",
         both(mobile(256), [](structProfileG2& p) { std::strcpy(p.DynamicDNS.Password, "pa,ss"); }), start(2),
         "DynamicDNS.Password"},
        {"call sign with a bar", radio(QStringLiteral("1|5|text")), start(4), "call sign"},
        {"call sign of 100 characters", radio(QString(100, u'A')), start(4), "99 characters"},
        {"mountpoint with a comma", both(mobile(8), [](structProfileG2&) {}), connect("MNT,X"), "mountpoint"},
        {"mountpoint too long", both(mobile(8), [](structProfileG2&) {}), connect(tooLong.constData()), "mountpoint"},
        {"NTRIP user with a bar", both(mobile(8), [](structProfileG2& p) { std::strcpy(p.NTRIP.Username, "us|er"); }),
         connect("MNT"), "NTRIP.Username"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaitBox box;
        Bench b(kNmeaModel);
        modemProfile(b.config.WorkingProfile, 8);
        b.config.WorkingProfile.Radio.Model = kInternalRadio;
        Driver2 d(&b.config);
        // Done after the driver exists, because the call sign is written into its radio settings,
        // and before the port opens.
        c.set(b.config.WorkingProfile, d.m_RadioConfig);
        ASSERT_TRUE(b.open(d, Framing::Raw));
        EXPECT_EQ(c.run(d), 0);
        EXPECT_EQ(d.m_AlertFlag.load(), 0);
        // Not even UNLOGALL may go out: the values are checked before the first command, so a
        // refused start leaves the receiver as it was.
        EXPECT_EQ(flushed(b, d), Lines{});
        // One refused value gives one message. The check is an assertion because the next line
        // reads the first entry.
        ASSERT_EQ(box.errors.size(), 1);
        EXPECT_TRUE(box.errors[0].contains(QLatin1String(c.what), Qt::CaseInsensitive)) << box.errors[0].toStdString();
    }
    // 99 characters still go, whole.
    Bench b(kNmeaModel);
    b.config.WorkingProfile.Correction.Mode = 4;
    b.config.WorkingProfile.Radio.Model = kInternalRadio;
    Driver2 d(&b.config);
    d.m_RadioRetryMs = 0;
    // The longest call sign that is accepted; the table above holds the case with one character
    // more. The two numbers go in front of the text, as 0|0|.
    d.m_RadioConfig.SetCallSign(QString(99, u'A'), 0, 0);
    ASSERT_TRUE(b.open(d, Framing::Raw));
    EXPECT_EQ(d.StartDataLink(4, 0, 0, 0, 0, 0), 1);
    EXPECT_TRUE(b.lines().contains("SET,RADIO.CALLSIGN,0|0|" + QByteArray(99, 'A')));
}

// Runs three links with the port trace switched on and searches the files for the secrets. It also
// checks that the commands were traced and that the receiver got the real values, so neither an
// empty trace nor a masked command can pass.
TEST(Pellago2Link, PasswordsStayOutOfTheTrace)
{
    WaitBox box;
    struct Step
    {
        int mobile;
        int mode;
        std::function<int(Driver2&)> run;
    };
    // Together the steps send all three password commands: the APN password and the NTRIP login in
    // the first, the dynamic-DNS password in the second, and the login again by the separate
    // connection call in the third.
    const Step steps[] = {
        {16, 4, job(1)},
        {256, 16, job(2)},
        {8, 4, [](Driver2& d) { return d.ConnectNtripViaReceiver("MNT", 2, 1); }},
    };
    qvtest::TempFolder dir;
    QByteArray trace;
    QList<QByteArray> heard;
    // A static setting shared by all ports, so it is switched back to 0 after the loop to keep
    // later tests from tracing.
    CGPSSerial::SetTraceSetting(1);
    for (const Step& s : steps) {
        Bench b(kNmeaModel);
        structProfileG2& p = b.config.WorkingProfile;
        modemProfile(p, s.mobile);
        p.Mode = s.mode;
        // The secrets are made-up words that occur in no command or key, so finding one in the
        // trace can only mean that the value itself was written.
        std::strcpy(p.Mobile.GSM.Password, "Apn9pw");
        std::strcpy(p.NTRIP.Username, "Kx7user");
        std::strcpy(p.NTRIP.Password, "Zq9secret");
        std::strcpy(p.DynamicDNS.Password, "Dd4secret");
        // These answers let all three steps succeed: a signal level for the NTRIP start, 418 for
        // the connection and the mode that fits the job. A start that failed early might never
        // reach its password command.
        b.pellago.values["NETWORK.SIGNAL_LEVEL"] = "3";
        b.pellago.values["NETWORK.STATUS"] = "418";
        b.pellago.values["DEVICE.SYS_MODE"] = s.mode == 16 ? "BASE" : "ROVER";
        // The modem mode tells the files apart; the steps use three different modes, so none
        // writes into the file of another.
        const QString path = dir.file(QStringLiteral("TraceGNSS%1.txt").arg(s.mobile));
        {
            Driver2 d(&b.config);
            d.Port().SetTracePath(path);
            ASSERT_TRUE(b.open(d, Framing::Raw));
            EXPECT_EQ(s.run(d), 1) << s.mobile;
            d.ResetRtk();
            // The port is closed and the driver destroyed before the file is read, so that the
            // trace is complete.
            d.Port().Close();
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        trace += f.readAll();
        heard += b.lines();
    }
    CGPSSerial::SetTraceSetting(0);
    // Looks for each command up to the comma before its value. The command stays readable in the
    // trace and only what follows is withheld.
    for (const char* line : {"SET,NETWORK.APNPASS,", "SET,NETWORK.MOUNTPOINTUSERPASS,", "SET,NETWORK.DYNAMIC_DNS.PASS,"})
        EXPECT_TRUE(trace.contains(line)) << line;
    for (const char* secret : {"Apn9pw", "Zq9secret", "Kx7user", "Dd4secret"})
        EXPECT_FALSE(trace.contains(secret)) << secret;
    // The receiver heard them all the same.
    EXPECT_TRUE(heard.contains("SET,NETWORK.MOUNTPOINTUSERPASS,Kx7user|Zq9secret"));
    EXPECT_TRUE(heard.contains("SET,NETWORK.DYNAMIC_DNS.PASS,Dd4secret"));
    EXPECT_TRUE(heard.contains("SET,NETWORK.APNPASS,Apn9pw"));
}

TEST(Pellago2Link, LinkInformationRowsAndTheLBandSwitch)
{
    struct Row
    {
        std::uint32_t model;
        int instrument;
        int link;
        int mobile;
        unsigned fields;
    };
    // A reference instrument, type 16, gets the single field 0x20000 when it uses the modem in
    // IP-link mode; with modem mode 16 or on the external port it gets none. For a rover the value
    // depends on model and link, and type 2 gets 0 even on the IP link.
    const Row rows[] = {
        {kBinaryModel, 4, 8, 32, 247}, {kNmeaModel, 4, 2, 0, 100},  {kNmeaModel, 16, 8, 32, 0x20000},
        {kNmeaModel, 16, 8, 16, 0},    {kBinaryModel, 16, 2, 32, 0}, {kNmeaModel, 2, 8, 32, 0},
    };
    for (const Row& r : rows) {
        WaitBox box;
        driverServices().instrumentType = [&r] { return r.instrument; };
        CGPSConfig config;
        config.WorkingProfile.Model = r.model;
        config.WorkingProfile.Correction.Mode = r.link;
        config.WorkingProfile.Mobile.Mode = r.mobile;
        // No port is opened in this loop: the driver answers all three questions from the profile
        // and the instrument type.
        Driver2 d(&config);
        EXPECT_EQ(d.GetLinkInfoFields(), r.fields) << std::hex << r.model << ' ' << r.instrument;
        EXPECT_EQ(d.SupportsCorrectionLink(), 1);
        EXPECT_EQ(d.HandlesLinkInternally(r.link, 0), 1);
    }

    Bench b(kNmeaModel);
    b.pellago.values["lband.enable"] = "YES";
    // Two answers for the two reads below. The second is refused with a 1 behind ERROR, which must
    // make the read fail and not be taken for a value.
    b.rx.script("get,lband.enable", {"@GNSS,GET,LBAND.ENABLE,OK,YES", "@GNSS,GET,LBAND.ENABLE,ERROR,1"});
    b.rx.script("set,lband.enable,no", {"@GNSS,SET,LBAND.ENABLE,NO,ERROR,1"});
    Driver2 d(&b.config);
    ASSERT_TRUE(b.open(d, Framing::Raw));
    EXPECT_EQ(d.GetLBandConfig(), 1);
    EXPECT_EQ(d.m_LBandConfig.m_ServiceSwitch, 1);
    // Writes the switch as the read before left it, so 1 goes out as "yes". After it is set to 0
    // the driver sends "no", which the script refuses.
    EXPECT_EQ(d.SetLBandConfig(), 1);
    d.m_LBandConfig.m_ServiceSwitch = 0;
    EXPECT_EQ(d.SetLBandConfig(), 0);
    EXPECT_EQ(d.GetLBandConfig(), 0);
    // These commands are sent in lower case and without UNLOGALL or an output restart around them.
    EXPECT_EQ(b.lines(), (Lines{"get,lband.enable", "set,lband.enable,yes", "set,lband.enable,no", "get,lband.enable"}));
}

namespace {

// Starts str2str, so it stays out of the thread-sanitizer run.
class Pellago2Peer : public ::testing::Test
{
};

} // namespace

TEST_F(Pellago2Peer, ModemSourcetableEqualsTheCastersOwn)
{
    // Without the program there is no caster to compare with, so the test is skipped and does not
    // fail.
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty())
        GTEST_SKIP() << "str2str is not installed";
    str2str::ServingCaster caster;
    ASSERT_TRUE(caster.Running());
    G2DataNTRIPSourcetable own;
    ASSERT_EQ(caster.FetchOwn(&own), 1);
    // Two empty tables would also compare as equal, so the caster must list at least one entry.
    ASSERT_GT(own.GetCount(), 0);
    const QByteArray table = str2str::RawSourcetable(caster.Port());
    ASSERT_TRUE(table.contains("STR;")) << table.constData();

    WaitBox box;
    Bench b(kNmeaModel);
    modemProfile(b.config.WorkingProfile, 8);
    // Lets the start below find a signal on its first question; in modem mode 8 it then ends
    // without a mountpoint.
    b.pellago.values["NETWORK.SIGNAL_LEVEL"] = "4";
    // The modem relays the caster's lines while the question is pending.
    b.pellago.replies["GET,NETWORK.MOUNTPOINTLIST"] =
        str2str::AsRelayed(table) + "@GNSS,GET,NETWORK.MOUNTPOINTLIST,OK,0";
    Driver2 d(&b.config);
    ASSERT_TRUE(b.open(d, Framing::Raw));
    // The NTRIP client start empties any table of an earlier caster.
    G2DataNTRIPMountpoint stale;
    ASSERT_EQ(G2Internet::ParseSourcetableEntry(QStringLiteral("STR;OLD;X;RTCM 3;;2;GPS;N;DEU;47;8;0;0;x;none;B;N;0;"),
                                                &stale),
              1);
    // The old entry has to be gone before the table is read: a table that is not empty is not
    // asked for again, and the comparison would then run against the wrong caster.
    d.m_Sourcetable.AddMountpoint(std::move(stale));
    ASSERT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(d.m_Sourcetable.GetCount(), 0);
    EXPECT_EQ(d.GetNtripSourcetableViaReceiver(0), 1);
    // Compares the entries read through the modem with those fetched straight from the caster. The
    // list of differences is printed when it is not empty.
    const QStringList differences = str2str::TableDifferences(d.m_Sourcetable, own);
    EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();
}

TEST_F(Pellago2Peer, InternetCorrectionsReachTheReceiverInFrames)
{
    // The steps are in a template that takes the driver type, the model and the framing; this call
    // runs them for Driver2.
    pellago::InternetCorrectionsReachTheReceiverInFrames<Driver2>(kBinaryModel, Framing::Raw);
}

// Follows the address of a base on the IP link from the modem's answer to the published data,
// which the table of start cases does not look at.
TEST(Pellago2Link, AServingBaseTakesItsAddressFromTheModem)
{
    WaitBox box;
    Bench b(kNmeaModel);
    structProfileG2& p = b.config.WorkingProfile;
    modemProfile(p, 32);
    p.Mode = 16;
    p.Correction.Message = 2;
    // Status 433 ends the polls for a base and leads to the address question. The mode BASE saves
    // the command that would set it.
    b.pellago.values = {{"DEVICE.SYS_MODE", "BASE"}, {"NETWORK.STATUS", "433"}, {"NETWORK.LOCAL_IP", "10.64.1.7"}};
    driverServices().instrumentType = [] { return 16; };
    Driver2 d(&b.config);
    ASSERT_TRUE(b.open(d, Framing::Raw));
    EXPECT_EQ(d.StartDataLink(2, 0, 47.1, 8.2, 500.0, 7), 1);
    G2Data published;
    d.GetData(published);
    // The address comes from the modem's answer and not from the profile; the port is the one the
    // IP-link commands send with SET,NETWORK.PORT.
    EXPECT_EQ(published.m_Correction.m_NetAddress, QStringLiteral("10.64.1.7"));
    EXPECT_EQ(published.m_Correction.m_NetPort, 9000);
    EXPECT_EQ(d.GetLinkInfoFields(), 0x20000u);
    EXPECT_EQ(b.rx.timesReceived("SET,DEVICE.STARTBASE"), 1);
}
