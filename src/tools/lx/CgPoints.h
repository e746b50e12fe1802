#pragma once

// The <CgPoints> element of LandXML 1.2, as the tools library keeps it.

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"

#include <QHash>
#include <QString>
#include <cstdint>

class CgPoints : public Object
{
public:
    explicit CgPoints(Object* parent = nullptr) : Object(parent) { m_kind = LXK_CgPoints; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    void toXml(FStream& s) const override;

    int getCount() const { return m_count; }
    void setCount(int n) { m_count = n; }
    // The map groups the points are drawn in, by feature code (the no-code
    // and fade groups by their own names): group name -> segment key.
    QHash<QString, std::intptr_t>& GetGroupMap() { return m_groups; }

protected:
    void writeOpen(FStream& s) const;
    int m_count = 0;
    QHash<QString, std::intptr_t> m_groups;
    LX_PROPERTIES(((StringObject, Desc, "desc"))((StringObject, Name, "name"))((EnumStateType, State, "state")))
};
