/*
 * Works out what to stake on a reference line beside an alignment, and reports a measured point
 * against it. A station on the alignment is the driving value: FindRefSegment picks the line
 * segment for it, GetRefPointAtStation meets that segment with the alignment's normal, and
 * ApplyOffsets shifts the result into the design point. Measured points go the other way, by a
 * perpendicular foot on the same segment, so changing the station also changes what a measurement
 * is compared with. SetAlignment must bind an alignment and a line before the geometry gives
 * results. Lookups report failure through their return value and usually a reason text, and the
 * report methods build on them.
 */
#include "stakeout/AlignStakeRefLogic.h"

#include <cmath>
#include <cstdint>

#include "design/AlignmentQV.h"
#include "job/RawValues.h"
#include "tools/Angles.h"
#include "tools/Cogo.h"
#include "tools/DblTol.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/figures/FigInfo.h"
#include "tools/lx/StaEquation.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"

namespace {

// Stations, offsets and lengths closer than this count as equal, so rounding noise neither skips a
// stop nor flips a side.
constexpr double kTol = 1e-6;
constexpr int kLineFromDrawing = 6;
// Stations and points are taken on the alignment only: its first and last
// elements are not extended.
constexpr int kStrict = 1;
const char* const kLineEnd = "\r\r\n";

// Ids handed to CLoadStr. The empty-value texts also serve for input that cannot be read.
enum Text {
    TextNoLine = 16380, TextEmptyStation = 16385, TextEmptyInterval = 16386, TextEmptyOffset = 16387,
    TextEmptyIncrement = 16388, TextEmptyVertical = 16389, TextRefLine = 16390, TextTargetOff = 16391,
    TextStation = 16392, TextOutOfRange = 16393, TextOnLine = 24591, TextRight = 24592, TextLeft = 24593,
    TextMeasuredOff = 24638, TextAlong = 24643, TextOnStation = 24644, TextAhead = 24645, TextBack = 24646,
    TextOnOffset = 24647, TextOut = 24648, TextIn = 24649,
};

// For fixed texts. Callers that want no reason pass null, as FormatStakeBarText does.
void setError(QString* error, const char* text)
{
    if (error)
        *error = QString::fromLatin1(text);
}

const char* const kNoSegment = "Unable to find intersection point on reference line - two computation points not found";

} // namespace

// The pointers are dropped, not deleted: alignment, line and utility belong to others.
CAlignStakeRefLogic::~CAlignStakeRefLogic()
{
    m_utility = nullptr;
    m_alignment = nullptr;
    m_refLine = nullptr;
}

// ---------------------------------------------------------------- binding

void CAlignStakeRefLogic::SetAlignment(CSurveyUtility* utility, AlignmentQV* alignment, FigInfo* refLine)
{
    // Binding the same alignment again without a line means "carry on": the bound line, station
    // and offsets stay, and with auto advance on, the station moves one step in the current
    // direction. Any other call starts over.
    if (alignment && alignment == m_alignment && !refLine && m_refLine) {
        if (m_autoAdvance == 1) {
            if (m_direction == 0)
                NextStation();
            else
                PreviousStation();
        }
        return;
    }
    // Without a computed range these limits let the steps run unclamped.
    m_maxStation = kFloatMax;
    m_minStation = -kFloatMax;
    m_utility = utility;
    m_alignment = alignment;
    m_refLine = refLine;
    // The cache must be emptied before the range is computed below, because vertices() takes part
    // in that and would otherwise judge the new line by old entries.
    m_vertices.clear();
    m_verticesKnown = false;
    m_station = 0.0;
    double max = 0.0, min = 0.0;
    // Reads the members set just above, so the pointers have to be assigned first. Staking starts
    // at the lowest station the line reaches.
    if (alignment && refLine && ComputeStationRange(&max, &min)) {
        m_maxStation = max;
        m_minStation = min;
        m_station = min;
    }
    // Offsets belong to one line and start at zero with a new one; interval and offset increment
    // are kept across bindings.
    m_offset = 0.0;
    m_verticalOffset = 0.0;
}

// Keeps the alignment, station and offsets. With no line bound, the next SetAlignment no longer
// takes its "carry on" path and resets them.
void CAlignStakeRefLogic::ClearRefLine()
{
    m_refLine = nullptr;
    m_vertices.clear();
    m_verticesKnown = false;
}

// The "no line" text is loaded first, so it stays as the answer when either the alignment or the
// line is missing.
void CAlignStakeRefLogic::GetRefLineName(QString& name) const
{
    name = CLoadStr(TextNoLine);
    if (!m_alignment || !m_refLine)
        return;
    name = m_refLine->kind == kLineFromDrawing ? QStringLiteral("DXF: ") + m_refLine->name
                                               : m_refLine->GetDisplayName();
}

// The reference points into the cache: a later call that rebuilds it invalidates the contents, so
// do not hold it across edits of the line.
const std::vector<CAlignStakeRefLogic::Vertex>& CAlignStakeRefLogic::vertices()
{
    // The line belongs to the linework, which may edit it while it is bound:
    // the stations are worked out again when its chain or a vertex moved.
    if (m_verticesKnown) {
        size_t i = 0;
        bool same = true;
        // Compares address and plan position of each vertex. Elevations are left out because they
        // are not cached; users read them through pnt. A longer chain fails here on the index, a
        // shorter one at the size check below.
        for (SegmentPnt* v = m_refLine ? m_refLine->first : nullptr; v && same; v = v->next, ++i)
            same = i < m_vertices.size() && m_vertices[i].pnt == &v->pnt && m_vertices[i].x == v->pnt.GetX()
                && m_vertices[i].y == v->pnt.GetY();
        if (same && i == m_vertices.size())
            return m_vertices;
    }
    m_vertices.clear();
    if (m_alignment && m_refLine) {
        for (SegmentPnt* v = m_refLine->first; v; v = v->next) {
            Vertex x;
            x.pnt = &v->pnt;
            x.x = v->pnt.GetX();
            x.y = v->pnt.GetY();
            double offset = 0.0;
            // A vertex without a station on the alignment is still stored, only flagged, so the
            // list keeps matching the chain index by index and segments keep their true
            // neighbours.
            x.onAlignment = m_alignment->GetStationOffset(&x.station, &offset, &v->pnt, kStrict) == 1
                && x.station != NOVALUE;
            m_vertices.push_back(x);
        }
    }
    m_verticesKnown = true;
    return m_vertices;
}

// ---------------------------------------------------------------- texts

QString CAlignStakeRefLogic::length(double v) const
{
    if (v == NOVALUE)
        return QString();
    return m_utility ? m_utility->FormatLength(v, 0, UL_Job, UL_Job, -1) : QString::number(v, 'f', 3);
}

// Stations are held internally as continuous values; the alignment turns them into display
// stations before formatting. NOVALUE gives an empty text.
QString CAlignStakeRefLogic::stationText(double internal) const
{
    if (internal == NOVALUE)
        return QString();
    const double display = m_alignment ? m_alignment->InternalToDisplayStation(internal, 0, nullptr) : internal;
    return m_utility ? m_utility->FormatLength(display, 1, UL_Job, UL_Job, -1) : AlignmentQV::StationText(display);
}

QString CAlignStakeRefLogic::FormatStation() const { return stationText(m_station); }
QString CAlignStakeRefLogic::FormatInterval() const { return length(m_interval); }
QString CAlignStakeRefLogic::FormatOffset() const { return length(m_offset); }
QString CAlignStakeRefLogic::FormatOffsetIncrement() const { return length(m_offsetIncrement); }
QString CAlignStakeRefLogic::FormatVerticalOffset() const { return length(m_verticalOffset); }

// ---------------------------------------------------------------- typed values

bool CAlignStakeRefLogic::SetStationText(const QString& text, QString* error)
{
    // Returns false with a reason and leaves the station unchanged when the text is empty,
    // unreadable or outside the range of the line.
    if (error)
        error->clear();
    if (text.isEmpty()) {
        if (error)
            *error = CLoadStr(TextEmptyStation);
        return false;
    }
    QString working;
    bool ok = true;
    double value = m_utility ? m_utility->RecallDistance(text, UL_Job, UL_Job, 0, &working, 0, 0, &ok)
                             : text.toDouble(&ok);
    // A failed conversion may come without a message, so one is supplied: the checks below go by
    // the text in working, not by ok.
    if (working.isEmpty() && !ok)
        working = CLoadStr(TextEmptyStation);
    // Runs only when the first reading left no error. The alignment reads the typed text itself
    // and can replace the value or report its own error.
    if (working.isEmpty() && m_alignment)
        m_alignment->ParseStation(text, &value, &working);
    if (!working.isEmpty()) {
        if (error)
            *error = working;
        return false;
    }
    double max = 0.0, min = 0.0;
    // The tolerance admits a station typed exactly at either end. Without a range, as with no line
    // bound, the check is skipped.
    if (ComputeStationRange(&max, &min) && (DblLessTol(value, min, kTol) || DblGreaterTol(value, max, kTol))) {
        if (error)
            *error = CLoadStr(TextOutOfRange);
        return false;
    }
    const int decimals = m_utility ? m_utility->GetPrecLen(0) : 3;
    // Retyping the displayed station must not cost precision. With 3 decimals the tolerance is
    // 0.001: a station of 12.34567 shown as 12.346 differs by 0.00033, so the finer value stays.
    const double tol = 1.0 / std::pow(10.0, decimals);
    if (!DblEqualTol(value, m_station, tol))
        m_station = value;
    return true;
}

namespace {

// A typed length into *target; false with the reason, the value kept.
bool readLength(CSurveyUtility* u, const QString& text, int emptyText, double* target, QString* error)
{
    if (error)
        error->clear();
    if (text.isEmpty()) {
        if (error)
            *error = CLoadStr(emptyText);
        return false;
    }
    QString working;
    bool ok = true;
    const double v = u ? u->RecallDistance(text, UL_Job, UL_Job, 0, &working, 0, 1, &ok) : text.toDouble(&ok);
    if (working.isEmpty() && (!ok || !std::isfinite(v) || v == NOVALUE))
        working = CLoadStr(emptyText);
    if (!working.isEmpty()) {
        if (error)
            *error = working;
        return false;
    }
    *target = v;
    return true;
}

} // namespace

bool CAlignStakeRefLogic::SetIntervalText(const QString& text, QString* error)
{
    // Read into a copy, because a readable value can still be refused below and must not reach
    // m_interval.
    double v = m_interval;
    if (!readLength(m_utility, text, TextEmptyInterval, &v, error))
        return false;
    // Stepping divides by the interval.
    if (!(v > 0.0)) {
        if (error)
            *error = CLoadStr(TextEmptyInterval);
        return false;
    }
    m_interval = v;
    return true;
}

bool CAlignStakeRefLogic::SetOffsetText(const QString& text, QString* error)
{
    // Writing straight to the member is fine here: readLength assigns only on success. Negative
    // values are accepted and mean left of the line.
    return readLength(m_utility, text, TextEmptyOffset, &m_offset, error);
}

bool CAlignStakeRefLogic::SetOffsetIncrementText(const QString& text, QString* error)
{
    return readLength(m_utility, text, TextEmptyIncrement, &m_offsetIncrement, error);
}

bool CAlignStakeRefLogic::SetVerticalOffsetText(const QString& text, QString* error)
{
    return readLength(m_utility, text, TextEmptyVertical, &m_verticalOffset, error);
}

// ---------------------------------------------------------------- steps

bool CAlignStakeRefLogic::stepBase(double* x, double* f, int* sign) const
{
    // Splits the station into sign, rounded magnitude x and remainder f past the last full
    // interval. Station -25.00004 with interval 10 gives sign -1, x = 25 and f = 5. Written as !(>
    // 0) so that a NaN interval is refused too.
    if (!(m_interval > 0.0) || !std::isfinite(m_station))
        return false;
    *sign = DblLessTol(m_station, 0.0, kTol) ? -1 : 1;
    // Four decimals, rounded in 64 bits: far stations stay exact.
    *x = double(std::int64_t(std::fabs(m_station) * 10000.0 + 0.5)) * 0.0001;
    *f = std::fmod(*x, m_interval);
    return true;
}

// Moves up to the next multiple of the interval, or to a nearer stop on the way. Does nothing when
// stepBase refuses the interval or station.
void CAlignStakeRefLogic::NextStation()
{
    double x = 0.0, f = 0.0;
    int sign = 1;
    if (!stepBase(&x, &f, &sign))
        return;
    const double s = m_station;
    // With interval 10: 25 goes to 30, 20 to 30, -25 to -20 and -20 to -10. Below zero the
    // remainder points towards zero, hence the separate case.
    double c = sign > 0 ? x + (m_interval - f) : (f == 0.0 ? -x + m_interval : -x + f);
    double b1 = kFloatMax, b2 = kFloatMax;
    // Element boundaries stop the step only when that option is on; station equations stop it
    // regardless.
    const bool has1 = m_stopAtBoundaries == 1 && FindElementBoundary(s, c, &b1);
    const bool has2 = FindStationEquation(s, c, &b2);
    if (has1 || has2) {
        // A missing stop takes the extreme value, so that it cannot win the comparison.
        if (!has1)
            b1 = kFloatMax;
        if (!has2)
            b2 = kFloatMax;
        // From 20 with interval 10, a boundary at 26.5 and an equation at 24, the steps are 24,
        // 26.5, 30: the grid counts from zero, not from the last stop, so an extra stop does not
        // shift it.
        c = b1 < b2 ? b1 : b2;
    }
    // The last step is cut short at the end of the range; further calls stay there.
    m_station = c > m_maxStation ? m_maxStation : c;
}

// Mirror of NextStation, moving down to the previous multiple or a nearer stop.
void CAlignStakeRefLogic::PreviousStation()
{
    double x = 0.0, f = 0.0;
    int sign = 1;
    if (!stepBase(&x, &f, &sign))
        return;
    const double s = m_station;
    // With interval 10: 25 goes to 20, 20 to 10, -25 to -30 and -20 to -30.
    double c = sign > 0 ? (f == 0.0 ? x - m_interval : x - f)
                        : (f == 0.0 ? -x - m_interval : -x - (m_interval - f));
    double b1 = -kFloatMax, b2 = -kFloatMax;
    const bool has1 = m_stopAtBoundaries == 1 && FindElementBoundary(s, c, &b1);
    const bool has2 = FindStationEquation(s, c, &b2);
    if (has1 || has2) {
        if (!has1)
            b1 = -kFloatMax;
        if (!has2)
            b2 = -kFloatMax;
        // Going down, the larger station is the nearer one.
        c = b1 > b2 ? b1 : b2;
    }
    m_station = c < m_minStation ? m_minStation : c;
}

// ---------------------------------------------------------------- geometry

bool CAlignStakeRefLogic::ComputeStationRange(double* max, double* min)
{
    *max = -kFloatMax;
    *min = kFloatMax;
    // On failure the outputs hold limits in reverse order, maximum below minimum, so callers must
    // test the result before using them.
    if (!m_alignment || !m_refLine || !m_refLine->first)
        return false;
    bool any = false;
    for (const Vertex& v : vertices()) {
        if (!v.onAlignment)
            continue;
        any = true;
        if (v.station > *max)
            *max = v.station;
        if (v.station < *min)
            *min = v.station;
    }
    // A line that never meets the alignment has no range to stake in.
    return any;
}

namespace {

// The first of the ordered stations strictly inside the step from -> to,
// met in the step's direction.
bool firstInStep(const QList<double>& stations, double from, double to, double* station)
{
    // Needs the stations in rising order: the first one beyond the step ends the search. On
    // failure *station is left as it was.
    if (from <= to) {
        for (double v : stations) {
            // The station the step starts from is skipped, or stepping would stick at a stop once
            // it stands on it. One that equals the far end still counts, which gives the same
            // result as the plain step.
            if (DblLessEqualTol(v, from, kTol))
                continue;
            if (DblLessTol(to, v, kTol))
                return false;
            *station = v;
            return true;
        }
        return false;
    }
    const double lower = to, upper = from;
    // Going down, the list is walked from its end so that the nearest stop is met first.
    for (auto it = stations.crbegin(); it != stations.crend(); ++it) {
        const double v = *it;
        if (DblLessTol(v, lower, kTol))
            return false;
        if (DblLessEqualTol(upper, v, kTol))
            continue;
        *station = v;
        return true;
    }
    return false;
}

} // namespace

bool CAlignStakeRefLogic::FindElementBoundary(double from, double to, double* station) const
{
    if (!m_alignment)
        return false;
    // The start and every element's end, in order.
    QList<double> ends{m_alignment->getStaStart()};
    const int count = m_alignment->GetElementCount();
    for (int i = 0; i < count; ++i) {
        const auto* e = dynamic_cast<const CoordGeomType*>(m_alignment->GetElementAt(i));
        // Ends are running sums from the start station: start 100 with lengths 50 and 30 gives
        // 100, 150, 180. An element of another type adds no length and merely repeats a station,
        // which does not disturb the search.
        ends.append(ends.last() + (e ? e->getLength() : 0.0));
    }
    return firstInStep(ends, from, to, station);
}

bool CAlignStakeRefLogic::FindStationEquation(double from, double to, double* station) const
{
    if (!m_alignment)
        return false;
    QList<Object*> list;
    m_alignment->GetElementsAndEquations(list);
    QList<double> internals;
    // Internal stations are collected, the same measure as the step's ends. firstInStep depends on
    // the list giving the equations in rising order.
    for (Object* o : list)
        if (auto* q = dynamic_cast<StaEquation*>(o))
            internals.append(q->getStaInternal());
    return firstInStep(internals, from, to, station);
}

// Finds the segment for the current station and returns its ends with lower at the smaller
// station, whichever way the line was drawn. Left and right of the line therefore always refer to
// rising stations.
bool CAlignStakeRefLogic::FindRefSegment(const Pnt** lower, const Pnt** upper, QString* error)
{
    const std::vector<Vertex>& list = vertices();
    double prevStation = kNoStation, t = 0.0;
    const Pnt* previous = nullptr;
    for (size_t i = 0; i < list.size(); ++i) {
        const Vertex& v = list[i];
        // Vertices off the alignment leave t at the last known station, which then serves as their
        // own below.
        if (v.onAlignment)
            t = v.station;
        if (v.onAlignment && previous) {
            const Pnt* lo = previous;
            const Pnt* up = v.pnt;
            bool taken = false;
            // With vertices at 100, 50 and 0, station 75 is taken at the second vertex, since 75 >
            // 50, and the ends are swapped so that lower is the vertex at 50.
            if (DblGreaterTol(prevStation, t, kTol)) {
                // The line runs against the stations here.
                lo = v.pnt;
                up = previous;
                taken = DblGreaterTol(m_station, t, kTol);
            } else {
                // Only the far end is tested, so a station before the first vertex falls to the
                // first usable segment. With vertices at 0, 50 and 100, station 50 belongs to the
                // second segment.
                taken = DblLessTol(m_station, t, kTol);
            }
            // The comparisons above are strict, so the final vertex needs its own case; otherwise
            // the end station of the line would find no segment.
            taken = taken || (DblEqualTol(m_station, t, kTol) && i + 1 == list.size());
            if (taken) {
                if (lower)
                    *lower = lo;
                if (upper)
                    *upper = up;
                return true;
            }
        }
        prevStation = t;
        previous = v.pnt;
    }
    setError(error, kNoSegment);
    return false;
}

// Meets the segment with the alignment's normal at the current station. The point carries no
// offsets yet, and the outputs are written only on success.
bool CAlignStakeRefLogic::GetRefPointAtStation(const Pnt** lower, const Pnt** upper, Pnt* ref, QString* error)
{
    const Pnt* a = nullptr;
    const Pnt* b = nullptr;
    if (!FindRefSegment(&a, &b, error))
        return false;
    double dz = 0.0;
    // A segment without length has no direction to meet the normal with.
    if (CCogo::Inverse2D(*a, *b) < 1e-12)
        return InterpolateElevation(0.0, *a, *b, &dz, error);
    const double az = azm(*a, *b);
    Pnt centre;
    if (!m_alignment->GetPointAtStation(&centre, m_station, 0.0, kStrict)) {
        setError(error, "Failed to calculate point on alignment at selected station");
        return false;
    }
    const double normal = m_alignment->GetPerpendicularAzimuth(m_station);
    Pnt r = *a, r2 = *a;
    if (normal == NOVALUE || !intersect(*a, centre, 1, r, r2, az, normal)) {
        setError(error, "Failed to intersect on refline from alignment at selected station");
        return false;
    }
    // Signed along a -> b, so that the grade carries on before a as beyond b.
    const double len = CCogo::Inverse2D(*a, *b);
    // The dot product gives the distance along the segment with its sign. For a 100 long segment
    // rising from 10 to 12, d = 150 gives elevation 13 and d = -50 gives 9.
    const double d = ((r.GetX() - a->GetX()) * (b->GetX() - a->GetX()) + (r.GetY() - a->GetY()) * (b->GetY() - a->GetY()))
        / len;
    if (!InterpolateElevation(d, *a, *b, &dz, error))
        return false;
    r.SetZ(a->GetZ() == NOVALUE || dz == NOVALUE ? NOVALUE : a->GetZ() + dz);
    r.SetDefined(1);
    *ref = r;
    if (lower)
        *lower = a;
    if (upper)
        *upper = b;
    return true;
}

// Gives the rise from a to a point at distance d along a -> b. Success with *dz at NOVALUE means
// the plan position is good but there is no elevation.
bool CAlignStakeRefLogic::InterpolateElevation(double d, const Pnt& a, const Pnt& b, double* dz, QString* error) const
{
    if (error)
        error->clear();
    if (!a.IsDefined() || !b.IsDefined())
        return false;
    const double l = CCogo::Inverse2D(a, b);
    if (l == NOVALUE || DblEqualTol(l, 0.0, 1e-12)) {
        setError(error, "Unable to compute elevation because the two points are overlapping");
        return false;
    }
    // A vertex without elevation gives a reference point without one.
    *dz = a.HasZ() && b.HasZ() ? (b.GetZ() - a.GetZ()) / l * d : NOVALUE;
    return true;
}

// The point is shifted square to a -> b, so the ends must come in rising station order, as
// FindRefSegment gives them.
bool CAlignStakeRefLogic::ApplyOffsets(Pnt* point, const Pnt* a, const Pnt* b, QString* error) const
{
    if (!a || !b) {
        setError(error, "Unable to apply offsets to intersection point");
        return false;
    }
    if (m_offset != 0.0) {
        double az = azm(*a, *b);
        // The side goes into the azimuth and the distance stays positive. Azimuth 30 with offset
        // -2 gives -60, wrapped to 300, and a move of 2.
        az = DblLessTol(m_offset, 0.0, kTol) ? az - 90.0 : az + 90.0;
        if (DblLessTol(az, 0.0, 0.001))
            az += 360.0;
        if (DblGreaterEqualTol(az, 360.0, 0.001))
            az -= 360.0;
        double e = point->GetX(), n = point->GetY();
        CCogo::Traverse2D(&e, &n, az, std::fabs(m_offset));
        point->SetX(e);
        point->SetY(n);
    }
    // A point without elevation stays without one; adding to NOVALUE would make it look like a
    // real height.
    if (m_verticalOffset != 0.0 && point->HasZ())
        point->SetZ(point->GetZ() + m_verticalOffset);
    return true;
}

// The point to stake: reference point plus both offsets. The returned station and offset are
// measured from the alignment, not from the reference line, and need not equal the current station
// once the offset is applied.
bool CAlignStakeRefLogic::GetDesignPoint(Pnt* point, double* station, double* offset, QString* error)
{
    if (!m_alignment || !m_refLine || !m_refLine->first)
        return false;
    const Pnt* a = nullptr;
    const Pnt* b = nullptr;
    Pnt r;
    if (!GetRefPointAtStation(&a, &b, &r, error) || !ApplyOffsets(&r, a, b, error))
        return false;
    double s = NOVALUE, o = NOVALUE;
    // The horizontal offset can carry the point beyond the alignment's ends, so it is checked
    // again before any output is written.
    if (m_alignment->GetStationOffset(&s, &o, &r, kStrict) != 1 || s == NOVALUE) {
        setError(error, "Unable to compute station offset at intersection point");
        return false;
    }
    *point = r;
    if (station)
        *station = s;
    if (offset)
        *offset = o;
    return true;
}

// Drops a perpendicular from the measured point to the segment of the current station, not to the
// segment nearest the point. Offset is negative left of the line, and along is negative when the
// foot lies before the design station.
bool CAlignStakeRefLogic::ProjectMeasuredPoint(const Pnt& measured, double* along, double* station, double* offset,
                                               Pnt* foot, QString* error)
{
    const Pnt* a = nullptr;
    const Pnt* b = nullptr;
    if (!m_alignment || !FindRefSegment(&a, &b, error))
        return false;
    const double az = azm(*a, *b);
    const double p = angles::wrap360(az + 90.0);
    Pnt f = measured, f2 = measured;
    if (az == NOVALUE || !measured.HasXY() || !intersect(*a, measured, 1, f, f2, az, p)) {
        setError(error, "Failed to intersect perpendicularly from measured point to refline");
        return false;
    }
    // f began as a copy of the measured point; its height does not belong to the foot on the line.
    f.SetZ(NOVALUE);
    double s = NOVALUE, o = NOVALUE;
    if (m_alignment->GetStationOffset(&s, &o, &f, kStrict) != 1 || s == NOVALUE) {
        setError(error, "Failed to compute station of measured point along refline");
        return false;
    }
    double measuredOffset = CCogo::Inverse2D(measured, f);
    if (CCogo::IsLeft(a->GetX(), a->GetY(), b->GetX(), b->GetY(), measured.GetX(), measured.GetY()) == 1)
        measuredOffset = -measuredOffset;
    Pnt d;
    // The distance along is taken to the reference point before offsets, so both ends of it lie on
    // the line.
    if (!GetRefPointAtStation(nullptr, nullptr, &d, error))
        return false;
    double ds = NOVALUE, dO = NOVALUE;
    if (m_alignment->GetStationOffset(&ds, &dO, &d, kStrict) != 1 || ds == NOVALUE) {
        setError(error, "Failed to compute station of design point along refline");
        return false;
    }
    double a2 = CCogo::Inverse2D(f, d);
    // The distance itself has no sign; comparing the stations supplies it. A foot at station 48
    // for a design at 50 gives a negative value.
    if (DblLessTol(s, ds, kTol))
        a2 = -a2;
    if (foot)
        *foot = f;
    if (along)
        *along = a2;
    if (station)
        *station = s;
    if (offset)
        *offset = measuredOffset;
    return true;
}

// Both points belong to the same station: one on the alignment itself, one on the line before
// offsets.
bool CAlignStakeRefLogic::GetCentrelineAndRefPoints(Pnt* centre, Pnt* ref, QString* error)
{
    Pnt c;
    if (!m_alignment || !m_alignment->GetPointAtStation(&c, m_station, 0.0, kStrict)) {
        setError(error, "Unable to calculate design point at given station");
        return false;
    }
    Pnt r;
    if (!GetRefPointAtStation(nullptr, nullptr, &r, error))
        return false;
    *centre = c;
    *ref = r;
    return true;
}

// The centreline point is taken at the station of the measured point's foot, not at the current
// design station.
bool CAlignStakeRefLogic::GetCentrelinePointAtMeasured(const Pnt& measured, Pnt* centre, Pnt* foot, QString* error)
{
    double s = 0.0;
    Pnt f;
    if (!ProjectMeasuredPoint(measured, nullptr, &s, nullptr, &f, error))
        return false;
    Pnt c;
    if (!m_alignment->GetPointAtStation(&c, s, 0.0, kStrict)) {
        setError(error, "Unable to calculate point on alignment at given station");
        return false;
    }
    *centre = c;
    if (foot)
        *foot = f;
    return true;
}

// ---------------------------------------------------------------- reports

QString CAlignStakeRefLogic::FormatSideOffset(double value) const
{
    // The side is given in words, so the length is printed without sign: -2 becomes the "left"
    // text followed by 2.
    const int side = DblEqualTol(value, 0.0, kTol) ? TextOnLine : DblGreaterTol(value, 0.0, kTol) ? TextRight : TextLeft;
    return QStringLiteral("%1 %2").arg(CLoadStr(side), length(std::fabs(value)));
}

QString CAlignStakeRefLogic::FormatOffsetText(int mode) const
{
    return mode == 1 ? FormatSideOffset(m_offset) : length(m_offset);
}

// Builds three lines: station and side offset of the measured point, the distance to move along
// the line, and the distance to move in or out. An undefined point or a failed projection gives an
// empty text.
QString CAlignStakeRefLogic::FormatStakeBarText(const Pnt& measured, const Pnt& target, double stationHint)
{
    if (!measured.IsDefined() || !target.IsDefined())
        return QString();
    if (!m_alignment)
        return QStringLiteral("RefLine not initialized");
    double ts = NOVALUE, to = NOVALUE, hint = stationHint;
    if (m_alignment->GetStationOffset(&ts, &to, &target, kStrict, &hint) != 1 || ts == NOVALUE || to == NOVALUE)
        return CLoadStr(TextTargetOff);
    double ms = NOVALUE, mo = NOVALUE;
    // The hint is passed by address, so it is set back before the second search and the target's
    // lookup cannot influence it.
    hint = stationHint;
    if (m_alignment->GetStationOffset(&ms, &mo, &measured, kStrict, &hint) != 1 || ms == NOVALUE || mo == NOVALUE)
        return CLoadStr(TextMeasuredOff);
    double a = 0.0, s = 0.0, o = 0.0;
    if (!ProjectMeasuredPoint(measured, &a, &s, &o, nullptr, nullptr))
        return QString();
    QString text = CLoadStr(TextStation) + stationText(s) + QLatin1Char(' ') + FormatSideOffset(o) + kLineEnd;
    text += CLoadStr(TextAlong);
    if (DblEqualTol(a, 0.0, kTol))
        text += CLoadStr(TextOnStation);
    else
        text += CLoadStr(DblLessTol(a, 0.0, kTol) ? TextAhead : TextBack) + length(std::fabs(a));
    text += kLineEnd;
    // Positive means farther out from the line, on either side. Design offset -2 measured at -3
    // gives -1, so in by 1; design 2 measured at 1.5 gives 0.5, so out by 0.5.
    const double d = DblLessTol(m_offset, 0.0, kTol) ? o - m_offset : m_offset - o;
    text += QStringLiteral("        ");
    if (DblEqualTol(d, 0.0, kTol))
        text += CLoadStr(TextOnOffset);
    else
        text += CLoadStr(DblGreaterTol(d, 0.0, kTol) ? TextOut : TextIn) + length(std::fabs(d));
    text += kLineEnd;
    return text;
}

bool CAlignStakeRefLogic::FormatMeasuredStaOffset(const Pnt& observed, QString* station, QString* offset,
                                                  QString* height, QString* error)
{
    double s = 0.0, o = 0.0;
    if (!ProjectMeasuredPoint(observed, nullptr, &s, &o, nullptr, error))
        return false;
    // The design point is needed for the height, but its failure fails the whole call, even when
    // no height is asked for.
    Pnt d;
    if (!GetDesignPoint(&d, nullptr, nullptr, error))
        return false;
    if (station)
        *station = stationText(s);
    if (offset)
        *offset = FormatSideOffset(o) + QLatin1Char(' ') + CLoadStr(TextRefLine);
    // Design minus observed, so positive means the design lies above the measured point: 102.5
    // against 102.0 gives 0.5. Either elevation missing gives an empty text.
    if (height)
        *height = d.HasZ() && observed.HasZ() ? length(d.GetZ() - observed.GetZ()) : QString();
    return true;
}

// Everything that can fail is computed first; *values is filled only after the last check, so a
// failure leaves it untouched.
bool CAlignStakeRefLogic::GetRawNoteValues(const Pnt& m, RawRefLineStake* values, QString* failure)
{
    if (failure)
        failure->clear();
    if (!m_alignment || !m_refLine || !m_refLine->first)
        return false;
    QString error;
    const Pnt* a = nullptr;
    const Pnt* b = nullptr;
    Pnt centre, r, mc, f, design;
    if (!FindRefSegment(&a, &b, &error) || !GetCentrelineAndRefPoints(&centre, &r, &error)
        || !GetCentrelinePointAtMeasured(m, &mc, &f, &error)) {
        if (failure)
            *failure = error;
        return false;
    }
    double sF = NOVALUE, oF = NOVALUE;
    // Foot and reference point are both placed against the alignment here. Their offsets are the
    // distances of the line from the alignment, without the staking offset.
    if (m_alignment->GetStationOffset(&sF, &oF, &f, kStrict) != 1 || sF == NOVALUE) {
        if (failure)
            *failure = QStringLiteral("Unable to calculate station/offset of measured intersection point related to alignment");
        return false;
    }
    double sR = NOVALUE, oR = NOVALUE;
    if (m_alignment->GetStationOffset(&sR, &oR, &r, kStrict) != 1 || sR == NOVALUE) {
        if (failure)
            *failure = QStringLiteral("Unable to calculate station/offset of design intersection point related to alignment");
        return false;
    }
    if (!GetDesignPoint(&design, nullptr, nullptr, &error)) {
        if (failure)
            *failure = error;
        return false;
    }
    double sh = dist(f, m, 1);
    // Same sign rule as ProjectMeasuredPoint, so the value compares directly with m_offset.
    // NOVALUE must not be negated, or it would no longer be recognised as missing.
    if (sh != NOVALUE && CCogo::IsLeft(a->GetX(), a->GetY(), b->GetX(), b->GetY(), m.GetX(), m.GetY()) == 1)
        sh = -sh;
    // A missing elevation stays NOVALUE, which length() turns into an empty field.
    auto diff = [](double hi, double lo) { return hi == NOVALUE || lo == NOVALUE ? NOVALUE : hi - lo; };
    RawRefLineStake& v = *values;
    v.storedStation = stationText(sF);
    v.designStation = stationText(m_station);
    v.storedOffset = length(oF);
    v.designOffset = length(oR);
    v.storedRefHorizontal = length(sh);
    v.designRefHorizontal = length(m_offset);
    // Measured against the line before the vertical offset, to compare with that offset. Line at
    // 100, offset 0.5 and measured 100.2 give 0.2 stored against 0.5 design, and a cutFill of 0.3
    // below.
    v.storedRefVertical = length(diff(m.GetZ(), r.GetZ()));
    v.designRefVertical = length(m_verticalOffset);
    v.pointId = m.GetIdTxt();
    v.storedNorth = length(m.GetY());
    v.designNorth = length(design.GetY());
    v.storedEast = length(m.GetX());
    v.designEast = length(design.GetX());
    v.storedElevation = length(m.GetZ());
    v.designElevation = length(design.GetZ());
    v.cutFill = length(diff(design.GetZ(), m.GetZ()));
    v.asBuiltDescription = m.GetDesc();
    v.alignmentName = m_alignment->getName();
    return true;
}

// Gives one comma-separated record. On failure the reason follows the prefix in place of the
// fields.
QString CAlignStakeRefLogic::FormatRawNote(const Pnt& stored)
{
    QString note = QStringLiteral("RefLineStake,");
    RawRefLineStake v;
    QString failure;
    if (!GetRawNoteValues(stored, &v, &failure))
        return note + failure;
    const QString fields[18] = {v.storedStation,      v.designStation,     v.storedOffset,        v.designOffset,
                                v.storedRefHorizontal, v.designRefHorizontal, v.storedRefVertical, v.designRefVertical,
                                v.pointId,            v.storedNorth,       v.designNorth,         v.storedEast,
                                v.designEast,         v.storedElevation,   v.designElevation,     v.cutFill,
                                v.asBuiltDescription, v.alignmentName};
    // Paired with fields by index: an entry added or moved in one array needs the same change in
    // the other, and the count in both sizes and the loop.
    static const char* const tags[18] = {"SS", "DS", "SO", "DO", "SH", "DH", "SV", "DV", "PN",
                                         "SY", "DY", "SX", "DX", "SZ", "DZ", "CF", "DE", "NM"};
    for (int i = 0; i < 18; ++i) {
        note += QLatin1String(tags[i]) + fields[i];
        if (i < 17)
            note += QLatin1Char(',');
    }
    return note;
}
