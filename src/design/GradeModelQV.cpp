/*
 * Keeps road templates: writes them to XML, copies them, draws them in plan and in section, and
 * turns them into cross-section surfaces of an alignment. A surface holds its zones in side
 * objects and passes the geometry work to them, once it has looked up the alignment by name. The
 * alignment needs a current profile before zones are drawn or sections built, so both paths choose
 * the first one when none is set. The section picture refreshes the stored extents on its way. A
 * grade model is the container that writes its surfaces and features.
 */
#include "design/GradeModelQV.h"
#include "design/GradeSurfaceCollectionQV.h"
#include "tools/lx/FeatureCollection.h"
#include "tools/lx/GradeModel.h"
#include "tools/lx/GradeSurface.h"
#include "tools/lx/LXStream.h"
#include "tools/lx/PntList2D.h"
#include "tools/lx/Start.h"
#include "tools/lx/Zone.h"
#include "tools/lx/Zones.h"

#include "design/AlignmentQV.h"
#include "design/CrossSectsQV.h"
#include "design/LXDocQV.h"
#include "design/ZonesQV.h"

namespace {

constexpr int kSideRight = 1;
constexpr int kSideLeft = 2;

} // namespace

// ---------------------------------------------------------------- grade surface

GradeSurfaceQV::GradeSurfaceQV(Object* parent)
    : GradeSurface(parent), m_zones(new ZonesCollectionQV(this)), m_features(new FeatureCollection(this))
{
}

GradeSurfaceQV::~GradeSurfaceQV()
{
    delete m_zones;
    delete m_features;
}

void GradeSurfaceQV::toXml(FStream& s) const
{
    writeOpen(s);
    if (m_start) {
        m_start->toXml(s);
    }
    m_zones->toXml(s);
    m_features->toXml(s);
    writeEnd(s, "GradeSurface");
}

// The features and the extents stay as they are. The source must be another surface, because the
// zones here are cleared before those of the source are read.
void GradeSurfaceQV::CopyFrom(const GradeSurfaceQV& o)
{
    setSegmentKey(o.getSegmentKey());
    if (o.hasValue_AlignmentRef()) {
        setAlignmentRef(o.getAlignmentRef());
    }
    if (o.hasValue_Desc()) {
        setDesc(o.getDesc());
    }
    if (o.hasValue_Name()) {
        setName(o.getName());
    }
    if (o.hasValue_State()) {
        setState(o.getState());
    }
    if (o.hasValue_StationAlignmentRef()) {
        setStationAlignmentRef(o.getStationAlignmentRef());
    }
    if (o.hasValue_SurfaceRef()) {
        setSurfaceRef(o.getSurfaceRef());
    }
    if (o.hasValue_SurfaceType()) {
        setSurfaceType(o.getSurfaceType());
    }
    if (o.getStart()) {
        // An existing Start is refilled, not replaced, so pointers to it stay valid.
        if (!m_start) {
            m_start = new Start(this);
        }
        m_start->assignValues(*o.getStart());
    } else {
        setStart(nullptr);
    }
    // The sides taken out are the copy's own and go with it.
    m_zones->clear();
    if (o.GetZonesCollection()) {
        m_zones->CopyFrom(*o.GetZonesCollection());
    }
}

// The name is looked up on each call and nothing is cached, so a changed alignmentRef takes effect
// at once. Callers must expect null.
AlignmentQV* GradeSurfaceQV::GetAlignment() const
{
    const auto* doc = dynamic_cast<const LXDocQV*>(GetLXDocParent());
    if (!doc || !hasValue_AlignmentRef()) {
        return nullptr;
    }
    return doc->FindAlignment(getAlignmentRef());
}

void GradeSurfaceQV::DrawZones(int threeD, int faces)
{
    if (!getSegmentKey()) {
        CreateNDCSegment(QString());
    }
    // Creating the segment can fail, and the key is then still 0.
    if (!getSegmentKey()) {
        return;
    }
    AlignmentQV* alignment = GetAlignment();
    if (!alignment) {
        return;
    }
    if (!alignment->GetCurrentProfile()) {
        alignment->SelectFirstProfile();
    }
    for (Object* o : m_zones->list()) {
        if (auto* side = dynamic_cast<ZonesQV*>(o)) {
            side->DrawZones(alignment, threeD, faces);
        }
    }
}

void GradeSurfaceQV::ClearZoneGeometry()
{
    for (Object* o : m_zones->list()) {
        if (auto* side = dynamic_cast<ZonesQV*>(o)) {
            side->ClearGeometry();
        }
    }
}

void GradeSurfaceQV::ComputeExtents(double s, int mode)
{
    // The ranges start inside out so that the first zone replaces them. Left offsets are stored
    // negated: a left zone at 12 and a right zone at 10 give m_left = -12 and m_right = 10. With
    // no zone on a side its bound keeps the start value, so left can exceed right.
    m_left = m_vertMin = 99999999.0;
    m_right = m_vertMax = -99999999.0;
    for (const Object* o : m_zones->list()) {
        const auto* side = dynamic_cast<const Zones*>(o);
        if (!side) {
            continue;
        }
        for (const Zone* z : side->zone()) {
            const double off = side->getZoneOffset(z, s, mode);
            const double v = side->getZoneVertOffset(z, s, nullptr, mode);
            m_vertMin = std::min(m_vertMin, v);
            m_vertMax = std::max(m_vertMax, v);
            if (side->getSide() == kSideLeft) {
                m_left = std::min(m_left, -off);
            } else {
                m_right = std::max(m_right, off);
            }
        }
    }
}

void GradeSurfaceQV::DrawCrossSection(double s, double scale, int mode)
{
    ComputeExtents(s, mode);
    for (Object* o : m_zones->list()) {
        if (auto* side = dynamic_cast<ZonesQV*>(o)) {
            side->DrawCrossSection(s, 0.0, scale, mode);
        }
    }
}

// An existing section at s gains one more surface on each call. newSection is written only when a
// section is made here, so the caller should set it to null first; with add 0 that new section is
// the caller's to own.
CrossSectSurfQV* GradeSurfaceQV::BuildCrossSectionAt(double s, int add, CrossSectQV** newSection)
{
    AlignmentQV* alignment = GetAlignment();
    if (!alignment) {
        return nullptr;
    }
    // A road read from a file has no profile chosen yet; its sections lie on
    // the one it is drawn on, not at elevation 0.
    if (!alignment->GetCurrentProfile()) {
        alignment->SelectFirstProfile();
    }
    CrossSectsQV* set = alignment->GetCrossSects();
    CrossSectQV* section = set->FindAtStation(s);
    // A new section kept out of the alignment needs someone to own it.
    if (!section && !add && !newSection) {
        return nullptr;
    }
    if (!section) {
        section = new CrossSectQV(set);
        if (newSection) {
            *newSection = section;
        }
        section->setSta(s);
        if (add) {
            set->GetCrossSectList().append(section);
        }
    }
    auto* surface = new CrossSectSurfQV(section);
    section->GetSurfaceCollection()->append(surface);
    auto* list = new PntList2D(surface);
    surface->getPntList2D().append(list);
    // Later side objects with the same side value are ignored.
    auto firstOfSide = [this](int side) -> ZonesQV* {
        for (Object* o : m_zones->list()) {
            auto* z = dynamic_cast<ZonesQV*>(o);
            if (z && z->getSide() == side) {
                return z;
            }
        }
        return nullptr;
    };
    if (ZonesQV* left = firstOfSide(kSideLeft)) {
        left->FillCrossSection(alignment, surface, s);
    }
    if (ZonesQV* right = firstOfSide(kSideRight)) {
        right->FillCrossSection(alignment, surface, s);
    }
    // Sorting waits until both sides have been filled in.
    list->Sort();
    surface->setBuilt(1);
    return surface;
}

// ---------------------------------------------------------------- grade model

GradeModelQV::GradeModelQV(Object* parent)
    : GradeModel(parent), m_surfaces(new GradeSurfaceCollectionQV()), m_features(new FeatureCollection(this))
{
}

GradeModelQV::~GradeModelQV()
{
    delete m_surfaces;
    delete m_features;
}

void GradeModelQV::toXml(FStream& s) const
{
    writeOpen(s);
    m_surfaces->toXml(s);
    m_features->toXml(s);
    writeEnd(s, "GradeModel");
}
