/*
 * Sums a boundary's area and length side by side as it is walked. Straight sides and arcs both end
 * in step, which adds the chord to a shoelace sum and an arc's segment to a second sum. The
 * closing side is never stored but worked out on reading, so a reading leaves the walk unchanged.
 * The free functions at the end drive one such object per thread.
 */
#include "tools/CogoArea.h"

#include "tools/DblTol.h"
#include "tools/StaCalc.h"
#include "tools/SurveyGeom.h"

#include <cmath>

namespace {

bool hasXY(const Pnt& p) { return crds_xyDefined(p) != 0; }

} // namespace

int CogoArea::init(const Pnt& p)
{
    *this = CogoArea();
    // The previous boundary is already cleared here, so after a failed start the add calls refuse
    // until an init succeeds.
    if (!hasXY(p)) {
        return 0;
    }
    m_started = true;
    m_e0 = p.X;
    m_n0 = p.Y;
    return 1;
}

int CogoArea::addLine(const Pnt& p)
{
    if (!m_started || !hasXY(p)) {
        return 0;
    }
    const double e = p.X - m_e0, n = p.Y - m_n0;
    return step(e, n, 0.0, std::hypot(e - m_e, n - m_n));
}

int CogoArea::addArc(const Pnt& centre, const Pnt& end, int longWay)
{
    if (!m_started || !hasXY(centre) || !hasXY(end)) {
        return 0;
    }
    const Pnt from("", m_e0 + m_e, m_n0 + m_n, NOVALUE);
    StaCalc arc;
    if (!stacalc_initArcByCentre(arc, from, centre, end, longWay)) {
        return 0;
    }
    return arcStep(end, arc.radius, arc.sweep, arc.clockwise != 0);
}

int CogoArea::add3ptArc(const Pnt& middle, const Pnt& end)
{
    if (!m_started || !hasXY(middle) || !hasXY(end)) {
        return 0;
    }
    const Pnt from("", m_e0 + m_e, m_n0 + m_n, NOVALUE);
    StaCalc arc;
    if (!stacalc_initWithPnts(arc, 2, from, middle, &end)) {
        return 0;
    }
    return arcStep(end, arc.radius, arc.sweep, arc.clockwise != 0);
}

// The sweep is in radians and unsigned, the direction coming from `clockwise`. A clockwise half
// circle of radius 10 gives -314.16, twice the half disc of 157.08; step adds the chord itself.
int CogoArea::arcStep(const Pnt& end, double r, double sweep, bool clockwise)
{
    // A counter-clockwise arc bulges to the right of its chord: out of a
    // boundary that runs counter-clockwise.
    const double segment2 = (clockwise ? -1.0 : 1.0) * r * r * (sweep - std::sin(sweep));
    return step(end.X - m_e0, end.Y - m_n0, segment2, r * sweep);
}

int CogoArea::step(double e, double n, double segment2, double length)
{
    // Twice the signed triangle of first, current and new point. The square (0,0), (10,0),
    // (10,10), (0,10) adds 0, 100 and 100, twice its area of 100.
    const double cross = m_e * n - e * m_n;
    // Everything is tested before the first member changes, so a refused step cannot leave the
    // sums half updated.
    if (!std::isfinite(cross) || !std::isfinite(segment2) || !std::isfinite(length) ||
        !std::isfinite(m_cross + cross + m_segments + segment2) || !std::isfinite(m_length + length)) {
        return 0;
    }
    m_cross += cross;
    m_segments += segment2;
    m_length += length;
    m_e = e;
    m_n = n;
    // A straight first side is taken and still returns 0, so 0 alone does not mean the step was
    // refused.
    return encloses();
}

double CogoArea::signedArea2() const
{
    // The closing side ends at the first point, the origin of the sums, so
    // it adds nothing to the shoelace sum.
    return m_cross + m_segments;
}

int CogoArea::encloses() const
{
    const double perimeter = m_length + std::hypot(m_e, m_n);
    const double area = 0.5 * std::fabs(signedArea2());
    // Relative to the boundary's size, so that points on one line give no
    // area at any scale.
    return perimeter > 0.0 && DblGreaterTol(area / (perimeter * perimeter), 0.0, 1e-12);
}

int CogoArea::closeArea(double* area, double* perimeter, int* turning) const
{
    if (!m_started) {
        return 0;
    }
    const double s = signedArea2();
    if (area) {
        *area = 0.5 * std::fabs(s);
    }
    if (perimeter) {
        *perimeter = m_length + std::hypot(m_e, m_n);
    }
    // The sum is negative for a clockwise boundary. encloses decides first, because rounding can
    // give points on one line a tiny sum of either sign.
    if (turning) {
        *turning = encloses() ? (s < 0.0 ? 1 : -1) : 0;
    }
    return 1;
}

namespace {

CogoArea& running()
{
    // The boundary lives on between calls, so a second init on the same thread discards a walk
    // still in progress.
    thread_local CogoArea area;
    return area;
}

} // namespace

int cogoArea_init(const Pnt& p) { return running().init(p); }
int cogoArea_addLine(const Pnt& p) { return running().addLine(p); }
int cogoArea_addArc(const Pnt& centre, const Pnt& end, int longWay) { return running().addArc(centre, end, longWay); }
int cogoArea_add3ptArc(const Pnt& middle, const Pnt& end) { return running().add3ptArc(middle, end); }
int cogoArea_closeArea(double* area, double* perimeter, int* turning)
{
    return running().closeArea(area, perimeter, turning);
}
