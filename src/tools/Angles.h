#pragma once

#include <numbers>

// Angles brought onto the circle, differences of directions, and units.
//
// Every routine takes any finite value, however many turns it holds, and
// gives NaN for NaN or inf; none loops. -0.0 comes back as +0.0, so that a
// wrapped zero never prints as "-0". NOVALUE is an ordinary number here:
// callers that carry it use normang/difazm of tools/SurveyGeom.h.
namespace angles {

enum class Unit { Degrees, Radians, Gons };

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;
inline constexpr double kRadPerDeg = std::numbers::pi / 180.0;
inline constexpr double kDegPerRad = 180.0 / std::numbers::pi;

// 360, 2 pi or 400.
constexpr double fullCircle(Unit u)
{
    return u == Unit::Radians ? kTwoPi : u == Unit::Gons ? 400.0 : 360.0;
}

// a in [0, full circle). A value a hair below zero, whose sum with the
// circle rounds to the circle itself, gives 0.
double wrap(double a, Unit u = Unit::Degrees);
// a in (-half circle, half circle]; exactly -half gives +half.
double wrapSigned(double a, Unit u = Unit::Degrees);
// The turn from direction `from` to direction `to`, in (-half, half]:
// positive clockwise for azimuths.
double diff(double to, double from, Unit u = Unit::Degrees);
// The angle between two directions, in [0, half circle].
double separation(double a, double b, Unit u = Unit::Degrees);

// a in [0, full circle), where a value within `tol` below the full circle
// also reads as 0: for results of a fit or a unit conversion, where a
// rounding error under zero must not come out as a whole turn.
double wrapSnapped(double a, double tol, Unit u = Unit::Degrees);

// `a` one full circle up when it lies below `from`: the end of a sweep that
// runs upward from `from`, for two directions on the same circle. One turn
// at most, so an end already more than a turn below stays below.
constexpr double unwrapFrom(double a, double from, Unit u = Unit::Degrees)
{
    return a < from ? a + fullCircle(u) : a;
}
// The same, where an end equal to `from` means the whole circle.
constexpr double unwrapPast(double a, double from, Unit u = Unit::Degrees)
{
    return a <= from ? a + fullCircle(u) : a;
}

// The course of a velocity given by its north and east parts: degrees
// clockwise from north in [0, 360). Standing still gives 90 (270 with an
// east part of -0), as atan2 has it; NaN for a NaN part.
double course(double north, double east);

inline double wrap360(double deg) { return wrap(deg, Unit::Degrees); }
inline double wrap180(double deg) { return wrapSigned(deg, Unit::Degrees); }
inline double wrap2Pi(double rad) { return wrap(rad, Unit::Radians); }

// Conversion between units; turns are kept, nothing is wrapped.
double convert(double a, Unit from, Unit to);
constexpr double toRadians(double deg) { return deg * kRadPerDeg; }
constexpr double toDegrees(double rad) { return rad * kDegPerRad; }
// Through the whole circles, so that whole degrees and gons stay exact.
constexpr double gonsToDegrees(double gon) { return gon * 360.0 / 400.0; }
constexpr double degreesToGons(double deg) { return deg * 400.0 / 360.0; }

} // namespace angles
