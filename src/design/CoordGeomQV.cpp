/*
 * Turns the linked nodes of a job figure into an ordered list of lines and curves, and turns such
 * a list back into job points and a figure. Building runs from BuildFromFigure through
 * BuildFromNodes to the Append methods, which add to the shared list m_geom and leave out a piece
 * whose geometry cannot be worked out. On the way back StoreAsFigure takes its points from
 * FigurePoints. The geometry owns its elements and reaches its alignment through the collection
 * that holds it.
 */
#include "design/CoordGeomQV.h"

#include "design/AlignmentQV.h"
#include "design/ChainQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/CurveQV.h"
#include "design/DesignHost.h"
#include "design/LineQV.h"
#include "design/SpiralQV.h"
#include "tools/Angles.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SegmentPnt.h"
#include "tools/StaCalc.h"
#include "tools/SurveyGeom.h"
#include "tools/figures/CFiguresBase.h"
#include "tools/lx/Chain.h"
#include "tools/lx/Curve.h"
#include "tools/lx/Line.h"
#include "tools/lx/Spiral.h"
#include "ui/dialogs/Prompt.h"

#include <cmath>

AlignmentQV* CoordGeomQV::GetParentAlignment() const
{
    // Both casts give null for a missing or different parent, so a geometry outside an alignment
    // gets null and AppendLine then counts its stations from 0.
    const auto* collection = dynamic_cast<const CoordGeomCollectionQV*>(getParent());
    return collection ? dynamic_cast<AlignmentQV*>(collection->getParent()) : nullptr;
}

// After a line or curve the index moves to its end node, so the next piece starts there. Kinds 0,
// 0, 3, 0 give a line from node 0 to 1 and a curve from node 1 through 2 to 3. Every branch moves
// i forward by at least one, which is what ends the loop.
void CoordGeomQV::BuildFromNodes(const std::vector<FigureNodeQV>& nodes)
{
    const size_t count = nodes.size();
    size_t i = 0;
    while (i < count) {
        const FigureNodeQV& n = nodes[i];
        if ((n.kind != 0 && n.kind != 6) || i + 1 >= count) {
            ++i;
            continue;
        }
        size_t c = i + 1;
        if (nodes[c].kind == 6 && c + 1 < count) {
            // A stepped-over run: the piece goes on from its last node.
            while (c + 1 < count && nodes[c + 1].kind == 6) {
                ++c;
            }
            i = c + 1;
            continue;
        }
        const bool hasAfter = c + 1 < count;
        switch (nodes[c].kind) {
        case 1:
        case 2:
            if (hasAfter) {
                AppendCurveByCentre(n.pnt, nodes[c].pnt, nodes[c + 1].pnt, nodes[c].kind == 2);
                i = c + 1;
                continue;
            }
            AppendLine(n.pnt, nodes[c].pnt);
            break;
        case 3:
            if (hasAfter) {
                AppendCurveBy3Points(n.pnt, nodes[c].pnt, nodes[c + 1].pnt);
                i = c + 1;
                continue;
            }
            AppendLine(n.pnt, nodes[c].pnt);
            break;
        case 0:
            AppendLine(n.pnt, nodes[c].pnt);
            break;
        default:
            break;
        }
        i = c;
    }
}

void CoordGeomQV::AppendLine(const Pnt& start, const Pnt& end)
{
    if (!crds_xyDefined(start) || !crds_xyDefined(end)) {
        return;
    }
    auto* line = new LineQV(this);
    line->InitFromPoints(start, end);
    // The line starts where the elements before it end; the alignment's
    // element starts rewrite this when they are updated.
    double station = 0.0;
    // The sum is taken before the line is appended, or its own length would count. If
    // DistanceToStation(0.0) gives 1000 and the elements so far are 50 and 25 long, the line
    // starts at 1075.
    if (const AlignmentQV* alignment = GetParentAlignment()) {
        station = alignment->DistanceToStation(0.0);
    }
    for (const Object* e : m_geom) {
        station += ElementLength(e);
    }
    line->setStaStart(station);
    m_geom.append(line);
}

void CoordGeomQV::AppendCurveByCentre(const Pnt& start, const Pnt& centre, const Pnt& end, int reverse)
{
    const double a = azm(centre, start), b = azm(centre, end);
    if (a == NOVALUE || b == NOVALUE) {
        return;
    }
    // Adding 180 before wrapping makes t 180 or more when the short way round runs with growing
    // azimuth, also across north. From 350 to 20 the sum is -150, wrapped to 210, so rot is 1;
    // from 20 to 350 it is 510, wrapped to 150, so rot is 0. A set reverse swaps the two.
    const double t = angles::wrap360(b - a + 180.0);
    const int rot = ((t >= 180.0 && !reverse) || (t < 180.0 && reverse)) ? 1 : 0;
    auto* curve = new CurveQV(this);
    if (!curve->Init(start, centre, end, rot)) {
        delete curve;
        return;
    }
    m_geom.append(curve);
}

void CoordGeomQV::AppendCurveBy3Points(const Pnt& start, const Pnt& onArc, const Pnt& end)
{
    Pnt centre;
    if (!duz3ptc_calc3PntCurve(0, start, onArc, end, centre)) {
        return;
    }
    // Each test compares two azimuths at one corner of the triangle to find the turning direction.
    // The jump from 360 to 0 can upset the test at one corner at most, so two of three decide.
    // With 45 and 90 at the start, 315 and 270 at the end, 225 and 135 on the arc, no test holds
    // and rot is 1.
    const bool v = azm(start, onArc) > azm(start, end);
    const bool w = azm(end, onArc) < azm(end, start);
    const bool u = azm(onArc, start) < azm(onArc, end);
    const int votes = int(u) + int(v) + int(w);
    auto* curve = new CurveQV(this);
    if (!curve->Init(start, centre, end, votes < 2 ? 1 : 0)) {
        delete curve;
        return;
    }
    m_geom.append(curve);
}

void CoordGeomQV::CopyElementsFrom(const CoordGeomQV& other)
{
    // Copying from itself would delete the elements before they are read.
    if (&other == this) {
        return;
    }
    if (other.hasValue_Name()) {
        setName(other.getName());
    }
    if (other.hasValue_Desc()) {
        setDesc(other.getDesc());
    }
    if (other.hasValue_State()) {
        setState(other.getState());
    }
    // The list owns its elements, so the old ones go with it.
    qDeleteAll(m_geom);
    m_geom.clear();
    for (const Object* o : other.GeomList()) {
        Object* copy = nullptr;
        // The copies get the QV classes whatever class the source element has, because DrawAll
        // casts to those.
        if (const auto* c = dynamic_cast<const Chain*>(o)) {
            auto* n = new ChainQV(this);
            n->assignFrom(*c);
            copy = n;
        } else if (const auto* s = dynamic_cast<const Spiral*>(o)) {
            auto* n = new SpiralQV(this);
            n->assignFrom(*s);
            copy = n;
        } else if (const auto* cv = dynamic_cast<const Curve*>(o)) {
            auto* n = new CurveQV(this);
            n->assignFrom(*cv);
            copy = n;
        } else if (const auto* l = dynamic_cast<const Line*>(o)) {
            auto* n = new LineQV(this);
            n->assignFrom(*l);
            copy = n;
        }
        if (copy) {
            m_geom.append(copy);
        }
    }
}

void CoordGeomQV::DrawAll() const
{
    for (const Object* o : m_geom) {
        if (const auto* s = dynamic_cast<const SpiralQV*>(o)) {
            s->DrawGeometry();
        } else if (const auto* c = dynamic_cast<const CurveQV*>(o)) {
            c->DrawGeometry();
        } else if (const auto* l = dynamic_cast<const LineQV*>(o)) {
            l->DrawGeometry();
        }
    }
}

std::vector<FigurePointQV> CoordGeomQV::FigurePoints() const
{
    std::vector<FigurePointQV> out;
    Pnt last;
    for (const Object* o : m_geom) {
        QList<SegmentPnt> seg;
        // Elements that are neither a Curve nor a LineQV leave seg empty and so give no points.
        if (const auto* c = dynamic_cast<const Curve*>(o)) {
            seg = c->getSegment();
        } else if (const auto* l = dynamic_cast<const LineQV*>(o)) {
            seg = l->ToSegmentPoints();
        }
        for (int i = 0; i < seg.size(); ++i) {
            const Pnt& p = seg[i].pnt;
            if (!crds_xyDefined(p)) {
                continue;
            }
            // Only an element's first point is compared, and only in X and Y, so the point already
            // kept decides the elevation. After a line ending at X 100, a curve starting at
            // 100.000004 loses its first point; one starting at 100.00002 keeps it.
            if (i == 0 && crds_xyDefined(last) && std::fabs(p.X - last.X) <= 1e-5 && std::fabs(p.Y - last.Y) <= 1e-5) {
                continue;
            }
            out.push_back({p, seg[i].arc ? 2334 : 2332});
            last = p;
        }
    }
    return out;
}

int CoordGeomQV::BuildFromFigure(const FigInfo* figure)
{
    if (!figure) {
        return 0;
    }
    std::vector<FigureNodeQV> nodes;
    // The count serves only to reserve room, with a negative one taken as 0; the walk itself
    // follows the next pointers.
    nodes.reserve(size_t(std::max(figure->nodeCount, 0)));
    for (const SegmentPnt* n = figure->first; n; n = n->next) {
        nodes.push_back({n->pnt, n->type});
    }
    BuildFromNodes(nodes);
    return 1;
}

int CoordGeomQV::BuildFromFigure(int figureNumber)
{
    CFiguresBase* figures = designHost().jobFigures();
    if (const FigInfo* figure = figures ? figures->FindFigure(figureNumber) : nullptr) {
        return BuildFromFigure(figure);
    }
    CPrompt prompt(designText(22226));
    prompt.ShowMessage(designText(22228).arg(figureNumber));
    return 0;
}

int CoordGeomQV::StoreAsFigure(int pointsOnly, FigInfo** made)
{
    DesignHost& host = designHost();
    FigInfo* figure = nullptr;
    int stored = 0;
    int ok = 1;
    for (const FigurePointQV& fp : FigurePoints()) {
        Pnt p = fp.pnt;
        if (!host.storeComputedPoint(p)) {
            ok = 0;
            break;
        }
        ++stored;
        if (!pointsOnly) {
            // The figure is null for the first point; each later call gets the figure returned by
            // the one before, so the points join one figure.
            FigInfo* now = host.addPointToFigure(p, fp.action, figure);
            if (!now) {
                ok = 0;
                break;
            }
            figure = now;
        }
    }
    if (figure) {
        if (CFiguresBase* figures = host.jobFigures()) {
            figures->SaveFigure(figure);
        }
    }
    if (made) {
        *made = figure;
    }
    return ok && stored > 0 ? 1 : 0;
}

CoordGeomQV* CoordGeomCollectionQV::GetFirst()
{
    // The collection owns the geometry made here, so the returned pointer is good only until
    // RemoveAll; the next call then makes a new one.
    if (m_list.isEmpty()) {
        append(new CoordGeomQV(this));
    }
    return dynamic_cast<CoordGeomQV*>(m_list.first());
}

void CoordGeomCollectionQV::RemoveAll() { clear(); }
