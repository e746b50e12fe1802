// The alignment's stationing: points to stations and back over the first
// coordinate geometry, the station equations between internal and display
// stations, and typed stations.

#include "design/AlignmentQV.h"
#include "design/AlignmentGone.h"

#include "design/ChainQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/CoordGeomQV.h"
#include "design/CrossSectsQV.h"
#include "design/CurveQV.h"
#include "design/DesignHost.h"
#include "design/LineQV.h"
#include "design/Profile.h"
#include "design/ProfileCollection.h"
#include "design/SpiralQV.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/Alignment.h"
#include "tools/lx/AlignmentStation.h"
#include "tools/lx/CoordGeomType.h"
#include "tools/lx/Curve.h"
#include "tools/lx/End.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/Spiral.h"
#include "tools/lx/StaEquation.h"
#include "tools/lx/Start.h"

#include <algorithm>
#include <cmath>

namespace {

// NOVALUE marks a missing number; NaN and infinities are rejected too, so a value that passes can
// go straight into the arithmetic.
bool hasNumber(double v) { return v != NOVALUE && std::isfinite(v); }

const StaEquation* asEquation(const Object* o) { return dynamic_cast<const StaEquation*>(o); }

// Distance and right offset of a point on the carrier of a line, beyond its
// ends too: the line's own station calculation refuses points past its ends,
// but an alignment's first and last line may extend it.
int lineCarrier(const CoordGeomType& line, double e, double n, double* distance, double* offset)
{
    const Start* s = line.getStart();
    const End* t = line.getEnd();
    if (!s->hasPosition() || !t->hasPosition()) {
        return 0;
    }
    const double de = t->getEasting() - s->getEasting(), dn = t->getNorthing() - s->getNorthing();
    const double h = std::hypot(de, dn);
    // Written as a negated test so that a NaN length from bad coordinates fails here as well as a
    // zero one; the division below needs a positive length.
    if (!(h > 0.0)) {
        return 0;
    }
    // With the unit direction (ue, un), the dot product gives the distance along the line and the
    // cross product the offset, positive to the right. A line from (0, 0) due north and a point at
    // easting 5, northing 120 give distance 120 and offset 5, even if the line is just 100 long.
    const double ue = de / h, un = dn / h, pe = e - s->getEasting(), pn = n - s->getNorthing();
    *distance = pe * ue + pn * un;
    *offset = pe * un - pn * ue;
    return 1;
}

} // namespace

double ElementLength(const Object* element)
{
    if (!element) {
        return 0.0;
    }
    if (const auto* chain = dynamic_cast<const ChainQV*>(element)) {
        return chain->GetChainLength();
    }
    const auto* g = dynamic_cast<const CoordGeomType*>(element);
    // A station equation can sit among other objects but takes up no length, so it counts as 0, as
    // does an element whose length is unset or not finite. Sums over a geometry therefore stay
    // finite.
    if (!g || element->getKind() == LXK_StaEquation || !g->hasValue_Length() || !std::isfinite(g->getLength())) {
        return 0.0;
    }
    return g->getLength();
}

AlignmentQV::AlignmentQV(Object* parent) : Alignment(parent) {}

namespace {
AlignmentGoneHook g_goneHook = nullptr;
} // namespace

// One hook serves all alignments: a new one replaces the old, and null switches the notice off.
void SetAlignmentGoneHook(AlignmentGoneHook hook) { g_goneHook = hook; }

AlignmentQV::~AlignmentQV()
{
    // Runs before anything is released, so the hook still finds the collections in place.
    if (g_goneHook) {
        g_goneHook(this);
    }
    // The drawing is taken down while the host still names this object as its work area and the
    // geometry still exists; the host's pointer is dropped last, so it doesn't outlive the
    // alignment.
    if (designHost().workAreaObject() == this) {
        DrawWorkArea(0);
        DrawStationLabels(1);
        designHost().forgetWorkAreaObject(this);
    }
    // Asks for the stake manager just if one has been made, so that destroying an alignment
    // doesn't create it. The working alignment is cleared to keep staking from holding a dangling
    // pointer.
    if (CQVBaseApp* app = QVGetBaseApp()) {
        CStkManagerBase* stake = app->StakeManagerIfMade();
        if (stake && stake->GetWorkingAlignment() == this) {
            stake->SetWorkingAlignment(nullptr);
        }
    }
    delete m_crossSects;
    delete m_profiles;
    delete m_geoms;
}

// Created on first call with this alignment as parent and deleted in the destructor; callers must
// not delete it. GetProfiles and GetCoordGeoms follow the same pattern.
CrossSectsQV* AlignmentQV::GetCrossSects()
{
    if (!m_crossSects) {
        m_crossSects = new CrossSectsQV(this);
    }
    return m_crossSects;
}

ProfileCollection* AlignmentQV::GetProfiles()
{
    if (!m_profiles) {
        m_profiles = new ProfileCollection(this);
    }
    return m_profiles;
}

CoordGeomCollectionQV* AlignmentQV::GetCoordGeoms()
{
    if (!m_geoms) {
        m_geoms = new CoordGeomCollectionQV(this);
    }
    return m_geoms;
}

// Doesn't go through GetCoordGeoms, which would create the collection: a const query on an
// alignment without geometry has to leave it without one. Callers must handle null.
const CoordGeomQV* AlignmentQV::firstGeometry() const
{
    if (!m_geoms || m_geoms->list().isEmpty()) {
        return nullptr;
    }
    return dynamic_cast<const CoordGeomQV*>(m_geoms->list().first());
}

// ---------------------------------------------------------------- stationing

double AlignmentQV::GetLength() const
{
    const CoordGeomQV* g = firstGeometry();
    double total = 0.0;
    if (g) {
        for (const Object* e : g->GeomList()) {
            total += ElementLength(e);
        }
    }
    return total;
}

int AlignmentQV::GetPointAtStation(Pnt* out, double station, double offset, int strict) const
{
    const CoordGeomQV* g = firstGeometry();
    if (!out || !g || g->GeomList().isEmpty() || !hasNumber(station) || !hasNumber(offset)) {
        return 0;
    }
    const double d = StationToDistance(station);
    // Null entries are left out here and skipped in the loop without advancing i, so that i ==
    // count - 1 picks out the last real element.
    const int count = int(std::count_if(g->GeomList().begin(), g->GeomList().end(),
                                        [](const Object* e) { return e != nullptr; }));
    double S = 0.0;
    int i = 0;
    for (const Object* o : g->GeomList()) {
        const auto* e = dynamic_cast<const CoordGeomType*>(o);
        if (!e) {
            continue;
        }
        const double L = ElementLength(e);
        // Both ends are inclusive, so a joint is taken by the earlier element. For elements of 100
        // and 50, distance 100 falls on the first at its local 100. Distance 170 is covered by the
        // second at local 70 when strict is 0, and by none otherwise.
        const bool covers = (S <= d && d <= S + L) ||
                            (strict == 0 && ((i == 0 && d <= S + L) || (i == count - 1 && d >= S)));
        // The first covering element settles the result: if it can't give a point, its return
        // value goes back and later elements aren't tried.
        if (covers) {
            return e->getPntAtDistanceOffset(*out, d - S, offset);
        }
        S += L;
        ++i;
    }
    return 0;
}

int AlignmentQV::GetStationOffset(double* station, double* offset, const Pnt* point, int strict,
                                  double* reference) const
{
    const CoordGeomQV* g = firstGeometry();
    if (!g || !point) {
        return 0;
    }
    // The reference may be the station pointer itself: read it first.
    const double ref = reference && hasNumber(*reference) ? *reference : NOVALUE;
    const bool useRef = ref != NOVALUE;
    double bestDistance = NOVALUE, bestOffset = NOVALUE, bestDelta = NOVALUE;
    const int count = int(std::count_if(g->GeomList().begin(), g->GeomList().end(),
                                        [](const Object* e) { return e != nullptr; }));
    double S = 0.0;
    int i = 0;
    const bool pointUsable = hasNumber(point->X) && hasNumber(point->Y);
    for (const Object* o : g->GeomList()) {
        const auto* e = dynamic_cast<const CoordGeomType*>(o);
        if (!e) {
            continue;
        }
        const double L = ElementLength(e);
        double d = 0.0, off = 0.0;
        int r = pointUsable ? e->getDistanceOffsetAtPnt(&d, &off, point->X, point->Y) : 0;
        // Second attempt for points past the ends: a first or last line that refused the point is
        // measured along its carrier. Curves and spirals are not extended this way, unlike in
        // GetPointAtStation.
        if (r != 1 && pointUsable && strict == 0 && e->getKind() == LXK_Line && (i == 0 || i == count - 1)) {
            r = lineCarrier(*e, point->X, point->Y, &d, &off);
        }
        if (r == 1 && std::isfinite(d) && std::isfinite(off)) {
            // The carrier reaches both ways, so the distance is checked again: the first line may
            // extend backwards and the last one forwards, but neither into its neighbour. An
            // alignment of a single line is open at both ends.
            const bool candidate =
                (d >= 0.0 && d <= L) ||
                (strict == 0 && e->getKind() == LXK_Line && ((i == 0 && d <= L) || (i == count - 1 && d >= 0.0)));
            if (candidate) {
                const double candidateStation = DistanceToStation(S + d);
                // The comparison is strict, so at a joint where two elements give the same offset
                // the earlier one stays. NOVALUE in bestOffset means that nothing has been
                // accepted yet.
                bool accept = bestOffset == NOVALUE || std::fabs(off) < std::fabs(bestOffset);
                if (accept && useRef && bestOffset != NOVALUE) {
                    accept = std::fabs(ref - candidateStation) - bestDelta < 1e-6;
                }
                if (accept) {
                    bestDistance = S + d;
                    bestOffset = off;
                    if (useRef) {
                        bestDelta = std::fabs(ref - candidateStation);
                    }
                }
            }
        }
        // Advances for rejected elements too, since S must stay the distance from the start of the
        // geometry to the next element.
        S += L;
        ++i;
    }
    if (bestOffset != NOVALUE) {
        if (station) {
            *station = DistanceToStation(bestDistance);
        }
        if (offset) {
            *offset = bestOffset;
        }
        return 1;
    }
    if (station) {
        *station = NOVALUE;
    }
    if (offset) {
        *offset = NOVALUE;
    }
    return 0;
}

double AlignmentQV::GetPerpendicularAzimuth(double station) const
{
    Pnt p0, p10;
    // Two points at the same station, on the alignment and 10 to the right, define the direction;
    // the 10 is just a baseline. Strict is 0, so stations beyond the ends work where the end
    // element can be extended.
    if (GetPointAtStation(&p0, station, 0.0, 0) != 1 || GetPointAtStation(&p10, station, 10.0, 0) != 1) {
        return NOVALUE;
    }
    return azm(p0, p10);
}

int AlignmentQV::GetElementIndexAtStation(double station) const
{
    if (!hasNumber(station)) {
        return -1;
    }
    const double d = StationToDistance(station);
    // Covers the start itself, which the d > S test below would miss, and also stations before the
    // start.
    if (d < 0.0001) {
        return 0;
    }
    const CoordGeomQV* g = firstGeometry();
    if (!g) {
        return -1;
    }
    // A joint belongs to the earlier element up to 0.001 past it; the
    // allowance is not carried into the elements that follow.
    double S = 0.0;
    int k = 0;
    for (const Object* e : g->GeomList()) {
        const double L = ElementLength(e);
        // With elements of 100 and 50, distance 100.0005 still gives index 0 and 100.002 gives 1;
        // past the end, 150.002 gives -1. Null entries are counted in k, so the index fits
        // GetElementAt.
        if (d > S && d <= S + L + 0.001) {
            return k;
        }
        S += L;
        ++k;
    }
    return -1;
}

double AlignmentQV::GetElementStartDistance(int n) const
{
    const CoordGeomQV* g = firstGeometry();
    if (!g) {
        return NOVALUE;
    }
    double S = 0.0;
    // Counts from 1, so an index from GetElementIndexAtStation needs 1 added before it is passed
    // as n.
    int k = 1;
    for (const Object* e : g->GeomList()) {
        if (k == n) {
            return S;
        }
        S += ElementLength(e);
        ++k;
    }
    return NOVALUE;
}

double AlignmentQV::GetElementStartStation(const Object* element) const
{
    if (!element) {
        return NOVALUE;
    }
    // An equation carries its own internal station and is answered before the geometry is looked
    // up, so it works without one.
    if (const StaEquation* eq = asEquation(element)) {
        return eq->hasValue_StaInternal() ? eq->getStaInternal() : NOVALUE;
    }
    const CoordGeomQV* g = firstGeometry();
    if (!g) {
        return NOVALUE;
    }
    double s = DistanceToStation(0.0);
    // Elements are matched by address, and lengths are added to the start station without applying
    // equations, which keeps the result internal.
    for (const Object* e : g->GeomList()) {
        if (e == element) {
            return s;
        }
        s += ElementLength(e);
    }
    return NOVALUE;
}

double AlignmentQV::GetElementEndStation(const Object* element) const
{
    // An equation is a point on the alignment: its end is its start.
    if (const StaEquation* eq = asEquation(element)) {
        return eq->hasValue_StaInternal() ? eq->getStaInternal() : NOVALUE;
    }
    const double s = GetElementStartStation(element);
    return s == NOVALUE ? NOVALUE : s + ElementLength(element);
}

Object* AlignmentQV::GetElementAt(int index) const
{
    const CoordGeomQV* g = firstGeometry();
    if (!g || index < 0 || index >= g->GeomList().size()) {
        return nullptr;
    }
    return g->GeomList().at(index);
}

int AlignmentQV::GetElementCount() const
{
    const CoordGeomQV* g = firstGeometry();
    return g ? int(g->GeomList().size()) : 0;
}

int AlignmentQV::IntersectLine(const Pnt* point, double azimuth, Pnt* first, Pnt* second) const
{
    const CoordGeomQV* g = firstGeometry();
    if (!g || !point || !first || !second) {
        return 0;
    }
    // Elements are tried in order and the first one hit ends the search, so the result is the
    // earliest hit along the alignment, not the one nearest to the point.
    for (const Object* e : g->GeomList()) {
        int r = 0;
        if (const auto* s = dynamic_cast<const Spiral*>(e)) {
            r = s->getIntersect(*point, azimuth, *first, *second);
        } else if (const auto* c = dynamic_cast<const Curve*>(e)) {
            r = c->getIntersect(*point, azimuth, *first, *second);
        } else if (const auto* l = dynamic_cast<const LineQV*>(e)) {
            r = l->Intersect(*point, azimuth, *first, *second);
        }
        if (r > 0) {
            return r;
        }
    }
    return 0;
}

// ---------------------------------------------------------------- equations

double AlignmentQV::InternalToDisplayStation(double internal, int mode, const StaEquation* excluded) const
{
    double shift = 0.0;
    for (const Object* o : staequation()->list()) {
        const StaEquation* e = asEquation(o);
        if (!e || e == excluded || !e->hasValue_StaInternal() || !e->hasValue_StaAhead() || !e->hasValue_StaBack()) {
            continue;
        }
        const double tol = e->GetLinearTol();
        const double q = e->getStaInternal();
        // The mode decides the side at an equation itself: 1 leaves it out and gives the back
        // station, other modes count it and give the ahead station. With an equation at internal
        // 500, back 500 and ahead 1000, internal 500 shows as 500 in mode 1 and 1000 in mode 0;
        // internal 600 shows as 1100 in both.
        const bool counts = mode == 1 ? q < internal - tol : q - internal < tol;
        if (counts) {
            shift += e->getStaAhead() - e->getStaBack();
        }
    }
    return internal + shift;
}

int AlignmentQV::GetStationRanges(QList<double>& starts, QList<double>& ends, QList<double>& shifts) const
{
    double start = DistanceToStation(0.0);
    double shift = 0.0;
    // The loop closes each range at the next equation, so it needs them in station order. This
    // reorders the alignment's own list, although the method is const.
    staequation()->Sort();
    for (const Object* o : staequation()->list()) {
        const StaEquation* e = asEquation(o);
        if (!e || !e->hasValue_StaInternal() || !e->hasValue_StaAhead() || !e->hasValue_StaBack()) {
            continue;
        }
        // The three lists grow together and are not cleared first, so pass them empty. The
        // equation above on an alignment from 0 to 800 gives 0 to 500 with shift 0, then 500 to
        // 800 with shift 500.
        starts.append(start);
        ends.append(e->getStaInternal());
        shifts.append(shift);
        start = e->getStaInternal();
        shift += e->getStaAhead() - e->getStaBack();
    }
    starts.append(start);
    ends.append(DistanceToStation(GetLength()));
    shifts.append(shift);
    return 1;
}

int AlignmentQV::GetStationRegions(QList<AlignmentStation>& starts, QList<AlignmentStation>& ends) const
{
    QList<double> s, e, shift;
    GetStationRanges(s, e, shift);
    for (int k = 0; k < s.size(); ++k) {
        AlignmentStation a, b;
        a.SetStation(s[k], s[k] + shift[k]);
        // The end takes its own region's shift, so an equation's station appears twice: as the
        // back station ending one region and the ahead station starting the next.
        b.SetStation(e[k], e[k] + shift[k]);
        starts.append(a);
        ends.append(b);
    }
    return 1;
}

// Returns 1 whether the station was added or was already there within the tolerance.
int AlignmentQV::AddUniqueStation(double station, QList<double>& list) const
{
    const double tol = GetLinearTol();
    for (double v : list) {
        if (std::fabs(v - station) < tol) {
            return 1;
        }
    }
    list.append(station);
    return 1;
}

int AlignmentQV::FindInternalStations(double display, QList<double>& internals) const
{
    internals.clear();
    if (!std::isfinite(display)) {
        return 1;
    }
    const double tol = GetLinearTol();
    if (display < DistanceToStation(0.0) - tol) {
        // Before the start no equation applies.
        internals.append(display);
    }
    QList<AlignmentStation> starts, ends;
    GetStationRegions(starts, ends);
    for (int k = 0; k < starts.size(); ++k) {
        const double ds = starts[k].GetDisplaySta(), de = ends[k].GetDisplaySta();
        // An equation that steps back makes displays repeat. With back 500 and ahead 300 at
        // internal 500, display 400 gives internal 400 from the first region and 500 + (400 - 300)
        // = 600 from the second. One that jumps ahead leaves a gap whose displays match no region.
        if (display >= ds - tol && display < de - tol) {
            AddUniqueStation(starts[k].GetInternalSta() + (display - ds), internals);
        }
        if (std::fabs(display - de) < tol) {
            AddUniqueStation(ends[k].GetInternalSta(), internals);
        }
    }
    // Past the end the last region's shift carries on. The end station itself was found in the
    // loop already, and the uniqueness check keeps it from being listed twice.
    if (!ends.isEmpty() && display >= ends.last().GetDisplaySta() - tol) {
        AddUniqueStation(ends.last().GetInternalSta() + (display - ends.last().GetDisplaySta()), internals);
    }
    return 1;
}

int AlignmentQV::ParseStation(const QString& text, double* internal, QString* error)
{
    if (error) {
        error->clear();
    }
    double dummy = 0.0;
    // Lets the rest write the result without testing for a null pointer. It is zeroed first, so a
    // failed parse leaves 0 and not the caller's old value.
    double& out = internal ? *internal : dummy;
    out = 0.0;
    double display = 0.0;
    if (!StaEquation::ConvertStationStr(text, &display, error)) {
        return 0;
    }
    QList<double> candidates;
    FindInternalStations(display, candidates);
    if (candidates.isEmpty()) {
        if (error) {
            *error = designText(16148).arg(text);
        }
        return 0;
    }
    if (candidates.size() == 1) {
        out = candidates.first();
        return 1;
    }
    double chosen = 0.0;
    // Several internal stations share this display, so the host has to pick one; any return other
    // than 1 makes the parse fail.
    if (designHost().chooseStation(display, candidates, this, &chosen) == 1) {
        out = chosen;
        return 1;
    }
    if (error) {
        *error = QStringLiteral("Unclear location for station \"%1\"").arg(text);
    }
    return 0;
}

bool AlignmentQV::startStation(const Object* o, AlignmentStation& out) const
{
    const double internal = GetElementStartStation(o);
    // Mode 0 puts an element that starts at an equation on the ahead side.
    out.SetStation(internal, internal == NOVALUE ? NOVALUE : InternalToDisplayStation(internal, 0, nullptr));
    return internal != NOVALUE;
}

int AlignmentQV::GetElementsAndEquations(QList<Object*>& list) const
{
    QList<Object*> all;
    if (const CoordGeomQV* g = firstGeometry()) {
        for (Object* e : g->GeomList()) {
            if (e) {
                all.append(e);
            }
        }
    }
    for (Object* e : staequation()->list()) {
        if (e) {
            all.append(e);
        }
    }
    const double tol = IsMetric() ? 1e-6 : 0.0001;
    QList<std::pair<double, Object*>> keyed;
    for (Object* o : all) {
        AlignmentStation a;
        startStation(o, a);
        keyed.append({a.GetInternalSta(), o});
    }
    // Within the tolerance an equation sorts before an element, so that it is met before the
    // element starting there. The sort is stable, so two elements or two equations at one station
    // keep their list order.
    std::stable_sort(keyed.begin(), keyed.end(), [tol](const auto& a, const auto& b) {
        if (std::fabs(a.first - b.first) < tol) {
            return asEquation(a.second) != nullptr && asEquation(b.second) == nullptr;
        }
        return a.first < b.first;
    });
    for (const auto& k : keyed) {
        list.append(k.second);
    }
    return 1;
}
