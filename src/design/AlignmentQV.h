#pragma once

#include "tools/lx/LXModel.h"

// The program's alignment over the LandXML Alignment element. Stationing,
// geometry, profiles and drawing are added by the alignment code.
class AlignmentQV : public Alignment
{
public:
    explicit AlignmentQV(Object* parent = nullptr) : Alignment(parent) {}
};
