#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringList>

#include <memory>
#include <cstdint>
#include <mutex>

#include "gnss/config/CGPSConfig.h"
#include "gnss/drivers/sentence/G2Pirella.h"
#include "platform/io/SerialPort.h"
#include "support/RadioSim.h"
#include "support/PirellaReceiver.h"
#include "support/ScriptedReceiver.h"
#include "PirellaModemSim.h"
#include "support/QbfBlockBuilder.h"

namespace pirellabench {

using Lines = QList<QByteArray>;
constexpr int kPort = 84;

// Lines the operations share: the streams stopped and started, the device
// power switched off through COM1, the COM2 pass-through opened and closed
// with no kept modes, the RTK modes added, and the GPIO lines.
inline const Lines kStop = {"setQBFOutput, Stream5, none, none, off", "setQBFOutput, Stream6, none, none, off"};
inline const Lines kStart = {
    "setQBFOutput, Stream5, COM3, PVTGeodetic+PosCovGeodetic+PosCart+ChannelStatus+EndOfPVT, sec1",
    "setQBFOutput, Stream6, COM3, BaseStation+InputLink, Onchange", "setQBFOutput, Stream6, COM3, +ASCIIIn, Onchange",
    "setQBFOutput, Stream6, COM3, +LBandTrackerStatus+LBAS1DecoderStatus, Onchange"};
inline const Lines kPowerOff = {"getDataInOut, COM1", "getDataInOut, COM3", "setDataInOut, COM1, DC1, DC2",
                                "setDataInOut, COM3, DC2, DC1", "#PSPO,0", "SSSSSSSSSS",
                                "setDataInOut, COM3, CMD, QBF+NMEA", "setDataInOut, COM1, CMD, QBF+NMEA"};
inline const Lines kModemOpen = {"getDataInOut, COM2", "getDataInOut, COM3", "setDataInOut, COM2, CMD, QBF+NMEA",
                                 "setDataInOut, COM2, DC1, DC2", "setDataInOut, COM3, DC2, DC1"};
inline const Lines kModemClose = {"SSSSSSSSSS", "setDataInOut, COM3, CMD, QBF+NMEA", "setDataInOut, COM2, none, none"};
inline const Lines kRtkModes = {"getPVTMode", "setPVTMode, Rover, rtkfloat+rtkfixed", "getPVTMode"};

inline Lines gpio(bool gp1, bool gp2, bool gp3)
{
    Lines out;
    int n = 1;
    for (bool high : {gp1, gp2, gp3})
        out.append("setGPIOFunctionality, GP" + QByteArray::number(n++) + ", Output, none, " +
                   (high ? "LevelHigh" : "LevelLow"));
    return out;
}

// The driver on a fake clock: pauses are recorded and move the clock on,
// so the up-time wait and the power-switch spacing are seen, not slept.
class Driver : public G2Pirella
{
public:
    using G2Pirella::G2Pirella;
    ~Driver() override { Shutdown(); }
    using G2Pirella::SendLines;

    std::uint32_t clock = 1000000;
    QList<int> pauses;

protected:
    void Pause(int ms) override
    {
        pauses.append(ms);
        clock += std::uint32_t(ms);
    }
    std::uint32_t Tick() const override { return clock; }
};

// A Pirella receiver on a pseudo-terminal, answering as pirella::Receiver
// does, with a radio or a cellular modem behind COM2 when a test puts one
// there.
class Receiver
{
public:
    Receiver()
    {
        rx.answerOthers([this](const QByteArray& line) { return m_answers.respond(line); });
    }
    // The script's thread ends before the members it answers from go.
    ~Receiver() { rx.hangUp(); }
    void refuse(const QByteArray& line) { m_answers.refuse(line); }
    void mute(const QByteArray& line) { m_answers.mute(line); }
    void promptOnly(const QByteArray& line) { m_answers.promptOnly(line); }
    void port(const QByteArray& name) { m_answers.port(name); }
    void batteries(const QList<QPair<int, int>>& entries) { m_answers.batteries(entries); }
    void reply(const QByteArray& line, const QByteArray& body) { m_answers.reply(line, body); }
    void upTime(unsigned seconds) { m_answers.upTime(seconds); }
    void controllerSilent(bool silent) { m_answers.controllerSilent(silent); }
    // Puts a radio behind COM2: while COM3 passes data to it, bytes go to
    // the radio until the line that ends the pass-through.
    void radioOnCom2(RadioSim* radio)
    {
        rx.answerFrames([this, radio](QByteArray& pending) -> QByteArray {
            if (!m_answers.passingThrough())
                return {};
            if (pending.startsWith("SSSSSSSSSS")) {
                m_answers.endPassThrough();
                return {};
            }
            return radio->take(pending);
        });
    }
    // The same behind another pair of receiver ports (device, the port
    // joined to it).
    void radioOn(RadioSim* radio, const QByteArray& device, const QByteArray& joined)
    {
        m_answers.passThrough(device, joined);
        radioOnCom2(radio);
    }
    // Puts a cellular modem behind COM2 the same way; the receiver owns it.
    ModemSim& modemOnCom2(ModemSim::Kind kind)
    {
        m_modem = std::make_unique<ModemSim>(kind);
        ModemSim* modem = m_modem.get();
        modem->attach([this](const QByteArray& bytes) { rx.send(bytes); });
        rx.answerFrames([this, modem](QByteArray& pending) -> QByteArray {
            if (!m_answers.passingThrough()) {
                modem->through(false);
                return {};
            }
            if (pending.startsWith("SSSSSSSSSS")) {
                m_answers.endPassThrough();
                modem->through(false);
                return {};
            }
            modem->through(true);
            return modem->take(pending);
        });
        return *modem;
    }
    // What the driver sent since the last call.
    Lines sent()
    {
        const Lines all = rx.received();
        const Lines fresh = all.mid(m_taken);
        m_taken = int(all.size());
        return fresh;
    }

    ScriptedReceiver rx;

private:
    pirella::Receiver m_answers;
    // Declared after rx, so it goes first: its relay thread writes through rx.
    std::unique_ptr<ModemSim> m_modem;
    int m_taken = 0;
};

// The receiver, a configuration with the model, and the wait box's texts.
struct Bench
{
    CGPSConfig config;
    Receiver receiver;
    QStringList waitTexts, notices, errors;
    int saves = 0;
    std::mutex lock;

    explicit Bench(std::uint32_t model = 0x10001)
    {
        CGPSSerial::SetSettleMilliseconds(0);
        IoSerialPort::SetDevicePath(kPort, QString::fromLocal8Bit(receiver.rx.deviceName()));
        config.WorkingProfile.Model = model;
        driverServices().setWaitText = [this](const QString& t) {
            std::lock_guard<std::mutex> g(lock);
            waitTexts.append(t);
        };
        driverServices().setWaitError = [this](const QString& t) {
            std::lock_guard<std::mutex> g(lock);
            errors.append(t);
        };
        driverServices().setWaitNotice = [this](const QString& t) {
            std::lock_guard<std::mutex> g(lock);
            notices.append(t);
        };
        driverServices().saveSettings = [this] {
            ++saves;
            return 1;
        };
        receiver.rx.start();
    }
    ~Bench()
    {
        driverServices().setWaitText = nullptr;
        driverServices().setWaitNotice = nullptr;
        driverServices().setWaitError = nullptr;
        driverServices().saveSettings = nullptr;
        driverServices().instrumentType = nullptr;
        IoSerialPort::SetDevicePath(kPort, QString());
    }
    template <class D> bool open(D& d)
    {
        d.m_ModelId = config.WorkingProfile.Model;
        d.m_DefaultWait = 1;
        d.Port().InactivityCheck = 0;
        if (d.Port().Open(kPort, 9600, 8, 1, 0, 0, 1, 0, nullptr) != 1)
            return false;
        d.Port().SetFrameMode(Framing::DollarAt, 0);
        return true;
    }
    void instrument(int type)
    {
        driverServices().instrumentType = [type] { return type; };
    }
};

} // namespace pirellabench
