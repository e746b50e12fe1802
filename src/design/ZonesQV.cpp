/*
 * Draws the zones on one side of an alignment, as strips of faces along the stations and as a line
 * in a cross section, and feeds their edge points to a cross-section surface. Zones are visited by
 * priority, and their offsets are positive on both sides, with the sign applied from getSide.
 * GetPointAtStationOffset gives the plan position with the profile height, to which callers add
 * the zone's own vertical offset. DrawZones needs SetZoneColours to run first, since that creates
 * the zone segments the faces go into.
 */
#include "design/ZonesQV.h"

#include "design/AlignmentQV.h"
#include "design/ChainQV.h"
#include "design/DesignHost.h"
#include "design/ProfAlignQV.h"
#include "design/SectionDrawing.h"
#include "platform/graphics/Kit.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/lx/CrossSectSurf.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/LXStream.h"
#include "tools/lx/PVI.h"
#include "tools/lx/ProfAlign.h"
#include "tools/lx/Zone.h"
#include "tools/lx/Zones.h"
#include "view/NDCModel.h"
#include "view/SceneAccess.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFaceColourLeft = 23;
constexpr int kFaceColourRight = 33;
constexpr int kZoneLineColour = 5;
constexpr int kSideLeft = 2;

// Rejects the NOVALUE marker as well as NaN and infinity, so none of them enters the station
// arithmetic.
bool usable(double v) { return v != NOVALUE && std::isfinite(v); }

// 5 m in the job's length unit.
double stepLength()
{
    // The foot cases give about 16.404 units, by the international foot and the US survey foot;
    // other unit codes are treated as metres.
    switch (designHost().jobBaseLengthUnit()) {
    case 2: return 5.0 / 0.3048;
    case 4: return 5.0 * 3937.0 / 1200.0;
    default: return 5.0;
    }
}

bool hasSegment(const Object* o) { return o->getSegmentKey() && hk::IsValidKey(hk::Key(o->getSegmentKey())); }

// Each lookup is given the priority of the zone just visited, so it has to yield a later one or
// null for the loop to end. The callback must therefore leave priorities alone.
template <typename F>
void forEachZone(const Zones& zones, F f)
{
    for (const Zone* z = zones.getZoneByPriority(0); z; z = zones.getZoneByPriority(int(z->getPriority()))) {
        f(const_cast<Zone*>(z));
    }
}

// The running face strip of one zone: the last inner and outer edge points.
class FaceStrip
{
public:
    FaceStrip(const ZonesQV& zones, Zone* zone, const AlignmentQV* alignment, NDCModel* model, int threeD)
        : m_zones(zones), m_zone(zone), m_alignment(alignment), m_model(model), m_threeD(threeD)
    {
    }
    // The edge points at the station; a face from the previous ones when
    // both exist. A station off the alignment changes nothing.
    void at(double t)
    {
        hk::Pt inner, outer;
        if (!edges(t, &inner, &outer)) {
            return;
        }
        if (m_have) {
            // The corners run round the strip, out along the old station and back along the new
            // one, so the polygon does not cross itself.
            const hk::Pt face[4] = {m_inner, m_outer, outer, inner};
            hk::OpenSegmentByKey(hk::Key(m_zone->getSegmentKey()));
            hk::InsertPolygon(4, face);
            hk::CloseSegment();
        }
        m_inner = inner;
        m_outer = outer;
        m_have = true;
    }
    // Faces at every step from one station to another, the last one ending
    // exactly at the second.
    void steps(double from, double to, double step)
    {
        // The start itself is not added; it must already be the last point of the strip. From 0 to
        // 12 with step 5 the stations are 5, 10 and 12.
        for (double cur = from; cur < to;) {
            const double next = cur + step;
            at(std::min(next, to));
            cur = next;
        }
    }

private:
    bool edges(double t, hk::Pt* inner, hk::Pt* outer) const
    {
        // The zone offset is its outer edge and the inner edge lies one width closer in. Offset 7
        // and width 3.5 on the left side give -7 and -3.5.
        const double o = m_zones.getZoneOffset(m_zone, t, 1);
        const double w = m_zone->getWidthAtSta(t);
        double vInner = 0.0;
        const double v = m_zones.getZoneVertOffset(m_zone, t, &vInner, 1);
        const double sign = m_zones.getSide() == kSideLeft ? -1.0 : 1.0;
        Pnt pi, po;
        if (!ZonesQV::GetPointAtStationOffset(m_alignment, t, sign * (o - w), &pi) ||
            !ZonesQV::GetPointAtStationOffset(m_alignment, t, sign * o, &po)) {
            return false;
        }
        *inner = relative(pi, vInner);
        *outer = relative(po, v);
        return true;
    }
    hk::Pt relative(const Pnt& p, double v) const
    {
        double x = p.X, y = p.Y, z = p.Z + v;
        // The shift is done in double before narrowing: a float near 500000 resolves only about
        // 0.03, which would make the edges jitter.
        m_model->ShiftToOrigin(x, y, z);
        return {float(x), float(y), m_threeD ? float(z) : 0.0f};
    }

    const ZonesQV& m_zones;
    Zone* m_zone;
    const AlignmentQV* m_alignment;
    NDCModel* m_model;
    int m_threeD;
    hk::Pt m_inner, m_outer;
    bool m_have = false;
};

} // namespace

ZonesQV::~ZonesQV() = default;

int ZonesQV::GetPointAtStationOffset(const AlignmentQV* alignment, double s, double offset, Pnt* point)
{
    *point = Pnt();
    if (!alignment || !usable(s) || !usable(offset)) {
        return 0;
    }
    const double d = alignment->StationToDistance(s);
    // The 0.001 allowance keeps a station at the very end from being lost to rounding in the
    // conversion.
    if (d < 0 || d > alignment->GetLength() + 0.001) {
        return 0;
    }
    double elevation = 0.0;
    if (const ProfAlign* profile = alignment->GetCurrentProfile()) {
        const auto* vertical = dynamic_cast<const ProfAlignQV*>(profile);
        if (!vertical || !vertical->GetElevationAtDistance(&elevation, d)) {
            // Past either end of the profile the road keeps the last PVI's
            // height.
            elevation = 0.0;
            const PVI* last = profile->PVIElements().isEmpty() ? nullptr : profile->PVIElements().last();
            if (last && last->getKind() >= LXK_PVI && last->getKind() <= LXK_CircCurve) {
                ProfAlign::GetElev(last, &elevation);
            }
        }
    }
    if (!alignment->GetPointAtStation(point, s, offset, 0)) {
        return 0;
    }
    // Set after the plan lookup, so the profile height replaces any Z left by it. Without a
    // profile the height is 0.
    point->Z = elevation;
    return 1;
}

void ZonesQV::SetZoneColours()
{
    int c = getSide() == kSideLeft ? kFaceColourLeft : kFaceColourRight;
    forEachZone(*this, [&](Zone* z) {
        if (!hasSegment(z)) {
            z->CreateNDCSegment(QString());
        }
        z->setFaceColour(c);
        if (hasSegment(this) && hasSegment(z)) {
            hk::OpenSegmentByKey(hk::Key(z->getSegmentKey()));
            hk::SetColorByIndex(QStringLiteral("faces"), c);
            hk::SetColorByIndex(QStringLiteral("edges"), ApplicationLineColourIndex());
            hk::SetColorByIndex(QStringLiteral("lines"), kZoneLineColour);
            hk::CloseSegment();
            // Advances only for zones that received their colours, so these are numbered without
            // gaps: three such zones on the left get 23, 24 and 25.
            ++c;
        }
    });
}

void ZonesQV::DrawZones(const AlignmentQV* alignment, int threeD, int faces)
{
    NDCModel* model = SceneModel();
    if (!hasSegment(this)) {
        CreateNDCSegment(QString());
    }
    if (!hasSegment(this) || !model || !alignment) {
        return;
    }
    const double step = stepLength();
    hk::OpenSegmentByKey(hk::Key(getSegmentKey()));
    hk::FlushContents(QStringLiteral("."), QStringLiteral("geometry"));
    hk::SetVisibility(QStringLiteral("lines=on,edges=on"));
    hk::SetVisibility(faces ? QStringLiteral("faces=on") : QStringLiteral("faces=off"));
    hk::SetColor(QStringLiteral("edges=black"));
    hk::CloseSegment();
    SetZoneColours();

    const double alignStart = alignment->DistanceToStation(0.0);
    const double alignEnd = alignment->DistanceToStation(alignment->GetLength());
    forEachZone(*this, [&](Zone* zone) {
        if (!hasSegment(zone)) {
            return;
        }
        hk::OpenSegmentByKey(hk::Key(zone->getSegmentKey()));
        hk::FlushContents(QStringLiteral("."), QStringLiteral("geometry"));
        hk::CloseSegment();
        // A zone without a usable start or end station runs to the alignment's own end on that
        // side.
        const double zs = zone->hasValue_StaStart() && usable(zone->getStaStart()) ? zone->getStaStart() : alignStart;
        const double ze = zone->hasValue_StaEnd() && usable(zone->getStaEnd()) ? zone->getStaEnd() : alignEnd;
        FaceStrip strip(*this, zone, alignment, model, threeD);
        // Seeds the strip with its first edge; no face appears until a second station follows.
        strip.at(zs);
        int first = alignment->GetElementIndexAtStation(zs);
        int last = alignment->GetElementIndexAtStation(ze);
        if (first < 0) {
            first = 0;
        }
        if (last < 0) {
            last = alignment->GetElementCount() - 1;
        }
        // Each element is walked over its own stations only, so a zone
        // starting inside an element is not stepped past that element's end.
        double running = zs;
        // For a zone from 120 to 260 over elements 0 to 200 and 200 to 300, the first pass covers
        // 120 to 200 and the second 200 to 260.
        for (int k = first; k <= last; ++k) {
            const Object* e = alignment->GetElementAt(k);
            if (!e) {
                continue;
            }
            const double eStart = alignment->GetElementStartStation(e);
            if (!usable(eStart)) {
                continue;
            }
            const double eEnd = eStart + ElementLength(e);
            const double from = std::max(running, eStart);
            const double to = std::min(eEnd, ze);
            if (!(to > from)) {
                continue;
            }
            switch (e->getKind()) {
            case LXK_Line:
            case LXK_Curve:
            case LXK_Spiral: strip.steps(from, to, step); break;
            case LXK_Chain:
                if (const auto* chain = dynamic_cast<const ChainQV*>(e)) {
                    double segStart = eStart;
                    for (const ChainQV::Segment& seg : chain->GetSegments()) {
                        const double segEnd = segStart + seg.length;
                        // Clips the chain segment to the part of the element the zone covers. A
                        // straight part gets one face to its end, while an arc is stepped to
                        // follow the curve.
                        const double a = std::max(segStart, from), b = std::min(segEnd, to);
                        if (b > a) {
                            if (seg.arc) {
                                strip.steps(a, b, step);
                            } else {
                                strip.at(b);
                            }
                        }
                        segStart = segEnd;
                    }
                }
                break;
            default: break;
            }
            running = to;
        }
    });
}

void ZonesQV::ClearGeometry()
{
    // Only the contents are flushed; the segments and their keys stay valid for the next drawing.
    for (Zone* z : zone()) {
        if (z && hasSegment(z)) {
            hk::OpenSegmentByKey(hk::Key(z->getSegmentKey()));
            hk::FlushContents(QStringLiteral("."), QStringLiteral("geometry"));
            hk::CloseSegment();
        }
    }
}

// Draws into whatever segment the caller has open, as it opens none itself. The line starts on the
// centreline at the base height and visits each zone's outer edge. Only heights are scaled: base
// 2, scale 10 and vertical offset -0.1 give y = 19.
void ZonesQV::DrawCrossSection(double s, double base, double scale, int mode)
{
    if (!getZoneByPriority(0)) {
        return;
    }
    const double sign = getSide() == kSideLeft ? -1.0 : 1.0;
    hk::RestartInk();
    hk::InsertInk(0.0f, float(base * scale), 0.0f);
    forEachZone(*this, [&](Zone* z) {
        const float x = float(sign * getZoneOffset(z, s, mode));
        const float y = float((getZoneVertOffset(z, s, nullptr, mode) + base) * scale);
        hk::InsertInk(x, y, 0.0f);
        InsertSectionMarkerImage(x, y, 0.0f);
    });
}

void ZonesQV::FillCrossSection(const AlignmentQV* alignment, CrossSectSurf* surface, double s)
{
    if (!surface || surface->getPntList2D().isEmpty() || !surface->getPntList2D().first()) {
        return;
    }
    // The list is flat, offset followed by elevation, so values must be added in pairs.
    QList<double>& values = surface->getPntList2D().first()->values();
    const double sign = getSide() == kSideLeft ? -1.0 : 1.0;
    bool onCentreline = false;
    const Zone* lastZone = nullptr;
    forEachZone(*this, [&](Zone* z) {
        lastZone = z;
        const double o = getZoneOffset(z, s, 1);
        const double v = getZoneVertOffset(z, s, nullptr, 1);
        if (std::fabs(o) < 0.001) {
            onCentreline = true;
        }
        Pnt p;
        if (GetPointAtStationOffset(alignment, s, sign * o, &p)) {
            values << sign * o << p.Z + v;
        }
    });
    Pnt centre;
    // Only the left side contributes the centreline point, so filling both sides into one surface
    // does not add it twice here. It is left out when a zone edge already lies within 0.001 of the
    // centreline.
    if (getSide() == kSideLeft && !onCentreline && GetPointAtStationOffset(alignment, s, 0.0, &centre)) {
        values << 0.0 << centre.Z;
    }
    double cut = 0.0, fill = 0.0;
    // The slopes come from the last zone by priority; if it has none at this station, the surface
    // keeps its earlier values.
    if (lastZone && lastZone->getCutFillAtSta(s, &cut, &fill)) {
        surface->setCutSlope(cut);
        surface->setFillSlope(fill);
    }
}

void ZonesCollectionQV::toXml(FStream& s) const
{
    for (const Object* o : m_list) {
        if (o) {
            o->toXml(s);
        }
    }
}

void ZonesCollectionQV::CopyFrom(const ZonesCollectionQV& other)
{
    // Copies are added to what the collection already holds. Each becomes a ZonesQV under this
    // collection's parent, even when the source is a plain Zones, so it can be drawn.
    for (const Object* o : other.list()) {
        const auto* side = dynamic_cast<const Zones*>(o);
        if (!side) {
            continue;
        }
        auto* copy = new ZonesQV(getParent());
        copy->Copy(*side);
        append(copy);
    }
}
