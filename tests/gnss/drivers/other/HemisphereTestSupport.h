#pragma once

// What a Hemisphere receiver writes ("$>" replies, NMEA, "$BIN" message 1)
// and the drivers with a command set as if just sent.

#include <QByteArray>
#include <QList>
#include <QMap>

#include <cstring>
#include <mutex>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2BaseHelpers.h"
#include "gnss/drivers/other/G2Hemisphere.h"
#include "gnss/drivers/other/G2Hemisphere2.h"
#include "platform/io/SerialPort.h"
#include "support/ParserDriver.h"
#include "support/TestSupport.h"
#include "support/ScriptedReceiver.h"

namespace hemisphere {

template <class Driver>
using Parser = ParserDriver<Driver>;

struct Bin1
{
    int week = 1481;
    double seconds = 108094.0;
    double lat = 35.872934655, lon = 138.389812890;
    float height = 1009.5f;
    float north = 0, east = 0, up = 0, residual = 0;
    int mode = 4;
    int age = 0, extendedAge = 0, satellites = 8;
};

inline void putFloat(QByteArray& b, qsizetype at, float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    G2BaseHelpers::WriteUInt32(b, at, bits, ByteOrder::Little);
}

// "$BIN", id, length, the data, the sum of the data bytes, CR LF.
inline QByteArray binBlock(int id, const QByteArray& data)
{
    using H = G2BaseHelpers;
    QByteArray b("$BIN");
    H::WriteUInt16(b, 4, unsigned(id), ByteOrder::Little);
    H::WriteUInt16(b, 6, unsigned(data.size()), ByteOrder::Little);
    b += data;
    unsigned sum = 0;
    for (char c : data)
        sum += static_cast<unsigned char>(c);
    H::WriteUInt16(b, b.size(), sum & 0xFFFF, ByteOrder::Little);
    return b + "\r\n";
}

inline QByteArray bin1(const Bin1& p)
{
    using H = G2BaseHelpers;
    QByteArray d(52, '\0');
    d[0] = char(p.age);
    d[1] = char(p.satellites);
    H::WriteUInt16(d, 2, unsigned(p.week), ByteOrder::Little);
    H::WriteDouble(d, 4, p.seconds, ByteOrder::Little);
    H::WriteDouble(d, 12, p.lat, ByteOrder::Little);
    H::WriteDouble(d, 20, p.lon, ByteOrder::Little);
    putFloat(d, 28, p.height);
    putFloat(d, 32, p.north);
    putFloat(d, 36, p.east);
    putFloat(d, 40, p.up);
    putFloat(d, 44, p.residual);
    H::WriteUInt16(d, 48, unsigned(p.mode), ByteOrder::Little);
    H::WriteUInt16(d, 50, unsigned(p.extendedAge), ByteOrder::Little);
    return binBlock(1, d);
}

// The receiver's side: every "$J" line answered "$>", the queries with what a
// receiver reports; replies set per command win ("" leaves it unanswered).
// Relayed commands are answered behind the same prefix.
// Set replies before the receiver starts, or through set() once it runs.
struct Receiver
{
    QMap<QByteArray, QByteArray> replies;
    QByteArray port = "PORTA";
    mutable std::mutex lock;

    void set(const QByteArray& line, const QByteArray& reply)
    {
        std::lock_guard<std::mutex> g(lock);
        replies[QByteArray(line.constData(), line.size())] = QByteArray(reply.constData(), reply.size());
    }

    QByteArray respond(const QByteArray& line) const
    {
        if (line.isEmpty())
            return {};
        {
            std::lock_guard<std::mutex> g(lock);
            const auto it = replies.constFind(line);
            if (it != replies.constEnd())
                return QByteArray(it->constData(), it->size());
        }
        static const QByteArray kRelay = "$JRELAY,PORTC,$";
        if (line.startsWith(kRelay))
            return "$JRELAY,PORTC,$>" + line.mid(kRelay.size());
        if (line == "$JSHOW,THISPORT")
            return "$>JSHOW,THISPORT," + port;
        if (line == "$JI")
            return "$>JI,810884,1,3,09102003,01/01/1900,01/01/3003,6.1Aa01,46";
        if (line == "$JT")
            return "$>JT,SX2i";
        if (line == "$JK,SHOW")
            return "$>JK,01/01/3003,0,1E,OPT=,20HZ";
        if (line == "$JRTK,17")
            return "$>JRTK,17,35.872934,138.389812,1009.479,LOCAL";
        if (line == "$JPRN,EXCLUDE")
            return "$>JPRN,EXCLUDE,GPS,NONE,GLO,NONE,GAL,ALL,BDS,NONE";
        if (line == "$JDIFFX,INCLUDE")
            return "$>JDIFFX,INCLUDE,SBAS,ATLAS";
        if (line.startsWith("$JFLASH,"))
            return "$>JFLASH," + line.mid(8);
        if (line.startsWith("$JBAUD,"))
            return "$>JBAUD," + line.mid(7);
        if (line.startsWith("$JRTK,"))
            return "$>JRTK," + line.split(',').value(1) + ",OK";
        if (line.startsWith("$J"))
            return "$>";
        return {};
    }
};

constexpr int kPort = 53;
using Lines = QList<QByteArray>;

struct Bench
{
    Receiver hemisphere;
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
        rx.answerOthers([this](const QByteArray& line) { return hemisphere.respond(line); });
    }
    ~Bench() { IoSerialPort::SetDevicePath(kPort, QString()); }
    bool open(G2Base& d, Framing framing)
    {
        rx.start();
        d.m_DefaultWait = 1;
        d.Port().InactivityCheck = 0;
        if (d.Port().Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr) != 1)
            return false;
        d.Port().SetTerminators("\r\n");
        d.Port().SetFrameMode(framing, 0);
        return true;
    }
    // What the receiver got, in order; the cyclic "$JRTK,17" left out
    // unless asked, since its timing is the thread's.
    // After a last command line of the test's own: it has reached the
    // receiver, so every line before it has. The driver's wait for it alone
    // does not show that, since a cycle command's reply may end that wait.
    bool synced(const QByteArray& line = "$JASC,SYNC") const
    {
        return qvtest::WaitUntil([&] { return rx.timesReceived(line) > 0; }, 5000);
    }
    Lines lines(bool withCycle = false) const
    {
        Lines out;
        for (const QByteArray& l : rx.received())
            if (!l.isEmpty() && (withCycle || l != "$JRTK,17"))
                out.append(l);
        return out;
    }
};

} // namespace hemisphere
