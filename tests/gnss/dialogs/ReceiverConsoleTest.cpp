// The receiver console on a receiver played on the pseudo-terminal: the
// bytes a command puts on the wire, the lines shown, the port taken over and
// given back, scripts picked in the file chooser and sent a line per tick
// while the receiver answers, the history and output kept between openings,
// and the reset that leaves the disconnect to the task menu.
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <thread>

#include "gnss/dialogs/GPSDlgTerminal.h"
#include "gnss/dialogs/GnssInfoHost.h"
#include "gnss/tasks/TaskTestSupport.h"
#include "gnss/pages/PageShots.h"
#include "support/FileChooserScript.h"
#include "ui/dialogs/FileBrowseQV.h"
#include "ui/dialogs/Prompt.h"

namespace {

using namespace tasktest;
using T = CGPSDlgTerminal;

constexpr std::uint32_t kModel = 0x400001;

// Records what the console asks of the driver around its run.
class ConsoleDriver : public TaskDriver
{
public:
    ConsoleDriver(const DriverScript& s, CallLog* log) : TaskDriver(s, log), m_log(log) {}
    ~ConsoleDriver() override { Shutdown(); }
    int StopOutput() override
    {
        m_log->add(QStringLiteral("StopOutput"));
        return 1;
    }
    int StartPositionOutput() override
    {
        m_log->add(QStringLiteral("StartPositionOutput"));
        return 1;
    }

private:
    CallLog* m_log;
};

// The console with its script ticks recorded and, for the long runs, made
// quicker than the user's 500 ms.
class Console : public CGPSDlgTerminal
{
public:
    using CGPSDlgTerminal::CGPSDlgTerminal;
    UINT StartTimer(UINT id, UINT ms) override
    {
        if (id == ScriptTimerId)
            requested = ms;
        return CGPSDlgTerminal::StartTimer(id, id == ScriptTimerId && tickMs ? tickMs : ms);
    }
    UINT requested = 0;
    UINT tickMs = 0;
};

struct PortState
{
    Framing mode;
    int inactivity;
    HWND notify;
    bool operator==(const PortState&) const = default;
};

class ReceiverConsole : public TaskTest
{
public:
    void SetUp() override
    {
        TaskTest::SetUp();
        for (const QString& c : kClasses)
            G2RegisterDriverClass(c, [this] { return new ConsoleDriver(script, &calls); });
        gnssInfoHost().dataPath = [this] { return dataFolder.path() + u'/'; };
    }
    void TearDown() override
    {
        finishReceiving();
        gnssInfoHost() = GnssInfoHost();
        TaskTest::TearDown();
    }
    bool connectConsole()
    {
        if (!connect(kModel, 4, Row{0, 0, 0, 1, 0}))
            return false;
        calls.take();
        return true;
    }
    // Every byte the receiver gets from now on, as it came.
    void spyOnBytes()
    {
        rx.answerFrames([this](QByteArray& pending) {
            std::lock_guard<std::mutex> g(rawLock);
            raw += pending;
            pending.clear();
            return QByteArray();
        });
    }
    // Bytes from the receiver, written from a thread of their own: a write
    // larger than the pseudo-terminal holds waits for the port reader, which
    // waits for the console on this thread.
    void receive(const QByteArray& bytes)
    {
        finishReceiving();
        sender = std::thread([this, bytes] { rx.send(bytes); });
    }
    void finishReceiving()
    {
        if (sender.joinable())
            sender.join();
    }
    // Writes a line of its own behind everything the console sent and waits
    // until it is through: what came before it is all there is.
    bool markEnd()
    {
        g2.GetDriver()->WritePort("MARK\r\n", 6);
        return PumpUntil([&] { return rawBytes().endsWith("MARK\r\n"); });
    }
    QByteArray rawBytes()
    {
        std::lock_guard<std::mutex> g(rawLock);
        return raw;
    }
    int run(T& console, const std::function<int()>& body)
    {
        ModalScript::QueueAnswer([&](CDialog*, const QString&) { return body(); });
        return console.DoModal();
    }
    static void type(T& c, const QString& text)
    {
        c.CommandField().GetEdit().SetWindowText(text);
        MSG enter{c.CommandField().GetEdit().GetSafeHwnd(), WM_KEYDOWN, 0x0D, 0};
        EXPECT_TRUE(c.PreTranslateMessage(&enter));
    }
    static QStringList entries(T& c)
    {
        QStringList out;
        for (int i = 0; i < c.CommandField().GetCount(); ++i)
            out << c.CommandField().GetLBText(i);
        return out;
    }
    PortState portState()
    {
        CGPSSerial& p = g2.GetDriver()->Port();
        return {p.GetFrameMode(), p.InactivityCheck.load(), p.NotifyWindow.load()};
    }
    void queuePrompt(int answer = 1)
    {
        ModalScript::QueueAnswer([this, answer](CDialog* p, const QString&) {
            prompts << static_cast<CPrompt*>(p)->GetMessage();
            return answer;
        });
    }
    static bool printable(const QString& text)
    {
        for (QChar ch : text)
            if (ch.unicode() < 32 || ch.unicode() > 126)
                return false;
        return true;
    }

    qvtest::TempFolder dataFolder;
    std::mutex rawLock;
    QByteArray raw;
    QStringList prompts;
    std::thread sender;
};

TEST(ConsoleText, TheWireFormShownLinesAndScriptPieces)
{
    struct Wire
    {
        QString typed;
        QByteArray bytes;
    };
    const Wire wires[] = {
        {"log bestposa ontime 1", "log bestposa ontime 1\r\n"},
        {"ab\rc\nd\r\n", "abcd\r\n"},
        {"\r\n\r", ""},
        {"", ""},
        {QString::fromUtf8("Gr\u00fc\u00dfe"), "Gr\xfc\xdf" "e\r\n"},
    };
    for (const Wire& w : wires)
        EXPECT_EQ(T::CommandBytes(w.typed), w.bytes) << w.typed.toStdString();

    const char received[] = "\tA\rB\0C\xff" "D\x7f" "E~ ";
    EXPECT_EQ(T::ShownLine(received, int(sizeof received - 1)), QStringLiteral(" A B C D E~ "));
    EXPECT_EQ(T::ShownLine("", 0), QString());

    const QByteArray long2500(2500, 'x');
    const QStringList pieces = T::ScriptCommands("first\r\n" + long2500 + "\n\nlast");
    ASSERT_EQ(pieces.size(), 6);
    EXPECT_EQ(pieces[0], "first");
    EXPECT_EQ(pieces[1].size(), 998);
    EXPECT_EQ(pieces[2].size(), 998);
    EXPECT_EQ(pieces[3].size(), 504);
    EXPECT_EQ(pieces[4], QString());
    EXPECT_EQ(pieces[5], "last");
    EXPECT_TRUE(T::ScriptCommands("").isEmpty());
    EXPECT_EQ(T::ScriptCommands("\n"), QStringList{QString()});
}

// Typed commands reach the receiver as their bytes without CR and LF plus
// CR LF, one write each; nothing goes out for an empty command.
TEST_F(ReceiverConsole, CommandsGoOutAsTypedWithCrLf)
{
    ASSERT_TRUE(connectConsole());
    spyOnBytes();
    Console console(g2);
    run(console, [&] {
        type(console, "log com1 bestposa\r ontime 1");
        type(console, "\r\n");
        type(console, QString::fromUtf8("unlog \u00e9"));
        const QByteArray want = "log com1 bestposa ontime 1\r\nunlog \xe9\r\n";
        EXPECT_TRUE(PumpUntil([&] { return rawBytes().size() >= want.size(); }));
        EXPECT_EQ(rawBytes(), want);
        EXPECT_EQ(entries(console), (QStringList{QString::fromUtf8("unlog \u00e9"), "log com1 bestposa ontime 1"}));
        // The field holds the command sent, all of it selected for the next.
        EXPECT_EQ(console.CommandField().GetEdit().GetWindowText(), QString::fromUtf8("unlog \u00e9"));
        return IDCANCEL;
    });
}

// A command the wire buffer cannot hold is refused whole, never cut.
TEST_F(ReceiverConsole, ACommandTooLongForTheBufferIsRefused)
{
    ASSERT_TRUE(connectConsole());
    spyOnBytes();
    Console console(g2);
    run(console, [&] {
        queuePrompt();
        type(console, QString(T::MaxCommandLength + 1, u'a'));
        EXPECT_EQ(prompts, QStringList{CLoadStr(T::TextTooLong)});
        EXPECT_TRUE(entries(console).isEmpty());
        type(console, QString(T::MaxCommandLength, u'b'));
        EXPECT_TRUE(PumpUntil([&] { return rawBytes().size() >= T::MaxCommandLength + 2; }));
        EXPECT_EQ(rawBytes(), QByteArray(T::MaxCommandLength, 'b') + "\r\n");
        return IDCANCEL;
    });
}

// The history drops an equal entry whatever its case, puts the newest
// first and outlives closing; the output stays too, until cleared.
TEST_F(ReceiverConsole, HistoryAndOutputAreKeptBetweenOpenings)
{
    ASSERT_TRUE(connectConsole());
    Console console(g2);
    run(console, [&] {
        type(console, "freset");
        type(console, "LOG A");
        type(console, "log a");
        EXPECT_EQ(entries(console), (QStringList{"log a", "freset"}));
        rx.send("<OK\r\n");
        EXPECT_TRUE(PumpUntil([&] { return console.OutputLines().size() == 1; }));
        return IDCANCEL;
    });
    EXPECT_EQ(console.History(), (QStringList{"log a", "freset"}));
    run(console, [&] {
        EXPECT_EQ(entries(console), (QStringList{"log a", "freset"}));
        EXPECT_TRUE(console.History().isEmpty()) << "the combo holds it while open";
        EXPECT_EQ(console.OutputPane().GetWindowText(), "<OK");
        console.SendMessage(WM_COMMAND, XGDlg::IdMiddle, 0);
        EXPECT_EQ(console.OutputPane().GetWindowText(), QString());
        EXPECT_TRUE(console.OutputLines().isEmpty());
        return IDCANCEL;
    });
}

// Lines from the receiver: only bytes 32-126 are shown; the port's line
// framing already drops control bytes, the console blanks what it is given.
TEST_F(ReceiverConsole, ReceivedLinesShowOnlyPrintableCharacters)
{
    ASSERT_TRUE(connectConsole());
    Console console(g2);
    run(console, [&] {
        rx.send(QByteArray("POS\t12", 6) + QByteArray("\0\xff", 2) + " 3\r\n<OK\r\n");
        EXPECT_TRUE(PumpUntil([&] { return console.OutputLines().size() == 2; }));
        EXPECT_EQ(console.OutputLines(), (QStringList{"POS12 3", "<OK"}));
        EXPECT_TRUE(printable(console.OutputPane().GetWindowText().remove("\r\n")));
        return IDCANCEL;
    });
}

// A line shown just before the console closes leaves its scroll queued; the
// scroll must go with the console. Tied to the pane's widget, which lives on
// until the queue deletes it, it ran on the gone console in the next pass of
// the event loop (a crash about once in ten runs). Here the console lives in
// storage of the test's own, overwritten once it is destroyed, so such a
// scroll cannot miss it.
TEST_F(ReceiverConsole, AScrollStillQueuedWhenTheConsoleGoesGoesWithIt)
{
    ASSERT_TRUE(connectConsole());
    alignas(Console) std::byte storage[sizeof(Console)];
    auto* console = new (storage) Console(g2);
    run(*console, [&] {
        rx.send("LAST\r\n");
        // Posted events only, one pass each: the scroll the line queues is
        // posted during its pass and so stays in the queue.
        QElapsedTimer t;
        t.start();
        while (console->OutputLines().isEmpty() && t.elapsed() < 5000) {
            QCoreApplication::sendPostedEvents();
            std::this_thread::yield();
        }
        EXPECT_EQ(console->OutputLines(), QStringList{"LAST"});
        return IDCANCEL;
    });
    console->~Console();
    std::memset(storage, 0xA5, sizeof storage);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(std::all_of(std::begin(storage), std::end(storage), [](std::byte b) { return b == std::byte{0xA5}; }))
        << "something queued wrote into the gone console";
}

// The pane keeps the last lines, the oldest going first.
TEST_F(ReceiverConsole, TheOutputKeepsItsLastLines)
{
    ASSERT_TRUE(connectConsole());
    Console console(g2);
    const int total = T::MaxOutputLines + 20;
    run(console, [&] {
        QByteArray lines;
        for (int i = 0; i < total; ++i)
            lines += "L" + QByteArray::number(i) + "\r\n";
        receive(lines);
        const QString last = QStringLiteral("L%1").arg(total - 1);
        EXPECT_TRUE(PumpUntil([&] { return !console.OutputLines().isEmpty() && console.OutputLines().last() == last; },
                              30000));
        EXPECT_EQ(console.OutputLines().size(), T::MaxOutputLines);
        EXPECT_EQ(console.OutputLines().first(), "L20");
        EXPECT_EQ(console.OutputPane().GetLineCount(), T::MaxOutputLines);
        return IDCANCEL;
    });
}

// Open: line framing, no inactivity notices, lines to the console, output
// stopped. Closed: the port as it was and the position output restarted.
// After "reset" (any case) nothing is given back: the caller disconnects.
TEST_F(ReceiverConsole, ThePortIsTakenOverAndGivenBackUnlessReset)
{
    ASSERT_TRUE(connectConsole());
    g2.GetDriver()->Port().SetFrameMode(Framing::NovatelBinary, 0);
    const PortState before = portState();
    ASSERT_EQ(before.notify, HWND(0));
    Console console(g2);
    run(console, [&] {
        EXPECT_EQ(portState(), (PortState{Framing::TextLines, 0, console.GetSafeHwnd()}));
        EXPECT_EQ(calls.take(), QStringList{"StopOutput"});
        return IDCANCEL;
    });
    EXPECT_EQ(portState(), before);
    EXPECT_EQ(calls.take(), (QStringList{"StopOutput", "StartPositionOutput"}));
    EXPECT_EQ(console.ResetSent(), 0);

    HWND during = 0;
    const int result = run(console, [&] {
        during = console.GetSafeHwnd();
        type(console, "log x");
        queuePrompt();
        type(console, "Reset");
        return IDCANCEL;
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(console.ResetSent(), 1);
    EXPECT_EQ(portState(), (PortState{Framing::TextLines, 0, during}));
    EXPECT_EQ(calls.take(), QStringList{"StopOutput"});
    ASSERT_EQ(prompts.size(), 1);
    QString notice = CLoadStr(T::TextReset);
    EXPECT_EQ(notice.count("%s"), 2);
    EXPECT_EQ(prompts[0], notice.replace("%s", "Quorvex Test"));
    EXPECT_EQ(console.History(), (QStringList{"Reset", "log x"})) << "the history outlives a reset";
}

// A script picked in the chooser goes out a line per tick: long lines in
// pieces, an empty line sends nothing but takes its tick. The chooser starts
// in the data folder, the next time in the script's.
TEST_F(ReceiverConsole, AScriptGoesOutLineByLine)
{
    ASSERT_TRUE(connectConsole());
    spyOnBytes();
    const QByteArray long2500(2500, 'x');
    dataFolder.write("scripts/setup.txt", "log gpgga ontime 1\n" + long2500 + "\n\nsaveconfig\n");
    Console console(g2);
    console.tickMs = 5;
    qvtest::ChooserRun first, second;
    run(console, [&] {
        qvtest::QueueChooseFile(dataFolder.file("scripts/setup.txt"), &first);
        console.OnOK();
        EXPECT_TRUE(console.IsScriptRunning());
        EXPECT_TRUE(PumpUntil([&] { return !console.IsScriptRunning(); }));
        return IDCANCEL;
    });
    EXPECT_EQ(console.requested, T::ScriptIntervalMs);
    const QByteArray want = "log gpgga ontime 1\r\n" + QByteArray(998, 'x') + "\r\n" + QByteArray(998, 'x') + "\r\n" +
                            QByteArray(504, 'x') + "\r\nsaveconfig\r\n";
    // The last line may still be on its way through the terminal.
    EXPECT_TRUE(PumpUntil([&] { return rawBytes().size() >= want.size(); }));
    EXPECT_EQ(rawBytes(), want);
    EXPECT_EQ(first.title, "Import Script File");
    EXPECT_EQ(first.flags, 2);
    EXPECT_EQ(QDir(first.start).canonicalPath(), QDir(dataFolder.path()).canonicalPath());
    EXPECT_EQ(console.ScriptFolder(), dataFolder.file("scripts") + u'/');

    // A file gone by the time it is opened sends nothing; the chooser
    // starts where the last script was.
    const QString gone = dataFolder.file("scripts/gone.txt");
    dataFolder.write("scripts/gone.txt", "log x\n");
    const QByteArray sentBefore = rawBytes();
    run(console, [&] {
        qvtest::QueueChooseFile(gone, &second, [&] { QFile::remove(gone); });
        console.OnOK();
        EXPECT_FALSE(console.IsScriptRunning());
        return IDCANCEL;
    });
    EXPECT_TRUE(second.found);
    EXPECT_EQ(QDir(second.start).canonicalPath(), QDir(dataFolder.file("scripts")).canonicalPath());
    ASSERT_TRUE(markEnd());
    EXPECT_EQ(rawBytes(), sentBefore + "MARK\r\n");
}

// While a script runs, every line the receiver answers is shown: the
// console keeps taking lines between its ticks, so none waits or is lost.
TEST_F(ReceiverConsole, AReceiverAnsweringEveryScriptLineLosesNothing)
{
    ASSERT_TRUE(connectConsole());
    constexpr int kCommands = 8, kAnswers = 50;
    rx.answerOthers([](const QByteArray& line) -> QByteArray {
        if (!line.startsWith("cmd"))
            return {};
        QList<QByteArray> answer;
        for (int i = 0; i < kAnswers; ++i)
            answer << line + " answer " + QByteArray::number(i);
        return answer.join("\r\n");
    });
    QByteArray content;
    for (int i = 0; i < kCommands; ++i)
        content += "cmd" + QByteArray::number(i) + "\n";
    dataFolder.write("answers.txt", content);
    Console console(g2);
    console.tickMs = 20;
    run(console, [&] {
        qvtest::QueueChooseFile(dataFolder.file("answers.txt"));
        console.OnOK();
        EXPECT_TRUE(PumpUntil([&] { return console.OutputLines().size() >= kCommands * kAnswers; }, 30000));
        EXPECT_TRUE(console.IsScriptRunning() || console.OutputLines().size() == kCommands * kAnswers);
        return IDCANCEL;
    });
    QStringList want;
    for (int c = 0; c < kCommands; ++c)
        for (int i = 0; i < kAnswers; ++i)
            want << QStringLiteral("cmd%1 answer %2").arg(c).arg(i);
    EXPECT_EQ(console.OutputLines(), want);
}

// Closing the console stops its script.
TEST_F(ReceiverConsole, ClosingStopsARunningScript)
{
    ASSERT_TRUE(connectConsole());
    spyOnBytes();
    dataFolder.write("two.txt", "one\ntwo\n");
    Console console(g2);
    run(console, [&] {
        qvtest::QueueChooseFile(dataFolder.file("two.txt"));
        console.OnOK();
        return IDCANCEL;
    });
    EXPECT_FALSE(console.IsScriptRunning());
    EXPECT_FALSE(console.IsTimerSet(T::ScriptTimerId));
    ASSERT_TRUE(markEnd());
    EXPECT_EQ(rawBytes(), "one\r\nMARK\r\n");
}

// Without a receiver the console opens, sends nothing and keeps its history.
TEST_F(ReceiverConsole, WithoutADriverNothingIsSent)
{
    Console console(g2);
    run(console, [&] {
        type(console, "log x");
        EXPECT_EQ(entries(console), QStringList{"log x"});
        return IDCANCEL;
    });
    EXPECT_FALSE(rx.received().contains("log x"));
    EXPECT_EQ(console.History(), QStringList{"log x"});
}

// A recorded OEM log with its binary records, fed to the console.
TEST_F(ReceiverConsole, ARecordedBinaryLogShowsOnlyPrintableText)
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/oem3_20090410.gps")));
    if (!f.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "shared data gnss-logs/oem3_20090410.gps is absent";
    const QByteArray log = f.readAll();
    ASSERT_TRUE(connectConsole());
    Console console(g2);
    run(console, [&] {
        receive(log + "\r\n<END\r\n");
        EXPECT_TRUE(PumpUntil([&] { return !console.OutputLines().isEmpty() && console.OutputLines().last() == "<END"; },
                              30000));
        return IDCANCEL;
    });
    EXPECT_GT(console.OutputLines().size(), 1);
    EXPECT_LE(console.OutputLines().size(), T::MaxOutputLines);
    EXPECT_TRUE(printable(console.OutputLines().join(QString())));
    EXPECT_TRUE(console.OutputLines().contains("Com1>"));
}

// From the task menu: the manager makes one console and keeps it; after
// "reset" the menu disconnects the receiver.
TEST_F(ReceiverConsole, OpenedFromTheTaskMenuAndResetDisconnects)
{
    g2TaskServices().terminalDialog = [this] { return RunReceiverConsole(g2, nullptr); };
    ASSERT_TRUE(connectConsole());
    CWnd* made = nullptr;
    for (const char* command : {"log a", "RESET"}) {
        QueueMenu(nullptr, 18);
        ModalScript::QueueAnswer([&, command](CDialog* d, const QString&) {
            auto* console = dynamic_cast<T*>(d);
            EXPECT_NE(console, nullptr);
            if (!console)
                return IDCANCEL;
            EXPECT_TRUE(made == nullptr || made == console) << "one console for the run";
            made = console;
            if (qstrcmp(command, "RESET") == 0)
                queuePrompt();
            type(*console, command);
            return IDCANCEL;
        });
        g2.ShowTaskMenu();
    }
    EXPECT_EQ(g2.KeptTerminalDialog().get(), made);
    EXPECT_EQ(g2.GetDriver(), nullptr);
    EXPECT_EQ(prompts.size(), 1);
}

TEST_F(ReceiverConsole, Screenshot)
{
    App().SetScreen(640, 480, true);
    App().landscape = 1;
    ASSERT_TRUE(connectConsole());
    Console console(g2);
    run(console, [&] {
        type(console, "log com1 bestposa ontime 1");
        type(console, "unlogall");
        QByteArray lines;
        for (int i = 0; i < 30; ++i)
            lines += "#BESTPOSA,COM1,0,55.0,FINESTEERING,1541,48" + QByteArray::number(100 + i) + ".000;SOL_COMPUTED\r\n";
        receive(lines);
        EXPECT_TRUE(PumpUntil([&] { return console.OutputLines().size() == 30; }));
        pageshots::ShootAndCheck(console, "gnss_console_640x480",
                                 {&console.OutputPane(), &console.CommandField(), &console.SendButton()});
        EXPECT_TRUE(dlgtest::LayoutFaults(&console).isEmpty()) << dlgtest::LayoutFaults(&console).join(", ").toStdString();
        return IDCANCEL;
    });
}

} // namespace
