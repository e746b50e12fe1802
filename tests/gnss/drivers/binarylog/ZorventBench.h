#pragma once
// A Zorvent receiver on a pseudo-terminal for the Zorvent driver tests: its
// controller answers module frames from a table by name (the last reply of
// a list repeats), its GSOF board acknowledges data-collector packets, its
// NovAtel board answers text commands with "<OK".

#include <QByteArray>
#include <QList>
#include <QMap>

#include <cstring>
#include <functional>
#include <mutex>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/drivers/binarylog/G2Zorvent.h"
#include "platform/io/SerialPort.h"
#include "support/ScriptedReceiver.h"
#include "support/TestSupport.h"

namespace zorvent {

constexpr int kPort = 49;

inline QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v & 0xFF));
    return out;
}

// A module frame as the controller writes it, built here by hand: name,
// 16-bit length, data, XOR of name to data, CR LF.
inline QByteArray frame(const char* name, const QByteArray& data)
{
    QByteArray f = QByteArray("$$") + QByteArray(name, 2);
    f += char(data.size() & 0xFF);
    f += char((data.size() >> 8) & 0xFF);
    f += data;
    unsigned char x = 0;
    for (qsizetype i = 2; i < f.size(); ++i)
        x ^= static_cast<unsigned char>(f[i]);
    return f + char(x) + "\r\n";
}

// A data-collector packet: STX, status, type, length, data, sum, ETX.
inline QByteArray packet(int type, const QByteArray& data, int status = 0)
{
    QByteArray p = bytes({0x02, status, type, int(data.size())}) + data;
    unsigned sum = 0;
    for (qsizetype i = 1; i < p.size(); ++i)
        sum += static_cast<unsigned char>(p[i]);
    return p + char(sum & 0xFF) + char(0x03);
}

// A "VC" status report of 50 data bytes.
struct StatusReport
{
    QByteArray serial = "ZV12345";
    int year = 2024, month = 3, day = 9;
    int firmware = 23, hardware = 11;
    int role = 1, route = 0, channel = 5, volts = 74, percent = 81;
    int gsmVersion = 12, gsmModel = 3, power = 129, linkRate = 2;
    QByteArray build() const
    {
        QByteArray f = frame("VC", QByteArray(50, '\0'));
        f.replace(7, 7, serial.leftJustified(7, '\0', true));
        const auto put = [&f](int at, int v) { f[at] = char(v & 0xFF); };
        put(14, year / 100);
        put(15, year % 100);
        put(16, month);
        put(17, day);
        put(19, firmware);
        put(20, hardware);
        put(29, role);
        put(30, route);
        put(32, channel);
        put(33, volts);
        put(34, percent);
        put(43, gsmVersion);
        put(45, gsmModel);
        put(46, power);
        put(48, linkRate);
        // The XOR again, over the values written.
        unsigned char x = 0;
        for (qsizetype i = 2; i < f.size() - 3; ++i)
            x ^= static_cast<unsigned char>(f[i]);
        f[f.size() - 3] = char(x);
        return f;
    }
};

// What the receiver got: a module frame (name and data), a packet (type and
// data) or a text line.
struct Sent
{
    enum Kind { Module, Packet, Text } kind = Module;
    QByteArray name; // module name, packet type as one byte, or the text
    QByteArray data;
    bool operator==(const Sent&) const = default;
};

inline void PrintTo(const Sent& s, std::ostream* os)
{
    *os << (s.kind == Sent::Module ? "M:" : s.kind == Sent::Packet ? "P:" : "T:") << s.name.toHex().toStdString()
        << ":" << s.data.toHex().toStdString();
}

inline Sent module(const char* name, const QByteArray& data = {})
{
    return Sent{Sent::Module, QByteArray(name, 2), data};
}

inline Sent textLine(const char* t)
{
    return Sent{Sent::Text, QByteArray(t), {}};
}

inline Sent appFile(const QByteArray& records)
{
    return Sent{Sent::Packet, QByteArray(1, char(0x64)), hex("00000003000100") + records};
}

struct Receiver
{
    // Whole replies by module name (the last of a list repeats); a name
    // without an entry gets its rule below.
    QMap<QByteArray, QList<QByteArray>> replies;
    // Module names not answered.
    QList<QByteArray> silent;
    // The GSOF board's answer to a packet (0: none).
    int packetAnswer = 0x06;
    int boardPort = 3;
    StatusReport status;
    // "GC" bytes 19-34 of the modem's settings report.
    QByteArray gcKept = "KEEP-0123456789!";
    // The modem's settings report and log-in report as they hold now.
    QByteArray apnLogin = QByteArray(100, '\0');

    mutable std::mutex lock;
    QList<Sent> frames;
    QMap<QByteArray, int> asked;

    QByteArray answer(QByteArray& pending)
    {
        if (pending.isEmpty())
            return {};
        if (pending.startsWith("$$")) {
            if (pending.size() < 6)
                return {};
            const int n = (static_cast<unsigned char>(pending[4]) | static_cast<unsigned char>(pending[5]) << 8) + 9;
            if (pending.size() < n)
                return {};
            Sent s{Sent::Module, pending.mid(2, 2), pending.mid(6, n - 9)};
            pending.remove(0, n);
            return onModule(s);
        }
        if (static_cast<unsigned char>(pending[0]) == 0x02) {
            if (pending.size() < 4)
                return {};
            const int n = static_cast<unsigned char>(pending[3]) + 6;
            if (pending.size() < n)
                return {};
            Sent s{Sent::Packet, pending.mid(2, 1), pending.mid(4, n - 6)};
            pending.remove(0, n);
            std::lock_guard<std::mutex> g(lock);
            frames.append(s);
            if (s.name[0] == char(0x06))
                return packet(0x07, "ZV12345");
            if (s.name[0] == char(0x4A))
                return packet(0x4B, bytes({1, 2, 3, 4, 5, 6, boardPort + 1, 0}));
            return packetAnswer ? QByteArray(1, char(packetAnswer)) : QByteArray();
        }
        const qsizetype eol = pending.indexOf("\r\n");
        if (eol < 0)
            return {};
        const QByteArray line = pending.left(eol);
        pending.remove(0, eol + 2);
        std::lock_guard<std::mutex> g(lock);
        frames.append(Sent{Sent::Text, line, {}});
        if (line == "log versiona once")
            return "<OK\r\n[COM1]#VERSIONA,COM1,0,55.0,FINESTEERING,1419,336208.000,00000000,3681,2724;1*12345678\r\n";
        return "<OK\r\n[COM1]";
    }

    QByteArray onModule(const Sent& s)
    {
        std::lock_guard<std::mutex> g(lock);
        frames.append(s);
        const int times = asked[s.name]++;
        if (silent.contains(s.name))
            return {};
        if (replies.contains(s.name)) {
            const QList<QByteArray>& list = replies[s.name];
            return list.value(std::min<qsizetype>(times, list.size() - 1));
        }
        const QByteArray& n = s.name;
        if (n == "VC")
            return s.data.isEmpty() ? status.build() : frame("VC", {});
        if (n == "GC") {
            if (!s.data.isEmpty())
                return frame("GC", {});
            QByteArray d(160, '\0');
            d.replace(13, 16, gcKept);
            return frame("GC", d);
        }
        if (n == "GA") {
            if (!s.data.isEmpty()) {
                apnLogin = s.data;
                return frame("GA", {});
            }
            return frame("GA", apnLogin);
        }
        if (n == "GK")
            return frame("GK", s.data.left(1));
        if (n == "GT")
            return frame("GT", bytes({1}));
        if (n == "GB")
            return s.data.isEmpty() ? QByteArray("STR;MNT1;Here;RTCM 3.2;;2;GPS;NET;DEU;50.0;8.0;1;0;sNTRIP;none;B;N;9600;\r\n"
                                                 "ENDSOURCETABLE\r\n")
                                    : frame("GB", bytes({2}));
        if (n == "FC")
            return s.data.isEmpty() ? frame("FC", QByteArray(21, '\0')) : frame("FC", bytes({0}));
        if (n == "KB" || n == "GI")
            return {};
        return frame(n.constData(), {});
    }

    template <class F>
    void change(F f)
    {
        std::lock_guard<std::mutex> g(lock);
        f(*this);
    }
    // Copies of its own, as the receiver thread appends while the test reads.
    QList<Sent> taken() const
    {
        std::lock_guard<std::mutex> g(lock);
        QList<Sent> out;
        for (const Sent& s : frames)
            out.append(Sent{s.kind, QByteArray(s.name.constData(), s.name.size()),
                            QByteArray(s.data.constData(), s.data.size())});
        return out;
    }
    QList<Sent> modules() const
    {
        QList<Sent> out;
        for (const Sent& s : taken())
            if (s.kind == Sent::Module)
                out.append(s);
        return out;
    }
    QList<QByteArray> texts() const
    {
        QList<QByteArray> out;
        for (const Sent& s : taken())
            if (s.kind == Sent::Text)
                out.append(s.name);
        return out;
    }
    void clear()
    {
        std::lock_guard<std::mutex> g(lock);
        frames.clear();
        asked.clear();
    }
};

// The driver with its pauses kept instead of waited and a clock of its own.
class Driver : public G2Zorvent
{
public:
    using G2Zorvent::G2Zorvent;
    ~Driver() override { Shutdown(); }
    void Pause(int ms) override
    {
        std::lock_guard<std::mutex> g(pauseLock);
        pauses.append(ms);
        now += ms;
    }
    std::int64_t NowMs() const override
    {
        std::lock_guard<std::mutex> g(pauseLock);
        return now + (clockStep ? clockStep() : 0);
    }
    QList<int> taken() const
    {
        std::lock_guard<std::mutex> g(pauseLock);
        return QList<int>(pauses.cbegin(), pauses.cend());
    }
    void advance(std::int64_t ms)
    {
        std::lock_guard<std::mutex> g(pauseLock);
        now += ms;
    }
    using G2Base::SetLastCommand;
    mutable std::mutex pauseLock;
    QList<int> pauses;
    std::int64_t now = 1000000;
    // Extra milliseconds each time the clock is read (a slow reply).
    std::function<std::int64_t()> clockStep;
};

struct Bench
{
    Receiver receiver;
    CGPSConfig config;
    // Last, so that its thread ends before the answers it reads go.
    ScriptedReceiver rx;

    explicit Bench(std::uint32_t model = 0x80000008)
    {
        CGPSSerial::SetSettleMilliseconds(0);
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
        structProfileG2& p = config.WorkingProfile;
        p.Model = model;
        p.Mode = 4;
        p.Port.Port = kPort;
        p.Port.Baud = 9600;
        config.CurrentModel.ModelId = model;
        config.CurrentModel.LinkTypes = 1 | 2 | 4 | 8 | 1024;
        rx.answerFrames([this](QByteArray& pending) { return receiver.answer(pending); });
    }
    ~Bench() { IoSerialPort::SetDevicePath(kPort, QString()); }
    structProfileG2& profile() { return config.WorkingProfile; }
    bool open(G2Zorvent& d)
    {
        rx.start();
        d.m_DefaultWait = 2;
        d.Port().InactivityCheck = 0;
        if (d.Port().Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr) != 1)
            return false;
        d.Port().SetFrameMode(Framing::Raw, 0);
        return true;
    }
    // Opened and configured as the connection leaves it.
    bool session(G2Zorvent& d)
    {
        if (!open(d) || d.OpenSession() != 1 || d.ConfigureReceiver() != 1)
            return false;
        d.StartPositionOutput();
        receiver.clear();
        return true;
    }
};

} // namespace zorvent
