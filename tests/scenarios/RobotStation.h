#pragma once
// A robotic total station of the Ralvex family on a pseudo-terminal, set up
// in a small world of known points. The prism is held on one point at a time
// (the rodman walks to it and the instrument keeps its lock on the prism);
// every angle and distance the instrument answers is computed from the true
// positions, so every point the program stores has a true position to be
// checked against. The horizontal circle keeps the zero the program sets.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QString>

#include <cmath>

#include "support/FakeInstrument.h"

namespace scenario {

struct TruePoint
{
    double east = 0, north = 0, elev = 0;
};

class RobotStation
{
public:
    // The instrument stands over station with its trunnion axis
    // instrumentHeight above it; the prism is prismHeight above the ground.
    RobotStation(const TruePoint& station, double instrumentHeight, double prismHeight)
        : m_station(station), m_hi(instrumentHeight), m_hr(prismHeight), m_instrument("\n")
    {
        m_instrument.SetScript([this](const QByteArray& cmd) { return answer(cmd); });
        m_instrument.Start();
    }
    QString Path() const { return m_instrument.Path(); }

    void AddPoint(const QString& id, const TruePoint& p)
    {
        QMutexLocker l(&m_lock);
        m_world.insert(id, p);
    }
    // The rodman holds the prism on a known point.
    void HoldPrismOn(const QString& id)
    {
        QMutexLocker l(&m_lock);
        m_target = id;
    }
    // Every distance measured so far (requests that carry one), in order.
    int DistanceCount() const
    {
        QMutexLocker l(&m_lock);
        return m_distances;
    }
    // The link goes down (the rodman walks out of radio range, the cable
    // comes loose): the instrument hears nothing and says nothing until it
    // comes back. Requests sent meanwhile are counted.
    void LoseLink()
    {
        QMutexLocker l(&m_lock);
        m_linkDown = true;
        m_unheard.clear();
    }
    void RestoreLink()
    {
        QMutexLocker l(&m_lock);
        m_linkDown = false;
    }
    // Requests of the call number (any call: -1) sent while the link was down.
    int UnheardRequests(int call = -1) const
    {
        QMutexLocker l(&m_lock);
        if (call >= 0)
            return m_unheard.value(call);
        int n = 0;
        for (int count : m_unheard)
            n += count;
        return n;
    }
    // Requests of the call number heard so far (the wake-up is 111).
    int Requests(int call) const
    {
        QMutexLocker l(&m_lock);
        return m_calls.value(call);
    }

private:
    static constexpr double kTwoPi = 2.0 * M_PI;

    // Circle reading, zenith angle and slope distance to the prism.
    void observe(double* hz, double* v, double* sd) const
    {
        const TruePoint p = m_world.value(m_target);
        const double de = p.east - m_station.east, dn = p.north - m_station.north;
        const double dz = (p.elev + m_hr) - (m_station.elev + m_hi);
        const double hd = std::hypot(de, dn);
        *sd = std::hypot(hd, dz);
        *v = std::atan2(hd, dz);
        const double azimuth = std::atan2(de, dn);
        *hz = std::fmod(std::fmod(azimuth - m_circleZero, kTwoPi) + kTwoPi, kTwoPi);
    }

    QList<QByteArray> answer(const QByteArray& cmd)
    {
        if (!cmd.startsWith("%R1Q,"))
            return {}; // the stop byte sequence and strays get no answer
        const QByteArray head = cmd.mid(5).split(',').first();
        const int call = head.split(':').first().toInt();
        const int colon = cmd.indexOf(':');
        const QByteArray args = colon >= 0 ? cmd.mid(colon + 1).trimmed() : QByteArray();
        QMutexLocker l(&m_lock);
        if (m_linkDown) {
            ++m_unheard[call];
            return {};
        }
        ++m_calls[call];
        double hz = 0, v = 0, sd = 0;
        observe(&hz, &v, &sd);
        const auto num = [](double x, int decimals) { return QByteArray::number(x, 'f', decimals); };
        QByteArray values;
        switch (call) {
        case 5035: values = ",0,3072"; break; // motorised, lock and search
        case 5004: values = ",\"SIM 1201\""; break;
        case 5003: values = ",4711"; break;
        case 5039: values = ",87,0,0,0"; break;
        case 6021: values = ",1"; break; // locked on the prism
        case 2003:
            // Angles, then the compensator: both tilts zero, tilt valid.
            values = "," + num(hz, 10) + "," + num(v, 10) + ",0,0,0.0,0.0,1";
            break;
        case 2107: values = "," + num(hz, 10) + "," + num(v, 10); break;
        case 2108:
        case 2117:
            ++m_distances;
            values = "," + num(hz, 10) + "," + num(v, 10) + "," + num(sd, 5);
            break;
        case 2113: {
            // The circle is set: the present direction reads the value.
            const double to = args.split(',').first().toDouble();
            const TruePoint p = m_world.value(m_target);
            const double azimuth = std::atan2(p.east - m_station.east, p.north - m_station.north);
            m_circleZero = azimuth - to;
            break;
        }
        default: break;
        }
        return {"%R1P,0," + QByteArray::number(call) + ":0" + values + "\r\n"};
    }

    mutable QMutex m_lock;
    TruePoint m_station;
    double m_hi, m_hr;
    QMap<QString, TruePoint> m_world;
    QString m_target;
    double m_circleZero = 0.7; // the circle as the instrument was switched on
    int m_distances = 0;
    bool m_linkDown = false;
    QMap<int, int> m_unheard;
    QMap<int, int> m_calls;
    FakeInstrument m_instrument;
};

} // namespace scenario
