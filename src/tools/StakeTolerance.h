#pragma once

#include "tools/QvConst.h"

// The staking tolerance a new job starts with: one inch, in metres.
inline constexpr double kDefaultStakeTolerance = 0.0254;

// A stake miss of either sign judged against the tolerance, the one rule of
// the stake bar, its rows, the stake view and the staked-point report: a
// miss of exactly the tolerance is within, so a stake shown green is never
// reported outside. No value is never within.
inline bool WithinStakeTolerance(double miss, double tolerance)
{
    return miss != NOVALUE && miss <= tolerance && -miss <= tolerance;
}
