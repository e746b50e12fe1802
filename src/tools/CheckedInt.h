#pragma once

#include <climits>
#include <cmath>
#include <optional>

// A number from outside (a reply field, a binary log) as an int, truncated
// toward zero as a cast truncates; empty for NaN, for infinities and for
// whatever [lo, hi] does not hold. A bare cast of a double an int cannot hold
// is undefined and in practice stores a wrapped value, so readers of outside
// bytes convert through this and treat an empty result as a bad reply.
inline std::optional<int> CheckedInt(double value, int lo = INT_MIN, int hi = INT_MAX)
{
    const double whole = std::trunc(value);
    if (!(whole >= double(lo) && whole <= double(hi)))
        return std::nullopt;
    return int(whole);
}
