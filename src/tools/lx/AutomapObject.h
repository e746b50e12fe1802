#pragma once

// AutomapObject: an element of the program's own, kept inside its LandXML 1.2 files.

#include "tools/lx/LXElements.h"
#include "tools/lx/LXProperty.h"

class AutomapObject : public Object
{
public:
    explicit AutomapObject(Object* parent = nullptr) : Object(parent) { m_kind = LXK_Automap; }
    LX_PROPERTIES(((StringObject, Name, "name")))
};
