#pragma once

// The <Zones> element of LandXML 1.2, as the tools library keeps it.
//
// One side of a road template: its zones, walked outwards in priority
// order.

#include <QList>

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"
#include "tools/lx/Zone.h"

class Zones : public Object
{
public:
    explicit Zones(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Zones; }
    ~Zones() override { qDeleteAll(m_zones); }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    QList<Zone*>& zone() { return m_zones; }
    const QList<Zone*>& zone() const { return m_zones; }

    // 1 right (offsets kept), 2 left (offsets negated), 3 both; 0 unset.
    int getSide() const { return hasValue_SideofRoad() ? getSideofRoad() : 0; }
    void setSide(int side) { setSideofRoad(side); }
    // The zone that follows priority p: the one with the smallest priority
    // above p (the first in the list among equal ones), or null. p = 0 gives
    // the first.
    Zone* getZoneByPriority(int p) const;
    // Offset of the zone's outer edge from the alignment: the widths of the
    // zones up to it in priority order, at the station (mode 1) or their
    // start widths (mode 0). Unsigned; the side gives the sign.
    double getZoneOffset(const Zone* zone, double station, int mode) const;
    // Vertical offset of the zone's outer edge from the alignment, the rises
    // of the zones up to it; inner (may be null) receives that of its inner
    // edge.
    double getZoneVertOffset(const Zone* zone, double station, double* inner, int mode) const;
    // Side and deep copies of the other's zones in place of these.
    void Copy(const Zones& other);

private:
    QList<Zone*> m_zones;
    LX_PROPERTIES(((EnumSideofRoadType, SideofRoad, "side")))
};
