#pragma once

// A GRIL receiver scripted on a pseudo-terminal, and the two driver classes
// with a command set as if just sent.

#include <QByteArray>
#include <QList>
#include <QMap>

#include <atomic>
#include <mutex>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/drivers/other/G2Javad.h"
#include "gnss/drivers/other/G2Marvane.h"
#include "platform/io/SerialPort.h"
#include "support/RadioSim.h"
#include "support/ScriptedReceiver.h"
#include "support/TestSupport.h"

namespace griltest {

template <class Driver>
class Parser : public Driver
{
public:
    using Driver::Driver;
    ~Parser() override { this->Shutdown(); }
    void pend(const QByteArray& command) { this->SetLastCommand(command.constData(), int(command.size())); }
    // The verdict released by one frame, -1 when none.
    int feed(const QByteArray& frame)
    {
        int verdict = 2;
        const int r = this->ProcessReceivedData(frame.constData(), int(frame.size()), &verdict);
        return r == 1 ? verdict : -1;
    }
    G2Data published()
    {
        G2Data d;
        this->GetData(d);
        return d;
    }
};

// "RE" (or another header), three hex digits of the length, the identifier
// and the data, as the receivers answer.
inline QByteArray reply(const QByteArray& id, const QByteArray& data, const char* head = "RE")
{
    const QByteArray text = id + data;
    return QByteArray(head) + QByteArray::number(text.size(), 16).toUpper().rightJustified(3, '0') + text;
}

// The receiver's side: "%ack%" commands accepted, "%req%print,<path>:on"
// queries answered from values (a receiver's defaults), the single NMEA
// outputs with one sentence each. A reply set per command wins ("" leaves
// it unanswered). The receiver's thread reads the script while the test
// changes it: both under the lock, the thread with copies of its own.
class Receiver
{
public:
    void reply(const QByteArray& line, const QByteArray& answer)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_replies[QByteArray(line.constData(), line.size())] = QByteArray(answer.constData(), answer.size());
    }
    void value(const QByteArray& path, const QByteArray& text)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_values[QByteArray(path.constData(), path.size())] = QByteArray(text.constData(), text.size());
    }

    QByteArray respond(const QByteArray& line)
    {
        std::lock_guard<std::mutex> g(m_lock);
        const QByteArray r = answer(line);
        track(line);
        return QByteArray(r.constData(), r.size());
    }

    // The pass-through: relaying once the port's echo and input mode and
    // the terminal's were set up, until "QUIT".
    bool relaying() const { return m_relaying.load(); }
    void quit()
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_relaying = false;
        m_setUp.clear();
        ++m_quits;
    }
    int quits() const
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_quits;
    }

private:
    void track(const QByteArray& line)
    {
        if (line == "QUIT") {
            m_relaying = false;
            m_setUp.clear();
            return;
        }
        static const QByteArray kTerm = "%ack%set,/par/cur/term/echo,/dev/ser/";
        if (line.startsWith("%ack%set,/par/dev/ser/") || line == "%ack%set,/par/cur/term/imode,echo")
            m_setUp.append(QByteArray(line.constData(), line.size()));
        if (line.startsWith(kTerm) && line.size() == kTerm.size() + 1) {
            const QByteArray port = "%ack%set,/par/dev/ser/" + line.right(1);
            m_relaying = m_setUp.contains(port + "/echo,/cur/term") && m_setUp.contains(port + "/imode,echo") &&
                         m_setUp.contains("%ack%set,/par/cur/term/imode,echo");
        }
    }

    QByteArray answer(const QByteArray& line) const
    {
        if (line.isEmpty())
            return {};
        if (m_replies.contains(line))
            return m_replies.value(line);
        if (line.startsWith("%ack%"))
            return griltest::reply("%ack%", "");
        static const QByteArray kPrint = "%req%print,";
        if (line.startsWith(kPrint) && line.endsWith(":on")) {
            const QByteArray path = line.mid(kPrint.size(), line.size() - kPrint.size() - 3);
            if (m_values.contains(path))
                return griltest::reply("%req%", path + "=" + m_values.value(path));
        }
        // A state poll: the path's value, else the awaited state at once.
        if (line.startsWith("%req-") && line.endsWith(":on")) {
            const qsizetype close = line.indexOf('%', 1);
            const qsizetype comma = line.indexOf(',', close);
            if (close > 0 && comma > close) {
                const QByteArray id = line.left(close + 1);
                const QByteArray path = line.mid(comma + 1, line.size() - comma - 4);
                const QByteArray state = m_values.contains(path) ? m_values.value(path) : id.mid(5, id.size() - 6);
                return griltest::reply(id, path + "=" + state);
            }
        }
        if (line == "out,/cur/term,/msg/nmea/GSA:0")
            return "$GPGSA,A,3,05,12,,,,,,,,,,,2.1,1.2,1.7*3A";
        if (line == "out,/cur/term,/msg/nmea/GSV:0")
            return "$GPGSV,1,1,02,05,40,083,46,12,33,212,42*7D";
        return {};
    }

    mutable std::mutex m_lock;
    std::atomic<bool> m_relaying{false};
    QList<QByteArray> m_setUp;
    int m_quits = 0;
    QMap<QByteArray, QByteArray> m_replies;
    QMap<QByteArray, QByteArray> m_values = {
        {"/par/rcv", "{id=02RRVTHXDU3GJ3CXZ2YP8QB0HJ,model=DELTA,ver={main=\"3.4.0a0_Q2 Dec,21,2010\",board=TRE}}"},
        {"/par/pwr", "{ext=12.34,bat={a=7.45,b=7.9}}"},
        {"/par/pwr/bat", "{a=7.41,b=8.06}"},
        {"/par/opts", "{_GPS={cur=1,max=1},_GLO={cur=1,max=1}}"},
        {"/par/dev/blk/a", "{size=1048576,free=524288}"},
        {"/log", "{a.jps={2500,2011Y01M15D10h20m30s},b.jps={0,2011Y01M15D}}"},
        {"/cur/log", "/log/a.jps"},
        {"/par/base/mode", "on"},
        {"/par/ref/pos/gps/geo", "{W84,N55d45m30.000000s,E037d37m12.000000s,+150.2500}"},
        {"/par/pos/pd/ref/pos/geo", "{W84,N48d07m02.280000s,E011d30m00.000000s,+520.0000}"},
    };
};

constexpr int kPort = 54;
using Lines = QList<QByteArray>;

struct Bench
{
    Receiver gril;
    RadioSim radio; // behind the receiver's pass-through
    CGPSConfig config;
    ScriptedReceiver rx; // last: its thread ends before the script goes

    explicit Bench(std::uint32_t model, int link = 1)
    {
        CGPSSerial::SetSettleMilliseconds(0);
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
        structProfileG2& p = config.WorkingProfile;
        p.Model = model;
        p.Mode = 4;
        p.Correction.Mode = link;
        p.Port.Port = kPort;
        p.Port.Baud = 9600;
        p.Tolerance[p.Selected_Tolerance].SVElevation = 12;
        rx.answerOthers([this](const QByteArray& line) { return gril.respond(line); });
        rx.answerFrames([this](QByteArray& pending) { return relay(pending); });
    }
    // While the receiver relays, the bytes are the radio's (or the modem's)
    // until "QUIT".
    QByteArray relay(QByteArray& pending)
    {
        if (!gril.relaying())
            return {};
        while (pending.startsWith('\r') || pending.startsWith('\n'))
            pending.remove(0, 1);
        if (pending.startsWith("QUIT")) {
            const qsizetype eol = pending.indexOf('\n');
            if (eol < 0)
                return {};
            pending.remove(0, eol + 1);
            gril.quit();
            return {};
        }
        // Escapes of either length; a modem takes them without line ends.
        if (!pending.isEmpty() && pending.count('+') == pending.size())
            radio.setEscape(QByteArray(pending.constData(), pending.size()));
        return radio.take(pending);
    }
    ~Bench() { IoSerialPort::SetDevicePath(kPort, QString()); }
    bool open(G2Base& d)
    {
        rx.start();
        d.m_DefaultWait = 1;
        d.Port().InactivityCheck = 0;
        if (d.Port().Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr) != 1)
            return false;
        d.Port().SetTerminators("\r\n");
        d.Port().SetFrameMode(Framing::TextLines, 0);
        return true;
    }
    // A last command of the test's own has reached the receiver: every
    // line before it has too.
    bool synced(G2Base& d)
    {
        gril.reply("%ack%sync", griltest::reply("%ack%", ""));
        d.SendCommand("%ack%sync\n\r", 0, 2, 1, 0);
        return qvtest::WaitUntil([&] { return rx.timesReceived("%ack%sync") > 0; }, 5000);
    }
    // The bytes before the sync command.
    QByteArray bytes() const
    {
        const QByteArray all = rx.bytesReceived();
        const qsizetype at = all.lastIndexOf("%ack%sync");
        return at < 0 ? all : all.left(at);
    }
    // The bytes from the mark (a size of bytes() taken after synced) to the
    // last sync.
    QByteArray since(qsizetype mark) const { return bytes().mid(mark); }
    Lines lines() const
    {
        Lines out;
        for (const QByteArray& l : rx.received())
            if (!l.isEmpty() && l != "%ack%sync")
                out.append(l);
        return out;
    }
};

// What a command list looks like on the wire.
inline QByteArray wire(const Lines& lines)
{
    QByteArray out;
    for (const QByteArray& l : lines)
        out += l + "\n\r";
    return out;
}

} // namespace griltest
