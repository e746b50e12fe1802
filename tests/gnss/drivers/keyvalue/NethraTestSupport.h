#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>

#include <mutex>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2BaseHelpers.h"
#include "gnss/drivers/keyvalue/G2Nethra.h"
#include "link/CGPSSerial.h"
#include "platform/io/SerialPort.h"
#include "support/ScriptedReceiver.h"

namespace nethratest {

constexpr int kPort = 48;

class Nethra : public G2Nethra
{
public:
    using G2Nethra::G2Nethra;
    ~Nethra() override { Shutdown(); }
    void Pause(int) override {}
    using G2Base::SetLastCommand;
    // The command as the sender stores it, CR LF included; empty: none waits.
    void pend(const QByteArray& command)
    {
        const QByteArray c = command.isEmpty() ? QByteArray() : command + "\r\n";
        SetLastCommand(c.constData(), int(c.size()));
    }
    // The parser's return for one line; the verdict it left (2 untouched).
    int feed(const QByteArray& line, int* verdict = nullptr)
    {
        int v = 2;
        const int r = ProcessReceivedData(line.constData(), int(line.size()), &v);
        if (verdict)
            *verdict = v;
        return r;
    }
    G2Data published()
    {
        G2Data d;
        GetData(d);
        return d;
    }
};

// A tool's output for one input, blanks simplified; empty when it failed.
inline QString runTool(const QString& program, const QStringList& args, const QByteArray& input)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return {};
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    return QString::fromLatin1(p.readAllStandardOutput()).simplified();
}

inline QByteArray sentence(const QByteArray& body)
{
    QByteArray s = body;
    G2BaseHelpers::AppendNmeaChecksum(s);
    return s.trimmed();
}

// A "#sic" receiver on a pseudo-terminal: every set, log and unlog is
// answered with ",OK" unless listed as refused or silent; gets answer
// from the table of values (a missing key: "OK" and no value).
struct FakeNethra
{
    ScriptedReceiver rx;
    std::mutex lock;
    QMap<QByteArray, QByteArray> values;   // key -> value of a get
    QSet<QByteArray> refused;              // whole command lines
    QSet<QByteArray> silent;
    QByteArray gpxxx = "$GPXXX,SN0001,A,20271231,B,C,UHF,D,FW4.2,ROVER";

    // The script changes under the lock: the receiver's thread reads it.
    void refuse(const QByteArray& line)
    {
        std::lock_guard<std::mutex> g(lock);
        refused.insert(line);
    }
    void accept(const QByteArray& line)
    {
        std::lock_guard<std::mutex> g(lock);
        refused.remove(line);
    }
    void value(const QByteArray& key, const QByteArray& v)
    {
        std::lock_guard<std::mutex> g(lock);
        values[key] = v;
    }

    FakeNethra()
    {
        CGPSSerial::SetSettleMilliseconds(0);
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
        rx.answerOthers([this](const QByteArray& line) { return answer(line); });
    }
    ~FakeNethra() { IoSerialPort::SetDevicePath(kPort, QString()); }

    QByteArray answer(const QByteArray& line)
    {
        std::lock_guard<std::mutex> g(lock);
        if (!line.startsWith("#sic,,") || silent.contains(line))
            return {};
        const QByteArray body = line.mid(6).toUpper();
        if (refused.contains(line))
            return "@SIC,," + body + ",ERROR";
        if (line == "#sic,,log,gpxxx")
            return gpxxx;
        const QList<QByteArray> f = line.split(',');
        // A long value is not echoed: the answer must fit a line.
        if (body.size() > 200 && f.size() >= 4)
            return "@SIC,," + f[2].toUpper() + "," + f[3].toUpper() + ",OK";
        if (f.size() >= 4 && f[2] == "get")
            return "@SIC,,GET," + f[3].toUpper() + ",OK," + values.value(f[3]);
        return "@SIC,," + body + ",OK";
    }

    bool open(G2Nethra& d)
    {
        rx.start();
        d.m_DefaultWait = 2;
        d.Port().InactivityCheck = 0;
        return d.Port().Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr) == 1;
    }

    QList<QByteArray> lines() const
    {
        QList<QByteArray> out;
        for (const QByteArray& l : rx.received())
            if (!l.isEmpty())
                out.append(l);
        return out;
    }
};

} // namespace nethratest
