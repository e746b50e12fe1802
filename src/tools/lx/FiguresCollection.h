#pragma once

// FiguresCollection: a base or collection of the LandXML 1.2 element classes of the tools library.

#include "tools/lx/LXCollections.h"
#include "tools/lx/LXProperty.h"

class FiguresCollection : public LXMapCollection
{
public:
    explicit FiguresCollection(Object* parent = nullptr) : LXMapCollection(parent) {}
};
