#pragma once

#include "tools/lx/LXCollections.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/LXObject.h"

// Design objects by name (a map collection); it owns and deletes them.
class AlignmentsCollectionQV : public LXMapCollection
{
public:
    explicit AlignmentsCollectionQV(Object* parent = nullptr) : LXMapCollection(parent)
    {
        m_kind = LXK_AlignmentsCollection;
    }
};
