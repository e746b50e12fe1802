#pragma once

// The <Line> element of LandXML 1.2, as the tools library keeps it.

#include "tools/lx/CoordGeomType.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"

class Line : public CoordGeomType
{
public:
    explicit Line(Object* parent = nullptr) : CoordGeomType(parent, LXK_Line) {}
    void OnStartElement(const LXAttrList& attrs) override
    {
        CoordGeomType::OnStartElement(attrs);
        lxReadOwn(attrs);
    }
    void toXml(FStream& s) const override;
    // Length and direction from start to end. An end (or start) that refers
    // to a point of the document takes that point's coordinates first.
    // 1, or 0 (line unchanged) when an end has no position or the two
    // coincide.
    int UpdateLengthAndDir();
    void assignFrom(const Line& o)
    {
        assignBase(o);
        m_Dir = o.m_Dir;
    }

protected:
    void writeOwnAttributes(FStream& s) const override { lxWriteOwn(s); }
    LX_PROPERTIES(((DoubleObject, Dir, "dir")))
};
