#pragma once

// The <Surface> element of LandXML 1.2, as the tools library keeps it.

#include "tools/lx/Definition.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"

class Surface : public Object
{
public:
    explicit Surface(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Surface; }
    ~Surface() override { delete m_definition; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;

    Definition* getDefinition() const { return m_definition; }
    // Takes the definition; a previous one is deleted.
    void setDefinition(Definition* d);

protected:
    void writeOpen(FStream& s) const;
    Definition* m_definition = nullptr;
    LX_PROPERTIES(((StringObject, Name, "name"))((StringObject, Desc, "desc"))((StringObject, OID, "OID"))(
        (EnumStateType, State, "state")))
};
