#pragma once

#include <cstdint>

#include "tools/Pnt.h"

struct FigInfo;

// One vertex of a figure. Element geometry hands out plain vertices (only
// `pnt` and `arc` filled, `arc` 1 marking a point on an arc between its
// neighbours); the figure store links them into a figure's chain.
struct SegmentPnt
{
    Pnt pnt;
    // Second kind: 0 on job figures; on drawing figures 1 and 2 mark arc
    // nodes and 7 a circle node.
    int arc = 0;

    SegmentPnt* prev = nullptr;
    SegmentPnt* next = nullptr;
    FigInfo* figure = nullptr;
    // How the figure arrives here: 0 line, 1/2 arc centre (short/long way),
    // 3 on an arc, 6 spline, 7 circle centre.
    short type = 0;
    // 1-based position as stored; int so that long figures keep every node.
    int sequence = 0;
    // Key of the drawn piece that starts here; 0 when not drawn.
    std::intptr_t graphicsKey = 0;
};
