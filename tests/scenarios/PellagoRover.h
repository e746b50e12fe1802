#pragma once
// A rover of the Pellago family, a model that gives its position in binary
// logs: its command lines answered as the receiver answers them, its
// corrections taken out of the 0xCC 0x33 frames the controller wraps them
// in (a frame whose CRC fails is dropped, as the receiver drops it), and no
// output but the logs asked for, each at the rate its LOG line gave, until
// UNLOGALL: its position in BESTPOS, its satellites in GSA. The receiver
// applies its antenna's phase-centre offsets itself: BESTPOS is the
// position of the antenna's reference point (the mark of its antenna
// height, the bottom of the mount).

#include <QByteArray>
#include <QDateTime>
#include <QMap>

#include <algorithm>
#include <memory>
#include <mutex>

#include "scenarios/NmeaReceiver.h"
#include "support/PellagoReceiver.h"

namespace scenario {

// The logs the controller asked for and when each last went out.
class PellagoLogs
{
public:
    // "LOG,<message>,ONTIME,<rate>" starts a message ("1HZ", "10S"), UNLOGALL
    // stops every one.
    void heard(const QByteArray& line)
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (line == "UNLOGALL") {
            m_period.clear();
            return;
        }
        const QList<QByteArray> f = line.split(',');
        if (f.size() != 4 || f[0] != "LOG" || f[2] != "ONTIME")
            return;
        bool ok = false;
        const QByteArray rate = f[3];
        if (rate.endsWith("HZ")) {
            const double hz = rate.chopped(2).toDouble(&ok);
            if (ok && hz > 0)
                m_period[f[1]] = qint64(1000.0 / hz);
        } else if (rate.endsWith('S')) {
            const double s = rate.chopped(1).toDouble(&ok);
            if (ok && s > 0)
                m_period[f[1]] = qint64(s * 1000.0);
        }
        m_last.remove(f[1]);
    }
    // Whether the message goes out at t, which then counts as its last.
    bool due(const QByteArray& message, const QDateTime& t)
    {
        std::lock_guard<std::mutex> g(m_lock);
        const auto period = m_period.constFind(message);
        if (period == m_period.constEnd())
            return false;
        const auto last = m_last.constFind(message);
        // Epochs come a little late; a slot is not skipped for it.
        if (last != m_last.constEnd() && last->msecsTo(t) < *period - 50)
            return false;
        m_last[message] = t;
        return true;
    }

private:
    std::mutex m_lock;
    QMap<QByteArray, qint64> m_period; // ms
    QMap<QByteArray, QDateTime> m_last;
};

inline std::unique_ptr<NmeaReceiver> pellagoRover(const TrueFix& mark, double antennaHeight)
{
    struct Rover
    {
        pellago::Receiver receiver;
        pellago::FrameTaker frames;
        PellagoLogs logs;
        qsizetype unwrapped = 0; // frames already given on, on the port's thread
    };
    auto rover = std::make_shared<Rover>();
    rover->receiver.values = {
        {"DEVICE.INFO.SERIAL", "PG1-40217"},      {"DEVICE.INFO.HARDWARE_VER", "V1.20"},
        {"DEVICE.INFO.FIRMWARE_VER", "2.0.14"},   {"GPS.INFO.MODEL", "OEM BOARD 6"},
        {"DEVICE.SYS_MODE", "ROVER"},             {"DEVICE.CUR_DATALINK", "BLUE"},
    };
    const auto answer = [rover](const QByteArray& line) {
        rover->logs.heard(line);
        const QByteArray reply = rover->receiver.respond(line);
        return reply.isEmpty() ? reply : reply + "\r\n";
    };
    const auto position = [rover](const NmeaReceiver::Epoch& e) {
        if (!rover->logs.due("BESTPOSB", e.utc))
            return QByteArray();
        // Position types: narrow-lane fixed and float, code differential, single.
        const std::uint32_t type = e.quality == 4 ? 50 : e.quality == 5 ? 34 : e.quality == 2 ? 17 : 16;
        constexpr float undulation = -33.5f;
        const float age = e.quality == 1 ? 0.0f : std::max(1.0f, float(e.age));
        const qint64 gps = e.gpsMs();
        const float sd = float(e.sd);
        return pellago::bestPos(0, type, e.lat, e.lon, e.height - double(undulation), undulation, 12,
                                int(gps / 604800000), std::uint32_t(gps % 604800000), age, {sd, sd, sd * 1.8f});
    };
    const auto unwrap = [rover](QByteArray& bytes) {
        rover->frames.take(bytes);
        const QList<pellago::FrameTaker::Frame> frames = rover->frames.frames();
        QByteArray corrections;
        for (qsizetype i = rover->unwrapped; i < frames.size(); ++i)
            if (frames[i].crc == pellago::crc32(frames[i].data))
                corrections += frames[i].data;
        rover->unwrapped = frames.size();
        return corrections;
    };
    const auto logged = [rover](const QByteArray& sentence, const QDateTime& t) { return rover->logs.due(sentence, t); };
    return std::make_unique<NmeaReceiver>(mark, antennaHeight, answer, position, unwrap, logged);
}

} // namespace scenario
