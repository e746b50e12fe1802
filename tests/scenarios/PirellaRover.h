#pragma once
// A rover of the Pirella family on a pseudo-terminal: its command lines
// answered as pirella::Receiver does, reporting its own settings; its
// position only in the "$@" blocks of the stream set to the controller's
// port (PVTGeodetic, PosCovGeodetic, PosCart, ChannelStatus, EndOfPVT at
// the stream's interval), the marker's position below the antenna offset it
// was given, and the correction messages it took in InputLink blocks. NMEA
// goes out only while a stream of it is set to the controller's port (none
// is at power-on), blocks and NMEA only while that port's output modes name
// them, and corrections reach the engine only while that port's
// input takes RTCM 3.

#include <QByteArray>
#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>

#include "scenarios/NmeaReceiver.h"
#include "support/PirellaReceiver.h"
#include "support/QbfBlockBuilder.h"

namespace scenario {

class PirellaRover
{
public:
    // The receiver port the controller is plugged into.
    static constexpr const char* kPort = "COM3";

    PirellaRover()
    {
        m_receiver.reportSettings(true);
    }

    // The controller behind COM1 ends its answers with a line end; the
    // receiver's own end with its prompt.
    QByteArray answer(const QByteArray& line)
    {
        const QByteArray reply = m_receiver.respond(line);
        return line.startsWith('#') && !reply.isEmpty() ? reply + "\r\n" : reply;
    }
    bool sendsNmea() const { return m_receiver.streamsTo("NMEA") && m_receiver.output(kPort).contains("NMEA"); }
    bool takesCorrection()
    {
        if (!m_receiver.takesRtcm3(kPort))
            return false;
        ++m_corrections;
        return true;
    }

    // The blocks due at an epoch of the simulator's ten a second.
    QByteArray blocks(const NmeaReceiver::Epoch& e)
    {
        const int tick = m_ticks++;
        QByteArray out;
        if (!m_receiver.output(kPort).contains("QBF"))
            return out;
        const pirella::Receiver::Stream position = m_receiver.stream("QBF", kPvtStream);
        if (position.port == kPort && tick % tenths(position.interval) == 0)
            out += pvt(e);
        const int taken = m_corrections.load();
        if (m_receiver.stream("QBF", kStatusStream).port == kPort && taken != m_reported) {
            m_reported = taken;
            out += inputLink(e, taken);
        }
        return out;
    }

private:
    static constexpr int kPvtStream = 5, kStatusStream = 6;
    static constexpr double kDoNotUse = -2.0e10;
    static constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

    // A stream's interval in the simulator's epochs (tenths of a second).
    static int tenths(const QByteArray& interval)
    {
        if (interval.startsWith("msec"))
            return std::max(1, interval.mid(4).toInt() / 100);
        if (interval.startsWith("sec"))
            return std::max(1, interval.mid(3).toInt() * 10);
        if (interval.startsWith("min"))
            return std::max(1, interval.mid(3).toInt() * 600);
        return 10;
    }

    static void stamp(qbftest::Block& b, const NmeaReceiver::Epoch& e)
    {
        const qint64 gps = e.gpsMs();
        b.time(std::uint32_t(gps % 604800000), unsigned(gps / 604800000));
    }

    QByteArray pvt(const NmeaReceiver::Epoch& e) const
    {
        // The solution kinds: 1 stand-alone, 2 differential, 4 RTK fixed, 5 RTK float.
        const int mode = e.quality == 4 ? 4 : e.quality == 5 ? 5 : e.quality == 2 ? 2 : 1;
        const double variance = e.sd * e.sd;
        qbftest::Block geodetic(4007, 96);
        stamp(geodetic, e);
        geodetic.u1(14, unsigned(mode))
            .f8(16, e.lat * kRadiansPerDegree)
            .f8(24, e.lon * kRadiansPerDegree)
            .f8(32, e.height - m_receiver.antennaOffset())
            .f4(56, float(kDoNotUse))
            .u1(74, 12)
            .u2(78, e.quality == 1 ? 65535u : unsigned(std::lround(e.age * 100)));
        qbftest::Block covariance(5906, 56);
        stamp(covariance, e);
        covariance.f4(16, float(variance)).f4(20, float(variance)).f4(24, float(variance * 3.24));
        // The simulator knows no base, so it reports no baseline.
        qbftest::Block cartesian(4044, 104);
        stamp(cartesian, e);
        cartesian.f8(40, kDoNotUse).f8(48, kDoNotUse).f8(56, kDoNotUse);
        cartesian.f4(64, float(variance)).f4(68, float(variance)).f4(72, float(variance * 3.24));
        cartesian.u2(88, 140).u2(90, 80).u2(92, 110).u1(98, 12);
        QList<qbftest::Channel> channels;
        int n = 0;
        for (int prn : {2, 5, 7, 9, 13, 15, 18, 20, 24, 26, 28, 30}) {
            channels.append({prn, 30 * n % 360, 1, 20 + 4 * n, 0, 2});
            ++n;
        }
        QByteArray status = qbftest::channelStatus(channels);
        qbftest::Block end(5921, 16);
        stamp(end, e);
        return geodetic.bytes() + covariance.bytes() + cartesian.bytes() + status + end.bytes();
    }

    static QByteArray inputLink(const NmeaReceiver::Epoch& e, int messages)
    {
        // One input: RTCM 3 on the controller's port.
        qbftest::Block b(4090, 16 + 20);
        stamp(b, e);
        b.u1(14, 1).u1(15, 20).u1(16, 3).u1(17, 97).u4(32, std::uint32_t(messages));
        return b;
    }

    pirella::Receiver m_receiver;
    std::atomic<int> m_corrections{0};
    int m_ticks = 0;
    int m_reported = 0;
};

// The simulator on its pseudo-terminal, its antenna antennaHeight above the mark.
inline std::unique_ptr<NmeaReceiver> pirellaRover(const TrueFix& mark, double antennaHeight)
{
    auto rover = std::make_shared<PirellaRover>();
    return std::make_unique<NmeaReceiver>(
        mark, antennaHeight, [rover](const QByteArray& line) { return rover->answer(line); },
        [rover](const NmeaReceiver::Epoch& e) { return rover->blocks(e); },
        NmeaReceiver::Unwrap(), [rover](const QByteArray&, const QDateTime&) { return rover->sendsNmea(); },
        [rover] { return rover->takesCorrection(); });
}

} // namespace scenario
