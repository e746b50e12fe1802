#pragma once

// The <PI> element of LandXML 1.2, as the tools library keeps it.

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"
#include "tools/lx/PointType.h"

class PI : public PointType
{
public:
    explicit PI(Object* parent = nullptr) : PointType(parent, LXK_PI) {}
};
