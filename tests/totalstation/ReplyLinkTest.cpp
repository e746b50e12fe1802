// Reply parsers met through a scripted instrument on a pseudo-terminal: the
// model-copy rewrites of identification, late and streamed lines beside the
// commands a caller waits for, and what the reader thread hands to windows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "messages/RegisteredMessages.h"
#include "platform/mfc/Wnd.h"
#include "support/FakeInstrument.h"
#include "support/TestSupport.h"
#include "totalstation/T2.h"

namespace {

QByteArray slotText(const T2CommandSlot& s) { return QByteArray(s.Text, s.Length); }

// Everything the instrument logged after the mark.
QList<QByteArray> since(const FakeInstrument& inst, int mark) { return inst.Commands().mid(mark); }

// A window that keeps the messages it is handed and the thread it got them on.
struct RecordingWindow : CWnd
{
    struct Message
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool onUiThread;
    };
    explicit RecordingWindow(UINT wanted) : m_wanted(wanted) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == m_wanted)
            received.push_back({message, wParam, lParam, QThread::currentThread() == qApp->thread()});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<Message> received;

private:
    UINT m_wanted;
};

// The ZRN instrument through its identification; it refuses the password
// step when told to, the extension always, and the angle read mode.
FakeInstrument::Script zrnScript(bool refusePassword)
{
    const FakeInstrument::Script identified = zrnIdentifiedScript();
    return [refusePassword, identified](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd == "a\r\n")
            return {"?\r\n"};
        if (cmd == "PASSWORD\r\n")
            return {refusePassword ? "@W127\r\n" : "?\r\n"};
        if (cmd == "ZRN/EXTEND\r\n" || cmd == "SET/160/0\r\n")
            return {"@W127\r\n"};
        // The identity words, and "?" to the writes; anything else unanswered.
        if (cmd == "CONF/151\r\n" || cmd == "GET/I/WI13\r\n" || cmd == "GET/I/WI61\r\n" || cmd.startsWith("PUT/")
            || cmd.startsWith("SET/"))
            return identified(cmd);
        return {};
    };
}

class ReplyLink : public InstrumentLinkTest
{
};

constexpr std::uint32_t kRalvex = 0x10008;
constexpr std::uint32_t kZrn = 0x10002;
constexpr std::uint32_t kStarSt = 0x40001;
constexpr std::uint32_t kLaserMeter = 0x20000002;

} // namespace

// The older generation names itself in its 5004 answer while connecting; the
// guide-light, lock and EDM commands of the copy become the earlier requests
// and go out exactly so.
TEST_F(ReplyLink, OlderRalvexGenerationTakesTheEarlierCommandsAtIdentify)
{
    FakeInstrument inst("\n");
    const FakeInstrument::Script plain = ralvexScript();
    inst.SetScript([plain](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd.startsWith("%R1Q,5004,"))
            return {"%R1P,0,5004:0,\"Q7KB 1103\"\r\n"};
        return plain(cmd);
    });
    inst.Start();
    T2 t;
    prepare(t, kRalvex, inst);
    T2 fresh;
    ASSERT_EQ(fresh.SelectModel(kRalvex, 1), 1);
    ASSERT_NE(slotText(fresh.GetModelRecord().LockOnCommand), "%R1Q,9020,9020:1\r\n%R1Q,9013,9013:\r\n");

    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    EXPECT_TRUE(t.GetModelText().endsWith(QStringLiteral("Q7KB 1103")));
    const T2ModelRecord& m = t.GetModelRecord();
    EXPECT_EQ(slotText(m.GuideLightOffCommand), "%R1Q,1031,1031:0\r\n");
    EXPECT_EQ(slotText(m.GuideLightHighCommand), "%R1Q,1031,1031:1\r\n%R1Q,1032,1032:2\r\n");
    EXPECT_EQ(slotText(m.LockOffCommand), "%R1Q,9020,9020:0\r\n");
    EXPECT_EQ(QByteArray(m.EdmModes[1].Command, m.EdmModes[1].Length), "%R1Q,2020,2020:1\r\n");
    EXPECT_EQ(QString::fromUtf16(m.EdmModes[3].LongName), QStringLiteral("IR Tracking"));
    EXPECT_EQ(m.EdmModes[5].Length, 0);

    // Slots sent afterwards leave byte for byte as rewritten, line by line.
    int mark = int(inst.Commands().size());
    EXPECT_EQ(t.SendSlot(m.LockOnCommand), 1);
    EXPECT_EQ(since(inst, mark), (QList<QByteArray>{"%R1Q,9020,9020:1\r\n", "%R1Q,9013,9013:\r\n"}));
    mark = int(inst.Commands().size());
    EXPECT_EQ(t.SendSlot(m.GuideLightMediumCommand), 1);
    EXPECT_EQ(since(inst, mark), (QList<QByteArray>{"%R1Q,1031,1031:1\r\n", "%R1Q,1032,1032:1\r\n"}));
    t.Disconnect();

    // The table itself is untouched: another driver and a new selection
    // get its commands.
    T2 other;
    ASSERT_EQ(other.SelectModel(kRalvex, 1), 1);
    EXPECT_EQ(slotText(other.GetModelRecord().LockOnCommand), slotText(fresh.GetModelRecord().LockOnCommand));
    ASSERT_EQ(t.SelectModel(kRalvex, 1), 1);
    EXPECT_EQ(slotText(t.GetModelRecord().LockOnCommand), slotText(fresh.GetModelRecord().LockOnCommand));
}

// A refused password step marks the identify text; a refused extension after
// it hides what only the extended instrument has. A refused extension alone
// hides nothing.
TEST_F(ReplyLink, ZrnRefusalsAtIdentifyHideAtrPositioningAndSearch)
{
    const struct
    {
        const char* name;
        bool refusePassword;
        bool hidden;
    } cases[] = {
        {"password and extension refused", true, true},
        {"extension refused alone", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInstrument inst("\n");
        inst.SetScript(zrnScript(c.refusePassword));
        inst.Start();
        T2 t;
        prepare(t, kZrn, inst);
        const T2ModelRecord before = t.GetModelRecord();
        ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
        // After identifying: the target, ATR off (only while it is offered),
        // laser pointer and guide light off.
        QList<QByteArray> expected{"a\r\n", "PASSWORD\r\n", "ZRN/EXTEND\r\n", "CONF/151\r\n",
                                   "GET/I/WI13\r\n", "GET/I/WI61\r\n", "PUT/58...8+00000000 \r\n"};
        if (!c.hidden)
            expected.append("SET/158/0\r\n");
        expected << "SET/36/0\r\n" << "SET/80/0\r\n" << "SET/35/0\r\n";
        EXPECT_EQ(inst.Commands(), expected);
        const T2ModelRecord& m = t.GetModelRecord();
        EXPECT_EQ(m.IdentifyCommand.Text[0], c.refusePassword ? ' ' : 'P');
        const auto kept = [&](const T2CommandSlot& now, const T2CommandSlot& was) {
            return now.Length == was.Length && now.Length != 0;
        };
        EXPECT_EQ(kept(m.AtrOnCommand, before.AtrOnCommand), !c.hidden);
        EXPECT_EQ(kept(m.AtrOffCommand, before.AtrOffCommand), !c.hidden);
        EXPECT_EQ(kept(m.PositionCommand, before.PositionCommand), !c.hidden);
        EXPECT_EQ(kept(m.SearchCommand, before.SearchCommand), !c.hidden);
        EXPECT_EQ(m.SettingsFlag, c.hidden ? 0 : before.SettingsFlag);
        EXPECT_EQ(t.HasAtr() != 0, !c.hidden);
        EXPECT_EQ(t.CanSearch() != 0, !c.hidden);
        t.Disconnect();
    }
}

// A request runs out its wait; its answer comes late, right behind the
// answer to the next request. The late line carries an error code, but the
// status stays the one of the command that was waiting.
TEST_F(ReplyLink, LateRalvexAnswerLeavesTheNextCommandsStatusAlone)
{
    FakeInstrument inst("\n");
    inst.SetScript(ralvexScript());
    inst.Start();
    T2 t;
    prepare(t, kRalvex, inst);
    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();

    inst.SetScript([](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd.startsWith("%R1Q,2108,"))
            return {}; // busy: this answer comes later
        if (cmd.startsWith("%R1Q,2107,"))
            return {"%R1P,0,2107:0,0.5,1.5\r\n%R1P,0,2108:1284,2.5,0.25,99.5\r\n"};
        if (cmd == "c\r\n")
            return {"?\r\n"}; // answers without touching any status
        return {};
    });
    int timedOut = 0;
    EXPECT_EQ(t.SendAndWait("%R1Q,2108,2108:1000,1\r\n", 0, '\n', 1, nullptr, QString(), nullptr, 1, &timedOut), 0);
    EXPECT_EQ(timedOut, 1);

    EXPECT_EQ(t.SendAndGetVerdict("%R1Q,2107,2107:1\r\n", 0, '\n', 2), kAccepted);
    // The late line has been read once the next answer is in.
    ASSERT_EQ(t.SendAndWait("c\r\n", 0, '\n', 2), 1);
    EXPECT_EQ(t.GetReplyStatus(), 0);
    EXPECT_EQ(t.GetReplyStatus2(), 0);
    const T2::Reading r = t.GetReplyReading();
    EXPECT_NEAR(r.Hz, 0.5 * 57.29577951308232, 1e-9);
    EXPECT_NEAR(r.V, 1.5 * 57.29577951308232, 1e-9);
    EXPECT_NE(r.Sd, 99.5); // the late distance is not taken either
    t.Disconnect();
}

// The *ST instrument streams status records every few milliseconds. Each
// command still gets the verdict of its own answer, refusals included, and
// the stream keeps the tracked values and the lock up to date.
TEST_F(ReplyLink, StreamingStatusRecordsLeaveEachCommandItsVerdict)
{
    FakeInstrument inst("\n");
    inst.SetScript([](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd == "B\r\n")
            return {"\x06", "B 0 0 0 0 0 0 0 0 2 0 0\r\n"};
        if (cmd == "*TBON\r\n")
            return {"E575\r\n"};
        if (cmd == "*SJ 1\r\n")
            return {"OK\r\n"};
        if (cmd == "Ea\r\n")
            return {"Ea 0 0 0 0 ---- 90.3000 45.1500\r\n"};
        if (cmd == "A\r\n")
            return {"A SX-10 40112 1.2 3.4\r\n"};
        return {"\x06"};
    });
    inst.Start();
    T2 t;
    prepare(t, kStarSt, inst);
    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    inst.SetChatter(true, "*ST 5 80 45.0000 90.0000 12.5\r\n", 3);

    ASSERT_TRUE(qvtest::PumpUntil([&] {
        int isNew = 0;
        t.GetTrackedReading(&isNew);
        return isNew == 1;
    }));
    for (int round = 0; round < 15; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(t.SendAndGetVerdict("*TBON\r\n", 0, '\n', 2), kRefused);
        EXPECT_EQ(t.GetReplyStatus(), 512);
        EXPECT_EQ(t.SendAndGetVerdict("*SJ 1\r\n", 0, '\n', 2), kAccepted);
        EXPECT_EQ(t.SendAndGetVerdict("Ea\r\n", 0, '\n', 2), kRefused);
        EXPECT_EQ(t.GetReplyStatus(), 64); // no distance in the answer
    }
    EXPECT_EQ(t.SendAndWait("A\r\n", 0, '\n', 2), 1);
    EXPECT_EQ(t.GetBatteryText(), QStringLiteral("Battery: 80%"));
    EXPECT_EQ(t.GetLockStatus(), 1);
    t.ClearNewTrackedData();
    int isNew = 0;
    ASSERT_TRUE(qvtest::PumpUntil([&] {
        t.GetTrackedReading(&isNew);
        return isNew == 1;
    }));
    const T2::Reading tracked = t.GetTrackedReading();
    EXPECT_DOUBLE_EQ(tracked.Hz, 45.0);
    EXPECT_DOUBLE_EQ(tracked.V, 90.0);
    EXPECT_DOUBLE_EQ(tracked.Sd, 12.5);
    inst.SetChatter(false);
    t.Disconnect();
}

// The instrument's remote key reaches the bar window as the bar's command.
TEST_F(ReplyLink, RemoteKeyReachesTheInstrumentBar)
{
    FakeInstrument inst("\n");
    inst.SetScript([](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd == "B\r\n")
            return {"B 0 0 0 0 0 0 0 0 2 0 0\r\n"};
        return {"\x06"};
    });
    inst.Start();
    T2 t;
    prepare(t, kStarSt, inst);
    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    RecordingWindow bar(WM_COMMAND);
    inst.Send("*RCA\r\n"); // no window yet: nobody hears it
    // The line is read before the answer to a command sent after it.
    EXPECT_EQ(t.SendAndGetVerdict("*ST0\r\n", 0, '\n', 2), kAccepted);
    t.SetInstrumentBarWindow(&bar);
    inst.Send("*RCA\r\n");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !bar.received.empty(); }));
    // Nothing else is under way that could still post to it.
    EXPECT_EQ(t.SendAndGetVerdict("*ST0\r\n", 0, '\n', 2), kAccepted);
    QCoreApplication::processEvents();
    ASSERT_EQ(bar.received.size(), 1u);
    EXPECT_EQ(bar.received[0].wParam, WPARAM(2587));
    EXPECT_EQ(bar.received[0].lParam, LPARAM(0));
    EXPECT_TRUE(bar.received[0].onUiThread);
    t.SetInstrumentBarWindow(nullptr);
    t.Disconnect();
}

// A distance word of the laser meter is confirmed once with "cfm" and
// announced to the notice window on the UI thread; a direction word too.
TEST_F(ReplyLink, LaserMeterWordIsConfirmedOnceAndAnnounced)
{
    FakeInstrument inst("\n");
    // The meter answers the wake; confirmations of its words go unanswered
    // here, so that no stray answer completes the closing exchange early.
    auto awake = std::make_shared<std::atomic<bool>>(false);
    inst.SetScript([awake](const QByteArray& cmd) -> QList<QByteArray> {
        if ((cmd == "cfm\r\n" && !awake->exchange(true)) || cmd == "sync\r\n")
            return {"?\r\n"};
        return {};
    });
    inst.Start();
    T2 t;
    prepare(t, kLaserMeter, inst);
    t.GetActiveProfile()->GetPort(0)->Port = kCom;
    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    EXPECT_EQ(t.GetLaserReading().Text, QStringLiteral("Farlo"));
    const int woken = int(inst.Commands().count("cfm\r\n"));

    RecordingWindow notices(QvMessages().T2_Message);
    t.SetLaserNoticeWindow(&notices);
    inst.Send("31..09+00051006\r\n");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return notices.received.size() == 1; }));
    EXPECT_EQ(notices.received[0].wParam, WPARAM(0));
    EXPECT_TRUE(notices.received[0].onUiThread);
    EXPECT_NEAR(t.GetLaserReading().Distance, (5.0 + (10.0 + 6.0 / 32) / 12.0) * 0.3048, 1e-9);

    inst.Send("50..00+00000006\r\n");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return notices.received.size() == 2; }));
    EXPECT_EQ(notices.received[1].wParam, WPARAM(1));
    EXPECT_EQ(t.GetLaserReading().Direction, 90.0);
    EXPECT_EQ(t.GetLaserReading().Mode, 3);

    // A last exchange: every earlier write has reached the instrument by now.
    EXPECT_EQ(t.SendAndWait("sync\r\n", 0, '\n', 2), 1);
    EXPECT_EQ(inst.Commands().count("cfm\r\n"), woken + 2); // one per word
    for (const QByteArray& c : since(inst, 0))
        EXPECT_TRUE(c == "cfm\r\n" || c == "sync\r\n") << c.toStdString(); // whole lines only
    QCoreApplication::processEvents();
    EXPECT_EQ(notices.received.size(), 2u);
    t.SetLaserNoticeWindow(nullptr);
    t.Disconnect();
}

// What one connection learnt of its instrument (an angle read mode it
// refused, a tilt beyond the limit, the *ST battery and distance unit, the
// numeric family's model and version) does not outlive it.
TEST_F(ReplyLink, ValuesOfOneConnectionStartAfreshAtTheNext)
{
    FakeInstrument inst("\n");
    inst.SetScript(zrnScript(false));
    inst.Start();
    T2 t;
    prepare(t, kZrn, inst);
    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();

    // Lines of other families go straight to their readers.
    const auto feed = [&t](T2Family family, const QByteArray& pending, const QByteArray& line) {
        t.SetCurrentCommand(pending.constData(), int(pending.size()));
        const int r = t.TakeReply(family, line.constData(), int(line.size()));
        t.SetCurrentCommand(nullptr, 0);
        return r;
    };
    const auto learn = [&] {
        ASSERT_EQ(t.SendAndWait("SET/160/0\r\n", 0, '\n', 2), 1);
        ASSERT_EQ(t.GetAngleRefusal(), 1);
        ASSERT_EQ(feed(T2Family::SlashD, "Ee\r\n", "Ee 0 0 0 0 90.0000 45.0000 0.0300 0.0300"), 1);
        ASSERT_EQ(t.GetTiltWarning(), 1);
        ASSERT_EQ(feed(T2Family::StarSt, "B\r\n", "B 1 0 0 0 0 0 0 0 2 0 0"), 1);
        ASSERT_EQ(t.GetStDistanceUnit(), 2);
        ASSERT_EQ(feed(T2Family::StarSt, "*ST1\r\n", "*ST 5 80 45.0000 90.0000 12.5"), 1);
        ASSERT_EQ(feed(T2Family::NumericCode, "03020\n", "V1.23"), 1);
    };
    learn();
    ASSERT_EQ(feed(T2Family::StarSt, "A\r\n", "A SX-10 40112 1.2 3.4"), 1);
    ASSERT_EQ(t.GetBatteryText(), QStringLiteral("Battery: 80%"));
    ASSERT_EQ(feed(T2Family::NumericCode, "03900\n", "A123"), 1);
    ASSERT_TRUE(t.GetVersionText().contains(QStringLiteral("1.23")));

    learn();
    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    EXPECT_EQ(t.GetAngleRefusal(), 0);
    EXPECT_EQ(t.GetTiltWarning(), 0);
    EXPECT_EQ(t.GetStDistanceUnit(), 1);
    EXPECT_EQ(feed(T2Family::StarSt, "A\r\n", "A SX-10 40112 1.2 3.4"), 1);
    EXPECT_TRUE(t.GetBatteryText().isEmpty());
    EXPECT_EQ(feed(T2Family::NumericCode, "03900\n", "A123"), 1);
    EXPECT_TRUE(t.GetVersionText().isEmpty());
    t.Disconnect();
}

namespace {

const QByteArray kLaserWord = "31..09+00051006";

int announce(T2& t) { return t.DispatchReply(kLaserWord.constData(), int(kLaserWord.size()), 0); }

} // namespace

// The driver keeps the notice window's handle: a window that went without a
// word hears nothing more, nor does a new one made where it lived.
TEST(LaserNotice, AGoneWindowsPlaceHearsNothing)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(kLaserMeter, 1), 1);
    alignas(RecordingWindow) unsigned char place[sizeof(RecordingWindow)];
    auto* first = new (place) RecordingWindow(QvMessages().T2_Message);
    t.SetLaserNoticeWindow(first);
    first->~RecordingWindow();
    auto* second = new (place) RecordingWindow(QvMessages().T2_Message);
    announce(t);
    QCoreApplication::processEvents();
    EXPECT_TRUE(second->received.empty());
    EXPECT_NEAR(t.GetLaserReading().Distance, (5.0 + (10.0 + 6.0 / 32) / 12.0) * 0.3048, 1e-9);
    second->~RecordingWindow();
}

// Windows open and close on the UI thread while the reader announces
// readings; the sanitizer stage sees any touch of a window being destroyed.
TEST(LaserNotice, WindowsComeAndGoWhileTheReaderAnnounces)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(kLaserMeter, 1), 1);
    std::atomic<bool> stop{false};
    std::atomic<int> announced{0};
    std::thread reader([&] {
        while (!stop.load()) {
            announce(t);
            ++announced;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        auto w = std::make_unique<RecordingWindow>(QvMessages().T2_Message);
        t.SetLaserNoticeWindow(w.get());
        // Two announcements begun, so one at least went to this window.
        const int seen = announced.load();
        while (announced.load() < seen + 2)
            std::this_thread::yield();
        QCoreApplication::processEvents();
        ASSERT_FALSE(w->received.empty()) << i;
        EXPECT_TRUE(w->received.front().onUiThread);
        t.SetLaserNoticeWindow(nullptr);
        w.reset(); // the reader may be half-way through another announcement
    }
    stop = true;
    reader.join();
}
