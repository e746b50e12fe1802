// Number fields are written with a quick fixed-point conversion of their
// own; its digits must be exactly what printf's "%.Nf" in the "C" locale
// writes, rounding included, or a table would differ from the one other
// programs write for the same values.
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/codebase/DbfTable.h"

namespace {

std::string ours(double v, int decimals)
{
    char out[400];
    const int n = CDbfTable::FormatFixed(v, decimals, out, int(sizeof out));
    return n < 0 ? std::string("<refused>") : std::string(out, size_t(n));
}

std::string printfs(double v, int decimals)
{
    char out[400];
    std::snprintf(out, sizeof out, "%.*f", decimals, v);
    return out;
}

TEST(FormatFixed, EdgeValuesMatchPrintf)
{
    std::setlocale(LC_NUMERIC, "C");
    const double denormal = std::numeric_limits<double>::denorm_min();
    const struct
    {
        double value;
        int decimals;
    } cases[] = {
        {0.0, 6}, {-0.0, 6}, {-0.0, 0}, {1e-9, 6}, {-1e-9, 6}, {denormal, 6}, {-denormal, 15},
        // Halfway on the exact binary value, and just either side of it.
        {0.5, 0}, {1.5, 0}, {2.5, 0}, {-2.5, 0}, {0.125, 2}, {0.375, 2}, {2.5e-6, 5}, {0.0000005, 6},
        {std::nextafter(0.0000005, 1.0), 6}, {std::nextafter(0.0000005, 0.0), 6}, {1.0000005, 6},
        {0.1 + 0.2, 15}, {1234567.8912345, 6}, {-999999999999.0, 6}, {9999999999999.0, 6},
        {std::nextafter(1e15, 0.0), 6}, {std::nextafter(1e15, 0.0), 15}, {999999.9999995, 6},
        {4503599627370495.5, 0}, {123.456, 0}, {7.0, 15}, {1e14 + 0.5, 3},
        // Outside the quick range: the general conversion.
        {1e15, 6}, {-1e300, 2}, {1.5e-300, 16}, {0.1, 20},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ours(c.value, c.decimals), printfs(c.value, c.decimals))
            << "value " << c.value << " with " << c.decimals << " decimals";
}

TEST(FormatFixed, SweepOfMagnitudesAndDecimalsMatchesPrintf)
{
    std::setlocale(LC_NUMERIC, "C");
    std::mt19937_64 random(20261221);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-12, 15);
    std::uniform_int_distribution<int> places(0, 15);
    int mismatches = 0;
    for (int i = 0; i < 200000 && mismatches < 5; ++i) {
        const double v = unit(random) * std::pow(10.0, exponent(random));
        const int d = places(random);
        // Values that sit on a rounding boundary of d places, the hard case.
        const double onBoundary = (std::round(v * std::pow(10.0, d)) + 0.5) / std::pow(10.0, d);
        for (double x : {v, onBoundary}) {
            if (std::fabs(x) >= 1e15)
                continue;
            const std::string want = printfs(x, d);
            if (ours(x, d) != want) {
                ++mismatches;
                ADD_FAILURE() << "value " << x << " with " << d << " decimals: " << ours(x, d) << " against "
                              << want;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The two integers are the digits printf writes, sign apart; outside the
// exact range nothing is worked out.
TEST(FormatFixed, PartsAreThePrintedDigits)
{
    std::setlocale(LC_NUMERIC, "C");
    std::mt19937_64 random(20261229);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-14, 14);
    std::uniform_int_distribution<int> places(0, 15);
    std::vector<std::pair<double, int>> values = {{0.0, 12}, {-0.0, 12}, {-4e-13, 12}, {0.5, 0}, {2.5, 0},
                                                  {999999.9999995, 6}, {std::nextafter(1e15, 0.0), 15},
                                                  {359.5959999999, 12}, {45.3, 12}};
    for (int i = 0; i < 20000; ++i)
        values.push_back({unit(random) * std::pow(10.0, exponent(random)), places(random)});
    for (const auto& [v, d] : values) {
        quint64 whole = 7, fraction = 7;
        ASSERT_TRUE(CDbfTable::FixedParts(v, d, whole, fraction)) << v;
        std::string text = (std::signbit(v) ? "-" : "") + std::to_string(whole);
        if (d > 0) {
            const std::string f = std::to_string(fraction);
            ASSERT_LE(f.size(), size_t(d)) << v << " with " << d << " decimals";
            text += "." + std::string(size_t(d) - f.size(), '0') + f;
        }
        EXPECT_EQ(text, printfs(v, d)) << "value " << v << " with " << d << " decimals";
    }
    for (const auto& [v, d] : {std::pair{1e15, 6}, {-1e300, 2}, {0.1, 16}, {0.1, -1},
                               {std::numeric_limits<double>::quiet_NaN(), 6},
                               {std::numeric_limits<double>::infinity(), 6}}) {
        quint64 whole = 7, fraction = 7;
        EXPECT_FALSE(CDbfTable::FixedParts(v, d, whole, fraction)) << v << " with " << d << " decimals";
        EXPECT_EQ(whole, 7u);
        EXPECT_EQ(fraction, 7u);
    }
}

TEST(FormatFixed, RefusesWhatItCannotWrite)
{
    char out[8];
    EXPECT_EQ(CDbfTable::FormatFixed(std::numeric_limits<double>::quiet_NaN(), 6, out, int(sizeof out)), -1);
    EXPECT_EQ(CDbfTable::FormatFixed(std::numeric_limits<double>::infinity(), 6, out, int(sizeof out)), -1);
    // "12345.678000" does not fit 8 bytes; nothing past the room is touched.
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(CDbfTable::FormatFixed(12345.678, 6, out, 7), -1);
    EXPECT_EQ(out[7], 'x');
    EXPECT_EQ(CDbfTable::FormatFixed(12.5, 1, out, 4), 4);
    EXPECT_EQ(std::string(out, 4), "12.5");
}

} // namespace
