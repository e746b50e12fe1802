/*
 * Finds, labels, draws and writes the cross sections of an alignment. The set holds the sections,
 * a section holds its surfaces, and a surface climbs the parent links to the alignment when it
 * needs a position in the plan. A surface can be drawn in 3D along the alignment or as a flat
 * picture of offset against scaled elevation. The drawing methods write into whatever segment is
 * open, so the caller opens it first.
 */
#include "design/CrossSectsQV.h"
#include "design/CrossSectSurfCollectionQV.h"
#include "tools/Pnt.h"
#include "tools/lx/CrossSect.h"
#include "tools/lx/CrossSects.h"
#include "tools/lx/FeatureCollection.h"
#include "tools/lx/LXStream.h"
#include "tools/lx/PntList2D.h"

#include "design/AlignmentQV.h"
#include "design/DesignHost.h"
#include "design/SectionDrawing.h"
#include "platform/graphics/Kit.h"
#include "tools/lx/LXRoad.h"
#include "view/NDCModel.h"
#include "view/SceneAccess.h"

namespace {

enum Texts {
    TextHudSection = 27663,
    TextHudSurface = 27710,
};

// Fixed for lines and edges; CreateSegment lets the markers follow the application's line colour
// instead.
constexpr int kSectionLineColour = 251;

} // namespace

// ---------------------------------------------------------------- surface

CrossSectSurfQV::~CrossSectSurfQV() = default;

// FindSurfaceByLabel compares with this text, so a description changes what a surface is found by:
// name EG with description Existing is found as "EG (Existing)", not as "EG".
QString CrossSectSurfQV::GetLabel() const
{
    if (hasValue_Desc()) {
        return QStringLiteral("%1 (%2)").arg(getName(), getDesc());
    }
    return getName();
}

void CrossSectSurfQV::getHUDInfo(QString& text) const
{
    // The text is assigned here, not appended to, so anything the caller had in it is lost. The
    // section and its parents then add their lines below.
    text = designText(TextHudSurface) + getName() + QStringLiteral("  ") + getDesc();
    if (hasValue_State()) {
        text += QStringLiteral(" (") + EnumStateType::toString(getState()) + QLatin1Char(')');
    }
    text += QLatin1Char('\n');
    if (m_parent) {
        m_parent->getHUDInfo(text);
    }
}

CrossSectQV* CrossSectSurfQV::section() const
{
    return dynamic_cast<CrossSectQV*>(m_parent);
}

int CrossSectSurfQV::GetVertexPoint(Pnt* point, int i, double extra, int mirror) const
{
    const CrossSectQV* x = section();
    // The section's parent is the set and the set's parent is the alignment. A break anywhere in
    // that chain ends in 0 with the point untouched.
    const AlignmentQV* a = x && x->getParent() ? dynamic_cast<const AlignmentQV*>(x->getParent()->getParent()) : nullptr;
    if (!a || !x->hasValue_Sta()) {
        return 0;
    }
    const double s = x->getSta();
    const double d = a->StationToDistance(s);
    if (d < 0 || d > a->GetLength() + 0.001) {
        return 0;
    }
    double offset = 0.0, elevation = 0.0;
    if (!getOffsetElevAt(i, &offset, &elevation)) {
        return 0;
    }
    // The sign is turned so that extra widens both sides alike: offset -5 with extra 0.5 becomes
    // -5.5 with mirror and -4.5 without, while offset 5 becomes 5.5 either way.
    if (mirror && offset < 0) {
        extra = -extra;
    }
    if (!a->GetPointAtStation(point, s, offset + extra, 0)) {
        return 0;
    }
    // Set after GetPointAtStation has filled the point, so that the elevation is the surface's
    // own.
    point->Z = elevation;
    return 1;
}

hk::Key CrossSectSurfQV::DrawPolyline3D() const
{
    NDCModel* model = SceneModel();
    Pnt p;
    if (!model || !GetVertexPoint(&p, 0, 0.0, 1)) {
        return hk::InvalidKey;
    }
    // Restarted only once a first vertex is known, so a surface without points leaves the open
    // segment alone. The loop below has no count; it ends at the first index for which
    // GetVertexPoint gives 0.
    model->RestartPolyline();
    const hk::Key first = model->AddPolylineVertex(p, 1);
    for (int i = 1; GetVertexPoint(&p, i, 0.0, 1); ++i) {
        model->AddPolylineVertex(p, 1);
    }
    return first;
}

void CrossSectSurfQV::DrawCrossSection(double scale)
{
    CalcMinMax();
    for (const PntList2D* list : getPntList2D()) {
        if (!list) {
            continue;
        }
        hk::RestartInk();
        const QList<double>& v = list->values();
        // The values lie flat as offset, elevation, offset, elevation; a last value without a
        // partner is skipped. Only the elevation is scaled: with scale 10 the pair -4, 101.5 is
        // drawn at -4, 1015.
        for (int k = 0; k + 1 < v.size(); k += 2) {
            const float x = float(v[k]), y = float(v[k + 1] * scale);
            hk::InsertInk(x, y, 0.0f);
            InsertSectionMarkerImage(x, y, 0.0f);
        }
    }
}

// ---------------------------------------------------------------- section

CrossSectQV::CrossSectQV(Object* parent)
    : CrossSect(parent), m_features(this), m_surfaces()
{
}

CrossSectQV::~CrossSectQV() = default;

void CrossSectQV::toXml(FStream& s) const
{
    writeOpen(s);
    m_surfaces.toXml(s);
    m_features.toXml(s);
    writeEnd(s, "CrossSect");
}

void CrossSectQV::getHUDInfo(QString& text) const
{
    if (m_parent) {
        m_parent->getHUDInfo(text);
    }
    text += designText(TextHudSection) + d2sta(getSta());
}

void CrossSectQV::EmptySegment()
{
    if (getSegmentKey() && hk::IsValidKey(hk::Key(getSegmentKey()))) {
        hk::OpenSegmentByKey(hk::Key(getSegmentKey()));
        hk::CloseSegment();
    }
}

void CrossSectQV::OnEndElement(const QString& /*text*/)
{
    if (loadCache()) {
        setCache();
    }
    if (isVisible()) {
        EmptySegment();
        addFlags(FlagDrawn);
        setVisible();
    }
}

CrossSectSurfQV* CrossSectQV::FindSurfaceByLabel(const QString& label) const
{
    for (Object* o : m_surfaces.list()) {
        auto* surface = dynamic_cast<CrossSectSurfQV*>(o);
        if (surface && surface->GetLabel() == label) {
            return surface;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- set

CrossSectsQV::CrossSectsQV(Object* parent) : CrossSects(parent), m_features(new FeatureCollection(this)) {}

CrossSectsQV::~CrossSectsQV()
{
    // CrossSectCollectionQV deletes nothing itself, so the sections have to go here.
    qDeleteAll(m_list.list());
    delete m_features;
}

void CrossSectsQV::toXml(FStream& s) const
{
    writeOpen(s);
    for (const Object* o : m_list.list()) {
        o->toXml(s);
    }
    m_features->toXml(s);
    writeEnd(s, "CrossSects");
}

void CrossSectsQV::CreateSegment(const QString& name)
{
    // This must come first, since the colours are set through the segment key; without a valid key
    // they are left out.
    CreateNDCSegment(name);
    if (getSegmentKey() && hk::IsValidKey(hk::Key(getSegmentKey()))) {
        hk::OpenSegmentByKey(hk::Key(getSegmentKey()));
        hk::SetColorByIndex(QStringLiteral("lines,edges"), kSectionLineColour);
        hk::SetColorByIndex(QStringLiteral("markers"), ApplicationLineColourIndex());
        hk::CloseSegment();
    }
}

CrossSectQV* CrossSectsQV::FindAtStation(double station) const
{
    for (Object* o : m_list.list()) {
        auto* x = dynamic_cast<CrossSectQV*>(o);
        // The comparison is exact, with no tolerance: a section at 100.0001 is not found for 100.
        // Sections without a station are passed over.
        if (x && x->hasValue_Sta() && x->getSta() == station) {
            return x;
        }
    }
    return nullptr;
}

// Scans the whole list, so the sections need not be sorted. With stations 20, 0, 10 and a start of
// 0 it takes 20 first and then the nearer 10. Of several sections at the same station the first in
// the list wins, and stepping on from its station passes the others by.
CrossSectQV* CrossSectsQV::FindNextAfter(double station) const
{
    CrossSectQV* best = nullptr;
    double bestSta = 99999999.0;
    for (Object* o : m_list.list()) {
        auto* x = dynamic_cast<CrossSectQV*>(o);
        if (x && x->hasValue_Sta() && x->getSta() > station && x->getSta() < bestSta) {
            best = x;
            bestSta = x->getSta();
        }
    }
    return best;
}

// Mirrors FindNextAfter: with stations 20, 0, 10 and a start of 20 it takes 0 first and then 10.
CrossSectQV* CrossSectsQV::FindPreviousBefore(double station) const
{
    CrossSectQV* best = nullptr;
    double bestSta = -9999999.0;
    for (Object* o : m_list.list()) {
        auto* x = dynamic_cast<CrossSectQV*>(o);
        if (x && x->hasValue_Sta() && x->getSta() < station && x->getSta() > bestSta) {
            best = x;
            bestSta = x->getSta();
        }
    }
    return best;
}
