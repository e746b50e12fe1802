// The Pirella receive path on text lines and blocks: the verdict rule over
// sequences of lines, the device, modem and caster answers, the get/lst
// readers and the disk listing; the source table of a live str2str caster
// fetched with curl and fed line by line.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include "gnss/config/CGPSConfig.h"
#include "gnss/core/G2Internet.h"
#include "gnss/core/G2Texts.h"
#include "G2PirellaTestDriver.h"
#include "support/QbfBlockBuilder.h"
#include "support/FakeCaster.h"
#include "support/Str2StrPeer.h"

namespace {

using pirellatest::Driver;
using qbftest::Block;

// One line and what the driver should make of it. Handled 1 means the line ends the sender's wait;
// verdict 0 is accepted, 1 refused and 2 none yet. The tests name the command awaited with
// pending() and then feed() its answer line by line, so a step's outcome depends on the steps
// before it.
struct Step
{
    QByteArray line;
    int handled;
    int verdict;
};

// Feeds the lines in turn; a verdict is checked where the line is handled
// or where a verdict other than "none" is expected.
void feedSteps(Driver& d, const char* what, const QList<Step>& steps)
{
    for (const Step& s : steps) {
        const Driver::Fed f = d.feed(s.line);
        EXPECT_EQ(f.handled, s.handled) << what << ": " << s.line.constData();
        // A step of {0, 2} therefore checks just that the line was not handled; its verdict is not
        // looked at.
        if (s.handled || s.verdict != 2) {
            EXPECT_EQ(f.verdict, s.verdict) << what << ": " << s.line.constData();
        }
    }
}

TEST(PirellaVerdict, LineSequencesAndTheMomentOfRelease)
{
    struct Row
    {
        const char* what;
        QByteArray command;
        QList<Step> steps;
    };
    // An echo accepts but does not release; the prompt does. So "$R: setFoo" gives {0, 2} and the
    // following "USB1>" gives {1, 0}. A refusal releases at once, and the later prompt repeats 1.
    // The discard warning releases nothing either, yet its prompt brings 1, where a prompt with
    // nothing before it brings 2. For exeNMEAOnce the verdict becomes 1 while no line is ever
    // handled.
    const Row rows[] = {
        {"echo then prompt", "setElevationMask, all, 10",
         {{"$R: setElevationMask, all, 10", 0, 2}, {"COM3>", 1, 0}}},
        {"semicolon echo of a get", "getDataInOut, COM3",
         {{"$R; getDataInOut, COM3", 0, 2}, {"  DataInOut, COM3, CMD, QBF+NMEA", 0, 2}, {"COM3>", 1, 0}}},
        {"refusal at once, prompt again", "setFoo", {{"$R? setFoo: Invalid command!", 1, 1}, {"COM3>", 1, 1}}},
        {"discard warning releases nothing", "setFoo",
         {{"$R? ASCII commands between prompts were discarded!", 0, 2}, {"COM3>", 1, 1}}},
        {"prompt before any echo", "setFoo", {{"COM3>", 1, 2}}},
        {"USB and IP prompts", "setFoo", {{"$R: setFoo", 0, 2}, {"USB1>", 1, 0}, {"IP10>", 1, 0}}},
        {"not prompts", "setFoo",
         {{"$R: setFoo", 0, 2}, {"COM>", 0, 2}, {"ABCD>", 0, 2}, {"COM3", 0, 2}, {"xCOM3>", 0, 2}}},
        {"NMEAOnce never releases", "exeNMEAOnce, COM3, GGA",
         {{"$R? exeNMEAOnce, COM3, GGA", 0, 1}, {"COM3>NMEAOnce", 0, 1}}},
        {"antenna echo does not accept", "lstAntennaInfo, Main", {{"$R: lstAntennaInfo, Main", 0, 2}, {"COM3>", 1, 2}}},
    };
    for (const Row& r : rows) {
        Driver d;
        d.pending(r.command);
        feedSteps(d, r.what, r.steps);
    }
}

TEST(PirellaVerdict, AntennaInformationDecidesItsOwnPrompt)
{
    const QByteArray head = "<AntennaInfo version=\"0.1\">";
    const QByteArray id = "  <Antenna ID=\"PIR-AX1\" />";
    const QByteArray l1 = "    <offset north=\"0.0000\" east=\"0.0000\" up=\"0.0850\" />";
    const QByteArray l2 = "    <offset north=\"0.0000\" east=\"0.0000\" up=\"0.0820\" />";
    const QByteArray noName = "  <Antenna ID=\"\" />";
    // Accepting takes a name and exactly two offsets. The "up" values land in order, 0.0850 in L1
    // and 0.0820 in L2. A third offset makes the pair ambiguous and both return to 0, whereas one
    // offset or an empty name refuses the answer but leaves the values already read.
    const struct { const char* what; QList<QByteArray> lines; int verdict; double o1, o2; } rows[] = {
        {"name and two offsets", {head, id, l1, l2}, 0, 0.085, 0.082},
        {"one offset", {head, id, l1}, 1, 0.085, 0.0},
        {"three offsets", {head, id, l1, l2, l1}, 1, 0.0, 0.0},
        {"no name", {head, noName, l1, l2}, 1, 0.085, 0.082},
    };
    for (const auto& r : rows) {
        Driver d;
        d.pending("lstAntennaInfo, Main");
        d.feed("$R: lstAntennaInfo, Main");
        for (const QByteArray& l : r.lines)
            d.feed(l);
        // The closing tag comes before the prompt, and the verdict is checked on the prompt, since
        // that is the line which releases the sender.
        d.feed("</AntennaInfo>");
        const Driver::Fed f = d.feed("COM3>");
        EXPECT_EQ(f.handled, 1) << r.what;
        EXPECT_EQ(f.verdict, r.verdict) << r.what;
        EXPECT_DOUBLE_EQ(d.m_AntennaL1Offset, r.o1) << r.what;
        EXPECT_DOUBLE_EQ(d.m_AntennaL2Offset, r.o2) << r.what;
    }
    Driver d;
    d.pending("lstAntennaInfo, Main");
    // The name is stored as soon as its line is read, without the opening or closing tag.
    d.feed(id);
    EXPECT_EQ(d.m_AntennaInfoName, QLatin1String("PIR-AX1"));
}

TEST(PirellaBlocks, ReceiverStatusAnswersAndOtherBlocksDoNot)
{
    Driver d;
    d.pending("exeQBFOnce, COM3, ReceiverStatus");
    // Places 75 as a four-byte value at offset 16, where the up time is read from; a block of 24
    // bytes has room for it.
    Driver::Fed f = d.feed(Block(4014, 24).u4(16, 75));
    EXPECT_EQ(f.handled, 1);
    EXPECT_EQ(f.verdict, 0);
    EXPECT_EQ(d.Blocks().receiverUpTime, 75u);
    f = d.feed(Block(5921, 14));
    EXPECT_EQ(f.handled, 0);
    f = d.feed(Block(4999, 20));
    EXPECT_EQ(f.handled, 0);
    // A block that does not hold its own fields answers nothing either.
    f = d.feed(Block(4014, 18));
    // At a length of 18 the up time, bytes 16 to 19, would run past the end, so the block is
    // dropped even though its number matches the request.
    EXPECT_EQ(f.handled, 0);
}

TEST(PirellaBlocks, EndOfPvtPublishesTheEpoch)
{
    int published = 0;
    // Counts just the calls with mode 1, so publications of another mode do not disturb the
    // expected total.
    driverServices().onPositionPublished = [&](G2Base&, const G2Data&, int mode, int) { published += mode == 1; };
    Driver d;
    // The position block fills the epoch but does not publish it: latitude 0.8 and longitude -0.2
    // in radians, height 512.25, and a 4 at offset 14 that comes out as G2SolRtkFixed.
    d.feed(Block(4007, 96).time(345600500, 2000).u1(14, 4).f8(16, 0.8).f8(24, -0.2).f8(32, 512.25));
    EXPECT_EQ(published, 0);
    d.feed(Block(5921, 14));
    // The callback refers to a local variable and the services outlive this test, so it is taken
    // out before the variable goes.
    driverServices().onPositionPublished = nullptr;
    EXPECT_EQ(published, 1);
    G2Data out;
    d.GetData(out);
    // The block carries radians and the published record degrees: 0.8 becomes about 45.84.
    EXPECT_DOUBLE_EQ(out.m_Position.m_Geod.m_Lat, 0.8 * 57.295779513082195);
    EXPECT_EQ(out.m_Position.m_SolutionType, G2SolRtkFixed);
}

// These receivers have no tilt sensor: an epoch is published as carrying
// none, or the record's defaults would refuse it as over the limit.
TEST(PirellaBlocks, AnEpochWithoutTiltIsPublishedAsCarryingNone)
{
    // -1 is neither flag value, so a callback that was never called cannot pass for "no tilt".
    int tiltEnabled = -1, overLimit = -1;
    driverServices().onPositionPublished = [&](G2Base&, const G2Data& data, int mode, int) {
        if (mode == 1) {
            tiltEnabled = data.m_Position.m_TiltEnabled;
            overLimit = data.m_Position.m_TiltOverLimit;
        }
    };
    Driver d;
    d.feed(Block(4007, 96).time(345600500, 2000).u1(14, 4).f8(16, 0.8).f8(24, -0.2).f8(32, 512.25));
    d.feed(Block(5921, 14));
    driverServices().onPositionPublished = nullptr;
    EXPECT_EQ(tiltEnabled, 0);
    EXPECT_EQ(overLimit, 0);
    G2Data out;
    // The record kept by the driver must agree with the published one, as GetData() is another way
    // to reach the same epoch.
    d.GetData(out);
    EXPECT_EQ(out.m_Position.m_TiltEnabled, 0);
    EXPECT_EQ(out.m_Position.m_TiltOverLimit, 0);
}

// The tracking list names its first satellite without a '+' before it: that
// system counts as the others do.
TEST(PirellaReplies, TheTrackingListsFirstSystemCounts)
{
    // The letter before each number names the system: G GPS, R GLONASS, E Galileo, C BeiDou, S
    // SBAS. "G01+G02+R01+E11+S120" gives four systems, GPS counting once. The first entry has no
    // '+' ahead of it, so a search for "+G" alone would miss it.
    const struct
    {
        QByteArray line;
        int systems;
    } cases[] = {
        {"SatelliteTracking, C05+E11", G2SysBeidou | G2SysGalileo},
        {"SatelliteTracking, G01+G02+R01+E11+S120", G2SysGps | G2SysGlonass | G2SysGalileo | G2SysSbas},
        {"SatelliteTracking, R07", G2SysGlonass},
        {"SatelliteTracking, S120+G05", G2SysSbas | G2SysGps},
        {"SatelliteTracking, none", 0},
    };
    for (const auto& c : cases) {
        Driver d;
        // Starts with bits set that the answers do not name, so the reply has to replace the mask
        // and not merely add to it; "none" must bring it down to 0.
        d.m_Constellations = 0xFF;
        d.pending("getSatelliteTracking");
        d.feed(c.line);
        EXPECT_EQ(d.m_Constellations, c.systems) << c.line.constData();
    }
}

// A battery state an int cannot hold is a damaged line: refused, and the
// battery keeps the text it had.
TEST(PirellaReplies, ABatteryStatePastAnIntIsRefused)
{
    // The state is the last field. 2147483647 and -2147483648 just fit an int and read as "Stand
    // By"; 99999999999, 1e12 and -3e9 do not fit and are refused. "@BA" writes slot 0, "@BB" slot
    // 1, and "@BD" and "@BS" share slot 2.
    const struct { QByteArray line; int slot; int verdict; const char* text; } rows[] = {
        {"@BD,1,99999999999", 2, 1, "kept"},
        {"@BD,12600,-99999999999", 2, 1, "kept"},
        {"@BD,12600,2147483647", 2, 0, "12.6 V Stand By"},
        {"@BA,4400,2200,8123,0,1e12", 0, 1, "kept"},
        {"@BS,3000,1500,7400,0,-3e9", 2, 1, "kept"},
        {"@BB,4400,4400,7950,0,-2147483648", 1, 0, "8.0 V (100%) Stand By"},
    };
    for (const auto& r : rows) {
        Driver d;
        // Known text in the slot shows whether a refused line wrote to it before its state was
        // found bad.
        d.m_Hardware.m_Battery[r.slot] = QStringLiteral("kept");
        d.pending("#BAFG");
        const Driver::Fed f = d.feed(r.line);
        // A damaged answer still ends the wait, with a refusal, so the sender need not run into
        // its timeout.
        EXPECT_EQ(f.handled, 1) << r.line.constData();
        EXPECT_EQ(f.verdict, r.verdict) << r.line.constData();
        EXPECT_EQ(d.m_Hardware.m_Battery[r.slot], QLatin1String(r.text)) << r.line.constData();
    }
}

TEST(PirellaBlocks, OneRestartAtATimeForAClosedServerLink)
{
    const QByteArray closed = Block(4075, 96).u2(18, 14).text(80, "+MIPSTAT: 1,0\r\n");
    Driver d;
    // Reports the closed link and starts the first restart, which stays running until release()
    // below.
    d.feed(closed);
    EXPECT_EQ(d.m_Working.m_Correction.m_Status, QLatin1String("Connection terminated"));
    d.feed(closed); // while the first runs: ignored
    d.feed(closed);
    EXPECT_EQ(d.RestartsStarted(), 1);
    // Must come before WaitForRestart(), which would otherwise wait for a restart that is still
    // being held.
    d.release();
    d.WaitForRestart();
    // The flag is down again once the restart has ended; the next closed-link block can start
    // another.
    EXPECT_EQ(d.m_RestartingLink.load(), 0);
    d.feed(closed);
    EXPECT_EQ(d.RestartsStarted(), 2);
    // Lets the second restart finish before the driver it works on is destroyed.
    d.WaitForRestart();
}

TEST(PirellaReplies, BatteriesAndPowerSwitch)
{
    // In "@BA,4400,2200,8123,0,1" the charge is the second number over the first, 2200 / 4400 =
    // 50%, and the third is millivolts. "@BD" has no charge, just 12600 for 12.6 V and the state.
    // State 0 is "Not Present" whatever the voltage, 1 "In Use", 2 and 3 "Stand By". "@BS" puts
    // the percent sign before the number, and the comparison is exact.
    const struct { QByteArray line; int slot; const char* text; } rows[] = {
        {"@BA,4400,2200,8123,0,1", 0, "8.1 V (50%) In Use"},
        {"@BB,4400,4400,7950,0,2", 1, "8.0 V (100%) Stand By"},
        {"@BB,4400,4400,7950,0,0", 1, "Not Present"},
        {"@BD,12600,1", 2, "12.6 V In Use"},
        {"@BD,12600,0", 2, "Not Present"},
        {"@BS,3000,1500,7400,0,3", 2, "7.4 V (%50) Stand By"},
        {"@BA,0,1500,7400,0,1", 0, "7.4 V (0%) In Use"}, // no full charge: no division by zero
    };
    for (const auto& r : rows) {
        Driver d;
        d.pending("#BAFG");
        const Driver::Fed f = d.feed(r.line);
        EXPECT_EQ(f.handled, 1) << r.line.constData();
        EXPECT_EQ(f.verdict, 0);
        EXPECT_EQ(d.m_Hardware.m_Battery[r.slot], QLatin1String(r.text)) << r.line.constData();
    }
    Driver d;
    d.pending("#PSPO,1");
    EXPECT_EQ(d.feed("@PS,1").handled, 1);
}

TEST(PirellaReplies, ModemAnswers)
{
    struct Row
    {
        const char* what;
        QByteArray command;
        QList<Step> steps;
        const char* status;
    };
    // Signal strength is noted from "+CSQ" but judged at the "OK": 31 accepts, while 0 and 99
    // refuse with "No signal". An "OK" ends only commands the driver knows, so after at+foo it is
    // left unhandled. The connect commands differ in what completes them: "CONNECT", "+MIPODM:
    // 1,1", or the plain "OK" of an at+mipopen to 0.0.0.0.
    const Row rows[] = {
        {"csq 31", "at+csq\r", {{"+CSQ: 31,99", 0, 2}, {"OK", 1, 0}}, ""},
        {"csq 99", "at+csq\r", {{"+CSQ: 99,99", 0, 2}, {"OK", 1, 1}}, "No signal"},
        {"csq 0", "at+csq\r", {{"+csq: 0,0", 0, 2}, {"OK", 1, 1}}, "No signal"},
        {"csq OK alone keeps the start value", "at+csq\r", {{"OK", 1, 1}}, "No signal"},
        {"OK of a set-up command", "at+cgdcont=1,\"IP\",\"apn\"\r", {{"OK", 1, 0}}, ""},
        {"OK of another command", "at+foo\r", {{"OK", 0, 2}}, ""},
        {"pin", "at+cpin?\r", {{"+CPIN: READY", 1, 0}}, ""},
        {"connect", "at*e2ipo=1,\"1.2.3.4\",2101\r", {{"CONNECT", 1, 0}}, "@15149"},
        {"mipodm", "at+mipodm=1,,\"1.2.3.4\",2101,0\r", {{"+MIPODM: 1,1", 1, 0}}, "@15149"},
        {"mipopen to any address", "at+mipopen=1,2101,\"0.0.0.0\",0,0\r", {{"OK", 1, 0}}, "@15149"},
        {"error", "at+mipopen=1,2101,\"1.2.3.4\",2101,0\r", {{"ERROR", 1, 1}}, "Connection error"},
    };
    for (const Row& r : rows) {
        Driver d;
        d.pending(r.command);
        feedSteps(d, r.what, r.steps);
        // A status beginning with '@' is the number of a driver text: "@15149" is looked up with
        // G2Text(15149), so the table does not repeat the wording. Other entries are compared as
        // they stand.
        const QString want = r.status[0] == '@' ? G2Text(QByteArray(r.status + 1).toInt()) : QLatin1String(r.status);
        EXPECT_EQ(d.m_Working.m_Correction.m_Status, want) << r.what;
    }
    Driver d;
    d.pending("at+cpin?\r");
    d.feed("+CPIN: SIM PIN");
    // An answer other than READY is kept word for word, so the caller can tell which code the SIM
    // asks for.
    EXPECT_EQ(d.m_LastModemReply, QLatin1String("+CPIN: SIM PIN"));
}

TEST(PirellaReplies, ModemKindAndAddress)
{
    const struct { QByteArray line; int kind; int handled; int verdict; } rows[] = {
        {"OEM Module: G24 Lite", 2, 1, 0},
        {"OEM Module: C24", 3, 1, 0},
        {"OEM Module: H24", 4, 1, 0},
        {"OEM Module: X99", 7, 1, 2}, // no kind: unchanged, the sender waits out its time
    };
    for (const auto& r : rows) {
        Driver d;
        // 7 is none of the kinds the table's modules map to, so the X99 row can show that an
        // unknown module leaves the value alone.
        d.m_ModemKind = 7;
        d.pending("ati7\r");
        const Driver::Fed f = d.feed(r.line);
        EXPECT_EQ(d.m_ModemKind, r.kind) << r.line.constData();
        EXPECT_EQ(f.handled, r.handled);
        EXPECT_EQ(f.verdict, r.verdict);
    }
    CGPSConfig config;
    // The modem's answer holds an address but no port; the port expected below comes from this
    // profile setting.
    config.WorkingProfile.Network.Port = 2101;
    // The answer's shape depends on the modem kind: kind 2 sends the bare address, kind 4 two
    // numbers and then the address in quotes. The kind must be known before the call is answered.
    const struct { int kind; QByteArray line; const char* address; } calls[] = {
        {2, "+MIPCALL: 10.20.30.40", "10.20.30.40"},
        {4, "+MIPCALL: 1,1,\"10.1.2.3\"", "10.1.2.3"},
    };
    for (const auto& c : calls) {
        Driver d(&config);
        d.m_ModemKind = c.kind;
        d.pending("at+mipcall=1,\"apn\"\r");
        const Driver::Fed f = d.feed(c.line);
        EXPECT_EQ(f.handled, 1);
        EXPECT_EQ(d.m_Working.m_Correction.m_NetAddress, QLatin1String(c.address));
        EXPECT_EQ(d.m_Working.m_Correction.m_NetPort, 2101);
    }
}

TEST(PirellaReplies, TheOkEndingAnAcceptedAnswerDecidesNothingElse)
{
    struct Case
    {
        const char* what;
        QByteArray first;
        QList<Step> answer;
    };
    // Both answers are accepted on their information line, before the modem's closing "OK" has
    // arrived. That "OK" is then still on its way when the next command goes out.
    const Case cases[] = {
        {"module name", "ati7\r", {{"OEM Module: H24", 1, 0}, {"", 0, 2}}},
        {"SIM state", "at+cpin?\r", {{"+CPIN: READY", 1, 0}}},
    };
    for (const Case& c : cases) {
        Driver d;
        d.pending(c.first);
        feedSteps(d, c.what, c.answer);
        // The next command is sent before the reader reaches the answer's "OK".
        d.pending("at+mipopen=1,1,4001,\"0.0.0.0\",0,0,1,0\r");
        // The first "OK" belongs to the earlier answer and is swallowed; the second accepts the
        // at+mipopen. Taking the first would report the port open before the modem had answered.
        feedSteps(d, c.what, {{"OK", 0, 2}, {"OK", 1, 0}});
    }
    // A first line that accepted nothing keeps the next "OK" for the command it ends.
    Driver d;
    d.pending("at+mipclose=1\r");
    // "+MIPSTAT: 1,1" is a report and not the awaited answer, so no "OK" is owed and the next one
    // completes at+mipclose.
    feedSteps(d, "plain OK", {{"+MIPSTAT: 1,1", 0, 2}, {"OK", 1, 0}});
}

TEST(PirellaReplies, CasterHandshakeLines)
{
    Driver d;
    // Caster lines are recognised while this is set; the second driver at the end leaves it alone
    // and ignores the same text.
    d.m_NtripServerHandshake = 1;
    d.pending("GET / HTTP/1.0");
    EXPECT_EQ(d.feed("SOURCETABLE 200 OK").handled, 0);
    // An entry is added to the table as it arrives but does not end the wait, as more may follow;
    // ENDSOURCETABLE does that.
    EXPECT_EQ(d.feed("STR;MP1;Here;RTCM 3.2;1004(1);2;GPS;SNIP;DEU;48.10;11.50;0;0;sNTRIP;none;N;N;0;").handled, 0);
    EXPECT_EQ(d.m_Sourcetable.GetCount(), 1);
    const Driver::Fed end = d.feed("ENDSOURCETABLE"); // not taken for the table's start
    EXPECT_EQ(end.handled, 1);
    EXPECT_EQ(end.verdict, 0);
    EXPECT_EQ(d.m_Sourcetable.GetCount(), 1);
    EXPECT_EQ(d.feed("ICY 200 OK").verdict, 0);
    // Receives the caster's own words, so the user sees "ERROR - Bad Password" and not a general
    // failure. The callback refers to this local and is removed again right after the line is fed.
    QString waitError;
    driverServices().setWaitError = [&](const QString& t) { waitError = t; };
    const Driver::Fed err = d.feed("ERROR - Bad Password");
    driverServices().setWaitError = nullptr;
    EXPECT_EQ(err.handled, 1);
    EXPECT_EQ(err.verdict, 1);
    EXPECT_EQ(waitError, QLatin1String("ERROR - Bad Password"));
    // A caster's HTTP refusal ends the wait as "ERROR" does; a status line
    // that is no refusal, or a line that only looks like one, decides nothing.
    const struct { const char* line; int handled; } statuses[] = {
        {"HTTP/1.0 401 Unauthorized", 1}, {"HTTP/1.1 404 Not Found", 1}, {"HTTP/1.1 503", 1},
        {"HTTP/1.1 200 OK", 0}, {"HTTP/1.1 4011 Odd", 0}, {"XHTTP/1.0 401 Unauthorized", 0},
    };
    for (const auto& c : statuses) {
        SCOPED_TRACE(c.line);
        // Cleared for each line, or the text of an earlier refusal could satisfy the comparison.
        waitError.clear();
        driverServices().setWaitError = [&](const QString& t) { waitError = t; };
        const Driver::Fed fed = d.feed(c.line);
        driverServices().setWaitError = nullptr;
        EXPECT_EQ(fed.handled, c.handled);
        // Lines that decide nothing skip these checks. "HTTP/1.1 4011 Odd" is one: its code has
        // four digits and must not be read as 401. A bare "HTTP/1.1 503" with no reason text does
        // count.
        if (c.handled) {
            EXPECT_EQ(fed.verdict, 1);
            EXPECT_EQ(waitError, QLatin1String(c.line));
        }
    }
    // Outside the handshake the same lines are no caster's.
    Driver quiet;
    EXPECT_EQ(quiet.feed("ENDSOURCETABLE").handled, 0);
}

TEST(PirellaReplies, SettingReaders)
{
    Driver d;
    // Each answer is paired with the command it belongs to, because a reader looks at a line only
    // while its own command is pending. Most have no echo before them: the value is taken from the
    // answer line without waiting for the prompt.
    const struct { QByteArray command, line; } feed[] = {
        {"getReceiverCapabilities", "$R; ReceiverCapabilities, COM1+COM2, GPSL1CA+GLOL1CA+GALL1BC, INS"},
        {"getDataInOut, COM1", "  DataInOut, COM1, CMD, QBF"},
        {"getDataInOut, COM3", "  DataInOut, COM3, CMD+RTCMv3, QBF+NMEA"},
        {"getDataInOut, COM4", "  DataInOut, COM4, DC1, DC2"},
        {"getDataInOut, COM2", "  DataInOut, COM2, " + QByteArray(80, 'X') + ", none"},
        {"getPVTMode", "  PVTMode, Rover, StandAlone+PPP+RTK, auto"},
        {"getStaticPosGeodetic, Geodetic1", "  StaticPosGeodetic, Geodetic1, 48.1234, 11.5678, 512.3"},
        {"getSatelliteTracking", "  SatelliteTracking, GPS+GLONASS+GALILEO +G+R+E"},
        {"getFileNaming, DSK1", "  FileNaming, DSK1, FileName, \"my log\""},
        {"getLBAS1PPPConfig", "  LBAS1PPPConfig, apex "},
        {"getPPPDatumOffset", "  PPPDatumOffset, Manual, 0.1, -0.2, 0.3"},
        {"getPPPAutoSeed", "  PPPAutoSeed, DGPS+RTKFixed"},
        {"getLBAS1AccessCtrl", "  LBAS1AccessCtrl, \"ABC123\"  "},
    };
    for (const auto& f : feed) {
        d.pending(f.command);
        d.feed(f.line);
    }
    EXPECT_EQ(d.m_ReceiverCapabilities, G2SysGps | G2SysGlonass | G2SysGalileo);
    EXPECT_EQ(d.m_PortInputModes[G2Pirella::Com1], QByteArray("CMD"));
    EXPECT_EQ(d.m_PortOutputModes[G2Pirella::Com3], QByteArray("QBF+NMEA"));
    // The COM2 answer names a mode 80 characters long; what is kept is cut to kModeSize.
    EXPECT_EQ(d.m_PortInputModes[G2Pirella::Com2].size(), G2Pirella::kModeSize);
    EXPECT_EQ(d.m_PvtModeText, QLatin1String("StandAlone+PPP+RTK"));
    EXPECT_EQ(d.m_LBandPppFlag, 1);
    EXPECT_DOUBLE_EQ(d.m_StaticPosition.m_Lon, 11.5678);
    EXPECT_EQ(d.m_Constellations, G2SysGps | G2SysGlonass | G2SysGalileo);
    // The base answer, which the second generation keeps; this driver asks
    // the receiver again (its session tests).
    int mask = 0;
    EXPECT_EQ(d.G2Base::GetConstellations(&mask), 1);
    EXPECT_EQ(mask, d.m_Constellations);
    EXPECT_EQ(d.m_SavedNamingType, QByteArray("FileName"));
    // Both the quotes and the space inside "my log" are dropped.
    EXPECT_EQ(d.m_SavedNamingName, QByteArray("mylog"));
    EXPECT_EQ(d.m_LBandConfig.m_Modes[0], 1);
    EXPECT_EQ(d.m_LBandConfig.m_Mode2, 2);
    // The three numbers after "Manual" fill the offsets in order, so index 1 holds -0.2.
    EXPECT_DOUBLE_EQ(d.m_LBandConfig.m_DatumOffset[1], -0.2);
    EXPECT_EQ(d.m_LBandConfig.m_AutoSeedMode, 3);
    // Stored without its quotes and without the blanks that follow them.
    EXPECT_EQ(d.m_LBandConfig.m_AccessCode, QLatin1String("ABC123"));

    // Replies read only for the command they answer.
    Driver other;
    // The line is well formed but answers another command, so COM1's modes must stay empty.
    other.pending("getPVTMode");
    other.feed("  DataInOut, COM1, CMD, QBF");
    EXPECT_TRUE(other.m_PortInputModes[G2Pirella::Com1].isEmpty());
}

TEST(PirellaReplies, BeamsPermissionsAndAccess)
{
    Driver d;
    d.pending("lstLBandBeams");
    d.feed("  LBandBeams, LBAS1|AORE, 1539882500, baud2400, \"AORE\", x, y");
    d.feed("  LBandBeams, LBAS1|25E, 1539902500, baud2400, \"25E\", x"); // six fields
    d.feed("  LBandBeams, User1, 1539000000, baud1200, \"U\", x, y");
    // One of three lines counts. The 25E beam has six fields where seven are needed, and User1 is
    // passed over in the answer to lstLBandBeams although it is complete.
    ASSERT_EQ(d.m_LBandConfig.GetBeamCount(), 1);
    EXPECT_EQ(d.m_LBandConfig.GetBeam(0)->m_Text, QLatin1String("LBAS1|AORE"));
    EXPECT_EQ(d.m_LBandConfig.GetBeam(0)->m_BaudRate, 2400);
    EXPECT_EQ(d.m_LBandConfig.GetBeam(0)->m_Name, QLatin1String("AORE"));
    // The User1 line refused above is taken now, because getLBandBeams is the command that asks
    // for it.
    d.pending("getLBandBeams");
    d.feed("  LBandBeams, User1, 1539000000, baud1200, \"U\", x, y");
    ASSERT_EQ(d.m_LBandConfig.GetBeamCount(), 2);
    d.pending("getLBandSelectMode");
    d.feed("  LBandSelectMode, auto, x, User1");
    // The name "User1" is turned into a position in the list, so the beams must be read first:
    // AORE is 0 and User1 is 1.
    EXPECT_EQ(d.m_LBandConfig.m_SelectedBeam, 1);

    d.pending("lstInternalFile, Permissions");
    d.feed("<glol1ca val=\"1\"/>");
    d.feed("<gall1a val=\"0\"/>");
    d.feed("<geol5 val=\"1\"/>");
    // Permission lines add up over several feeds. val="1" grants, so glol1ca brings GLONASS and
    // geol5 SBAS, while gall1a with "0" leaves Galileo out.
    EXPECT_EQ(d.m_PermittedSystems, G2SysGlonass | G2SysSbas);

    d.pending("lstInternalFile, LBAS1Access");
    // The second field is the access code. The path in the third is not taken over:
    // m_LBandAccessFile reads "None" afterwards.
    d.feed("-LBAS1-Access,KEY42,/cpx/file.bin");
    EXPECT_EQ(d.m_LBandOffered, 1);
    EXPECT_EQ(d.m_LBandConfig.m_AccessCode, QLatin1String("KEY42"));
    EXPECT_EQ(d.m_LBandAccessFile, QLatin1String("None"));
    d.pending("lstInternalFile, Identification");
    d.feed("<augm_data_dec userid=\"U-7788\" level=1/>");
    EXPECT_EQ(d.m_LBandConfig.m_ServiceSerial, QLatin1String("U-7788"));
}

TEST(PirellaReplies, DiskListingSizesStay64Bit)
{
    Driver d;
    d.pending("lstDiskInfo, DSK1");
    G2DataFile stale;
    // An entry from an earlier listing. The new one must replace it, which is why the count below
    // is 2 and not 3.
    d.m_FileList.AddFile(stale);
    d.feed("  <Disk name=\"DSK1\" free=\"64424509440\" size=\"128849018880\">");
    d.feed("    <File name=\"log1234a.25_\" size=\"2048\" current=\"yes\"/>");
    d.feed("    <File name=\"log1235a.25_\" size=\"5000000\" current=\"no\"/>");
    std::uint64_t free = 0, total = 0;
    ASSERT_EQ(d.m_FileList.GetFreeSpace(&free), 1);
    ASSERT_EQ(d.m_FileList.GetTotalSpace(&total), 1);
    EXPECT_EQ(free, 62914560u);   // 60 GB in kilobytes, beyond 32 bits in bytes
    EXPECT_EQ(total, 125829120u);
    ASSERT_EQ(d.m_FileList.GetFileCount(), 2);
    EXPECT_EQ(d.m_FileList.GetFile(0)->m_Name, QLatin1String("log1234a.25_"));
    // File sizes are in kilobytes too: 2048 bytes give 2.
    EXPECT_EQ(d.m_FileList.GetFile(0)->m_Size, 2);
    EXPECT_EQ(d.m_FileList.GetFile(0)->m_Current, 1);
    EXPECT_EQ(d.m_FileList.GetFile(1)->m_Current, 0);
}

TEST(PirellaReplies, RadioChannels)
{
    // "CH?" asks for the channel: 7 is accepted and selected, 21 is refused as out of range.
    // "CH05" sets one, and the radio must answer with the same number, so "5" accepts and "6"
    // refuses.
    const struct { QByteArray command, line; int verdict; int selected; } rows[] = {
        {"CH?", "7", 0, 7},
        {"CH?", "21", 1, -1},
        {"CH05", "5", 0, -1},
        {"CH05", "6", 1, -1},
    };
    for (const auto& r : rows) {
        Driver d;
        d.pending(r.command);
        const Driver::Fed f = d.feed(r.line);
        EXPECT_EQ(f.handled, 1) << r.command.constData() << " " << r.line.constData();
        EXPECT_EQ(f.verdict, r.verdict) << r.command.constData() << " " << r.line.constData();
        // -1 marks rows where the selection is not looked at, including the accepted "CH05".
        if (r.selected > 0) {
            EXPECT_EQ(d.m_RadioConfig.GetSelectedChannel(), r.selected);
        }
    }
}

// The caster's answer to a source-table request, taken from str2str with
// curl, read line by line as the modem hands it over: the same entries as
// the controller's own fetch from that caster.
TEST(PirellaRepliesPeer, SourceTableLinesEqualTheControllersOwnFetch)
{
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty())
        GTEST_SKIP() << "str2str (rtklib) or curl is not installed";
    str2str::ServingCaster caster;
    ASSERT_TRUE(caster.Running());
    const int port = caster.Port();
    G2DataNTRIPSourcetable theirs;
    ASSERT_EQ(caster.FetchOwn(&theirs), 1);
    // With an empty table the comparison at the end would pass without comparing anything.
    ASSERT_GE(theirs.GetCount(), 1);

    QProcess curl;
    // The answer opens with "SOURCETABLE 200 OK", which is no HTTP status line, and curl rejects
    // such an answer unless --http0.9 allows it. The 20 second limit is below the 30 second wait
    // that follows, so curl gives up first.
    curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("--http0.9"), QStringLiteral("-m"),
                                        QStringLiteral("20"), QStringLiteral("-H"), QStringLiteral("Ntrip-Version: Ntrip/1.0"),
                                        QStringLiteral("http://127.0.0.1:%1/").arg(port)});
    ASSERT_TRUE(curl.waitForFinished(30000));
    const QByteArray answer = curl.readAllStandardOutput();
    ASSERT_TRUE(answer.contains("ENDSOURCETABLE")) << answer.left(200).constData();

    Driver d;
    d.m_NtripServerHandshake = 1;
    d.pending("GET / HTTP/1.0");
    Driver::Fed last{0, 2};
    // Splitting at the line feed leaves a carriage return that trimmed() removes. Blank lines are
    // skipped, so last ends up with the result of ENDSOURCETABLE and not of an empty line after
    // it.
    for (const QByteArray& line : answer.split('\n')) {
        const QByteArray l = line.trimmed();
        if (!l.isEmpty())
            last = d.feed(l);
    }
    EXPECT_EQ(last.handled, 1);
    EXPECT_EQ(last.verdict, 0);
    // Stops the test on a mismatch, because the loop indexes both tables with one count.
    ASSERT_EQ(d.m_Sourcetable.GetCount(), theirs.GetCount());
    for (int i = 0; i < theirs.GetCount(); ++i) {
        EXPECT_EQ(d.m_Sourcetable.GetAt(i)->m_Mountpoint, theirs.GetAt(i)->m_Mountpoint) << i;
        EXPECT_EQ(d.m_Sourcetable.GetAt(i)->m_Format, theirs.GetAt(i)->m_Format) << i;
        EXPECT_DOUBLE_EQ(d.m_Sourcetable.GetAt(i)->m_Latitude, theirs.GetAt(i)->m_Latitude) << i;
    }
}

} // namespace
