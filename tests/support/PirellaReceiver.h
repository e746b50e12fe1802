#pragma once

// A Pirella receiver's answers to its command lines, for the driver tests'
// scripted receiver and the scenarios' rover alike: every line echoed with
// "$R:" and closed by its port's prompt
// ("COM3>" unless another port is set), unless it is refused ("$R?"), muted
// or answered by the prompt alone; a command may add reply lines before the
// prompt. Lines starting with '#' go to the controller behind COM1, which
// answers batteries and the power switch as the real one does.
//
// It keeps the settings a rover's work depends on: the ports' input and
// output modes, the streams of position blocks and the antenna offset. A
// receiver that reports them answers its get commands with them, as a real
// one does; the driver tests leave that off and script those replies.
//
// One thread answers; the settings are read from others.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "support/QbfBlockBuilder.h"

namespace pirella {

class Receiver
{
public:
    void refuse(const QByteArray& line)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_refused.insert(copy(line));
    }
    void mute(const QByteArray& line)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_muted.insert(copy(line));
    }
    // The line gets the prompt and nothing before it.
    void promptOnly(const QByteArray& line)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_bare.insert(copy(line));
    }
    // The receiver port the controller is plugged into: it names the prompt
    // and the port of the "exeQBFOnce" lines.
    void port(const QByteArray& name)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_port = copy(name);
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
        m_bodies[copy(line)] = copy(body);
    }
    void upTime(unsigned seconds)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_upTime = seconds;
    }
    void controllerSilent(bool silent)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_controllerSilent = silent;
    }
    // The pair of receiver ports whose joining opens the pass-through to a
    // device: the device's port, then the port joined to it.
    void passThrough(const QByteArray& device, const QByteArray& joined)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_joinDevice = "setDataInOut, " + device + ", DC1, DC2";
        m_joinController = "setDataInOut, " + joined + ", DC2, DC1";
    }
    // Whether the get commands of the settings it keeps are answered with them.
    void reportSettings(bool on)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_report = on;
    }

    // Bytes to the device behind the pass-through once both its ports are joined.
    bool passingThrough() const { return m_through.load(); }
    void endPassThrough() { m_through = false; }

    // The input and output modes of a receiver port ("CMD", "RTCMv3",
    // "auto", …; "QBF+NMEA", …).
    QByteArray input(const QByteArray& port) const
    {
        std::lock_guard<std::mutex> g(m_lock);
        return copy(m_modes.value(port, kFresh).first);
    }
    QByteArray output(const QByteArray& port) const
    {
        std::lock_guard<std::mutex> g(m_lock);
        return copy(m_modes.value(port, kFresh).second);
    }
    // Whether the port's input takes RTCM 3 corrections to the engine.
    bool takesRtcm3(const QByteArray& port) const
    {
        const QByteArray in = input(port);
        return in.contains("RTCMv3") || in.contains("auto");
    }
    // A stream of QBF blocks or NMEA sentences as last set: the port it
    // goes to (empty: off) and its interval ("sec1", "msec100", "Onchange").
    struct Stream
    {
        QByteArray port, interval;
    };
    Stream stream(const QByteArray& kind, int number) const
    {
        std::lock_guard<std::mutex> g(m_lock);
        const Stream s = m_streams.value(kind + QByteArray::number(number));
        return {copy(s.port), copy(s.interval)};
    }
    // Whether any stream of the kind goes out on the controller's port.
    bool streamsTo(const QByteArray& kind) const
    {
        std::lock_guard<std::mutex> g(m_lock);
        for (auto it = m_streams.cbegin(); it != m_streams.cend(); ++it)
            if (it.key().startsWith(kind) && it->port == m_port)
                return true;
        return false;
    }
    // The antenna's height above the marker as last set (m): positions
    // are the marker's.
    double antennaOffset() const
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_antennaUp;
    }

    QByteArray respond(const QByteArray& line)
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (line.startsWith('#'))
            return controller(line);
        if (line == m_joinDevice)
            m_deviceJoined = true;
        if (line == m_joinController && m_deviceJoined) {
            m_deviceJoined = false;
            m_through = true;
        }
        const QByteArray prompt = m_port + ">";
        if (m_muted.contains(line))
            return {};
        if (m_bare.contains(line))
            return prompt;
        if (m_refused.contains(line))
            return "$R? " + line + ": Invalid command!\r\n" + prompt;
        QByteArray r = "$R: " + line + "\r\n";
        keep(line);
        r += blocks(line);
        const auto it = m_bodies.constFind(line);
        if (it != m_bodies.constEnd())
            r += *it;
        else if (m_report)
            r += settings(line);
        return r + prompt;
    }

private:
    static QByteArray copy(const QByteArray& b) { return QByteArray(b.constData(), b.size()); }

    // The command's name, which the receiver reads whatever its case.
    static QByteArray name(const QByteArray& line) { return line.split(',').first().trimmed().toLower(); }

    // Arguments of a command line: its fields after the command's name.
    static QList<QByteArray> arguments(const QByteArray& line)
    {
        QList<QByteArray> out;
        const QList<QByteArray> f = line.split(',');
        for (qsizetype i = 1; i < f.size(); ++i)
            out.append(f[i].trimmed());
        return out;
    }

    // Under m_lock.
    QByteArray controller(const QByteArray& line) const
    {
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

    // The settings a set command changes. Under m_lock.
    void keep(const QByteArray& line)
    {
        const QList<QByteArray> a = arguments(line);
        const QByteArray command = name(line);
        if (command == "setdatainout" && a.size() >= 3) {
            // An empty mode leaves that direction as it was.
            if (!m_modes.contains(a[0]))
                m_modes[a[0]] = kFresh;
            QPair<QByteArray, QByteArray>& m = m_modes[a[0]];
            if (!a[1].isEmpty())
                m.first = copy(a[1]);
            if (!a[2].isEmpty())
                m.second = copy(a[2]);
        } else if ((command == "setqbfoutput" || command == "setnmeaoutput") && a.size() >= 4) {
            const QByteArray kind = command == "setqbfoutput" ? "QBF" : "NMEA";
            for (const QByteArray& s : a[0].split('+'))
                if (s.startsWith("Stream"))
                    m_streams[kind + s.mid(6)] = {a[1] == "none" ? QByteArray() : copy(a[1]), copy(a[3])};
        } else if (command == "setantennaoffset" && a.size() >= 4) {
            m_antennaUp = a[3].toDouble();
        } else if (command == "setpvtmode" && a.size() >= 2) {
            if (!a[1].isEmpty())
                m_pvtModes = copy(a[1]);
        }
    }

    // The blocks an "exeQBFOnce" line asks for. Under m_lock.
    QByteArray blocks(const QByteArray& line) const
    {
        if (line == "exeQBFOnce, " + m_port + ", ReceiverStatus")
            return qbftest::Block(4014, 24).u4(16, m_upTime).bytes();
        if (line == "exeQBFOnce, " + m_port + ", ReceiverSetup")
            return qbftest::Block(5902, 216).text(156, "3001234").text(176, "PIRELLA-R1").text(196, "4.12.1").bytes();
        if (line == "exeQBFOnce, " + m_port + ", BatteryStatus") {
            constexpr int kEntry = 4;
            qbftest::Block block(4083, 20 + kEntry * int(m_batteries.size()));
            block.u1(14, unsigned(m_batteries.size())).u1(15, kEntry);
            for (int i = 0; i < m_batteries.size(); ++i)
                block.u1(20 + i * kEntry, unsigned(m_batteries[i].first))
                    .u1(21 + i * kEntry, unsigned(m_batteries[i].second));
            return block.bytes();
        }
        return {};
    }

    // The reply line of a get command on a kept setting. Under m_lock.
    QByteArray settings(const QByteArray& line) const
    {
        const QList<QByteArray> a = arguments(line);
        const QByteArray command = name(line);
        if (command == "getdatainout" && !a.isEmpty()) {
            const QPair<QByteArray, QByteArray> m = m_modes.value(a[0], kFresh);
            return "  DataInOut, " + a[0] + ", " + m.first + ", " + m.second + "\r\n";
        }
        if (command == "getpvtmode")
            return "  PVTMode, Rover, " + m_pvtModes + ", auto\r\n";
        if (command == "getreceivercapabilities")
            return "  ReceiverCapabilities, GPSL1CA+GPSL2PY+GPSL2C+GLOL1CA+GLOL2P+GALL1BC+GEOL1, COM1+COM2+COM3+USB1, "
                   "PPP+RTK\r\n";
        return {};
    }

    // A port as the receiver starts: it takes whatever comes, sends nothing.
    inline static const QPair<QByteArray, QByteArray> kFresh{"auto", "none"};

    mutable std::mutex m_lock;
    QSet<QByteArray> m_refused, m_muted, m_bare;
    QByteArray m_port = "COM3";
    QList<QPair<int, int>> m_batteries = {{80, 1}, {255, 5}};
    QMap<QByteArray, QByteArray> m_bodies;
    unsigned m_upTime = 60;
    bool m_controllerSilent = false;
    bool m_deviceJoined = false;
    QByteArray m_joinDevice = "setDataInOut, COM2, DC1, DC2";
    QByteArray m_joinController = "setDataInOut, COM3, DC2, DC1";
    std::atomic<bool> m_through{false};
    bool m_report = false;
    QMap<QByteArray, QPair<QByteArray, QByteArray>> m_modes;
    QMap<QByteArray, Stream> m_streams;
    QByteArray m_pvtModes = "StandAlone";
    double m_antennaUp = 0;
};

} // namespace pirella
