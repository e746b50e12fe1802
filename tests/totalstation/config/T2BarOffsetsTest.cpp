// The instrument bar's shot offsets against the closed form: the sight
// lengthened, turned and raised, both faces, the bearing brought into
// 0-360, the station state's record of the shot as measured, and shots it
// cannot move left alone.

#include <gtest/gtest.h>

#include <cmath>

#include "T2BarTestSupport.h"
#include "tools/DuzStat.h"

using namespace bartest;

namespace {

constexpr double kDegPerRad = 57.295779513093144;

// Gives the bar a station state to write its offset record into, where the test can read it back.
struct StateApp : BarApp
{
    DuzStat state;
    DuzStat* GetDuzStat() override { return &state; }
};

} // namespace

TEST(T2BarShotOffsets, MovedShotAgainstTheClosedForm)
{
    struct Case
    {
        const char* name;
        Shot measured;
        double forward, right, up;
        double ha, za, sd;
    };
    // Horizontal 20, along 1, lateral 2: new horizontal sqrt(21² + 2²),
    // bearing turned by asin(2 / that).
    const double h = std::sqrt(21.0 * 21.0 + 2.0 * 2.0);
    const double turn = std::asin(2.0 / h) * kDegPerRad;
    const double hUp = std::sqrt(h * h + 1.5 * 1.5);
    // The basic turn is about 5.44 degrees, so 359 becomes 4.44 and not 364.44. In the rows behind
    // the instrument, 1 - 3 leaves -2 along and 2 across: an arcsine alone would give 45 degrees,
    // but the turn is 135, so the signs of both sides must count. To the left, 10 - 135 is brought
    // up to 235.
    const Case cases[] = {
        {"level sight", Shot(100.0, 90.0, 20.0), 1.0, 2.0, 0.0, 100.0 + turn, 90.0, h},
        {"raised", Shot(100.0, 90.0, 20.0), 1.0, 2.0, 1.5, 100.0 + turn, std::acos(1.5 / hUp) * kDegPerRad, hUp},
        {"face two mirrors the zenith", Shot(280.0, 270.0, 20.0), 1.0, 2.0, 1.5, 280.0 + turn,
         360.0 - std::acos(1.5 / hUp) * kDegPerRad, hUp},
        {"turned past north", Shot(359.0, 90.0, 20.0), 1.0, 2.0, 0.0, turn - 1.0, 90.0, h},
        {"left and back", Shot(10.0, 90.0, 20.0), -1.0, -2.0, 0.0,
         10.0 - std::asin(2.0 / std::sqrt(19.0 * 19.0 + 4.0)) * kDegPerRad, 90.0, std::sqrt(19.0 * 19.0 + 4.0)},
        {"no offsets", Shot(45.0, 80.0, 10.0), 0.0, 0.0, 0.0, 45.0, 80.0, 10.0},
        // Horizontal 1, back 3, right 2: the point lies behind the
        // instrument, turned by 135 degrees.
        {"back past the instrument", Shot(10.0, 90.0, 1.0), -3.0, 2.0, 0.0, 145.0, 90.0, std::sqrt(8.0)},
        {"back past the instrument, left", Shot(10.0, 90.0, 1.0), -3.0, -2.0, 0.0, 235.0, 90.0, std::sqrt(8.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new application for each row starts with a new state, so a record left by the row
        // before cannot satisfy the checks below.
        StateApp app;
        CT2DialogBar bar;
        Shot shot = c.measured;
        ASSERT_EQ(bar.ApplyShotOffsets(shot, c.forward, c.right, c.up), 1);
        EXPECT_NEAR(shot.HA, c.ha, 1e-9);
        EXPECT_NEAR(shot.ZA, c.za, 1e-9);
        EXPECT_NEAR(shot.SD, c.sd, 1e-9);
        EXPECT_DOUBLE_EQ(app.state.OffsetShot.HA, c.measured.HA) << "the shot as measured is recorded";
        EXPECT_DOUBLE_EQ(app.state.OffsetShot.SD, c.measured.SD);
        EXPECT_DOUBLE_EQ(app.state.OffsetForward, c.forward);
        EXPECT_DOUBLE_EQ(app.state.OffsetRight, c.right);
        EXPECT_DOUBLE_EQ(app.state.OffsetUp, c.up);
    }
}

// A refused shot returns 0 and keeps its angles and distance exactly, hence the comparisons
// without tolerance.
TEST(T2BarShotOffsets, ShotsThatCannotMoveStayAsTheyAre)
{
    const struct
    {
        const char* name;
        Shot measured;
        double forward, right, up;
    } cases[] = {
        {"no distance", Shot(10.0, 90.0, NOVALUE), 1.0, 0.0, 0.0},
        {"no angle", Shot(NOVALUE, 90.0, 5.0), 1.0, 0.0, 0.0},
        {"offset back onto the station", Shot(10.0, 90.0, 5.0), -5.0, 0.0, 0.0},
        {"no slope distance", Shot(10.0, 90.0, 0.0), 1.0, 2.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StateApp app;
        CT2DialogBar bar;
        Shot shot = c.measured;
        EXPECT_EQ(bar.ApplyShotOffsets(shot, c.forward, c.right, c.up), 0);
        EXPECT_EQ(shot.HA, c.measured.HA);
        EXPECT_EQ(shot.ZA, c.measured.ZA);
        EXPECT_EQ(shot.SD, c.measured.SD);
    }
}
