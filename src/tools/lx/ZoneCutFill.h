#pragma once

// The <ZoneCutFill> element of LandXML 1.2, as the tools library keeps it.
//
// Cut and fill slopes at the edge of the road over a station range.

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"

class ZoneCutFill : public Object
{
public:
    explicit ZoneCutFill(Object* parent = nullptr) : Object(parent) { m_kind = LXK_ZoneCutFill; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    void assignFrom(const ZoneCutFill& o);
    LX_PROPERTIES(((DoubleObject, StaStart, "staStart"))((DoubleObject, StaEnd, "staEnd"))(
        (DoubleObject, CutSlope, "cutSlope"))((DoubleObject, FillSlope, "fillSlope")))
};
