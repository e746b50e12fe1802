/*
 * Runs the driver's module commands against a scripted serial peer and checks both directions: the
 * bytes that went out, and the verdicts and records the answers leave behind. Binary caret and
 * dollar frames are answered by FrameModule through the hook set in SetUp, text commands by the
 * table filled with rx.script. A test calls rx.start(), builds a driver on the fixture's config
 * and opens it before it sends anything. Several tests take a port snapshot after opening and
 * compare it after each command, because a module command must hand the port back as it found it,
 * even when nothing answers.
 */
#include <gtest/gtest.h>

#include <QMap>
#include <QProcess>

#include <cstring>
#include <memory>
#include <mutex>

#include "PortFixture.h"
#include "ToolRunner.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Base.h"
#include "platform/io/SerialPort.h"
#include "support/FrameModule.h"
#include "support/ScriptedReceiver.h"
#include "support/TestSupport.h"

namespace {

// Ties the device path, the profile's port and the open helper together; the three must use the
// same number or the driver opens something other than the scripted receiver.
constexpr int kPort = 43;

// Shutdown runs in this destructor because a virtual call made later, from the base destructor,
// would no longer reach the overrides here. The empty Pause makes waits requested through it
// return at once.
class ModuleDriver : public G2Base
{
public:
    using G2Base::G2Base;
    ~ModuleDriver() override { Shutdown(); }
    void Pause(int) override {}
};

using porttest::bytes;
using porttest::caret;
using porttest::PortState;
using porttest::stateOf;

// Members are destroyed in reverse order, so rx goes before the module its hook calls. Drivers are
// locals of the tests and hold a pointer to config, so they are gone before the fixture's members.
class ModuleFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CGPSSerial::SetSettleMilliseconds(0);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // device to open.
        ASSERT_FALSE(rx.deviceName().isEmpty());
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
        rx.listenAt(9600);
        // The hook gets the pending bytes by reference, so an answer can also take the bytes it
        // has dealt with out of the buffer.
        rx.answerFrames([this](QByteArray& p) { return module.answer(p); });
        config.WorkingProfile.Mode = 4;
        config.WorkingProfile.Port.Port = kPort;
        config.WorkingProfile.Port.Baud = 9600;
    }
    // The path was set through a static call and would outlive the fixture, so it is replaced
    // here.
    void TearDown() override { IoSerialPort::SetDevicePath(kPort, QString()); }
    // A failed ASSERT leaves just this helper; the calling test carries on with the failure
    // recorded.
    void open(G2Base& d) { ASSERT_EQ(porttest::openUnlikeExchanges(d, kPort), 1); }

    FrameModule module;
    ScriptedReceiver rx;
    CGPSConfig config;
};

} // namespace

// Eight frames are expected in total: one caret 66, one dollar 0x3B, one unanswered dollar 0x3D
// and five tries of the unanswered caret 8.
TEST_F(ModuleFixture, FramesGoOutByteExactAndThePortIsRestoredOnEveryPath)
{
    module.caretReplies[66] = caret(66, bytes({1, 2, 3}));
    module.dollarReplies[0x3D] = {}; // a module that never answers
    rx.start();
    ModuleDriver d(&config);
    open(d);
    // Taken after opening, since opening itself changes the port; later comparisons are against
    // this state.
    const PortState before = stateOf(d);

    char reply[64] = {};
    int replyLength = 0;
    EXPECT_EQ(d.SendCaretFrame(66, nullptr, 0, 0, reply, &replyLength), 1);
    // The caller gets the reply frame as it came over the line, header and check byte included,
    // not just the three payload bytes.
    EXPECT_EQ(QByteArray(reply, replyLength), caret(66, bytes({1, 2, 3})));
    EXPECT_EQ(stateOf(d), before);

    const char off = 0x05;
    EXPECT_EQ(d.SendDollarFrame(0x3B, &off, 1), 1);
    EXPECT_EQ(stateOf(d), before);

    // Silent: one try for a dollar frame, five for a caret frame.
    EXPECT_EQ(d.SendDollarFrame(0x3D, &off, 1), 0);
    EXPECT_EQ(stateOf(d), before);
    EXPECT_EQ(d.SendCaretFrame(8, nullptr, 0, 0, nullptr, nullptr), 0);
    EXPECT_EQ(stateOf(d), before);

    const QList<QByteArray> f = module.taken();
    // Must be an ASSERT: the lines below index up to f[7].
    ASSERT_EQ(f.size(), 8);
    // 0x42 is command 66 and 0xBD its bitwise complement. The last byte is the XOR of those before
    // it: 5E ^ 42 ^ BD ^ 00 = A1.
    EXPECT_EQ(f[0], bytes({0x5E, 0x42, 0xBD, 0x00, 0xA1}));
    // A dollar frame carries its length in two bytes, low byte first: 01 00 for the single payload
    // byte 05. The check byte is again the XOR of the rest, here DF.
    EXPECT_EQ(f[1], bytes({0x24, 0x3B, 0xC4, 0x01, 0x00, 0x05, 0xDF}));
    // f[2] is the unanswered 0x3D frame, whose bytes are not compared; the five retries must be
    // identical to one another.
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(f[i], caret(8, {})) << i;
}

// The verdict comes from the payload, not from the mere arrival of a valid frame. Command 67
// accepts 0 and refuses 3, 68 turns on its second byte, and 115 accepts 5 but refuses 6 and 0xFF,
// which is out of range whether read as 255 or as -1.
TEST_F(ModuleFixture, CaretRepliesGiveTheirVerdictsAndFillTheRecords)
{
    struct Case { const char* name; int command; QByteArray reply; int result; };
    const Case cases[] = {
        {"serial text", 2, caret(2, "SN-4711"), 1},
        {"battery", 5, caret(5, bytes({0x01, 0x2C})), 1},
        {"variant 2", 26, caret(26, bytes({2})), 1},
        {"67 accepted", 67, caret(67, bytes({0})), 1},
        {"67 refused", 67, caret(67, bytes({3})), 0},
        {"68 accepted", 68, caret(68, bytes({1, 1})), 1},
        {"68 refused", 68, caret(68, bytes({1, 0})), 0},
        {"115 above 5", 115, caret(115, bytes({6})), 0},
        {"115 negative", 115, caret(115, bytes({0xFF})), 0},
        {"115 in range", 115, caret(115, bytes({5})), 1},
    };
    // Gives each command an entry before the receiver starts, so the loop below just replaces
    // values under existing keys. Commands listed more than once hold their last reply until then.
    for (const Case& c : cases)
        module.caretReplies[c.command] = c.reply;
    rx.start();
    ModuleDriver d(&config);
    open(d);
    for (const Case& c : cases) {
        module.caretReplies[c.command] = c.reply;
        EXPECT_EQ(d.SendCaretFrame(c.command, nullptr, 0, 0, nullptr, nullptr), c.result) << c.name;
    }
    EXPECT_EQ(d.m_Hardware.m_Info[0], QStringLiteral("SN-4711"));
    // The payload 01 2C is read high byte first: 0x012C is 300, which gives 3.7305 and is cut to
    // two decimals.
    EXPECT_EQ(d.m_Hardware.m_Battery[0], QStringLiteral("3.73V")); // 300 x 0.012435
    // The payload byte 2 ends up in the upper half of the value: 2 << 16 = 0x20000.
    EXPECT_EQ(config.ReceiverVariant.load(), 0x20000);
}

// A damaged or foreign reply must count like silence: the command returns 0 and the port state is
// put back.
TEST_F(ModuleFixture, BrokenCaretRepliesGiveNoVerdictAndTheCommandEndsAtItsWait)
{
    QByteArray badXor = caret(52, bytes({1}));
    // Flipping one bit of the last byte makes the check byte wrong while command, length and
    // payload stay valid, so the check byte alone can cause the rejection.
    badXor[badXor.size() - 1] = char(badXor.back() ^ 0x01);
    struct Case { const char* name; QByteArray reply; };
    // The second reply is a well-formed frame with a correct check byte; it fails because 53 is
    // not the command that was sent.
    const Case cases[] = {{"check byte wrong", badXor}, {"reply to another command", caret(53, {})}};
    rx.start();
    ModuleDriver d(&config);
    open(d);
    const PortState before = stateOf(d);
    for (const Case& c : cases) {
        module.caretReplies[52] = c.reply;
        EXPECT_EQ(d.SendCaretFrame(52, nullptr, 0, 0, nullptr, nullptr), 0) << c.name;
        EXPECT_EQ(stateOf(d), before) << c.name;
    }
}

TEST_F(ModuleFixture, SourcetableLinesSplitOverCaretRepliesAreJoined)
{
    // 50 with 1 starts the table, 51 carries text, 50 with 0 ends it.
    module.caretReplies[50] = caret(50, bytes({1})) + caret(51, "junk STR;MPA;Town;RTCM 3.2;;2;GPS;N;DEU;1;2;0;0\r\nSTR;M")
        + caret(51, "PB;Other;RTCM 3.2;;2;GPS;N;DEU;1;2;0;0\r\nSTR;MPC;unfinished") + caret(50, bytes({0}));
    rx.start();
    ModuleDriver d(&config);
    open(d);
    // An entry left from an earlier fetch. The count of 2 below, not 3, shows that a new table
    // start clears the list.
    G2DataNTRIPMountpoint stale;
    ASSERT_EQ(stale.ParseSourcetableEntry(QStringLiteral("STR;OLD;x;RTCM 3;;2;GPS;N;DEU;1;2;0;0")), 1);
    d.m_Sourcetable.AddMountpoint(stale);
    EXPECT_EQ(d.SendCaretFrame(50, nullptr, 0, 0, nullptr, nullptr), 1);
    ASSERT_EQ(d.m_Sourcetable.GetCount(), 2);
    EXPECT_EQ(d.m_Sourcetable.GetAt(0)->m_Mountpoint, QStringLiteral("MPA"));
    EXPECT_EQ(d.m_Sourcetable.GetAt(1)->m_Mountpoint, QStringLiteral("MPB"));
    // Text without a line end is not parsed as an entry; it stays in the buffer, which is why MPC
    // is missing from the table.
    EXPECT_EQ(d.m_ModuleText, QStringLiteral("STR;MPC;unfinished"));
}

TEST_F(ModuleFixture, DeviceRecordAndDollarTextRepliesByTable)
{
    struct Case
    {
        const char* name;
        QByteArray command;
        QByteArray reply;
        ReplyVerdict code;
    };
    // The numbers appended to some commands keep the script keys distinct, so one query can be
    // tested with several answers. A value that is no number (12x, strong) gives kNoReply, while a
    // missing value or a negative state such as IDLE or 99 gives kRefused.
    const Case cases[] = {
        {"free memory", "#sic,GET,INFO.FREE_MEMORY", "@SIC,1,GET,INFO.FREE_MEMORY,OK,123456", kAccepted},
        {"free memory, not a number", "#sic,GET,INFO.FREE_MEMORY,2", "@SIC,2,GET,INFO.FREE_MEMORY,OK,12x", kNoReply},
        {"point name", "#sic,GET,DEVICE.RECORD.POINT_NAME", "@SIC*1*GET*DEVICE.RECORD.POINT_NAME*OK*PT7", kAccepted},
        {"point name missing", "#sic,GET,DEVICE.RECORD.POINT_NAME,2", "@SIC,1,GET,DEVICE.RECORD.POINT_NAME,OK",
         kRefused},
        {"recording", "#sic,GET,DEVICE.RECORD.STATUS", "@SIC,1,GET,DEVICE.RECORD.STATUS,OK,RECORDING", kAccepted},
        {"idle", "#sic,GET,DEVICE.RECORD.STATUS,2", "@SIC,1,GET,DEVICE.RECORD.STATUS,OK,IDLE", kRefused},
        {"interval refused", "#sic,SET,DEVICE.RECORD.INTERVAL,5", "@SIC,1,SET,DEVICE.RECORD.INTERVAL,ERROR", kRefused},
        {"start", "#sic,DO,DEVICE.RECORD.START_RECORD", "@SIC,1,DO,DEVICE.RECORD.START_RECORD,OK", kAccepted},
        {"csq unknown", "NETHRA,CSQ", "NETHRA,CSQ,99", kRefused},
        {"csq absent", "NETHRA,CSQ,1", "NETHRA,CSQ", kRefused},
        {"csq junk", "NETHRA,CSQ,2", "NETHRA,CSQ,strong", kNoReply},
        {"csq good", "NETHRA,CSQ,3", "NETHRA,CSQ,20", kAccepted},
        {"foreign", "NETHRA,MODEGPRS", "HELLO", kNoReply},
    };
    for (const Case& c : cases)
        rx.script(c.command, {c.reply});
    module.dollarReplies[0x3E] = "$GPYYY,87\r";
    rx.start();
    ModuleDriver d(&config);
    open(d);
    d.Port().SetTerminators("\r");
    for (const Case& c : cases) {
        // Set again before each command so that no case depends on what the previous one left
        // there.
        d.m_ReaderRoute = 3;
        // The script keys have no line end; it is added here for sending.
        EXPECT_EQ(d.SendCommand((c.command + "\r\n").constData(), 0, 1, 1, 0), c.code) << c.name;
    }
    std::uint64_t kb = 0;
    ASSERT_EQ(d.m_FileList.GetFreeSpace(&kb), 1);
    // Still the figure of the first case: the later answer 12x must not overwrite it.
    EXPECT_EQ(kb, 123456u);
    ASSERT_EQ(d.m_FileList.GetTotalSpace(&kb), 1);
    // No scripted answer carries a total, so this value does not come from the replies above.
    EXPECT_EQ(kb, 3882784u);

    const char none = 0;
    EXPECT_EQ(d.SendDollarFrame(0x3E, &none, 1), 1);
    // The dollar text reply gives a percentage, in the same field that the caret reply fills with
    // a voltage.
    EXPECT_EQ(d.m_Hardware.m_Battery[0], QStringLiteral("87%"));
}

namespace {

// The scripts of the tests spell out these values again, so a change here must be repeated there.
// The trace test searches for the four login strings, so they must not occur in ordinary command
// text.
void networkProfile(structProfileG2& p)
{
    p.Internet.Mode = 4;
    std::strcpy(p.Mobile.GSM.APN, "web.example");
    std::strcpy(p.Mobile.GSM.Username, "apnuser9");
    std::strcpy(p.Mobile.GSM.Password, "apnpass9");
    std::strcpy(p.Network.IPAddress, "caster.example");
    p.Network.Port = 2101;
    std::strcpy(p.Network.Username, "loginname7");
    std::strcpy(p.Network.Password, "casterpw7");
}

} // namespace

TEST_F(ModuleFixture, NetworkClientSequenceResetsOnlyWhenTheStoredSettingsDiffer)
{
    networkProfile(config.WorkingProfile);
    // One answer serves all commands: the driver looks for the OK and does not insist on its
    // command's name being echoed.
    const QByteArray ok = "NETHRA,X,OK";
    for (const char* c : {"NETHRA,CLOSE", "NETHRA,COM,19200,115200", "NETHRA,MODEGPRS", "NETHRA,MODEVRS",
                          "NETHRA,USEGGA,OFF", "NETHRA,SAVECONFIG", "NETHRA,RESET,ON", "NETHRA,OPEN",
                          "NETHRA,APN,web.example,apnuser9,apnpass9,", "NETHRA,IPSET,caster.example,2101,,",
                          "NETHRA,USER,loginname7:casterpw7"})
        rx.script(c, {ok});
    // The plain numbers are fillers equal to their field position counted from 1, which puts the
    // host in field 9, the port in 10 and the APN in 15.
    const QByteArray same = "NETHRA,READALL,ALL,4,5,6,7,8,caster.example,2101,11,12,13,14,web.example";
    const QByteArray otherHost = "NETHRA,READALL,ALL,4,5,6,7,8,old.example,2101,11,12,13,14,web.example";
    // Answers are given in this order: the first call sees a foreign host and resets, the second
    // sees matching settings.
    rx.script("NETHRA,READALL", {otherHost, same});
    rx.script("NETHRA,CSQ", {"NETHRA,CSQ,99", "NETHRA,CSQ,20"});
    rx.start();
    qvtest::TempFolder dir;
    CGPSSerial::SetTraceSetting(1);
    {
        // The inner scope ends the driver before the trace is read, while the folder outside it
        // still exists.
        ModuleDriver d(&config);
        d.Port().SetTracePath(dir.file("TraceGNSS.txt"));
        open(d);
        const PortState before = stateOf(d);
        EXPECT_EQ(d.ConfigureGsmModule(), 1);
        EXPECT_EQ(stateOf(d), before);
        EXPECT_EQ(rx.timesReceived("NETHRA,RESET,ON"), 1); // host differed
        EXPECT_EQ(rx.timesReceived("NETHRA,CSQ"), 2);      // 99, then 20
        EXPECT_EQ(rx.timesReceived("NETHRA,OPEN"), 1);
        EXPECT_EQ(d.ConfigureGsmModule(), 1);
        EXPECT_EQ(rx.timesReceived("NETHRA,RESET,ON"), 1); // matched: no reset
        EXPECT_EQ(stateOf(d), before);
        d.Port().Close();
    }
    CGPSSerial::SetTraceSetting(0);
    // The module was switched in and out around each sequence.
    const QList<QByteArray> f = module.taken();
    // Two sequences, each with one frame to switch the module in and one to switch it out.
    ASSERT_EQ(f.size(), 4);
    // Compares the first six bytes, without the check byte. The payload is 2 on the way in and 0
    // on the way out.
    EXPECT_EQ(f[0].left(6), bytes({0x24, 0x35, 0xCA, 0x01, 0x00, 0x02}));
    EXPECT_EQ(f[1].left(6), bytes({0x24, 0x35, 0xCA, 0x01, 0x00, 0x00}));
    const QByteArray trace = dir.read("TraceGNSS.txt");
    // Shows that the trace was really written; without this the search for absent logins below
    // would also pass on an empty file.
    EXPECT_TRUE(trace.contains("NETHRA,APN,web.example")) << trace.constData();
    for (const char* secret : {"apnuser9", "apnpass9", "loginname7", "casterpw7"})
        EXPECT_FALSE(trace.contains(secret)) << secret;
}

// Nothing is scripted, so each text command runs into its wait. Closing still reports 1, unlike
// the two sequences that need an answer.
TEST_F(ModuleFixture, SilentModuleEndsEverySequenceWithThePortRestored)
{
    networkProfile(config.WorkingProfile);
    rx.start();
    ModuleDriver d(&config);
    open(d);
    const PortState before = stateOf(d);
    EXPECT_EQ(d.ConfigureGsmModule(), 0);
    EXPECT_EQ(stateOf(d), before);
    EXPECT_EQ(d.SetGsmModuleClient("MP1", 0), 0);
    EXPECT_EQ(stateOf(d), before);
    EXPECT_EQ(d.CloseGsmModule(), 1);
    EXPECT_EQ(stateOf(d), before);
    // A refused or silent close ends the sequence before anything else is sent.
    EXPECT_EQ(rx.received().count(), rx.timesReceived("NETHRA,CLOSE"));
}

// An empty mountpoint counts as success with nothing to set up, so the close is the sole command
// sent.
TEST_F(ModuleFixture, ClientWithoutMountpointOnlyCloses)
{
    rx.script("NETHRA,CLOSE", {"NETHRA,CLOSE,OK"});
    rx.start();
    ModuleDriver d(&config);
    open(d);
    EXPECT_EQ(d.SetGsmModuleClient("", 1), 1);
    EXPECT_EQ(rx.received(), QList<QByteArray>{"NETHRA,CLOSE"});
}

// RTKLIB's str2str as the caster behind the module.
TEST_F(ModuleFixture, ServerSequenceFillsTheSourcetableFromARealCaster)
{
    if (!HaveTool(QStringLiteral("str2str")))
        GTEST_SKIP() << "str2str (rtklib) is not installed";
    const QString str = QStringLiteral("Relay Test;RTCM 3.2;1004(1),1005(10);2;GPS;QV;DEU;50.09;8.66;0;0;str2str;none;B;N;9600;m");
    QProcess caster;
    const quint16 port = StartStr2StrCaster(caster, QStringLiteral("RELAYMP"), str);
    ASSERT_NE(port, 0);

    config.WorkingProfile.Internet.Mode = 8;
    std::strcpy(config.WorkingProfile.NTRIP.IPAddress, "127.0.0.1");
    config.WorkingProfile.NTRIP.Port = port;
    // The caster's port is known just after it has started, so this script line has to be built at
    // run time.
    const QByteArray ipset = "NETHRA,IPSET,127.0.0.1," + QByteArray::number(port) + ",,";
    for (const QByteArray& c : {QByteArray("NETHRA,CLOSE"), ipset, QByteArray("NETHRA,SAVECONFIG")})
        rx.script(c, {"NETHRA,X,OK"});
    std::atomic<int> opens{0};
    // Replaces the hook from SetUp, so whatever is not the open command must be passed on to
    // module.answer.
    rx.answerFrames([&](QByteArray& pending) {
        if (!pending.startsWith("NETHRA,OPEN\r\n"))
            return module.answer(pending);
        // 13 is the length of "NETHRA,OPEN" (11) plus the line end (2); bytes left here would be
        // taken for the next command.
        pending.remove(0, 13);
        ++opens;
        // The module relays what the caster answers.
        return "NETHRA,OPEN,OK\r\n" + FetchSourcetable(port);
    });
    rx.start();
    ModuleDriver d(&config);
    open(d);
    const PortState before = stateOf(d);
    const int result = d.SetGsmModuleServer();
    // Ended before the checks, so that a failing ASSERT cannot skip it.
    caster.kill();
    caster.waitForFinished(3000);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(opens.load(), 1);
    EXPECT_EQ(stateOf(d), before);
    EXPECT_EQ(d.m_SourcetableFetch.load(), 0);
    ASSERT_EQ(d.m_Sourcetable.GetCount(), 1);
    const G2DataNTRIPMountpoint* m = d.m_Sourcetable.FindMountpoint(QStringLiteral("RELAYMP"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_Identifier, QStringLiteral("Relay Test"));
    EXPECT_EQ(rx.timesReceived("NETHRA,CLOSE"), 2); // before and after the fetch
}

TEST_F(ModuleFixture, NtripClientSequenceComparesTheCasterAndClosesAfterAReset)
{
    structProfileG2& p = config.WorkingProfile;
    networkProfile(p);
    // Overrides the mode set by networkProfile but leaves its Network host in place, so choosing
    // the wrong one of the two hosts would show up.
    p.Internet.Mode = 8;
    std::strcpy(p.NTRIP.IPAddress, "ntrip.example");
    p.NTRIP.Port = 2102;
    std::strcpy(p.NTRIP.Username, "ntripuser3");
    std::strcpy(p.NTRIP.Password, "ntrippass3");
    for (const char* c : {"NETHRA,CLOSE", "NETHRA,COM,19200,115200", "NETHRA,MODEGPRS", "NETHRA,MODENTRIP",
                          "NETHRA,USEGGA,OFF", "NETHRA,SAVECONFIG", "NETHRA,RESET,ON",
                          "NETHRA,APN,web.example,apnuser9,apnpass9,", "NETHRA,IPSET,ntrip.example,2102,,",
                          "NETHRA,USER,ntripuser3:ntrippass3"})
        rx.script(c, {"NETHRA,X,OK"});
    // The network client's host is not what counts here: the caster's is.
    const QByteArray networkHost = "NETHRA,READALL,ALL,4,5,6,7,8,caster.example,2101,11,12,13,14,web.example";
    const QByteArray casterHost = "NETHRA,READALL,ALL,4,5,6,7,8,ntrip.example,2102,11,12,13,14,web.example";
    // The first answer matches the Network host and must still cause a reset; the second matches
    // the caster and must not.
    rx.script("NETHRA,READALL", {networkHost, casterHost});
    rx.script("NETHRA,CSQ", {"NETHRA,CSQ,12"});
    rx.start();
    ModuleDriver d(&config);
    open(d);
    EXPECT_EQ(d.ConfigureGsmModule(), 1);
    EXPECT_EQ(rx.timesReceived("NETHRA,RESET,ON"), 1);
    EXPECT_EQ(rx.timesReceived("NETHRA,CLOSE"), 2); // at the start and after the reset
    EXPECT_EQ(d.ConfigureGsmModule(), 1);
    EXPECT_EQ(rx.timesReceived("NETHRA,RESET,ON"), 1);
    EXPECT_EQ(rx.timesReceived("NETHRA,CSQ"), 2);
    EXPECT_EQ(rx.timesReceived("NETHRA,OPEN"), 0); // the receiver opens the caster itself
}
