#pragma once

// A figure record of the given vertices, as the linework hands reference
// lines to staking; the record owns them.

#include <vector>

#include "tools/Pnt.h"
#include "tools/figures/FigInfo.h"

namespace roadtest {

inline void FillFigure(FigInfo& f, const std::vector<Pnt>& points)
{
    f.FreeNodes();
    SegmentPnt* last = nullptr;
    for (const Pnt& p : points) {
        auto* v = new SegmentPnt;
        v->pnt = p;
        v->figure = &f;
        v->prev = last;
        (last ? last->next : f.first) = v;
        last = v;
        ++f.nodeCount;
    }
    f.last = last;
}

// The kerb of the road tests: 5 m east of the alignment from its start
// (kE0, kN0), at 10, 50 and 90 m north, rising 0.1 in 1 from 100.
inline std::vector<Pnt> KerbVertices(double e0, double n0)
{
    std::vector<Pnt> out;
    for (double d : {10.0, 50.0, 90.0})
        out.emplace_back("", e0 + 5, n0 + d, 100 + 0.1 * (d - 10));
    return out;
}

} // namespace roadtest
