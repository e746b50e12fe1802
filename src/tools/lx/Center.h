#pragma once

// The <Center> element of LandXML 1.2, as the tools library keeps it.

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"
#include "tools/lx/PointType.h"

class Center : public PointType
{
public:
    explicit Center(Object* parent = nullptr) : PointType(parent, LXK_Center) {}
};
