#pragma once

// The <End> element of LandXML 1.2, as the tools library keeps it.

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"
#include "tools/lx/PointType.h"

class End : public PointType
{
public:
    explicit End(Object* parent = nullptr) : PointType(parent, LXK_End) {}
};
