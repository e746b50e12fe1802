#pragma once

// The <POI> element of LandXML 1.2, as the tools library keeps it.

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"
#include "tools/lx/PointType.h"

class POI : public PointType
{
public:
    explicit POI(Object* parent = nullptr) : PointType(parent, LXK_Count) {}

protected:
    const char* elementName() const override { return "POI"; }
};
