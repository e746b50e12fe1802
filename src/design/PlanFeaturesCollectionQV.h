#pragma once

#include "tools/lx/LXCollections.h"
#include "tools/lx/LXObject.h"

// Design objects by name (a map collection); it owns and deletes them.
class PlanFeaturesCollectionQV : public LXMapCollection
{
public:
    explicit PlanFeaturesCollectionQV(Object* parent = nullptr) : LXMapCollection(parent) {}
};
