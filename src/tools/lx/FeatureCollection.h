#pragma once

// FeatureCollection: a base or collection of the LandXML 1.2 element classes of the tools library.

#include "tools/lx/LXCollections.h"
#include "tools/lx/LXProperty.h"

class FeatureCollection : public LXListCollection
{
public:
    explicit FeatureCollection(Object* parent = nullptr) : LXListCollection(parent) {}
};
