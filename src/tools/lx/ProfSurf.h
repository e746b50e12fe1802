/*
 * Keeps a profile surface's attributes and the point lists under it, which it owns and deletes
 * with itself.
 */
#pragma once

// The <ProfSurf> element of LandXML 1.2, as the tools library keeps it.

#include <QList>

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"
#include "tools/lx/PntList2D.h"

class ProfSurf : public Object
{
public:
    explicit ProfSurf(Object* parent = nullptr) : Object(parent) { m_kind = LXK_ProfSurf; }
    ~ProfSurf() override { qDeleteAll(m_lists); }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;
    // Callers edit the list directly; a PntList2D added here must come from new and appear once,
    // since the destructor deletes each entry.
    QList<PntList2D*>& getPntList2D() { return m_lists; }
    const QList<PntList2D*>& getPntList2D() const { return m_lists; }

private:
    QList<PntList2D*> m_lists;
    LX_PROPERTIES(((StringObject, Name, "name"))((StringObject, Desc, "desc"))((EnumStateType, State, "state")))
};
