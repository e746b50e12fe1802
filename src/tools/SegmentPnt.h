#pragma once

#include "tools/Pnt.h"

// A point of a figure made from an element: the element's vertices in
// order, each linked to the next; `arc` 1 marks a point on an arc between
// its neighbours.
struct SegmentPnt
{
    Pnt pnt;
    int arc = 0;
};
