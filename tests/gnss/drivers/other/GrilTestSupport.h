#pragma once

// A GRIL receiver scripted on a pseudo-terminal, and the two driver classes
// with a command set as if just sent.

#include <QByteArray>
#include <QList>
#include <QMap>

#include <mutex>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/drivers/other/G2Javad.h"
#include "gnss/drivers/other/G2Marvane.h"
#include "platform/io/SerialPort.h"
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

    QByteArray respond(const QByteArray& line) const
    {
        std::lock_guard<std::mutex> g(m_lock);
        const QByteArray r = answer(line);
        return QByteArray(r.constData(), r.size());
    }

private:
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
        if (line == "out,/cur/term,/msg/nmea/GSA:0")
            return "$GPGSA,A,3,05,12,,,,,,,,,,,2.1,1.2,1.7*3A";
        if (line == "out,/cur/term,/msg/nmea/GSV:0")
            return "$GPGSV,1,1,02,05,40,083,46,12,33,212,42*7D";
        return {};
    }

    mutable std::mutex m_lock;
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
