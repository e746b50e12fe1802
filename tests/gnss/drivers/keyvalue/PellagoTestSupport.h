#pragma once

// Beside the shared Pellago receiver: its reference-station log and NMEA
// sentences, the driver with a command set as if just sent, and the driver
// against the receiver scripted on a pseudo-terminal, with the correction
// frames that receiver took.

#include <QByteArray>
#include <QList>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2BaseHelpers.h"
#include <gtest/gtest.h>
#include "gnss/drivers/keyvalue/G2Pellago.h"
#include "gnss/drivers/keyvalue/G2Pellago2.h"
#include "platform/io/SerialPort.h"
#include "support/PellagoReceiver.h"
#include "support/ScriptedReceiver.h"

namespace pellago {

constexpr int kPort = 47;
using Lines = QList<QByteArray>;

class Driver : public G2Pellago
{
public:
    using G2Pellago::G2Pellago;
    ~Driver() override
    {
        StopTimerThread();
        Shutdown();
    }
    // Waits cost nothing here; they are counted.
    void Pause(int) override { ++pauses; }
    std::atomic<int> pauses{0};

    // The timer's checks, counted so a test can wait for them.
    std::mutex lock;
    std::condition_variable checked;
    int checks = 0, polls = 0;
    bool waitChecks(int n)
    {
        std::unique_lock<std::mutex> g(lock);
        return checked.wait_for(g, std::chrono::seconds(20), [&] { return checks >= n; });
    }

protected:
    void TimerChecked(bool polled) override
    {
        std::lock_guard<std::mutex> g(lock);
        ++checks;
        polls += polled ? 1 : 0;
        checked.notify_all();
    }
};

struct Bench
{
    Receiver pellago;
    CGPSConfig config;
    FrameTaker frames;
    ScriptedReceiver rx; // last: its thread ends before the script goes

    explicit Bench(std::uint32_t model)
    {
        CGPSSerial::SetSettleMilliseconds(0);
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
        structProfileG2& p = config.WorkingProfile;
        p.Model = model;
        p.Mode = 4;
        p.Correction.Mode = 4;
        p.Port.Port = kPort;
        p.Port.Baud = 9600;
        rx.answerOthers([this](const QByteArray& line) { return pellago.respond(line); });
        rx.answerFrames([this](QByteArray& pending) {
            frames.take(pending);
            return QByteArray();
        });
    }
    ~Bench() { IoSerialPort::SetDevicePath(kPort, QString()); }
    // The extended driver takes raw chunks and frames them itself.
    bool open(G2Base& d, Framing framing = Framing::NovatelLineFeed)
    {
        rx.start();
        d.m_DefaultWait = 1;
        d.Port().InactivityCheck = 0;
        if (d.Port().Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr) != 1)
            return false;
        d.Port().SetFrameMode(framing, 0);
        return true;
    }
    Lines lines() const
    {
        Lines out;
        for (const QByteArray& l : rx.received())
            if (!l.isEmpty())
                out.append(l);
        return out;
    }
};


// The wait box's texts and errors; the services restored after.
struct WaitBox
{
    G2DriverServices saved = driverServices();
    std::mutex lock;
    QStringList texts, errors;
    WaitBox()
    {
        driverServices().setWaitText = [this](const QString& t) {
            std::lock_guard<std::mutex> g(lock);
            texts << t;
        };
        driverServices().setWaitError = [this](const QString& t) {
            std::lock_guard<std::mutex> g(lock);
            errors << t;
        };
    }
    ~WaitBox() { driverServices() = saved; }
};

// The sent lines less the waited command that let the unwaited ones arrive.
template <class D> Lines flushed(Bench& b, D& d)
{
    EXPECT_EQ(d.ResetRtk(), 1);
    Lines sent = b.lines();
    EXPECT_FALSE(sent.isEmpty());
    if (!sent.isEmpty())
        sent.removeLast();
    return sent;
}

// A modem profile: APN, caster, IP link and dynamic-DNS server.
inline void modemProfile(structProfileG2& p, int mobile)
{
    p.Correction.Mode = 8;
    p.Mobile.Mode = mobile;
    std::strcpy(p.Mobile.GSM.APN, "inet");
    std::strcpy(p.Mobile.GSM.Username, "apnuser");
    std::strcpy(p.Mobile.GSM.Password, "apnpass");
    std::strcpy(p.NTRIP.IPAddress, "10.0.0.5");
    p.NTRIP.Port = 2101;
    std::strcpy(p.NTRIP.Username, "ntripuser");
    std::strcpy(p.NTRIP.Password, "ntrippass");
    std::strcpy(p.NTRIP.CasterMountpoint, "MNT1");
    std::strcpy(p.PPP.IPAddress, "1.2.3.4");
    p.PPP.Port = 9000;
    p.DynamicDNS.Provider = 2;
    std::strcpy(p.DynamicDNS.HostName, "base.example.net");
    std::strcpy(p.DynamicDNS.Username, "ddnsuser");
    std::strcpy(p.DynamicDNS.Password, "ddnspass");
    p.DynamicDNS.ConnectionsMax = 3;
}

// CRC-32 of each chunk by python3-crcmod: reflected 0xEDB88320, initial
// value 0, no final xor. Empty when the peer is missing.
inline QList<quint32> peerCrcs(const QList<QByteArray>& chunks)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QStringLiteral("import sys, crcmod\n"
                                                  "f = crcmod.mkCrcFun(0x104C11DB7, initCrc=0, rev=True, xorOut=0)\n"
                                                  "for line in sys.stdin:\n"
                                                  "    print(f(bytes.fromhex(line.strip())))\n")});
    if (!p.waitForStarted(5000))
        return {};
    for (const QByteArray& c : chunks)
        p.write(c.toHex() + '\n');
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QList<quint32> out;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            out << line.trimmed().toUInt();
    return out;
}

inline bool haveCrcmod()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) &&
           QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import crcmod")}) ==
               0;
}

// str2str's feeder waits on whatever sink the bytes reach: here the frames.
struct FrameSink
{
    FrameTaker& frames;
    bool WaitFor(qsizetype n, int ms) { return frames.waitBytes(n, ms); }
    QByteArray Data() const { return frames.data(); }
};


class Parser : public G2Pellago
{
public:
    using G2Pellago::G2Pellago;
    ~Parser() override { Shutdown(); }
    void pend(const QByteArray& command) { SetLastCommand(command.constData(), int(command.size())); }
    // The parser's verdict for one frame, -1 when it released nothing.
    int feed(const QByteArray& frame)
    {
        int verdict = 2;
        const int r = ProcessReceivedData(frame.constData(), int(frame.size()), &verdict);
        return r == 1 ? verdict : -1;
    }
    G2Data published()
    {
        G2Data d;
        GetData(d);
        return d;
    }
};

// The extended driver with pauses counted and a clock the test sets.
class Driver2 : public G2Pellago2
{
public:
    using G2Pellago2::G2Pellago2;
    ~Driver2() override
    {
        StopTimerThread();
        Shutdown();
    }
    void Pause(int ms) override
    {
        ++pauses;
        paused += ms;
    }
    std::atomic<int> pauses{0};
    std::atomic<int> paused{0};
    std::atomic<std::int64_t> now{1000000};

    // The timer's checks, counted so a test can wait for them.
    std::mutex lock;
    std::condition_variable checked;
    int checks = 0, polls = 0;
    bool waitChecks(int n)
    {
        std::unique_lock<std::mutex> g(lock);
        return checked.wait_for(g, std::chrono::seconds(20), [&] { return checks >= n; });
    }

protected:
    std::int64_t NowMs() const override { return now.load(); }
    void TimerChecked(bool polled) override
    {
        std::lock_guard<std::mutex> g(lock);
        ++checks;
        polls += polled ? 1 : 0;
        checked.notify_all();
    }
};

// The extended driver's parse slot fed directly, with the RTCM messages it
// passed on.
class Parser2 : public G2Pellago2
{
public:
    using G2Pellago2::G2Pellago2;
    ~Parser2() override { Shutdown(); }
    void pend(const QByteArray& command) { SetLastCommand(command.constData(), int(command.size())); }
    // The slot's verdict for one chunk, -1 when it released nothing.
    int feed(const QByteArray& chunk)
    {
        int verdict = 2;
        const int r = ProcessReceivedData(chunk.constData(), int(chunk.size()), &verdict);
        return r == 1 ? verdict : -1;
    }
    G2Data published()
    {
        G2Data d;
        GetData(d);
        return d;
    }
    struct Rtcm
    {
        int number;
        QByteArray payload;
        bool operator==(const Rtcm&) const = default;
    };
    QList<Rtcm> rtcm;
    int PassRtcmMessage(int number, const unsigned char* payload, int length) override
    {
        rtcm.append({number, QByteArray(reinterpret_cast<const char*>(payload), length)});
        return G2Pellago2::PassRtcmMessage(number, payload, length);
    }
};

// An "@VXRTCM" frame around a message body; the checksum is not looked at.
inline QByteArray vxrtcm(int number, const QByteArray& payload)
{
    return "@VXRTCM" + QByteArray::number(number).rightJustified(4, '0') + "," + QByteArray::number(payload.size()) +
           "," + payload + "*00\r\n";
}

inline QByteArray refStation(std::uint32_t status, double x, double y, double z, std::uint32_t health,
                             std::uint32_t type, const char* id)
{
    QByteArray b(44, '\0');
    qvtest::putLittle(b, 0, status, 4);
    qvtest::putBits(b, 4, x);
    qvtest::putBits(b, 12, y);
    qvtest::putBits(b, 20, z);
    qvtest::putLittle(b, 28, health, 4);
    qvtest::putLittle(b, 32, type, 4);
    std::memcpy(b.data() + 36, id, std::min<std::size_t>(std::strlen(id), 5));
    return frame(175, 2000, 0, b);
}

// 47 22.5 N, 8 30.0 W, 500 m above the geoid, 48 m separation, station 0012.
inline QByteArray gga(int quality, int age)
{
    QByteArray s = "$GPGGA,120000.00,4722.5000,N,00830.0000,W," + QByteArray::number(quality) + ",11,0.9,500.0,M,48.0,M," +
                   (age ? QByteArray::number(age) : QByteArray()) + ",0012";
    G2BaseHelpers::AppendNmeaChecksum(s);
    return s.trimmed();
}

} // namespace pellago
