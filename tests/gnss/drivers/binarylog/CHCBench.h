#pragma once
// A CHC receiver on a pseudo-terminal for the CHC driver tests: its
// controller answers the "$$" frames, its identification names the board
// and radio, its module answers the "VS" sub-frames, and an "RG" request
// streams the next batch of queued output frames.

#include <QByteArray>
#include <QList>
#include <QSet>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/drivers/binarylog/G2CHC.h"
#include "platform/io/SerialPort.h"
#include "support/ScriptedReceiver.h"

namespace chc {

constexpr int kPort = 47;

struct Frame
{
    QByteArray name;
    int route = 0;
    QByteArray data;
};

// A reply frame as the controller writes it (controller to controller port).
inline QByteArray reply(const char* name, const QByteArray& data = {})
{
    return G2CHC::CommandFrame(QByteArrayView(name, 2), 8, 1, data);
}

// The module's answer to a code: sub-frame lead, code, complement, length,
// 0, then the values from frame byte 13 on (two bytes of its own first).
inline QByteArray moduleReply(int code, const QByteArray& values)
{
    QByteArray m = QByteArray(2, '\0') + values;
    return reply("VI", G2CHC::BuildModuleFrame(code, m));
}

// The identification the controller sends in three parts (55, 55, 18).
inline QByteArray identity(int board, int radio, int radioModel = 2)
{
    QByteArray id(128, '\0');
    const QByteArray text = "i80 2241733";
    std::memcpy(id.data(), text.constData(), size_t(text.size()));
    std::memcpy(id.data() + 52, "2.1.3", 5);
    id[59] = char(radioModel);
    id[90] = char(board == 1 ? 2 : board == 2 ? 1 : 0);
    id[126] = char(radio == 1 ? 2 : radio == 2 ? 5 : 0);
    return id;
}

struct Receiver
{
    int board = 1;
    int radio = 1;
    int battery = 80;
    int gsmState = 4;
    // Parts of the identification sent (the controller sends three).
    int identityParts = 3;
    // Names not answered at all.
    QSet<QByteArray> silent;
    // Module codes not answered.
    QSet<int> silentModule;

    mutable std::mutex lock;
    std::condition_variable changed;
    QList<Frame> frames;
    // Output frames an "RG" request streams, batch by batch.
    std::deque<QByteArray> stream;
    int batches = 0;

    QByteArray answer(QByteArray& pending)
    {
        while (!pending.isEmpty() && !pending.startsWith("$$")) {
            if (pending.size() == 1 && pending[0] == '$')
                return {};
            pending.remove(0, 1);
        }
        if (pending.size() < 6)
            return {};
        const int n = static_cast<unsigned char>(pending[5]);
        if (pending.size() < 9 + n)
            return {};
        Frame f{pending.mid(2, 2), static_cast<unsigned char>(pending[4]), pending.mid(6, n)};
        pending.remove(0, 9 + n);
        std::lock_guard<std::mutex> g(lock);
        frames.append(f);
        changed.notify_all();
        if (silent.contains(f.name) || f.name == "VD")
            return {};
        if (f.name == "RG") {
            QByteArray out = reply("RG");
            const int batch = f.data.isEmpty() ? 0 : static_cast<unsigned char>(f.data[0]);
            if (batch > 0)
                ++batches;
            for (int i = 0; i < batch && !stream.empty(); ++i) {
                out += reply("RG", stream.front());
                stream.pop_front();
            }
            return out;
        }
        if (f.name == "SI") {
            const QByteArray id = identity(board, radio);
            const QByteArray parts[3] = {reply("SI", id.mid(0, 55)), reply("SI", id.mid(55, 55)),
                                         reply("SI", id.mid(110, 18))};
            QByteArray out;
            for (int i = 0; i < identityParts && i < 3; ++i)
                out += parts[i];
            return out;
        }
        if (f.name == "SD")
            return reply("SD", QByteArray(1, 'A') + char(battery) + QByteArray(3, '\0'));
        if (f.name == "VS")
            return module(f.data.size() > 1 ? static_cast<unsigned char>(f.data[1]) : -1);
        return reply(f.name.constData());
    }

    QByteArray module(int code)
    {
        if (silentModule.contains(code))
            return {};
        switch (code) {
        case 99: return moduleReply(99, QByteArray(1, char(gsmState)) + QByteArray(4, '\0'));
        // 460.125 MHz, protocol 5.
        case 110: return moduleReply(110, QByteArray("\x05\x1A\x90\x00\x00", 5));
        case 118: return moduleReply(118, QByteArray("\x03\x00\x00", 3));
        case 131: return moduleReply(131, QByteArray("\x07\x00\x00", 3));
        case 133: return moduleReply(133, QByteArray("\x02\x00\x00", 3));
        case 135: return moduleReply(135, QByteArray("\x02\x00\x00", 3));
        case 137: return moduleReply(137, QByteArray("\x02\x00\x00", 3));
        // The module confirms its connect request under the next code.
        case 116: return moduleReply(117, {});
        default: return moduleReply(code, {});
        }
    }

    // Changes the receiver's behaviour while its thread runs.
    template <class F>
    void change(F f)
    {
        std::lock_guard<std::mutex> g(lock);
        f(*this);
    }
    std::size_t queued() const
    {
        std::lock_guard<std::mutex> g(lock);
        return stream.size();
    }
    // A copy of its own, as the receiver thread appends while the test reads.
    QList<Frame> taken() const
    {
        std::lock_guard<std::mutex> g(lock);
        return QList<Frame>(frames.cbegin(), frames.cend());
    }
    void clear()
    {
        std::lock_guard<std::mutex> g(lock);
        frames.clear();
    }
    QList<QByteArray> names() const
    {
        QList<QByteArray> out;
        for (const Frame& f : taken())
            out.append(f.name);
        return out;
    }
    // The texts sent to the NovAtel board, without their line ends.
    QList<QByteArray> boardTexts() const
    {
        QList<QByteArray> out;
        for (const Frame& f : taken())
            if (f.name == "RZ" && f.data.endsWith("\r\n"))
                out.append(f.data.chopped(2));
        return out;
    }
    // Module codes of the "VS" frames with their data.
    QList<QPair<int, QByteArray>> moduleCommands() const
    {
        QList<QPair<int, QByteArray>> out;
        for (const Frame& f : taken())
            if (f.name == "VS" && f.data.size() >= 6)
                out.append({static_cast<unsigned char>(f.data[1]), f.data.mid(5, f.data.size() - 6)});
        return out;
    }
};

// The driver with its pauses kept instead of waited.
class Driver : public G2CHC
{
public:
    using G2CHC::G2CHC;
    ~Driver() override { Shutdown(); }
    void Pause(int ms) override { pauses.append(ms); }
    QList<int> pauses;
    using G2CHC::m_gsaPairing;
    using G2CHC::m_usedCount;
    using G2CHC::m_used;
};

struct Bench
{
    Receiver receiver;
    CGPSConfig config;
    // Last, so that its thread ends before the answers it reads go.
    ScriptedReceiver rx;

    explicit Bench(std::uint32_t model = 0x80080001)
    {
        CGPSSerial::SetSettleMilliseconds(0);
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
        structProfileG2& p = config.WorkingProfile;
        p.Model = model;
        p.Mode = 4;
        p.Port.Port = kPort;
        p.Port.Baud = 9600;
        config.CurrentModel.LinkTypes = 1 | 2 | 4 | 8 | 1024;
        rx.answerFrames([this](QByteArray& pending) { return receiver.answer(pending); });
    }
    ~Bench() { IoSerialPort::SetDevicePath(kPort, QString()); }
    bool open(G2CHC& d)
    {
        rx.start();
        d.m_DefaultWait = 1;
        d.Port().InactivityCheck = 0;
        if (d.Port().Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr) != 1)
            return false;
        d.Port().SetFrameMode(Framing::DoubleDollar, 0);
        d.Port().SetTerminators("");
        return true;
    }
    // Opens and identifies: the board and radio kinds are then known.
    bool session(G2CHC& d)
    {
        if (!open(d) || d.OpenSession() != 1)
            return false;
        receiver.clear();
        return true;
    }
};

} // namespace chc
