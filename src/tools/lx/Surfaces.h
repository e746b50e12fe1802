#pragma once

// The <Surfaces> element of LandXML 1.2, as the tools library keeps it.

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"

class Surfaces : public Object
{
public:
    explicit Surfaces(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Surfaces; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;

protected:
    void writeOpen(FStream& s) const;
    LX_PROPERTIES(((StringObject, Desc, "desc"))((StringObject, Name, "name"))((EnumStateType, State, "state")))
};
