#pragma once

#include "tools/lx/LXCollections.h"
#include "tools/lx/LXObject.h"

// Design objects by name (a map collection); it owns and deletes them.
class ProfSurfCollection : public LXMapCollection
{
public:
    explicit ProfSurfCollection(Object* parent = nullptr) : LXMapCollection(parent) {}
};
