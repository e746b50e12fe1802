#pragma once

// ApplicationCollection: a base or collection of the LandXML 1.2 element classes of the tools library.

#include "tools/lx/Application.h"
#include "tools/lx/LXCollections.h"
#include "tools/lx/LXProperty.h"

class ApplicationCollection : public LXListCollection
{
public:
    explicit ApplicationCollection(Object* parent = nullptr) : LXListCollection(parent) {}
    Application* first() const { return dynamic_cast<Application*>(at(0)); }
};
