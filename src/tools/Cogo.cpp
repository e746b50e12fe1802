/*
 * Computes distances, zenith angles, traverse end points, side tests and arc measures from survey
 * points. Angles come in and go out in degrees and become radians only for the trigonometry.
 * Traverse3D reduces its slope leg to a plan leg and hands that to Traverse2D. The arc functions
 * at the end share shortTurn, which settles the direction and rejects degenerate arcs, so they
 * agree on both.
 */
#include "tools/Cogo.h"

#include "tools/DblTol.h"
#include "tools/SurveyGeom.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kOffsetTol = 1e-6;
constexpr double kAngleTol = 0.001;

bool usable(double v) { return defined(v) != 0; }

// Signed turn from s to e about c, degrees in (-180, 180], positive
// clockwise; within the angle tolerance of a half circle it is the
// clockwise turn. NOVALUE when the arc has no radius or no turn.
double shortTurn(const Pnt& s, const Pnt& c, const Pnt& e)
{
    const double as = azm(c, s), ae = azm(c, e);
    if (as == NOVALUE || ae == NOVALUE) {
        return NOVALUE;
    }
    const double d = difazm(ae, as);
    // Equal directions leave the arc undefined, so a turn under 0.001 degrees is never taken as a
    // full circle.
    if (d == NOVALUE || DblEqualTol(d, 0.0, kAngleTol)) {
        return NOVALUE;
    }
    // Rounding in the azimuths may put a half circle on either side of 180, so both signs are
    // brought to clockwise: -179.9995 becomes 180.0005.
    if (DblEqualTol(std::fabs(d), 180.0, kAngleTol)) {
        return d < 0.0 ? d + 360.0 : d;
    }
    return d;
}

} // namespace

double CCogo::Inverse2D(const Pnt& a, const Pnt& b, double* azimuth)
{
    const double d = dist(a, b, 1);
    if (d != NOVALUE && azimuth) {
        const double az = azm(a, b);
        if (az != NOVALUE) {
            *azimuth = az;
        }
    }
    return d;
}

int CCogo::Traverse2D(double* e, double* n, double azimuth, double distance)
{
    if (!e || !n || !usable(*e) || !usable(*n) || !usable(azimuth) || !usable(distance)) {
        return 0;
    }
    const double a = azimuth * kDeg;
    const double ne = *e + distance * std::sin(a), nn = *n + distance * std::cos(a);
    if (!std::isfinite(ne) || !std::isfinite(nn)) {
        return 0;
    }
    *e = ne;
    *n = nn;
    return 1;
}

int CCogo::ConvertToVASD(double horizontal, double vertical, double* zenith, double* slope)
{
    if (!zenith || !slope || !usable(horizontal) || !usable(vertical)) {
        return 0;
    }
    // With the horizontal as its first argument atan2 measures from straight up: 3 across and 4 up
    // give slope 5 and zenith 36.87, 4 down gives 143.13.
    const double s = std::hypot(horizontal, vertical);
    *slope = s;
    *zenith = s == 0.0 ? 90.0 : std::atan2(horizontal, vertical) / kDeg;
    return 1;
}

int CCogo::Traverse3D(const Pnt& from, double azimuth, double zenith, double slope, Pnt* to)
{
    if (!to || !usable(from.X) || !usable(from.Y) || !usable(azimuth) || !usable(zenith) || !usable(slope)) {
        return 0;
    }
    const double z = zenith * kDeg;
    double e = from.X, n = from.Y;
    // The sine gives the plan part of the leg; a zenith angle between 180 and 360 makes it
    // negative and moves the point backwards along the azimuth.
    if (!Traverse2D(&e, &n, azimuth, slope * std::sin(z))) {
        return 0;
    }
    // The copy carries over the other fields of the start, and working in a local lets `to` point
    // at `from` itself.
    Pnt end = from;
    end.X = e;
    end.Y = n;
    end.Z = usable(from.Z) ? from.Z + slope * std::cos(z) : NOVALUE;
    *to = end;
    return 1;
}

double CCogo::ComputeVerticalAngle(const Pnt& a, const Pnt& b)
{
    if (!usable(a.X) || !usable(a.Y) || !usable(b.X) || !usable(b.Y))
        return NOVALUE;
    if (!usable(a.Z) || !usable(b.Z))
        return 90.0;
    const double h = std::hypot(b.X - a.X, b.Y - a.Y);
    const double v = b.Z - a.Z;
    if (h == 0.0 && v == 0.0)
        return 90.0;
    return 90.0 - std::atan2(v, h) / kDeg;
}

int CCogo::IsLeft(double ae, double an, double be, double bn, double pe, double pn)
{
    for (double v : {ae, an, be, bn, pe, pn}) {
        if (!usable(v)) {
            return 0;
        }
    }
    // Relative to a, so that coordinates far from the origin keep their digits.
    const double de = be - ae, dn = bn - an;
    const double len = std::hypot(de, dn);
    if (!DblGreaterTol(len, 0.0, 1e-12)) {
        return 0;
    }
    // Offset to the left of a -> b: the cross product over the length.
    const double left = (de * (pn - an) - dn * (pe - ae)) / len;
    // For a line running north from (0, 0) to (0, 10), a point at (-2, 5) gives left = 2, so 1.
    return DblGreaterTol(left, 0.0, kOffsetTol);
}

int crvdir(const Pnt& s, const Pnt& c, const Pnt& e)
{
    const double d = shortTurn(s, c, e);
    if (d == NOVALUE) {
        return 0;
    }
    return d > 0.0 ? 1 : -1;
}

double shrtang(const Pnt& s, const Pnt& c, const Pnt& e)
{
    const double d = shortTurn(s, c, e);
    return d == NOVALUE ? NOVALUE : std::fabs(d);
}

double arc_len(const Pnt& s, const Pnt& c, const Pnt& e)
{
    const double d = shortTurn(s, c, e);
    return d == NOVALUE ? NOVALUE : dist(c, s, 1) * d * kDeg;
}

double arc_longLen(const Pnt& s, const Pnt& c, const Pnt& e)
{
    const double d = shortTurn(s, c, e);
    if (d == NOVALUE) {
        return NOVALUE;
    }
    // The long arc turns the opposite way: a short turn of 90 becomes -270, which at radius 100 is
    // a length of -471.24.
    const double other = d > 0.0 ? d - 360.0 : d + 360.0;
    return dist(c, s, 1) * other * kDeg;
}
