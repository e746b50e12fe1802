#pragma once

#include "tools/Pnt.h"
#include "tools/Shot.h"

// One observation slot of a line dialog.
struct LineSlot
{
    Shot shot;
    Pnt point;
    // Instrument height in the job's unit when the shot arrived.
    double instrumentHeight = 0.0;
};
