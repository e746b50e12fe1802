#pragma once
// A QARN receiver on a pseudo-terminal for the QARN driver tests: its
// controller takes caret frames and answers them from a table by code (the
// last reply of a list repeats), its GSOF board acknowledges the packets of
// caret 11, and a test may stream bytes of its own between the answers.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>

#include <cstring>
#include <functional>
#include <mutex>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/drivers/binarylog/G2QARN.h"
#include "platform/io/SerialPort.h"
#include "support/FrameModule.h"
#include "support/ScriptedReceiver.h"
#include "support/TestSupport.h"

namespace qarn {

constexpr int kPort = 48;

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

// A caret frame the receiver got: code and data.
struct Sent
{
    int code = 0;
    QByteArray data;
    bool operator==(const Sent&) const = default;
};

inline void PrintTo(const Sent& s, std::ostream* os)
{
    *os << s.code << ":" << s.data.toHex().toStdString();
}

struct Receiver
{
    int board = 1; // 1 GSOF board, 2 NovAtel board
    int radioType = 1;
    // Whole reply frames by code; the last of a list repeats. A code with
    // neither an entry here nor a rule below answers with no data.
    QMap<int, QList<QByteArray>> replies;
    // Codes not answered at all, and codes not answered the first n times.
    QSet<int> silent;
    QMap<int, int> silentTimes;
    // The GSOF board's answer to a packet (0x06 ACK, 0x15 NAK, 0: none).
    int packetAnswer = 0x06;

    // Asked as each frame comes in (the driver's internet pause, say).
    std::function<int()> probe;
    QList<int> probed;

    mutable std::mutex lock;
    QList<Sent> frames;
    QMap<int, int> asked;

    QByteArray answer(QByteArray& pending)
    {
        while (!pending.isEmpty() && static_cast<unsigned char>(pending[0]) != 0x5E)
            pending.remove(0, 1);
        if (pending.size() < 4)
            return {};
        const int n = static_cast<unsigned char>(pending[3]);
        if (pending.size() < n + 5)
            return {};
        Sent s{static_cast<unsigned char>(pending[1]), QByteArray(pending.constData() + 4, n)};
        pending.remove(0, n + 5);
        const int seen = probe ? probe() : 0;
        std::lock_guard<std::mutex> g(lock);
        frames.append(s);
        probed.append(seen);
        const int times = asked[s.code]++;
        if (silent.contains(s.code) || times < silentTimes.value(s.code))
            return {};
        if (replies.contains(s.code)) {
            const QList<QByteArray>& list = replies[s.code];
            return list.isEmpty() ? QByteArray() : list.value(std::min<qsizetype>(times, list.size() - 1));
        }
        switch (s.code) {
        case 1: return caretFrame(1, "QRN-3000");
        case 2: return caretFrame(2, "SN4711");
        case 3: return caretFrame(3, "FW 2.14");
        case 4: return caretFrame(4, "HW 1.0");
        case 17: return caretFrame(17, "OEM-B 1.2");
        case 18: return caretFrame(18, "OEM-B SN9");
        case 5: return caretFrame(5, bytes({0x03, 0xE8, 0xE8, 0x03, 0, 0, 0, 0, 77}));
        case 6: return caretFrame(6, bytes({board == 1 ? 0 : board == 2 ? 1 : 9}));
        case 26: return caretFrame(26, bytes({radioType}));
        case 40: return caretFrame(40, bytes({18}));
        case 50: return caretFrame(50, bytes({0}));
        case 67: return caretFrame(67, bytes({0}));
        case 68: return caretFrame(68, bytes({1, 1}));
        case 115: return caretFrame(115, bytes({1}));
        case 11:
            // The NovAtel board's answers are not read; the GSOF board
            // acknowledges a whole packet.
            if (board == 1 && s.data.startsWith('\x02') && packetAnswer != 0)
                return QByteArray(1, char(packetAnswer));
            return {};
        default: return caretFrame(s.code, {});
        }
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
            out.append(Sent{s.code, QByteArray(s.data.constData(), s.data.size())});
        return out;
    }
    QList<int> codes() const
    {
        QList<int> out;
        for (const Sent& s : taken())
            out.append(s.code);
        return out;
    }
    // The texts sent to the NovAtel board, without their line ends.
    QList<QByteArray> boardTexts() const
    {
        QList<QByteArray> out;
        for (const Sent& s : taken())
            if (s.code == 11 && s.data.endsWith("\r\n"))
                out.append(s.data.chopped(2));
        return out;
    }
    // The packets sent to the GSOF board.
    QList<QByteArray> packets() const
    {
        QList<QByteArray> out;
        for (const Sent& s : taken())
            if (s.code == 11 && s.data.startsWith('\x02'))
                out.append(s.data);
        return out;
    }
    QList<Sent> without11() const
    {
        QList<Sent> out;
        for (const Sent& s : taken())
            if (s.code != 11)
                out.append(s);
        return out;
    }
    void clear()
    {
        std::lock_guard<std::mutex> g(lock);
        frames.clear();
        asked.clear();
    }
};

// The driver with its pauses kept instead of waited.
class Driver : public G2QARN
{
public:
    using G2QARN::G2QARN;
    ~Driver() override { Shutdown(); }
    void Pause(int ms) override
    {
        std::lock_guard<std::mutex> g(pauseLock);
        pauses.append(ms);
    }
    QList<int> taken()
    {
        std::lock_guard<std::mutex> g(pauseLock);
        return QList<int>(pauses.cbegin(), pauses.cend());
    }
    // The pauses other than the 100 ms around every caret command.
    QList<int> longPauses()
    {
        QList<int> out;
        for (int ms : taken())
            if (ms != 100)
                out.append(ms);
        return out;
    }
    std::mutex pauseLock;
    QList<int> pauses;
};

struct Bench
{
    Receiver receiver;
    CGPSConfig config;
    // Last, so that its thread ends before the answers it reads go.
    ScriptedReceiver rx;

    explicit Bench(std::uint32_t model = 0x20004)
    {
        CGPSSerial::SetSettleMilliseconds(0);
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
        structProfileG2& p = config.WorkingProfile;
        p.Model = model;
        p.Mode = 4;
        p.Port.Port = kPort;
        p.Port.Baud = 9600;
        p.Correction.Port.Port = 2;
        config.CurrentModel.ModelId = model;
        config.CurrentModel.LinkTypes = 1 | 2 | 4 | 8 | 1024;
        rx.answerFrames([this](QByteArray& pending) { return receiver.answer(pending); });
    }
    ~Bench() { IoSerialPort::SetDevicePath(kPort, QString()); }
    bool open(G2QARN& d)
    {
        rx.start();
        d.m_DefaultWait = 1;
        d.Port().InactivityCheck = 0;
        if (d.Port().Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr) != 1)
            return false;
        d.Port().SetFrameMode(Framing::Raw, 0);
        return true;
    }
    // Opened, configured and streaming, as the connection leaves it: the
    // board kind and radio type are known.
    bool session(G2QARN& d)
    {
        if (!open(d) || d.OpenSession() != 1 || d.ConfigureReceiver() != 1)
            return false;
        d.StartPositionOutput();
        // The NovAtel board's texts are not awaited: the last must be in
        // before the frames of a test's own steps are counted.
        if (receiver.board == 2 &&
            !qvtest::WaitUntil([this] { return receiver.boardTexts().contains("log refstationinfob onchanged"); },
                               20000))
            return false;
        receiver.clear();
        return true;
    }
};

} // namespace qarn
