#pragma once

#include "tools/lx/LXCollections.h"
#include "tools/lx/LXObject.h"

// Design objects by name (a map collection); it owns and deletes them.
class GradeSurfaceCollectionQV : public LXMapCollection
{
public:
    explicit GradeSurfaceCollectionQV(Object* parent = nullptr) : LXMapCollection(parent) {}
};
