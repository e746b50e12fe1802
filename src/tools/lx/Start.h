#pragma once

// The <Start> element of LandXML 1.2, as the tools library keeps it.

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"
#include "tools/lx/PointType.h"

class Start : public PointType
{
public:
    explicit Start(Object* parent = nullptr) : PointType(parent, LXK_Start) {}
};
