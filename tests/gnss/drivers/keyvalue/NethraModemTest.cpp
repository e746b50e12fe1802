// The "#sic" driver's modem, its source table and NTRIP through the receiver
// or the controller, against a scripted receiver and RTKLIB's str2str caster.

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "gnss/core/G2Texts.h"
#include "NethraLinkBench.h"
#include "support/FakeCaster.h"
#include "support/Rtklib.h"
#include "support/Str2StrPeer.h"
#include "support/TestSupport.h"

using namespace nethralink;

namespace {

// Everything up to the mountpoint field. A plain set-up joins head, tail and code, which leaves
// that field empty, while a connect puts the name between head and tail, as in
// "...|2101|MNT1|rover7:...".
const QByteArray kAllParaHead = "#sic,,set,network.allpara,N47|N47|0|0|MODEGPRS|MODENTRIP|caster.example|2101|";
// NTRIP user and password share one field, joined by ':', and the access point with its own user
// and password follows. The tail ends in a bar, so the set-up code appended to it becomes the last
// field.
const QByteArray kAllParaTail = "|rover7:Pw9secret|internet.example|apnuser|Apn5secret|||OFF||";
// A position sentence with fix quality 4. Tests mix it into modem replies and then expect the
// published solution type to stay G2SolNone, so a driver that took it for an epoch would be
// noticed.
const QByteArray kGga = nethratest::sentence(
    "$GPGGA,123519.00,4807.038,N,01131.000,E,4,08,0.9,100.000,M,47.500,M,1.0,0031");

// Compared as the whole list of errors, so a second message or a changed wording fails the test.
const char* kNoSignal = "Unable to obtain signal from service provider.";
const char* kPartial = "Failed to retrieve complete source table due to firmware issue, displaying partial table.";

// Selects correction mode 8 in the bench's profile. The tests call it before open() and before the
// first modem command.
void modem(Bench& b)
{
    b.profile().Correction.Mode = 8;
}

// A caster's whole answer to a source-table request, asked until it
// answers (str2str may still be starting); empty when it never did.
QByteArray rawSourcetable(int port)
{
    // At most 100 attempts with 100 ms between them. Each attempt takes a new socket, because a
    // socket whose connect failed cannot portably be used to connect again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(std::uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QByteArray answer;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            // The array carries a terminating zero. The "- 1" in the send below keeps that byte
            // out of the request.
            const char request[] = "GET / HTTP/1.0\r\nUser-Agent: NTRIP QvTest/1.0\r\n\r\n";
            if (::send(fd, request, sizeof request - 1, 0) == ssize_t(sizeof request - 1)) {
                // Bounds a read on a silent connection: after five seconds without data recv
                // returns -1 and the loop below ends.
                timeval t{5, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
                char buf[4096];
                // The answer may arrive in pieces, so reading goes on until the caster closes (0)
                // or the read fails or times out (-1).
                for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
                    answer.append(buf, int(n));
            }
        }
        ::close(fd);
        // The end marker tells a whole table from a cut one. A partial answer is dropped and asked
        // for again, since the buffer is new in the next round.
        if (answer.contains("ENDSOURCETABLE"))
            return answer;
        QThread::msleep(100);
    }
    return {};
}

int freePort()
{
    // The fake caster is started just to learn which port it got; its callback does nothing. It
    // has to be stopped before the number is returned, so that str2str can listen there.
    FakeCaster probe([](FakeCaster::Link&, const QByteArray&) {});
    const int port = probe.Port();
    probe.Stop();
    return port;
}

QStringList names(const G2DataNTRIPSourcetable& t)
{
    // Keeps the order of the table, so comparing the result with a list checks order and count as
    // well as the names.
    QStringList out;
    for (int i = 0; i < t.GetCount(); ++i)
        out.append(t.GetAt(i)->m_Mountpoint);
    return out;
}

} // namespace

// ------------------------------------------------------------ modem set-up

TEST(NethraModem, OlderSetsSendTheirListAndTakeTheSignalReport)
{
    // The bench takes the receiver's model number and the command set, here set 1.
    Bench b(0x30004, 1);
    modem(b);
    // The receiver reports no signal first, then a usable one.
    b.fake.rx.script("#sic,,set,device.cur_datalink,network",
                     {"@SIC,,GET,NETWORK.CSQ,OK,99\r\n" + kGga + "\r\n@SIC,,GET,NETWORK.CSQ,OK,21"});
    // Stands for an entry left by an earlier caster. The count of 0 further down shows that the
    // set-up removed it.
    G2DataNTRIPMountpoint old;
    old.m_Mountpoint = QStringLiteral("OLD");
    b.d.m_Sourcetable.AddMountpoint(old);
    ASSERT_TRUE(b.open());
    g_now += 10000;
    // The reply with 99 leaves the data-link command pending and the one with 21 completes it, so
    // a single command is sent although two reports arrive.
    ASSERT_EQ(b.d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
    // The mountpoint field of the list is empty here. The closing query of the system mode is the
    // rover step, which follows only after the modem was set up.
    EXPECT_EQ(b.lines(), (Lines{kAllParaHead + kAllParaTail + "61927316", "#sic,,set,device.cur_datalink,network",
                                "#sic,,get,device.sys_mode"}));
    EXPECT_TRUE(b.box.texts.contains(G2Text(15146)));
    // Every set-up starts with an empty table; the sentence was no epoch.
    EXPECT_EQ(b.d.m_Sourcetable.GetCount(), 0);
    // The reply above carried a sentence with fix quality 4; it must leave the published position
    // without a solution.
    EXPECT_EQ(b.d.published().m_Position.m_SolutionType, G2SolNone);
    EXPECT_EQ(b.d.m_AlertFlag.load(), 1);
}

TEST(NethraModem, TheSetUpCodeIsASetting)
{
    // Checks the value in force while the test has written nothing yet.
    EXPECT_EQ(G2Nethra::ModemSetupCode(), QByteArray("61927316"));
    // Written before the driver is built and started, so the list sent below has to carry the new
    // code as its last field.
    G2Internet::WriteSecretSetting("NethraModemSetupCode", "4242");
    Bench b(0x30004, 1);
    modem(b);
    ASSERT_TRUE(b.open());
    EXPECT_EQ(b.d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(b.lines().value(0), kAllParaHead + kAllParaTail + "4242");
    // The setting is not tied to the bench. Other tests here expect the usual code at the end of
    // the list, so it is put back.
    G2Internet::WriteSecretSetting("NethraModemSetupCode", "61927316");
    EXPECT_EQ(G2Nethra::ModemSetupCode(), QByteArray("61927316"));
}

TEST(NethraModem, NoSignalEndsTheStart)
{
    // Refuses either of the two set-up commands in turn. A refused list does not keep the
    // data-link choice from being sent, and both rounds end with the same single error.
    for (const QByteArray& refused : {QByteArray("#sic,,set,device.cur_datalink,network"),
                                     kAllParaHead + kAllParaTail + "61927316"}) {
        SCOPED_TRACE(refused.constData());
        // A new bench for each round, so that sent lines and errors are counted from zero.
        Bench b(0x30004, 1);
        modem(b);
        b.fake.refuse(refused);
        ASSERT_TRUE(b.open());
        EXPECT_EQ(b.d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
        EXPECT_EQ(b.box.errors, QStringList{QString::fromLatin1(kNoSignal)});
        // Both are sent, no rover step follows.
        EXPECT_EQ(b.lines().size(), 2);
        EXPECT_EQ(b.d.m_AlertFlag.load(), 0);
    }
}

TEST(NethraModem, SignalAndSimRepliesAsATable)
{
    // Each row gives the driver one pending command and one received line, without a receiver in
    // between.
    struct Case
    {
        const char* pending;
        const char* line;
        // What feed() returns: in this table 1 goes with a verdict and 0 leaves the command
        // pending.
        int result;
        // 0 accepts and 1 refuses. 2 is the value the test puts in beforehand, so it means the
        // driver gave no verdict.
        int verdict;
    };
    // A signal report completes the data-link command although it names another key. Strength 0
    // counts as a signal just as 17 does; 99, a missing value or an ERROR status does not. For the
    // SIM only status 1 is accepted among the values tried, and 3, 15 and 2000 are refusals. While
    // network.init is pending, "CONNECT IS DOWN! 2" refuses it and CONNECTING lets the wait go on.
    const Case cases[] = {
        {"#sic,,set,device.cur_datalink,network", "@SIC,,GET,NETWORK.CSQ,OK,17", 1, 0},
        {"#sic,,set,device.cur_datalink,network", "@SIC,,GET,NETWORK.CSQ,OK,0", 1, 0},
        // 99: no signal yet; the wait goes on.
        {"#sic,,set,device.cur_datalink,network", "@SIC,,GET,NETWORK.CSQ,OK,99", 0, 2},
        {"#sic,,set,device.cur_datalink,network", "@SIC,,GET,NETWORK.CSQ,OK,", 0, 2},
        {"#sic,,set,device.cur_datalink,network", "@SIC,,GET,NETWORK.CSQ,ERROR,17", 0, 2},
        {"#sic,,get,network.cellular_net.sim_status", "@SIC,,GET,NETWORK.CELLULAR_NET.SIM_STATUS,OK,1", 1, 0},
        {"#sic,,get,network.cellular_net.sim_status", "@SIC,,GET,NETWORK.CELLULAR_NET.SIM_STATUS,OK,3", 1, 1},
        {"#sic,,get,network.cellular_net.sim_status", "@SIC,,GET,NETWORK.CELLULAR_NET.SIM_STATUS,OK,15", 1, 1},
        {"#sic,,get,network.cellular_net.sim_status", "@SIC,,GET,NETWORK.CELLULAR_NET.SIM_STATUS,OK,2000", 1, 1},
        {"#sic,,set,network.cellular_net.apn,x", "@SIC,,SET,NETWORK.CELLULAR_NET.APN,X,OK", 1, 0},
        {"#sic,,set,network.init", "CONNECT IS DOWN! 2", 1, 1},
        {"#sic,,set,network.init", "@SIC,,GET,NETWORK.STATUS,OK,CONNECTING", 0, 2},
    };
    // The drivers get a pointer to this configuration, so it is declared outside the loop and
    // outlives them.
    CGPSConfig config;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        nethratest::Nethra d(&config);
        // The pending command has to be set before the line is fed, because it decides how the
        // line is judged.
        d.pend(c.pending);
        int verdict = 2;
        EXPECT_EQ(d.feed(c.line, &verdict), c.result);
        EXPECT_EQ(verdict, c.verdict);
    }
}

TEST(NethraModem, SetFiveChecksTheSimAndSetsTheAccessPoint)
{
    Bench b(0x30200, 5);
    modem(b);
    // A zero first character makes the C string empty; the rest of the array does not matter.
    b.profile().Mobile.GSM.Username[0] = 0;
    // The SIM is not ready at the first ask.
    b.fake.rx.script("#sic,,get,network.cellular_net.sim_status",
                     {"@SIC,,GET,NETWORK.CELLULAR_NET.SIM_STATUS,OK,3", "@SIC,,GET,NETWORK.CELLULAR_NET.SIM_STATUS,OK,1"});
    ASSERT_TRUE(b.open());
    g_now += 10000;
    // Status 3 refuses the first SIM query, so the same query is sent once more. Status 1 then
    // lets the access point commands follow, which is why the query stands twice in the expected
    // list.
    ASSERT_EQ(b.d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
    // The empty user name goes as one blank, which the receiver's reader trims.
    const Lines expected = kStopFive +
                           Lines{"#sic,,set,device.cur_datalink,cellular_net",
                                 "#sic,,set,network.cellular_net.enable,on",
                                 "#sic,,get,network.cellular_net.sim_status",
                                 "#sic,,get,network.cellular_net.sim_status",
                                 "#sic,,set,network.cellular_net.apn,internet.example",
                                 "#sic,,set,network.cellular_net.apn_user,",
                                 "#sic,,set,network.cellular_net.apn_password,Apn5secret",
                                 "#sic,,set,transportation.ntrip.workpara,NTRIP|caster.example|2101|rover7|Pw9secret|",
                                 "#sic,,set,transportation.ntrip.stop_connect"} +
                           kStartFive + Lines{"#sic,,get,device.cur_sysmode"};
    // The set-up commands stand between the stop and start sequences of set 5. The work parameters
    // end in a bar with no mountpoint after it, and stop_connect follows them, so no stream is
    // asked for yet. The system mode query comes last, outside the start sequence.
    EXPECT_EQ(b.lines(), expected);
    // The SIM's first refusal was overcome by asking again, so the user is told nothing.
    EXPECT_TRUE(b.box.errors.isEmpty());
}

TEST(NethraModem, SetFiveWithoutTheDataLinkAsksForNoSim)
{
    Bench b(0x30200, 5);
    modem(b);
    // Refusing the enabling command ends the modem part at once: no SIM query and no access point
    // command may follow.
    b.fake.refuse("#sic,,set,network.cellular_net.enable,on");
    ASSERT_TRUE(b.open());
    EXPECT_EQ(b.d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
    const Lines expected = kStopFive +
                           Lines{"#sic,,set,device.cur_datalink,cellular_net", "#sic,,set,network.cellular_net.enable,on"} +
                           kStartFive;
    // The start sequence is still sent after the failure, so what the stop sequence halted is
    // started again. The rover step is missing because the link did not come up.
    EXPECT_EQ(b.lines(), expected);
}

// ------------------------------------------------------------ source table

// str2str's caster stands for the caster behind the receiver's modem: the
// scripted receiver streams that caster's whole answer, with a position
// sentence in between, while the source table is pending.
// A peer case: it starts str2str, so it stays out of the thread-sanitizer run.
TEST(NethraModemPeer, SourcetableThroughTheModemEqualsTheCasters)
{
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty())
        GTEST_SKIP() << "str2str (rtklib) is not installed";
    // One port is for str2str's input server and one for its caster. Nothing connects to the
    // input, since the source table needs no correction data.
    const int in = freePort(), port = freePort();
    // The fields that follow the mountpoint in the table's STR line. The name itself, MixedCase7,
    // is given in the output path below.
    const QString entry = QStringLiteral(
        "Lake Side;RTCM 3.2;1004(1),1005(10);2;GPS+GLO;QV;DEU;50.09;8.66;1;0;str2str;none;B;N;9600;test");
    str2str::Peer caster(QStringLiteral("str2str"),
                         {QStringLiteral("-in"), QStringLiteral("tcpsvr://:%1").arg(in), QStringLiteral("-out"),
                          QStringLiteral("ntripc://:%1/MixedCase7:%2").arg(port).arg(entry)});
    ASSERT_TRUE(caster.Running());
    // Its retries also wait for the caster to come up. The single download by G2Internet below
    // relies on that, so this request has to come first.
    const QByteArray answer = rawSourcetable(port);
    ASSERT_TRUE(answer.contains("STR;MixedCase7;")) << answer.constData();
    // The table as the controller's own NTRIP client reads it is the reference for the one read
    // through the receiver.
    G2DataNTRIPSourcetable own;
    G2Internet net;
    ASSERT_EQ(net.GetSourcetable("127.0.0.1", port, &own), 1);
    ASSERT_EQ(own.GetCount(), 1);

    Bench b(0x30004, 1);
    modem(b);
    // Splitting at the line feed leaves a carriage return on the lines. Trimming removes it, so
    // that joining with "\r\n" below does not double it.
    QList<QByteArray> lines = answer.split('\n');
    for (QByteArray& l : lines)
        l = l.trimmed();
    // Index 2 puts the sentence behind the first two lines of the answer, so it arrives while the
    // table is still being read.
    lines.insert(2, kGga);
    b.fake.rx.script("#sic,,get,network.sourcetable", {lines.join("\r\n")});
    ASSERT_TRUE(b.open());
    ASSERT_EQ(b.d.GetNtripSourcetableViaReceiver(1), 1);
    // Output is switched off before the request and the NMEA log is switched on again at the end.
    // The modem's connection is closed in between, after the table was received.
    EXPECT_EQ(b.lines(), (Lines{"#sic,,unlog,all", "#sic,,get,network.sourcetable", "#sic,,set,network.close",
                                "#sic,,log,nmea"}));
    // This must stop the test on a mismatch, because entry 0 is dereferenced next.
    ASSERT_EQ(b.d.m_Sourcetable.GetCount(), own.GetCount());
    const G2DataNTRIPMountpoint& got = *b.d.m_Sourcetable.GetAt(0);
    const G2DataNTRIPMountpoint& want = *own.GetAt(0);
    // Checked against the literal as well, since the spelling matters: a driver that changed the
    // case of received lines before parsing them would fail here.
    EXPECT_EQ(got.m_Mountpoint, QStringLiteral("MixedCase7"));
    EXPECT_EQ(got.m_Mountpoint, want.m_Mountpoint);
    EXPECT_EQ(got.m_Identifier, want.m_Identifier);
    EXPECT_EQ(got.m_Format, want.m_Format);
    EXPECT_EQ(got.m_FormatCode, want.m_FormatCode);
    EXPECT_EQ(got.m_NavSystem, want.m_NavSystem);
    EXPECT_EQ(got.m_Country, want.m_Country);
    EXPECT_DOUBLE_EQ(got.m_Latitude, want.m_Latitude);
    EXPECT_DOUBLE_EQ(got.m_Longitude, want.m_Longitude);
    EXPECT_EQ(got.m_Nmea, want.m_Nmea);
    EXPECT_EQ(got.m_Generator, want.m_Generator);
    // The answer contained the end marker, so the notice about a partial table must not appear.
    EXPECT_TRUE(b.box.notices.isEmpty());
    EXPECT_EQ(b.d.published().m_Position.m_SolutionType, G2SolNone);
    // Asked again: the table is there, nothing is sent.
    const qsizetype before = b.lines().size();
    EXPECT_EQ(b.d.GetNtripSourcetableViaReceiver(1), 1);
    EXPECT_EQ(b.lines().size(), before);
}

TEST(NethraModem, PartialTablesOfTheOlderSets)
{
    struct Case
    {
        const char* name;
        QByteArray reply;
        int result;
        QStringList names;
        // Whether the notice about a partial table is expected.
        bool notice;
    };
    // Two entries without ENDSOURCETABLE. The last one has no line end, so the cases that append a
    // refusal bring their own "\r\n".
    const QByteArray two = "SOURCETABLE 200 OK\r\nSTR;MntA;A;RTCM 3.2;;2;GPS;QV;DEU;50;8;0;0;x;none;B;N;9600;\r\n"
                           "STR;mntB;B;RTCM 3.2;;2;GPS;QV;DEU;50;8;0;0;x;none;B;N;9600;";
    const Case cases[] = {
        {"cut off", two + "\r\nCONNECT IS DOWN! 2", 1, {"MntA", "mntB"}, true},
        {"no carrier", two + "\r\nNO CARRIER", 1, {"MntA", "mntB"}, true},
        // No end and no refusal: the wait runs out.
        {"no end", two, 1, {"MntA", "mntB"}, true},
        {"nothing", "CONNECT IS DOWN! 2", 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(0x30004, 1);
        modem(b);
        // Shortens the driver's wait. The case "no end" needs it, because no line in that reply
        // finishes the request.
        b.d.m_ModemWait = 1;
        b.fake.rx.script("#sic,,get,network.sourcetable", {c.reply});
        ASSERT_TRUE(b.open());
        // Entries already read count as success even when the transfer broke off: two mountpoints
        // give 1 with a notice, while a refusal without an entry gives 0 without one.
        EXPECT_EQ(b.d.GetNtripSourcetableViaReceiver(1), c.result);
        EXPECT_EQ(names(b.d.m_Sourcetable), c.names);
        EXPECT_EQ(b.box.notices, c.notice ? QStringList{QString::fromLatin1(kPartial)} : QStringList{});
    }
}

TEST(NethraModem, SetFiveFallsBackOnTheEncodedList)
{
    struct Case
    {
        const char* name;
        QByteArray encoded;
        QStringList names;
    };
    // The plain request is answered with an entry named "Whole" and then cut off. That name is in
    // neither expected list, so the partial table must be dropped before the encoded names are
    // taken.
    const Case cases[] = {
        {"names", "@SIC,,GET,TRANSPORTATION.NTRIP.SOURCETABLE_ENCODE,OK,MntA|mntB|x_3", {"MntA", "mntB", "x_3"}},
        // An empty list is an answer: the table stays empty.
        {"empty", "@SIC,,GET,TRANSPORTATION.NTRIP.SOURCETABLE_ENCODE,OK,", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(0x30200, 5);
        modem(b);
        b.fake.rx.script("#sic,,get,transportation.ntrip.sourcetable",
                         {"STR;Whole;A;RTCM 3.2;;2;GPS;QV;DEU;50;8;0;0;x;none;B;N;9600;\r\nNO CARRIER"});
        b.fake.rx.script("#sic,,get,transportation.ntrip.sourcetable_encode", {kGga + "\r\n" + c.encoded});
        ASSERT_TRUE(b.open());
        // An empty encoded list also gives 1, unlike the older sets, where a reply without entries
        // gives 0.
        EXPECT_EQ(b.d.GetNtripSourcetableViaReceiver(1), 1);
        EXPECT_EQ(names(b.d.m_Sourcetable), c.names);
        // The encoded list carries names and nothing else, so a format here would be a remainder
        // of the plain table.
        for (int i = 0; i < b.d.m_Sourcetable.GetCount(); ++i)
            EXPECT_TRUE(b.d.m_Sourcetable.GetAt(i)->m_Format.isEmpty());
        // The plain request is made twice before the encoded one. The connection is started ahead
        // of the requests and stopped after them, and the whole exchange stands between the stop
        // and start sequences.
        const Lines expected =
            kStopFive +
            Lines{"#sic,,set,transportation.ntrip.start_connect", "#sic,,get,transportation.ntrip.sourcetable",
                  "#sic,,get,transportation.ntrip.sourcetable",
                  "#sic,,get,transportation.ntrip.sourcetable_encode",
                  "#sic,,set,transportation.ntrip.stop_connect"} +
            kStartFive;
        EXPECT_EQ(b.lines(), expected);
    }
}

// ------------------------------------------------------------ NTRIP connect

TEST(NethraModem, ConnectingThroughTheModem)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        int set;
        // Null asks for a disconnect.
        const char* mountpoint;
        QByteArray initReply; // sets 1 to 4
        int result;
        Lines sent;
        // The pauses the bench's driver recorded, in order. Set 5 makes one of 5000 after
        // start_connect; the older sets make none.
        QList<int> pauses;
    };
    // Lines that must not end the wait: the acknowledgement of network.init, a DIALING status and
    // a position sentence. The cases append what decides the result, or nothing.
    const QByteArray progress = "@SIC,,SET,NETWORK.INIT,OK\r\n@SIC,,GET,NETWORK.STATUS,OK,DIALING\r\n" + kGga;
    // The same list as in the set-up, now with the mountpoint in its field.
    const QByteArray allpara = kAllParaHead + "MNT1" + kAllParaTail + "61927316";
    // Set 5 stops a running connection before it sets the new parameters and starts again. The
    // older sets send the whole list anew and succeed only on SUCCESS.DATASTREAM. For a disconnect
    // one command is enough in either group.
    const Case cases[] = {
        {"set 5", 0x30200, 5, "MNT1", {}, 1,
         {"#sic,,set,transportation.ntrip.stop_connect",
          "#sic,,set,transportation.ntrip.workpara,NTRIP|caster.example|2101|rover7|Pw9secret|MNT1",
          "#sic,,set,transportation.ntrip.start_connect"},
         {5000}},
        {"set 5 disconnect", 0x30200, 5, nullptr, {}, 1, {"#sic,,set,transportation.ntrip.stop_connect"}, {}},
        {"set 1", 0x30004, 1, "MNT1", progress + "\r\n@SIC,,GET,NETWORK.STATUS,OK,SUCCESS.DATASTREAM", 1,
         {allpara, "#sic,,set,network.init"}, {}},
        {"set 1 caster down", 0x30004, 1, "MNT1", progress + "\r\nCONNECT IS DOWN! 2", 0,
         {allpara, "#sic,,set,network.init"}, {}},
        // Without the success status the wait runs out.
        {"set 3 no status", 0x80030008, 3, "MNT1", progress, 0, {allpara, "#sic,,set,network.init"}, {}},
        {"set 1 disconnect", 0x30004, 1, nullptr, {}, 1, {"#sic,,set,network.close"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(c.model, c.set);
        modem(b);
        // Keeps the case without a success status short, since only the end of the wait finishes
        // it.
        b.d.m_ModemWait = 1;
        if (!c.initReply.isEmpty())
            b.fake.rx.script("#sic,,set,network.init", {c.initReply});
        ASSERT_TRUE(b.open());
        EXPECT_EQ(b.d.ConnectNtripViaReceiver(c.mountpoint, 2, 1), c.result);
        EXPECT_EQ(b.lines(), c.sent);
        EXPECT_EQ(b.d.pauses, c.pauses);
        EXPECT_EQ(b.d.published().m_Position.m_SolutionType, G2SolNone);
    }
}

TEST(NethraModem, UnsafeValuesSendNothing)
{
    struct Case
    {
        const char* name;
        int set;
        int mode;
        const char* mountpoint;
        // Gives the profile's text field that receives the value. Null means that the mountpoint
        // itself is the value under test.
        char* (*field)(structProfileG2&);
        const char* value;
        bool refused;
    };
    // The lambdas capture nothing, so they convert to the plain function pointer in Case.
    auto user = [](structProfileG2& p) { return p.NTRIP.Username; };
    auto password = [](structProfileG2& p) { return p.NTRIP.Password; };
    auto apn = [](structProfileG2& p) { return p.Mobile.GSM.APN; };
    auto apnUser = [](structProfileG2& p) { return p.Mobile.GSM.Username; };
    auto apnPassword = [](structProfileG2& p) { return p.Mobile.GSM.Password; };
    auto address = [](structProfileG2& p) { return p.NTRIP.IPAddress; };
    // The refused characters would change how the command is read. '|' separates the fields of the
    // lists, ',' the parts of a command, and a line break would begin a second command. ':'
    // matters where user and password are joined: set 1 would send "ro:ver:" plus the password,
    // while set 5 has a field for each and accepts the name.
    const Case cases[] = {
        {"user with ':' in the joined list", 1, 8, "MNT", user, "ro:ver", true},
        // The list of set 5 keeps user and password apart.
        {"user with ':' in set 5", 5, 8, "MNT", user, "ro:ver", false},
        {"password with '|'", 5, 8, "MNT", password, "p|w", true},
        {"password with a line break", 1, 8, "MNT", password, "pw\r\n#sic,,set,device.reset", true},
        {"access point with ','", 1, 8, "MNT", apn, "inter,net", true},
        {"access point user with '|'", 5, 8, "MNT", apnUser, "a|b", true},
        {"access point password with ','", 5, 8, "MNT", apnPassword, "a,b", true},
        {"address with '|'", 1, 8, "MNT", address, "host|9", true},
        {"mountpoint with '|'", 5, 8, "MN|T", nullptr, nullptr, true},
        {"mountpoint with ':'", 1, 8, "MN:T", nullptr, nullptr, true},
        {"mountpoint with ';'", 1, 8, "MN;T", nullptr, nullptr, true},
        {"mountpoint with '|' through the controller", 5, 1024, "MN|T", nullptr, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(c.set == 5 ? 0x30200 : 0x30004, c.set);
        b.profile().Correction.Mode = c.mode;
        // The copy needs room for the text and its terminating zero. It is made before open(), so
        // the driver starts with the value in place.
        if (c.field)
            std::strcpy(c.field(b.profile()), c.value);
        b.d.m_ModemWait = 1;
        // Good answers for the SIM query and the connect, so that a result of 0 comes from the
        // refused value and not from a reply that failed to arrive.
        b.fake.value("network.cellular_net.sim_status", "1");
        b.fake.rx.script("#sic,,set,network.init", {"@SIC,,GET,NETWORK.STATUS,OK,SUCCESS.DATASTREAM"});
        ASSERT_TRUE(b.open());
        const int connected = b.d.ConnectNtripViaReceiver(c.mountpoint, 2, 0);
        EXPECT_EQ(connected, c.refused ? 0 : 1);
        // A refusal has to come before the first command, so not even the stop command of set 5
        // may have been sent.
        EXPECT_EQ(b.lines().isEmpty(), c.refused);
        // Stops the test on a wrong count, because errors[0] is read next.
        ASSERT_EQ(b.box.errors.size(), c.refused ? 1 : 0);
        if (c.refused) {
            EXPECT_TRUE(b.box.errors[0].contains(u"cannot be sent")) << b.box.errors[0].toStdString();
        }
        // The set-up sends an empty mountpoint field, so the cases with a bad mountpoint have
        // nothing to check there.
        if (!c.field)
            continue;
        // The modem set-up refuses the same values before sending anything.
        b.box.errors.clear();
        // The accepted case has already sent its connect commands, so the set-up is measured from
        // this count.
        const qsizetype before = b.lines().size();
        EXPECT_EQ(b.d.StartDataLink(1, 0, 0, 0, 0, 0), c.refused ? 0 : 1);
        if (c.refused) {
            EXPECT_EQ(b.lines().size(), before);
            EXPECT_EQ(b.box.errors.size(), 1);
        }
    }
}

TEST(NethraModem, CredentialsAreStarredInTheTrace)
{
    for (const int set : {1, 5}) {
        SCOPED_TRACE(set);
        qvtest::TempFolder dir;
        // The trace setting belongs to the class and not to one port. It is switched on before the
        // bench is built and off again after the block, so later tests run without a trace.
        CGPSSerial::SetTraceSetting(1);
        {
            // The block ends the bench before the file is read.
            Bench b(set == 5 ? 0x30200 : 0x30004, set);
            modem(b);
            if (set == 5)
                b.profile().Mobile.GSM.Username[0] = 0;
            b.fake.value("network.cellular_net.sim_status", "1");
            b.fake.rx.script("#sic,,set,network.init", {"@SIC,,GET,NETWORK.STATUS,OK,SUCCESS.DATASTREAM"});
            // The path is set before open(), so the trace goes into the temporary folder from the
            // start.
            b.d.Port().SetTracePath(dir.file(QStringLiteral("TraceGNSS.txt")));
            ASSERT_TRUE(b.open());
            // The set-up and the connect that follows both send credentials, so both have to be in
            // the trace.
            EXPECT_EQ(b.d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
            EXPECT_EQ(b.d.ConnectNtripViaReceiver("MNT", 2, 0), 1);
            b.d.Port().Close();
        }
        CGPSSerial::SetTraceSetting(0);
        const QByteArray trace = dir.read(QStringLiteral("TraceGNSS.txt"));
        // Shows first that the command with the credentials was traced at all. In an empty trace
        // the checks below would pass without proving anything.
        EXPECT_TRUE(trace.contains(set == 5 ? "workpara" : "allpara")) << trace.left(400).constData();
        // The upper-case spellings are searched too, because the receiver's replies repeat a
        // command in capitals.
        for (const char* secret : {"Pw9secret", "PW9SECRET", "Apn5secret", "APN5SECRET", "61927316"})
            EXPECT_FALSE(trace.contains(secret)) << secret;
        // The receiver gets a blank for an empty value, never an empty one.
        if (set == 5) {
            EXPECT_TRUE(trace.contains("apn_user, ")) << trace.constData();
        }
    }
}

// ------------------------------------------------------------ link 1024

// Link 1024 through Bluetooth: str2str serves the recorded corrections; they
// reach the receiver's port unchanged and decode as the file does.
// A peer case: it starts str2str, so it stays out of the thread-sanitizer run.
TEST(NethraModemPeer, ControllerCorrectionsReachTheReceiverPortUnchanged)
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/GMSD7_20121014.rtcm3")));
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty() || !f.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "str2str or the shared receiver logs are missing";
    const QByteArray file = f.readAll();
    // Declared before the bench, so it outlives the callback that holds a reference to it.
    ByteSink sink;
    FakeCaster input(str2str::feeder(file, sink), 0);
    const int casterPort = freePort();
    str2str::Peer caster(QStringLiteral("str2str"), str2str::casterArgs(input.Port(), casterPort));
    ASSERT_TRUE(caster.Running());

    Bench b(0x30200, 5);
    structProfileG2& p = b.profile();
    p.Correction.Mode = 1024;
    p.Internet.Mode = 8;
    p.Internet.DataPort = 0;
    NETHRA_SET(p.NTRIP.IPAddress, "127.0.0.1");
    p.NTRIP.Port = std::uint16_t(casterPort);
    NETHRA_SET(p.NTRIP.Username, "user");
    NETHRA_SET(p.NTRIP.Password, "pass");
    ASSERT_TRUE(b.open());
    G2Internet& link = b.d.Internet();
    // Set after open() and before the first start, so that the repeated attempts below follow each
    // other quickly.
    link.Timing.RetryPause = 100;
    link.Timing.ConnectWait = 15000;
    // str2str may still be starting: the caller asks again, as a user would.
    int started = 0;
    // Up to 50 starts with 100 ms between them; the first success ends the loop.
    for (int i = 0; i < 50 && started != 1; ++i) {
        started = b.d.StartDataLink(1, 0, 0, 0, 0, 0);
        if (started != 1)
            QThread::msleep(100);
    }
    ASSERT_EQ(started, 1);
    EXPECT_EQ(b.lines().value(0), QByteArray("#sic,,set,device.cur_datalink,bluetooth"));
    EXPECT_TRUE(b.box.texts.contains(G2Text(92740)));
    // The start itself has already loaded the table from the caster.
    EXPECT_EQ(names(b.d.m_Sourcetable), QStringList{QStringLiteral("MNT")});
    // The table came from the controller's own link.
    b.d.m_Sourcetable.RemoveAll();
    // The table was emptied above because a filled one is returned without asking. This call
    // therefore has to fetch it again over the controller's link.
    EXPECT_EQ(b.d.GetNtripSourcetableViaReceiver(1), 1);
    EXPECT_EQ(names(b.d.m_Sourcetable), QStringList{QStringLiteral("MNT")});
    ASSERT_EQ(b.d.ConnectNtripViaReceiver("MNT", 2, 0), 1);
    EXPECT_EQ(link.ForwardMode.load(), 2);
    // From now on the receiver's side keeps every byte.
    b.fake.rx.answerFrames([&sink](QByteArray& pending) {
        sink.Append(pending);
        pending.clear();
        return QByteArray();
    });
    ASSERT_TRUE(sink.WaitFor(file.size() + 1, 30000)) << sink.Data().size();
    // The link is closed before the sink is read, so the comparison works on a finished stream.
    link.Disconnect();
    const QByteArray got = sink.Data();
    // Whatever exceeds the file's length must be leading 'P' bytes. With three extra bytes,
    // got.left(3) has to be "PPP" and got.mid(3) the whole file.
    const qsizetype probes = got.size() - file.size();
    EXPECT_EQ(got.left(probes), QByteArray(probes, 'P'));
    EXPECT_EQ(got.mid(probes), file);
    // This decoding check is an extra: without convbin the byte comparison above stands alone.
    if (!QStandardPaths::findExecutable(QStringLiteral("convbin")).isEmpty()) {
        const QMap<int, int> fromFile = rtklib::convbinTypes(file, QStringLiteral("rtcm3"));
        // Two empty results would compare equal, so the file must yield some message types first.
        EXPECT_FALSE(fromFile.isEmpty());
        EXPECT_EQ(rtklib::convbinTypes(got.mid(probes), QStringLiteral("rtcm3")), fromFile);
    }
}
