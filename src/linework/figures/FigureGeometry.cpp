/*
 * Measures figures held as linked lists of nodes: lengths, points at a station, arc centres,
 * directions, areas and closure. A straight step is described by the node that ends it, while an
 * arc takes two nodes after its start, first a centre or through point that carries the type and
 * then the end. Questions about one segment mostly go through InitSegmentStationing, which loads
 * the shared m_stationing, so results must be read from it before another segment is loaded. The
 * figure-wide methods hop from one segment start to the next and combine the single results.
 */
#include "linework/figures/CFigures.h"

#include <cmath>

#include "tools/Angles.h"
#include "tools/CogoArea.h"
#include "tools/StaCalc.h"
#include "tools/SurveyGeom.h"

namespace {

bool isArc(int type)
{
    return type == CFigures::SegArcShort || type == CFigures::SegArcLong || type == CFigures::SegArcPoint;
}

bool isStraight(int type) { return type == CFigures::SegLine || type == CFigures::SegSpline; }

} // namespace

// For nodes S, C, E with an arc type on C, asking at S gives E; asking at C would read E's type
// instead, so callers must pass a true segment start. An unknown type or an arc without its end
// node gives null.
SegmentPnt* CFigures::GetSegmentEnd(const SegmentPnt* node) const
{
    if (!node || !node->next) {
        return nullptr;
    }
    SegmentPnt* x = node->next;
    if (isStraight(x->type)) {
        return x;
    }
    return isArc(x->type) ? x->next : nullptr;
}

// The end of one segment is the start of the next, but only if something follows it. The last node
// is therefore refused, which is what stops the walks over a figure.
SegmentPnt* CFigures::GetNextSegmentStart(const SegmentPnt* node) const
{
    SegmentPnt* end = GetSegmentEnd(node);
    return end && end->next ? end : nullptr;
}

int CFigures::GetNextSegmentType(const SegmentPnt* node) const
{
    return node && node->next ? node->next->type : -1;
}

// Returns 0 when the segment cannot be formed. The old stationing is wiped first, so a failure
// never leaves the previous segment's geometry to be read by mistake.
int CFigures::InitSegmentStationing(const SegmentPnt* node) const
{
    m_stationing = StaCalc();
    if (!node || !node->next) {
        return 0;
    }
    const SegmentPnt* x = node->next;
    if (isStraight(x->type)) {
        // A spline step is measured along its chord.
        return stacalc_initWithPnts(m_stationing, 0, node->pnt, x->pnt);
    }
    if (!isArc(x->type) || !x->next) {
        return 0;
    }
    // Here x is a point on the arc; for the other two arc types it is the centre, and the type
    // decides between the short and the long way round.
    if (x->type == SegArcPoint) {
        return stacalc_initWithPnts(m_stationing, 2, node->pnt, x->pnt, &x->next->pnt);
    }
    return stacalc_initArcByCentre(m_stationing, node->pnt, x->pnt, x->next->pnt, x->type == SegArcLong);
}

int CFigures::GetPointOnSegment(const SegmentPnt* node, double station, double offset, Pnt* out) const
{
    return out && InitSegmentStationing(node) && stacalc_xy(m_stationing, station, offset, *out);
}

int CFigures::GetStationOffsetOnSegment(const SegmentPnt* node, const Pnt& point, double* station, double* offset,
                                        Pnt* foot) const
{
    // Results are gathered in locals so that the caller's values stay untouched on failure.
    // Station, offset and foot may each be null.
    double d = 0.0, o = 0.0;
    if (!InitSegmentStationing(node) || !point.HasXY() || !stacalc_staoff(m_stationing, point.X, point.Y, &d, &o)) {
        return 0;
    }
    if (station) {
        *station = d;
    }
    if (offset) {
        *offset = o;
    }
    // The foot is the point at the same station with no offset, so it lies on the segment itself.
    if (foot) {
        stacalc_xy(m_stationing, d, 0.0, *foot);
    }
    return 1;
}

double CFigures::GetSegmentLength(const SegmentPnt* node, int horizontal) const
{
    if (!node || !node->next) {
        return 0.0;
    }
    double plan = 0.0;
    // If no stationing can be formed the plan length stays 0, yet a rise between the ends still
    // counts below.
    if (InitSegmentStationing(node)) {
        plan = m_stationing.kind == 0 ? stacalc_getTotallen(m_stationing) : stacalc_getArclen(m_stationing);
    }
    if (horizontal) {
        return plan;
    }
    // An arc rises from its start to its end; the centre's elevation is not
    // on the arc.
    const SegmentPnt* end = GetSegmentEnd(node);
    double rise = 0.0;
    // With an elevation missing at either end the rise stays 0 and the slope length equals the
    // plan length.
    if (end && defined(node->pnt.Z) && defined(end->pnt.Z)) {
        rise = std::fabs(end->pnt.Z - node->pnt.Z);
    }
    // The rise is spread evenly over the plan length, also along an arc: plan 30 and rise 40 give
    // 50.
    const double length = std::hypot(plan, rise);
    return std::isfinite(length) ? length : 0.0;
}

double CFigures::GetFigureLength(const FigInfo* figure, int horizontal) const
{
    double sum = 0.0;
    for (const SegmentPnt* s = figure ? figure->first : nullptr; s; s = GetNextSegmentStart(s)) {
        sum += GetSegmentLength(s, horizontal);
    }
    return sum;
}

// With segments of 10 and 5, station 10 stays on the first, station 12 becomes 2 on the second,
// and station 20 becomes 10 on the second, since the last segment takes whatever lies beyond it. A
// negative station goes to the first segment that has a length.
int CFigures::GetPointAtFigureStation(const FigInfo* figure, double station, double offset, Pnt* out) const
{
    if (!figure || !figure->first || !out || !defined(station) || !defined(offset)) {
        return 0;
    }
    const SegmentPnt* start = figure->first;
    double before = 0.0;
    for (;;) {
        // Plan length is used because stations within a segment are plan distances too; slope
        // lengths would shift every later segment.
        const double length = GetSegmentLength(start, 1);
        const SegmentPnt* further = GetNextSegmentStart(start);
        // A segment of no length cannot place a point; the next one can,
        // from the same station.
        if (!further || (station <= before + length && length > 0.0)) {
            return GetPointOnSegment(start, station - before, offset, out);
        }
        before += length;
        start = further;
    }
}

// Arcs about a centre hand back the stored point whole. For an arc through a point the centre is
// computed, and only its coordinates are set in the caller's point.
int CFigures::GetArcCentre(const SegmentPnt* node, Pnt* centre) const
{
    if (!node || !node->next || !centre) {
        return 0;
    }
    const SegmentPnt* x = node->next;
    if (x->type == SegArcShort || x->type == SegArcLong) {
        *centre = x->pnt;
        return 1;
    }
    if (x->type != SegArcPoint || !x->next) {
        return 0;
    }
    const Pnt& s = node->pnt;
    const Pnt& e = x->next->pnt;
    Pnt c;
    if (!duz3ptc_calc3PntCurve(0, s, x->pnt, e, c)) {
        return 0;
    }
    centre->SetX(c.X);
    centre->SetY(c.Y);
    // No single elevation belongs to a computed centre, so it gets the mean of the three arc
    // points, or none if one of them lacks it.
    const bool allZ = defined(s.Z) && defined(x->pnt.Z) && defined(e.Z);
    centre->SetZ(allZ ? (s.Z + x->pnt.Z + e.Z) / 3.0 : NOVALUE);
    return 1;
}

int CFigures::GetArcRadius(const SegmentPnt* node, double* radius) const
{
    Pnt c;
    const int found = GetArcCentre(node, &c);
    if (!found) {
        return found;
    }
    const double r = dist(node->pnt, c, 1);
    if (!defined(r) || !radius) {
        return 0;
    }
    *radius = r;
    return 1;
}

// Direction 0 is clockwise and 1 counter-clockwise. From azimuth 10 to 280 the sweep is 270
// clockwise, giving 1, and 90 counter-clockwise, giving 0. A bad direction or an undefined azimuth
// also gives 0.
int CFigures::IsLargeArc(const Pnt& start, const Pnt& centre, const Pnt& end, int direction)
{
    if (direction != 0 && direction != 1) {
        return 0;
    }
    const double a = azm(centre, start);
    const double b = azm(centre, end);
    if (!defined(a) || !defined(b)) {
        return 0;
    }
    const double w = angles::wrap360(direction == 0 ? b - a : a - b);
    if (std::fabs(w - 180.0) < 0.0000001) {
        // A half circle is the short arc clockwise and the long one
        // counter-clockwise, as the arcs about a centre are formed.
        return direction;
    }
    return w > 180.0 ? 1 : 0;
}

// Uses its own StaCalc, so a segment loaded in m_stationing is not disturbed. An arc that cannot
// be formed also answers 0.
int CFigures::IsArcCounterClockwise(const Pnt& start, const Pnt& centre, const Pnt& end, int longWay)
{
    StaCalc arc;
    if (!stacalc_initArcByCentre(arc, start, centre, end, longWay)) {
        return 0;
    }
    return stacalc_getDir(arc) == -1 ? 1 : 0;
}

double CFigures::GetDirectionAtNode(const SegmentPnt* node) const
{
    if (!node || !node->prev) {
        return NOVALUE;
    }
    const SegmentPnt* p = node->prev;
    const double chord = azm(p->pnt, node->pnt);
    if (isStraight(p->type)) {
        return chord;
    }
    if (!isArc(p->type)) {
        return NOVALUE;
    }
    // The previous node carries the arc type, so this node is the arc's end and the start lies two
    // nodes back.
    const SegmentPnt* start = p->prev;
    Pnt centre;
    if (!start || !start->pnt.HasXY() || !InitSegmentStationing(start) || !GetArcCentre(start, &centre)) {
        return chord;
    }
    const double radial = azm(centre, node->pnt);
    if (!defined(radial)) {
        return chord;
    }
    // The tangent is square to the radius. With the end due north of the centre the radial is 0,
    // so a clockwise arc leaves at 90 and a counter-clockwise one at -90 before normalising.
    return normang(radial + (stacalc_getDir(m_stationing) == 1 ? 90.0 : -90.0));
}

// The cogoArea calls pass no handle, so they share one running state: init, the added sides and
// the close must run in this order with no other area in between. The outputs are optional and
// written only on success.
int CFigures::GetFigureArea(const FigInfo* figure, double* area, double* perimeter) const
{
    if (!IsClosedFigure(figure) || !cogoArea_init(figure->first->pnt)) {
        return 0;
    }
    const SegmentPnt* n = figure->first;
    while (n && n->next) {
        const SegmentPnt* x = n->next;
        if (isArc(x->type) && x->next) {
            const SegmentPnt* y = x->next;
            // Arcs go in as they are drawn (the long way for type 2); one
            // that cannot be formed counts as its chord.
            if (!InitSegmentStationing(n)) {
                cogoArea_addLine(y->pnt);
            } else if (x->type == SegArcPoint) {
                cogoArea_add3ptArc(x->pnt, y->pnt);
            } else {
                cogoArea_addArc(x->pnt, y->pnt, x->type == SegArcLong);
            }
            // Moves on to the arc's end, so that a centre or through point is not taken for a
            // corner of the boundary.
            n = y;
            continue;
        }
        if (isStraight(x->type)) {
            // Spline steps add their chord, as their lengths do.
            cogoArea_addLine(x->pnt);
        }
        n = x;
    }
    double a = 0.0, p = 0.0;
    if (!cogoArea_closeArea(&a, &p) || !std::isfinite(a) || !std::isfinite(p)) {
        return 0;
    }
    if (area) {
        *area = a;
    }
    if (perimeter) {
        *perimeter = p;
    }
    return 1;
}

int CFigures::IsClosedFigure(const FigInfo* figure)
{
    const SegmentPnt* first = figure ? figure->first : nullptr;
    if (!first) {
        return 0;
    }
    const SegmentPnt* last = first;
    while (last->next) {
        last = last->next;
    }
    // A single node counts as closed.
    if (last == first) {
        return 1;
    }
    const QString& id = first->pnt.GetIdTxt();
    // A named first node settles it by name alone: a last node at the same place under another
    // name leaves the figure open.
    if (!id.isEmpty()) {
        return last->pnt.GetIdTxt() == id ? 1 : 0;
    }
    // Nodes taken from a drawing have no names; there the boundary must
    // come back to where it began.
    return cogoCalc_samePnts(first->pnt, last->pnt);
}
