#pragma once

#include <QByteArray>
#include <QList>

#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "support/FakeInstrument.h"

// The scanning total station (model 0x10040) as a script: every Ralvex
// request answered under its own transaction number with the return code
// set for its call (0 unless set), or not at all when its call is silent.
// The scan's progress and data file name, the circle readings and the tilt
// are the instrument's state; tests change them while the driver runs, so
// everything is under the lock.
struct ScanInstrument
{
    mutable std::mutex lock;
    std::map<int, int> codes;
    std::set<int> silent;
    QByteArray progress = "0";          // the value of the progress answer
    QByteArray fileName = "\"\\SCANS\\SCAN0001.SDB\""; // as the instrument writes it
    std::deque<double> readings;        // circle readings (degrees) for the next angle reads
    double reading = 10.0;              // after those: this one
    std::deque<double> zeniths;         // zenith angles (degrees) for the next angle reads
    double zenith = 88.0;               // after those: this one
    double tiltMinutes = 0.0;           // both axes
    int progressQueries = 0;

    void SetCode(int call, int rc)
    {
        std::lock_guard<std::mutex> g(lock);
        codes[call] = rc;
    }
    void SetSilent(int call, bool on)
    {
        std::lock_guard<std::mutex> g(lock);
        if (on)
            silent.insert(call);
        else
            silent.erase(call);
    }
    void SetProgress(const QByteArray& value)
    {
        std::lock_guard<std::mutex> g(lock);
        progress = QByteArray(value.constData(), value.size());
    }
    void SetFileName(const QByteArray& value)
    {
        std::lock_guard<std::mutex> g(lock);
        fileName = QByteArray(value.constData(), value.size());
    }
    void SetReadings(std::initializer_list<double> next, double after)
    {
        std::lock_guard<std::mutex> g(lock);
        readings.assign(next.begin(), next.end());
        reading = after;
    }
    void SetZeniths(std::initializer_list<double> next, double after)
    {
        std::lock_guard<std::mutex> g(lock);
        zeniths.assign(next.begin(), next.end());
        zenith = after;
    }
    void SetTilt(double minutes)
    {
        std::lock_guard<std::mutex> g(lock);
        tiltMinutes = minutes;
    }
    int ProgressQueries() const
    {
        std::lock_guard<std::mutex> g(lock);
        return progressQueries;
    }

    static FakeInstrument::Script Script(std::shared_ptr<ScanInstrument> self)
    {
        return [self](const QByteArray& cmd) -> QList<QByteArray> {
            if (!cmd.startsWith("%R1Q,"))
                return {};
            const int call = cmd.mid(5).split(',').first().toInt();
            std::lock_guard<std::mutex> g(self->lock);
            if (self->silent.count(call))
                return {};
            const auto found = self->codes.find(call);
            const int rc = found == self->codes.end() ? 0 : found->second;
            const QByteArray head = "%R1P,0," + QByteArray::number(call) + ":" + QByteArray::number(rc);
            constexpr double rad = M_PI / 180.0;
            switch (call) {
            case 5035: return {"%R1P,0,5035:0,0,3072\r\n"};
            case 6021: return {"%R1P,0,6021:0,0\r\n"};
            case 23816:
                ++self->progressQueries;
                return {head + "," + self->progress + "\r\n"};
            case 23817: return {head + "," + self->fileName + "\r\n"};
            case 2107: {
                double hz = self->reading;
                if (!self->readings.empty()) {
                    hz = self->readings.front();
                    self->readings.pop_front();
                }
                double v = self->zenith;
                if (!self->zeniths.empty()) {
                    v = self->zeniths.front();
                    self->zeniths.pop_front();
                }
                return {head + "," + QByteArray::number(hz * rad, 'f', 12) + "," + QByteArray::number(v * rad, 'f', 12)
                        + "\r\n"};
            }
            case 2003: {
                const QByteArray tilt = QByteArray::number(self->tiltMinutes / 60.0 * rad, 'f', 9);
                return {head + ",0.1,1.5,0,0," + tilt + "," + tilt + ",1\r\n"};
            }
            default: return {ralvexAnswer(cmd, rc)};
            }
        };
    }
};

// The circle value of a set-angle request "%R1Q,2113,2113:<radians>", in
// degrees; NAN for any other line.
inline double CircleSetTo(const QByteArray& line)
{
    if (!line.startsWith("%R1Q,2113,2113:"))
        return NAN;
    return line.mid(15).trimmed().toDouble() * 180.0 / M_PI;
}
