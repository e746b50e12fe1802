#pragma once

#include "tools/lx/LXCollections.h"
#include "tools/lx/LXObject.h"

// Design objects by name (a map collection); it owns and deletes them.
class CgPointsCollectionQV : public LXMapCollection
{
public:
    explicit CgPointsCollectionQV(Object* parent = nullptr) : LXMapCollection(parent) {}
    // Unloads every loaded point group read from a file (not bound to the
    // point database); their points are deleted.
    void UnloadFileGroups();
};
