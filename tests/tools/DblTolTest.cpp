#include <gtest/gtest.h>

#include "tools/DblTol.h"

namespace {

struct TolCase
{
    double a, b, tol;
    int less, greater, equal, lessEq, greaterEq;
};

// The boundary cases use differences that are exactly representable, so the
// strictness of each comparison is what is tested.
class DblTolTest : public ::testing::TestWithParam<TolCase> {};

TEST_P(DblTolTest, ComparesStrictlyAtTheBoundary)
{
    const TolCase c = GetParam();
    EXPECT_EQ(DblLessTol(&c.a, &c.b, c.tol), c.less);
    EXPECT_EQ(DblGreaterTol(&c.a, &c.b, c.tol), c.greater);
    EXPECT_EQ(DblEqualTol(&c.a, &c.b, c.tol), c.equal);
    EXPECT_EQ(DblLessEqualTol(&c.a, &c.b, c.tol), c.lessEq);
    EXPECT_EQ(DblGreaterEqualTol(&c.a, &c.b, c.tol), c.greaterEq);
}

INSTANTIATE_TEST_SUITE_P(Cases, DblTolTest,
    ::testing::Values(
        TolCase{0.5, 0.25, 0.25, 0, 0, 0, 0, 1},   // d = +tol
        TolCase{0.25, 0.5, 0.25, 0, 0, 0, 1, 0},   // d = -tol
        TolCase{1.0, 1.0, 0.25, 0, 0, 1, 1, 1},    // d = 0
        TolCase{2.0, 1.0, 0.25, 0, 1, 0, 0, 1},    // clearly greater
        TolCase{1.0, 2.0, 0.25, 1, 0, 0, 1, 0},    // clearly less
        TolCase{1.0, 1.125, 0.25, 0, 0, 1, 1, 1})); // within

} // namespace
