#pragma once

#include "tools/lx/LXCollections.h"
#include "tools/lx/LXObject.h"

// Design objects in insertion order (a list collection); it owns and deletes them.
class GradeModelCollectionQV : public LXListCollection
{
public:
    explicit GradeModelCollectionQV(Object* parent = nullptr) : LXListCollection(parent) {}
};
