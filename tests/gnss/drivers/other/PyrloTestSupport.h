#pragma once

// What a Pyrlo receiver writes (bracketed replies, binary messages with their
// CRC-16/XMODEM) and the driver with a command set as if just sent.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>

#include <atomic>
#include <mutex>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2BaseHelpers.h"
#include "gnss/drivers/other/G2Pyrlo.h"
#include "platform/io/SerialPort.h"
#include "support/ParserDriver.h"
#include "support/ScriptedReceiver.h"
#include "support/TestSupport.h"

namespace pyrlo {

using H = G2BaseHelpers;

// The driver with the parser's inputs in the test's hands: the pending
// command, the clock, and the pending Skelvar calls recorded.
class Driver : public ParserDriver<G2Pyrlo>
{
public:
    using ParserDriver<G2Pyrlo>::ParserDriver;
    // The reader calls the overrides below: it ends before they go.
    ~Driver() override
    {
        Shutdown();
        JoinSkelvarIpThread();
    }
    std::int64_t NowMs() const override { return clock.load(); }
    void setLockTime(std::int64_t ms) { SetLastLockTime(ms); }
    int ApplyDatumTransform(double* lat, double*, double*) override
    {
        ++datumCalls;
        *lat += 1.0; // shows the position went through it
        return 1;
    }
    void Pause(int) override {}
    // The parser's switch is counted; the pass itself runs in the tests of
    // the service, on a receiver that answers it.
    bool LaunchSkelvarIpThread() override { return true; }

    std::atomic<std::int64_t> clock{1000000};
    int datumCalls = 0;
};

// "[NAME]", L, week, time of week, time status, payload, '*', the check
// value; as the port hands it on (the CR LF after it dropped).
inline QByteArray message(const QByteArray& name, const QByteArray& payload, int week = 1720, std::uint32_t towMs = 345600000,
                          int timeStatus = 7)
{
    QByteArray b = '[' + name + ']';
    const qsizetype n = b.size();
    H::WriteUInt16(b, n, unsigned(payload.size() + 9), ByteOrder::Little);
    H::WriteUInt16(b, n + 2, unsigned(week), ByteOrder::Little);
    H::WriteUInt32(b, n + 4, towMs, ByteOrder::Little);
    H::WriteUInt8(b, n + 8, unsigned(timeStatus));
    b += payload;
    b += '*';
    b += QByteArray::number(H::Crc16Xmodem(QByteArrayView(b).sliced(n, payload.size() + 9)), 16)
             .rightJustified(4, '0')
             .toUpper();
    return b;
}

struct Pvt
{
    int flags = 1;
    std::int32_t lat = 368640000, lon = 73728000; // 50 and 10 degrees
    int fractions = 0;
    std::int32_t heightMm = 123456;
    unsigned sd[3] = {1024, 2048, 3072};
    int dop[3] = {30, 40, 120};
    std::int32_t vNorth = 0, vEast = 0; // 2^-10 m/s
    int mode = 0x59;
    unsigned age = 15;
    int status = 7, failure = 0;
    int systems = 1;
    QList<QByteArray> masks = {QByteArray::fromHex("1f00000000000000")}; // GPS 1 to 5
};

inline void put24(QByteArray& b, qsizetype at, std::int32_t v)
{
    const std::uint32_t u = std::uint32_t(v) & 0xFFFFFFu;
    for (int i = 0; i < 3; ++i)
        b[at + i] = char((u >> (8 * i)) & 0xFF);
}

inline QByteArray pvtPayload(const Pvt& p)
{
    QByteArray d(50, '\0');
    d[0] = char(p.flags);
    H::WriteUInt32(d, 1, std::uint32_t(p.lat), ByteOrder::Little);
    H::WriteUInt32(d, 5, std::uint32_t(p.lon), ByteOrder::Little);
    d[9] = char(p.fractions);
    H::WriteUInt32(d, 10, std::uint32_t(p.heightMm), ByteOrder::Little);
    for (int i = 0; i < 3; ++i) {
        H::WriteUInt16(d, 17 + 2 * i, p.sd[i], ByteOrder::Little);
        d[23 + i] = char(p.dop[i]);
    }
    put24(d, 26, p.vNorth);
    put24(d, 29, p.vEast);
    d[36] = char(p.mode);
    H::WriteUInt16(d, 37, p.age, ByteOrder::Little);
    d[41] = char(p.status);
    d[42] = char(p.failure);
    d[49] = char(p.systems);
    for (const QByteArray& m : p.masks)
        d += m;
    return d;
}

// python3-crcmod's CRC-16/XMODEM of data; -1 when it could not run.
inline int crcmodXmodem(const QByteArray& data)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys,crcmod.predefined;"
                            "print(crcmod.predefined.mkCrcFun('xmodem')(sys.stdin.buffer.read()))")});
    if (!p.waitForStarted(5000))
        return -1;
    p.write(data);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return -1;
    bool ok = false;
    const int v = p.readAllStandardOutput().trimmed().toInt(&ok);
    return ok ? v : -1;
}

// The receiver's side: queries answered "[WORD]..." from the table, every
// other command "[OK]WORD"; "" in the table leaves a command unanswered.
// "[PACKB]" packets are taken whole from the byte stream and acknowledged
// "[OK]PACKB" when acknowledge is set.
struct Receiver
{
    QMap<QByteArray, QList<QByteArray>> replies;
    std::atomic<bool> acknowledge{true};
    std::mutex lock;
    QList<QByteArray> packets;
    QByteArray partial;
    QByteArray held;

    QByteArray respond(const QByteArray& line)
    {
        if (line.isEmpty() || !line.startsWith('['))
            return {};
        {
            std::lock_guard<std::mutex> g(lock);
            auto it = replies.find(line);
            if (it != replies.end()) {
                const QByteArray r = it->size() > 1 ? it->takeFirst() : it->value(0);
                return QByteArray(r.constData(), r.size());
            }
        }
        const qsizetype close = line.indexOf(']');
        return "[OK]" + line.mid(1, close - 1);
    }

    // The answerFrames side: packets leave the stream whole, even when they
    // arrive in pieces or behind command lines of the same read, since a
    // packet may hold line feeds. The lines stay for the line script.
    QByteArray frames(QByteArray& pending)
    {
        static const QByteArray kHead = "[PACKB]";
        const auto mayStartPacket = [](const QByteArray& b, qsizetype at) {
            const QByteArray head = b.mid(at, kHead.size());
            return kHead.startsWith(head);
        };
        std::lock_guard<std::mutex> g(lock);
        if (!partial.isEmpty()) {
            // The lines left before the packet come back once more before
            // the line script takes them: they are not the packet's.
            if (!held.isEmpty() && pending == held)
                return {};
            held.clear();
            partial += pending;
            pending.clear();
        } else {
            qsizetype at = -1;
            for (qsizetype i = pending.indexOf('['); i >= 0; i = pending.indexOf('[', i + 1))
                if ((i == 0 || pending.at(i - 1) == '\n') && mayStartPacket(pending, i)) {
                    at = i;
                    break;
                }
            if (at < 0)
                return {};
            partial = pending.mid(at);
            pending.truncate(at);
            held = QByteArray(pending.constData(), pending.size());
        }
        QByteArray reply;
        while (partial.size() >= 9 && partial.startsWith(kHead)) {
            const qsizetype whole = H::ReadUInt16(partial, 7, ByteOrder::Little) + 7 + 5 + 2;
            if (partial.size() < whole)
                return reply;
            packets.append(QByteArray(partial.constData(), whole));
            partial.remove(0, whole);
            if (acknowledge)
                reply += "[OK]PACKB\r\n";
        }
        if (!partial.isEmpty() && !mayStartPacket(partial, 0)) {
            pending += partial; // text after the packets
            partial.clear();
        }
        return reply;
    }

    QList<QByteArray> receivedPackets()
    {
        std::lock_guard<std::mutex> g(lock);
        QList<QByteArray> copy;
        for (const QByteArray& p : packets)
            copy.append(QByteArray(p.constData(), p.size()));
        return copy;
    }
    int packetCount()
    {
        std::lock_guard<std::mutex> g(lock);
        return int(packets.size());
    }
};

// The correction bytes of the packets the receiver took, in order (a sink
// for str2str::feeder).
struct PacketSink
{
    Receiver& receiver;
    QByteArray Data() const
    {
        QByteArray joined;
        for (const QByteArray& p : receiver.receivedPackets())
            for (char c : p.mid(18, p.size() - 25))
                joined += char(static_cast<unsigned char>(c) ^ G2Pyrlo::kPacketMask);
        return joined;
    }
    bool WaitFor(qsizetype n, int ms) const
    {
        return qvtest::WaitUntil([&] { return Data().size() >= n; }, ms);
    }
};

// What the driver told the user: bar notices, message boxes and wait texts,
// recorded from any thread; the services as they were come back after.
struct Told
{
    G2DriverServices saved = driverServices();
    std::mutex lock;
    QList<QPair<QString, QString>> posted, shown;
    QStringList waits;
    Told()
    {
        const auto copy = [](const QString& t) { return QString(t.constData(), t.size()); };
        driverServices().postBarMessage = [this, copy](const QString& title, const QString& text) {
            std::lock_guard<std::mutex> g(lock);
            posted.append({copy(title), copy(text)});
        };
        driverServices().showMessage = [this, copy](const QString& title, const QString& text, int, int) {
            std::lock_guard<std::mutex> g(lock);
            shown.append({copy(title), copy(text)});
        };
        driverServices().setWaitText = [this, copy](const QString& t) {
            std::lock_guard<std::mutex> g(lock);
            waits.append(copy(t));
        };
    }
    ~Told() { driverServices() = saved; }
    Told(const Told&) = delete;
    int postedCount()
    {
        std::lock_guard<std::mutex> g(lock);
        return int(posted.size());
    }
};

constexpr int kPort = 57;
using Lines = QList<QByteArray>;

struct Bench
{
    Receiver pyrlo;
    CGPSConfig config;
    ScriptedReceiver rx; // last: its thread ends before the script goes

    explicit Bench(std::uint32_t model = 0x20000001, int link = 1)
    {
        CGPSSerial::SetSettleMilliseconds(0);
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
        structProfileG2& p = config.WorkingProfile;
        p.Model = model;
        p.Mode = 4;
        p.Correction.Mode = link;
        p.Port.Port = kPort;
        p.Port.Baud = 115200;
        p.Tolerance[p.Selected_Tolerance].SVElevation = 10;
        rx.listenAt(115200);
        rx.answerOthers([this](const QByteArray& line) { return pyrlo.respond(line); });
        rx.answerFrames([this](QByteArray& pending) { return pyrlo.frames(pending); });
    }
    ~Bench() { IoSerialPort::SetDevicePath(kPort, QString()); }
    bool open(G2Base& d)
    {
        rx.start();
        return attach(d);
    }
    // A further driver on the receiver already started.
    bool attach(G2Base& d)
    {
        d.m_DefaultWait = 1;
        d.Port().InactivityCheck = 0;
        if (d.Port().Open(kPort, 115200, 8, 1, 0, 0, 1, 0, nullptr) != 1)
            return false;
        d.Port().SetTerminators("\n");
        d.Port().SetFrameMode(Framing::Bracketed, 0);
        return true;
    }
    // Every line before a last waited one of the test's own has arrived.
    bool synced(G2Base& d)
    {
        d.SendCommandLine("[SYNC]", 0, 2, 1, 0);
        return qvtest::WaitUntil([&] { return rx.timesReceived("[SYNC]") > 0; }, 5000);
    }
    Lines lines() const
    {
        Lines out;
        for (const QByteArray& l : rx.received())
            if (!l.isEmpty() && l != "[SYNC]" && l.startsWith('['))
                out.append(l);
        return out;
    }
};

} // namespace pyrlo
