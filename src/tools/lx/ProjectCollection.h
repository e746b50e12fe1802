#pragma once

// ProjectCollection: a base or collection of the LandXML 1.2 element classes of the tools library.

#include "tools/lx/LXCollections.h"
#include "tools/lx/LXProperty.h"

class ProjectCollection : public LXListCollection
{
public:
    explicit ProjectCollection(Object* parent = nullptr) : LXListCollection(parent) {}
};
