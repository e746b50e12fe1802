// Scene geometry in the model frame: origin shift, ink polylines, arcs,
// circles, markers, texts and styled geometry.

#include "view/DoublePrecision.h"
#include "view/NDCGeometry.h"
#include "view/NDCModel.h"

#include "platform/surface/TwSurface.h"
#include "tools/Angles.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SegmentPnt.h"
#include "tools/figures/FigInfo.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/PointType.h"

#include <cmath>
#include <optional>

namespace {

// One polyline is built at a time, program-wide.
struct InkState
{
    // The last vertex offered to the polyline, in the coordinates the caller passed, before any
    // shift to the model origin.
    Pnt last;
    int haveLast = 0;
    // Key of the last vertex really inserted. A vertex dropped as a duplicate leaves it as it was,
    // so callers read it when the last insertion gave no key.
    hk::Key key = hk::InvalidKey;
};

// A function static, so every model object shares it. Two polylines can't be built in turns:
// starting one ends the other.
InkState& Ink()
{
    static InkState s;
    return s;
}

// NOVALUE marks a missing height. Where this is called matters: before the shift it means absolute
// elevation 0, after the shift it means 0 in the model frame, which is elevation m_z0.
double ZOr0(double z)
{
    return z == NOVALUE ? 0.0 : z;
}

bool Defined(const Pnt* p)
{
    return p && p->HasXY();
}

} // namespace

// After a restart this is an empty point. Break-line capture doesn't change it, because captured
// points return before the ink state is touched.
const Pnt& NDCModel::LastVertex()
{
    return Ink().last;
}

// ------------------------------------------------------------------ origin

void NDCModel::ShiftToOrigin(double& x, double& y, double& z)
{
    // The first point with both x and y fixes the origin, and later points don't move it. If that
    // point has no height, m_z0 keeps its value: with m_z0 at 0, a later z of 120 stays 120.
    // Drawing order therefore decides the frame, and everything already in the kit depends on it
    // not changing.
    if (!m_originSet && x != NOVALUE && y != NOVALUE) {
        m_x0 = x;
        m_y0 = y;
        if (z != NOVALUE)
            m_z0 = z;
        m_originSet = 1;
    }
    // a missing value stays missing rather than turning into a number
    if (x != NOVALUE)
        x -= m_x0;
    if (y != NOVALUE)
        y -= m_y0;
    if (z != NOVALUE)
        z -= m_z0;
}

void NDCModel::ShiftToOriginF(float& x, float& y, float& z)
{
    // The subtraction runs in doubles, but digits already lost in the caller's floats don't come
    // back. Shift doubles instead where the source still has them.
    double dx = x, dy = y, dz = z;
    ShiftToOrigin(dx, dy, dz);
    x = float(dx);
    y = float(dy);
    z = float(dz);
}

// Changes the point in place, so a caller that still needs the absolute coordinates must pass a
// copy.
void NDCModel::ShiftPntToOrigin(Pnt& p)
{
    double x = p.GetX(), y = p.GetY(), z = p.GetZ();
    ShiftToOrigin(x, y, z);
    p.SetXYZ(x, y, z);
}

// ------------------------------------------------------------------ ink polylines

hk::Key NDCModel::AddPolylineVertexXYZ(double x, double y, double z, int shift)
{
    // In capture mode the point goes, in absolute coordinates, to the break-line list and not to
    // the kit. The flag that comes back is fed into the next call, which is how consecutive points
    // join one break line. There is no key to return.
    if (m_capture == 1) {
        if (m_breakLineSink)
            m_startBreakLine = m_breakLineSink(x, y, z, m_startBreakLine, 1000);
        else
            m_startBreakLine = twAddBrkListPnt_multiple(m_startBreakLine, x, y, z, 1000);
        return hk::InvalidKey;
    }
    float fx, fy, fz;
    // The origin is taken off in doubles before narrowing. Near 4,000,000 neighbouring floats are
    // 0.25 apart, so 4000000.1 would be stored as 4000000.0, while the shifted value keeps its
    // millimetres.
    if (shift) {
        double sx = x, sy = y, sz = z;
        ShiftToOrigin(sx, sy, sz);
        fx = float(sx);
        fy = float(sy);
        // A height still missing after the shift is drawn at 0 in the model frame.
        fz = float(ZOr0(sz));
    } else {
        fx = float(x);
        fy = float(y);
        fz = float(ZOr0(z));
    }
    InkState& ink = Ink();
    // A vertex within 0.001 of the previous one on all three axes is a duplicate. The comparison
    // uses the unshifted arguments, so vertices of one polyline should all be passed in the same
    // frame.
    const bool duplicate = ink.haveLast && std::fabs(x - ink.last.GetX()) <= 0.001 &&
                           std::fabs(y - ink.last.GetY()) <= 0.001 && std::fabs(z - ink.last.GetZ()) <= 0.001;
    ink.last.SetXYZ(x, y, z);
    ink.last.SetDefined(1);
    ink.haveLast = 1;
    // The point has already become the last one, so the next vertex is compared with it even
    // though it wasn't inserted. An invalid key from here means nothing was added, not that the
    // polyline failed.
    if (duplicate)
        return hk::InvalidKey;
    ink.key = hk::InsertInk(fx, fy, fz);
    return ink.key;
}

hk::Key NDCModel::AddPolylineVertex(const Pnt& p, int shift)
{
    // A point without x and y is skipped, and the polyline then runs straight from the vertex
    // before it to the one after it.
    if (!p.HasXY())
        return hk::InvalidKey;
    return AddPolylineVertexXYZ(p.GetX(), p.GetY(), p.GetZ(), shift);
}

void NDCModel::RestartPolyline()
{
    // The kit's ink and the shared state are reset together. If the last vertex were kept, a new
    // line starting where the old one ended would lose its first vertex as a duplicate.
    hk::RestartInk();
    InkState& ink = Ink();
    ink.haveLast = 0;
    ink.key = hk::InvalidKey;
    ink.last = Pnt();
}

void NDCModel::BeginPolyline()
{
    // Capture starts a new break line through the flag alone and leaves the kit's ink untouched.
    if (m_capture == 1)
        m_startBreakLine = 1;
    else
        RestartPolyline();
}

hk::Key NDCModel::InsertLineXYZ(double x1, double y1, double z1, double x2, double y2, double z2, int shift)
{
    BeginPolyline();
    // The restart cleared the last vertex, so this one can't be dropped as a duplicate and its key
    // stands for the line. While capturing, the key is invalid. Missing heights become absolute 0
    // before the shift: with m_z0 at 100 they land at -100 in the model.
    const hk::Key k = AddPolylineVertexXYZ(x1, y1, ZOr0(z1), shift);
    AddPolylineVertexXYZ(x2, y2, ZOr0(z2), shift);
    return k;
}

hk::Key NDCModel::InsertLine(const Pnt* p1, const Pnt* p2, int shift)
{
    if (!Defined(p1) || !Defined(p2))
        return hk::InvalidKey;
    return InsertLineXYZ(p1->GetX(), p1->GetY(), p1->GetZ(), p2->GetX(), p2->GetY(), p2->GetZ(), shift);
}

hk::Key NDCModel::InsertStationedPolyline(double fromStation, double toStation)
{
    // Spans shorter than 0.001 draw nothing, as their ends would fall together.
    if (std::fabs(toStation - fromStation) < 0.001)
        return hk::InvalidKey;
    // The curve comes from the program-wide stationing, not from an argument, so the caller must
    // set it up just before this call.
    const ndcgeo::Stationing& st = ndcgeo::CurrentStationing();
    if (!st.IsValid())
        return hk::InvalidKey;
    // From station 0 to 50 with m_viewRes 10 the step is 5: vertices at 0, 5 and so on to 45, then
    // 50, which makes 10 chords.
    const double step = (toStation - fromStation) / m_viewRes;
    BeginPolyline();
    auto at = [&](double s) {
        Pnt p;
        p.SetXYZ(0, 0, 0);
        st.XY(s, &p);
        return AddPolylineVertex(p, 1);
    };
    at(fromStation);
    // counted steps: a float loop could gain or lose the last chord
    for (int i = 1; i < m_viewRes; ++i) {
        const double t = fromStation + step * i;
        // Inner vertices stay short of the end station, which is added separately below so that
        // the curve finishes on it exactly.
        if (!(t < toStation))
            break;
        at(t);
    }
    return at(toStation);
}

// Draws the span from p2 to p3; p1 and p4 only shape the curve. addFirst is for the first span of
// a run, since each later span starts at the vertex where the one before it ended.
hk::Key NDCModel::InsertSplineSegment(const Pnt& p1, const Pnt& p2, const Pnt& p3, const Pnt& p4, int addFirst)
{
    if (addFirst)
        AddPolylineVertex(p2, 1);
    for (const Pnt& p : ndcgeo::SplineSpan(p1, p2, p3, p4, m_viewRes))
        AddPolylineVertex(p, 1);
    return AddPolylineVertex(p3, 1);
}

// ------------------------------------------------------------------ markers and texts

hk::Key NDCModel::InsertMarkerXYZ(double x, double y, double z, int shift)
{
    if (x == NOVALUE || y == NOVALUE)
        return hk::InvalidKey;
    // The coordinates are by-value parameters, so the shift doesn't reach the caller.
    if (shift)
        ShiftToOrigin(x, y, z);
    return hk::InsertMarker(float(x), float(y), float(ZOr0(z)));
}

hk::Key NDCModel::InsertMarkerAtPnt(const Pnt* p)
{
    if (!Defined(p))
        return hk::InvalidKey;
    // A missing height becomes absolute 0 here, before the shift, so such a marker lies at
    // elevation 0 and not at the origin's height.
    return InsertMarkerXYZ(p->GetX(), p->GetY(), ZOr0(p->GetZ()), 1);
}

hk::Key NDCModel::InsertMarkerAtPointType(const PointType* p)
{
    if (!p || !p->hasPosition())
        return hk::InvalidKey;
    const Pnt q = p->getPnt();
    return InsertMarkerXYZ(q.GetX(), q.GetY(), ZOr0(q.GetZ()), 1);
}

hk::Key NDCModel::InsertMarkerDP(double x, double y, double z, int shift)
{
    if (shift) {
        ShiftToOrigin(x, y, z);
        // Rounding the shifted values through float puts the double-precision marker exactly where
        // an ordinary float marker of the same point would lie. Unshifted input keeps its full
        // precision.
        x = double(float(x));
        y = double(float(y));
        z = double(float(z));
    }
    // The leading :: selects the free function; without it the name would find this member, which
    // hides it.
    return ::InsertMarkerDP(QStringLiteral("."), x, y, z);
}

hk::Key NDCModel::InsertPolylineDP(int count, const double* xyz, int shift)
{
    // A count of 0 with a null array is accepted and gives an empty polyline call; a null array
    // with any points is refused.
    if (count < 0 || (count > 0 && !xyz))
        return hk::InvalidKey;
    // Works on a copy, because the shift changes coordinates in place and the caller's array is
    // const. Unlike the marker above, the vertices aren't rounded to float.
    std::vector<double> v(xyz, xyz + size_t(count) * 3);
    if (shift)
        for (int i = 0; i < count; ++i)
            ShiftToOrigin(v[size_t(3 * i)], v[size_t(3 * i + 1)], v[size_t(3 * i + 2)]);
    return ::InsertPolylineDP(QStringLiteral("."), count, v.data());
}

hk::Key NDCModel::InsertText(double x, double y, double z, const QString& text, int shift)
{
    if (text.isEmpty() || x == NOVALUE || y == NOVALUE)
        return hk::InvalidKey;
    // Done before the shift, so a text without a height sits at absolute elevation 0. If it is the
    // first thing drawn, it also sets the origin height to 0.
    z = ZOr0(z);
    if (shift)
        ShiftToOrigin(x, y, z);
    return hk::InsertText(float(x), float(y), float(z), text);
}

hk::Key NDCModel::InsertShell(int pointCount, const float* points, int faceListLength, const int* faces, int shift)
{
    if (pointCount <= 0 || !points || faceListLength <= 0 || !faces)
        return hk::InvalidKey;
    std::vector<hk::Pt> pts(static_cast<size_t>(pointCount));
    for (int i = 0; i < pointCount; ++i) {
        hk::Pt& p = pts[size_t(i)];
        p = {points[3 * i], points[3 * i + 1], points[3 * i + 2]};
        // Each point is shifted on its own in the copied array. Their number and order stay the
        // same, so the face list can be passed on unchanged.
        if (shift)
            ShiftToOriginF(p.x, p.y, p.z);
    }
    return hk::InsertShell(pointCount, pts.data(), faceListLength, faces);
}

// ------------------------------------------------------------------ arcs and circles

hk::Key NDCModel::InsertArcModelFrame(const Pnt& start, const Pnt& middle, const Pnt& end, int* turn)
{
    if (!start.HasXY() || !middle.HasXY() || !end.HasXY())
        return hk::InvalidKey;
    // The shift changes points in place, so it works on copies. Heights are filled in before it,
    // which makes a missing one absolute 0.
    Pnt s = start, m = middle, e = end;
    for (Pnt* p : {&s, &m, &e}) {
        if (!p->HasZ())
            p->SetZ(0);
        ShiftPntToOrigin(*p);
    }
    // Compares the directions of the two chords. Through (0,0), (0,50) and (0,100) both are equal,
    // and the points are drawn as a polyline. Through (0,10), (7.07,7.07) and (10,0) they differ
    // by 45 degrees, and an arc is inserted.
    const double a1 = ndcgeo::Azimuth(s.GetX(), s.GetY(), m.GetX(), m.GetY());
    const double a2 = ndcgeo::Azimuth(m.GetX(), m.GetY(), e.GetX(), e.GetY());
    // compared the short way round, so lines running north count as straight
    if (ndcgeo::AzimuthDifference(a1, a2) <= 0.001) {
        BeginPolyline();
        // The points are already in the model frame, so shift is 0; a second shift would subtract
        // the origin twice.
        hk::Key k = AddPolylineVertexXYZ(float(s.GetX()), float(s.GetY()), float(s.GetZ()), 0);
        hk::Key k2 = AddPolylineVertexXYZ(float(m.GetX()), float(m.GetY()), float(m.GetZ()), 0);
        hk::Key k3 = AddPolylineVertexXYZ(float(e.GetX()), float(e.GetY()), float(e.GetZ()), 0);
        // Two of the points may coincide, in which case one vertex is dropped without a key; the
        // first valid key is returned.
        return k != hk::InvalidKey ? k : (k2 != hk::InvalidKey ? k2 : k3);
    }
    // The middle point goes last: the test compares the direction to the end with the direction to
    // the middle, both seen from the start.
    if (turn)
        *turn = IsCounterClockwise(s, e, m);
    return hk::InsertCircularArc({float(s.GetX()), float(s.GetY()), float(s.GetZ())},
                                 {float(m.GetX()), float(m.GetY()), float(m.GetZ())},
                                 {float(e.GetX()), float(e.GetY()), float(e.GetZ())});
}

hk::Key NDCModel::InsertArc3Pnt(const Pnt& start, const Pnt& middle, const Pnt& end)
{
    return InsertArcModelFrame(start, middle, end, nullptr);
}

hk::Key NDCModel::InsertArcThroughPnts(const Pnt& start, const Pnt& middle, const Pnt& end)
{
    return InsertArcModelFrame(start, middle, end, nullptr);
}

hk::Key NDCModel::InsertArc3PntDP(const double* start, const double* middle, const double* end, int shift)
{
    if (!start || !middle || !end)
        return hk::InvalidKey;
    double p[3][3];
    const double* src[3] = {start, middle, end};
    for (int i = 0; i < 3; ++i) {
        double x = src[i][0], y = src[i][1], z = ZOr0(src[i][2]);
        if (shift)
            ShiftToOrigin(x, y, z);
        // Rounded through float after the shift, so that the arc meets float geometry drawn
        // through the same points.
        p[i][0] = double(float(x));
        p[i][1] = double(float(y));
        p[i][2] = double(float(z));
    }
    const double a1 = ndcgeo::Azimuth(p[0][0], p[0][1], p[1][0], p[1][1]);
    const double a2 = ndcgeo::Azimuth(p[1][0], p[1][1], p[2][0], p[2][1]);
    if (ndcgeo::AzimuthDifference(a1, a2) <= 0.001) {
        // Restarts the ink directly rather than through BeginPolyline, because these points go
        // straight to the kit and take no part in break-line capture.
        RestartPolyline();
        hk::Key k = hk::InvalidKey;
        for (auto& q : p) {
            hk::Key r = AddInkPointDP(QStringLiteral("."), q[0], q[1], q[2]);
            if (k == hk::InvalidKey)
                k = r;
        }
        return k;
    }
    return InsertArcDP(QStringLiteral("."), p[0], p[1], p[2]);
}

hk::Key NDCModel::InsertCircle3PntF(const float* p1, const float* p2, const float* p3, int shift)
{
    if (!p1 || !p2 || !p3)
        return hk::InvalidKey;
    double p[3][3];
    const float* src[3] = {p1, p2, p3};
    for (int i = 0; i < 3; ++i) {
        p[i][0] = src[i][0];
        p[i][1] = src[i][1];
        p[i][2] = src[i][2];
        // Shifting comes before the test for a circle, so even a refused circle can set the model
        // origin.
        if (shift)
            ShiftToOrigin(p[i][0], p[i][1], p[i][2]);
    }
    double cx, cy;
    // The centre is only a test that the points define a circle; its coordinates aren't used.
    // Points in line in plan may still form an upright circle: (0,0,0), (1,0,1) and (2,0,0) fail
    // in x-y but have a centre in x-z. Only when all three planes fail is the circle refused.
    const int planes[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    bool ok = false;
    for (const auto& pl : planes)
        if (ndcgeo::CircleCentre(p[0][pl[0]], p[0][pl[1]], p[1][pl[0]], p[1][pl[1]], p[2][pl[0]], p[2][pl[1]], &cx,
                                 &cy)) {
            ok = true;
            break;
        }
    if (!ok)
        return hk::InvalidKey;
    return hk::InsertCircle({float(p[0][0]), float(p[0][1]), float(p[0][2])},
                            {float(p[1][0]), float(p[1][1]), float(p[1][2])},
                            {float(p[2][0]), float(p[2][1]), float(p[2][2])});
}

hk::Key NDCModel::InsertCircle3Pnt(const Pnt& p1, const Pnt& p2, const Pnt& p3, int shift)
{
    if (!p1.HasXY() || !p2.HasXY() || !p3.HasXY())
        return hk::InvalidKey;
    // shift in doubles first: floats of survey coordinates lose the metre
    double d[3][3] = {{p1.GetX(), p1.GetY(), ZOr0(p1.GetZ())},
                      {p2.GetX(), p2.GetY(), ZOr0(p2.GetZ())},
                      {p3.GetX(), p3.GetY(), ZOr0(p3.GetZ())}};
    float f[3][3];
    for (int i = 0; i < 3; ++i) {
        if (shift)
            ShiftToOrigin(d[i][0], d[i][1], d[i][2]);
        for (int j = 0; j < 3; ++j)
            f[i][j] = float(d[i][j]);
    }
    // The points are already shifted, hence shift 0.
    return InsertCircle3PntF(f[0], f[1], f[2], 0);
}

int NDCModel::IsCounterClockwise(const Pnt& p1, const Pnt& p2, const Pnt& p3)
{
    // Both azimuths are taken from p1, so the result tells on which side of the line from p1 to p2
    // the point p3 lies. Callers pass start, end, middle.
    const double d = angles::diff(ndcgeo::Azimuth(p1.GetX(), p1.GetY(), p2.GetX(), p2.GetY()),
                                  ndcgeo::Azimuth(p1.GetX(), p1.GetY(), p3.GetX(), p3.GetY()));
    return d < 0 ? 1 : 0;
}

// ------------------------------------------------------------------ figures

hk::Key NDCModel::InsertFigureArcCentre(const Pnt& start, const Pnt& centre, const Pnt& end, int largeArc, int* turn)
{
    if (!start.HasXY() || !centre.HasXY() || !end.HasXY())
        return hk::InvalidKey;
    // the arc that is large (over 180 degrees) or small as the node says
    const double a0 = std::atan2(start.GetY() - centre.GetY(), start.GetX() - centre.GetX());
    const double a1 = std::atan2(end.GetY() - centre.GetY(), end.GetX() - centre.GetX());
    // The counter-clockwise sweep from start to end, in radians within one full turn.
    const double ccw = angles::wrap2Pi(a1 - a0);
    const bool ccwIsLarge = ccw > M_PI;
    // Picks the direction whose sweep has the wanted size. With the start at 0 and the end at 90
    // degrees, the counter-clockwise sweep is 90: a small arc goes counter-clockwise, a large one
    // clockwise through 270.
    const int clockwise = (largeArc != 0) != ccwIsLarge ? 1 : 0;
    ndcgeo::Stationing& st = ndcgeo::CurrentStationing();
    // This also overwrites the program-wide stationing, which the steps below read. If no arc can
    // be set up, the figure still gets a straight line, and turn stays unwritten.
    if (!st.InitWithPnts(1, start, centre, end, clockwise))
        return InsertLine(&start, &end, 1);
    // Capture needs points, and an arc inserted into the kit would give none, so the curve is sent
    // as chords.
    if (m_capture == 1) {
        m_startBreakLine = 1;
        return InsertStationedPolyline(0, st.EndStation());
    }
    Pnt mid;
    mid.SetXYZ(0, 0, 0);
    // The point at half the arc's length fixes which way round the kit draws it. Its height is the
    // mean of the ends, with a missing one taken as 0: 100 and 104 give 102.
    st.XY(st.EndStation() / 2, &mid);
    mid.SetZ((ZOr0(start.GetZ()) + ZOr0(end.GetZ())) / 2);
    if (turn)
        *turn = IsCounterClockwise(start, end, mid);
    return InsertArcThroughPnts(start, mid, end);
}

hk::Key NDCModel::InsertFigureArc3Pnt(const Pnt& start, const Pnt& middle, const Pnt& end, int* turn)
{
    if (!start.HasXY() || !middle.HasXY() || !end.HasXY())
        return hk::InvalidKey;
    // While capturing, the arc is sent as chords, or as one straight line when the three points
    // give no arc. turn isn't written on this path.
    if (m_capture == 1) {
        ndcgeo::Stationing& st = ndcgeo::CurrentStationing();
        m_startBreakLine = 1;
        if (st.InitWithPnts(2, start, middle, end, 0))
            InsertStationedPolyline(0, st.EndStation());
        else
            InsertLine(&start, &end, 1);
        return Ink().key;
    }
    return InsertArcModelFrame(start, middle, end, turn);
}

hk::Key NDCModel::InsertFigureSplineRun(const std::vector<Pnt>& run, int closed, const Pnt* lastSegmentStart,
                                        const Pnt* secondNode)
{
    if (run.size() < 2)
        return hk::InvalidKey;
    // Checked before anything is drawn, so one undefined node rejects the whole run instead of
    // leaving half a curve.
    for (const Pnt& p : run)
        if (!p.HasXY())
            return hk::InvalidKey;
    // Two nodes give a straight line, even in a closed figure; the code below needs a third.
    if (run.size() == 2)
        return InsertLine(&run[0], &run[1], 1);
    // a guide point beyond an open end: the neighbour mirrored through the end
    auto mirror = [](const Pnt& end, const Pnt& neighbour) {
        Pnt m = end;
        m.SetX(2 * end.GetX() - neighbour.GetX());
        m.SetY(2 * end.GetY() - neighbour.GetY());
        return m;
    };
    BeginPolyline();
    Pnt p0 = closed && lastSegmentStart && lastSegmentStart->HasXY() ? *lastSegmentStart : mirror(run[0], run[1]);
    Pnt p1 = run[0], p2 = run[1], p3 = run[2];
    hk::Key key = InsertSplineSegment(p0, p1, p2, p3, 1);
    // The window of four points moves on by one node per span. For nodes A, B, C, D the call above
    // draws A to B, this loop draws B to C with D as guide, and the call after it draws C to D.
    for (size_t i = 3; i < run.size(); ++i) {
        p0 = p1;
        p1 = p2;
        p2 = p3;
        p3 = run[i];
        key = InsertSplineSegment(p0, p1, p2, p3, 0);
    }
    p0 = p1;
    p1 = p2;
    p2 = p3;
    // p2 is now the last node and p1 the one before it, so the guide lies beyond the end of the
    // run.
    p3 = closed && secondNode && secondNode->HasXY() ? *secondNode : mirror(p2, p1);
    key = InsertSplineSegment(p0, p1, p2, p3, 0);
    hk::SetVisibility(QStringLiteral("edges=on,markers=on"));
    // The last vertex may have been dropped as a duplicate and given no key; the shared state
    // still holds the key of the last one inserted.
    return Ink().key != hk::InvalidKey ? Ink().key : key;
}

namespace {
bool IsArcMiddle(int type)
{
    return type == 1 || type == 2 || type == 3;
}
} // namespace

hk::Key NDCModel::InsertFigureArcCentre(const SegmentPnt* node, int* turn)
{
    if (!node || !node->next || !node->next->next)
        return hk::InvalidKey;
    const SegmentPnt* centre = node->next;
    // The arc takes three linked nodes: this one, the centre after it and the end after that. Type
    // 2 on the centre node asks for the large arc.
    return InsertFigureArcCentre(node->pnt, centre->pnt, centre->next->pnt, centre->type == 2, turn);
}

hk::Key NDCModel::InsertFigureArc3Pnt(const SegmentPnt* node, int* turn)
{
    if (!node || !node->next || !node->next->next)
        return hk::InvalidKey;
    return InsertFigureArc3Pnt(node->pnt, node->next->pnt, node->next->next->pnt, turn);
}

const SegmentPnt* NDCModel::SplineRunEnd(const SegmentPnt* node)
{
    if (!node || !node->next)
        return nullptr;
    const SegmentPnt* end = node->next;
    // The next node belongs to the run whatever its type; type 6 carries the run on. Following
    // types 6, 6, 0 end the run at the 0 node, while 6, 6, 1 end it at the second 6.
    while (end->type == 6 && end->next && !IsArcMiddle(end->next->type))
        end = end->next;
    return end;
}

hk::Key NDCModel::InsertFigureSpline(const SegmentPnt* node)
{
    const SegmentPnt* end = SplineRunEnd(node);
    if (!end)
        return hk::InvalidKey;
    if (!end->next && end == node->next)
        return InsertLine(&node->pnt, &end->pnt, 1);
    std::vector<Pnt> run;
    // Ends safely at the run's last node, because SplineRunEnd reached it over the same next
    // links.
    for (const SegmentPnt* n = node;; n = n->next) {
        run.push_back(n->pnt);
        if (n == end)
            break;
    }
    const FigInfo* f = node->figure;
    const bool closed = f && f->closed && f->first && f->last && f->first != f->last;
    // Guides come from the figure only where the run touches its ends. With nodes A to E from
    // first to last, a spline starting at A gets D as its guide and one ending at E gets B.
    // Elsewhere the pointers stay null and the guide is mirrored.
    const Pnt* before = closed && node == f->first && f->last->prev ? &f->last->prev->pnt : nullptr;
    const Pnt* after = closed && end == f->last && f->first->next ? &f->first->next->pnt : nullptr;
    return InsertFigureSplineRun(run, closed ? 1 : 0, before, after);
}

// ------------------------------------------------------------------ styled geometry

hk::Key NDCModel::StyledBegin(hk::Key key, int colour, const QString& pattern, int weight)
{
    // Opens two segments, the given one and a nameless child, and sets the style in the child so
    // that its siblings keep theirs. Each call must be paired with StyledEnd, with no return
    // between them.
    hk::OpenSegmentByKey(key);
    const hk::Key sub = hk::OpenSegment(QString());
    hk::SetColorByIndex(QStringLiteral("geometry"), colour);
    hk::SetLinePattern(pattern);
    hk::SetLineWeight(double(weight));
    return sub;
}

void NDCModel::StyledEnd()
{
    // One close for the child and one for the segment it was opened in.
    hk::CloseSegment();
    hk::CloseSegment();
}

hk::Key NDCModel::InsertStyledLine(hk::Key key, const Pnt* p1, const Pnt* p2, int colour, const QString& pattern,
                                   int weight, int arrow)
{
    // Input is checked before StyledBegin, so a refusal leaves no segment open.
    if (!hk::IsValidKey(key) || !Defined(p1) || !Defined(p2))
        return hk::InvalidKey;
    const hk::Key sub = StyledBegin(key, colour, pattern, weight);
    if (arrow == 1)
        hk::SetCallback(QStringLiteral("draw dc polyline = arrow_line"));
    InsertLine(p1, p2, 1);
    StyledEnd();
    // The key is that of the new sub-segment, not of the line, so it covers both the style and the
    // geometry.
    return sub;
}

hk::Key NDCModel::InsertStyledCircle(hk::Key key, const Pnt* centre, double radius, int colour, int faceColour,
                                     const QString& pattern, int weight, int filled)
{
    // Written as a negation so that a radius that isn't a number is refused too.
    if (!hk::IsValidKey(key) || !Defined(centre) || !(radius > 0))
        return hk::InvalidKey;
    const hk::Key sub = StyledBegin(key, colour, pattern, weight);
    hk::SetColorByIndex(QStringLiteral("face"), faceColour);
    hk::SetVisibility(filled == 1 ? QStringLiteral("faces=on") : QStringLiteral("faces=off"));
    const double x = centre->GetX(), y = centre->GetY(), z = ZOr0(centre->GetZ());
    // Three points a quarter turn apart. Centre (100,200) with radius 5 gives (100,205), (105,200)
    // and (100,195).
    InsertCircle3Pnt(Pnt(QString(), x, y + radius, z), Pnt(QString(), x + radius, y, z),
                     Pnt(QString(), x, y - radius, z), 1);
    StyledEnd();
    return sub;
}

hk::Key NDCModel::InsertStyledArcByCentre(hk::Key key, const Pnt* start, const Pnt* end, const Pnt* centre,
                                          int direction, int colour, const QString& pattern, int weight, int arrow)
{
    if (!hk::IsValidKey(key) || !Defined(start) || !Defined(end) || !Defined(centre))
        return hk::InvalidKey;
    // The radius comes from the start alone; the centre gives the end's direction but not its
    // distance.
    const double r = ndcgeo::Distance2D(centre->GetX(), centre->GetY(), start->GetX(), start->GetY());
    const double a1 = ndcgeo::Azimuth(centre->GetX(), centre->GetY(), start->GetX(), start->GetY());
    const double a2 = ndcgeo::Azimuth(centre->GetX(), centre->GetY(), end->GetX(), end->GetY());
    double s = 0;
    if (direction == 0) {
        // Half the sweep, added to the start azimuth to find the middle of the arc. From 350 to 20
        // degrees clockwise the sweep is 30, so the middle is at 365, that is 5. Counter-clockwise
        // it is 330, and the middle is at 350 - 165 = 185.
        s = angles::wrap360(a2 - a1) * 0.5;
    } else if (direction == 1) {
        s = angles::wrap360(a1 - a2) * -0.5;
    }
    Pnt mid;
    double mx, my;
    ndcgeo::Traverse(centre->GetX(), centre->GetY(), a1 + s, r, &mx, &my);
    mid.SetXYZ(mx, my, (ZOr0(start->GetZ()) + ZOr0(end->GetZ())) / 2);
    mid.SetDefined(1);
    const hk::Key sub = StyledBegin(key, colour, pattern, weight);
    if (arrow == 1)
        hk::SetCallback(direction == 0 ? QStringLiteral("draw dc polyline = arrow_cw")
                                       : QStringLiteral("draw dc polyline = arrow_ccw"));
    InsertArcThroughPnts(*start, mid, *end);
    StyledEnd();
    return sub;
}

hk::Key NDCModel::InsertStyledArc3Pnt(hk::Key key, const Pnt* start, const Pnt* end, const Pnt* middle, int colour,
                                      const QString& pattern, int weight, int arrow)
{
    if (!hk::IsValidKey(key) || !Defined(start) || !Defined(end) || !Defined(middle))
        return hk::InvalidKey;
    const double x1 = start->GetX(), y1 = start->GetY(), x2 = end->GetX(), y2 = end->GetY(), x3 = middle->GetX(),
                 y3 = middle->GetY();
    // Zero when the three points lie on one line in plan: start (0,0), end (10,0) and middle (5,0)
    // give 0, while middle (5,5) gives -100. Nearly straight points pass this exact test and are
    // caught by the azimuth tolerance when the arc is inserted.
    const double det = 2 * ((y2 - y3) * (x3 - x1) - (x2 - x3) * (y3 - y1));
    const hk::Key sub = StyledBegin(key, colour, pattern, weight);
    if (det != 0) {
        if (arrow == 1)
            hk::SetCallback(IsCounterClockwise(*start, *end, *middle) == 0
                                ? QStringLiteral("draw dc polyline = arrow_cw")
                                : QStringLiteral("draw dc polyline = arrow_ccw"));
        InsertArcThroughPnts(*start, *middle, *end);
    } else {
        if (arrow == 1)
            hk::SetCallback(QStringLiteral("draw dc polyline = arrow_line"));
        // The middle point is left out: the line runs directly from start to end.
        InsertLine(start, end, 1);
    }
    StyledEnd();
    return sub;
}

hk::Key NDCModel::InsertDashedLineXYZ(double x1, double y1, double z1, double x2, double y2, double z2, int colour,
                                      int dashStyle, int shift)
{
    if (x1 == NOVALUE || y1 == NOVALUE || x2 == NOVALUE || y2 == NOVALUE)
        return hk::InvalidKey;
    // No sub-segment is opened here, so colour and pattern are set on whatever segment the caller
    // has open and stay there after the line.
    hk::SetColorByIndex(QStringLiteral("lines"), colour);
    hk::SetLinePattern(dashStyle == 1 ? QStringLiteral("- -")
                                      : (dashStyle == 2 ? QStringLiteral("....") : QStringLiteral("----")));
    return InsertLineXYZ(x1, y1, z1, x2, y2, z2, shift);
}

hk::Key NDCModel::InsertDashedLine(const Pnt* start, const Pnt* end, int colour, int dashStyle, int shift)
{
    if (!Defined(start) || !Defined(end))
        return hk::InvalidKey;
    return InsertDashedLineXYZ(start->GetX(), start->GetY(), start->GetZ(), end->GetX(), end->GetY(), end->GetZ(),
                               colour, dashStyle, shift);
}

// ------------------------------------------------------------------ stored-point forms

namespace {
// Returns a copy, or nothing for a null pointer. Whether the point has coordinates is checked
// later by the functions it is passed to.
std::optional<Pnt> PntOf(const CgPoint* p)
{
    if (!p)
        return std::nullopt;
    return p->getPnt();
}
} // namespace

hk::Key NDCModel::InsertStyledLineAtCgPoints(hk::Key key, const CgPoint* p1, const CgPoint* p2, int colour,
                                             const QString& pattern, int weight, int arrow)
{
    // The copies live until this function returns, so the pointers passed on stay valid for the
    // whole call.
    auto a = PntOf(p1), b = PntOf(p2);
    return a && b ? InsertStyledLine(key, &*a, &*b, colour, pattern, weight, arrow) : hk::InvalidKey;
}

hk::Key NDCModel::InsertStyledArcByCentreAtCgPoints(hk::Key key, const CgPoint* start, const CgPoint* end,
                                                    const CgPoint* centre, int direction, int colour,
                                                    const QString& pattern, int weight, int arrow)
{
    auto s = PntOf(start), e = PntOf(end), c = PntOf(centre);
    return s && e && c ? InsertStyledArcByCentre(key, &*s, &*e, &*c, direction, colour, pattern, weight, arrow)
                       : hk::InvalidKey;
}

hk::Key NDCModel::InsertStyledArc3PntAtCgPoints(hk::Key key, const CgPoint* start, const CgPoint* end,
                                                const CgPoint* middle, int colour, const QString& pattern, int weight,
                                                int arrow)
{
    auto s = PntOf(start), e = PntOf(end), m = PntOf(middle);
    return s && e && m ? InsertStyledArc3Pnt(key, &*s, &*e, &*m, colour, pattern, weight, arrow) : hk::InvalidKey;
}

hk::Key NDCModel::InsertDashedLineAtCgPoints(const CgPoint* start, const CgPoint* end, int colour, int dashStyle,
                                             int shift)
{
    auto s = PntOf(start), e = PntOf(end);
    return s && e ? InsertDashedLine(&*s, &*e, colour, dashStyle, shift) : hk::InvalidKey;
}
