#pragma once

// The <ZoneSlope> element of LandXML 1.2, as the tools library keeps it.
//
// A slope (or vertical offset) transition over a station range; its kind is
// its start kind.

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"

class ZoneSlope : public Object
{
public:
    explicit ZoneSlope(Object* parent = nullptr) : Object(parent) { m_kind = LXK_ZoneSlope; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    void assignFrom(const ZoneSlope& o);
    LX_PROPERTIES(((DoubleObject, StaStart, "staStart"))((DoubleObject, StaEnd, "staEnd"))(
        (DoubleObject, StartVertValue, "startVertValue"))((EnumZoneVertType, StartVertType, "startVertType"))(
        (DoubleObject, EndVertValue, "endVertValue"))((EnumZoneVertType, EndVertType, "endVertType"))(
        (EnumZoneTransitionType, Transition, "transition")))
};
