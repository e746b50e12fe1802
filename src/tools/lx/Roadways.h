/*
 * Keeps the attributes of the roadways group and a map of its roadways, whose values are deleted
 * with it.
 */
#pragma once

// The <Roadways> element of LandXML 1.2, as the tools library keeps it.

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"

class Roadways : public Object
{
public:
    explicit Roadways(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Roadways; }
    ~Roadways() override { DeleteMapValues(m_roadways); }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    // Inside this class the name Roadway means this method, so the element type has to be written
    // "class Roadway" there.
    NameMap& Roadway() { return m_roadways; }
    const NameMap& Roadway() const { return m_roadways; }

private:
    NameMap m_roadways;
    LX_PROPERTIES(((StringObject, Name, "name"))((StringObject, Desc, "desc"))((EnumStateType, State, "state")))
};
