/*
 * Builds the parallel copy of a figure in two passes: the source's nodes are collected and copied
 * one for one, then the copies are moved in plan. Positions are computed from the source's
 * segments and not from copies already moved, so the corners do not influence each other.
 * OffsetCorner handles one joint at a time, and BuildOffsetFigure calls it for the joints and
 * treats the two ends itself.
 */
#include "linework/figures/OffsetFigure.h"

#include <vector>

#include "linework/figures/CFigures.h"
#include "tools/SurveyGeom.h"
#include "ui/units/CSurveyUtility.h"

namespace {

bool isArc(int type)
{
    return type == CFigures::SegArcShort || type == CFigures::SegArcLong || type == CFigures::SegArcPoint;
}

void setPlan(SegmentPnt* node, const Pnt& at)
{
    node->pnt.SetX(at.GetX());
    node->pnt.SetY(at.GetY());
}

double planDistance2(const Pnt& a, double e, double n)
{
    // The square is enough, as the distances are only compared with each other.
    const double de = a.GetX() - e, dn = a.GetY() - n;
    return de * de + dn * dn;
}

// The point of the line p-q on the circle about c of radius r that is
// nearer to near; false when the line misses the circle. Worked about the
// centre, so that coordinates far from the origin lose no digits.
bool lineCircleNearer(const Pnt& p, const Pnt& q, const Pnt& c, double r, const Pnt& near, Pnt* out)
{
    const double ce = c.GetX(), cn = c.GetY();
    double e1 = 0, n1 = 0, e2 = 0, n2 = 0;
    // A miss leaves out untouched. OffsetCorner relies on this: it presets the corner with an
    // offset segment end and ignores the result.
    if (!CSurveyUtility::IntersectLineCircle(p.GetX() - ce, p.GetY() - cn, q.GetX() - ce, q.GetY() - cn, 0, 0, r,
                                             &e1, &n1, &e2, &n2))
        return false;
    e1 += ce, n1 += cn, e2 += ce, n2 += cn;
    const bool first = planDistance2(near, e1, n1) <= planDistance2(near, e2, n2);
    out->SetX(first ? e1 : e2);
    out->SetY(first ? n1 : n2);
    return true;
}

// Crossing of the infinite lines a0-a1 and b0-b1, worked about a0.
bool linesCross(const Pnt& a0, const Pnt& a1, const Pnt& b0, const Pnt& b1, Pnt* out)
{
    // Only differences from a0 enter the calculation; its coordinates are added back to the
    // crossing afterwards.
    const double oe = a0.GetX(), on = a0.GetY();
    double e = 0, n = 0;
    if (!CSurveyUtility::IntersectLinesTol(0, 0, a1.GetX() - oe, a1.GetY() - on, b0.GetX() - oe, b0.GetY() - on,
                                           b1.GetX() - oe, b1.GetY() - on, &e, &n))
        return false;
    out->SetX(e + oe);
    out->SetY(n + on);
    return true;
}

} // namespace

int OffsetCorner(const CFigures& figures, double offset, const SegmentPnt* a, const SegmentPnt* b, SegmentPnt* n)
{
    // Tested before the other pointers, so a null b gives 1 even when a or n is null as well.
    if (!b)
        return 1;
    if (!a || !n)
        return 0;
    Pnt a0, a1, b0, b1;
    const int ok = figures.GetPointOnSegment(a, 0.0, offset, &a0)
                   && figures.GetPointOnSegment(a, figures.GetSegmentLength(a, 1), offset, &a1)
                   && figures.GetPointOnSegment(b, 0.0, offset, &b0)
                   && figures.GetPointOnSegment(b, figures.GetSegmentLength(b, 1), offset, &b1);
    if (!ok)
        return 0;
    const int typeA = figures.GetNextSegmentType(a);
    const int typeB = figures.GetNextSegmentType(b);
    Pnt corner;
    Pnt centre;
    if (isArc(typeA)) {
        corner = a1;
        // The offset circle's radius is measured from the centre to the offset end, which saves a
        // case for the side: an arc of radius 50 offset by 2 gives 48 or 52 by itself.
        if (typeB == CFigures::SegLine && figures.GetArcCentre(a, &centre))
            lineCircleNearer(b0, b1, centre, dist(centre, a1, 1), a1, &corner);
    } else if (isArc(typeB)) {
        corner = b0;
        if (typeA == CFigures::SegLine && figures.GetArcCentre(b, &centre))
            lineCircleNearer(a0, a1, centre, dist(centre, b0, 1), b0, &corner);
    } else if (typeA == CFigures::SegLine && typeB == CFigures::SegLine) {
        corner = a1;
        // The result can be ignored: without a crossing the corner keeps the preset a1.
        linesCross(a0, a1, b0, b1, &corner);
    } else {
        corner = b0;
    }
    setPlan(n, corner);
    if (typeB == CFigures::SegArcPoint && n->next) {
        double station = 0, off = 0;
        Pnt mid;
        // The middle node is moved at its own station: its position along the source arc is found
        // first, then the offset point at that station is taken.
        if (figures.GetStationOffsetOnSegment(b, b->next->pnt, &station, &off)
            && figures.GetPointOnSegment(b, station, offset, &mid))
            setPlan(n->next, mid);
    }
    return 1;
}

FigInfo* BuildOffsetFigure(CFigures& figures, const FigInfo* source, double offset, int* corners)
{
    if (corners)
        *corners = 0;
    if (!source || !source->first)
        return nullptr;
    // The source's nodes up to the end of its last whole segment, and the
    // positions among them where segments start.
    std::vector<const SegmentPnt*> nodes;
    std::vector<size_t> starts;
    nodes.reserve(size_t(source->nodeCount > 0 ? source->nodeCount : 2));
    nodes.push_back(source->first);
    // A segment can span more than two nodes, so the walk goes from segment end to segment end and
    // collects what lies between. A line followed by an arc through a point gives nodes 0 to 3 and
    // starts {0, 1}.
    for (const SegmentPnt* s = source->first; s && s->next;) {
        const SegmentPnt* end = figures.GetSegmentEnd(s);
        if (!end)
            break;
        starts.push_back(nodes.size() - 1);
        for (const SegmentPnt* x = s->next; x; x = x->next) {
            nodes.push_back(x);
            if (x == end)
                break;
        }
        s = end;
    }
    // Leaves before a record is created, so there is nothing to free.
    if (starts.empty())
        return nullptr;

    FigInfo* made = figures.CreateFigInfo();
    made->kind = source->kind;
    std::vector<SegmentPnt*> copies;
    copies.reserve(nodes.size());
    SegmentPnt* last = nullptr;
    for (const SegmentPnt* s : nodes) {
        Pnt p = s->pnt;
        if (s->type == CFigures::SegLine || s->type == CFigures::SegArcPoint) {
            // A point of the figure's own: a new point once stored.
            p.SetRef(0);
            p.SetIdTxt(QString());
            p.SetDesc(QString());
        }
        // One copy per node in the same order, so copies[i] stands for nodes[i] and the indexes in
        // starts fit both lists.
        last = figures.CreateSegment(made, p, s->type, last);
        copies.push_back(last);
    }

    // When the walk stopped before the source's last node, the copy is treated as open, since its
    // end is not the closing point.
    const bool closed = CFigures::IsClosedFigure(source) != 0 && nodes.back() == source->last;
    const SegmentPnt* first = nodes[starts.front()];
    const SegmentPnt* lastStart = nodes[starts.back()];
    Pnt at;
    if (closed) {
        // The closing corner joins the last segment to the first.
        OffsetCorner(figures, offset, lastStart, first, copies.front());
    } else if (figures.GetPointOnSegment(first, 0.0, offset, &at)) {
        setPlan(copies.front(), at);
    }
    // The loop below starts with the second segment, so the middle node of an open figure's first
    // arc has to be moved here.
    if (figures.GetNextSegmentType(first) == CFigures::SegArcPoint) {
        double station = 0, off = 0;
        if (figures.GetStationOffsetOnSegment(first, first->next->pnt, &station, &off)
            && figures.GetPointOnSegment(first, station, offset, &at))
            setPlan(copies[1], at);
    }
    int result = 1;
    for (size_t k = 1; k < starts.size(); ++k)
        result = OffsetCorner(figures, offset, nodes[starts[k - 1]], nodes[starts[k]], copies[starts[k]]);
    if (closed) {
        // Takes over the first node's coordinates instead of computing them again, so both ends
        // coincide exactly.
        setPlan(copies.back(), copies.front()->pnt);
    } else if (figures.GetPointOnSegment(lastStart, figures.GetSegmentLength(lastStart, 1), offset, &at)) {
        setPlan(copies.back(), at);
    }
    if (corners)
        *corners = result;
    return made;
}
