// The second-generation Pirella driver's correction link against a scripted
// receiver on COM1: the lines of each link type, the receiver's own modem
// watched through CellularStatus blocks on a fake clock, the radio chained
// through BT01, the rover input, the reference output and NTRIP through the
// receiver's modem.

#include <gtest/gtest.h>

#include <QStandardPaths>

#include <cstring>
#include <functional>
#include <vector>

#include "gnss/core/G2Texts.h"
#include "Pirella2Bench.h"
#include "support/QbfBlockBuilder.h"
#include "support/RadioSim.h"
#include "support/Str2StrPeer.h"
#include "support/TestSupport.h"

namespace {

using pirella2bench::Bench;
using pirella2bench::Driver;
using pirella2bench::fwd;
using pirella2bench::Lines;

// This pair brackets the radio, source table and RTCM 3 output set-ups below, with kStart as its
// counterpart. Comparisons are by exact text and order, so a changed block list or interval in the
// driver has to be changed here too.
const Lines kStop = {"setQBFOutput, Stream5, none, none, off", "setQBFOutput, Stream6, none, none, off"};
const Lines kStart = {
    "setQBFOutput, Stream5, COM1, PVTGeodetic+PosCovGeodetic+PosCart+ChannelStatus+CellularStatus+IPStatus+EndOfPVT, sec1",
    "setQBFOutput, Stream6, COM1, BaseStation+InputLink+IPStatus, Onchange"};
// The mode is read before and after it is set. A stop sends the same three-line pattern with
// standalone+dgps in place of the RTK modes.
const Lines kRtk = {"getPVTMode", "setPVTMode, Rover, rtkfloat+rtkfixed", "getPVTMode"};

// Copies the terminating zero too and checks no length, so the value has to be shorter than the
// profile field it goes into.
void text(char* field, const char* value) { std::strcpy(field, value); }

QByteArray cellular(int state, int error = 0)
{
    // The state goes to offset 36 and the error to 37. In the cases below state 2 is standby, 3
    // connecting, 4 connected and 254 an error whose reason is the second byte.
    return qbftest::Block(4055, 38).u1(36, unsigned(state)).u1(37, unsigned(error)).bytes();
}

// The wait box's errors, for as long as the test runs.
struct Errors
{
    QStringList texts;
    Errors()
    {
        // The handler is shared by the whole process and captures this object, so the object must
        // stay where it is and outlive any driver that may still report an error.
        driverServices().setWaitError = [this](const QString& t) { texts.append(t); };
    }
    // Clears the handler and does not put an earlier one back, so two of these objects cannot be
    // nested.
    ~Errors() { driverServices().setWaitError = nullptr; }
};

// The modem reports the states of the script, one per reading; the last repeats.
void modemScript(Driver& d, const QList<QByteArray>& blocks)
{
    // The first state is there before the start, so a modem that is already connected needs no
    // wait at all.
    d.feed(blocks.first());
    // The position is shared with the handler because the handler goes on living in the driver
    // after this function has returned.
    auto at = std::make_shared<int>(0);
    d.onPause = [&d, blocks, at](int ms) {
        // One-second pauses are the modem readings. Pauses of other lengths, such as the three
        // seconds after a connection, must not move the script on.
        if (ms != 1000)
            return;
        *at = std::min<int>(*at + 1, int(blocks.size()) - 1);
        // With the states 1, 3, 3, 4 the first is fed above and three pauses feed 3, 3 and 4. A
        // fourth pause would feed 4 again, because the index stops at the last block.
        d.feed(blocks.at(*at));
    };
}

// A profile on the receiver's modem with an APN log-in.
void modemProfile(structProfileG2& p, int use)
{
    p.Correction.Mode = 8;
    // The use picks the lines that follow the modem's parameters: 2 is dial-up, 4 a TCP client, 16
    // an NTRIP client, 128 a TCP server, 256 a server under dynamic DNS and 512 an NTRIP server.
    p.Mobile.Mode = use;
    text(p.Mobile.GSM.APN, "internet");
    text(p.Mobile.GSM.Username, "gprs");
    // Holds a comma and an ampersand on purpose, since both must be escaped before they can stand
    // in a command's argument.
    text(p.Mobile.GSM.Password, "p,a&ss");
}
// The password of modemProfile as it has to cross the line: the comma becomes %%CM and the
// ampersand %%AM, so p,a&ss turns into p%%CMa%%AMss.
const QByteArray kParameters = "setCellularParameters, on, on, \"internet\", \"gprs\", \"p%%CMa%%AMss\"";

TEST(Pirella2Link, SerialDeviceBaudTexts)
{
    const struct
    {
        int baud;
        // Empty for 1200 and 230400, which have no text. The port command is still sent without a
        // rate and the start still succeeds.
        const char* text;
    } cases[] = {{2400, "baud2400"},   {4800, "baud4800"},   {9600, "baud9600"},  {19200, "baud19200"},
                 {38400, "baud38400"}, {57600, "baud57600"}, {115200, "baud115200"}, {1200, ""}, {230400, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baud);
        Bench b;
        // Mode 2 is the serial device on COM1, whose rate comes from the correction port of the
        // profile.
        b.config.WorkingProfile.Correction.Mode = 2;
        b.config.WorkingProfile.Correction.Port.Baud = c.baud;
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        // Mode 3 reads a radio: a serial device has none, so only the port is set.
        EXPECT_EQ(d.StartDataLink(3, 0, 0, 0, 0, 0), 1);
        // The receiver's reader drops the blank before an empty rate.
        EXPECT_EQ(b.receiver.sent(), Lines{("setCOMSettings, COM1, " + QByteArray(c.text)).trimmed()} + kRtk);
        EXPECT_EQ(d.m_AlertFlag.load(), 1);
        EXPECT_EQ(d.Port().InactivityCheck.load(), 1);
    }
}

TEST(Pirella2Link, LinkTypesAndTheRoverStep)
{
    // What a rover start adds for RTCM 3. The usage line goes as a forwarded line, hence fwd,
    // while the mode line is sent as it stands.
    const Lines rover = {"setPVTMode, Rover", fwd("setRTCMv3Usage, all")};
    const struct
    {
        const char* what;
        int link;
        int radio;
        // All lines of the start in order. The radio of an unhandled family still gets its port
        // rate, the RTK mode and its streams back before the start reports failure, but no rover
        // step.
        Lines expected;
        // Also the alert flag expected afterwards: a start that fails has to leave it at 0.
        int result;
    } cases[] = {
        {"a link that needs no start", 4096, 0, {}, 1},
        {"an unknown link goes to the rover step", 1, 0, rover, 1},
        {"the internet link without a client", 1024, 0,
         kRtk + Lines{"setNMEAOutput, Stream8, none, none, off"} + rover + Lines{"setDataInOut, BT01, auto"}, 1},
        {"a radio of another family", 4, 8, kStop + Lines{"setCOMSettings, COM1, baud9600"} + kRtk + kStart, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        structProfileG2& p = b.config.WorkingProfile;
        p.Correction.Mode = c.link;
        p.Correction.Message = 2;
        p.Correction.Port.Baud = 9600;
        p.Radio.Model = c.radio;
        p.Internet.Mode = 2;
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        // Left over from an earlier link: only this start decides.
        d.m_AlertFlag = 1;
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), c.result);
        EXPECT_EQ(b.receiver.sent(), c.expected);
        EXPECT_EQ(d.m_AlertFlag.load(), c.result);
        // Holds after the failed radio start as well as after the successful ones.
        EXPECT_EQ(d.Port().InactivityCheck.load(), 1);
        // The internet start sets the forward mode even though no client is opened here.
        if (c.link == 1024) {
            EXPECT_EQ(d.Internet().ForwardMode.load(), 2);
        }
    }
}

// The start polls the modem once a second until it is connected, reports an error or runs out of
// readings. Fake pauses feed the next state, so the two-minute case takes no real time.
TEST(Pirella2Link, ModemStates)
{
    const Lines rover = {"setPVTMode, Rover", fwd("setRTCMv3Usage, all")};
    struct Case
    {
        const char* what;
        QList<QByteArray> script;
        int result;
        // lastText is the last state shown in the wait box. After a connection a further text
        // follows it, so there it need not be the final one.
        QString lastText, error;
        int waits; // one-second readings waited
    };
    // Running out takes 119 pauses: the first reading is made without waiting, which gives 120
    // readings. An unknown state is waited on in the same way as connecting and does not end the
    // start early.
    std::vector<Case> cases = {
        {"connecting, then connected", {cellular(1), cellular(3), cellular(3), cellular(4)}, 1,
         QStringLiteral("Mobile connected"), QString(), 3},
        {"connected at once", {cellular(4)}, 1, QStringLiteral("Mobile connected"), QString(), 0},
        {"stuck connecting", {cellular(3)}, 0, QStringLiteral("Mobile connecting"), QString(), 119},
        {"an unknown state", {cellular(9)}, 0, QStringLiteral("Mobile in uknown state"), QString(), 119},
    };
    // The index is the error code for the first five texts, so 3 gives the connection error. The
    // last text is for codes without a name of their own.
    const char* errors[] = {"No error", "SIM card not detected", "PIN code invalid", "Connection error",
                            "SIM card blocked. PUK code required.", "Unknown error"};
    // Index 5 sends code 17, which has no text. Each script begins in standby, so the error is met
    // at the second reading, after one wait, and standby stays the last state shown.
    for (int e = 0; e < 6; ++e)
        cases.push_back({errors[e], {cellular(2), cellular(254, e == 5 ? 17 : e)}, 0, QStringLiteral("Mobile in standby"),
                         QString::fromLatin1(errors[e]), 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        // Declared before the driver, so it is destroyed after it and the handler stays valid for
        // as long as the driver exists.
        Errors errorTexts;
        modemProfile(b.config.WorkingProfile, 16);
        b.config.WorkingProfile.Correction.Message = 2;
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        modemScript(d, c.script);
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), c.result);
        // The NTRIP client is connected later: the rover step sets no port.
        EXPECT_EQ(b.receiver.sent(), kRtk + Lines{kParameters} + (c.result == 1 ? rover : Lines{}));
        EXPECT_EQ(d.pauses.count(1000), c.waits);
        // One pause of three seconds follows a connection, and none follows a failure.
        EXPECT_EQ(d.pauses.count(3000), c.result);
        ASSERT_FALSE(b.waitTexts.isEmpty());
        // A connected modem's state text is overwritten by the one for the next step, while a
        // failed start leaves the last state standing.
        EXPECT_EQ(b.waitTexts.last(), c.result == 1 ? G2Text(15150) : c.lastText);
        if (c.result == 1) {
            EXPECT_TRUE(b.waitTexts.contains(c.lastText));
        }
        // Running out of readings raises no error text. Only the scripts with state 254 expect
        // one, and they expect exactly one.
        EXPECT_EQ(errorTexts.texts, c.error.isEmpty() ? QStringList() : QStringList{c.error});
        EXPECT_EQ(d.m_AlertFlag.load(), c.result);
    }
}

// Mode 3 ends after the modem's own set-up: no rover or reference step follows, which leaves the
// lines of each use on their own at the end.
TEST(Pirella2Link, ModemUses)
{
    const struct
    {
        const char* what;
        int use;
        // Empty for the NTRIP client, which needs a mountpoint first and is connected by
        // ConnectNtripViaReceiver.
        Lines after;
    } cases[] = {
        {"TCP client", 4, {"setIPReceiveSettings, IPR1, 2101, TCP, 10.0.0.9"}},
        {"server under DynDNS", 256,
         {"setDynamicDNS, dyndns.org, me, s%%DLcr%%CMt, base.example.org, Cell", "setIPServerSettings, IPS1, 8000, TCP"}},
        {"NTRIP server", 512, {"setNTRIPSettings, NTR1, Server, caster.example.org, 2102, base, c%%AMp, MNT1, v2"}},
        {"NTRIP client", 16, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        structProfileG2& p = b.config.WorkingProfile;
        modemProfile(p, c.use);
        text(p.Network.IPAddress, "10.0.0.9");
        // The three services get different ports, 2101, 8000 and 2102, and different hosts, so a
        // line built from the wrong part of the profile shows up.
        p.Network.Port = 2101;
        p.DynamicDNS.Provider = 1;
        text(p.DynamicDNS.Username, "me");
        // Covers the third escape: the dollar sign becomes %%DL and the comma %%CM, so s$cr,t is
        // sent as s%%DLcr%%CMt.
        text(p.DynamicDNS.Password, "s$cr,t");
        text(p.DynamicDNS.HostName, "base.example.org");
        p.DynamicDNS.Port = 8000;
        text(p.NTRIP.IPAddress, "caster.example.org");
        p.NTRIP.Port = 2102;
        text(p.NTRIP.Username, "base");
        text(p.NTRIP.Password, "c&p");
        text(p.NTRIP.CasterMountpoint, "MNT1");
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        modemScript(d, {cellular(4)});
        EXPECT_EQ(d.StartDataLink(3, 0, 0, 0, 0, 0), 1);
        EXPECT_EQ(b.receiver.sent(), kRtk + Lines{kParameters} + c.after);
    }
}

TEST(Pirella2Link, DynamicDnsProviders)
{
    EXPECT_EQ(G2Pirella2::DynamicDnsProvider(1), "dyndns.org");
    EXPECT_EQ(G2Pirella2::DynamicDnsProvider(2), "no-ip.com");
    // The numbers just below and just above the two known providers give an empty name.
    EXPECT_EQ(G2Pirella2::DynamicDnsProvider(0), "");
    EXPECT_EQ(G2Pirella2::DynamicDnsProvider(3), "");
}

TEST(Pirella2Link, DialUpReferenceNeverWaitsForTheModem)
{
    Bench b;
    structProfileG2& p = b.config.WorkingProfile;
    modemProfile(p, 2);
    // With a PIN in the profile its line goes ahead of the cellular parameters. The cases that set
    // none expect no PIN line.
    text(p.Mobile.GSM.PIN, "4711");
    p.Correction.Message = 4;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    // Mode 2 starts the reference. No modem state has been fed, so a start that waited for a
    // connection would run out of readings and fail here.
    EXPECT_EQ(d.StartDataLink(2, 0, 47.5, 8.25, 400.0, 3), 1);
    const Lines sent = b.receiver.sent();
    // Makes sure there are six opening lines and at least one more, so the two comparisons below
    // do not look at the same line. The output lines in between are left to BaseOutputPerFormat.
    ASSERT_GE(sent.size(), 7);
    // A dial-up call needs no data connection: the parameters are sent as on, off without the APN
    // log-in, although the profile holds one. The reference accepts calls, so the number is left
    // empty.
    EXPECT_EQ(sent.mid(0, 6), (kRtk + Lines{"setCellularPIN, 4711", "setCellularParameters, on, off",
                                           "SetCellularDataCall, on, Accepting, , auto"}));
    EXPECT_EQ(sent.last(), "setDataInOut, DCL1, auto, CMRv2");
    EXPECT_TRUE(d.pauses.isEmpty());

    // The rover calls the number of the profile.
    text(p.Mobile.DialNumber, "+41790001122");
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_TRUE(b.receiver.sent().contains("SetCellularDataCall, on, Calling, +41790001122, auto"));
}

// A refused command ends the modem start there: the refused line is the last one sent, and neither
// later settings nor the rover step follow.
TEST(Pirella2Link, RefusalsEndTheModemStartAtOnce)
{
    const struct
    {
        const char* what;
        // Has to equal the sent line in full, escapes included, or the receiver would accept it
        // and the case would show nothing.
        const char* refused;
        int use;
        Lines expected;
    } cases[] = {
        {"PIN", "setCellularPIN, 4711", 4, kRtk + Lines{"setCellularPIN, 4711"}},
        {"cellular parameters", kParameters.constData(), 4, kRtk + Lines{"setCellularPIN, 4711", kParameters}},
        {"TCP server", "setIPServerSettings, IPS1, 2101, TCP", 128,
         kRtk + Lines{"setCellularPIN, 4711", kParameters, "setIPServerSettings, IPS1, 2101, TCP"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        structProfileG2& p = b.config.WorkingProfile;
        modemProfile(p, c.use);
        text(p.Mobile.GSM.PIN, "4711");
        p.Network.Port = 2101;
        b.receiver.refuse(c.refused);
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        // Already connected, so the TCP server case gets past the modem wait and fails at its own
        // line and not at the connection.
        modemScript(d, {cellular(4)});
        // Set beforehand so that the 0 checked at the end must come from the failed start.
        d.m_AlertFlag = 1;
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
        EXPECT_EQ(b.receiver.sent(), c.expected);
        EXPECT_EQ(d.m_AlertFlag.load(), 0);
    }
}

// A comma in a password is escaped, but in a PIN, an APN or a host it would split the argument, so
// the start is refused. A password holding %% is refused too, since that pair introduces the
// escapes.
TEST(Pirella2Link, TextsTheCommandsCannotCarryAreNotSent)
{
    const struct
    {
        const char* what;
        std::function<void(structProfileG2&)> set;
        int use;
        // Shows how early the check comes: a bad PIN, log-in or dial number stops the start before
        // any modem line, while the host is looked at after the parameters have gone out.
        Lines expected;
        // Passwords have a message of their own, 93141. The other fields share 93140.
        int message;
    } cases[] = {
        {"a PIN with a comma", [](structProfileG2& p) { text(p.Mobile.GSM.PIN, "47,11"); }, 4, kRtk, 93140},
        {"an APN with a quote", [](structProfileG2& p) { text(p.Mobile.GSM.APN, "inter\"net"); }, 4, kRtk, 93140},
        {"a password with %%", [](structProfileG2& p) { text(p.Mobile.GSM.Password, "50%%off"); }, 4, kRtk, 93141},
        {"a password with a line feed", [](structProfileG2& p) { text(p.Mobile.GSM.Password, "a\nb"); }, 4, kRtk, 93141},
        {"a host with a comma", [](structProfileG2& p) { text(p.Network.IPAddress, "10.0.0.9, UDP"); }, 4,
         kRtk + Lines{kParameters}, 93140},
        {"a dial number with a control character", [](structProfileG2& p) { text(p.Mobile.DialNumber, "12\r34"); }, 2,
         kRtk, 93140},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        Errors errors;
        structProfileG2& p = b.config.WorkingProfile;
        modemProfile(p, c.use);
        text(p.Network.IPAddress, "10.0.0.9");
        // Applied after the good values, so each case has exactly one field that cannot be sent.
        c.set(p);
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        modemScript(d, {cellular(4)});
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
        EXPECT_EQ(b.receiver.sent(), c.expected);
        ASSERT_EQ(errors.texts.size(), 1);
        // The message names the field before the reason.
        EXPECT_TRUE(errors.texts.first().endsWith(G2Text(c.message).mid(2))) << errors.texts.first().toStdString();
    }
}

TEST(Pirella2Link, TcpServerReadsItsAddressBack)
{
    const QByteArray parameters = "<ipparameters>\r\n<interface type=\"Ethernet\">\r\n<inet addr=\"192.168.1.5\" />\r\n"
                                  "</interface>\r\n<interface type=\"Cellular\">\r\n<inet addr=\"10.64.1.7\" />\r\n"
                                  "</interface>\r\n</ipparameters>\r\n";
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "read back" : "never read back");
        Bench b;
        structProfileG2& p = b.config.WorkingProfile;
        modemProfile(p, 128);
        p.Network.Port = 2101;
        p.Correction.Message = 4;
        if (answers)
            b.receiver.reply("lstInternalFile, ipparameters", parameters);
        else
            b.receiver.refuse("lstInternalFile, ipparameters");
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        modemScript(d, {cellular(4)});
        // A server whose address cannot be read back counts as a failed start, even though its
        // port was opened.
        EXPECT_EQ(d.StartDataLink(2, 0, 47.0, 8.0, 500.0, 1), answers ? 1 : 0);
        const Lines sent = b.receiver.sent();
        const Lines head = kRtk + Lines{kParameters, "setIPServerSettings, IPS1, 2101, TCP"};
        ASSERT_GE(sent.size(), head.size());
        EXPECT_EQ(sent.mid(0, head.size()), head);
        // The first answer ends the reading, and a receiver that keeps refusing is asked six
        // times.
        EXPECT_EQ(sent.count("lstInternalFile, ipparameters"), answers ? 1 : 6);
        // There are as many two-second pauses as requests, so even a request answered at once has
        // had its pause.
        EXPECT_EQ(d.pauses.count(2000), answers ? 1 : 6);
        if (answers) {
            // The notice gives the user the address and port that rovers have to connect to.
            EXPECT_EQ(b.notices, QStringList{G2Text(26707).arg(QStringLiteral("10.64.1.7")).arg(2101)});
            EXPECT_EQ(sent.last(), "setDataInOut, IPS1, auto, CMRv2");
            // The whole listing is kept, not just the address: its eight lines give eight line
            // feeds.
            EXPECT_EQ(d.m_IpParametersText.count(u'\n'), 8);
        } else {
            EXPECT_TRUE(b.notices.isEmpty());
        }
    }
}

// A modem error ends the wait but not the server set-up, unlike a refused command: both server
// lines still go out before the failure is returned, and no reference position follows.
TEST(Pirella2Link, ModemErrorSendsTheServerSettingsAndStillFails)
{
    Bench b;
    structProfileG2& p = b.config.WorkingProfile;
    modemProfile(p, 256);
    text(p.DynamicDNS.HostName, "base.example.org");
    p.DynamicDNS.Provider = 2;
    p.DynamicDNS.Port = 8000;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    modemScript(d, {cellular(254, 3)});
    EXPECT_EQ(d.StartDataLink(2, 0, 0, 0, 0, 0), 0);
    // The user name and password are not set, and their places stay in the line as empty arguments
    // so that the host keeps its position.
    EXPECT_EQ(b.receiver.sent(), (kRtk + Lines{kParameters, "setDynamicDNS, no-ip.com, , , base.example.org, Cell",
                                              "setIPServerSettings, IPS1, 8000, TCP"}));
}

TEST(Pirella2Link, TheConnectionTaskStopsAFailedStart)
{
    Bench b;
    structProfileG2& p = b.config.WorkingProfile;
    p.Correction.Mode = 4;
    p.Correction.Port.Baud = 9600;
    // A model the radio step does not handle, which makes the start fail without any refused
    // command.
    p.Radio.Model = 8;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    d.m_DataLinkAction = 1;
    // The task itself takes the link down after a failed start, where a direct StartDataLink call
    // sends no stop lines.
    EXPECT_EQ(d.StartConnectThread(2, QStringLiteral("Link")), 0);
    const Lines sent = b.receiver.sent();
    ASSERT_GE(sent.size(), 5);
    // A stop is eight lines long and ends with the three of the mode change. Counting back eight
    // therefore finds its first line, and the five compared here are the ones that close the link.
    EXPECT_EQ(sent.mid(sent.size() - 8, 5),
              (Lines{"setDataInOut, COM1, , QBF+NMEA", "setDynamicDNS, off", "setNTRIPSettings, NTR1, off",
                     "SetCellularDataCall, off", "setCellularParameters, off, off"}));
    EXPECT_EQ(d.m_AlertFlag.load(), 0);

    // A serial device starts; the task leaves it up.
    p.Correction.Mode = 2;
    p.Correction.Message = 2;
    EXPECT_EQ(d.StartConnectThread(2, QStringLiteral("Link")), 1);
    EXPECT_EQ(b.receiver.sent().last(), "setDataInOut, COM1, RTCMv3");
    EXPECT_EQ(d.m_AlertFlag.load(), 1);
}

TEST(Pirella2Link, StopTakesEverythingDown)
{
    Bench b;
    b.config.WorkingProfile.Correction.Mode = 8;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    d.m_AlertFlag = 1;
    // A status left from a running link, so that the published text below can only come from the
    // stop.
    d.m_Working.m_Correction.m_Status = QStringLiteral("Receiving data");
    EXPECT_EQ(d.StopDataLink(), 1);
    // Corrections are cut off at the port first, then the services on top of the modem, then the
    // call, then the modem's data connection. The position mode falls back to one without RTK
    // last.
    EXPECT_EQ(b.receiver.sent(),
              (Lines{"setDataInOut, COM1, , QBF+NMEA", "setDynamicDNS, off", "setNTRIPSettings, NTR1, off",
                     "SetCellularDataCall, off", "setCellularParameters, off, off", "getPVTMode",
                     "setPVTMode, Rover, standalone+dgps", "getPVTMode"}));
    EXPECT_EQ(d.pauses, QList<int>{5000});
    EXPECT_EQ(d.m_AlertFlag.load(), 0);
    // Read through GetData to see that the new status was published and not just changed in the
    // working copy.
    G2Data published;
    d.GetData(published);
    EXPECT_EQ(published.m_Correction.m_Status, u"Disconnected");

    // A refused line is a failed stop, the rest still sent.
    b.receiver.refuse("setDynamicDNS, off");
    EXPECT_EQ(d.StopDataLink(), 0);
    // All eight lines again: unlike a start, a stop does not end at a refused line, so the modem
    // is not left connected because one service would not close.
    EXPECT_EQ(b.receiver.sent().size(), 8);
}

TEST(Pirella2Link, RoverInputPorts)
{
    const Lines rover = {"setPVTMode, Rover"};
    const struct
    {
        const char* what;
        // The format chooses the usage line: 1 is RTCM 2, 2 is RTCM 3, and 4 and 8 are both CMR.
        // 2048 has no usage line and lets the port detect the format, and -1 ends after the mode.
        int link, use, format;
        // A radio and the modem's NTRIP client get no port line. The internet link's port is set
        // to auto even where the format is known.
        Lines expected;
    } cases[] = {
        {"serial device, RTCM 3", 2, 0, 2, rover + Lines{fwd("setRTCMv3Usage, all"), "setDataInOut, COM1, RTCMv3"}},
        {"serial device, another format", 2, 0, 2048, rover + Lines{"setDataInOut, COM1, auto"}},
        {"radio: no port command", 4, 0, 1, rover + Lines{fwd("setRTCMv2Usage, all")}},
        {"modem dial-up, CMR", 8, 2, 4, rover + Lines{fwd("setCMRv2Usage, all"), "setDataInOut, DCL1, CMRv2"}},
        {"modem TCP client, RTCM 3", 8, 4, 2, rover + Lines{fwd("setRTCMv3Usage, all"), "setDataInOut, IPR1, RTCMv3"}},
        {"modem NTRIP client", 8, 16, 8, rover + Lines{fwd("setCMRv2Usage, all")}},
        {"internet link, whatever the format", 1024, 0, 1,
         rover + Lines{fwd("setRTCMv2Usage, all"), "setDataInOut, BT01, auto"}},
        {"rover mode only", 2, 0, -1, rover},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        b.config.WorkingProfile.Correction.Mode = c.link;
        b.config.WorkingProfile.Mobile.Mode = c.use;
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        EXPECT_EQ(d.SetRoverCorrectionInput(c.format), 1);
        EXPECT_EQ(b.receiver.sent(), c.expected);
    }
    // The mode line is accepted here and the usage line refused, and that alone makes the step
    // fail.
    Bench b;
    b.config.WorkingProfile.Correction.Mode = 2;
    b.receiver.refuse(fwd("setRTCMv3Usage, all"));
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    EXPECT_EQ(d.SetRoverCorrectionInput(2), 0);
}

// The position and static mode go first, then the intervals, formatting and message list of the
// format, and the port is opened last, so no corrections leave before they are configured.
TEST(Pirella2Link, BaseOutputPerFormat)
{
    // The height is the mark's 100.0 plus the antenna's 1.8, which gives 101.800. The latitude
    // 47.123456784 is rounded to eight decimals.
    const QByteArray position = "setStaticPosGeodetic, Geodetic1, 47.12345678, 8.50000000, 101.800, WGS84";
    const Lines head = {position, "setPVTMode, Static, , Geodetic1"};
    // Sent whole for the known RTCM 2 sets, even for messages a set does not output: set 1 leaves
    // RTCM16 out of its list. Sets 2 and 4 add the interval of the observation messages.
    const Lines v2 = {"setRTCMv2Interval, RTCM1, 1", "setRTCMv2Interval, RTCM3, 15", "setRTCMv2Interval, RTCM16, 15",
                      "setRTCMv2Interval, RTCM22, 15", "setRTCMv2Interval, RTCM23|24, 30"};
    const struct
    {
        const char* what;
        int link, use, message, set;
        Lines expected;
        // An unknown RTCM 2 set still succeeds, with no message chosen. A format or link without
        // an output fails, but only after the position and static mode have been sent.
        int result;
    } cases[] = {
        {"RTCM 2 set 1 on the radio", 4, 0, 1, 1,
         head + v2 + Lines{"setRTCMv2Formatting, 7", "setRTCMv2Output, COM1, RTCM1+RTCM3+RTCM22+RTCM23|24",
                           "setDataInOut, COM1, auto, RTCMv2"}, 1},
        {"RTCM 2 set 2 on the modem's dial-up", 8, 2, 1, 2,
         head + v2 + Lines{"setRTCMv2IntervalObs, RTCM18|19, 1", "setRTCMv2Formatting, 7",
                           "setRTCMv2Output, DCL1, RTCM3+RTCM18|19+RTCM22+RTCM23|24", "setDataInOut, DCL1, auto, RTCMv2"}, 1},
        {"RTCM 2 set 4 on the NTRIP server", 8, 512, 1, 4,
         head + v2 + Lines{"setRTCMv2IntervalObs, RTCM18|19, 1", "setRTCMv2Formatting, 7",
                           "setRTCMv2Output, NTR1, RTCM1+RTCM3+RTCM18|19+RTCM22+RTCM23|24",
                           "setDataInOut, NTR1, auto, RTCMv2"}, 1},
        {"RTCM 2 of an unknown set", 2, 0, 1, 8, head + Lines{"setDataInOut, COM1, auto, RTCMv2"}, 1},
        {"RTCM 3 inside a stop and start of the streams", 8, 128, 2, 1,
         head + kStop +
             Lines{"setRTCMv3Interval, RTCM1003|4, 1", "setRTCMv3Interval, RTCM1011|12, 1",
                   "setRTCMv3Interval, RTCM1005|6, 10", "setRTCMv3Interval, RTCM1033, 10",
                   "setRTCMv3Interval, RTCM1230, 10", "setRTCMv3Formatting, 7",
                   "setRTCMv3Output, IPS1, RTCM1004+RTCM1006+RTCM1012+RTCM1033+RTCM1230"} +
             kStart + Lines{"setDataInOut, IPS1, auto, RTCMv3"}, 1},
        {"CMR on the serial device", 2, 0, 4, 1,
         head + Lines{"setCMRv2Interval, CMR0, 1", "setCMRv2Interval, CMR1, 15", "setCMRv2Interval, CMR3, 1",
                      "setCMRv2Formatting, 7", "setCMRv2Output, COM1, CMR0+CMR1+CMR3", "setDataInOut, COM1, auto, CMRv2"}, 1},
        {"an unexpected modem use: an empty port", 8, 64, 4, 1,
         head + Lines{"setCMRv2Interval, CMR0, 1", "setCMRv2Interval, CMR1, 15", "setCMRv2Interval, CMR3, 1",
                      "setCMRv2Formatting, 7", "setCMRv2Output, , CMR0+CMR1+CMR3", "setDataInOut, , auto, CMRv2"}, 1},
        {"CMR+ is no output format", 2, 0, 8, 1, head, 0},
        {"the internet link has no output port", 1024, 0, 4, 1, head, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        structProfileG2& p = b.config.WorkingProfile;
        p.Correction.Mode = c.link;
        p.Mobile.Mode = c.use;
        p.Correction.Message = c.message;
        p.Correction.MsgRTCM = c.set;
        p.Antenna.Model = 194;
        p.Antenna.Height = 1.8;
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        // The last argument, 7, is the station number and comes back in the formatting lines.
        EXPECT_EQ(d.StartBaseOutput(47.123456784, 8.5, 100.0, 7), c.result);
        EXPECT_EQ(b.receiver.sent(), c.expected);
    }
}

TEST(Pirella2Link, BaseOutputStopsAtARefusedPositionOrFailedOutput)
{
    const struct
    {
        const char* refused;
        // The count shows where it stops. A refused position or mode ends it at once, at 1 or 2
        // lines. A refused interval does not: two head lines, three intervals, the formatting and
        // the output make 7, and just the port line is held back.
        int sent;
    } cases[] = {{"", 1}, {"setPVTMode, Static, , Geodetic1", 2}, {"setCMRv2Interval, CMR1, 15", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        Bench b;
        // Built at run time because the height holds the antenna height of the bench's own
        // configuration. The first case, with its empty text, stands for this line.
        const QByteArray position =
            QString::asprintf("setStaticPosGeodetic, Geodetic1, 1.00000000, 2.00000000, %.3f, WGS84",
                              3.0 + b.config.GetAntennaHeight(2)).toLatin1();
        b.receiver.refuse(*c.refused ? QByteArray(c.refused) : position);
        b.config.WorkingProfile.Correction.Mode = 2;
        b.config.WorkingProfile.Correction.Message = 4;
        b.receiver.refuse(c.refused);
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        EXPECT_EQ(d.StartBaseOutput(1.0, 2.0, 3.0, 0), 0);
        const Lines sent = b.receiver.sent();
        EXPECT_EQ(sent.size(), c.sent);
        EXPECT_FALSE(sent.last().startsWith("setDataInOut"));
    }
}

TEST(Pirella2Link, NtripClientThroughTheModem)
{
    Bench b;
    structProfileG2& p = b.config.WorkingProfile;
    p.Correction.Mode = 8;
    p.Mobile.Mode = 16;
    p.Correction.Message = 2;
    text(p.NTRIP.IPAddress, "caster.example.org");
    p.NTRIP.Port = 2101;
    text(p.NTRIP.Username, "rover");
    text(p.NTRIP.Password, "a,b&c");
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    const Lines rover = {"setPVTMode, Rover", fwd("setRTCMv3Usage, all")};
    // The flag decides whether the receiver reports its position to the caster: sec5 for every
    // five seconds, or off.
    for (const int gga : {1, 0}) {
        SCOPED_TRACE(gga);
        EXPECT_EQ(d.ConnectNtripViaReceiver("MNT1", 3, gga), 1);
        // Stream 6 is set again, here without IPStatus, before the rover step. As for any NTRIP
        // client, that step sends no port line.
        const Lines expected =
            Lines{"setNTRIPSettings, NTR1, Client, caster.example.org, 2101, rover, a%%CMb%%AMc, MNT1, v2, " +
                      QByteArray(gga ? "sec5" : "off"),
                  "setQBFOutput, Stream6, COM1, BaseStation+InputLink, Onchange"} +
            rover;
        EXPECT_EQ(b.receiver.sent(), expected);
    }
    // A mountpoint the command cannot carry: no NTRIP line.
    EXPECT_EQ(d.ConnectNtripViaReceiver("MNT,1", 0, 0), 0);
    // The call returned 0, yet the rover step was still carried out: a bad mountpoint drops the
    // NTRIP and stream lines and not the rest.
    EXPECT_EQ(b.receiver.sent(), rover);
    // Another link type: success without a command.
    p.Correction.Mode = 2;
    EXPECT_EQ(d.ConnectNtripViaReceiver("MNT1", 0, 0), 1);
    // On a serial device the call comes down to the rover step, including the port line that the
    // modem's client leaves out.
    EXPECT_EQ(b.receiver.sent(), rover + Lines{"setDataInOut, COM1, RTCMv3"});
}

// str2str runs as a process of its own: kept out of the sanitizer's runs,
// which cannot fork once threads run.
TEST(Pirella2LinkPeer, SourcetableThroughTheModem)
{
    str2str::ServingCaster caster;
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty() || !caster.Running())
        GTEST_SKIP() << "str2str is not installed";
    // The same table fetched by the driver's own client, as the measure for what is read through
    // the receiver.
    G2DataNTRIPSourcetable own;
    ASSERT_EQ(caster.FetchOwn(&own), 1);
    const QByteArray table = str2str::AsRelayed(str2str::RawSourcetable(caster.Port()));
    ASSERT_TRUE(table.contains("ENDSOURCETABLE"));
    // Everything but the end line, as if the listing had broken off. Complete entries alone must
    // not pass for a complete table.
    QByteArray cut = table;
    cut.truncate(cut.indexOf("ENDSOURCETABLE"));

    const QByteArray line = "lstNTRIPSourceTable, 127.0.0.1, " + QByteArray::number(caster.Port());
    const struct
    {
        const char* what;
        QByteArray body;
        bool refused;
        // A complete table ends the tries at once, and a cut or refused one is asked for four
        // times.
        int result, tries;
    } cases[] = {
        {"the whole table", table, false, 1, 1},
        {"no end line: every try runs out", cut, false, 0, 4},
        {"refused", QByteArray(), true, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        structProfileG2& p = b.config.WorkingProfile;
        p.Correction.Mode = 8;
        text(p.NTRIP.IPAddress, "127.0.0.1");
        p.NTRIP.Port = std::uint16_t(caster.Port());
        if (c.refused)
            b.receiver.refuse(line);
        else
            b.receiver.reply(line, c.body);
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        // Kept short because the cut table makes a try wait for an end line that does not come.
        d.m_SourcetableWait = 1;
        // An entry from an earlier listing, which has to be gone afterwards even where no new
        // table arrives.
        G2DataNTRIPMountpoint stale;
        stale.m_Mountpoint = QStringLiteral("OLD");
        d.m_Sourcetable.AddMountpoint(std::move(stale));
        EXPECT_EQ(d.GetNtripSourcetableViaReceiver(0), c.result);
        Lines expected = kStop;
        for (int i = 0; i < c.tries; ++i)
            expected.append(line);
        // The streams are switched on again after a failed listing too, or the driver would be
        // left without positions.
        EXPECT_EQ(b.receiver.sent(), expected + kStart);
        // The pause lies between tries, so four tries make three pauses and a first success makes
        // none.
        EXPECT_EQ(d.pauses.count(2000), c.tries - 1);
        if (c.result == 1) {
            EXPECT_EQ(str2str::TableDifferences(d.m_Sourcetable, own), QStringList());
        }
        // The listing starts from an empty table.
        for (int i = 0; i < d.m_Sourcetable.GetCount(); ++i)
            EXPECT_NE(d.m_Sourcetable.GetAt(i)->m_Mountpoint, u"OLD");
    }
}

TEST(Pirella2Link, NoPinOrPasswordInTheTrace)
{
    qvtest::TempFolder dir;
    Bench b;
    structProfileG2& p = b.config.WorkingProfile;
    modemProfile(p, 512);
    text(p.Mobile.GSM.PIN, "8642");
    text(p.Mobile.GSM.Password, "gsm-Secret");
    text(p.NTRIP.IPAddress, "caster.example.org");
    text(p.NTRIP.Username, "base");
    text(p.NTRIP.Password, "ntrip-Secret");
    text(p.NTRIP.CasterMountpoint, "MNT1");
    text(p.DynamicDNS.Password, "dns-Secret");
    // The setting belongs to the class and not to one port, so it is switched off again below for
    // the tests that follow.
    CGPSSerial::SetTraceSetting(1);
    {
        Driver d(&b.config);
        d.Port().SetTracePath(dir.file(QStringLiteral("TraceGNSS.txt")));
        ASSERT_TRUE(b.session(d));
        modemScript(d, {cellular(4)});
        d.StartDataLink(3, 0, 0, 0, 0, 0);
        // Three uses in turn, because no single one sends all the passwords: first the NTRIP
        // server, then dynamic DNS, then the NTRIP client with the mountpoint.
        p.Mobile.Mode = 256;
        d.StartDataLink(3, 0, 0, 0, 0, 0);
        p.Mobile.Mode = 16;
        d.ConnectNtripViaReceiver("MNT1", 0, 1);
        d.Port().Close();
    }
    CGPSSerial::SetTraceSetting(0);
    const QByteArray trace = dir.read(QStringLiteral("TraceGNSS.txt"));
    // The commands must be in the trace, or the search for the passwords would pass on an empty
    // file.
    EXPECT_TRUE(trace.contains("setCellularPIN"));
    EXPECT_TRUE(trace.contains("setNTRIPSettings, NTR1, Client"));
    EXPECT_TRUE(trace.contains("setDynamicDNS"));
    for (const char* secret : {"8642", "gsm-Secret", "ntrip-Secret", "dns-Secret"})
        EXPECT_FALSE(trace.contains(secret)) << secret;
}

struct RadioCase
{
    const char* what;
    int radio;
    // Teaches the simulator its answers. Null leaves the radio silent.
    void (*script)(RadioSim&);
    int mode;
    int instrument;
    int result;
    // Whether the start fills the list of transmit powers. Of the cases below, just the SatelLink
    // radio on instrument 16 expects it.
    bool powersListed;
};

class Pirella2Radio : public ::testing::TestWithParam<RadioCase>
{
};

// The radio reached through BT01 and COM1, and both ports as they were
// afterwards, whether the radio answered or not.
TEST_P(Pirella2Radio, ThroughTheChainedPorts)
{
    const RadioCase& c = GetParam();
    Bench b;
    RadioSim radio;
    if (c.script)
        c.script(radio);
    b.receiver.radioOn(&radio, "COM1", "BT01");
    // The two answers are the port modes before the chaining. They differ from the fallback modes,
    // so restoring them shows that they were really kept.
    b.receiver.reply("getDataInOut, COM1", "DataInOut, COM1, RTCMv3, NMEA\r\n");
    b.receiver.reply("getDataInOut, BT01", "DataInOut, BT01, CMD, QBF\r\n");
    b.instrument(c.instrument);
    structProfileG2& p = b.config.WorkingProfile;
    p.Correction.Mode = 4;
    p.Correction.Port.Baud = 38400;
    p.Radio.Model = c.radio;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    EXPECT_EQ(d.StartDataLink(c.mode, 0, 0, 0, 0, 0), c.result);
    // Both modes are read before either port is changed, since afterwards there would be nothing
    // left to restore. COM1 is put into command mode first, and then the two ports are joined
    // crosswise through DC1 and DC2.
    const Lines open = {"setDaisyChainMode, all, Raw", "getDataInOut, COM1", "getDataInOut, BT01",
                        "setDataInOut, COM1, CMD, QBF+NMEA", "setDataInOut, COM1, DC1, DC2", "setDataInOut, BT01, DC2, DC1"};
    // The line of S ends the pass-through and is sent twice, so that the next commands reach the
    // receiver and not the radio. Then each port gets back the mode that was read.
    const Lines close = {"SSSSSSSSSS", "SSSSSSSSSS", "setDataInOut, BT01, CMD, QBF", "setDataInOut, COM1, RTCMv3, NMEA"};
    // The same lines are expected for the silent radio: ports, RTK mode and streams are restored
    // whatever the radio answered.
    EXPECT_EQ(b.receiver.sent(), kStop + Lines{"setCOMSettings, COM1, baud38400"} + open + close + kRtk + kStart);
    EXPECT_TRUE(b.waitTexts.contains(G2Text(c.mode == 3 ? 15143 : 15144)));
    if (c.script) {
        EXPECT_FALSE(radio.taken().isEmpty());
    }
    EXPECT_EQ(d.m_RadioConfig.GetPowerCount() > 0, c.powersListed);
    // The radio's protocol needs other framing on the port, and replies from the receiver could
    // not be read if it stayed.
    EXPECT_EQ(d.Port().GetFrameMode(), Framing::DollarAt);
    EXPECT_EQ(d.m_AlertFlag.load(), c.result);
}

// The SatelLink radio runs twice with the same answers and differs in the instrument alone, 16 or
// 4, which decides about the power list. The names become part of the test names, so they have to
// be unique and without blanks.
INSTANTIATE_TEST_SUITE_P(
    Models, Pirella2Radio,
    ::testing::Values(RadioCase{"PacificCrest", 2, radiosim::pacificCrestRead, 3, 16, 1, false},
                      RadioCase{"SatelLinkReference", 0x4000000, radiosim::satelLinkRead, 3, 16, 1, true},
                      RadioCase{"SatelLinkRover", 0x4000000, radiosim::satelLinkRead, 3, 4, 1, false},
                      RadioCase{"SilentRadio", 0x2000000, nullptr, 4, 16, 0, false}),
    [](const ::testing::TestParamInfo<RadioCase>& info) { return std::string(info.param.what); });

TEST(Pirella2Link, ChainWithoutKeptModesFallsBack)
{
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    // Unchains without a chaining before it, so no port modes have been read that could be
    // restored.
    EXPECT_EQ(d.ChainRadioPort(0), 1);
    // The fallback makes BT01 a command port again and closes COM1 in both directions.
    EXPECT_EQ(b.receiver.sent(), (Lines{"SSSSSSSSSS", "SSSSSSSSSS", "setDataInOut, BT01, CMD, QBF+NMEA",
                                        "setDataInOut, COM1, none, none"}));
    b.receiver.refuse("setDaisyChainMode, all, Raw");
    EXPECT_EQ(d.ChainRadioPort(1), 0);
    // As many lines as a full chaining sends, although the first was refused: the refusal shows in
    // the result and not in a shorter sequence.
    EXPECT_EQ(b.receiver.sent().size(), 6);
}

} // namespace
