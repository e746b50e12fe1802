#pragma once

// The <PVI> element of LandXML 1.2, as the tools library keeps it.
//
// Station and elevation pair of a vertical profile; the base of the curve
// elements, which add their lengths.

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"

class PVI : public Object
{
public:
    explicit PVI(Object* parent = nullptr, int kind = LXK_PVI) : Object(parent) { m_kind = kind; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    // Reads "station elevation".
    void OnEndElement(const QString& text) override;
    void toXml(FStream& s) const override;
    // A copy of the element and its own values under the parent.
    virtual PVI* Clone(Object* parent) const;

    BOOST_PP_SEQ_FOR_EACH(LX_P_DECL, _, ((DoubleObject, Station, ""))((DoubleObject, Elevation, "")))
protected:
    virtual void writeOwnAttributes(FStream&) const {}
    LX_PROPERTIES(((StringObject, Desc, "desc")))
};
