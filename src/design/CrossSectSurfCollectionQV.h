#pragma once

#include "tools/lx/LXCollections.h"
#include "tools/lx/LXObject.h"

// Design objects in insertion order (a list collection); it owns and deletes them.
class CrossSectSurfCollectionQV : public LXListCollection
{
public:
    explicit CrossSectSurfCollectionQV(Object* parent = nullptr) : LXListCollection(parent) {}
};
