#include "tools/Angles.h"

#include <cmath>
#include <limits>

namespace angles {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

double wrap(double a, Unit u)
{
    if (!std::isfinite(a))
        return kNaN;
    const double full = fullCircle(u);
    // fmod is exact, so many turns cost nothing and lose nothing.
    double r = std::fmod(a, full);
    if (r < 0.0)
        r += full;
    if (r >= full)
        r = 0.0;
    return r + 0.0; // -0.0 + 0.0 is +0.0
}

double wrapSigned(double a, Unit u)
{
    if (!std::isfinite(a))
        return kNaN;
    const double full = fullCircle(u);
    // remainder is exact and already in [-half, half]; going through
    // [0, full) would cost a small negative value its low bits.
    double r = std::remainder(a, full);
    if (r <= -full / 2.0)
        r = full / 2.0;
    return r + 0.0;
}

double diff(double to, double from, Unit u) { return wrapSigned(to - from, u); }

double separation(double a, double b, Unit u) { return std::fabs(diff(a, b, u)); }

double wrapSnapped(double a, double tol, Unit u)
{
    const double r = wrap(a, u);
    return r >= fullCircle(u) - tol ? 0.0 : r;
}

double course(double north, double east) { return wrap(90.0 - std::atan2(north, east) * kDegPerRad); }

double convert(double a, Unit from, Unit to)
{
    if (from == to)
        return a;
    const double deg = from == Unit::Radians ? toDegrees(a) : from == Unit::Gons ? gonsToDegrees(a) : a;
    return to == Unit::Radians ? toRadians(deg) : to == Unit::Gons ? degreesToGons(deg) : deg;
}

} // namespace angles
