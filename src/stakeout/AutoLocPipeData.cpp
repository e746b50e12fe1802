// The pipe line record and its plan geometry.

#include "stakeout/AutoLocPipeData.h"

#include <cmath>

#include "stakeout/AutoLocTexts.h"
#include "stakeout/StakeHost.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/figures/FigInfo.h"

namespace {

constexpr double kRad = M_PI / 180.0;
// "Figure %1", the label of a figure with neither name nor code.
constexpr int kTextUnnamedFigure = 22769;

// An end counts as defined only with its elevation, so a line known in plan alone has no azimuth,
// projection or crossing either.
bool defined3(double x, double y, double z) { return defined(x) && defined(y) && defined(z); }

// Accepts negative distances, which ProjectPoint and IntersectRay produce for points behind their
// origin: -5 at azimuth 90 becomes 5 at 270. If the first traverse fails, the starting point comes
// back unchanged.
Pnt traversed(const Pnt& from, double azimuth, double distance)
{
    Pnt out = from;
    if (!trav(from, normang(azimuth), std::fabs(distance), out))
        return from;
    if (distance < 0) {
        out = from;
        trav(from, normang(azimuth + 180.0), -distance, out);
    }
    return out;
}

} // namespace

// The six coordinates have no initialiser in the class, so Reset gives them their first value; the
// flag and the node id have theirs in the declaration.
CAutoLocPipeData::CAutoLocPipeData() { Reset(); }

CAutoLocPipeData::~CAutoLocPipeData() = default;

void CAutoLocPipeData::Reset()
{
    m_startX = m_startY = m_startZ = NOVALUE;
    m_endX = m_endY = m_endZ = NOVALUE;
    m_firstSource.clear();
    m_secondSource.clear();
    m_wall1.reset();
    m_wall2.reset();
}

void CAutoLocPipeData::SetStart(double x, double y, double z)
{
    m_startX = x;
    m_startY = y;
    m_startZ = z;
}

void CAutoLocPipeData::SetEnd(double x, double y, double z)
{
    m_endX = x;
    m_endY = y;
    m_endZ = z;
}

void CAutoLocPipeData::GetStart(Pnt* out) const
{
    if (out)
        out->SetXYZ(m_startX, m_startY, m_startZ);
}

void CAutoLocPipeData::GetEnd(Pnt* out) const
{
    if (out)
        out->SetXYZ(m_endX, m_endY, m_endZ);
}

// Meaningful only with both ends defined, which is not tested here. The elevation is halved too:
// ends at 10 and 12 give 11.
void CAutoLocPipeData::GetMidPoint(Pnt* out) const
{
    if (out)
        out->SetXYZ(m_startX + 0.5 * (m_endX - m_startX), m_startY + 0.5 * (m_endY - m_startY),
                    m_startZ + 0.5 * (m_endZ - m_startZ));
}

int CAutoLocPipeData::IsStartDefined() const { return defined3(m_startX, m_startY, m_startZ) ? 1 : 0; }
int CAutoLocPipeData::IsEndDefined() const { return defined3(m_endX, m_endY, m_endZ) ? 1 : 0; }

int CAutoLocPipeData::HasPlanLength() const
{
    if (!IsStartDefined() || !IsEndDefined())
        return 0;
    return std::hypot(m_endX - m_startX, m_endY - m_startY) > 0.0 ? 1 : 0;
}

void CAutoLocPipeData::SetSource(const QString& first, const QString& second, std::intptr_t nodeId)
{
    m_firstSource = first;
    m_secondSource = second;
    m_figureNodeId = nodeId;
}

int CAutoLocPipeData::GetWallPoints(Pnt* p1, Pnt* p2) const
{
    if (!m_wall1 || !m_wall2 || !m_wall1->IsDefined() || !m_wall2->IsDefined())
        return 0;
    if (p1)
        *p1 = *m_wall1;
    if (p2)
        *p2 = *m_wall2;
    return 1;
}

void CAutoLocPipeData::SetWallPoints(const Pnt* p1, const Pnt* p2)
{
    m_wall1.reset();
    m_wall2.reset();
    if (p1 && p2) {
        m_wall1 = std::make_unique<Pnt>(*p1);
        m_wall2 = std::make_unique<Pnt>(*p2);
    }
}

int CAutoLocPipeData::GetAzimuth(double* azimuth) const
{
    if (!HasPlanLength())
        return 0;
    Pnt s, e;
    GetStart(&s);
    GetEnd(&e);
    if (azimuth)
        *azimuth = azm(s, e);
    return 1;
}

// The difference is taken into [0, 360), so a near match shows up at either end of that range: 10
// against 10.5 gives 359.5 and still counts as along. A 0 can also mean that there is no direction
// to compare with, not just the opposite one.
int CAutoLocPipeData::IsAlongPipe(double azimuth) const
{
    double a = 0;
    if (!GetAzimuth(&a) || azimuth == NOVALUE)
        return 0;
    const double f = normang(a - azimuth);
    return (f > 1.0 && f < 359.0) ? 0 : 1;
}

void CAutoLocPipeData::OrientToStation(const Pnt& station)
{
    if (!IsStartDefined() || !IsEndDefined() || !station.HasXY())
        return;
    Pnt s, e;
    GetStart(&s);
    GetEnd(&e);
    // The margin keeps the order when both ends are practically equally far: 20.0005 to the start
    // and 20.000 to the end changes nothing. Only coordinates are swapped; the source names stay
    // in the order they were given.
    if (dist(station, e) < dist(station, s) - 0.001) {
        SetStart(e.GetX(), e.GetY(), e.GetZ());
        SetEnd(s.GetX(), s.GetY(), s.GetZ());
    }
}

// Interpolates by plan distance and carries the grade on beyond both ends. From 100 to 102 over a
// length of 20, a point 5 past the start gets 100.5 and one 5 behind it 99.5. The point must lie
// on the line, since the side is judged by IsAlongPipe. Without a plan length the start elevation
// is returned as it is.
double CAutoLocPipeData::ElevationAt(const Pnt& x) const
{
    Pnt s, e;
    GetStart(&s);
    GetEnd(&e);
    const double length = dist(s, e);
    if (!HasPlanLength() || !x.HasXY())
        return m_startZ;
    const double along = dist(s, x);
    double dz = along / length * (m_endZ - m_startZ);
    // A point on the start itself has no direction from it.
    if (along > 0.0 && !IsAlongPipe(azm(s, x)))
        dz = -dz;
    return m_startZ + dz;
}

// Works from the distance d and the angle theta between the pipe and the direction to the point:
// the cosine gives the way along, the sine the offset. For a pipe at azimuth 90 and a point 10
// away at 120, that is 8.66 along and 5.0 to the right. The foot may lie outside the two ends. A
// point on the start takes the pipe's azimuth, so its offset is 0.
int CAutoLocPipeData::ProjectPoint(const Pnt& point, double* horizontal, double* vertical, Pnt* foot) const
{
    if (!HasPlanLength() || !point.HasXY())
        return 0;
    Pnt s;
    GetStart(&s);
    double a = 0;
    GetAzimuth(&a);
    const double d = dist(s, point);
    const double b = d > 0.0 ? azm(s, point) : a;
    const double theta = normang(b - a) * kRad;
    Pnt f = traversed(s, a, d * std::cos(theta));
    f.SetZ(ElevationAt(f));
    if (horizontal)
        *horizontal = d * std::sin(theta);
    if (vertical)
        *vertical = point.HasZ() ? f.GetZ() - point.GetZ() : NOVALUE;
    if (foot)
        foot->SetXYZ(f.GetX(), f.GetY(), f.GetZ());
    return 1;
}

// Solves the triangle of origin, start and crossing by the law of sines. With the start 10 due
// north and the pipe at azimuth 90, a sight at 45 meets it after 14.14. At 135 the length is
// -14.14: the crossing then lies behind the origin and is still returned, so both lines count as
// unbounded.
int CAutoLocPipeData::IntersectRay(const Pnt& origin, double azimuth, Pnt* crossing) const
{
    if (!HasPlanLength() || !origin.HasXY() || azimuth == NOVALUE)
        return 0;
    Pnt s;
    GetStart(&s);
    double a = 0;
    GetAzimuth(&a);
    const double d = dist(origin, s);
    const double u = d > 0.0 ? azm(origin, s) : a;
    const double w = normang(a - u + 180.0) * kRad;
    const double sinD = std::sin(normang(azimuth - a) * kRad);
    // A line of sight along the pipe never crosses it.
    if (std::fabs(sinD) < 1e-12)
        return 0;
    const double length = d * std::sin(w) / sinD;
    Pnt x = traversed(origin, azimuth, length);
    x.SetZ(ElevationAt(x));
    if (crossing)
        crossing->SetXYZ(x.GetX(), x.GetY(), x.GetZ());
    return 1;
}

int CAutoLocPipeData::FootOfPerpendicular(const Pnt& point, Pnt* foot) const
{
    double a = 0;
    if (!GetAzimuth(&a))
        return 0;
    // One perpendicular azimuth serves both sides of the pipe, because IntersectRay also follows
    // the ray backwards.
    return IntersectRay(point, normang(a + 90.0), foot);
}

// Point is both input and result, and only its X and Y change, so it keeps its elevation. The
// spots are expected to have moved roughly parallel to the pipe: a direction more than one degree
// off start to end is taken as the way back. With the pipe at 90 and spots 0.4 apart towards 270,
// the point moves 0.4 at 270.
int CAutoLocPipeData::StepAlongPipe(const Pnt& last, const Pnt& previous, Pnt* point) const
{
    double pipe = 0;
    if (!point || !GetAzimuth(&pipe))
        return 0;
    const double x = dist(previous, last);
    if (x == NOVALUE)
        return 0;
    const double a = x > 0.0 ? azm(previous, last) : pipe;
    const double direction = IsAlongPipe(a) ? pipe : normang(pipe + 180.0);
    const Pnt moved = traversed(*point, direction, x);
    point->SetX(moved.GetX());
    point->SetY(moved.GetY());
    return 1;
}

int CAutoLocPipeData::Describe(QString* text) const
{
    // The node is looked up by its key on each call instead of being held by pointer, so a record
    // can outlive the figure it came from. Keys of zero or below skip the lookup.
    return DescribeNode(m_figureNodeId > 0 ? stakeHost().FigureNodeByKey(m_figureNodeId) : nullptr, text);
}

int CAutoLocPipeData::DescribeNode(const SegmentPnt* node, QString* text)
{
    if (!node || !node->figure)
        return 0;
    const FigInfo& figure = *node->figure;
    // The figure's name, else its code, with its number; "Figure n" without either.
    const QString name = !figure.name.isEmpty() ? figure.name : figure.FeatureCode();
    // A figure named Water with number 3 reads Water:3. A node with a successor is described as a
    // segment with both point names, the last node of a figure by its own point alone.
    const QString label = name.isEmpty() ? CLoadStr(kTextUnnamedFigure).arg(figure.number)
                                         : QStringLiteral("%1:%2").arg(name).arg(figure.number);
    if (text) {
        *text = node->next
                    ? CLoadStr(AutoLocText::FigureSegment).arg(label, node->pnt.GetIdTxt(), node->next->pnt.GetIdTxt())
                    : CLoadStr(AutoLocText::FigureNode).arg(label, node->pnt.GetIdTxt());
    }
    return 1;
}
