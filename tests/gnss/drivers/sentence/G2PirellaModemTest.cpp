// The Pirella driver's cellular modem behind COM2 against scripted "at*e2",
// G24 and H24 modules that open real sockets: the escape, the dialogues of
// each network mode, the bad answers, values that would break a command,
// the trace, the stop, the restart of a closed server link, and a str2str
// caster reached through the modem.

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>

#include <atomic>
#include <cstring>
#include <functional>

#include "gnss/core/G2Texts.h"
#include "support/FakeCaster.h"
#include "support/Rtklib.h"
#include "support/Str2StrPeer.h"
#include "support/TestSupport.h"
#include "PirellaBench.h"
#include "PirellaFeed.h"
#include "support/QbfBlockBuilder.h"

namespace {

using namespace pirellabench;

// The model decides which command set the driver speaks to the modem: the cases pair the first
// with at*e2 dialogues and the second with at+mip ones.
constexpr std::uint32_t kE2Model = 0x10001, kMipModel = 0x40000002;

// Fills the log-in data of all the modes at once, with a different user and password for each, so
// that a sent command shows which one was taken. It overwrites its fields, so a test that wants
// another value (Message 4, an empty PIN) has to set it after this call.
void modemProfile(structProfileG2& p, int mobileMode, int port)
{
    p.Correction.Mode = 8;
    p.Correction.Port.Port = 1;
    p.Correction.Message = 2;
    p.Mobile.Mode = mobileMode;
    std::strcpy(p.Mobile.GSM.PIN, "4711");
    std::strcpy(p.Mobile.GSM.APN, "apn.example");
    std::strcpy(p.Mobile.GSM.Username, "gsmuser");
    std::strcpy(p.Mobile.GSM.Password, "Gp4ss");
    // The three server entries get the same address and, below, the same port: whichever one
    // mobileMode makes the driver read, it ends at the test's one server.
    for (char* host : {p.Network.IPAddress, p.NTRIP.IPAddress, p.NetServer.IPAddress})
        std::strcpy(host, "127.0.0.1");
    p.Network.Port = p.NTRIP.Port = p.NetServer.Port = std::uint16_t(port);
    std::strcpy(p.Network.Username, "netuser");
    std::strcpy(p.Network.Password, "Np4ss");
    std::strcpy(p.NTRIP.Username, "ntripuser");
    std::strcpy(p.NTRIP.Password, "Cp4ss");
    std::strcpy(p.NTRIP.CasterMountpoint, "MNT");
    std::strcpy(p.NetServer.BaseID, "BASE7");
}

// A TCP server that keeps what its clients send; a caster's request is
// let in.
struct Server
{
    // Declared before tcp, whose handler writes to it: members are destroyed in reverse order, so
    // the sink outlives the server.
    ByteSink got;
    // The loop ends with the first read that brings nothing within its 3000 wait. Log-in lines are
    // kept without an answer; a chunk that starts with "GET /" is kept and answered too, which
    // lets one server play both the plain network peer and the caster.
    FakeCaster tcp{[this](FakeCaster::Link& k, const QByteArray&) {
                       for (QByteArray more = k.ReadSome(3000); !more.isEmpty(); more = k.ReadSome(3000)) {
                           got.Append(more);
                           if (more.startsWith("GET /"))
                               k.Send("ICY 200 OK\r\n");
                       }
                   },
                   0};
};

QByteArray host(int port)
{
    return "\"127.0.0.1\"," + QByteArray::number(port);
}

const Lines kMipEscape = {"+++", "ate0"};
const Lines kE2Escape = {"+++", "ate0"};

// A round is "+++" and "ate0" with two pauses of 1000. A modem that takes the first round
// therefore sees 2 commands, and one that answers ERROR throughout sees 5 rounds: 10 commands and
// 10 pauses, then EscapeModem returns 0.
TEST(PirellaModem, EscapeStopsAtTheFirstAcceptedRoundOrGivesUpAfterFive)
{
    struct Case
    {
        const char* what;
        std::uint32_t model;
        // Put into m_ModemKind by hand, as no dialogue runs here that would find the module's
        // kind. The expected list goes by it as well: 1 takes the at*e2 escape, other values the
        // at+mip one.
        int kind;
        QByteArray ate0; // the modem's answer; empty: its own "OK"
        int result;
        int rounds;
    };
    const Case cases[] = {
        {"at*e2, first round", kE2Model, 1, {}, 1, 1},
        {"at+mip, first round", kMipModel, 0, {}, 1, 1},
        {"at*e2, never", kE2Model, 1, "ERROR", 0, 5},
        {"at+mip, never", kMipModel, 4, "ERROR", 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b(c.model);
        ModemSim& modem = b.receiver.modemOnCom2(ModemSim::H24);
        if (!c.ate0.isEmpty())
            modem.answer("ate0", c.ate0);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        // EscapeModem is called directly here, so the test chains the modem's port before it and
        // gives it back afterwards; both calls must return 1.
        ASSERT_EQ(d.ChainModemPort(1), 1);
        d.m_ModemKind = c.kind;
        // Drops the pauses recorded so far, so that the list compared below holds those of the
        // escape alone.
        d.pauses.clear();
        EXPECT_EQ(d.EscapeModem(), c.result);
        Lines expected;
        QList<int> pauses;
        for (int r = 0; r < c.rounds; ++r) {
            expected += c.kind == 1 ? kE2Escape : kMipEscape;
            pauses += {1000, 1000};
        }
        EXPECT_EQ(modem.commands(), expected);
        EXPECT_EQ(d.pauses, pauses);
        ASSERT_EQ(d.ChainModemPort(0), 1);
    }
}

// One link start as a network client. The expected dialogue is a function, not a list, because the
// open command at its end carries the server's port, which is known only once the server runs.
struct DialCase
{
    const char* what;
    std::uint32_t model;
    ModemSim::Kind kind;
    int mobileMode;
    int nmea;
    bool fix;
    std::function<Lines(int port)> dialogue;
};

// Compares the whole command list of each module, so an extra, missing or swapped command fails,
// and then the bytes that reach the server: a position if one is due, followed by the same log-in
// line twice.
TEST(PirellaModem, NetworkClientDialoguesLogInTwice)
{
    const DialCase cases[] = {
        {"at*e2, a fix but no position asked for", kE2Model, ModemSim::E2, 4, 0, true,
         [](int port) {
             // This module gets the PIN straight away, without a question about the SIM. The
             // wireless link is closed and set up first; the socket is opened by the last command.
             return kE2Escape + Lines{"at+cpin=\"4711\"", "at*e2est=2", "at*e2ips=2,8,2,1020,1,64", "at*e2ipa=0,1",
                                      "at+cgdcont=1,\"ipv4\",\"apn.example\"",
                                      "at*enad=1,\"GPRS 1\",\"gsmuser\",\"Gp4ss\",1", "at+csq", "at*e2ipa=1,1",
                                      "at*e2ipc", "at*e2ipo=1," + host(port)};
         }},
        {"G24 with the position", kMipModel, ModemSim::G24, 4, 1, true,
         [](int port) {
             // An old socket and an old call are closed before the PIN goes out. User name and
             // password travel inside at+mipcall, the user first.
             return kMipEscape + Lines{"ati7",
                                       "at+mipclose=1",
                                       "at+mipcall=0",
                                       "at+cpin=\"4711\"",
                                       "at+csq",
                                       "at+mipcall=1,\"apn.example\",\"gsmuser\",\"Gp4ss\"",
                                       "at+mipclose=1",
                                       "at+mipodm=1,0," + host(port) + ",0"};
         }},
        {"H24 without a fix", kMipModel, ModemSim::H24, 4, 1, false,
         [](int port) {
             // The SIM is asked before a PIN is sent; this one is ready, so no at+cpin= follows.
             // The log-in has a command of its own, at+mpauth, which takes the password before the
             // user name, the reverse of the G24's order.
             return kMipEscape + Lines{"ati7",
                                       "at+mipcall=1,0",
                                       "at+cpin?",
                                       "at+csq",
                                       "at+mpauth=1,1,\"Gp4ss\",\"gsmuser\"",
                                       "at+cgdcont=1,\"IP\",\"apn.example\"",
                                       "at+mipcall=1,1,1",
                                       "at+mipclose=1",
                                       "at+mipopen=1,1,8001," + host(port) + ",0,1,0"};
         }},
    };
    for (const DialCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared ahead of the bench, so it is destroyed after the bench and its modem, which
        // holds a connection to it.
        Server server;
        Bench b(c.model);
        ModemSim& modem = b.receiver.modemOnCom2(c.kind);
        modemProfile(b.config.WorkingProfile, c.mobileMode, server.tcp.Port());
        b.config.WorkingProfile.Network.NMEA = c.nmea;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        if (c.fix) {
            // An RTK fix at 47.25 N 8.5 E, published at the end of its epoch.
            b.receiver.rx.send(qbftest::Block(4007, 96)
                                   .time(345600500, 2000)
                                   .u1(14, 4)
                                   .f8(16, 47.25 / 57.295779513082195)
                                   .f8(24, 8.5 / 57.295779513082195)
                                   .f8(32, 512.25)
                                   .bytes() +
                               qbftest::Block(5921, 14).bytes());
            // The reader publishes the position on its own time, so the test polls for it.
            // Starting the link earlier could find no position, and the sentence expected below
            // would be missing.
            ASSERT_TRUE(qvtest::WaitUntil([&] {
                G2Data data;
                return d.GetData(data) == 1 && data.m_Position.m_SolutionType != G2SolNone;
            }));
        }
        EXPECT_EQ(d.StartDataLink(0, 0, 0, 0, 0, 0), 1);
        // The call returns after the whole dialogue, so the list is complete here and can be
        // compared without waiting.
        EXPECT_EQ(modem.commands(), c.dialogue(server.tcp.Port()));
        EXPECT_TRUE(b.errors.isEmpty()) << b.errors.join(u'|').toStdString();
        // The checksum is appended in place, so uid is the finished line and its size can be used
        // in the byte count below.
        QByteArray uid = "$GPUID,netuser,Np4ss";
        G2BaseHelpers::AppendNmeaChecksum(uid);
        // The position goes up only when asked for and known.
        QByteArray gga;
        // Only the G24 row meets both conditions. The at*e2 row has a fix but does not ask for the
        // position, and the H24 row asks but has no fix; for these gga stays empty and the log-in
        // must come first.
        if (c.fix && c.nmea == 1) {
            ASSERT_TRUE(server.got.WaitFor(1, 5000));
            ASSERT_TRUE(qvtest::WaitUntil([&] { return server.got.Data().contains("\r\n"); }));
            // The sentence holds a time and cannot be written down as a fixed text, so it is cut
            // from the received data up to and including its line end, and its fields are checked
            // one by one.
            gga = server.got.Data().left(server.got.Data().indexOf("\r\n") + 2);
            EXPECT_TRUE(gga.startsWith("$GPGGA,")) << gga.constData();
            // NMEA writes degrees and minutes together: 47.25 degrees is 47 degrees 15 minutes, so
            // 4715, and 8.5 degrees is 8 degrees 30 minutes, so 00830. The 4 after the hemisphere
            // is the quality of a fixed RTK solution.
            EXPECT_TRUE(gga.contains(",4715.00000000,N,00830.00000000,E,4,")) << gga.constData();
        }
        // Waits for the full count of bytes first; the comparison after it would otherwise race
        // with the second log-in line.
        ASSERT_TRUE(server.got.WaitFor(gga.size() + 2 * uid.size(), 5000));
        EXPECT_EQ(server.got.Data(), gga + uid + uid);
        const Lines sent = b.receiver.sent();
        // The periodic output follows the setting alone: the H24 row has it switched on although
        // there was no fix to send at the start.
        EXPECT_EQ(sent.contains("setNMEAOutput, Stream8, COM2, GGA, sec5"), c.nmea == 1);
        EXPECT_EQ(d.m_AlertFlag.load(), 1);
        // The address comes from the simulated at+mip modules; for at*e2 none is checked.
        if (c.kind != ModemSim::E2)
            EXPECT_EQ(d.m_Working.m_Correction.m_NetAddress, QLatin1String("10.64.7.9"));
    }
}

// The expected bytes come from the request builders of G2Internet, so the test holds the modem's
// path to the same requests, byte for byte, and not to a copy of their text.
TEST(PirellaModem, ServerAndNetServerRequestsGoUpTheOpenedSocket)
{
    struct Case
    {
        const char* what;
        int mobileMode;
        int role;
        QByteArray request;
    };
    QByteArray source, mount;
    G2Internet::BuildServerRequest(1, "MNT", "Cp4ss", source);
    G2Internet::BuildMountpointRequest("BASE7", mount);
    QByteArray netSource;
    G2Internet::BuildServerSourceRequest("BASE7", netSource);
    const Case cases[] = {
        {"NTRIP server", 16, 2, source},
        {"NetServer rover", 64, 1, mount},
        {"NetServer base", 64, 2, netSource},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to outlive the caster, whose handler holds a reference to it.
        ByteSink got;
        FakeCaster caster([&got](FakeCaster::Link& k, const QByteArray& request) {
            got.Append(request);
            k.Send("ICY 200 OK\r\n");
            // Returning from the handler ends the connection, so it stays until the modem closes
            // its side or the wait runs out. The driver thus sees an open link after the answer.
            k.ReadUntilClosed(3000);
        });
        Bench b(kMipModel);
        b.receiver.modemOnCom2(ModemSim::H24);
        modemProfile(b.config.WorkingProfile, c.mobileMode, caster.Port());
        b.config.WorkingProfile.Correction.Message = 4;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(c.role, 0, 47.0, 8.0, 400.0, 3), 1);
        ASSERT_TRUE(got.WaitFor(c.request.size(), 5000));
        EXPECT_EQ(got.Data(), c.request);
        // Zero again after the start, which means that no handshake is left pending once the
        // caster has answered.
        EXPECT_EQ(d.m_NtripServerHandshake.load(), 0);
        if (c.mobileMode == 16)
            EXPECT_TRUE(b.waitTexts.contains(G2Text(92741)));
    }
}

// Both modules get the same profile and the same base role. The H24 opens a listening socket,
// while the G24 start returns 0 with one error text and no socket opened.
TEST(PirellaModem, NetworkServerListensOnlyOnH24)
{
    for (ModemSim::Kind kind : {ModemSim::H24, ModemSim::G24}) {
        SCOPED_TRACE(kind);
        Bench b(kMipModel);
        ModemSim& modem = b.receiver.modemOnCom2(kind);
        modemProfile(b.config.WorkingProfile, 128, 4001);
        b.config.WorkingProfile.Correction.Message = 4;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        const int started = d.StartDataLink(2, 0, 47.0, 8.0, 400.0, 3);
        const Lines commands = modem.commands();
        if (kind == ModemSim::H24) {
            EXPECT_EQ(started, 1);
            EXPECT_EQ(commands.mid(commands.size() - 2),
                      (Lines{"at+mipclose=1", "at+mipopen=1,1,4001,\"0.0.0.0\",0,0,1,0"}));
            // The notice gives the operator the address and port at which a rover can reach this
            // base: the address is the one the modem got from its call.
            EXPECT_EQ(b.notices, QStringList{G2Text(26707).arg(QStringLiteral("10.64.7.9")).arg(4001)});
            EXPECT_EQ(d.m_Working.m_Correction.m_Status, QLatin1String("Waiting for connection"));
            // The base's output port takes the modem's notices.
            EXPECT_TRUE(b.receiver.sent().contains("setDataInOut, COM2, ASCIIIN, CMRv2"));
        } else {
            EXPECT_EQ(started, 0);
            EXPECT_EQ(b.errors, QStringList{G2Text(26656)});
            EXPECT_FALSE(commands.contains("at+mipclose=1") && commands.last().startsWith("at+mipopen"));
            EXPECT_EQ(modem.opened(), 0);
        }
    }
}

// Each row breaks the start at another step. The number of at+csq questions shows how far it came:
// 90 or 60 when the signal never appears, 1 when a later step fails, 0 when the SIM stops it
// before the signal is asked for.
TEST(PirellaModem, BadAnswersFailWithTheirMessage)
{
    struct Case
    {
        const char* what;
        ModemSim::Kind kind;
        std::function<void(ModemSim&, structProfileG2&)> set;
        const char* error; // null: none recorded
        int csqTries;
    };
    const Case cases[] = {
        {"no signal to the end, G24", ModemSim::G24, [](ModemSim& m, structProfileG2&) { m.signal(99); },
         "Unable to obtain signal from service provider.", 90},
        {"no signal to the end, H24", ModemSim::H24, [](ModemSim& m, structProfileG2&) { m.signal(99); },
         "Unable to obtain signal from service provider.", 60},
        {"the call refused", ModemSim::G24,
         [](ModemSim& m, structProfileG2&) { m.answer("at+mipcall=1,\"", "ERROR"); }, "Unable to create wireless link.",
         1},
        {"a SIM that wants a PIN the profile lacks", ModemSim::H24,
         [](ModemSim& m, structProfileG2& p) {
             // The SIM wants a PIN and the profile's is emptied, so there is nothing to send and
             // the start ends ahead of at+csq.
             m.simPin("1234");
             p.Mobile.GSM.PIN[0] = 0;
         },
         "The SIM is not ready with the supplied PIN.", 0},
        {"a SIM that takes the profile's PIN", ModemSim::H24,
         [](ModemSim& m, structProfileG2&) {
             m.simPin("4711");
             // Refusing the open ends the start after the SIM part has passed. This failure
             // records no error text, hence the null in the row.
             m.answer("at+mipopen", "ERROR");
         },
         nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b(kMipModel);
        ModemSim& modem = b.receiver.modemOnCom2(c.kind);
        modemProfile(b.config.WorkingProfile, 4, 4002);
        c.set(modem, b.config.WorkingProfile);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(0, 0, 0, 0, 0, 0), 0);
        if (c.error)
            EXPECT_EQ(b.errors, QStringList{QString::fromLatin1(c.error)});
        else
            EXPECT_TRUE(b.errors.isEmpty());
        const Lines commands = modem.commands();
        EXPECT_EQ(commands.count("at+csq"), c.csqTries);
        // The flag is 1 after a link that stands and must be 0 after one that failed.
        EXPECT_EQ(d.m_AlertFlag.load(), 0);
        if (!c.error) {
            // The PIN went once, after the SIM asked, and the SIM was asked until ready.
            EXPECT_EQ(commands.count("at+cpin=\"4711\""), 1);
            // Two questions: the first learns that the PIN is wanted, the second, after
            // at+cpin="4711", that the SIM is ready.
            EXPECT_EQ(commands.count("at+cpin?"), 2);
        }
        // A failed link switches the device behind the controller off again.
        const Lines sent = b.receiver.sent();
        EXPECT_EQ(sent.count("#PSPO,0"), 1);
        EXPECT_EQ(sent.count("#PSPO,1"), 1);
    }
}

// The kind is read from the answer to ati7. After six answers without a known name the start gives
// up, before it asks for the signal, and m_ModemKind stays 0.
TEST(PirellaModem, ModuleTheAnswerDoesNotNameFailsAndKeepsTheKind)
{
    Bench b(kMipModel);
    ModemSim& modem = b.receiver.modemOnCom2(ModemSim::Unnamed);
    modemProfile(b.config.WorkingProfile, 4, 4003);
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StartDataLink(0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(d.m_ModemKind, 0);
    EXPECT_EQ(modem.commands().count("ati7"), 6);
    EXPECT_FALSE(modem.commands().contains("at+csq"));
    // With no kind every later modem dialogue fails, without a word to the modem.
    const int before = int(modem.commands().size());
    // Kind 0 on an at+mip model stops both calls at once; the unchanged command count proves that
    // not even an escape was sent.
    EXPECT_EQ(d.GetNtripSourcetableViaReceiver(1), 0);
    EXPECT_EQ(d.ConnectNtripViaReceiver("MNT", 0, 0), 0);
    EXPECT_EQ(modem.commands().size(), before);
}

// These values go into quoted commands or request lines. A quote would end its string early and a
// line end would start a new command: the APN in the second row would have the modem run
// at+cfun=0. The check comes before anything is sent, so neither the receiver nor the modem hears
// a word.
TEST(PirellaModem, ValuesThatWouldBreakACommandSendNothing)
{
    struct Case
    {
        const char* what;
        int mobileMode;
        std::function<void(structProfileG2&)> set;
        // The text expected in the error list: 93161 for the mountpoint and the base id, 93160 for
        // the other values.
        int textId;
    };
    const Case cases[] = {
        {"a quote in the PIN", 4, [](structProfileG2& p) { std::strcpy(p.Mobile.GSM.PIN, "47\"11"); }, 93160},
        {"a line end in the APN", 4, [](structProfileG2& p) { std::strcpy(p.Mobile.GSM.APN, "apn\r\nat+cfun=0"); },
         93160},
        {"a tab in the password", 4, [](structProfileG2& p) { std::strcpy(p.Mobile.GSM.Password, "Gp\t4ss"); }, 93160},
        {"a blank in the server's address", 4, [](structProfileG2& p) { std::strcpy(p.Network.IPAddress, "1.2.3.4 x"); },
         93160},
        {"a line end in the log-in", 4, [](structProfileG2& p) { std::strcpy(p.Network.Password, "a\nb"); }, 93160},
        {"a blank in the mountpoint", 16, [](structProfileG2& p) { std::strcpy(p.NTRIP.CasterMountpoint, "M NT"); },
         93161},
        {"a line end in the caster password", 16, [](structProfileG2& p) { std::strcpy(p.NTRIP.Password, "x\r\nGET"); },
         93160},
        {"a quote in the base id", 64, [](structProfileG2& p) { std::strcpy(p.NetServer.BaseID, "B\"7"); }, 93161},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b(kMipModel);
        ModemSim& modem = b.receiver.modemOnCom2(ModemSim::H24);
        modemProfile(b.config.WorkingProfile, c.mobileMode, 4004);
        c.set(b.config.WorkingProfile);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(0, 0, 0, 0, 0, 0), 0);
        EXPECT_TRUE(b.receiver.sent().isEmpty());
        EXPECT_TRUE(modem.commands().isEmpty());
        ASSERT_EQ(b.errors.size(), 1);
        // The recorded error has its placeholders filled in, so just the fixed start is compared:
        // the part ahead of the first percent sign, ten characters at most.
        EXPECT_TRUE(b.errors[0].startsWith(G2Text(c.textId).section(u'%', 0, 0).left(10))) << b.errors[0].toStdString();
    }
    // Through the receiver: the mountpoint of a caster connection.
    Bench b(kMipModel);
    ModemSim& modem = b.receiver.modemOnCom2(ModemSim::H24);
    modemProfile(b.config.WorkingProfile, 4, 4004);
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // Set by hand, since no link start has found the module here. With kind 0 the call would
    // return 0 for that reason, and the mountpoint would not be tested.
    d.m_ModemKind = 4;
    // An empty mountpoint is refused like the broken ones.
    for (const char* mount : {"MN T", "MN\r\nT", "MN\"T", ""})
        EXPECT_EQ(d.ConnectNtripViaReceiver(mount, 0, 1), 0) << mount;
    EXPECT_TRUE(modem.commands().isEmpty());
}

// Runs a log-in and a caster request with the trace on, then looks for each secret in the file.
// The commands themselves must still be there, so that the trace stays of use.
TEST(PirellaModem, TheTraceHoldsNoSecret)
{
    Server server;
    Bench b(kMipModel);
    b.receiver.modemOnCom2(ModemSim::H24);
    modemProfile(b.config.WorkingProfile, 4, server.tcp.Port());
    b.config.WorkingProfile.Mobile.GSM.PIN[0] = 0;
    qvtest::TempFolder dir;
    // The setting belongs to the class and not to one port, so it is put back to 0 below; tests
    // that run later would otherwise write traces too.
    CGPSSerial::SetTraceSetting(1);
    {
        // The inner scope closes the port and ends the driver before the file is read, so the
        // trace is complete by then.
        Driver d(&b.config);
        d.Port().SetTracePath(dir.file(QStringLiteral("TraceGNSS.txt")));
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(0, 0, 0, 0, 0, 0), 1);
        // Part of the second log-in may still be on its way when the start returns; the caster
        // request should not begin before the log-in has reached the server.
        ASSERT_TRUE(server.got.WaitFor(40, 5000));
        // A caster connection through the modem: its Authorization line.
        EXPECT_EQ(d.ConnectNtripViaReceiver("MNT", 0, 0), 1);
        d.Port().Close();
    }
    CGPSSerial::SetTraceSetting(0);
    const QByteArray trace = dir.read(QStringLiteral("TraceGNSS.txt"));
    // These two guard the loop below: an empty or missing trace holds no secret either and would
    // pass it.
    EXPECT_TRUE(trace.contains("at+mpauth")) << trace.left(400).constData();
    EXPECT_TRUE(trace.contains("GET /MNT")) << trace.left(400).constData();
    // Basic authorization sends user and password joined by a colon in Base64, so a search for the
    // plain password would not find it in the request.
    const QByteArray basic = QByteArray("ntripuser:Cp4ss").toBase64();
    for (const QByteArray& secret : {QByteArray("Gp4ss"), QByteArray("Np4ss"), QByteArray("apn.example"), basic,
                                     QByteArray("$GPUID")})
        EXPECT_FALSE(trace.contains(secret)) << secret.constData();
    // The peer still got the log-in in clear: its protocol wants it so.
    EXPECT_TRUE(server.got.Data().contains("$GPUID,netuser,Np4ss"));
}

// A stop has to leave data mode before the modem can take a command: hence the escape, then the
// close command of the module's own set.
TEST(PirellaModem, StopClosesTheModemsConnection)
{
    struct Case
    {
        std::uint32_t model;
        ModemSim::Kind kind;
        QByteArray close;
    };
    for (const Case& c : {Case{kE2Model, ModemSim::E2, "at*e2ipc"}, Case{kMipModel, ModemSim::H24, "at+mipclose=1"}}) {
        SCOPED_TRACE(c.close.constData());
        Server server;
        Bench b(c.model);
        ModemSim& modem = b.receiver.modemOnCom2(c.kind);
        modemProfile(b.config.WorkingProfile, 4, server.tcp.Port());
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        ASSERT_EQ(d.StartDataLink(0, 0, 0, 0, 0, 0), 1);
        // Marks the end of the start's dialogue, so that mid() below returns the commands of the
        // stop alone.
        const qsizetype dialled = modem.commands().size();
        // Reading the list empties it. Without this call the first entry checked below would be
        // one of the start's commands.
        b.receiver.sent();
        EXPECT_EQ(d.StopDataLink(), 1);
        EXPECT_EQ(modem.commands().mid(dialled), (Lines{"+++", "ate0", c.close}));
        const Lines sent = b.receiver.sent();
        ASSERT_FALSE(sent.isEmpty());
        // The position output on the modem's port goes off first of the receiver commands; the
        // escape and the close then need not share the line with GGA sentences.
        EXPECT_EQ(sent.first(), "setNMEAOutput, Stream8, none, none, off");
        EXPECT_EQ(sent.count("#PSPO,0"), 1);
        EXPECT_TRUE(b.waitTexts.contains(QStringLiteral("Closing mobile connection")));
        EXPECT_EQ(d.m_Working.m_Correction.m_Status, QLatin1String("Disconnected"));
        // Once down, a second stop leaves the modem alone.
        const qsizetype stopped = modem.commands().size();
        d.StopDataLink();
        EXPECT_EQ(modem.commands().size(), stopped);
    }
}

// The caster sends its header and one full STR record, then hangs up without the closing line of a
// table. That one record must not be kept: the call returns 0 and the count is 0.
TEST(PirellaModem, ACasterClosingMidTableLeavesNoHalfTable)
{
    FakeCaster caster([](FakeCaster::Link& k, const QByteArray&) {
        k.Send("SOURCETABLE 200 OK\r\nContent-Type: text/plain\r\n\r\n"
               "STR;MNT1;Zurich;RTCM 3.2;1004(1);2;GPS;NET;CHE;47.40;8.51;0;0;rx;none;B;N;9600;\r\n");
    });
    Bench b(kMipModel);
    ModemSim& modem = b.receiver.modemOnCom2(ModemSim::H24);
    modemProfile(b.config.WorkingProfile, 4, caster.Port());
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    d.m_ModemKind = 4;
    d.m_SourcetableWait = 1; // the table never ends: its wait is waited out
    EXPECT_EQ(d.GetNtripSourcetableViaReceiver(1), 0);
    EXPECT_EQ(modem.opened(), 1);
    // The root path asks for the source table; a mountpoint would stand in its place for a stream.
    EXPECT_EQ(caster.Requests().value(0).left(14), QByteArray("GET / HTTP/1.0"));
    EXPECT_EQ(d.m_Sourcetable.GetCount(), 0);
    EXPECT_EQ(d.m_NtripServerHandshake.load(), 0);
    // The output runs again whatever became of the table.
    const Lines sent = b.receiver.sent();
    EXPECT_EQ(sent.mid(sent.size() - 4), kStart);
}

// ------------------------------------------------------------------ restart

// A driver whose restart runs the real reconnect, on the fake clock.
class RestartDriver : public Driver
{
public:
    using Driver::Driver;
    // Called here, while RestartLink below and its members still exist. Once the base destructor
    // runs, a virtual call no longer reaches this class, and beforeRestart is already gone.
    ~RestartDriver() override { Shutdown(); }
    // Stays -1 until a restart has ended. It is a plain int written on the restart thread, so read
    // it after WaitForRestart.
    int restartResult = -1;
    // Runs on the restart thread before the reconnect.
    std::function<void()> beforeRestart;

protected:
    int RestartLink() override
    {
        if (beforeRestart)
            beforeRestart();
        const int r = Driver::RestartLink();
        restartResult = r;
        return r;
    }
};

// A base whose H24 listens on port for its rover; the link role is set
// before the reader runs, as the restart on its thread reads it.
bool listening(Bench& b, RestartDriver& d, int port)
{
    modemProfile(b.config.WorkingProfile, 128, port);
    b.config.WorkingProfile.Correction.Message = 4;
    d.m_DataLinkAction = 2;
    // The port must be open before the start, and && keeps that order. The result is true only
    // when the start itself returned 1.
    return b.open(d) && d.StartDataLink(2, 0, 47.0, 8.0, 400.0, 3) == 1;
}

// The modem's notice comes in as a receiver block that carries text. It names socket 1, the one
// that at+mipopen=1 opened.
QByteArray closedNotice()
{
    return qbftest::Block(4075, 96).u2(18, 14).text(80, "+MIPSTAT: 1,0\r\n");
}

// The restart of a listening link is shorter than a first start: escape, ati7 and a new open, with
// no at+mipcall and no SIM question.
TEST(PirellaModemRestart, AClosedServerLinkListensAgainKeepingItsAddress)
{
    Bench b(kMipModel);
    ModemSim& modem = b.receiver.modemOnCom2(ModemSim::H24);
    RestartDriver d(&b.config);
    ASSERT_TRUE(listening(b, d, 4005));
    const qsizetype dialled = modem.commands().size();
    b.notices.clear();
    // Two notices of the same closed link: one restart.
    b.receiver.rx.send(closedNotice() + closedNotice());
    // The reader thread starts the restart once it has parsed the notice, so the test waits for
    // the count before it joins. WaitForRestart called too early would find no restart to wait
    // for.
    ASSERT_TRUE(qvtest::WaitUntil([&] { return d.RestartsStarted() >= 1; }, 10000));
    d.WaitForRestart();
    EXPECT_EQ(d.RestartsStarted(), 1);
    EXPECT_EQ(d.restartResult, 1);
    // The call and the SIM are kept; the socket listens again at once.
    EXPECT_EQ(modem.commands().mid(dialled),
              (Lines{"+++", "ate0", "ati7", "at+mipopen=1,1,4005,\"0.0.0.0\",0,0,1,0"}));
    // The operator is not told the address a second time, as it has not changed.
    EXPECT_TRUE(b.notices.isEmpty());
    EXPECT_EQ(d.m_RestartingLink.load(), 0);
    EXPECT_EQ(d.m_Working.m_Correction.m_NetAddress, QLatin1String("10.64.7.9"));
    EXPECT_EQ(d.m_Working.m_Correction.m_NetPort, 4005);
    EXPECT_EQ(d.m_AlertFlag.load(), 1);
}

// A notice read while the caller waits for the restart must not hold up
// the reader: the restart's own replies come through it.
TEST(PirellaModemRestart, ANoticeWhileTheCallerWaitsLeavesTheRestartItsReplies)
{
    Bench b(kMipModel);
    ModemSim& modem = b.receiver.modemOnCom2(ModemSim::H24);
    RestartDriver d(&b.config);
    std::atomic<bool> waiting{false};
    // Set before the reader runs, which starts the restart thread.
    d.beforeRestart = [&] {
        // Holds the restart until the test is about to wait for it, then sends the second notice.
        // The reader thus meets that notice with one restart running and a caller waiting; if it
        // waited as well, the replies to the escape would never be read.
        qvtest::WaitUntil([&] { return waiting.load(); }, 10000);
        b.receiver.rx.send(closedNotice());
    };
    ASSERT_TRUE(listening(b, d, 4008));
    const qsizetype dialled = modem.commands().size();
    b.receiver.rx.send(closedNotice());
    ASSERT_TRUE(qvtest::WaitUntil([&] { return d.RestartsStarted() >= 1; }, 10000));
    // Set right before the wait, since this releases the restart thread from its hook.
    waiting = true;
    d.WaitForRestart();
    EXPECT_EQ(d.restartResult, 1);
    // The second notice fell into a running restart and started no other.
    EXPECT_EQ(d.RestartsStarted(), 1);
    EXPECT_EQ(modem.commands().mid(dialled),
              (Lines{"+++", "ate0", "ati7", "at+mipopen=1,1,4008,\"0.0.0.0\",0,0,1,0"}));
    EXPECT_EQ(d.m_AlertFlag.load(), 1);
}

TEST(PirellaModemRestart, AFailedRestartSaysSoAndReportsFailure)
{
    Bench b(kMipModel);
    ModemSim& modem = b.receiver.modemOnCom2(ModemSim::H24);
    RestartDriver d(&b.config);
    ASSERT_TRUE(listening(b, d, 4006));
    // Scripted after the first start has succeeded, so that the refusal hits the restart's open
    // alone.
    modem.answer("at+mipopen", "ERROR");
    b.receiver.rx.send(closedNotice());
    ASSERT_TRUE(qvtest::WaitUntil([&] { return d.RestartsStarted() >= 1; }, 10000));
    d.WaitForRestart();
    EXPECT_EQ(d.restartResult, 0);
    EXPECT_EQ(d.m_Working.m_Correction.m_Status, QLatin1String("Restart failed"));
    EXPECT_EQ(d.m_AlertFlag.load(), 0);
    // The address outlives the failure; status and flag are what tell that the link is down.
    EXPECT_EQ(d.m_Working.m_Correction.m_NetAddress, QLatin1String("10.64.7.9"));
}

TEST(PirellaModemRestart, TheDriverGoingDuringARestartJoinsIt)
{
    Bench b(kMipModel);
    ModemSim& modem = b.receiver.modemOnCom2(ModemSim::H24);
    modemProfile(b.config.WorkingProfile, 128, 4007);
    // The modem never leaves data mode: the restart keeps trying to escape.
    modem.answer("ate0", "");
    {
        // The driver's own pauses, which its going must cut short.
        G2Pirella d(&b.config);
        // No link is started here: the role and the notice are enough to set off a restart.
        d.m_DataLinkAction = 2;
        ASSERT_TRUE(b.open(d));
        b.receiver.rx.send(closedNotice());
        // The first "+++" shows that the restart is inside its escape, so the end of this scope
        // falls in the middle of it.
        ASSERT_TRUE(qvtest::WaitUntil([&] { return modem.commands().contains("+++"); }, 20000));
        EXPECT_EQ(d.RestartsStarted(), 1);
        EXPECT_EQ(d.m_RestartingLink.load(), 1);
    }
    // Five rounds take twenty seconds; the restart ended long before.
    EXPECT_LT(modem.commands().count("+++"), 5);
}

// The restart's stop of the link held at its output stop until the test
// has fed one block, so that the parser and the restart meet at the working
// data. The hand-over is relaxed on purpose: it orders nothing between the
// two threads, so only the driver's own guard keeps the sanitizer quiet.
class HeldStop : public pirellatest::Feeding<G2Pirella>
{
public:
    using Feeding::Feeding;
    // Lets a held StopOutput go before joining; otherwise a test that failed early would sit out
    // the full wait. The join has to happen here, while the override and the two flags still
    // exist.
    ~HeldStop() override
    {
        fed.store(true, std::memory_order_relaxed);
        WaitForRestart();
    }
    std::atomic<bool> stopping{false};
    std::atomic<bool> fed{false};

protected:
    // Runs on the restart thread. The wait is bounded, so a test that never feeds its block delays
    // the restart but does not hang it.
    int StopOutput() override
    {
        stopping.store(true, std::memory_order_relaxed);
        qvtest::WaitUntil([this] { return fed.load(std::memory_order_relaxed); }, 10000);
        return G2Pirella::StopOutput();
    }
};

TEST(PirellaRestartPublish, TheParserDroppingSystemsWhileTheRestartPublishes)
{
    // No profile: the restart's reconnect fails at once and it stops the
    // link, publishing the working data twice.
    HeldStop d;
    QList<qbftest::Channel> tracked;
    // Twelve satellites with elevations from 9 to 53. Satellite 3 gets 5 + 4 * 3 = 17, which tells
    // it apart from its later entry with 40.
    for (int n = 1; n <= 12; ++n)
        tracked.append({n, 20 * n, 1, 5 + 4 * n, 0, 0x0008});
    d.feed(qbftest::channelStatus(tracked));
    ASSERT_EQ(d.m_Working.m_Satellites.GetCount(G2SysAll), 12);
    // The blocks are fed from the test's own thread, which plays the parser here while the restart
    // runs on another.
    d.feed(closedNotice());
    ASSERT_TRUE(qvtest::WaitUntil([&] { return d.stopping.load(std::memory_order_relaxed); }, 10000));
    // Every entry the restart is about to copy is freed and one comes anew.
    d.feed(qbftest::channelStatus({{3, 90, 1, 40, 0, 0x0008}}));
    d.fed.store(true, std::memory_order_relaxed);
    d.WaitForRestart();
    EXPECT_EQ(d.RestartsStarted(), 1);
    G2Data shown;
    ASSERT_EQ(d.GetData(shown), 1);
    ASSERT_EQ(shown.m_Satellites.GetCount(G2SysAll), 1);
    // 40 is the value of the second channel status; 17 would mean that the published copy still
    // held the entry dropped in between.
    EXPECT_EQ(shown.m_Satellites.GetAt(0)->m_Elevation, 40);
    EXPECT_EQ(shown.m_Correction.m_Status, QLatin1String("Restart failed"));
}

// ------------------------------------------------------- a caster as the peer

// A str2str caster reached through the modem: its source table equals the
// controller's own fetch, a wrong password is refused (the caster's answer
// releases nothing: the request waits its 20 s), and the file it serves
// reaches the receiver unchanged.
void throughTheModem(ModemSim::Kind kind, bool wrongPassword)
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/GMSD7_20121014.rtcm3")));
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty() || !f.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "str2str or the shared receiver logs are missing";
    const QByteArray file = f.readAll();
    {
        Bench b(kind == ModemSim::E2 ? kE2Model : kMipModel);
        ModemSim& modem = b.receiver.modemOnCom2(kind);
        FakeCaster input(str2str::feeder(file, modem.toReceiver), 0);
        // Used just to find a free port: it is given one by the system, then stopped so that
        // str2str can listen there.
        FakeCaster probe([](FakeCaster::Link&, const QByteArray&) {});
        const int casterPort = probe.Port();
        probe.Stop();
        str2str::Peer caster(QStringLiteral("str2str"),
                             str2str::casterArgs(input.Port(), casterPort, QStringLiteral("ntripuser"),
                                                 QStringLiteral("Cp4ss"), QStringLiteral("MNT")));
        ASSERT_TRUE(caster.Running());
        G2DataNTRIPSourcetable own;
        // Fetched without the modem, as the reference for the table that comes through it.
        ASSERT_EQ(str2str::FetchTable(casterPort, &own), 1);

        modemProfile(b.config.WorkingProfile, 4, casterPort);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        // No link start has found the module, so its kind is set to fit the simulated one; the
        // at*e2 set is chosen by the model, and 0 will do.
        d.m_ModemKind = kind == ModemSim::E2 ? 0 : kind == ModemSim::G24 ? 2 : 4;
        ASSERT_EQ(d.GetNtripSourcetableViaReceiver(1), 1);
        EXPECT_EQ(str2str::TableDifferences(d.m_Sourcetable, own), QStringList());
        EXPECT_GT(d.m_Sourcetable.GetCount(), 0);
        // A filled table is not fetched again.
        const qsizetype asked = modem.commands().size();
        EXPECT_EQ(d.GetNtripSourcetableViaReceiver(1), 1);
        EXPECT_EQ(modem.commands().size(), asked);

        if (wrongPassword) {
            // The password is changed in the configuration while the driver is open, so the
            // connect has to read it from there at each call.
            std::strcpy(b.config.WorkingProfile.NTRIP.Password, "wrong");
            EXPECT_EQ(d.ConnectNtripViaReceiver("MNT", 0, 0), 0);
            // The position output must not be switched on for a caster that refused the log-in.
            EXPECT_FALSE(b.receiver.sent().contains("setNMEAOutput, Stream8, COM2, GGA, sec5"));
        }
        std::strcpy(b.config.WorkingProfile.NTRIP.Password, "Cp4ss");
        // The last argument asks for the position to be sent to the caster, which the GGA output
        // checked next confirms.
        ASSERT_EQ(d.ConnectNtripViaReceiver("MNT", 0, 1), 1);
        EXPECT_TRUE(b.receiver.sent().contains("setNMEAOutput, Stream8, COM2, GGA, sec5"));
        // One byte more than the file: at least one probe byte P comes ahead of it. How many there
        // are depends on timing, so their number is taken from the surplus, and all that follows
        // must equal the file.
        ASSERT_TRUE(modem.toReceiver.WaitFor(file.size() + 1, 30000));
        const QByteArray got = modem.toReceiver.Data();
        const qsizetype probes = got.size() - file.size();
        EXPECT_EQ(got.left(probes), QByteArray(probes, 'P'));
        EXPECT_EQ(got.mid(probes), file);
        // An extra check where convbin is installed: it has to find the same message types in the
        // received stream as in the file. The first expectation keeps two empty results from
        // passing as equal.
        if (!QStandardPaths::findExecutable(QStringLiteral("convbin")).isEmpty()) {
            const QMap<int, int> fromFile = rtklib::convbinTypes(file, QStringLiteral("rtcm3"));
            EXPECT_FALSE(fromFile.isEmpty());
            EXPECT_EQ(rtklib::convbinTypes(got.mid(probes), QStringLiteral("rtcm3")), fromFile);
        }
        // The modem lets go of its connection before the caster and its feeder are destroyed.
        modem.hangUp();
    }
}

// Peer cases: they start str2str, so they stay out of the thread-sanitizer run.
TEST(PirellaModemPeer, AtE2ModuleFetchesTheTableAndRelaysTheStream)
{
    throughTheModem(ModemSim::E2, false);
}

TEST(PirellaModemPeer, G24ModuleFetchesTheTableAndRelaysTheStream)
{
    throughTheModem(ModemSim::G24, false);
}

TEST(PirellaModemPeer, H24ModuleIsRefusedAWrongPasswordAndStreamsWithTheRightOne)
{
    // True adds the refused log-in ahead of the good one, and with it the 20 s that the request
    // waits.
    throughTheModem(ModemSim::H24, true);
}

} // namespace

namespace {

// No modem is set up here: the same two driver calls go over the controller's own internet link,
// and the caster's data reaches the receiver through the driver.
TEST(PirellaModemPeer, TheControllersInternetLinkServesTheTableAndTheCaster)
{
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty())
        GTEST_SKIP() << "str2str (rtklib) is not installed";
    str2str::ServingCaster caster;
    ASSERT_TRUE(caster.Running());
    G2DataNTRIPSourcetable own;
    ASSERT_EQ(caster.FetchOwn(&own), 1);
    Bench b;
    str2str::UseCaster(b.config.WorkingProfile, caster.Port());
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.GetNtripSourcetableViaReceiver(1), 1);
    EXPECT_EQ(str2str::TableDifferences(d.m_Sourcetable, own), QStringList());
    // As the link start leaves it: corrections go through the driver.
    G2Internet& net = d.Internet();
    // net keeps a plain pointer to the driver, so the link has to be disconnected before d goes
    // out of scope.
    net.Driver = &d;
    net.ForwardMode = 2;
    d.m_CorrectionPortName = "COM2";
    // The caster may still be starting, so the connect is handed over as a function for the helper
    // to run.
    EXPECT_EQ(str2str::StartWhileCasterStarts(net, [&] { return d.ConnectNtripViaReceiver("MNT", 0, 1); }), 1);
    ASSERT_EQ(net.GetCasterCount(), 1);
    const G2InternetNTRIPClient* c = net.GetCaster(0);
    EXPECT_EQ(c->Mountpoint, "MNT");
    EXPECT_EQ(c->User, "user");
    EXPECT_EQ(c->SendGga, 1);
    EXPECT_EQ(c->AuthType, 1);
    EXPECT_EQ(c->Retries, 3);
    // The rover takes the caster's RTCM 3 and the position output runs again.
    const Lines sent = b.receiver.sent();
    // The port in this command is the one put into m_CorrectionPortName above.
    EXPECT_TRUE(sent.contains("setDataInOut, COM2, RTCMv3, QBF+NMEA"));
    EXPECT_EQ(sent.mid(sent.size() - 4), kStart);
    // Ends the link while the driver and the caster it uses both still exist.
    net.Disconnect();
}

} // namespace
