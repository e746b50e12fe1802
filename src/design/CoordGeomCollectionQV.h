#pragma once

#include "tools/lx/LXCollections.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/LXObject.h"

// Design objects in insertion order (a list collection); it owns and deletes them.
class CoordGeomQV;

class CoordGeomCollectionQV : public LXListCollection
{
public:
    explicit CoordGeomCollectionQV(Object* parent = nullptr) : LXListCollection(parent)
    {
        m_kind = LXK_CoordgeomCollection;
    }
    // The first geometry, made (and appended) when there is none.
    CoordGeomQV* GetFirst();
    // Deletes every geometry.
    void RemoveAll();
};
