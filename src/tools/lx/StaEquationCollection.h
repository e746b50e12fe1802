#pragma once

// StaEquationCollection: a base or collection of the LandXML 1.2 element classes of the tools library.

#include "tools/lx/LXCollections.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"
#include "tools/lx/StaEquation.h"

class StaEquationCollection : public LXListCollection
{
public:
    explicit StaEquationCollection(Object* parent = nullptr) : LXListCollection(parent)
    {
        m_kind = LXK_StaEquationCollection;
    }
    int AddStaEquation(StaEquation* e) { return append(e); }
    // Orders the equations by internal station, keeping the order of equal
    // ones; equations without one go last.
    void Sort();
};
