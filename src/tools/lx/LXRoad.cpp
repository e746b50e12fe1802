// Road computations of the object model: vertical curve extents, cross-
// section pairs, zone values along the stations and the zone walk of a
// template side.

#include "tools/QvConst.h"
#include "tools/lx/CircCurve.h"
#include "tools/lx/CrossSectSurf.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/LXRoad.h"
#include "tools/lx/PVI.h"
#include "tools/lx/ParaCurve.h"
#include "tools/lx/UnsymParaCurve.h"
#include "tools/lx/PntList2D.h"
#include "tools/lx/ProfAlign.h"
#include "tools/lx/Zone.h"
#include "tools/lx/ZoneCutFill.h"
#include "tools/lx/ZoneSlope.h"
#include "tools/lx/ZoneWidth.h"
#include "tools/lx/Zones.h"

#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Both tests are needed: NOVALUE is the model's own mark for no value, and a NaN would pass the
// first test but spoil the sums and comparisons made with it later.
bool usable(double v) { return v != NOVALUE && std::isfinite(v); }

// Linear value between two stations; held at either end beyond them, and
// the start value over a range of no length.
double between(double s, double s0, double s1, double v0, double v1)
{
    // Written as a negation so that a NaN station lands here too. Past this line s1 is greater
    // than s0, so the division below cannot be by zero.
    if (!(s1 > s0) || s <= s0) {
        return v0;
    }
    if (s >= s1) {
        return v1;
    }
    // With stations 100 to 200 and values 3.0 to 4.0, s = 150 gives 3.0 + 1.0 * 50 / 100 = 3.5.
    return v0 + (v1 - v0) * (s - s0) / (s1 - s0);
}

// Whether an element with optional stations covers s; one without any
// covers every station.
template <typename E>
bool covers(const E* e, double s)
{
    if (!e) {
        return false;
    }
    // The small tolerance keeps a station that rounding has moved just past an end inside the
    // element. Where two elements meet, both cover the shared station, and the callers take the
    // first in list order.
    const bool from = !e->hasValue_StaStart() || s >= e->getStaStart() - 1e-9;
    const bool to = !e->hasValue_StaEnd() || s <= e->getStaEnd() + 1e-9;
    return from && to;
}

// Value of a list of transitions at s: the first covering element, else
// the zone's own values, else the end value of the last element ending
// before s, else the start value of the first one. found says whether any
// of them gave one.
template <typename E, typename At, typename Before, typename After>
double fromTransitions(const QList<E*>& list, double s, bool* found, At at, Before endValue, After startValue)
{
    // The zone's own values are not looked at in this function; getWidthAtSta tries them before it
    // calls here. found is written without a null check, so it must point to a bool.
    for (const E* e : list) {
        if (covers(e, s)) {
            *found = true;
            return at(e);
        }
    }
    *found = false;
    const E* last = nullptr;
    const E* first = nullptr;
    for (const E* e : list) {
        if (!e) {
            continue;
        }
        // Keeps the element with the greatest end station before s, whatever the list order; of
        // two ending at the same station the earlier in the list stays. An element without an end
        // station cannot be chosen here.
        if (e->hasValue_StaEnd() && e->getStaEnd() < s && (!last || e->getStaEnd() > last->getStaEnd())) {
            last = e;
        }
        if (!first) {
            first = e;
        }
    }
    if (last) {
        *found = true;
        return endValue(last);
    }
    if (first) {
        *found = true;
        return startValue(first);
    }
    // Reached only when the list holds no element at all; found is false then, which tells this
    // 0.0 from a real zero.
    return 0.0;
}

} // namespace

// ---------------------------------------------------------------- stations as text

QString d2sta(double station)
{
    if (!usable(station)) {
        return QString();
    }
    CQVBaseApp* app = QVGetBaseApp();
    CSurveyUtilityBase* units = app ? app->UtilBase() : nullptr;
    return units ? units->FormatLength(station, 1, 0, 0, -1) : QString::number(station, 'f', 3);
}

// ---------------------------------------------------------------- vertical profiles

int ProfAlign::GetStation(const PVI* element, double* out)
{
    // On 0 the output is left as it was, so a caller must test the result before using it. A null
    // out just asks whether there is a usable station.
    if (!element || !element->hasValue_Station() || !usable(element->getStation())) {
        return 0;
    }
    if (out) {
        *out = element->getStation();
    }
    return 1;
}

int ProfAlign::GetElev(const PVI* element, double* out)
{
    if (!element || !element->hasValue_Elevation() || !usable(element->getElevation())) {
        return 0;
    }
    if (out) {
        *out = element->getElevation();
    }
    return 1;
}

// Copies field by field, the presence marks along with the values, so an attribute missing in the
// source stays missing in the copy; the setters would mark it present. A new attribute has to be
// added here and in the Clone of each curve class, which repeat these three lines.
PVI* PVI::Clone(Object* parent) const
{
    auto* c = new PVI(parent);
    c->m_Station = m_Station;
    c->m_Elevation = m_Elevation;
    c->m_Desc = m_Desc;
    return c;
}

PVI* ParaCurve::Clone(Object* parent) const
{
    auto* c = new ParaCurve(parent);
    c->m_Station = m_Station;
    c->m_Elevation = m_Elevation;
    c->m_Desc = m_Desc;
    c->m_Length = m_Length;
    return c;
}

PVI* UnsymParaCurve::Clone(Object* parent) const
{
    auto* c = new UnsymParaCurve(parent);
    c->m_Station = m_Station;
    c->m_Elevation = m_Elevation;
    c->m_Desc = m_Desc;
    c->m_LengthIn = m_LengthIn;
    c->m_LengthOut = m_LengthOut;
    return c;
}

// The lengths worked out by CalcLengthInAndLengthOut come along, so the copy does not need that
// call again while its radius and grades stay the same.
PVI* CircCurve::Clone(Object* parent) const
{
    auto* c = new CircCurve(parent);
    c->m_Station = m_Station;
    c->m_Elevation = m_Elevation;
    c->m_Desc = m_Desc;
    c->m_Length = m_Length;
    c->m_Radius = m_Radius;
    c->m_lengthIn = m_lengthIn;
    c->m_lengthOut = m_lengthOut;
    return c;
}

void ProfAlign::Copy(const ProfAlign& o)
{
    // Copying onto itself would delete the elements before they are cloned.
    if (this == &o) {
        return;
    }
    m_Name = o.m_Name;
    m_Desc = o.m_Desc;
    m_State = o.m_State;
    qDeleteAll(m_elements);
    m_elements.clear();
    for (const PVI* e : o.m_elements) {
        // Each clone gets this profile as its parent, and the next Copy deletes it through
        // qDeleteAll.
        m_elements.append(e->Clone(this));
    }
    m_verticalScale = o.m_verticalScale;
    // The cursor and the ranges belong to the old elements, so they are reset rather than taken
    // from the source.
    m_turningCursor = 0;
    resetRanges();
}

void ProfAlign::resetRanges()
{
    // Leaves the ranges inverted, minimum above maximum, until they are worked out anew.
    m_staMin = m_elevMin = 99999999.0;
    m_staMax = m_elevMax = -99999999.0;
}

// Grades are ratios, not percent. With g1 = 0.03, g2 = -0.02 and a radius of 1000 the tangent
// length t is about 25.0, and both horizontal lengths come out just below it. Only sizes count:
// the sign of the radius and the direction of the bend are dropped. Without usable grades or
// radius both lengths stay zero.
void CircCurve::CalcLengthInAndLengthOut(double g1, double g2)
{
    m_lengthIn = m_lengthOut = 0.0;
    if (!usable(g1) || !usable(g2) || !hasValue_Radius() || !usable(getRadius())) {
        return;
    }
    // sqrt(1 + g * g) is the sloped length per unit of station, so dividing t by it gives the
    // length along the stations.
    const double c1 = std::sqrt(1.0 + g1 * g1);
    const double c2 = std::sqrt(1.0 + g2 * g2);
    // R tan(half the change of direction), projected on each tangent.
    const double t = std::fabs(getRadius()) * std::fabs(g1 * c2 - g2 * c1) / (c1 + c2);
    m_lengthIn = t / c1;
    m_lengthOut = t / c2;
}

// Orders the pairs by their first value and keeps each pair together: 5, 1, -2, 3 becomes -2, 3,
// 5, 1. Sorting indices instead of the flat list is what holds the pairs intact.
void PntList2D::Sort()
{
    const int pairs = int(m_values.size()) / 2;
    QList<int> order(pairs);
    std::iota(order.begin(), order.end(), 0);
    // Stable, so points at the same offset, such as the foot and top of a vertical step, keep
    // their order.
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return m_values[2 * a] < m_values[2 * b]; });
    QList<double> sorted;
    sorted.reserve(m_values.size());
    for (int i : order) {
        sorted << m_values[2 * i] << m_values[2 * i + 1];
    }
    // A last value without a partner is not sorted; it stays at the end so that nothing is lost.
    if (m_values.size() % 2) {
        sorted << m_values.last();
    }
    m_values = sorted;
}

// ---------------------------------------------------------------- cross-section surfaces

int CrossSectSurf::getOffsetElevAt(int i, double* offset, double* elevation) const
{
    // The index counts through the pairs of the lists as if they were one. With lists of 3 and 2
    // pairs, i = 4 becomes 1 after the first list and gives the second pair of the second. A value
    // left without a partner is not counted.
    if (i < 0) {
        return 0;
    }
    for (const PntList2D* list : m_lists) {
        if (!list) {
            continue;
        }
        const int pairs = int(list->values().size()) / 2;
        if (i < pairs) {
            if (offset) {
                *offset = list->values()[2 * i];
            }
            if (elevation) {
                *elevation = list->values()[2 * i + 1];
            }
            return 1;
        }
        i -= pairs;
    }
    return 0;
}

void CrossSectSurf::CalcMinMax()
{
    // Starting inverted lets the first point set both ends of each range. A surface without points
    // keeps the minimum above the maximum, which a reader can test for.
    m_offsetMin = m_elevMin = 99999999.0;
    m_offsetMax = m_elevMax = -99999999.0;
    double o = 0.0, e = 0.0;
    for (int i = 0; getOffsetElevAt(i, &o, &e); ++i) {
        m_offsetMin = std::min(m_offsetMin, o);
        m_offsetMax = std::max(m_offsetMax, o);
        m_elevMin = std::min(m_elevMin, e);
        m_elevMax = std::max(m_elevMax, e);
    }
}

// ---------------------------------------------------------------- zones

void ZoneWidth::assignFrom(const ZoneWidth& o)
{
    // Takes over the attributes with their presence marks; the parent stays that of the receiving
    // object.
    m_StaStart = o.m_StaStart;
    m_StaEnd = o.m_StaEnd;
    m_StartWidth = o.m_StartWidth;
    m_EndWidth = o.m_EndWidth;
    m_Transition = o.m_Transition;
}

void ZoneSlope::assignFrom(const ZoneSlope& o)
{
    m_StaStart = o.m_StaStart;
    m_StaEnd = o.m_StaEnd;
    m_StartVertValue = o.m_StartVertValue;
    m_StartVertType = o.m_StartVertType;
    m_EndVertValue = o.m_EndVertValue;
    m_EndVertType = o.m_EndVertType;
    m_Transition = o.m_Transition;
}

void ZoneCutFill::assignFrom(const ZoneCutFill& o)
{
    m_StaStart = o.m_StaStart;
    m_StaEnd = o.m_StaEnd;
    m_CutSlope = o.m_CutSlope;
    m_FillSlope = o.m_FillSlope;
}

// The copy has the same parent as the source but is not entered in the parent's list here; the
// caller does that. Kind and flags are set by hand because the base is built from the parent
// alone, and the drawn flag is left out.
Zone::Zone(const Zone& o) : Object(o.getParent())
{
    m_kind = LXK_Zone;
    m_flags = o.m_flags & ~FlagDrawn;
    copyContent(o);
}

Zone& Zone::operator=(const Zone& o)
{
    if (this != &o) {
        // Must come first, since copyContent appends to the lists, and the self test above keeps
        // it from deleting its own source. Parent and flags stay as they are on assignment.
        clearContent();
        copyContent(o);
    }
    return *this;
}

void Zone::clearContent()
{
    // The zone owns these elements. Only the lists are emptied; the plain attributes keep their
    // values until copyContent overwrites them.
    qDeleteAll(m_widths);
    qDeleteAll(m_slopes);
    qDeleteAll(m_cutFills);
    m_widths.clear();
    m_slopes.clear();
    m_cutFills.clear();
}

void Zone::copyContent(const Zone& o)
{
    m_Priority = o.m_Priority;
    m_Category = o.m_Category;
    m_StaStart = o.m_StaStart;
    m_StaEnd = o.m_StaEnd;
    m_StartWidth = o.m_StartWidth;
    m_StartVertValue = o.m_StartVertValue;
    m_StartVertType = o.m_StartVertType;
    m_EndWidth = o.m_EndWidth;
    m_EndVertValue = o.m_EndVertValue;
    m_EndVertType = o.m_EndVertType;
    m_Name = o.m_Name;
    m_Desc = o.m_Desc;
    m_State = o.m_State;
    for (const ZoneWidth* w : o.m_widths) {
        // New elements with this zone as parent, never shared pointers, because each zone deletes
        // its own lists.
        auto* c = new ZoneWidth(this);
        c->assignFrom(*w);
        m_widths.append(c);
    }
    for (const ZoneSlope* z : o.m_slopes) {
        auto* c = new ZoneSlope(this);
        c->assignFrom(*z);
        m_slopes.append(c);
    }
    for (const ZoneCutFill* f : o.m_cutFills) {
        auto* c = new ZoneCutFill(this);
        c->assignFrom(*f);
        m_cutFills.append(c);
    }
}

double Zone::getWidthAtSta(double s) const
{
    auto at = [s](const ZoneWidth* w) {
        const double w0 = w->hasValue_StartWidth() ? w->getStartWidth() : 0.0;
        const double w1 = w->hasValue_EndWidth() ? w->getEndWidth() : w0;
        // A missing start station is replaced by s itself, which makes between return the start
        // width.
        return between(s, w->hasValue_StaStart() ? w->getStaStart() : s, w->hasValue_StaEnd() ? w->getStaEnd() : s,
                       w0, w1);
    };
    bool found = false;
    double w = 0.0;
    // A transition element covering the station wins over the zone's own
    // values, which in turn win over the nearest element.
    for (const ZoneWidth* e : m_widths) {
        if (covers(e, s)) {
            w = at(e);
            // An unusable width here ends the search with 0; the sources further down are not
            // tried.
            return usable(w) ? w : 0.0;
        }
    }
    // Own values run from start to end width only when both stations are present, and are held
    // beyond them. A zone from 100 to 200 with widths 3.0 and 4.0 gives 3.5 at 150 and 4.0 at 250.
    if (hasValue_StartWidth()) {
        const double w1 = hasValue_EndWidth() ? getEndWidth() : getStartWidth();
        w = hasValue_StaStart() && hasValue_StaEnd()
                ? between(s, getStaStart(), getStaEnd(), getStartWidth(), w1)
                : getStartWidth();
        return usable(w) ? w : 0.0;
    }
    w = fromTransitions(
        m_widths, s, &found, at,
        [](const ZoneWidth* e) { return e->hasValue_EndWidth() ? e->getEndWidth() : e->getStartWidth(); },
        [](const ZoneWidth* e) { return e->getStartWidth(); });
    return found && usable(w) ? w : 0.0;
}

// Follows the same order of sources as getWidthAtSta. The value means nothing without its kind: 1
// is a slope in percent, 2 a height difference over the width of the zone.
double Zone::getVertValueAtSta(double s, int* kind) const
{
    int k = 1;
    double v = 0.0;
    bool done = false;
    for (const ZoneSlope* e : m_slopes) {
        if (covers(e, s)) {
            k = e->hasValue_StartVertType() ? e->getStartVertType() : 1;
            const double v0 = e->hasValue_StartVertValue() ? e->getStartVertValue() : 0.0;
            const double v1 = e->hasValue_EndVertValue() ? e->getEndVertValue() : v0;
            v = between(s, e->hasValue_StaStart() ? e->getStaStart() : s, e->hasValue_StaEnd() ? e->getStaEnd() : s,
                        v0, v1);
            done = true;
            break;
        }
    }
    if (!done && hasValue_StartVertValue()) {
        k = hasValue_StartVertType() ? getStartVertType() : 1;
        const double v1 = hasValue_EndVertValue() ? getEndVertValue() : getStartVertValue();
        v = hasValue_StaStart() && hasValue_StaEnd() ? between(s, getStaStart(), getStaEnd(), getStartVertValue(), v1)
                                                     : getStartVertValue();
        done = true;
    }
    if (!done) {
        const ZoneSlope* last = nullptr;
        for (const ZoneSlope* e : m_slopes) {
            if (e->hasValue_StaEnd() && e->getStaEnd() < s && (!last || e->getStaEnd() > last->getStaEnd())) {
                last = e;
            }
        }
        if (last) {
            // Past its end an element counts with its end type, then its start type, then as a
            // slope.
            k = last->hasValue_EndVertType() ? last->getEndVertType()
                                             : (last->hasValue_StartVertType() ? last->getStartVertType() : 1);
            v = last->hasValue_EndVertValue() ? last->getEndVertValue() : last->getStartVertValue();
        } else if (!m_slopes.isEmpty()) {
            const ZoneSlope* first = m_slopes.first();
            k = first->hasValue_StartVertType() ? first->getStartVertType() : 1;
            v = first->getStartVertValue();
        }
    }
    // Every type other than 2 is reported as a slope, so callers have two cases to handle.
    if (k != 2) {
        k = 1;
    }
    if (kind) {
        *kind = k;
    }
    return usable(v) ? v : 0.0;
}

double Zone::getSlopeAtSta(double s) const
{
    int kind = 1;
    const double v = getVertValueAtSta(s, &kind);
    if (kind == 1) {
        return v;
    }
    const double w = getWidthAtSta(s);
    // A height of -0.07 over a width of 3.5 is -2 percent. A zone of no width has no slope to give
    // and returns 0 instead of dividing by zero.
    return w != 0.0 ? v / w * 100.0 : 0.0;
}

double Zone::getRiseAtSta(double s, int mode) const
{
    double w = 0.0, v = 0.0;
    int kind = 1;
    // Mode 1 takes the values at the station. In other modes s and the transition elements play no
    // part: the zone's own start values count.
    if (mode == 1) {
        w = getWidthAtSta(s);
        v = getVertValueAtSta(s, &kind);
    } else {
        w = hasValue_StartWidth() && usable(getStartWidth()) ? getStartWidth() : 0.0;
        v = hasValue_StartVertValue() && usable(getStartVertValue()) ? getStartVertValue() : 0.0;
        kind = hasValue_StartVertType() ? getStartVertType() : 1;
    }
    // A width of 3.5 at -2 percent rises by 3.5 * -2 * 0.01 = -0.07; a height is taken as it is.
    return kind == 2 ? v : w * v * 0.01;
}

int Zone::getCutFillAtSta(double s, double* cut, double* fill) const
{
    for (const ZoneCutFill* e : m_cutFills) {
        // An element that covers s but lacks one of the two slopes is passed over and the next one
        // is tried. When none fits, cut and fill stay untouched.
        if (covers(e, s) && e->hasValue_CutSlope() && e->hasValue_FillSlope() && usable(e->getCutSlope()) &&
            usable(e->getFillSlope())) {
            if (cut) {
                *cut = e->getCutSlope();
            }
            if (fill) {
                *fill = e->getFillSlope();
            }
            return 1;
        }
    }
    return 0;
}

Zone* Zones::getZoneByPriority(int p) const
{
    Zone* best = nullptr;
    for (Zone* z : m_zones) {
        // Strictly greater than p, so passing the last zone's priority gives the next one.
        // Starting from 0 leaves out zones of priority 0 or below, and of equal priorities the
        // first in the list is taken.
        if (z && z->getPriority() > p && (!best || z->getPriority() < best->getPriority())) {
            best = z;
        }
    }
    return best;
}

// Adds up widths from the innermost zone outwards, with the given zone included, so the result is
// its outer edge. Widths of 3.5 and 1.5 give 5.0 for the second zone. A zone that the walk does
// not meet, or null, gives the full width of the side.
double Zones::getZoneOffset(const Zone* zone, double s, int mode) const
{
    double offset = 0.0;
    for (const Zone* z = getZoneByPriority(0); z; z = getZoneByPriority(int(z->getPriority()))) {
        if (mode == 1) {
            offset += z->getWidthAtSta(s);
        } else if (z->hasValue_StartWidth() && usable(z->getStartWidth())) {
            offset += z->getStartWidth();
        }
        if (z == zone) {
            break;
        }
    }
    return offset;
}

// Returns the height at the outer edge of the zone, and in inner the height at its inner edge.
// With rises of -0.07 and -0.06 the second zone gives -0.13 and an inner value of -0.07.
double Zones::getZoneVertOffset(const Zone* zone, double s, double* inner, int mode) const
{
    double v = 0.0, before = 0.0;
    for (const Zone* z = getZoneByPriority(0); z; z = getZoneByPriority(int(z->getPriority()))) {
        before = v;
        v += z->getRiseAtSta(s, mode);
        if (z == zone) {
            break;
        }
    }
    if (inner) {
        *inner = before;
    }
    return v;
}

void Zones::Copy(const Zones& other)
{
    if (&other == this) {
        return;
    }
    m_SideofRoad = other.m_SideofRoad;
    qDeleteAll(m_zones);
    m_zones.clear();
    for (const Zone* z : other.m_zones) {
        if (z) {
            auto* c = new Zone(*z);
            // The copy constructor takes the parent of the source zone, so it has to be set to
            // this side.
            c->setParent(this);
            m_zones.append(c);
        }
    }
}
