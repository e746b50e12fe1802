#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>
#include <QList>
#include <QPair>
#include <QMutex>
#include <QMutexLocker>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "link/CGPSSerial.h"
#include "platform/io/SerialPort.h"
#include "tools/controls/ProgressWnd.h"
#include "totalstation/T2.h"
#include "support/TestSupport.h"

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

// A scripted instrument on the far end of a pseudo-terminal. Every command
// that ends in one of the end bytes is logged and answered by the script;
// each answer is a list of chunks, each written once the driver's reader has
// taken the one before (split replies arrive split).
//
// Its lock is a standard mutex with a standard condition variable: a
// QWaitCondition gives up and takes back a QMutex inside Qt, where the thread
// sanitizer cannot see it, so the sanitizer would take the instrument's own
// lock for one still held by a waiting test.
//
// A Ralvex request carries a transaction number of the driver's choosing,
// which the instrument echoes in its answer. Scripts, the log and the
// command list see the request as the model table writes it, with the
// request number in that place; the script's answers to it get the
// request's own number back wherever they carry the request number there.
// RawCommands keeps the requests as they came.
class FakeInstrument
{
    using Lock = std::lock_guard<std::mutex>;

public:
    using Script = std::function<QList<QByteArray>(const QByteArray& command)>;

    explicit FakeInstrument(QByteArray endBytes) : m_end(std::move(endBytes))
    {
        char name[256] = {};
        if (openpty(&m_master, &m_slave, name, nullptr, nullptr) == 0)
            m_path = QString::fromLocal8Bit(name);
    }
    ~FakeInstrument()
    {
        Stop();
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }
    QString Path() const { return m_path; }
    // Unsolicited lines every few milliseconds, as a streaming instrument.
    // gapMs paces the lines, as an operator's or instrument's own rate.
    void SetChatter(bool on, const QByteArray& line = QByteArray("%R1P,0,0:0,9\r\n"), int gapMs = 0)
    {
        {
            Lock l(m_lock);
            m_chatterLine = line;
            m_chatterGap = gapMs;
        }
        m_chatter = on;
    }
    // Every frame received is checked; frames that fail are kept.
    void SetFrameCheck(std::function<bool(const QByteArray&)> check)
    {
        Lock l(m_lock);
        m_check = std::move(check);
    }
    QList<QByteArray> BadFrames() const
    {
        Lock l(m_lock);
        return QList<QByteArray>(m_bad.cbegin(), m_bad.cend());
    }
    // Waits (up to ms) until the instrument has sent n lines of chatter.
    bool WaitForChatter(int n, int ms)
    {
        std::unique_lock<std::mutex> l(m_lock);
        return m_arrived.wait_for(l, std::chrono::milliseconds(ms), [&] { return m_chatterSent >= n; });
    }
    // Waits (up to ms) until at least n frames equal to frame have come.
    bool WaitForFrames(const QByteArray& frame, int n, int ms)
    {
        std::unique_lock<std::mutex> l(m_lock);
        return m_arrived.wait_for(l, std::chrono::milliseconds(ms), [&] { return m_commands.count(frame) >= n; });
    }
    // Bytes from the instrument on its own, as its operator triggers them.
    void Send(const QByteArray& bytes)
    {
        ssize_t w = ::write(m_master, bytes.constData(), size_t(bytes.size()));
        (void)w;
    }
    void SetScript(Script s)
    {
        Lock l(m_lock);
        m_script = std::move(s);
    }
    void Start()
    {
        m_run = true;
        m_thread = std::thread([this] { loop(); });
    }
    void Stop()
    {
        m_run = false;
        if (m_thread.joinable())
            m_thread.join();
    }
    // Pulls the plug: the far end goes away.
    // The driver's side hangs up and the device node goes, as when a cable
    // is pulled. Our own slave stays open until we go: it holds the terminal's
    // number, which another test running beside us would otherwise get for
    // its own instrument, and a reconnect here would reach that one.
    void Unplug()
    {
        Stop();
        ::close(m_master);
        m_master = -1;
    }
    // Copies of their own, never shared with the instrument's: Qt tells a
    // shared array from its own with a relaxed load, so a caller that let
    // go of its share would race the instrument growing it in place.
    QByteArray Log() const
    {
        Lock l(m_lock);
        return QByteArray(m_log.constData(), m_log.size());
    }
    QList<QByteArray> Commands() const
    {
        Lock l(m_lock);
        return QList<QByteArray>(m_commands.cbegin(), m_commands.cend());
    }
    QList<QByteArray> RawCommands() const
    {
        Lock l(m_lock);
        return QList<QByteArray>(m_raw.cbegin(), m_raw.cend());
    }
    // The answer to the last request, sent now (an answer held back).
    void Answer(const QByteArray& bytes)
    {
        QByteArray out;
        {
            Lock l(m_lock);
            out = stamped({bytes}).join();
        }
        Send(out);
    }
    // Bytes the instrument sends by its own clock, ms from now, as they are.
    void SendAfter(const QByteArray& bytes, int ms)
    {
        Lock l(m_lock);
        m_later.append({QDeadlineTimer(ms), bytes});
    }
    // Waits (up to ms) until every SendAfter has gone out. It polls: a wait
    // on the condition would hand the lock over inside Qt, unseen by the
    // thread checker.
    bool WaitForLater(int ms)
    {
        return qvtest::WaitUntil(
            [this] {
                Lock l(m_lock);
                return m_later.isEmpty();
            },
            ms);
    }
    int ChatterSent() const
    {
        Lock l(m_lock);
        return m_chatterSent;
    }
    // The request number and transaction number of a Ralvex request; false
    // for any other line.
    static bool RalvexNumbers(const QByteArray& cmd, QByteArray* request, QByteArray* transaction)
    {
        if (!cmd.startsWith("%R1Q,"))
            return false;
        const int comma = cmd.indexOf(',', 5), colon = cmd.indexOf(':', 5);
        if (comma < 0 || colon < comma)
            return false;
        *request = cmd.mid(5, comma - 5);
        *transaction = cmd.mid(comma + 1, colon - comma - 1);
        return !request->isEmpty() && !transaction->isEmpty();
    }
    static QByteArray RalvexTransaction(const QByteArray& cmd)
    {
        QByteArray request, transaction;
        return RalvexNumbers(cmd, &request, &transaction) ? transaction : QByteArray();
    }

private:
    // Until the driver's side has read every byte written so far: the next
    // chunk then comes in a read of its own. Bounded, for a driver that has
    // stopped reading (it closed the port, say).
    void waitUntilTaken() { qvtest::WaitTerminalRead(m_slave, 50, 2000, [this] { return bool(m_run); }); }

    // The request as the table writes it: its request number in the place
    // of its transaction number. Remembers the request to answer.
    QByteArray tableForm(const QByteArray& cmd)
    {
        QByteArray request, transaction;
        if (!RalvexNumbers(cmd, &request, &transaction))
            return cmd;
        m_askedRequest = request;
        m_askedTransaction = transaction;
        const int comma = cmd.indexOf(',', 5), colon = cmd.indexOf(':', 5);
        return cmd.left(comma + 1) + request + cmd.mid(colon);
    }
    // The chunks with the request's transaction number wherever an answer
    // line "%R1P,<link>,<number>:" carries its request number; the chunks
    // keep their ends where they were.
    QList<QByteArray> stamped(const QList<QByteArray>& chunks) const
    {
        if (m_askedRequest.isEmpty())
            return chunks;
        const QByteArray joined = chunks.join();
        QByteArray out;
        QList<int> at; // where each byte of joined went
        for (int i = 0; i < joined.size();) {
            const int colon = int(joined.indexOf(':', i));
            int comma2 = -1; // the comma before the transaction number
            if (joined.mid(i, 5) == "%R1P," && colon > 0) {
                comma2 = int(joined.indexOf(',', i + 5));
                if (comma2 < 0 || comma2 > colon || joined.mid(comma2 + 1, colon - comma2 - 1) != m_askedRequest)
                    comma2 = -1;
            }
            if (comma2 < 0) {
                at.append(int(out.size()));
                out.append(joined[i++]);
                continue;
            }
            for (; i <= comma2; ++i) {
                at.append(int(out.size()));
                out.append(joined[i]);
            }
            for (; i < colon; ++i)
                at.append(int(out.size()));
            out.append(m_askedTransaction);
        }
        at.append(int(out.size()));
        QList<QByteArray> result;
        int from = 0, end = 0;
        for (const QByteArray& c : chunks) {
            end += int(c.size());
            result.append(out.mid(at[from], at[end] - at[from]));
            from = end;
        }
        return result;
    }

    void loop()
    {
        QByteArray pending;
        QElapsedTimer sinceChatter;
        sinceChatter.start();
        while (m_run) {
            int gap = 0;
            {
                Lock l(m_lock);
                gap = m_chatterGap;
            }
            if (m_chatter && sinceChatter.elapsed() >= gap) {
                sinceChatter.restart();
                QByteArray line;
                {
                    Lock l(m_lock);
                    line = m_chatterLine;
                }
                // Chatter never blocks the instrument: a full line waits.
                pollfd out{m_master, POLLOUT, 0};
                if (::poll(&out, 1, 0) == 1 && (out.revents & POLLOUT)) {
                    Send(line);
                    Lock l(m_lock);
                    ++m_chatterSent;
                    m_arrived.notify_all();
                }
            }
            QList<QByteArray> due;
            bool later = false;
            {
                Lock l(m_lock);
                for (int k = 0; k < m_later.size();) {
                    if (m_later[k].first.hasExpired()) {
                        due.append(m_later[k].second);
                        m_later.removeAt(k);
                    } else {
                        ++k;
                    }
                }
                later = !m_later.isEmpty();
            }
            for (const QByteArray& bytes : due)
                Send(bytes);
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, m_chatter || later ? 2 : 20) <= 0 || !(p.revents & POLLIN))
                continue;
            char buf[512];
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0)
                continue;
            for (ssize_t i = 0; i < n; ++i) {
                pending.append(buf[i]);
                if (!m_end.contains(buf[i]))
                    continue;
                Script script;
                QByteArray asked;
                {
                    Lock l(m_lock);
                    asked = tableForm(pending);
                    m_log += asked;
                    m_commands.append(asked);
                    m_raw.append(pending);
                    if (m_check && !m_check(asked))
                        m_bad.append(asked);
                    m_arrived.notify_all();
                    script = m_script;
                }
                QList<QByteArray> reply = script ? script(asked) : QList<QByteArray>();
                {
                    Lock l(m_lock);
                    reply = stamped(reply);
                }
                pending.clear();
                for (int k = 0; k < reply.size(); ++k) {
                    if (k > 0)
                        waitUntilTaken();
                    ssize_t w = ::write(m_master, reply[k].constData(), size_t(reply[k].size()));
                    (void)w;
                }
            }
        }
    }

    QByteArray m_end;
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
    mutable std::mutex m_lock;
    Script m_script;
    QByteArray m_log;
    QList<QByteArray> m_commands;
    QList<QByteArray> m_raw;
    QByteArray m_askedRequest, m_askedTransaction;
    QList<QPair<QDeadlineTimer, QByteArray>> m_later;
    QList<QByteArray> m_bad;
    std::condition_variable m_arrived;
    QByteArray m_chatterLine;
    int m_chatterGap = 0;
    int m_chatterSent = 0;
    std::function<bool(const QByteArray&)> m_check;
    std::atomic<bool> m_run{false};
    std::atomic<bool> m_chatter{false};
    std::thread m_thread;
};


// The driver's window with Cancel while an instrument read waits in it. The
// instrument holds back its answer to the reads Hold picks and has the
// user-interface thread look at the window the next time it handles events,
// as the wait pumps them; the look then cancels the wait, as the user's tap
// on Cancel, or sends the answer.
struct WaitWindowProbe
{
    CProgressWnd* window = nullptr; // the driver's window with Cancel
    bool cancel = false;
    std::atomic<int> looks{0};
    std::atomic<int> shownWithCancel{0}; // looks that found it on screen with its button
    std::function<void()> onLook;         // runs at each look while the window is up (a screenshot)

    // The driver makes its window once: it is taken here and hidden again.
    void Attach(T2& t)
    {
        window = t.ShowProgress(1, 0, QString(), QString());
        t.HideProgress();
    }
    bool Shown() const { return window && window->GetWidget() && window->GetWidget()->isVisible(); }
    // Holds the n-th command that starts with prefix (n 0: every one) and
    // starts the counts again.
    FakeInstrument::Script HoldRead(FakeInstrument& inst, FakeInstrument::Script script, QByteArray prefix, int n = 0)
    {
        looks = shownWithCancel = 0;
        auto seen = std::make_shared<std::atomic<int>>(0);
        return Hold(inst, std::move(script), [seen, prefix, n](const QByteArray& cmd) {
            return cmd.startsWith(prefix) && (n == 0 || ++*seen == n);
        });
    }
    FakeInstrument::Script Hold(FakeInstrument& inst, FakeInstrument::Script script,
                                std::function<bool(const QByteArray&)> held)
    {
        return [this, &inst, script, held](const QByteArray& cmd) -> QList<QByteArray> {
            const QList<QByteArray> answer = script(cmd);
            if (!held(cmd))
                return answer;
            QByteArray joined;
            for (const QByteArray& chunk : answer)
                joined += chunk;
            QMetaObject::invokeMethod(
                qApp,
                [this, &inst, joined] {
                    ++looks;
                    if (Shown() && window->HasCancelButton())
                        ++shownWithCancel;
                    if (onLook)
                        onLook();
                    if (cancel)
                        window->Cancel();
                    else
                        inst.Answer(joined);
                },
                Qt::QueuedConnection);
            return {};
        };
    }
};

// The Ralvex answer to a request, under the request's own transaction number.
inline QByteArray ralvexAnswer(const QByteArray& request, int returnCode)
{
    const QList<QByteArray> f = request.split(',');
    const QByteArray call = f.size() > 1 ? f[1] : QByteArray();
    const QByteArray transaction = f.size() > 2 ? f[2].split(':').first() : QByteArray("0");
    // Reads carry their values, as the instrument sends them: an answer
    // without them is no answer, and the driver would wait its time out.
    // The features word has every feature the driver asks about.
    const QByteArray values = call == "2107"   ? ",0.5,1.5"
                              : call == "2108" ? ",0.5,1.5,10"
                              : call == "5035" ? ",0,3600"
                              : call == "5003" ? ",123456"
                                               : "";
    return "%R1P,0," + transaction + ":" + QByteArray::number(returnCode) + values + "\r\n";
}

// The Ralvex reply to a request: success unless the call is listed as failing.
inline FakeInstrument::Script ralvexScript(int failingCall = -1, int returnCode = 0)
{
    return [=](const QByteArray& cmd) -> QList<QByteArray> {
        if (!cmd.startsWith("%R1Q,"))
            return {};
        const int call = cmd.mid(5).split(',').first().toInt();
        const int rc = call == failingCall ? returnCode : 0;
        return {ralvexAnswer(cmd, rc)};
    };
}

// The ZRN instrument's identity words as the driver reads them at a
// connect; everything else refused with "?".
inline FakeInstrument::Script zrnIdentifiedScript()
{
    return [](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd == "CONF/151\r\n")
            return {"0151/0000001\r\n"};
        if (cmd == "GET/I/WI13\r\n")
            return {"13....+000TCRau\r\n"};
        if (cmd == "GET/I/WI61\r\n")
            return {"61...4+00000000\r\n"};
        return {"?\r\n"};
    };
}

// ralvexScript with the instrument's identity answered as the driver reads
// it at a connect, so that the connect waits for nothing.
inline FakeInstrument::Script ralvexIdentifiedScript(int failingCall = -1, int returnCode = 0)
{
    const FakeInstrument::Script plain = ralvexScript(failingCall, returnCode);
    return [plain](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd.startsWith("%R1Q,5035,"))
            return {"%R1P,0,5035:0,0,3072\r\n"};
        return plain(cmd);
    };
}

// ralvexIdentifiedScript with the lock status the status thread polls
// answered (not locked), so that a stepped status cycle waits for nothing.
inline FakeInstrument::Script ralvexRobotScript()
{
    const FakeInstrument::Script identified = ralvexIdentifiedScript();
    return [identified](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd.startsWith("%R1Q,6021,"))
            return {"%R1P,0,6021:0,0\r\n"};
        return identified(cmd);
    };
}

// ralvexScript with the instrument's tilt (radians, one axis) in its
// angle-and-tilt answers.
inline FakeInstrument::Script ralvexTiltScript(std::shared_ptr<std::atomic<double>> tilt)
{
    const FakeInstrument::Script plain = ralvexScript();
    return [plain, tilt](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd.startsWith("%R1Q,2003,"))
            return {"%R1P,0,2003:0,0.1,1.5,0,0," + QByteArray::number(tilt->load(), 'f', 7) + ",0,1\r\n"};
        return plain(cmd);
    };
}

// The robotic ETX instrument: battery and lock-status records to their
// requests, "006" to everything else.
inline FakeInstrument::Script etxRoboticScript()
{
    return [](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd == "C51071\x03")
            return {"Q2000\x03"};
        if (cmd == "C56064\x03")
            return {"Q0100000\x03"};
        return {"006\x03"};
    };
}

// The remote unit on the second channel: its answers to the frames it
// knows, an acknowledgement to anything else but the driver's own
// acknowledgements.
inline FakeInstrument::Script remoteUnitScript()
{
    return [](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd == QByteArray("\x02Y91\x03"))
            return {"\x02Y/2.10/7.01xx\x03"};
        if (cmd == QByteArray("\x02O81\x03"))
            return {"\x02OK2\x03"};
        if (cmd == QByteArray("\x02I1072\x03"))
            return {"\x02I21\x03"};
        if (cmd == QByteArray("\x02T86\x03"))
            return {"\x02T200\x03"}; // half of full charge
        if (cmd == QByteArray("\x02V440\x03"))
            return {"\x02V5\x03"};
        if (cmd.startsWith("\x02\x06"))
            return {};
        return {QByteArray("\x02\x06" "08\x03")};
    };
}

// The Bluetooth radio module on the PS236 controller's expansion port, with a
// Ralvex instrument behind it. Module commands are answered as the module
// answers them; once its call stands (or when it stood already), Ralvex
// requests reach the instrument. The three escape pluses arrive with the
// following line feed as one command "+++\n".
struct RadioModule
{
    struct Device
    {
        QByteArray address;
        QByteArray name; // with its quotes
    };
    QList<Device> devices;
    int reportedCount = -1; // the count the inquiry reports; -1 the devices'
    // The module's link to the instrument stands; a test may raise it while
    // the instrument's thread answers.
    std::atomic<bool> linked{false};
    bool connects = true;   // a CALL is answered with "CONNECT 0"
    QByteArray callFailure = "NO CARRIER 0 ERROR 0\r\n"; // sent when it does not connect
    bool strayName = false; // a NAME line before the inquiry's name phase
};

inline FakeInstrument::Script radioModuleScript(std::shared_ptr<RadioModule> m)
{
    return [m](const QByteArray& cmd) -> QList<QByteArray> {
        if (m->linked && cmd.startsWith("%R1Q,"))
            return {ralvexAnswer(cmd, 0)};
        if (cmd.startsWith("%R1Q,"))
            return {}; // nobody behind the module
        if (cmd == "INQUIRY 10 NAME\n") {
            QList<QByteArray> out;
            if (m->strayName)
                out.append("NAME 00:07:80:00:00:99 \"QM_stray\"\r\n");
            QByteArray lines = "INQUIRY 10 NAME\r\n";
            for (const RadioModule::Device& d : m->devices)
                lines += "INQUIRY_PARTIAL " + d.address + " 001f00\r\n";
            const int count = m->reportedCount >= 0 ? m->reportedCount : int(m->devices.size());
            lines += "INQUIRY " + QByteArray::number(count) + "\r\n";
            out.append(lines);
            QByteArray names;
            for (const RadioModule::Device& d : m->devices)
                names += "NAME " + d.address + " " + d.name + "\r\n";
            if (!names.isEmpty())
                out.append(names);
            return out;
        }
        if (cmd.startsWith("CALL ")) {
            if (!m->connects)
                return {"CALL 0\r\n", m->callFailure};
            m->linked = true;
            return {"CALL 0\r\n", "CONNECT 0 RFCOMM 1\r\n"};
        }
        if (cmd == "CLOSE 0\n") {
            m->linked = false;
            return {"NO CARRIER 0 ERROR 0\r\n"};
        }
        if (cmd.startsWith("SET BT PAIR") || cmd.startsWith("SET BT AUTH"))
            return {"PAIR OK\r\n"};
        return {"OK\r\n"};
    };
}

// A driver on scripted instruments: channel 1 on one pseudo-terminal, the
// robotic link's radio channel on another.
class InstrumentLinkTest : public ::testing::Test
{
protected:
    static constexpr int kCom = 41;
    static constexpr int kCom2 = 42;

    void SetUp() override { CGPSSerial::SetSettleMilliseconds(0); }
    void TearDown() override
    {
        CGPSSerial::SetTraceSetting(0);
        IoSerialPort::SetDevicePath(kCom, QString());
        IoSerialPort::SetDevicePath(kCom2, QString());
    }
    // A driver for the model on the instrument's port.
    void prepare(T2& t, std::uint32_t code, FakeInstrument& inst)
    {
        ASSERT_FALSE(inst.Path().isEmpty());
        IoSerialPort::SetDevicePath(kCom, inst.Path());
        ASSERT_EQ(t.SelectModel(code, 1), 1);
        t.GetTsProfile()->GetPort(0)->Port = kCom;
        // The instrument's log holds exactly what a test asked for: the
        // status thread runs no cycle of its own (StatusCycles steps it).
        t.SetStatusWait([](CEvent& stop, DWORD) { return stop.Wait(INFINITE) == WAIT_OBJECT_0; });
    }
    // Starts the instrument and connects the driver to it without a radio
    // channel and without pauses; before (when given) runs just ahead of
    // the connect.
    void connectScripted(T2& t, FakeInstrument& inst, std::uint32_t code, FakeInstrument::Script script,
                         const std::function<void()>& before = {})
    {
        inst.SetScript(std::move(script));
        inst.Start();
        prepare(t, code, inst);
        t.GetTsProfile()->GetPort(1)->Port = 0; // no radio channel
        t.SetPauseFunction([](int) {});
        if (before)
            before();
        ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    }
    // The radio channel with plain framing.
    void prepareRadio(T2& t, FakeInstrument& radio)
    {
        ASSERT_FALSE(radio.Path().isEmpty());
        IoSerialPort::SetDevicePath(kCom2, radio.Path());
        t.GetTsProfile()->GetPort(1)->Port = kCom2;
        t.GetTsProfile()->GetSearch()->Mode = 32;
    }
};
