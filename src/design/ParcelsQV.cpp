/*
 * Holds parcels and plan features read from LandXML and writes the parcels back. The writers nest:
 * a container writes its own attributes and then its parcel map, and a parcel adds its centre,
 * geometry and second child. The destructors delete the child objects or collections held here.
 */
#include "design/ParcelsQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/ParcelCollectionQV.h"
#include "tools/lx/LXStream.h"
#include "tools/lx/PlanFeature.h"

#include "design/DesignHost.h"

#include "platform/graphics/Kit.h"
#include "view/NDCModel.h"
#include "view/SceneAccess.h"

ParcelsQV::ParcelsQV(Object* parent) : Parcels(parent), m_parcels(new ParcelCollectionQV()) {}

ParcelsQV::~ParcelsQV()
{
    delete m_parcels;
}

void ParcelsQV::OnLoaded()
{
    if (loadCache()) {
        setCache();
    }
    if (isVisible() && !isDrawn()) {
        addFlags(FlagDrawn);
    }
}

void ParcelsQV::toXml(FStream& s) const
{
    s.write("<Parcels");
    lxWriteOwn(s);
    s.write(">");
    m_parcels->toXml(s);
    if (m_features) {
        m_features->toXml(s);
    }
    s.write("</Parcels>");
}

ParcelQV::~ParcelQV()
{
    delete m_coordGeom;
    delete m_child;
}

void ParcelQV::SetCoordGeom(CoordGeomQV* g)
{
    // Setting the geometry already held must do nothing; without the test it would be deleted and
    // then kept as a dangling pointer.
    if (g != m_coordGeom) {
        delete m_coordGeom;
        m_coordGeom = g;
    }
}

void ParcelQV::SetChild(Object* o)
{
    if (o != m_child) {
        delete m_child;
        m_child = o;
    }
}

void ParcelQV::OnLoaded()
{
    if (loadCache()) {
        setCache();
    }
    // Without a segment key the parcel is left unmarked, so it does not count as drawn.
    if (!getSegmentKey()) {
        return;
    }
    // A label needs both plan coordinates, while a missing elevation counts as 0. The segment is
    // opened by key so that the text goes into the parcel's own segment, and it must be closed
    // again afterwards.
    if (m_center && m_center->hasValue_Easting() && m_center->hasValue_Northing()) {
        if (NDCModel* model = SceneModel()) {
            const hk::Key key = hk::Key(getSegmentKey());
            if (hk::IsValidKey(key)) {
                const double z = m_center->hasValue_Elevation() ? m_center->getElevation() : 0.0;
                hk::OpenSegmentByKey(key);
                model->InsertText(m_center->getEasting(), m_center->getNorthing(), z, getName(), 1);
                hk::CloseSegment();
            }
        }
    }
    addFlags(FlagDrawn);
}

void ParcelQV::toXml(FStream& s) const
{
    s.write("<Parcel");
    lxWriteOwn(s);
    s.write(">");
    // A centre without a position (every parcel read gets one) would be an
    // empty point element.
    if (m_center && m_center->hasPosition()) {
        m_center->toXml(s);
    }
    if (m_coordGeom) {
        m_coordGeom->toXml(s);
    }
    if (m_child) {
        m_child->toXml(s);
    }
    s.write("</Parcel>");
}

void ParcelQV::getHUDInfo(QString& text) const
{
    text += designText(27971) + getName() + QStringLiteral("  ") + getDesc() + QLatin1Char('\n');
}

PlanFeaturesQV::~PlanFeaturesQV()
{
    // The feature collection has no destructor that deletes its values, so the container does it
    // here.
    DeleteMapValues(m_features.map());
}

PlanFeatureQV::PlanFeatureQV(Object* parent) : PlanFeature(parent), m_geoms(new CoordGeomCollectionQV(this)) {}

PlanFeatureQV::~PlanFeatureQV()
{
    delete m_geoms;
}
