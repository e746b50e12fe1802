/*
 * Exercises the slope staking functions with a hinge at elevation 100 and sections small enough to
 * work by hand. slopestk_activate sets the side, hinge, azimuth and the two slope ratios,
 * slopestk_pnt takes a ground position, and the getters then answer from the state kept between
 * calls. The functions take no handle, so that state is shared by the tests and has to be released
 * after each one.
 */
#include <gtest/gtest.h>

#include "tools/SlopeStake.h"

namespace {

class SlopeStake : public ::testing::Test
{
protected:
    // Runs after a failed ASSERT too, so an active set cannot leak into the next test.
    void TearDown() override { slopestk_done(); }
};

} // namespace

TEST_F(SlopeStake, CatchPointsOnHandComputedSections)
{
    // Hinge at elevation 100; the slope runs east (right) or west (left).
    struct Case {
        const char* name;
        int side;
        // Ratios are rise over run, so 2:1 is 0.5; the catch offset is the height above or below
        // the hinge divided by the ratio, 4 / 0.5 = 8.
        double azimuth, cut, fill;
        Pnt position;
        double catchE, catchZ;
        int usingCut;
        double cutFill; // slope minus position
    };
    const Case cases[] = {
        // 2:1 cut: 10 out at 104 lies 1.0 below the slope (105); the ground
        // at 104 meets the slope 8 out.
        {"cut 2:1", 1, 90.0, 0.5, 0.5, Pnt("", 10, 0, 104), 8.0, 104.0, 1, 1.0},
        // 3:1 fill: 12 out at 97 lies 1.0 above the slope (96); 9 out.
        {"fill 3:1", 1, 90.0, 0.5, 1.0 / 3.0, Pnt("", 12, 0, 97), 9.0, 97.0, 0, -1.0},
        {"cut on the left", -1, 270.0, 0.5, 0.5, Pnt("", -10, 0, 104), -8.0, 104.0, 1, 1.0},
        {"ground at the hinge", 1, 90.0, 0.5, 0.5, Pnt("", 3, 0, 100), 0.0, 100.0, 1, 1.5},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(slopestk_activate(c.side, Pnt("H", 0, 0, 100), c.azimuth, c.cut, c.fill), 1) << c.name;
        ASSERT_EQ(slopestk_pnt(c.position), 1) << c.name;
        Pnt catchPnt("C", NOVALUE, NOVALUE, NOVALUE);
        ASSERT_EQ(slopestk_getCalcdCatchPnt(catchPnt), 1);
        EXPECT_NEAR(catchPnt.GetX(), c.catchE, 1e-9) << c.name;
        EXPECT_NEAR(catchPnt.GetY(), 0.0, 1e-9) << c.name;
        EXPECT_NEAR(catchPnt.GetZ(), c.catchZ, 1e-12) << c.name;
        EXPECT_EQ(catchPnt.GetIdTxt(), "C");
        // Ground level with the hinge counts as cut: the slope 3 out stands at 101.5, hence the
        // 1.5 in the last case.
        EXPECT_EQ(slopestk_getUsingCutSlope(), c.usingCut) << c.name;
        EXPECT_NEAR(slopestk_getCutFillToSlope(), c.cutFill, 1e-9) << c.name;
        EXPECT_EQ(slopestk_getSide(), c.side);
    }
}

TEST_F(SlopeStake, PositionsBeforeActivationOrAfterReleaseFail)
{
    slopestk_done();
    Pnt out("keep", 1, 2, 3);
    EXPECT_EQ(slopestk_pnt(Pnt("", 10, 0, 104)), 0);
    EXPECT_EQ(slopestk_getCalcdCatchPnt(out), 0);
    EXPECT_EQ(out, Pnt("keep", 1, 2, 3));
    EXPECT_EQ(slopestk_getCutFillToSlope(), NOVALUE);

    ASSERT_EQ(slopestk_activate(1, Pnt("H", 0, 0, 100), 90.0, 0.5, 0.5), 1);
    ASSERT_EQ(slopestk_pnt(Pnt("", 10, 0, 104)), 1);
    slopestk_done();
    EXPECT_EQ(slopestk_isActive(), 0);
    EXPECT_EQ(slopestk_pnt(Pnt("", 10, 0, 104)), 0);
    EXPECT_EQ(slopestk_getCalcdCatchPnt(out), 0);
}

TEST_F(SlopeStake, BadParametersKeepTheActiveSet)
{
    ASSERT_EQ(slopestk_activate(1, Pnt("H", 0, 0, 100), 90.0, 0.5, 0.5), 1);
    struct Case { const char* name; Pnt hinge; double az, cut, fill; };
    const Case cases[] = {
        {"hinge without elevation", Pnt("H", 0, 0, NOVALUE), 90.0, 0.5, 0.5},
        {"hinge without position", Pnt(), 90.0, 0.5, 0.5},
        {"no azimuth", Pnt("H", 0, 0, 100), NOVALUE, 0.5, 0.5},
        {"zero cut ratio", Pnt("H", 0, 0, 100), 90.0, 0.0, 0.5},
        {"negative fill ratio", Pnt("H", 0, 0, 100), 90.0, 0.5, -1.0},
    };
    // Each call differs from a valid one in a single argument, and a refusal must leave the
    // earlier set active rather than release it.
    for (const Case& c : cases)
        EXPECT_EQ(slopestk_activate(1, c.hinge, c.az, c.cut, c.fill), 0) << c.name;
    // The first set still answers.
    ASSERT_EQ(slopestk_pnt(Pnt("", 10, 0, 104)), 1);
    EXPECT_NEAR(slopestk_getCatchOffset(), 8.0, 1e-12);
    // A vertical face (the huge ratio of a zero slope setting) catches at the hinge.
    ASSERT_EQ(slopestk_activate(1, Pnt("H", 0, 0, 100), 90.0, 99999999999.0, 99999999999.0), 1);
    ASSERT_EQ(slopestk_pnt(Pnt("", 10, 0, 104)), 1);
    // 4 / 99999999999 is about 4e-11, so the offset is not exactly zero but far within the
    // tolerance.
    EXPECT_NEAR(slopestk_getCatchOffset(), 0.0, 1e-9);
}
