#pragma once

// The <Roadway> element of LandXML 1.2, as the tools library keeps it.

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"

class Roadway : public Object
{
public:
    explicit Roadway(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Roadway; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    LX_PROPERTIES(((StringObject, Name, "name"))((StringObject, Desc, "desc"))((DoubleObject, StaStart, "staStart"))(
        (DoubleObject, StaEnd, "staEnd"))((EnumStateType, State, "state")))
};
