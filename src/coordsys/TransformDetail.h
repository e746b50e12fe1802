#pragma once
// Shared between the transformation's own source files only.

#include <cmath>
#include <initializer_list>

class CCtrlPnt;

namespace transformdetail {

struct SourceGrid
{
    double e = 0, n = 0, z = 0;
};

// Job distance unit <-> metres through the program's services.
double toMetres(double v);
double toJob(double v);

// All of the values are finite.
inline bool allFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// A pair's source as a job grid position in metres: grid sources as they
// are, geodetic ones through the position conversion. 0, or 1 when the
// conversion did not answer.
int sourceGrid(const CCtrlPnt& p, SourceGrid& out);

}   // namespace transformdetail
