#include "tools/StaCalc.h"

#include "tools/Angles.h"
#include "tools/SurveyGeom.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using angles::kTwoPi;
using angles::wrap2Pi;

// Allowance at the ends of an element, so that a point computed at the end
// station is found again.
constexpr double kEndTol = 1e-9;

bool hasXY(const Pnt& p) { return crds_xyDefined(p) != 0; }

// Azimuth in radians [0, 2 pi) of the vector (de, dn).
double azRad(double de, double dn) { return wrap2Pi(std::atan2(de, dn)); }

double interpZ(const StaCalc& c, double distance)
{
    if (!c.start.HasZ() || !c.end.HasZ() || c.length <= 0.0) {
        return NOVALUE;
    }
    return c.start.Z + (distance / c.length) * (c.end.Z - c.start.Z);
}

// Signed turn of s -> m -> e: positive left (counter-clockwise), relative to
// the size of the legs so that the collinear test does not depend on scale.
double turnOf(const Pnt& s, const Pnt& m, const Pnt& e, double* scale)
{
    const double ax = m.X - s.X, ay = m.Y - s.Y;
    const double bx = e.X - m.X, by = e.Y - m.Y;
    *scale = std::hypot(ax, ay) * std::hypot(bx, by);
    return ax * by - ay * bx;
}

int initArc(StaCalc& c, const Pnt& s, const Pnt& centre, const Pnt& e, int clockwise)
{
    const double r = std::hypot(s.X - centre.X, s.Y - centre.Y);
    const double re = std::hypot(e.X - centre.X, e.Y - centre.Y);
    if (!(r > 0.0) || !(re > 0.0)) {
        return 0;
    }
    const double a0 = azRad(s.X - centre.X, s.Y - centre.Y);
    const double a1 = azRad(e.X - centre.X, e.Y - centre.Y);
    const double sweep = clockwise ? wrap2Pi(a1 - a0) : wrap2Pi(a0 - a1);
    if (!(sweep * r > kEndTol)) {
        return 0;
    }
    c.start = s;
    c.end = e;
    c.centre = centre;
    c.centre.Z = NOVALUE;
    c.clockwise = clockwise ? 1 : 0;
    c.radius = r;
    c.startAz = a0;
    c.sweep = sweep;
    c.length = r * sweep;
    return 1;
}

} // namespace

int stacalc_initWithPnts(StaCalc& c, int kind, const Pnt& a, const Pnt& b, const Pnt* third, int rot)
{
    StaCalc n;
    if (!hasXY(a) || !hasXY(b)) {
        c = n;
        return 0;
    }
    int ok = 0;
    switch (kind) {
    case 0: {
        const double len = std::hypot(b.X - a.X, b.Y - a.Y);
        if (len > 0.0) {
            n.start = a;
            n.end = b;
            n.startAz = azRad(b.X - a.X, b.Y - a.Y);
            n.length = len;
            ok = 1;
        }
        break;
    }
    case 1:
        ok = third && hasXY(*third) && (rot == 1 || rot == 2) && initArc(n, a, b, *third, rot == 1);
        break;
    case 2: {
        Pnt centre;
        if (third && duz3ptc_calc3PntCurve(0, a, b, *third, centre)) {
            double scale = 0.0;
            ok = initArc(n, a, centre, *third, turnOf(a, b, *third, &scale) < 0.0);
        }
        break;
    }
    default:
        break;
    }
    if (ok) {
        n.kind = kind;
    }
    c = ok ? n : StaCalc();
    return ok;
}

void stacalc_initPrevNext(StaCalc& c, const Pnt* prev, const Pnt* next)
{
    c.hasPrev = prev && hasXY(*prev);
    c.hasNext = next && hasXY(*next) && !cogoCalc_samePnts(*next, c.end);
    if (c.hasPrev) {
        c.prev = *prev;
    }
    if (c.hasNext) {
        c.next = *next;
    }
}

int stacalc_staoff(const StaCalc& c, double e, double n, double* distance, double* offset)
{
    if (c.kind < 0 || !std::isfinite(e) || !std::isfinite(n) || e == NOVALUE || n == NOVALUE) {
        return 0;
    }
    double d = 0.0, o = 0.0;
    if (c.kind == 0) {
        const double ue = std::sin(c.startAz), un = std::cos(c.startAz);
        const double pe = e - c.start.X, pn = n - c.start.Y;
        d = pe * ue + pn * un;
        o = pe * un - pn * ue;
        const double tol = kEndTol * std::max(1.0, c.length);
        if (d < -tol) {
            return 0;
        }
        if (d > c.length + tol) {
            // Outside a corner: neither line's perpendicular reaches the
            // point, so the line that ends at the corner takes it.
            if (!c.hasNext) {
                return 0;
            }
            const double ne = c.next.X - c.end.X, nn = c.next.Y - c.end.Y;
            const double qe = e - c.end.X, qn = n - c.end.Y;
            if (qe * ne + qn * nn >= 0.0) {
                return 0;
            }
            const double r = std::hypot(qe, qn);
            o = o < 0.0 ? -r : r;
            d = c.length;
        }
        d = std::clamp(d, 0.0, c.length);
    } else {
        const double pe = e - c.centre.X, pn = n - c.centre.Y;
        const double r = std::hypot(pe, pn);
        if (!(r > 0.0)) {
            return 0;
        }
        double t = c.clockwise ? wrap2Pi(azRad(pe, pn) - c.startAz) : wrap2Pi(c.startAz - azRad(pe, pn));
        const double tol = kEndTol / c.radius;
        if (t > c.sweep + tol) {
            if (t < kTwoPi - tol) {
                return 0;
            }
            t = 0.0; // just before the start, within the allowance
        }
        d = std::min(t, c.sweep) * c.radius;
        o = c.clockwise ? c.radius - r : r - c.radius;
    }
    if (distance) {
        *distance = d;
    }
    if (offset) {
        *offset = o;
    }
    return 1;
}

int stacalc_xy(const StaCalc& c, double distance, double offset, Pnt& out)
{
    if (c.kind < 0 || !std::isfinite(distance) || !std::isfinite(offset) || distance == NOVALUE ||
        offset == NOVALUE) {
        return 0;
    }
    double e = 0.0, n = 0.0;
    if (c.kind == 0) {
        const double ue = std::sin(c.startAz), un = std::cos(c.startAz);
        e = c.start.X + distance * ue + offset * un;
        n = c.start.Y + distance * un - offset * ue;
    } else {
        const double r = c.clockwise ? c.radius - offset : c.radius + offset;
        if (r < 0.0) {
            return 0;
        }
        const double a = c.startAz + (c.clockwise ? 1.0 : -1.0) * distance / c.radius;
        // Relative to the start where possible keeps the digits of far
        // coordinates: start = centre + R (sin a0, cos a0).
        const double de = r * std::sin(a) - c.radius * std::sin(c.startAz);
        const double dn = r * std::cos(a) - c.radius * std::cos(c.startAz);
        e = c.start.X + de;
        n = c.start.Y + dn;
    }
    out.SetX(e);
    out.SetY(n);
    out.SetZ(interpZ(c, distance));
    return 1;
}

int stacalc_initArcByCentre(StaCalc& c, const Pnt& a, const Pnt& centre, const Pnt& e, int longWay)
{
    StaCalc cw;
    if (!stacalc_initWithPnts(cw, 1, a, centre, &e, 1)) {
        c = StaCalc();
        return 0;
    }
    // The clockwise sweep tells which way the short arc turns.
    const bool half = std::fabs(cw.sweep * 180.0 / std::numbers::pi - 180.0) < 0.001;
    const bool clockwise = longWay ? (cw.sweep > std::numbers::pi && !half) : (cw.sweep < std::numbers::pi || half);
    if (clockwise) {
        c = cw;
        return 1;
    }
    return stacalc_initWithPnts(c, 1, a, centre, &e, 2);
}

int stacalc_getDir(const StaCalc& c)
{
    if (c.kind != 1 && c.kind != 2) {
        return 0;
    }
    return c.clockwise ? 1 : -1;
}

double stacalc_endStation(const StaCalc& c) { return c.kind >= 0 ? c.length : 0.0; }

double stacalc_getArclen(const StaCalc& c) { return c.kind == 1 || c.kind == 2 ? c.length : 0.0; }
double stacalc_getRadius(const StaCalc& c) { return c.kind == 1 || c.kind == 2 ? c.radius : 0.0; }
double stacalc_getTotallen(const StaCalc& c) { return c.kind >= 0 ? c.length : 0.0; }

int stacalc_lineXYZ(const Pnt& a, const Pnt& b, double distance, double offset, Pnt& out)
{
    StaCalc c;
    if (!stacalc_initWithPnts(c, 0, a, b)) {
        return 0;
    }
    return stacalc_xy(c, distance, offset, out);
}

int cogoCalc_samePnts(const Pnt& a, const Pnt& b)
{
    if (!hasXY(a) || !hasXY(b)) {
        return 0;
    }
    return std::fabs(a.X - b.X) <= 0.00001 && std::fabs(a.Y - b.Y) <= 0.00001;
}

int duz3ptc_calc3PntCurve(int mode, const Pnt& s, const Pnt& m, const Pnt& e, Pnt& centre)
{
    if (mode != 0 || !hasXY(s) || !hasXY(m) || !hasXY(e)) {
        return 0;
    }
    double scale = 0.0;
    const double turn = turnOf(s, m, e, &scale);
    if (!(scale > 0.0) || std::fabs(turn) <= 1e-12 * scale || cogoCalc_samePnts(s, e)) {
        return 0;
    }
    // Circumcentre relative to s.
    const double bx = m.X - s.X, by = m.Y - s.Y;
    const double cx = e.X - s.X, cy = e.Y - s.Y;
    const double d = 2.0 * (bx * cy - by * cx);
    const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const double ux = (cy * b2 - by * c2) / d;
    const double uy = (bx * c2 - cx * b2) / d;
    if (!std::isfinite(ux) || !std::isfinite(uy)) {
        return 0;
    }
    centre.SetX(s.X + ux);
    centre.SetY(s.Y + uy);
    centre.SetZ(NOVALUE);
    return 1;
}

int c3ptc_getCurveInfo(const Pnt& s, const Pnt& m, const Pnt& e, Pnt* centre, double* radius, int* direction,
                       double* arcLength)
{
    StaCalc c;
    if (!stacalc_initWithPnts(c, 2, s, m, &e)) {
        return 0;
    }
    if (centre) {
        centre->SetX(c.centre.X);
        centre->SetY(c.centre.Y);
        centre->SetZ(NOVALUE);
    }
    if (radius) {
        *radius = c.radius;
    }
    if (direction) {
        *direction = stacalc_getDir(c);
    }
    if (arcLength) {
        *arcLength = c.length;
    }
    return 1;
}
