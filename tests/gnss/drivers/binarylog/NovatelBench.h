#pragma once
// The OEM4/5 driver against a receiver scripted on a pseudo-terminal: the
// bench the driver tests share.

#include <QByteArray>
#include <QList>

#include <cstring>

#include "NovatelTestSupport.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "platform/io/SerialPort.h"
#include "support/FrameModule.h"
#include "support/ScriptedReceiver.h"

namespace novatelbench {

constexpr int kPort = 45;

class Driver : public G2Novatel5
{
public:
    using G2Novatel5::G2Novatel5;
    ~Driver() override { Shutdown(); }
    void Pause(int) override {}
    // A silent modem costs a second here, not the half minute of the field.
    int ModemWait(int seconds) const override { return seconds > 0 ? 1 : 0; }
};

using Lines = QList<QByteArray>;

// One receiver per case: a script fixed before it starts.
struct Bench
{
    oem::Receiver oemRx;
    FrameModule module;
    CGPSConfig config;
    // Last, so that its thread ends before the script it reads goes.
    ScriptedReceiver rx;

    explicit Bench(std::uint32_t model)
    {
        CGPSSerial::SetSettleMilliseconds(0);
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(rx.deviceName()));
        structProfileG2& p = config.WorkingProfile;
        p.Model = model;
        p.Mode = 4;
        p.Port.Port = kPort;
        p.Port.Baud = 9600;
        rx.answerOthers([this](const QByteArray& line) { return oemRx.respond(line); });
        module.textReply = [this](const QByteArray& text) { return oemRx.respond(text) + "\r\n"; };
        rx.answerFrames([this](QByteArray& pending) { return module.answer(pending); });
    }
    ~Bench() { IoSerialPort::SetDevicePath(kPort, QString()); }
    // Starts the receiver and opens the driver's port, one second per wait.
    template <class D>
    bool open(D& d)
    {
        rx.start();
        d.m_DefaultWait = 1;
        d.Port().InactivityCheck = 0;
        if (d.Port().Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr) != 1)
            return false;
        d.Port().SetFrameMode(Framing::NovatelBinary, 0);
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
    // The text commands carried in module frames (model 0x20001).
    Lines moduleTexts()
    {
        Lines out;
        for (const QByteArray& f : module.taken())
            if (static_cast<unsigned char>(f.at(0)) == 0x5E && f.at(1) == 11)
                out.append(f.mid(4, f.size() - 5).trimmed());
        return out;
    }
    QList<int> moduleCommands()
    {
        QList<int> out;
        for (const QByteArray& f : module.taken())
            if (f.at(1) != 11)
                out.append(static_cast<unsigned char>(f.at(1)));
        return out;
    }
};

inline const Lines kOutputA = {"log psrdopa ontime 1.0", "log bslnxyza ontime 1.0", "log bestposa ontime 1.0"};
inline const Lines kOutputB = {"log psrdopb ontime 1.0", "log bslnxyzb ontime 1.0", "log bestposb ontime 1.0"};


} // namespace novatelbench
