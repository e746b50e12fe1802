/*
 * Runs a table of doubles through CheckedInt with inclusive bounds and compares the optional that
 * comes back, where nullopt means the value was refused.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "tools/CheckedInt.h"

TEST(CheckedInt, TruncatesWhatTheRangeHoldsAndRefusesTheRest)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The fraction is dropped toward zero before the bounds are applied, so -2147483648.99 becomes
    // INT_MIN and passes, while -2147483649.0 is refused. Converting NaN or an out-of-range double
    // straight to int is undefined in C++, so those rows must yield nullopt, not some number.
    const struct
    {
        double value;
        int lo, hi;
        std::optional<int> expected;
    } cases[] = {
        {0.0, INT_MIN, INT_MAX, 0},
        {-0.9, INT_MIN, INT_MAX, 0},
        {45.99, INT_MIN, INT_MAX, 45},
        {-45.99, INT_MIN, INT_MAX, -45},
        {2147483647.0, INT_MIN, INT_MAX, INT_MAX},
        {2147483647.99, INT_MIN, INT_MAX, INT_MAX},
        {2147483648.0, INT_MIN, INT_MAX, std::nullopt},
        {-2147483648.0, INT_MIN, INT_MAX, INT_MIN},
        {-2147483648.99, INT_MIN, INT_MAX, INT_MIN},
        {-2147483649.0, INT_MIN, INT_MAX, std::nullopt},
        {1e300, INT_MIN, INT_MAX, std::nullopt},
        {-1e300, INT_MIN, INT_MAX, std::nullopt},
        {inf, INT_MIN, INT_MAX, std::nullopt},
        {-inf, INT_MIN, INT_MAX, std::nullopt},
        {std::nan(""), INT_MIN, INT_MAX, std::nullopt},
        // A field's own range: the bounds belong to it, truncation first.
        {90.0, 0, 90, 90},
        {90.7, 0, 90, 90},
        {91.0, 0, 90, std::nullopt},
        {-0.5, 0, 90, 0},
        {-1.0, 0, 90, std::nullopt},
        {std::nan(""), 0, 90, std::nullopt},
    };
    // Rows have no name, so the value and bounds identify a failing one.
    for (const auto& c : cases)
        EXPECT_EQ(CheckedInt(c.value, c.lo, c.hi), c.expected) << c.value << " in [" << c.lo << ", " << c.hi << "]";
}
