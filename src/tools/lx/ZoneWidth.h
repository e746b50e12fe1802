#pragma once

// The <ZoneWidth> element of LandXML 1.2, as the tools library keeps it: a width
// transition over a station range of its zone (see Zone.h).

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"

class ZoneWidth : public Object
{
public:
    explicit ZoneWidth(Object* parent = nullptr) : Object(parent) { m_kind = LXK_ZoneWidth; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    void assignFrom(const ZoneWidth& o);
    LX_PROPERTIES(((DoubleObject, StaStart, "staStart"))((DoubleObject, StaEnd, "staEnd"))(
        (DoubleObject, StartWidth, "startWidth"))((DoubleObject, EndWidth, "endWidth"))(
        (EnumZoneTransitionType, Transition, "transition")))
};
