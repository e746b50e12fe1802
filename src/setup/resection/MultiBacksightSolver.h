#pragma once

#include <vector>

#include "tools/Pnt.h"
#include "tools/Shot.h"

// One mean orientation correction from several observed backsights,
// weighted by distance, with each backsight's residual and the spread.
// The caller fills the sequences alike (one observation and one use flag
// per point) before Solve.
struct MultiBacksightSolver
{
    std::vector<Pnt> Points;
    std::vector<Shot> Observations; // only the circle reading is used
    std::vector<double> Corrections; // computed, degrees in [0, 360)
    std::vector<double> Residuals; // computed, mean minus correction, [-180, 180]
    std::vector<int> UseFlags;
    std::vector<int> ReferenceFlags; // kept by the dialog, not read here
    Pnt Station;

    // Azimuth from (e1, n1) to (e2, n2) in [0, 360).
    static double PlaneAzimuth(double e1, double n1, double e2, double n2);

    // Mode 1 weights each used backsight by its plane distance, any other
    // mode equally. mean in [0, 360). 1 when a spread could be computed;
    // 0 otherwise (no or one used backsight, exact agreement, or mode 1 with
    // every used backsight on the station: then mean 0 and residuals 0).
    int Solve(int mode, double& mean, double& stdDev);
};
