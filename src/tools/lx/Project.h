#pragma once

// The <Project> element of LandXML 1.2, as the tools library keeps it.

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"

class Project : public Object
{
public:
    explicit Project(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Project; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    LX_PROPERTIES(((StringObject, Name, "name"))((StringObject, Desc, "desc"))((EnumStateType, State, "state")))
};
