#pragma once

#include "tools/lx/FiguresCollection.h"
#include "tools/lx/LXObject.h"

// Surface source data registered while reading, by surface name; writes the
// job's figures as one surface of chains.
class FiguresCollectionQV : public FiguresCollection
{
public:
    explicit FiguresCollectionQV(Object* parent = nullptr) : FiguresCollection(parent) {}
    void toXml(FStream& s) const override;
};
