#pragma once

// The <Chain> element of LandXML 1.2, as the tools library keeps it.
//
// A line through named points; the text is the point names.

#include <QStringList>

#include "tools/lx/CoordGeomType.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"

class Chain : public CoordGeomType
{
public:
    explicit Chain(Object* parent = nullptr) : CoordGeomType(parent, LXK_Chain) {}
    void OnEndElement(const QString& text) override;
    void toXml(FStream& s) const override;

    QStringList& pointNames() { return m_names; }
    const QStringList& pointNames() const { return m_names; }
    void assignFrom(const Chain& o)
    {
        assignBase(o);
        m_names = o.m_names;
    }

private:
    QStringList m_names;
};
