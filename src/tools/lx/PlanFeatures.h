#pragma once

// The <PlanFeatures> element of LandXML 1.2, as the tools library keeps it.

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"

class PlanFeatures : public Object
{
public:
    explicit PlanFeatures(Object* parent = nullptr) : Object(parent) { m_kind = LXK_PlanFeatures; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    LX_PROPERTIES(((StringObject, Name, "name"))((StringObject, Desc, "desc"))((EnumStateType, State, "state")))
};
