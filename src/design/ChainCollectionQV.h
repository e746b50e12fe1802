#pragma once

#include "tools/lx/LXCollections.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/LXObject.h"

// Chains of a surface's source data by name; written by their owner, not
// here.
class ChainCollectionQV : public LXMapCollection
{
public:
    explicit ChainCollectionQV(Object* parent = nullptr) : LXMapCollection(parent) { m_kind = LXK_ChainCollection; }
    void toXml(FStream&) const override {}
};
