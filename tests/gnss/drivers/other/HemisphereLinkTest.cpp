// Both Hemisphere drivers' correction links against a scripted receiver with
// its module behind "$JRELAY,PORTC,": the lines each link type, action and
// profile sends, the module's states while the GSM link comes up, base
// output and the base position, and the values that may not reach a command.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "HemisphereLinkSupport.h"
#include "gnss/core/G2Texts.h"

using namespace hemisphere;

namespace {

// The first class sends these eight lines at the end of StartDataLink in each row of the table
// below, also where the result is 0: a failed link must still leave the position output running.
const Lines kOutput1 = {"$JOFF",         "$JASC,D1,1",    "$JASC,GPZDA,1", "$JASC,GPGSA,1",
                        "$JASC,GPGSV,1", "$JASC,GPVTG,1", "$JASC,GPGST,1", "$JASC,GPGGA,1"};
// The two frequencies differ by 10 kHz so that a test can tell which one was taken: the first
// class is expected to report Used (1545975000 Hz), the second class Sent (1545985000 Hz). The
// rate of 1200 differs from the 2400 the records start with, so a read that stored nothing would
// show.
const QByteArray kBeam = "$>JLBEAM,Sent 1545.9850 Used 1545.9750 Baud 1200 MSV";

} // namespace

// Runs StartDataLink once per row against scripted replies and compares the whole conversation:
// "$JOFF", the row's lines, then kOutput1. The order matters as much as the content, because the
// source can only be chosen once the needed application runs.
TEST(HemisphereLink, FirstClassSwitchesApplicationsForSbasAndLBand)
{
    struct Case
    {
        const char* name;
        // Link 16 is SBAS, 32 is L-band and 2 is a receiver port; action 1 starts the link, 3 also
        // reads the L-band settings and 4 also writes them.
        int link, action;
        QByteArray applications; // the "$JAPP" reply
        // An empty reply here means the receiver stays silent on that command, which the driver
        // must treat as a refusal.
        QMap<QByteArray, QByteArray> replies;
        bool withRecord;
        int result;
        Lines lines; // between the first "$JOFF" and the output start
        QList<int> pauses;
    };
    // The running application comes first, then the other one, then their numbers in the same
    // order. With "LBAND,WAAS,2,1" L-band runs as number 2 and WAAS is number 1, so going to SBAS
    // takes "$JAPP,1"; with the other reply going to L-band takes "$JAPP,2".
    const QByteArray waasRuns = "$>JAPP,WAAS,LBAND,1,2", lbandRuns = "$>JAPP,LBAND,WAAS,2,1";
    const QByteArray reboot = "$> Rebooting to Application";
    // The 3000 ms pause is expected whenever the application step succeeds, with or without a
    // switch, and is missing when that step fails. A refused "$JDIFF" therefore still shows the
    // pause, while an unanswered "$JAPP,1" ends with no pause and no "$JDIFF" line.
    const Case cases[] = {
        {"SBAS already running: no switch, the pause all the same", 16, 1, waasRuns, {}, false, 1,
         {"$JAPP", "$JDIFF,WAAS"}, {3000}},
        {"SBAS while L-band runs", 16, 1, lbandRuns, {{"$JAPP,1", reboot}}, false, 1,
         {"$JAPP", "$JAPP,1", "$JDIFF,WAAS"}, {3000}},
        {"L-band while SBAS runs", 32, 1, waasRuns, {{"$JAPP,2", reboot}}, false, 1,
         {"$JAPP", "$JAPP,2", "$JDIFF,LBAND"}, {3000}},
        {"L-band settings read", 32, 3, lbandRuns, {{"$JFREQ", kBeam}}, true, 1, {"$JAPP", "$JDIFF,LBAND", "$JFREQ"},
         {3000}},
        {"L-band settings written in kHz", 32, 4, lbandRuns, {}, true, 1,
         {"$JAPP", "$JDIFF,LBAND", "$JFREQ,1545985,2400"}, {3000}},
        {"L-band without a record: nothing read", 32, 3, lbandRuns, {}, false, 1, {"$JAPP", "$JDIFF,LBAND"}, {3000}},
        {"the needed application is unknown", 16, 1, "$>JAPP,AUTODIFF,LOCDIFF,3,4", {}, false, 0, {"$JAPP"}, {}},
        {"the switch is not answered", 16, 1, lbandRuns, {{"$JAPP,1", ""}}, false, 0, {"$JAPP", "$JAPP,1"}, {}},
        {"a refused differential source", 32, 1, lbandRuns, {{"$JDIFF,LBAND", ""}}, false, 0,
         {"$JAPP", "$JDIFF,LBAND"}, {3000}},
        {"a receiver-port link is not this class's", 2, 1, waasRuns, {}, false, 0, {"$JAPP"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(0x40001, c.link);
        b.hemisphere.replies = c.replies;
        // Set after the row's map, because that assignment replaces the whole reply table.
        b.hemisphere.replies["$JAPP"] = c.applications;
        Fast1 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::TextLines));
        RadioModemSetup record;
        // The record holds Hz while the command takes kHz: 1545985000.0 becomes "1545985" in the
        // written "$JFREQ" line.
        record.m_Frequency = 1545985000.0;
        record.m_LinkRate = 2400;
        // The record travels as a window handle in the second argument. Action 3 writes into it,
        // so it must outlive the call; with 0 the driver has nowhere to put settings and sends no
        // "$JFREQ" at all.
        EXPECT_EQ(d.StartDataLink(c.action, c.withRecord ? reinterpret_cast<HWND>(&record) : 0, 0, 0, 0, 0),
                  c.result);
        // The flag is 1 after each of these starts, even where the result is 0, so it does not
        // tell success from failure.
        EXPECT_EQ(d.m_AlertFlag.load(), 1);
        EXPECT_EQ(b.lines(), Lines{"$JOFF"} + c.lines + kOutput1);
        EXPECT_EQ(d.pauses(), c.pauses);
        if (c.action == 3 && c.withRecord) {
            // The frequency in use, and the rate this class always reports.
            EXPECT_DOUBLE_EQ(record.m_Frequency, 1545975000.0);
            EXPECT_EQ(record.m_LinkRate, 1200);
        }
    }
}

TEST(HemisphereLink, FirstClassStopDropsTheSource)
{
    Bench b(0x40001, 16);
    Fast1 d(&b.config);
    ASSERT_TRUE(b.open(d, Framing::TextLines));
    // Raised by hand so that the check below sees StopDataLink clear it.
    d.m_AlertFlag = 1;
    EXPECT_EQ(d.StopDataLink(), 1);
    EXPECT_EQ(d.m_AlertFlag.load(), 0);
    EXPECT_EQ(b.lines(), Lines{"$JDIFF,NONE"});
}

// The second class builds its start from parts: a preparation that depends on the link type, then
// the rover lines, then the output start. The rows vary one profile value at a time, so a changed
// row points to the branch that moved. Actions 3 and 4 stop after the settings and send no rover
// lines.
TEST(HemisphereLink, SecondClassLinesByLinkTypeActionAndProfile)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        int link, action;
        int port;              // the profile's receiver port index
        const char* controller; // the port the controller is on
        int lband;             // the profile's L-band options
        int radio;             // the profile's radio kind
        double frequency;      // of the caller's record
        int result;
        // The lines between "$JOFF" and what outputLines gives for the same model and link.
        Lines lines;
    };
    const QByteArray radioVersion = "$JRELAY,PORTC,$JRADIO,VERSION";
    // Rover start and reading both begin by powering the radio on and asking its version; reading
    // then asks the version a second time as part of its own list.
    const Lines radioOn = {"$JRELAY,PORTC,$POWERSTATE,UHFRADIO,ON", radioVersion};
    const Lines lbandTail = {"$JHP,MODE,IGNORECONV,NO", "$JHP,LIMIT,0.0", "$JDIFF,LBAND", "$JHP,MODE,AUTOSEED,YES"};
    // Services the profile does not allow are added to the end of this list, while allowed ones go
    // into an INCLUDE line sent before it. Option value 2 stands for VBS and 4 for HP: with 2 the
    // driver includes OMNIVBS and excludes OMNIHP, with 6 it includes both and excludes only this
    // base list, and with 0 no INCLUDE line is sent.
    const QByteArray lbandExclude = "$JDIFFX,EXCLUDE,RTCM3,RTCM2,EDIF,ROX,DFX,CMR,SBAS";
    const Lines rover = {"$JMODE,BASE,NO", "$JRTK,5,0", "$JDIFF,RTK"};
    // Points easy to break here: the controller's port is matched without regard to case ("porta"
    // is port A), and on that port neither source nor baud may be sent, since it would change the
    // line the controller talks on. Bluetooth has a source but no baud. A written frequency keeps
    // one decimal of a kHz, and 0.4 Hz becomes 0, the automatic choice.
    const Case cases[] = {
        {"no link", kFlashModel, 1, 1, 0, "PORTB", 0, 0, 0, 1, {"$JDIFF,NONE", "$JMODE,BASE,NO", "$JRTK,5,0"}},
        {"port A while the controller is on B", kFlashModel, 2, 1, 0, "PORTB", 0, 0, 0, 1,
         kRoverSet + Lines{"$JDIFF,PORTA", "$JBAUD,9600,PORTA"} + rover},
        {"the controller's own port: no source or baud", kFlashModel, 2, 1, 0, "porta", 0, 0, 0, 1,
         kRoverSet + rover},
        {"Bluetooth: the source without a baud", kFlashModel, 2, 1, 2, "PORTA", 0, 0, 0, 1,
         kRoverSet + Lines{"$JDIFF,BT"} + rover},
        {"SBAS", kFlashModel, 16, 1, 0, "PORTA", 0, 0, 0, 1, Lines{"$JDIFFX,INCLUDE,SBAS"} + rover},
        {"L-band without services", kFlashModel, 32, 1, 0, "PORTA", 0, 0, 0, 1,
         Lines{"$JBOOT,OMNI", lbandExclude + ",OMNIVBS,OMNIHP"} + lbandTail + rover},
        {"L-band with VBS", kFlashModel, 32, 1, 0, "PORTA", 2, 0, 0, 1,
         Lines{"$JBOOT,OMNI", "$JDIFFX,INCLUDE,OMNIVBS", lbandExclude + ",OMNIHP"} + lbandTail + rover},
        {"L-band with HP", kFlashModel, 32, 1, 0, "PORTA", 4, 0, 0, 1,
         Lines{"$JBOOT,OMNI", "$JDIFFX,INCLUDE,OMNIHP", lbandExclude + ",OMNIVBS"} + lbandTail + rover},
        {"L-band with both", kFlashModel, 32, 1, 0, "PORTA", 6, 0, 0, 1,
         Lines{"$JBOOT,OMNI", "$JDIFFX,INCLUDE,OMNIVBS,OMNIHP", lbandExclude} + lbandTail + rover},
        {"L-band settings read", kFlashModel, 32, 3, 0, "PORTA", 0, 0, 0, 1, {"$JLBEAM", "$JFREQ"}},
        {"L-band frequency under 1 Hz written as automatic", kFlashModel, 32, 4, 0, "PORTA", 0, 0, 0.4, 1,
         {"$JFREQ,0"}},
        {"L-band frequency written in kHz", kFlashModel, 32, 4, 0, "PORTA", 0, 0, 1545985000.0, 1,
         {"$JFREQ,1545985.0,2400"}},
        {"module radio as rover", kRelayModel, 4, 1, 0, "PORTA", 0, 0x1000000, 0, 1,
         kRoverSet + Lines{"$JDIFF,RTK"} + radioOn + rover},
        {"module radio read", kRelayModel, 4, 3, 0, "PORTA", 0, 0x1000000, 0, 1,
         radioOn + Lines{radioVersion, "$JRELAY,PORTC,$JRADIO,MODES", "$JRELAY,PORTC,$JRADIO,MODE",
                         "$JRELAY,PORTC,$JRADIO,POWER", "$JRELAY,PORTC,$JRADIO,FREQUENCY"}},
        {"another radio: nothing of the module", kRelayModel, 4, 1, 0, "PORTA", 0, 2, 0, 1,
         {"$JMODE,BASE,NO", "$JRTK,5,0", "$JDIFF,RTK"}},
        {"a link type this class does not drive", kFlashModel, 64, 1, 0, "PORTA", 0, 0, 0, 1,
         {"$JMODE,BASE,NO", "$JRTK,5,0", "$JDIFF,RTK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(c.model, c.link);
        // The driver learns its own port from this reply; the port rows depend on it.
        b.hemisphere.replies["$JSHOW,THISPORT"] = QByteArray("$>JSHOW,THISPORT,") + c.controller;
        // Both queries get the same text, so the row passes whichever of the two answers the
        // driver takes its values from.
        b.hemisphere.replies["$JLBEAM"] = kBeam;
        b.hemisphere.replies["$JFREQ"] = kBeam;
        b.hemisphere.replies[radioVersion] = "$JRELAY,PORTC,$>JRADIO,VERSION,SATELLINE,3.2,M3";
        b.hemisphere.replies["$JRELAY,PORTC,$JRADIO,MODES"] = "$JRELAY,PORTC,$>JRADIO,MODES,SATEL,TRIMTALK";
        // MODES lists what the radio offers and MODE names the one in use. TRIMTALK is second in
        // the list, so picking the first offered protocol would fail the check below.
        b.hemisphere.replies["$JRELAY,PORTC,$JRADIO,MODE"] = "$JRELAY,PORTC,$>JRADIO,MODE,TRIMTALK";
        b.hemisphere.replies["$JRELAY,PORTC,$JRADIO,POWER"] = "$JRELAY,PORTC,$>JRADIO,POWER,26";
        b.hemisphere.replies["$JRELAY,PORTC,$JRADIO,FREQUENCY"] = "$JRELAY,PORTC,$>JRADIO,FREQUENCY,445.125,12.5";
        structProfileG2& p = b.config.WorkingProfile;
        p.Correction.Port.Port = c.port;
        p.Correction.Port.Baud = 9600;
        p.OmniSTAR.Mode = c.lband;
        p.Radio.Model = c.radio;
        Fast2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        // Asked before the start because the port comparison uses the answer the driver has
        // stored; StartDataLink does not ask by itself, as the expected lines show.
        d.Send("$JSHOW,THISPORT");
        RadioModemSetup record;
        record.m_Frequency = c.frequency;
        record.m_LinkRate = 2400;
        // Taken after the port query so that the comparison covers only what StartDataLink sent.
        const auto before = b.lines().size();
        EXPECT_EQ(d.StartDataLink(c.action, reinterpret_cast<HWND>(&record), 0, 0, 0, 0), c.result);
        EXPECT_EQ(d.m_AlertFlag.load(), 1);
        EXPECT_EQ(b.lines().mid(before), Lines{"$JOFF"} + c.lines + outputLines(c.model, c.link));
        if (c.action == 3 && c.link == 32) {
            // The commanded frequency and the symbol rate, as published.
            EXPECT_DOUBLE_EQ(record.m_Frequency, 1545985000.0);
            EXPECT_EQ(record.m_LinkRate, 1200);
        }
        if (c.action == 3 && c.link == 4) {
            // The module answers in MHz and the configuration keeps Hz: 445.125 becomes 445125000.
            EXPECT_DOUBLE_EQ(d.m_RadioConfig.m_CurrentFrequency, 445125000.0);
            // The reply says 26 while 27 is expected back, so the selected power is not simply the
            // raw field of the answer.
            EXPECT_EQ(d.m_RadioConfig.GetSelectedPower(), 27);
            EXPECT_EQ(d.m_RadioConfig.GetSelectedProtocolName(), QStringLiteral("TRIMTALK"));
        }
    }
}

// Action 4 on the module radio: powered on and asked for its version first, then given frequency,
// power and protocol in that order. No rover lines follow, only the output start.
TEST(HemisphereLink, ModuleRadioWritesTheChosenSettings)
{
    const QByteArray version = "$JRELAY,PORTC,$JRADIO,VERSION";
    const QByteArray on = "$JRELAY,PORTC,$POWERSTATE,UHFRADIO,ON";
    {
        Bench b(kRelayModel, 4);
        b.config.WorkingProfile.Radio.Model = 0x1000000;
        b.hemisphere.replies[version] = "$JRELAY,PORTC,$>JRADIO,VERSION,SATELLINE,3.2,M3";
        Fast2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        G2DataRadioConfig& r = d.m_RadioConfig;
        // Kept in Hz and sent in MHz with six decimals: 445125000.0 becomes "445.125000". The 12.5
        // after it in the command is not set by this test.
        r.m_CurrentFrequency = 445125000.0;
        // The one power and the one protocol added here are the ones the commands must carry: the
        // power by its number 30, not by its label, the protocol by its name.
        r.AddPower(30, QStringLiteral("1W"), 1);
        r.AddProtocol(1, QStringLiteral("SATEL"), 1);
        // No record is passed: for this link the values come from the driver's own m_RadioConfig.
        EXPECT_EQ(d.StartDataLink(4, 0, 0, 0, 0, 0), 1);
        const Lines expected = Lines{"$JOFF", on, version} +
                               Lines{"$JRELAY,PORTC,$JRADIO,FREQUENCY,445.125000,12.5", "$JRELAY,PORTC,$JRADIO,POWER,30",
                                     "$JRELAY,PORTC,$JRADIO,MODE,SATEL"} +
                               outputLines(kRelayModel, 4);
        EXPECT_EQ(b.lines(), expected);
        // Writing settings takes a single pause, the same 2000 ms that opens the GSM start in the
        // next test.
        EXPECT_EQ(d.pauses(), QList<int>{2000});
    }
}

// Follows the polling loop of the GSM start. Each status answer either connects, fails, or shows a
// text and leads to another poll, until a fixed number of polls is used up. The rows pin down
// which state does what, how many queries go out and how often the driver pauses between them.
TEST(HemisphereLink, GsmModuleStatesUntilConnected)
{
    struct Case
    {
        const char* name;
        // 4 is the direct TCP mode, in which the driver also sends the server's address; the rows
        // with 8 go without that step.
        int modemMode;
        // Answers are handed out in order, and the last one repeats once the list is used up: a
        // single state 12 serves all 90 polls of the row that never connects.
        QList<QByteArray> states;
        // The number of status queries expected in total, including the one that ends the loop.
        int result, polls;
        QStringList texts; // after the link's own
        QStringList errors;
    };
    const QString init = QStringLiteral("GSM initializing"), checking = QStringLiteral("Checking data connection");
    // Without direct TCP, states 23, 24 and 26 connect; 27 and negative states end the loop with
    // an error. Nine states come before the 23 in the long row but only eight texts, so not every
    // state shows one. A refused query counts as a poll and shows nothing. In direct TCP, 23 only
    // means the server can be set, and 24 is needed afterwards: one poll before the command and at
    // most 45 after it make the 46.
    const Case cases[] = {
        {"state 24 at the first poll", 8, {gsmStatus(24)}, 1, 1, {}, {}},
        {"states on the way to 23", 8,
         {gsmStatus(0), gsmStatus(5), gsmStatus(9), gsmStatus(11), gsmStatus(12), gsmStatus(15), gsmStatus(20),
          gsmStatus(22), gsmStatus(25), gsmStatus(23)},
         1, 10,
         {init, QStringLiteral("Waiting for SIM card"), QStringLiteral("Reading SIM card"),
          QStringLiteral("Waiting for network registration"), QStringLiteral("Setup of module"),
          QStringLiteral("Getting IP address"), checking, QStringLiteral("Sending module command")},
         {}},
        {"state 26 connects", 8, {gsmStatus(26)}, 1, 1, {}, {}},
        {"state 27 is an error", 8, {gsmStatus(3), gsmStatus(27)}, 0, 2, {init}, {QStringLiteral("GSM error")}},
        {"a negative state is an error", 8, {gsmStatus(-2)}, 0, 1, {}, {QStringLiteral("GSM error")}},
        {"never connected", 8, {gsmStatus(12)}, 0, 90,
         QStringList(90, QStringLiteral("Waiting for network registration")), {}},
        {"every query refused", 8, {"$JRELAY,PORTC,$>Unknown Command: $GSM,STATUS"}, 0, 90, {}, {}},
        {"direct TCP: state 24 once the server is set", 4, {gsmStatus(23), gsmStatus(22), gsmStatus(24)}, 1, 3,
         {checking}, {}},
        {"direct TCP never reaching the server", 4, {gsmStatus(23), gsmStatus(22)}, 0, 46,
         QStringList(45, checking), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the bench and the driver, so it is destroyed after them: the callbacks
        // it installs write into its members and must not outlive them.
        Waits waits;
        Bench b(kRelayModel, 8);
        structProfileG2& p = b.config.WorkingProfile;
        p.Mobile.Mode = c.modemMode;
        // With no user or password in the profile, the "$APNCFG" command ends after the access
        // point; the next test shows the longer form.
        std::strcpy(p.Mobile.GSM.APN, "web.apn");
        std::strcpy(p.Network.IPAddress, "192.0.2.7");
        p.Network.Port = 2101;
        // Queued before the driver opens, so that the first query already finds its state.
        b.rx.script(kGsmStatus, c.states);
        Fast2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        EXPECT_EQ(d.StartDataLink(0, 0, 0, 0, 0, 0), c.result);
        // The flag stays at 1 even when the module never connects.
        EXPECT_EQ(d.m_AlertFlag.load(), 1);
        Lines expected = Lines{"$JOFF"} + kRoverSet +
                         Lines{"$JDIFF,RTK", "$JRELAY,PORTC,$POWERSTATE,GSM,ON", "$JRELAY,PORTC,$APNCFG,web.apn"};
        // In direct TCP a single poll, the one answered 23, comes before the server command;
        // otherwise all polls run in one go.
        const int first = c.modemMode == 4 ? std::min(c.polls, 1) : c.polls;
        for (int i = 0; i < first; ++i)
            expected << kGsmStatus;
        if (c.modemMode == 4) {
            expected << "$JRELAY,PORTC,$GSMCFG,DIRECT,192.0.2.7,2101";
            for (int i = 1; i < c.polls; ++i)
                expected << kGsmStatus;
        }
        // The output start follows whether or not the module connected, so positions continue
        // without corrections.
        EXPECT_EQ(b.lines(), expected + outputLines(kRelayModel, 8));
        std::lock_guard<std::mutex> g(waits.lock);
        EXPECT_EQ(waits.texts, c.texts);
        EXPECT_EQ(waits.errors, c.errors);
        const QList<int> pauses = d.pauses();
        ASSERT_FALSE(pauses.isEmpty());
        EXPECT_EQ(pauses.first(), 2000);
        // The first pause belongs to powering the module on. After it there is one pause between
        // two polls and none after the last, so one run of n polls gives n - 1. Direct TCP has two
        // runs: 46 polls are 1 and 45, which gives 0 + 44 = 46 - 2.
        EXPECT_EQ(pauses.size() - 1, c.polls - (c.modemMode == 4 ? 2 : 1));
    }
}

// Two ways for a GSM start to fail. When the module refuses a command, the driver has already
// begun, so it stops there and still starts the output. When a profile value cannot be put into a
// command, the driver must send nothing at all and tell the user which value it was.
TEST(HemisphereLink, GsmCommandsRefusedOrUnsafeEndTheLink)
{
    {
        // The access point refused: no polling.
        Bench b(kRelayModel, 8);
        std::strcpy(b.config.WorkingProfile.Mobile.GSM.APN, "web.apn");
        std::strcpy(b.config.WorkingProfile.Mobile.GSM.Username, "gprs");
        std::strcpy(b.config.WorkingProfile.Mobile.GSM.Password, "pw");
        // With credentials set, user and password follow the access point, separated by commas.
        // The empty reply leaves the command unanswered.
        b.hemisphere.replies["$JRELAY,PORTC,$APNCFG,web.apn,gprs,pw"] = "";
        Fast2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
        EXPECT_EQ(b.rx.timesReceived(kGsmStatus), 0);
        // For this model and link outputLines has exactly five entries, so the last five lines
        // received are the complete output start.
        EXPECT_EQ(b.lines().mid(b.lines().size() - 5), outputLines(kRelayModel, 8).mid(0, 5));
    }
    struct Case
    {
        const char* name;
        std::function<void(structProfileG2&)> set;
        // A part of the error text that names the rejected value, so that a message about the
        // wrong field does not pass.
        const char* what;
    };
    // Each value holds a character that has a meaning in the command: a comma starts a new field,
    // a dollar a new command, an asterisk the checksum, and a line end finishes the line.
    // "pw\r\n$JRESET", sent as it is, would arrive as two lines, the second a command of its own.
    const Case cases[] = {
        {"an APN with a comma", [](structProfileG2& p) { std::strcpy(p.Mobile.GSM.APN, "web,x"); }, "access point"},
        {"a GPRS user with a dollar", [](structProfileG2& p) { std::strcpy(p.Mobile.GSM.Username, "u$JOFF"); },
         "GPRS user"},
        {"a GPRS password with a line end",
         [](structProfileG2& p) { std::strcpy(p.Mobile.GSM.Password, "pw\r\n$JRESET"); }, "GPRS password"},
        {"a TCP host with an asterisk",
         [](structProfileG2& p) {
             // The host goes into a command only in direct TCP mode, so the row has to select it.
             p.Mobile.Mode = 4;
             std::strcpy(p.Network.IPAddress, "host*1");
         },
         "TCP host"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Waits waits;
        Bench b(kRelayModel, 8);
        c.set(b.config.WorkingProfile);
        Fast2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        // Set beforehand to show that a rejected value clears the flag, unlike a module that
        // merely fails to connect.
        d.m_AlertFlag = 1;
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
        EXPECT_EQ(d.m_AlertFlag.load(), 0);
        // A marker line: commands arrive in order, so anything the rejected start had sent, even
        // "$JOFF", would stand before it in the list.
        d.Send("$JASC,SYNC");
        EXPECT_EQ(b.lines(), Lines{"$JASC,SYNC"});
        std::lock_guard<std::mutex> g(waits.lock);
        ASSERT_EQ(waits.errors.size(), 1);
        EXPECT_TRUE(waits.errors[0].contains(QLatin1String(c.what))) << waits.errors[0].toStdString();
    }
}

// NTRIP run by the module itself: set the GGA option, send the caster's data, check the echo, then
// poll until the status reports state 23 with connection kind 8. The rover lines are sent only
// after success, the output start in every case.
TEST(HemisphereLink, NtripThroughTheModule)
{
    struct Case
    {
        const char* name;
        const char* mountpoint;
        int gga;
        QByteArray configReply; // "" unanswered; empty QByteArray: echoed
        // Handed out in order with the last one repeating. In the row marked as earlier, the first
        // state answers the query made before the call, so the polls see only replies without
        // connection fields.
        QList<QByteArray> states;
        int result, polls;
        bool earlier = false; // an earlier query left connection kind 8
    };
    // The module's echo carries host, port and mountpoint but not the credentials. The mountpoint
    // must be the one asked for: an echo of MNT2 for MNT1 ends the call before the first poll.
    const QByteArray configured = "$JRELAY,PORTC,$>GSMCFG,NTRIP,caster.example,2101,MNT1";
    // State 23 alone is not enough: kinds 4 and 0 lead to another poll and only 8 connects. The
    // loop gives up after 30 polls.
    const Case cases[] = {
        {"connected at the first query", "MNT1", 1, configured, {gsmStatus(23, 8)}, 1, 1},
        {"connected at the third, without GGA", "MNT1", 0, configured,
         {gsmStatus(23, 4), gsmStatus(23, 0), gsmStatus(23, 8)}, 1, 3},
        {"the module echoes another mountpoint", "MNT1", 1,
         "$JRELAY,PORTC,$>GSMCFG,NTRIP,caster.example,2101,MNT2", {gsmStatus(23, 8)}, 0, 0},
        {"status replies without connection fields", "MNT1", 1, configured,
         {gsmStatus(23, 8), "$JRELAY,PORTC,$>GSM,STATUS,23,READY"}, 0, 30, true},
    };
    const Lines rover = {"$JMODE,BASE,NO", "$JRTK,5,0", "$JDIFF,RTK"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(kRelayModel, 8);
        structProfileG2& p = b.config.WorkingProfile;
        std::strcpy(p.NTRIP.IPAddress, "caster.example");
        p.NTRIP.Port = 2101;
        std::strcpy(p.NTRIP.Username, "user");
        std::strcpy(p.NTRIP.Password, "pass");
        const QByteArray command = "$JRELAY,PORTC,$GSMCFG,NTRIP,caster.example,2101," + QByteArray(c.mountpoint) +
                                   ",user,pass";
        b.hemisphere.replies[command] = c.configReply;
        b.rx.script(kGsmStatus, c.states);
        Fast2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        if (c.earlier) {
            // A connection of an earlier stream does not count for this one.
            ASSERT_EQ(d.Send(kGsmStatus), kAccepted);
            // Makes sure the old kind 8 is really stored; otherwise the row would pass without
            // testing that it is forgotten.
            ASSERT_EQ(d.ModuleConnection(), 8);
        }
        // Counted after the earlier query, so that query does not appear among the expected lines.
        const auto before = b.lines().size();
        EXPECT_EQ(d.ConnectNtripViaReceiver(c.mountpoint, 7, c.gga), c.result);
        Lines expected = {"$JOFF", c.gga ? "$JRELAY,PORTC,$GSM,NTRIPGGA,YES" : "$JRELAY,PORTC,$GSM,NTRIPGGA,NO",
                          command};
        for (int i = 0; i < c.polls; ++i)
            expected << kGsmStatus;
        if (c.result)
            expected += rover;
        EXPECT_EQ(b.lines().mid(before), expected + outputLines(kRelayModel, 8));
        // There is no power-on pause here, only one between polls: 30 polls give 29, and no polls
        // give none, hence the lower bound of 0.
        EXPECT_EQ(d.pauses().size(), std::max(0, c.polls - 1));
    }
}

// The same rule as for the GSM values, now for what goes into the NTRIP command: a bad value is
// caught before the first line, so even the GGA option is not sent.
TEST(HemisphereLink, NtripValuesThatWouldSplitTheCommandAreRefused)
{
    struct Case
    {
        const char* name;
        const char* mountpoint;
        std::function<void(structProfileG2&)> set;
        const char* what;
    };
    const auto none = [](structProfileG2&) {};
    // An empty mountpoint is rejected as well, and control characters other than line ends count
    // too, as the user name with \x01 shows.
    const Case cases[] = {
        {"a mountpoint with a comma", "MNT,1", none, "mountpoint"},
        {"a mountpoint with an asterisk", "MNT*", none, "mountpoint"},
        {"a mountpoint with a dollar", "$JRESET", none, "mountpoint"},
        {"a mountpoint with a line end", "MNT\r\n$JRESET", none, "mountpoint"},
        {"no mountpoint", "", none, "mountpoint"},
        {"a caster password with a comma", "MNT",
         [](structProfileG2& p) {
             std::strcpy(p.NTRIP.Username, "u");
             std::strcpy(p.NTRIP.Password, "a,b");
         },
         "caster password"},
        {"a caster user with a control character", "MNT",
         [](structProfileG2& p) { std::strcpy(p.NTRIP.Username, "u\x01"); }, "caster user"},
        {"a caster host with a dollar", "MNT", [](structProfileG2& p) { std::strcpy(p.NTRIP.IPAddress, "h$"); },
         "caster host"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Waits waits;
        Bench b(kRelayModel, 8);
        std::strcpy(b.config.WorkingProfile.NTRIP.IPAddress, "caster.example");
        c.set(b.config.WorkingProfile);
        Fast2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        EXPECT_EQ(d.ConnectNtripViaReceiver(c.mountpoint, 0, 1), 0);
        // The marker again: being the only line received, it proves that the call sent nothing.
        d.Send("$JASC,SYNC");
        EXPECT_EQ(b.lines(), Lines{"$JASC,SYNC"});
        std::lock_guard<std::mutex> g(waits.lock);
        ASSERT_EQ(waits.errors.size(), 1);
        // Upper and lower case are ignored here, which the check of the GSM errors does not do.
        EXPECT_TRUE(waits.errors[0].contains(QLatin1String(c.what), Qt::CaseInsensitive))
            << waits.errors[0].toStdString();
    }
    // The source table's host is checked the same way.
    Waits waits;
    Bench b(kRelayModel, 8);
    std::strcpy(b.config.WorkingProfile.NTRIP.IPAddress, "h,1");
    Fast2 d(&b.config);
    ASSERT_TRUE(b.open(d, Framing::DollarBin));
    EXPECT_EQ(d.GetNtripSourcetableViaReceiver(0), 0);
    d.Send("$JASC,SYNC");
    EXPECT_EQ(b.lines(), Lines{"$JASC,SYNC"});
}

// A base start sends base mode, station number and position, then one command for each pair of
// format and port, and finally "$JRTK,5,1". Only the chosen pair is switched on; the other seven
// are switched off explicitly, so a format left over from an earlier setup cannot keep running.
TEST(HemisphereLink, BaseOutputByFormatAndPort)
{
    struct Case
    {
        const char* name;
        // Port 0 is A, 1 is B and 2 is Bluetooth; the formats are 1 RTCM 2, 2 RTCM 3, 4 CMR, 8
        // CMR+ and 1024 ROX.
        int link, port, format;
        const char* on; // the one format and port switched on, or none
        int result;
    };
    const Case cases[] = {
        {"RTCM 2 on port A", 2, 0, 1, "$JASC,RTCM,1,PORTA", 1},
        {"RTCM 3 on port B", 2, 1, 2, "$JASC,RTCM3,1,PORTB", 1},
        {"CMR on port A", 2, 0, 4, "$JASC,CMR,1,PORTA", 1},
        {"CMR+ is sent as CMR", 2, 1, 8, "$JASC,CMR,1,PORTB", 1},
        {"ROX on port B", 2, 1, 1024, "$JASC,ROX,1,PORTB", 1},
        {"Bluetooth switches no port on", 2, 2, 2, nullptr, 1},
        {"the module radio gets the format", 4, 0, 2, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(kRelayModel, c.link);
        structProfileG2& p = b.config.WorkingProfile;
        p.Correction.Port.Port = c.port;
        p.Correction.Message = c.format;
        p.Antenna.Model = 175;
        p.Antenna.Height = 1.8;
        // The expected height is built from this value; the check that it exceeds 1 m keeps the
        // test from passing when the antenna is not added at all.
        const double antenna = b.config.GetAntennaHeight(1);
        ASSERT_GT(antenna, 1.0);
        Fast2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        // The negative station number is sent as 0. Latitude and longitude are rounded to eight
        // decimals, so 35.123456789 goes out as 35.12345679, and the height, antenna included, to
        // three.
        EXPECT_EQ(d.StartBaseOutput(35.123456789, -139.5, 100.25, -5), c.result);
        Lines expected = {"$JMODE,BASE,YES", "$JRTK,28,0",
                          "$JRTK,1,35.12345679,-139.50000000," + QByteArray::number(100.25 + antenna, 'f', 3)};
        for (const char* f : {"RTCM", "RTCM3", "CMR", "ROX"})
            for (const char* port : {"PORTA", "PORTB"}) {
                QByteArray off = QByteArray("$JASC,") + f + ",0," + port;
                QByteArray on = QByteArray("$JASC,") + f + ",1," + port;
                // With no command to switch on, all eight stay off. The comparison is by content,
                // so the port and format of the row must match exactly.
                expected << (c.on && on == c.on ? on : off);
            }
        // On the radio link the format is given to the module instead of a receiver port; format 2
        // is named RTCM3 there.
        if (c.link == 4)
            expected << "$JRELAY,PORTC,$JRADIO,BASEOUTPUT,RTCM3";
        // Last, so that the base starts only after its position and ports are set.
        expected << "$JRTK,5,1";
        EXPECT_EQ(b.lines(), expected);
    }
    {
        // A format the receiver cannot send ends before any port is touched.
        Bench b(kRelayModel, 2);
        b.config.WorkingProfile.Correction.Message = 128;
        Fast2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        EXPECT_EQ(d.StartBaseOutput(1, 2, 3, 9), 0);
        // Mode, station number and position have gone out by the time the format is looked at; a
        // valid station number such as 9 is sent unchanged.
        EXPECT_EQ(b.lines(), (Lines{"$JMODE,BASE,YES", "$JRTK,28,9", "$JRTK,1,1.00000000,2.00000000,3.000"}));
    }
    {
        // One refused port command: no base start.
        Bench b(kRelayModel, 2);
        b.config.WorkingProfile.Correction.Message = 2;
        b.hemisphere.replies["$JASC,CMR,0,PORTB"] = "";
        Fast2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        EXPECT_EQ(d.StartBaseOutput(1, 2, 3, 9), 0);
        EXPECT_EQ(b.rx.timesReceived("$JRTK,5,1"), 0);
        // This is the last of the eight port commands. Its arrival shows that the driver goes
        // through the whole list after a refusal and only withholds the start.
        EXPECT_EQ(b.rx.timesReceived("$JASC,ROX,0,PORTB"), 1);
    }
}

// All lines are sent even if one is refused; only the result depends on the answers, and which
// refusals count depends on the model.
TEST(HemisphereLink, RoverInputCountsByModel)
{
    struct Case
    {
        std::uint32_t model;
        int link;
        const char* refused;
        int result;
        Lines lines;
    };
    // For kFlashModel a refused "$JDIFF,RTK" does not spoil the result, but a refused
    // "$JMODE,BASE,NO" does. For kRelayModel the same "$JDIFF,RTK" gives 0. Without a link (type
    // 1) the source line is left out altogether.
    const Case cases[] = {
        {kRelayModel, 2, nullptr, 1, kRoverInput},
        {kRelayModel, 2, "$JDIFF,RTK", 0, kRoverInput},
        {kLinkModel, 2, "$JRTK,5,0", 0, kRoverInput},
        {kFlashModel, 2, "$JDIFF,RTK", 1, kRoverInput},
        {kFlashModel, 2, "$JMODE,BASE,NO", 0, kRoverInput},
        {kRelayModel, 1, nullptr, 1, {"$JMODE,BASE,NO", "$JRTK,5,0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << (c.refused ? c.refused : ""));
        Bench b(c.model, c.link);
        if (c.refused)
            b.hemisphere.replies[c.refused] = "$>Unknown Command: x";
        Fast2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        EXPECT_EQ(d.SetRoverCorrectionInput(-1), c.result);
        EXPECT_EQ(b.lines(), c.lines);
    }
}

// The result is 1 only for an answer marked LOCAL, and the caller must look at it before using the
// values: a REMOTE answer sets them to zero, while a failed or missing one leaves them untouched.
TEST(HemisphereLink, BasePositionOnlyFromALocalAnswer)
{
    struct Case
    {
        QByteArray reply;
        int result;
        double lat, lon, height; // -1: the out-values left as they were
    };
    const Case cases[] = {
        {"$>JRTK,17,35.872934,138.389812,1009.479,LOCAL", 1, 35.872934, 138.389812, 1009.479},
        // A remote base is not this receiver's position: no zeros as success.
        {"$>JRTK,17,35.872934,138.389812,1009.479,REMOTE", 0, 0, 0, 0},
        {"$>JRTK,17,FAILED", 0, -1, -1, -1},
        {"", 0, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.constData());
        Bench b(kRelayModel, 2);
        b.hemisphere.replies["$JRTK,17"] = c.reply;
        Fast2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        // Starting at -1 makes values left alone distinguishable from values set to zero.
        double lat = -1, lon = -1, height = -1;
        EXPECT_EQ(d.GetBasePosition(&lat, &lon, &height), c.result);
        EXPECT_DOUBLE_EQ(lat, c.lat);
        EXPECT_DOUBLE_EQ(lon, c.lon);
        EXPECT_DOUBLE_EQ(height, c.height);
        // Null pointers are allowed for the out-values and must not change the result.
        EXPECT_EQ(d.GetBasePosition(nullptr, nullptr, nullptr), c.result);
    }
}

// Stopping sends the same three lines for both models; the one with the module first powers off
// GSM and radio. The driver does so whatever the link type, here a receiver port.
TEST(HemisphereLink, StopPowersTheModuleDownAndClearsTheCorrections)
{
    for (std::uint32_t model : {kRelayModel, kFlashModel}) {
        SCOPED_TRACE(model);
        Bench b(model, 2);
        Fast2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        d.m_AlertFlag = 1;
        // Old correction data that must be gone afterwards, or it would still look like a running
        // link.
        d.m_Working.m_Correction.m_Age = 3;
        d.m_Working.m_Correction.m_Format = QStringLiteral("RTCM3");
        EXPECT_EQ(d.StopDataLink(), 1);
        EXPECT_EQ(d.m_AlertFlag.load(), 0);
        const Lines tail = {"$JDIFF,NONE", "$JRTK,5,0", "$JMODE,BASE,NO"};
        const Lines expected =
            model == kRelayModel
                ? Lines{"$JRELAY,PORTC,$POWERSTATE,GSM,OFF", "$JRELAY,PORTC,$POWERSTATE,UHFRADIO,OFF"} + tail
                : tail;
        EXPECT_EQ(b.lines(), expected);
        G2Data shared;
        // Read through GetData, so the check covers what other parts of the program get and not
        // just m_Working. An age of -1 stands for no corrections.
        d.GetData(shared);
        EXPECT_EQ(shared.m_Correction.m_Age, -1.0);
        EXPECT_TRUE(shared.m_Correction.m_Format.isEmpty());
    }
}
