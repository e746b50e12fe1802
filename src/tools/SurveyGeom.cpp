/*
 * Computes plane-survey geometry from points and shots: directions, distances, polar points,
 * intersections, resection and line offsets. Small helpers test values and wrap angles, and the
 * larger routines build on them: resect_twoPnt reduces its shots with hdist and feeds the
 * distances to intersect, while intersect_offx shifts its points with dcalc_trav first. Nothing is
 * kept between calls. Results are worked out in locals and tested before the outputs are written,
 * which is how a failing routine leaves its arguments untouched.
 */
#include "tools/SurveyGeom.h"

#include "tools/Angles.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

constexpr double kDeg = M_PI / 180.0;

// Relative closeness under which two lines count as parallel or two circles
// as touching; coordinates of a job can be large, so the test scales.
constexpr double kRelTol = 1e-12;

// The finite test is needed as well as the sentinel test, because NaN compares unequal to
// everything and would pass as a value.
bool hasValue(double v) { return std::isfinite(v) && v != NOVALUE; }

bool allFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

void setPlan(Pnt& p, double e, double n)
{
    p.SetX(e);
    p.SetY(n);
    p.SetZ(NOVALUE);
    p.SetDefined(1);
}

// East goes first into atan2, so the angle starts at north and grows clockwise: de = 1, dn = 0
// gives 90, and de = -1, dn = 0 gives -90, wrapped to 270.
double azimuthOf(double de, double dn) { return normang(std::atan2(de, dn) / kDeg); }

} // namespace

int defined(double v) { return hasValue(v) ? 1 : 0; }

int crds_xyDefined(const Pnt& p) { return hasValue(p.GetX()) && hasValue(p.GetY()) ? 1 : 0; }

double normang(double a)
{
    if (!hasValue(a))
        return NOVALUE;
    return angles::wrap360(a);
}

double rvrs_azm(double a)
{
    if (!hasValue(a))
        return NOVALUE;
    return normang(a + 180.0);
}

double difazm(double a, double b)
{
    if (!hasValue(a) || !hasValue(b))
        return NOVALUE;
    return angles::diff(a, b);
}

double azm(const Pnt& a, const Pnt& b)
{
    if (!crds_xyDefined(a) || !crds_xyDefined(b))
        return NOVALUE;
    const double de = b.GetX() - a.GetX();
    const double dn = b.GetY() - a.GetY();
    // atan2(0, 0) would return 0 and pass for due north, so coincident points are refused here.
    // Differences that overflow are refused too.
    if ((de == 0.0 && dn == 0.0) || !allFinite({de, dn}))
        return NOVALUE;
    return azimuthOf(de, dn);
}

double dist(const Pnt& a, const Pnt& b, int flag)
{
    if (!crds_xyDefined(a) || !crds_xyDefined(b))
        return NOVALUE;
    double d = std::hypot(b.GetX() - a.GetX(), b.GetY() - a.GetY());
    if (flag == 2 && hasValue(a.GetZ()) && hasValue(b.GetZ()))
        d = std::hypot(d, b.GetZ() - a.GetZ());
    return std::isfinite(d) ? d : NOVALUE;
}

double hdist(const Shot& s)
{
    if (!hasValue(s.GetSD()) || !hasValue(s.GetZA()))
        return NOVALUE;
    // The sine is negative for zeniths above 180, hence fabs: SD 100 at zenith 300 gives 86.6, the
    // same as at zenith 60. vdist needs no such step, since the cosine is 0.5 at both.
    return std::fabs(s.GetSD() * std::sin(s.GetZA() * kDeg));
}

double vdist(const Shot& s)
{
    if (!hasValue(s.GetSD()) || !hasValue(s.GetZA()))
        return NOVALUE;
    return s.GetSD() * std::cos(s.GetZA() * kDeg);
}

int dcalc_trav(const Pnt& from, double azimuth, double hd, Pnt& out, int keepElevation)
{
    if (!crds_xyDefined(from) || !hasValue(azimuth) || !hasValue(hd))
        return 0;
    const double e = from.GetX() + hd * std::sin(azimuth * kDeg);
    const double n = from.GetY() + hd * std::cos(azimuth * kDeg);
    if (!std::isfinite(e) || !std::isfinite(n))
        return 0;
    // Both coordinates are already in locals, so out may be the same object as from.
    if (!keepElevation)
        out.SetZ(from.GetZ());
    out.SetX(e);
    out.SetY(n);
    out.SetDefined(1);
    return 1;
}

int trav(const Pnt& from, double azimuth, double hd, Pnt& out)
{
    return dcalc_trav(from, azimuth, hd, out, 0);
}

int intersect(const Pnt& p1, const Pnt& p2, int mode, Pnt& r1, Pnt& r2, double a, double b)
{
    if (!crds_xyDefined(p1) || !crds_xyDefined(p2) || !hasValue(a) || !hasValue(b))
        return 0;
    const double x1 = p1.GetX(), y1 = p1.GetY(), x2 = p2.GetX(), y2 = p2.GetY();
    const double dx = x2 - x1, dy = y2 - y1;

    if (mode == 1) {
        // Directions as unit vectors (east, north).
        const double u1 = std::sin(a * kDeg), v1 = std::cos(a * kDeg);
        const double u2 = std::sin(b * kDeg), v2 = std::cos(b * kDeg);
        // This equals sin(b - a), so the limit below tests the angle between the lines whatever
        // the size of the coordinates. Opposite directions count as parallel too.
        const double det = u1 * (-v2) - v1 * (-u2); // of [d1, -d2]
        if (std::fabs(det) <= 1e-12)
            return 0;
        // Cramer's rule for the signed distance t along the first line. From (0, 0) at azimuth 90
        // towards the line through (10, -5) at azimuth 0, det is -1 and t is 10, so the lines
        // cross at (10, 0).
        const double t = (dx * (-v2) - dy * (-u2)) / det;
        const double e = x1 + t * u1, n = y1 + t * v1;
        if (!std::isfinite(e) || !std::isfinite(n))
            return 0;
        setPlan(r1, e, n);
        setPlan(r2, e, n);
        return 1;
    }

    if (mode == 2) {
        if (b < 0.0)
            return 0;
        const double u = std::sin(a * kDeg), v = std::cos(a * kDeg);
        // Foot of the centre on the line, and the centre's distance from it.
        const double tFoot = dx * u + dy * v;
        // Positive when the centre lies right of the direction. With p1 at (0, 0), azimuth 0,
        // centre (3, 10) and radius 5, tFoot is 10, off is 3 and h2 is 16, so the solutions lie 6
        // and 14 along the line.
        const double off = dx * v - dy * u;
        const double scale = std::max({std::fabs(off), b, 1.0});
        const double h2 = b * b - off * off;
        if (h2 < -kRelTol * scale * scale * 8)
            return 0;
        if (!allFinite({tFoot, off, h2}))
            return 0;
        // Near tangency rounding can push h2 slightly below zero, so this branch must come before
        // the square root. It also merges two almost equal solutions into one at the foot.
        if (std::fabs(std::fabs(off) - b) <= kRelTol * scale * 8 || h2 <= 0.0) {
            setPlan(r1, x1 + tFoot * u, y1 + tFoot * v);
            r2 = r1;
            return 1;
        }
        const double h = std::sqrt(h2);
        const double e1 = x1 + (tFoot - h) * u, n1 = y1 + (tFoot - h) * v;
        const double e2 = x1 + (tFoot + h) * u, n2 = y1 + (tFoot + h) * v;
        if (!allFinite({e1, n1, e2, n2}))
            return 0;
        setPlan(r1, e1, n1);
        setPlan(r2, e2, n2);
        return 2;
    }

    if (mode == 3) {
        if (a < 0.0 || b < 0.0)
            return 0;
        const double d = std::hypot(dx, dy);
        if (d == 0.0)
            return 0;
        const double scale = std::max({d, a, b});
        const double tol = kRelTol * scale * 8;
        // A triangle with sides d, a and b must exist: beyond a + b the circles are apart, and
        // below |a - b| one lies inside the other.
        if (d > a + b + tol || d < std::fabs(a - b) - tol)
            return 0;
        // Distance from p1 to the chord along p1 -> p2, and the half chord.
        const double along = (d * d + a * a - b * b) / (2.0 * d);
        // With radii 3 and 4 and centres 5 apart, along is 1.8 and h2 is 5.76, so the half chord
        // is 2.4. For p1 (0, 0) and p2 (5, 0) that gives r1 = (1.8, -2.4) and r2 = (1.8, 2.4).
        double h2 = a * a - along * along;
        const double ux = dx / d, uy = dy / d;
        const double fx = x1 + along * ux, fy = y1 + along * uy;
        if (!allFinite({d, along, h2, fx, fy}))
            return 0;
        // h2 is a squared length, so the tolerance is multiplied by scale once more.
        if (h2 <= (tol * scale) || d >= a + b || d <= std::fabs(a - b)) {
            setPlan(r1, fx, fy);
            r2 = r1;
            return 1;
        }
        const double h = std::sqrt(h2);
        // Right of p1 -> p2 in the east-north plane is (uy, -ux).
        if (!allFinite({fx + h * uy, fy - h * ux, fx - h * uy, fy + h * ux}))
            return 0;
        setPlan(r1, fx + h * uy, fy - h * ux);
        setPlan(r2, fx - h * uy, fy + h * ux);
        return 2;
    }
    return 0;
}

int tscalc_zenithAndSlopeFromHV(double* slope, double* zenith, double h, double v)
{
    if (!hasValue(h) || !hasValue(v) || h < 0.0 || (h == 0.0 && v == 0.0))
        return 0;
    const double s = std::hypot(h, v);
    // The horizontal part goes first, so the angle is measured from straight up: h = 3, v = 4
    // gives slope 5 and zenith 36.87.
    const double z = std::atan2(h, v) / kDeg;
    if (slope)
        *slope = s;
    if (zenith)
        *zenith = z;
    return 1;
}

int resect_twoPnt(Pnt& result, double* orientation, double* angleResidual, double* axisElev1,
                  double* axisElev2, const Shot& s1In, const Shot& s2In, const Pnt& p1, const Pnt& p2,
                  int withElevation, int reduceFace)
{
    Shot s1 = s1In, s2 = s2In;
    if (!s1.HasAngles() || !s2.HasAngles() || !hasValue(s1.GetHA()) || !hasValue(s2.GetHA()))
        return 0;
    if (reduceFace) {
        for (Shot* s : {&s1, &s2}) {
            // Only the circle reading is turned. The zenith can stay, because hdist and vdist give
            // the same values on both faces.
            if (s->GetZA() > 180.0)
                s->SetHA(rvrs_azm(s->GetHA()));
        }
    }
    const double d1 = hdist(s1), d2 = hdist(s2);
    if (!hasValue(d1) || !hasValue(d2) || !crds_xyDefined(p1) || !crds_xyDefined(p2))
        return 0;
    const double base = dist(p1, p2, 1);
    if (!(base > 0.0))
        return 0;

    // Observed clockwise angle from the sight to p1 to the sight to p2.
    const double observed = normang(s2.GetHA() - s1.GetHA());
    double e = 0.0, n = 0.0, residual = 0.0;
    int code = 1;
    Pnt c1, c2;
    // The two candidates mirror each other across the line p1 to p2, so an angle of 90 at one is
    // 270 at the other. That is what lets the observed angle choose between them.
    const int count = intersect(p1, p2, 3, c1, c2, d1, d2);
    if (count > 0) {
        auto misfit = [&](const Pnt& c, double* diff) {
            const double az1 = azm(c, p1), az2 = azm(c, p2);
            // A candidate lying on a known point has no azimuth to it. The 360 ranks it behind a
            // real misfit, which cannot exceed 180.
            if (!hasValue(az1) || !hasValue(az2))
                return 360.0;
            *diff = difazm(observed, normang(az2 - az1));
            return std::fabs(*diff);
        };
        double r1 = 0.0, r2 = 0.0;
        const bool first = misfit(c1, &r1) <= misfit(c2, &r2);
        const Pnt& c = first ? c1 : c2;
        e = c.GetX();
        n = c.GetY();
        residual = first ? r1 : r2;
    } else {
        // The circles miss: take a point on the line through p1 and p2.
        code = 2;
        const double ux = (p2.GetX() - p1.GetX()) / base, uy = (p2.GetY() - p1.GetY()) / base;
        // Midway between where the two circles cross that line nearest
        // each other.
        double t;
        // t is measured from p1 towards p2. For a spacing of 10, distances 4 and 5 leave a gap
        // from 4 to 5 and t = 4.5; distances 20 and 5 give crossings at 20 and 15 and t = 17.5;
        // distances 5 and 20 give -5 and -10 and t = -7.5.
        if (d1 + d2 < base)
            t = (d1 + base - d2) / 2.0;
        else if (d1 > d2)
            t = (d1 + base + d2) / 2.0;
        else
            t = (base - d2 - d1) / 2.0;
        e = p1.GetX() + t * ux;
        n = p1.GetY() + t * uy;
        Pnt c("", e, n, NOVALUE);
        const double az1 = azm(c, p1), az2 = azm(c, p2);
        residual = (hasValue(az1) && hasValue(az2)) ? difazm(observed, normang(az2 - az1)) : NOVALUE;
    }

    if (!allFinite({e, n}))
        return 0;
    Pnt station("", e, n, NOVALUE);
    auto axis = [&](const Shot& s, const Pnt& p) {
        if (!hasValue(p.GetZ()))
            return NOVALUE;
        // A missing target height counts as zero, so the point's elevation is then taken as the
        // height sighted.
        const double th = hasValue(s.GetTH()) ? s.GetTH() : 0.0;
        return p.GetZ() + th - vdist(s);
    };
    const double z1 = axis(s1, p1), z2 = axis(s2, p2);

    result.SetX(e);
    result.SetY(n);
    result.SetDefined(1);
    if (withElevation) {
        if (hasValue(z1) && hasValue(z2))
            result.SetZ((z1 + z2) / 2.0);
        else
            result.SetZ(hasValue(z1) ? z1 : z2);
    }
    if (orientation) {
        // s1 is the local copy, so the correction refers to the reading after any face reduction.
        const double az = azm(station, p1);
        *orientation = hasValue(az) ? normang(az - s1.GetHA()) : NOVALUE;
    }
    if (angleResidual)
        *angleResidual = residual;
    if (axisElev1)
        *axisElev1 = z1;
    if (axisElev2)
        *axisElev2 = z2;
    return code;
}

int intersect_offx(Pnt& result, const Pnt& p1, double direction1, double offset1, const Pnt& p2, double direction2,
                   double offset2)
{
    if (!hasValue(offset1) || !hasValue(offset2) || !hasValue(direction1) || !hasValue(direction2))
        return 0;
    Pnt a = p1, b = p2;
    // Adding 90 points to the right of the direction, so a negative offset moves the point left:
    // direction 0 with offset 2 shifts it 2 east.
    if (!dcalc_trav(p1, direction1 + 90.0, offset1, a, 1) || !dcalc_trav(p2, direction2 + 90.0, offset2, b, 1))
        return 0;
    // Working on a copy keeps result unchanged when the lines turn out parallel.
    Pnt crossing = result, unused;
    if (!intersect(a, b, 1, crossing, unused, direction1, direction2))
        return 0;
    result.SetX(crossing.GetX());
    result.SetY(crossing.GetY());
    result.SetZ(NOVALUE);
    return 1;
}

int stacalc_lineDistOff(const Pnt& a, const Pnt& b, const Pnt& p, double* along, double* offset)
{
    if (!crds_xyDefined(a) || !crds_xyDefined(b) || !crds_xyDefined(p))
        return 0;
    const double dx = b.GetX() - a.GetX(), dy = b.GetY() - a.GetY();
    const double len = std::hypot(dx, dy);
    if (len == 0.0)
        return 0;
    const double ux = dx / len, uy = dy / len;
    const double px = p.GetX() - a.GetX(), py = p.GetY() - a.GetY();
    const double al = px * ux + py * uy;
    // For a (0, 0), b (10, 0) and p (4, -3), along is 4 and offset is 3, south being right of an
    // eastward line. Neither is limited to the segment, so along may be negative or exceed its
    // length.
    const double off = px * uy - py * ux; // right of a -> b is (uy, -ux)
    if (!allFinite({len, al, off}))
        return 0;
    if (along)
        *along = al;
    if (offset)
        *offset = off;
    return 1;
}
