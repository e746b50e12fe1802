#pragma once

// StakingList: an element of the program's own, kept inside its LandXML 1.2 files.

#include "tools/lx/LXProperty.h"

class StakingList : public Object
{
public:
    explicit StakingList(Object* parent = nullptr) : Object(parent) {}
    LX_PROPERTIES(((StringObject, Name, "name")))
};
