#pragma once

// RoadwaysCollection: a base or collection of the LandXML 1.2 element classes of the tools library.

#include "tools/lx/LXCollections.h"
#include "tools/lx/LXProperty.h"

class RoadwaysCollection : public LXMapCollection
{
public:
    explicit RoadwaysCollection(Object* parent = nullptr) : LXMapCollection(parent) {}
};
