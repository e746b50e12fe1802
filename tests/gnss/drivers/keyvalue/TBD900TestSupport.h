#pragma once
// A GSOF board behind its maker's controller board on a pseudo-terminal:
// caret and dollar module frames (FrameModule), the board's data-collector
// packets written directly or inside caret command 11, and the driver with
// its pauses cut short.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <cstring>
#include <mutex>

#include "../binarylog/GsofTestSupport.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Base.h"
#include "gnss/drivers/keyvalue/G2TBD900.h"
#include "link/CGPSSerial.h"
#include "platform/io/SerialPort.h"
#include "support/FrameModule.h"
#include "support/ScriptedReceiver.h"

namespace tbdtest {

constexpr int kPort = 51;

constexpr std::uint32_t kCaretModel = 0x20002u;
constexpr std::uint32_t kDollarModel = 0x30001u;  // logs on its controller board
constexpr std::uint32_t kBoardModel = 0x30020u;

class Driver : public G2TBD900
{
public:
    using G2TBD900::G2TBD900;
    ~Driver() override { Shutdown(); }
    void Pause(int) override {}
    int feed(const QByteArray& frame, int* verdict = nullptr)
    {
        int v = 2;
        const int r = ProcessReceivedData(frame.constData(), int(frame.size()), &v);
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

// The wait box's texts, as the driver left them.
struct WaitBox
{
    QStringList texts, errors;
    int type = 4;
    WaitBox()
    {
        driverServices().setWaitText = [this](const QString& t) { texts.append(t); };
        driverServices().setWaitError = [this](const QString& t) { errors.append(t); };
        driverServices().instrumentType = [this] { return type; };
    }
    ~WaitBox()
    {
        driverServices().setWaitText = nullptr;
        driverServices().setWaitError = nullptr;
        driverServices().instrumentType = nullptr;
    }
};

inline QByteArray bytes(std::initializer_list<int> list)
{
    return gsoft::be(list);
}

// A data-collector packet with status 0, as the driver sends them.
inline QByteArray packet(int type, const QByteArray& data)
{
    return gsoft::packet(type, data, 0);
}

// An application-file packet: the header, then the records.
inline QByteArray appFile(const QByteArray& records)
{
    return packet(100, bytes({0, 0, 0, 3, 0, 1, 0}) + records);
}

// The identification reply: serial, type, nav, sig, boot as text fields.
inline QByteArray identity(const QByteArray& serial, const QByteArray& type, const QByteArray& nav,
                           const QByteArray& sig, const QByteArray& boot)
{
    const auto field = [](const QByteArray& t, int n) { return t.left(n) + QByteArray(n - qMin<int>(n, int(t.size())), '\0'); };
    return packet(7, field(serial, 8) + field(type, 8) + field(nav, 5) + field(sig, 5) + field(boot, 5));
}

struct Bench
{
    WaitBox box;
    CGPSConfig config;
    FrameModule module;
    std::mutex lock;
    QSet<int> refusedTypes;  // board packet types answered 0x15
    QSet<int> silentTypes;   // and not answered at all
    QSet<QByteArray> refusedPackets;
    QByteArray identityReply = identity("5021K400", "BD990", "5.45", "1.10", "2.01");
    int portByte = 3;        // type-75 reply byte 10: board port 2
    QList<QByteArray> signalReplies; // caret 40, one each query; the last repeats
    int signalQueries = 0;
    // Last, so that its thread has ended before anything it reads goes.
    ScriptedReceiver rx;

    explicit Bench(std::uint32_t model)
    {
        CGPSSerial::SetSettleMilliseconds(0);
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
        structProfileG2& p = config.WorkingProfile;
        p.Model = model;
        p.Mode = 4;
        p.Antenna.Model = 100;
        p.Correction.Port.Port = 0; // no receiver port variant unless a test picks one
        module.boardPackets = true;
        module.boardReply = [this](const QByteArray& pk) { return board(pk); };
        module.textReply = [this](const QByteArray& pk) { return board(pk); };
        // Every module command the driver uses is accepted unless a test says otherwise.
        for (int c : {8, 24, 25, 26, 27, 33, 34, 35, 53, 56})
            module.caretReplies[c] = caretFrame(c, {});
        module.caretReplies[1] = caretFrame(1, "TB-R10");
        module.caretReplies[2] = caretFrame(2, "SN-4711");
        module.caretReplies[3] = caretFrame(3, "FW 2.3");
        module.caretReplies[4] = caretFrame(4, "HW B");
        module.caretReplies[17] = caretFrame(17, "RADIO 1");
        module.caretReplies[18] = caretFrame(18, "GSM 2");
        module.caretReplies[5] = caretFrame(5, bytes({0x01, 0x2C}));
        module.caretReplies[50] = caretFrame(50, bytes({0}));
        module.caretReplies[115] = caretFrame(115, bytes({1}));
        module.dollarReplies[0x34] = "$GPXXX,SN0001,A,20271231,B,C,UHF,D,FW4.2,ROVER\r\n";
        module.dollarReplies[0x3E] = "$GPYYY,80\r\n";
        rx.answerFrames([this](QByteArray& pending) {
            if (pending.size() >= 5 && static_cast<unsigned char>(pending[0]) == 0x5E && pending[1] == 40) {
                const QByteArray taken(pending.constData(), 5);
                pending.remove(0, 5);
                {
                    std::lock_guard<std::mutex> m(module.lock);
                    module.frames.append(taken);
                }
                std::lock_guard<std::mutex> g(lock);
                const int i = qMin(signalQueries++, int(signalReplies.size()) - 1);
                return i < 0 ? QByteArray() : QByteArray(signalReplies[i].constData(), signalReplies[i].size());
            }
            return module.answer(pending);
        });
    }
    ~Bench() { IoSerialPort::SetDevicePath(kPort, QString()); }

    QByteArray board(const QByteArray& pk)
    {
        std::lock_guard<std::mutex> g(lock);
        if (pk.size() < 6)
            return {};
        const int type = static_cast<unsigned char>(pk[2]);
        if (silentTypes.contains(type))
            return {};
        if (refusedTypes.contains(type) || refusedPackets.contains(pk))
            return QByteArray(1, '\x15');
        if (type == 6)
            return QByteArray(identityReply.constData(), identityReply.size());
        if (type == 74)
            return packet(75, bytes({1, 2, 3, 4, 5, 6, portByte, 8}));
        return QByteArray(1, '\x06');
    }
    // The module's answer to a caret command changes under its lock: the
    // receiver's thread reads the table. An empty reply: silent.
    void caretReply(int command, const QByteArray& reply)
    {
        std::lock_guard<std::mutex> g(module.lock);
        if (reply.isEmpty())
            module.caretReplies.remove(command);
        else
            module.caretReplies[command] = reply;
    }
    void dollarReply(int command, const QByteArray& reply)
    {
        std::lock_guard<std::mutex> g(module.lock);
        module.dollarReplies[command] = reply;
    }
    void refuse(int type)
    {
        std::lock_guard<std::mutex> g(lock);
        refusedTypes.insert(type);
    }

    bool open(G2Base& d)
    {
        rx.start();
        d.m_DefaultWait = 1;
        d.Port().InactivityCheck = 0;
        if (d.Port().Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr) != 1)
            return false;
        d.Port().SetFrameMode(Framing::StxEtx, 0);
        d.Port().SetTerminators("\x03");
        return true;
    }

    // Every frame the module side took, in order (caret, dollar, packets).
    QList<QByteArray> frames() { return module.taken(); }
    // The board packets among them, caret 11 unwrapped.
    QList<QByteArray> packets()
    {
        QList<QByteArray> out;
        for (const QByteArray& f : frames()) {
            if (f.at(0) == 0x02)
                out.append(f);
            else if (f.at(0) == 0x5E && f.at(1) == 11)
                out.append(f.mid(4, f.size() - 5));
        }
        return out;
    }
    // Module commands as "^n" and "$n" with their data bytes.
    QList<QByteArray> modules()
    {
        QList<QByteArray> out;
        for (const QByteArray& f : frames()) {
            const int c = static_cast<unsigned char>(f.at(1));
            if (f.at(0) == 0x5E && c != 11)
                out.append("^" + QByteArray::number(c) + ":" + f.mid(4, f.size() - 5).toHex());
            else if (f.at(0) == 0x24)
                out.append("$" + QByteArray::number(c) + ":" + f.mid(5, f.size() - 6).toHex());
        }
        return out;
    }
    QList<QByteArray> lines()
    {
        QList<QByteArray> out;
        for (const QByteArray& l : rx.received())
            if (!l.isEmpty())
                out.append(l);
        return out;
    }
};

inline void copy(char* to, std::size_t size, const char* from)
{
    std::strncpy(to, from, size - 1);
    to[size - 1] = 0;
}
#define TBD_SET(field, text) tbdtest::copy(field, sizeof field, text)

} // namespace tbdtest
