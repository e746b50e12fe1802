#pragma once

// The <CrossSect> element of LandXML 1.2, as the tools library keeps it.

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"

class CrossSect : public Object
{
public:
    explicit CrossSect(Object* parent = nullptr) : Object(parent) { m_kind = LXK_CrossSect; }
    void OnStartElement(const LXAttrList& attrs) override { lxReadOwn(attrs); }
    // The same of a tag as the parser hands it over, every name ASCII.
    void OnStartElementUtf8(const char* const* attrs, LXTextCache& texts) { lxReadOwnUtf8(attrs, texts); }
    void toXml(FStream& s) const override;

protected:
    void writeOpen(FStream& s) const;
    LX_PROPERTIES(((DoubleObject, Sta, "sta"))((DoubleObject, AngleSkew, "angleSkew"))((DoubleObject, AreaCut, "areaCut"))(
        (DoubleObject, AreaFill, "areaFill"))((DoubleObject, CentroidCut, "centroidCut"))(
        (DoubleObject, CentroidFill, "centroidFill"))((StringObject, Desc, "desc"))((StringObject, Name, "name"))(
        (StringObject, SectType, "sectType"))((DoubleObject, VolumeCut, "volumeCut"))(
        (DoubleObject, VolumeFill, "volumeFill")))
};
