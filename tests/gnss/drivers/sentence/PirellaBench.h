#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <memory>
#include <cstdint>
#include <mutex>

#include "gnss/config/CGPSConfig.h"
#include "gnss/drivers/sentence/G2Pirella.h"
#include "platform/io/SerialPort.h"
#include "support/RadioSim.h"
#include "support/ScriptedReceiver.h"
#include "PirellaModemSim.h"
#include "QbfTestBuilder.h"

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

// A Pirella receiver on a pseudo-terminal: every command line is echoed with
// "$R:" and closed by its port's prompt ("COM3>" unless another port is
// set) unless it is refused ("$R?"), muted or answered by the prompt alone;
// a command may add reply lines before the prompt. Lines starting
// with '#' go to the controller behind COM1, which answers batteries and
// the power switch as the real one does.
class Receiver
{
public:
    Receiver()
    {
        rx.answerOthers([this](const QByteArray& line) { return answer(line); });
    }
    // The script's thread ends before the members it answers from go.
    ~Receiver() { rx.hangUp(); }
    void refuse(const QByteArray& line)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_refused.insert(line);
    }
    void mute(const QByteArray& line)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_muted.insert(line);
    }
    // The line gets the prompt and nothing before it.
    void promptOnly(const QByteArray& line)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_bare.insert(line);
    }
    // The receiver port the controller is plugged into: it names the prompt
    // and the port of the "exeQBFOnce" lines.
    void port(const QByteArray& name)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_port = QByteArray(name.constData(), name.size());
    }
    // The charge and status bytes of the battery entries the battery block reports.
    void batteries(const QList<QPair<int, int>>& entries)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_batteries = entries;
    }
    // Lines the receiver sends between its echo and the prompt.
    void reply(const QByteArray& line, const QByteArray& body)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_bodies[line] = body;
    }
    void upTime(unsigned seconds)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_upTime = seconds;
    }
    // Puts a radio behind COM2: while COM3 passes data to it, bytes go to
    // the radio until the line that ends the pass-through.
    void radioOnCom2(RadioSim* radio)
    {
        rx.answerFrames([this, radio](QByteArray& pending) -> QByteArray {
            if (!m_throughRadio.load())
                return {};
            if (pending.startsWith("SSSSSSSSSS")) {
                m_throughRadio = false;
                return {};
            }
            return radio->take(pending);
        });
    }
    // The same behind another pair of receiver ports (device, the port
    // joined to it).
    void radioOn(RadioSim* radio, const QByteArray& device, const QByteArray& joined)
    {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_joinDevice = "setDataInOut, " + device + ", DC1, DC2";
            m_joinController = "setDataInOut, " + joined + ", DC2, DC1";
        }
        radioOnCom2(radio);
    }
    // Puts a cellular modem behind COM2 the same way; the receiver owns it.
    ModemSim& modemOnCom2(ModemSim::Kind kind)
    {
        m_modem = std::make_unique<ModemSim>(kind);
        ModemSim* modem = m_modem.get();
        modem->attach([this](const QByteArray& bytes) { rx.send(bytes); });
        rx.answerFrames([this, modem](QByteArray& pending) -> QByteArray {
            if (!m_throughRadio.load()) {
                modem->through(false);
                return {};
            }
            if (pending.startsWith("SSSSSSSSSS")) {
                m_throughRadio = false;
                modem->through(false);
                return {};
            }
            modem->through(true);
            return modem->take(pending);
        });
        return *modem;
    }
    void controllerSilent(bool silent)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_controllerSilent = silent;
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
    // Declared after rx, so it goes first: its relay thread writes through rx.
    std::unique_ptr<ModemSim> m_modem;
    QByteArray answer(const QByteArray& line)
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (line.startsWith('#')) {
            if (m_controllerSilent)
                return {};
            if (line == "#BAFG")
                return "@BA,4400,2200,8123,0,1";
            if (line == "#BBFG")
                return "@BB,4400,4400,7900,0,2";
            if (line == "#BEFG")
                return "@BD,12400,1";
            if (line.startsWith("#PSPO,"))
                return "@PS," + line.mid(6);
            return {};
        }
        if (line == m_joinDevice)
            m_com2Joined = true;
        if (line == m_joinController && m_com2Joined) {
            m_com2Joined = false;
            m_throughRadio = true;
        }
        const QByteArray prompt = m_port + ">";
        if (m_muted.contains(line))
            return {};
        if (m_bare.contains(line))
            return prompt;
        if (m_refused.contains(line))
            return "$R? " + line + ": Invalid command!\r\n" + prompt;
        QByteArray r = "$R: " + line + "\r\n";
        if (line == "exeQBFOnce, " + m_port + ", ReceiverStatus")
            r += qbftest::Block(4014, 24).u4(16, m_upTime).bytes();
        if (line == "exeQBFOnce, " + m_port + ", ReceiverSetup")
            r += qbftest::Block(5902, 216).text(156, "3001234").text(176, "PIRELLA-R1").text(196, "4.12.1").bytes();
        if (line == "exeQBFOnce, " + m_port + ", BatteryStatus") {
            constexpr int kEntry = 4;
            qbftest::Block block(4083, 20 + kEntry * int(m_batteries.size()));
            block.u1(14, unsigned(m_batteries.size())).u1(15, kEntry);
            for (int i = 0; i < m_batteries.size(); ++i)
                block.u1(20 + i * kEntry, unsigned(m_batteries[i].first)).u1(21 + i * kEntry, unsigned(m_batteries[i].second));
            r += block.bytes();
        }
        const auto it = m_bodies.find(line);
        if (it != m_bodies.end())
            r += *it;
        return r + prompt;
    }

    std::mutex m_lock;
    QSet<QByteArray> m_refused, m_muted, m_bare;
    QByteArray m_port = "COM3";
    QList<QPair<int, int>> m_batteries = {{80, 1}, {255, 5}};
    QMap<QByteArray, QByteArray> m_bodies;
    unsigned m_upTime = 60;
    bool m_controllerSilent = false;
    bool m_com2Joined = false;
    QByteArray m_joinDevice = "setDataInOut, COM2, DC1, DC2";
    QByteArray m_joinController = "setDataInOut, COM3, DC2, DC1";
    std::atomic<bool> m_throughRadio{false};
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
