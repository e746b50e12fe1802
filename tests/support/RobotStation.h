#pragma once
// A robotic total station of the Ralvex family on a pseudo-terminal, set up
// in a small world of known points. The prism is held on one point at a time
// (the rodman walks to it and the instrument keeps its lock on the prism
// until the program switches the lock off, and finds it again at a lock-in
// or a search);
// every angle and distance the instrument answers is computed from the true
// positions, so every point the program stores has a true position to be
// checked against. The horizontal circle keeps the zero the program sets.
//
// With a laser world the instrument measures reflectorless instead: it
// answers turns by moving its aim and a distance by casting the laser ray
// from its trunnion axis onto a sloped floor or a level ceiling of the room.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QWaitCondition>

#include <cmath>
#include <functional>
#include <optional>

#include "support/FakeInstrument.h"

namespace scenario {

struct TruePoint
{
    double east = 0, north = 0, elev = 0;
};

// The room the laser dot lands in: a floor plane through floorElev below the
// station's plan position, rising by the slopes per unit east and north, a
// level ceiling (none when hasCeiling is false) and a vertical wall through
// (wallEast, wallNorth) running on wallAzimuth degrees (none unless hasWall).
struct LaserWorld
{
    double floorElev = 0, slopeEast = 0, slopeNorth = 0;
    bool hasCeiling = false;
    double ceilingElev = 0;
    bool hasWall = false;
    double wallEast = 0, wallNorth = 0, wallAzimuth = 0;
};

// A turn the instrument was sent, in degrees.
struct Aim
{
    double circle = 0, zenith = 0;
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
    // A distance held back is let go, or the instrument's thread would wait
    // for it for ever.
    ~RobotStation() { HoldDistances(false); }
    RobotStation(const RobotStation&) = delete;
    RobotStation& operator=(const RobotStation&) = delete;
    QString Path() const { return m_instrument.Path(); }
    // An instrument of another kind in the same world: the overlay's answer
    // to a request, where it gives one, goes out in place of the world's.
    using Overlay = std::function<std::optional<QList<QByteArray>>(const QByteArray& command)>;
    void SetOverlay(Overlay overlay)
    {
        QMutexLocker l(&m_lock);
        m_overlay = std::move(overlay);
    }
    FakeInstrument& Instrument() { return m_instrument; }

    void AddPoint(const QString& id, const TruePoint& p)
    {
        QMutexLocker l(&m_lock);
        m_world.insert(id, p);
    }
    // The instrument carried to another station and set up there, its
    // trunnion axis instrumentHeight above it (a traverse moving forward).
    void SetUpOn(const TruePoint& station, double instrumentHeight)
    {
        QMutexLocker l(&m_lock);
        m_station = station;
        m_hi = instrumentHeight;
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
    // Reflectorless from now on, aiming where it is turned.
    void SetLaserWorld(const LaserWorld& world, const Aim& start = Aim{0.0, 100.0})
    {
        QMutexLocker l(&m_lock);
        m_laser = true;
        m_room = world;
        m_aim = start;
    }
    // Back to the prism: the rodman's pole is measured again.
    void LeaveLaserWorld()
    {
        QMutexLocker l(&m_lock);
        m_laser = false;
    }
    // The instrument tells it has a laser pointer (and can lay out with it)
    // while it still measures to the prism; a laser world implies it.
    void OfferLaserPointer(bool on)
    {
        QMutexLocker l(&m_lock);
        m_laserPointer = on;
    }
    // The instrument takes its time: a distance request is heard (counted by
    // DistancesAsked) and answered only once the hold ends, so what the
    // program shows while it measures stays on the screen meanwhile.
    void HoldDistances(bool hold)
    {
        QMutexLocker l(&m_lock);
        m_holdDistances = hold;
        if (!hold)
            m_released.wakeAll();
    }
    int DistancesAsked() const
    {
        QMutexLocker l(&m_lock);
        return m_asked;
    }
    // The distance requests go unanswered (the instrument falls silent).
    void SetSilent(bool silent)
    {
        QMutexLocker l(&m_lock);
        m_silent = silent;
    }
    // Turns are refused with the return code (0: carried out).
    void RefuseTurns(int returnCode)
    {
        QMutexLocker l(&m_lock);
        m_refuseTurns = returnCode;
    }
    // A copy of its own, made under the lock: the instrument's thread goes on
    // appending to the list.
    QList<Aim> Turns() const
    {
        QMutexLocker l(&m_lock);
        QList<Aim> out;
        out.reserve(m_turns.size());
        for (const Aim& a : m_turns)
            out.append(a);
        return out;
    }
    // Where the laser dot lands for the current aim (false: nowhere).
    bool Dot(TruePoint* dot) const
    {
        QMutexLocker l(&m_lock);
        double sd = 0;
        if (!cast(&sd))
            return false;
        const double az = (m_aim.circle * M_PI / 180.0) + m_circleZero, v = m_aim.zenith * M_PI / 180.0;
        dot->east = m_station.east + sd * std::sin(v) * std::sin(az);
        dot->north = m_station.north + sd * std::sin(v) * std::cos(az);
        dot->elev = m_station.elev + m_hi + sd * std::cos(v);
        return true;
    }
    // The circle's zero as an azimuth in degrees (orientation correction).
    double CircleZeroDegrees() const
    {
        QMutexLocker l(&m_lock);
        return m_circleZero * 180.0 / M_PI;
    }

    // Requests of the call number heard so far (the wake-up is 111).
    int Requests(int call) const
    {
        QMutexLocker l(&m_lock);
        return m_calls.value(call);
    }

private:
    static constexpr double kTwoPi = 2.0 * M_PI;

    // The slope distance along the aim to the first surface hit.
    bool cast(double* sd) const
    {
        const double az = (m_aim.circle * M_PI / 180.0) + m_circleZero, v = m_aim.zenith * M_PI / 180.0;
        const double up = std::cos(v), across = std::sin(v);
        const double axis = m_station.elev + m_hi;
        double best = -1;
        const double floorRate = up - across * (m_room.slopeEast * std::sin(az) + m_room.slopeNorth * std::cos(az));
        if (std::fabs(floorRate) > 1e-12) {
            const double s = (m_room.floorElev - axis) / floorRate;
            if (s > 0)
                best = s;
        }
        if (m_room.hasCeiling && std::fabs(up) > 1e-12) {
            const double s = (m_room.ceilingElev - axis) / up;
            if (s > 0 && (best < 0 || s < best))
                best = s;
        }
        if (m_room.hasWall) {
            // The wall's normal in plan; the ray meets it where the offsets agree.
            const double w = m_room.wallAzimuth * M_PI / 180.0;
            const double ne = std::cos(w), nn = -std::sin(w);
            const double rate = across * (ne * std::sin(az) + nn * std::cos(az));
            if (std::fabs(rate) > 1e-12) {
                const double s = (ne * (m_room.wallEast - m_station.east) + nn * (m_room.wallNorth - m_station.north))
                                 / rate;
                if (s > 0 && (best < 0 || s < best))
                    best = s;
            }
        }
        if (best < 0)
            return false;
        *sd = best;
        return true;
    }

    // Circle reading, zenith angle and slope distance to the prism.
    void observe(double* hz, double* v, double* sd) const
    {
        if (m_laser) {
            *hz = m_aim.circle * M_PI / 180.0;
            *v = m_aim.zenith * M_PI / 180.0;
            if (!cast(sd))
                *sd = -1;
            return;
        }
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
        Overlay overlay;
        {
            QMutexLocker l(&m_lock);
            if (m_linkDown) {
                ++m_unheard[call];
                return {};
            }
            overlay = m_overlay;
        }
        // Outside the lock: the overlay may ask the world in turn.
        if (overlay)
            if (std::optional<QList<QByteArray>> own = overlay(cmd))
                return *own;
        QMutexLocker l(&m_lock);
        ++m_calls[call];
        double hz = 0, v = 0, sd = 0;
        observe(&hz, &v, &sd);
        const auto num = [](double x, int decimals) { return QByteArray::number(x, 'f', decimals); };
        QByteArray values;
        switch (call) {
        // Motorised, lock and search; the laser pointer with a laser world.
        case 5035: values = m_laser || m_laserPointer ? ",0,3584" : ",0,3072"; break;
        case 5004: values = ",\"SIM 1201\""; break;
        case 5003: values = ",4711"; break;
        case 5039: values = ",87,0,0,0"; break;
        // Locked on the prism until the lock is switched off; a lock-in or a
        // search finds it again.
        case 6021: values = m_locked ? ",1" : ",0"; break;
        case 18007: m_locked = args.startsWith('1') ? m_locked : false; break;
        case 9013:
        case 9029:
        case 9110:
        case 9051:
        case 9112:
        case 9052: m_locked = true; break;
        case 2003:
            // Angles, then the compensator: both tilts zero, tilt valid.
            values = "," + num(hz, 10) + "," + num(v, 10) + ",0,0,0.0,0.0,1";
            break;
        case 2107: values = "," + num(hz, 10) + "," + num(v, 10); break;
        case 2108:
        case 2117:
            ++m_asked;
            while (m_holdDistances)
                m_released.wait(&m_lock);
            if (m_silent)
                return {};
            ++m_distances;
            if (sd < 0) // the laser hit nothing it could measure
                return {"%R1P,0," + QByteArray::number(call) + ":1285," + num(hz, 10) + "," + num(v, 10) + ",0\r\n"};
            values = "," + num(hz, 10) + "," + num(v, 10) + "," + num(sd, 5);
            break;
        case 9027: {
            if (m_refuseTurns)
                return {"%R1P,0,9027:" + QByteArray::number(m_refuseTurns) + "\r\n"};
            const QList<QByteArray> a = args.split(',');
            if (a.size() >= 2) {
                m_aim.circle = a[0].toDouble() * 180.0 / M_PI;
                m_aim.zenith = a[1].toDouble() * 180.0 / M_PI;
                m_turns.append(m_aim);
            }
            break;
        }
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
    Overlay m_overlay;
    TruePoint m_station;
    double m_hi, m_hr;
    QMap<QString, TruePoint> m_world;
    QString m_target;
    double m_circleZero = 0.7; // the circle as the instrument was switched on
    int m_distances = 0;
    int m_asked = 0;
    bool m_holdDistances = false;
    QWaitCondition m_released;
    bool m_linkDown = false;
    bool m_laser = false, m_silent = false, m_laserPointer = false;
    int m_refuseTurns = 0;
    bool m_locked = true;
    LaserWorld m_room;
    Aim m_aim;
    QList<Aim> m_turns;
    QMap<int, int> m_unheard;
    QMap<int, int> m_calls;
    FakeInstrument m_instrument;
};

} // namespace scenario
