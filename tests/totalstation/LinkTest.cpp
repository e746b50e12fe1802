#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QWidget>

#include <atomic>
#include <fcntl.h>
#include <termios.h>
#include <functional>
#include <thread>

#include "link/CGPSSerial.h"
#include "menus/Menu1Dlg.h"
#include "menus/Menu2Dlg.h"
#include "platform/io/SerialPort.h"
#include "platform/mfc/ModalScript.h"
#include "support/FakeBluetooth.h"
#include "support/FakeInstrument.h"
#include "support/TestSupport.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/ProgressWnd.h"
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"
#include "ui/bluetooth/BTDeviceDlg.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/BTDevice.h"
#include "ui/settings/SettingsXML.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <pty.h>
#include <unistd.h>

namespace {

QList<QByteArray> ok(const QByteArray& reply) { return {reply}; }

// Help pages of the prompts are looked for in this folder.
class HelpFolderHost : public CDialogHost
{
public:
    qvtest::TempFolder dir;
    QString folder;
    QString FindHelpFolder() override { return folder; }
};

class LinkFixture : public InstrumentLinkTest
{
protected:
    // A Ralvex instrument that answers everything, started, the driver
    // set to it.
    void startRalvex(FakeInstrument& inst, T2& t)
    {
        inst.SetScript(ralvexScript());
        inst.Start();
        prepare(t, 0x10008, inst);
    }
    // The same, connected.
    void connectRalvex(FakeInstrument& inst, T2& t)
    {
        startRalvex(inst, t);
        ASSERT_EQ(t.Connect(), 1);
    }
};

} // namespace

TEST_F(LinkFixture, ConnectWakesAndIdentifiesLineByLine)
{
    FakeInstrument inst("\n");
    inst.SetScript(ralvexScript());
    inst.Start();
    T2 t;
    prepare(t, 0x10008, inst);
    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    EXPECT_EQ(t.IsConnected(), 1);
    EXPECT_TRUE(t.IsReaderRunning());
    EXPECT_TRUE(t.IsStatusThreadRunning()); // the model reads angles with tilt
    // Wake, identify, tracking off, the target, then ATR and laser pointer off.
    EXPECT_EQ(inst.Log(), QByteArray("%R1Q,111,111:1\r\n%R1Q,0,0:\r\n%R1Q,2024,2024:0\r\n"
                                     "%R1Q,109,109:0\r\n%R1Q,5004,5004:\r\n%R1Q,1004,1004:0\r\n"
                                     "%R1Q,1059,1059:0\r\n"));
    t.Disconnect();
    EXPECT_EQ(t.IsConnected(), 0);
    EXPECT_FALSE(t.IsReaderRunning());
    EXPECT_FALSE(t.IsStatusThreadRunning());
    EXPECT_EQ(t.GetPort() != nullptr, true); // made afresh on demand
}

TEST_F(LinkFixture, VerdictsAcceptedRefusedAndTimedOut)
{
    FakeInstrument inst("\n");
    inst.SetScript(ralvexScript(2008, 1284));
    inst.Start();
    T2 t;
    prepare(t, 0x10008, inst);
    ASSERT_EQ(t.Connect(), 1);

    const char* good = "%R1Q,2107,2107:1\r\n";
    EXPECT_EQ(t.SendAndGetVerdict(good, 0, '\n'), kAccepted);
    EXPECT_EQ(t.GetReplyStatus(), 0);

    const char* refused = "%R1Q,2008,2008:1,1\r\n";
    EXPECT_EQ(t.SendAndGetVerdict(refused, 0, '\n'), kRefused);
    EXPECT_EQ(t.GetReplyStatus(), 4096);
    EXPECT_EQ(t.GetReplyStatus2(), 1284);
    // Answered, so send-and-wait itself reports the reply.
    EXPECT_EQ(t.SendAndWait(refused, 0, '\n'), 1);

    inst.SetScript({}); // the instrument falls silent
    QElapsedTimer timer;
    timer.start();
    int timedOut = 0;
    EXPECT_EQ(t.SendAndWait(good, 0, '\n', 1, nullptr, QString(), nullptr, 1, &timedOut), 0);
    EXPECT_EQ(timedOut, 1);
    EXPECT_GE(timer.elapsed(), 900);
    EXPECT_EQ(t.SendAndGetVerdict(good, 0, '\n', 1), kNoReply);
    EXPECT_TRUE(t.GetCurrentCommand().isEmpty());
    t.Disconnect();
}

TEST_F(LinkFixture, SplitAndJoinedRepliesAreFramedAndRouted)
{
    FakeInstrument inst("\n");
    inst.SetScript([](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd.startsWith("%R1Q,2107"))
            return {"%R1P,0", ",2107:0,1.5707", "9632,0.5\r\n"}; // arrives in three pieces
        if (cmd.startsWith("%R1Q,5004"))
            return {"%R1P,0,5004:0,\"X\"\r\n%R1P,0,5004:0\r\n"}; // two lines in one piece
        return ok(ralvexAnswer(cmd, 0));
    });
    inst.Start();
    T2 t;
    prepare(t, 0x10008, inst);
    ASSERT_EQ(t.Connect(), 1);
    EXPECT_EQ(t.SendAndGetVerdict("%R1Q,2107,2107:1\r\n", 0, '\n', 2), kAccepted);
    EXPECT_NEAR(t.GetReplyReading().Hz, 1.57079632 * 57.29577951308232, 1e-6); // the pieces joined
    EXPECT_EQ(t.SendAndGetVerdict("%R1Q,5004,5004:\r\n", 0, '\n', 2), kAccepted);
    // The extra line of the joined reply answers nothing later on.
    EXPECT_EQ(t.SendAndGetVerdict("%R1Q,5004,5004:\r\n", 0, '\n', 2), kAccepted);
    t.Disconnect();
}

TEST_F(LinkFixture, MultiLineCommandNeedsEveryLineAnswered)
{
    FakeInstrument inst("\n");
    inst.SetScript(ralvexScript());
    inst.Start();
    T2 t;
    prepare(t, 0x10008, inst);
    ASSERT_EQ(t.Connect(), 1);
    inst.SetScript([](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd.startsWith("%R1Q,1,"))
            return ok(ralvexAnswer(cmd, 0));
        return {};
    });
    const QByteArray before = inst.Log();
    EXPECT_EQ(t.SendAndWait("%R1Q,1,1:\r\n%R1Q,2,2:\r\n", 0, '\n', 1), 0);
    EXPECT_EQ(inst.Log().mid(before.size()), QByteArray("%R1Q,1,1:\r\n%R1Q,2,2:\r\n"));
    // An unanswered first line stops the command: its second line is not sent.
    const QByteArray before2 = inst.Log();
    EXPECT_EQ(t.SendAndWait("%R1Q,2,2:\r\n%R1Q,1,1:\r\n", 0, '\n', 1), 0);
    EXPECT_EQ(inst.Log().mid(before2.size()), QByteArray("%R1Q,2,2:\r\n"));
    // A command of length 1 is never split.
    const QByteArray before3 = inst.Log();
    EXPECT_EQ(t.SendAndWait("\n", 1, '\n', 1), 0);
    EXPECT_EQ(inst.Log().mid(before3.size()), QByteArray("\n"));
    t.Disconnect();
}

TEST_F(LinkFixture, EtxFamilyCommandsAreByteExactWithBlockChecks)
{
    FakeInstrument inst(QByteArray("\x03", 1));
    inst.SetScript([](const QByteArray&) -> QList<QByteArray> { return ok("006\x03"); });
    inst.Start();
    T2 t;
    prepare(t, 0x20002, inst);
    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    EXPECT_EQ(inst.Log(), QByteArray("<060\x03"
                                     "ZB1041\x03" "ZB0040\x03" "Z34093\x03" "Z32091\x03" "ZA1042\x03" "TMP073\x03"
                                     "ZA0043\x03"));
    char cmd[32] = "Z12";
    ASSERT_EQ(T2::AppendBlockCheck(cmd, sizeof cmd), 1);
    const QByteArray before = inst.Log();
    EXPECT_EQ(t.SendAndWait(cmd, 0, '\x03'), 1);
    EXPECT_EQ(inst.Log().mid(before.size()), QByteArray("Z12089\x03"));
    t.Disconnect();
}

TEST_F(LinkFixture, NulWakeAndAckNakReplies)
{
    FakeInstrument inst(QByteArray("\n\0", 2));
    inst.SetScript([](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd == "Xz\r\n")
            return ok("\x15");
        return ok("\x06");
    });
    inst.Start();
    T2 t;
    prepare(t, 0x40008, inst);
    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    EXPECT_EQ(inst.Commands().first(), QByteArray(1, '\0')); // exactly one NUL byte
    // The wake NUL, identify, the target, the guide light off.
    EXPECT_EQ(inst.Log(), QByteArray("\0C\r\nB\r\n/C 0\r\n*GLOFF\r\n", 21));
    EXPECT_EQ(t.SendAndGetVerdict("Xa\r\n", 0, '\n'), kAccepted);
    // A refusal completes nothing: the command runs out its wait.
    EXPECT_EQ(t.SendAndGetVerdict("Xz\r\n", 0, '\n', 1), kNoReply);
    t.Disconnect();
}

TEST_F(LinkFixture, SilentInstrumentFailsTheConnectAndLeavesNothingRunning)
{
    FakeInstrument inst("\n");
    inst.Start();
    T2 t;
    prepare(t, 0x10008, inst);
    HelpFolderHost help;
    help.folder = help.dir.path() + QLatin1Char('/');
    help.dir.write(QStringLiteral("no_communication.htm"), "<html/>");
    SetDialogHost(&help);
    QString told, page;
    ModalScript::QueueAnswer([&](CDialog* dlg, const QString& text) {
        told = text;
        if (auto* prompt = dynamic_cast<CPrompt*>(dlg))
            page = prompt->GetHelpPage();
        return 0;
    });
    EXPECT_EQ(t.Connect(), 0);
    SetDialogHost(nullptr);
    // The user is told, with the page on lost communication.
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_EQ(told, t.GetLastConnectError());
    EXPECT_EQ(page, help.folder + QStringLiteral("no_communication.htm"));
    EXPECT_EQ(t.IsConnected(), 0);
    EXPECT_FALSE(t.IsReaderRunning());
    EXPECT_FALSE(t.IsStatusThreadRunning());
    // Only the first wake line went out: the rest would not be answered
    // either, so the connect gave up after one wait.
    EXPECT_EQ(inst.Log(), QByteArray("%R1Q,111,111:1\r\n"));
}

TEST_F(LinkFixture, MissingPortIsReported)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(0x10008, 1), 1);
    IoSerialPort::SetDevicePath(kCom, QStringLiteral("/dev/no-such-port"));
    t.GetTsProfile()->GetPort(0)->Port = kCom;
    QString told;
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        told = text;
        return 0;
    });
    EXPECT_EQ(t.Connect(), 0);
    EXPECT_TRUE(t.GetLastConnectError().contains(QLatin1String("no-such-port")))
        << t.GetLastConnectError().toStdString();
    EXPECT_EQ(told, t.GetLastConnectError()) << "the user is told the same";
    EXPECT_FALSE(t.IsReaderRunning());
}

TEST_F(LinkFixture, UnpluggedPortIsReportedAndWaitersAreReleased)
{
    FakeInstrument inst("\n");
    inst.SetScript(ralvexScript());
    inst.Start();
    T2 t;
    prepare(t, 0x10008, inst);
    ASSERT_EQ(t.Connect(), 1);
    inst.Unplug();
    EXPECT_TRUE(qvtest::WaitUntil([&] { return t.IsConnected() == 0; }));
    EXPECT_EQ(t.IsConnected(), 0);
    // Released by the lost link, not by running out its five seconds.
    int timedOut = -1;
    EXPECT_EQ(t.SendAndWait("%R1Q,2107,2107:1\r\n", 0, '\n', 5, nullptr, QString(), nullptr, 1, &timedOut), 0);
    EXPECT_EQ(timedOut, 0);
    QElapsedTimer timer;
    timer.start();
    t.Disconnect();
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_FALSE(t.IsReaderRunning());
    EXPECT_FALSE(t.IsStatusThreadRunning());
}

TEST_F(LinkFixture, SecondConnectClosesTheFirstLinkInOrder)
{
    FakeInstrument inst("\n");
    inst.SetScript(ralvexScript());
    inst.Start();
    T2 t;
    prepare(t, 0x10008, inst);
    ASSERT_EQ(t.Connect(), 1);
    ASSERT_EQ(t.Connect(), 1);
    EXPECT_EQ(t.IsConnected(), 1);
    EXPECT_EQ(t.SendAndGetVerdict("%R1Q,2107,2107:1\r\n", 0, '\n'), kAccepted);
    // The wake-up went out for each link (a slow answer on a loaded machine
    // may bring a further attempt).
    EXPECT_GE(inst.Log().count("%R1Q,111,111:1\r\n"), 2);
    t.Disconnect();
}

TEST_F(LinkFixture, DisconnectSendsCloseLinesThenStopsThreadsThenCloses)
{
    FakeInstrument inst("\n");
    inst.SetScript([](const QByteArray&) { return ok("\x06"); });
    inst.Start();
    T2 t;
    prepare(t, 0x40001, inst);
    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    EXPECT_TRUE(t.IsStatusThreadRunning());
    const QByteArray connected = inst.Log();
    t.Disconnect();
    EXPECT_TRUE(inst.Log().endsWith("*ST0\r\n"));
    EXPECT_TRUE(connected.startsWith("*ST0\r\nB\r\n*ST0\r\n")) << connected.constData();
    // The close line is all that the disconnect sends.
    EXPECT_EQ(inst.Log().mid(connected.size()), QByteArray("*ST0\r\n"));
    EXPECT_FALSE(t.IsStatusThreadRunning());
    EXPECT_FALSE(t.IsReaderRunning());
    // Closing again is harmless.
    t.Disconnect();
}

// The instrument falls silent while the status thread polls it freely, then
// the link is ended or made again. The poll left waiting for its answer is
// the last one: the instrument next hears the model's close line, or the new
// link's wake-up, or nothing at all. Its wake-up line brings it back.
TEST_F(LinkFixture, AnEndedLinkNeverWaitsOutThePollsOfASilentInstrument)
{
    const FakeInstrument::Script starSt = [](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd == "Ee\r\n")
            return {"Ee 0 0 0 0 90.0000 45.0000 0.0030 359.5930\r"};
        if (cmd == "B\r\n")
            return {"\x06", "B 0 0 0 0 0 0 0 0 2 0 0 0\r"};
        return {"\x06"};
    };
    struct Case
    {
        const char* name;
        std::uint32_t code;
        FakeInstrument::Script script;
        bool levelStream; // the status thread reads the level's tilt instead
        QByteArray poll, wake;
        bool reconnect;          // Connect again rather than Disconnect
        QList<QByteArray> heard; // what the instrument hears from then on (reconnect: first)
        int second = 1000;       // the length of a reply wait's second, ms
    };
    const Case cases[] = {
        {"the robot's lock poll, disconnected", 0x10001, ralvexRobotScript(), false, "%R1Q,6021,6021:\r\n",
         "%R1Q,111,111:1\r\n", false, {}},
        {"the robot's lock poll, connected again", 0x10001, ralvexRobotScript(), false, "%R1Q,6021,6021:\r\n",
         "%R1Q,111,111:1\r\n", true, {"%R1Q,111,111:1\r\n"}},
        // Its close line wakes it as well. The tilt read's wait outlasts the
        // close line's wait to be sent.
        {"the level's tilt stream, disconnected", 0x40001, starSt, true, "Ee\r\n", "*ST0\r\n", false,
         {"*ST0\r\n"}, 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInstrument inst("\n");
        auto silent = std::make_shared<std::atomic<bool>>(false);
        auto unanswered = std::make_shared<std::atomic<int>>(0); // polls heard while silent
        T2 t;
        ASSERT_NO_FATAL_FAILURE(connectScripted(
            t, inst, c.code,
            [silent, unanswered, script = c.script, poll = c.poll, wake = c.wake](const QByteArray& cmd) {
                if (cmd == wake)
                    silent->store(false);
                if (!silent->load())
                    return script(cmd);
                if (cmd == poll)
                    ++*unanswered;
                return QList<QByteArray>{};
            },
            [&] { t.SetStatusWait([](CEvent& stop, DWORD) { return stop.Wait(0) == WAIT_OBJECT_0; }); }));
        t.SetWaitSecond(c.second);
        if (c.levelStream) {
            ASSERT_EQ(t.SetStreamMode(T2::StreamMode::TiltOn), 1);
        }
        ASSERT_TRUE(inst.WaitForFrames(c.poll, 2, 10000)) << "the status thread does not poll";
        silent->store(true);
        // A poll the instrument does not answer: the status thread waits.
        ASSERT_TRUE(qvtest::WaitUntil([&] { return unanswered->load() > 0; }));
        const qsizetype before = inst.Commands().size();
        if (c.reconnect) {
            EXPECT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
        } else {
            t.Disconnect();
            EXPECT_FALSE(t.IsStatusThreadRunning());
        }
        const QList<QByteArray> after = inst.Commands().mid(before);
        QByteArray shown;
        for (const QByteArray& line : after)
            shown += line;
        if (c.reconnect) {
            EXPECT_EQ(after.mid(0, c.heard.size()), c.heard) << shown.constData();
        } else {
            EXPECT_EQ(after, c.heard) << shown.constData();
        }
    }
}

TEST_F(LinkFixture, SecondChannelOfTheRoboticLink)
{
    FakeInstrument inst(QByteArray("\x03", 1));
    inst.SetScript(etxRoboticScript());
    inst.Start();
    FakeInstrument radio(QByteArray("\x03", 1));
    radio.SetScript(remoteUnitScript());
    radio.Start();
    T2 t;
    prepare(t, 0x20001, inst);
    IoSerialPort::SetDevicePath(kCom2, radio.Path());
    t.GetTsProfile()->GetPort(1)->Port = kCom2;
    t.GetTsProfile()->GetSearch()->Mode = 32;
    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    // The remote unit's version answer is acknowledged on its own channel.
    EXPECT_EQ(radio.Log(), QByteArray("\x02Y91\x03\x02\x06" "08\x03\x02I0172\x03"));
    EXPECT_EQ(t.GetFirmwareText(), QStringLiteral("Remote unit 2.10 / 7.01"));
    EXPECT_TRUE(inst.Log().startsWith("C51071\x03ZB52031\x03"));
    t.Disconnect();
}

TEST_F(LinkFixture, TraceRecordsTheLinkWithoutThePin)
{
    qvtest::TempFolder folder;
    qputenv("QV_PROGRAM_FOLDER", folder.path().toLocal8Bit());
    CGPSSerial::SetTraceSetting(1);
    FakeInstrument inst("\n");
    inst.SetScript(ralvexScript());
    inst.Start();
    T2 t;
    prepare(t, 0x10008, inst);
    t.GetTsProfile()->GetPort(0)->SetBluetooth(QString(), QString(), QString(), QStringLiteral("8265"), QString());
    ModalScript::QueueAnswer(0); // the notice that tracing is on
    ASSERT_EQ(t.Connect(), 1);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_EQ(t.SendAndGetVerdict("%R1Q,9999,9999:\"8265\"\r\n", 0, '\n'), kAccepted);
    t.Disconnect();
    QFile f(folder.file(QStringLiteral("TraceTS.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("TX:")) << text.constData();
    // The request goes out under a transaction number of its own.
    EXPECT_TRUE(QString::fromLatin1(text).contains(QRegularExpression(R"(%R1Q,111,\d+:1\[0x0D\]\[0x0A\])")))
        << text.constData();
    EXPECT_TRUE(text.contains("RX:")) << text.constData();
    EXPECT_TRUE(text.contains("\"****\"")) << text.constData();
    EXPECT_FALSE(text.contains("8265")) << text.constData();
}

TEST_F(LinkFixture, SilenceDropsTheLinkAndTheNextLineRestoresIt)
{
    FakeInstrument inst("\n");
    inst.SetScript([](const QByteArray&) { return ok("\x06"); });
    inst.Start();
    T2 t;
    prepare(t, 0x40001, inst); // polls its status, so silence is watched
    ASSERT_EQ(t.Connect(), 1);
    EXPECT_EQ(t.IsConnected(), 1);
    // Default wait 2 s plus 2 s of grace, then the link counts as lost.
    EXPECT_TRUE(qvtest::WaitUntil([&] { return t.IsConnected() == 0; }, 20000));
    EXPECT_EQ(t.IsConnected(), 0);
    inst.SetScript({});
    // Any line from the instrument brings the link back.
    const int unanswered = t.SendAndWait("B\r\n", 0, '\n', 1); // not answered any more
    EXPECT_EQ(unanswered, 0);
    // The settings letter waits past the ACK for its record.
    inst.SetScript([](const QByteArray&) { return QList<QByteArray>{"\x06", "B 0 0 0 0 0 0 0 0 2 0 0\r"}; });
    EXPECT_EQ(t.SendAndWait("B\r\n", 0, '\n', 1), 1);
    EXPECT_EQ(t.IsConnected(), 1);
    t.Disconnect();
}

TEST_F(LinkFixture, InstrumentMountedBuildsUseTheLocalService)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(50000);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(listener);
        GTEST_SKIP() << "port 50000 of the loopback is taken on this machine";
    }
    ASSERT_EQ(::listen(listener, 1), 0);
    QByteArray received;
    std::thread service([&] {
        const int peer = ::accept(listener, nullptr, nullptr);
        if (peer < 0)
            return;
        QByteArray pending;
        char buf[256];
        for (;;) {
            const ssize_t n = ::recv(peer, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            for (ssize_t i = 0; i < n; ++i) {
                pending.append(buf[i]);
                received.append(buf[i]);
                if (buf[i] == '\n') {
                    const QByteArray answer = ralvexAnswer(pending, 0);
                    ::send(peer, answer.constData(), std::size_t(answer.size()), MSG_NOSIGNAL);
                    pending.clear();
                }
            }
        }
        ::close(peer);
    });
    T2 t;
    ASSERT_EQ(t.SelectModel(0x10008, 1), 1);
    t.GetTsProfile()->GetPort(0)->Port = 77; // no such serial port: the socket is used
    t.SetLocalLink(1);
    EXPECT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    EXPECT_EQ(t.SendAndGetVerdict("%R1Q,2107,2107:1\r\n", 0, '\n'), kAccepted);
    t.Disconnect();
    service.join();
    ::close(listener);
    const QString wire = QString::fromLatin1(received);
    EXPECT_TRUE(wire.contains(QRegularExpression(R"(^%R1Q,111,\d+:1\r\n)"))) << received.constData();
    EXPECT_TRUE(wire.contains(QRegularExpression(R"(%R1Q,2107,\d+:1\r\n$)"))) << received.constData();
}

TEST_F(LinkFixture, BluetoothProfileWithoutAdapterFailsClearly)
{
    if (CGPSSerial().IsBluetoothOn())
        GTEST_SKIP() << "this machine has a Bluetooth adapter";
    T2 t;
    ASSERT_EQ(t.SelectModel(0x10008, 1), 1);
    COMSetting& s = *t.GetTsProfile()->GetPort(0);
    s.Port = -1;
    s.SetBluetooth(QStringLiteral("TS"), QStringLiteral("TS"), QStringLiteral("0x0012A4B6C8DE"), QString(), QString());
    QString told;
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        told = text;
        return 0;
    });
    EXPECT_EQ(t.Connect(), 0);
    EXPECT_EQ(told, t.GetLastConnectError());
    EXPECT_TRUE(t.GetLastConnectError().contains(QLatin1String("no Bluetooth adapter")))
        << t.GetLastConnectError().toStdString();
    EXPECT_FALSE(t.IsReaderRunning());
}

// A profile that names no device: the search runs at connect, and what the
// user chose stays in the profile, the stored devices and the saved
// settings even when the link then cannot be made.
TEST_F(LinkFixture, BluetoothProfileWithoutDeviceSearchesAndKeepsTheChoice)
{
    if (CGPSSerial().IsBluetoothOn())
        GTEST_SKIP() << "this machine has a Bluetooth adapter";
    struct Case
    {
        const char* name;
        bool choose;
    } cases[] = {{"device chosen", true}, {"search cancelled", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBluetoothInquiry inquiry({FakeBluetoothInquiry::Found({{"TS 16", 0x001A7DDA7111}})});
        CSettingsXML store;
        T2 t;
        t.RegisterProfileSections(store);
        ASSERT_EQ(t.SelectModel(0x10008, 1), 1);
        t.GetTsProfile()->GetPort(0)->Port = -1;
        int saved = 0;
        t2Services().saveSettings = [&] { ++saved; };
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            auto* menu = dynamic_cast<CMenu1Dlg*>(d);
            EXPECT_NE(menu, nullptr);
            if (!menu || !c.choose)
                return int(CMenu1Dlg::ResultCancel);
            menu->EnsureLaidOut();
            CMenu2Dlg* s = menu->GetSurface();
            EXPECT_TRUE(s && s->GetButtonCount() == 1);
            menu->SendMessage(WM_COMMAND, MenuGrid::FirstButtonId, 0);
            return int(CMenu1Dlg::ResultChosen);
        });
        if (c.choose)
            ModalScript::QueueAnswer([](CDialog* d, const QString&) {
                auto* dlg = dynamic_cast<CBTDeviceDlg*>(d);
                EXPECT_NE(dlg, nullptr);
                if (!dlg)
                    return int(IDCANCEL);
                dlg->UserNameEdit().SetWindowText("Station 16");
                dlg->PinEdit().SetWindowText("0426");
                return dlg->Validate() ? int(IDOK) : int(IDCANCEL);
            });
        ModalScript::QueueAnswer(0); // the failure prompt
        EXPECT_EQ(t.Connect(), 0);
        t2Services().saveSettings = nullptr;
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        EXPECT_EQ(inquiry.Calls(), 1);
        const COMSetting& kept = *t.GetTsProfile()->GetPort(0);
        EXPECT_EQ(kept.GetBluetoothAddress(), c.choose ? "0x001A7DDA7111" : "");
        EXPECT_EQ(kept.GetBluetoothUserName(), c.choose ? "Station 16" : "");
        EXPECT_EQ(kept.GetBluetoothPIN(), c.choose ? "0426" : "");
        EXPECT_EQ(store.GetBTDevices()->GetCount(), c.choose ? 1 : 0);
        EXPECT_EQ(saved, c.choose ? 1 : 0);
        EXPECT_TRUE(t.GetLastConnectError().startsWith(CLoadStr(34911)));
        EXPECT_FALSE(t.IsReaderRunning());
    }
}

TEST_F(LinkFixture, DisconnectWhileTheInstrumentStreamsIsClean)
{
    FakeInstrument inst("\n");
    inst.SetScript(ralvexScript());
    inst.Start();
    T2 t;
    prepare(t, 0x10008, inst);
    for (int round = 0; round < 5; ++round) {
        inst.SetChatter(false);
        ASSERT_EQ(t.Connect(), 1) << round;
        inst.SetChatter(true);
        // Disconnect while lines keep coming.
        EXPECT_TRUE(inst.WaitForChatter(3 * (round + 1), 10000)) << round;
        t.Disconnect();
        EXPECT_FALSE(t.IsReaderRunning());
        EXPECT_EQ(t.IsConnected(), 0);
    }
    inst.SetChatter(false);
}

TEST_F(LinkFixture, ASecondSenderGivesUpWhenTheSendLockStaysBusy)
{
    FakeInstrument inst("\n");
    inst.SetScript(ralvexScript());
    inst.Start();
    T2 t;
    prepare(t, 0x10008, inst);
    ASSERT_EQ(t.Connect(), 1);
    inst.SetScript({});
    std::atomic<bool> firstDone{false};
    std::thread first([&] {
        t.SendAndWait("%R1Q,1,1:\r\n", 0, '\n', 4);
        firstDone = true;
    });
    // The first sender holds the lock once its command is out.
    ASSERT_TRUE(inst.WaitForFrames("%R1Q,1,1:\r\n", 1, 10000));
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(t.SendAndGetVerdict("%R1Q,2,2:\r\n", 0, '\n', 1), kNoReply);
    EXPECT_GE(timer.elapsed(), 1900); // it waited for the lock (2 s) before giving up
    // ... but gave up while the first still waits out its 4 s.
    EXPECT_FALSE(firstDone.load());
    first.join();
    EXPECT_FALSE(inst.Log().contains("%R1Q,2,2:")); // never sent without the lock
    t.Disconnect();
}

TEST_F(LinkFixture, DriverProgressWindowsAreMadeOnceAndHiddenTogether)
{
    T2 t;
    CProgressWnd* plain = t.ShowProgress(0, 4, QStringLiteral("Setting Target/EDM"), QStringLiteral("step"));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->HasCancelButton());
    EXPECT_EQ(plain->GetTitle(), QStringLiteral("Setting Target/EDM"));
    EXPECT_EQ(plain->GetText(), QStringLiteral("step"));
    int lower = -1, upper = -1;
    plain->GetRange(&lower, &upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 4);
    plain->StepIt();
    plain->Cancel();

    CProgressWnd* withCancel = t.ShowProgress(1, 100, QStringLiteral("Search"), QString());
    ASSERT_NE(withCancel, nullptr);
    EXPECT_NE(withCancel, plain);
    EXPECT_TRUE(withCancel->HasCancelButton());

    // Shown again, the same window starts afresh: position 0, no cancel left over.
    EXPECT_EQ(t.ShowProgress(0, 8, QStringLiteral("again"), QString()), plain);
    EXPECT_EQ(plain->GetPos(), 0);
    EXPECT_FALSE(plain->Cancelled());
    plain->GetRange(&lower, &upper);
    EXPECT_EQ(upper, 8);
    ASSERT_NE(plain->GetWidget(), nullptr);
    EXPECT_TRUE(plain->GetWidget()->isVisible());

    t.HideProgress();
    EXPECT_FALSE(plain->GetWidget()->isVisible());
    EXPECT_FALSE(withCancel->GetWidget()->isVisible());
}

TEST_F(LinkFixture, SendAndWaitUnderAProgressWindow)
{
    FakeInstrument inst("\n");
    T2 t;
    connectRalvex(inst, t);
    CProgressWnd* w = t.ShowProgress(1, 100, QStringLiteral("Search"), QStringLiteral("before"));

    // Answered: the result is the reply's, and the window says what it said before.
    EXPECT_EQ(t.SendAndWait("%R1Q,2107,2107:1\r\n", 0, '\n', 3, w, QStringLiteral("Reading angles")), 1);
    EXPECT_EQ(w->GetText(), QStringLiteral("before"));

    // Silent: each missed second steps the window, and the full count of
    // seconds sets the timed-out flag.
    inst.SetScript({});
    int cancelled = -1, timedOut = -1;
    const int pos = w->GetPos();
    EXPECT_EQ(t.SendAndWait("%R1Q,1,1:\r\n", 0, '\n', 2, w, QString(), &cancelled, 1, &timedOut), 0);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(timedOut, 1);
    EXPECT_EQ(w->GetPos(), pos + 2);
    EXPECT_EQ(w->GetText(), QStringLiteral("before"));

    // Cancelled from another thread while waiting: it ends by the cancel,
    // not by its 20 s time-out, and says so; the flag is not the time-out's
    // (running out its seconds would have set it).
    std::thread user([w, &inst] {
        inst.WaitForFrames("%R1Q,2,2:\r\n", 1, 10000);
        w->Cancel();
    });
    EXPECT_EQ(t.SendAndWait("%R1Q,2,2:\r\n", 0, '\n', 20, w, QString(), &cancelled, 1, &timedOut), 0);
    user.join();
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(timedOut, 0);
    EXPECT_TRUE(t.GetCurrentCommand().isEmpty());
    t.HideProgress();
    t.Disconnect();
}

TEST_F(LinkFixture, MissedRepliesResendTheCommandsThatAskForIt)
{
    FakeInstrument inst("\n");
    T2 t;
    connectRalvex(inst, t);
    auto setSlot = [](T2CommandSlot& slot, const char* text) {
        std::snprintf(slot.Text, sizeof slot.Text, "%s", text);
        slot.Length = 0;
    };
    T2ModelRecord& m = t.ModelRecord();
    setSlot(m.DistanceReadCommand, "DIST\n");
    setSlot(m.SearchCommand, "SRCH\n");
    setSlot(m.PositionCommand, "POSN\n");
    m.DistanceResend = 1;
    m.SearchResend = 1;
    m.PositionResend = 0;
    inst.SetScript({});
    CProgressWnd* w = t.ShowProgress(1, 100, QStringLiteral("Measuring"), QString());

    struct Case
    {
        const char* command;
        int send;
        int writes; // within a two-second wait
    };
    // A distance read every second, a search every second second, a position
    // request only when its model asks; nothing resent when only listening.
    const Case cases[] = {{"DIST\n", 1, 3}, {"SRCH\n", 1, 2}, {"POSN\n", 1, 1}, {"DIST\n", 0, 0}};
    for (const Case& c : cases) {
        const QByteArray before = inst.Log();
        EXPECT_EQ(t.SendAndWait(c.command, 0, '\n', 2, w, QString(), nullptr, c.send), 0);
        // The last resend may still be on its way to the instrument.
        auto writes = [&] { return inst.Log().mid(before.size()).count(c.command); };
        qvtest::PumpUntil([&] { return writes() >= c.writes; }, 1000);
        EXPECT_EQ(writes(), c.writes) << c.command << " send " << c.send;
    }
    t.HideProgress();
    t.Disconnect();
}

// The scripted instrument waited on from the test's thread while its own
// thread takes each frame and sends chatter: under the thread sanitizer the
// instrument's lock must never look held by a test that is only waiting.
TEST(ScriptedInstrument, WaitsOnTheTestsThreadBesideTheInstrumentsOwn)
{
    FakeInstrument inst(QByteArray("\x03", 1));
    inst.SetChatter(true, "c\r\n", 1);
    const int fd = ::open(inst.Path().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios raw{}; // as a driver's port: the chatter is not echoed into the frames
    ASSERT_EQ(::tcgetattr(fd, &raw), 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(fd, TCSANOW, &raw), 0);
    inst.Start(); // its chatter once the port is raw
    for (int i = 1; i <= 100; ++i) {
        ASSERT_EQ(::write(fd, "F\x03", 2), 2);
        ASSERT_TRUE(inst.WaitForFrames(QByteArray("F\x03"), i, 5000)) << i;
        ASSERT_TRUE(inst.WaitForChatter(i, 5000)) << i;
    }
    inst.Stop();
    ::close(fd);
    EXPECT_EQ(inst.Commands().size(), 100);
}

// The application's link test: the driver makes no port, so a connect ends
// at once with the instrument never written to; cleared, the same driver
// connects as ever.
TEST_F(LinkFixture, TheLinkTestKeepsTheDriverOffItsPorts)
{
    FakeInstrument inst("\n");
    T2 t;
    startRalvex(inst, t);
    int linkTest = 1;
    t2Services().linkTestFlag = [&linkTest] { return linkTest; };
    EXPECT_EQ(t.GetPort(), nullptr);
    EXPECT_EQ(t.GetPort2(), nullptr);
    EXPECT_EQ(t.Connect(), 0);
    EXPECT_EQ(t.IsConnected(), 0);
    EXPECT_FALSE(t.IsReaderRunning());
    EXPECT_TRUE(inst.Log().isEmpty()) << inst.Log().constData();
    linkTest = 0;
    EXPECT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    EXPECT_NE(t.GetPort(), nullptr);
    t.Disconnect();
    t2Services().linkTestFlag = nullptr;
}
