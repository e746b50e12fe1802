#pragma once

// UnitsCollection: a base or collection of the LandXML 1.2 element classes of the tools library.

#include "tools/lx/LXCollections.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"
#include "tools/lx/Units.h"

class UnitsCollection : public LXListCollection
{
public:
    explicit UnitsCollection(Object* parent = nullptr) : LXListCollection(parent) { m_kind = LXK_UnitsCollection; }
    // Returns the new count.
    int AddUnits(Units* u) { return append(u); }
    Units* first() const { return dynamic_cast<Units*>(at(0)); }
};
