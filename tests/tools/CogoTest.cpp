#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tools/Cogo.h"

namespace {

constexpr double kE0 = 500000.0;
constexpr double kN0 = 4000000.0;
constexpr double kDeg = std::numbers::pi / 180.0;

Pnt P(double e, double n) { return Pnt("", kE0 + e, kN0 + n, NOVALUE); }
// The point at azimuth az (degrees) and distance r from the centre (kE0, kN0).
Pnt onCircle(double az, double r) { return P(r * std::sin(az * kDeg), r * std::cos(az * kDeg)); }

} // namespace

TEST(Cogo, InverseAndTraverseRoundTripFarFromTheOrigin)
{
    const Pnt a = P(12.5, -7.25), b = P(12.5 + 30.0, -7.25 + 40.0);
    double az = -1.0;
    EXPECT_NEAR(CCogo::Inverse2D(a, b, &az), 50.0, 1e-9);
    EXPECT_NEAR(az, std::atan2(3.0, 4.0) / kDeg, 1e-9);

    double e = a.X, n = a.Y;
    ASSERT_EQ(CCogo::Traverse2D(&e, &n, az, 50.0), 1);
    EXPECT_NEAR(e, b.X, 1e-8);
    EXPECT_NEAR(n, b.Y, 1e-8);
    // Backwards by a negative distance.
    ASSERT_EQ(CCogo::Traverse2D(&e, &n, az, -50.0), 1);
    EXPECT_NEAR(e, a.X, 1e-8);
    EXPECT_NEAR(n, a.Y, 1e-8);

    // Missing values: NOVALUE, or nothing moved; coincident points keep the
    // caller's azimuth.
    az = 123.0;
    EXPECT_EQ(CCogo::Inverse2D(a, a, &az), 0.0);
    EXPECT_EQ(az, 123.0);
    EXPECT_EQ(CCogo::Inverse2D(a, Pnt(), &az), NOVALUE);
    EXPECT_EQ(CCogo::Traverse2D(&e, &n, NOVALUE, 10.0), 0);
    EXPECT_EQ(CCogo::Traverse2D(&e, &n, 10.0, NOVALUE), 0);
    EXPECT_EQ(CCogo::Traverse2D(nullptr, &n, 10.0, 1.0), 0);
    EXPECT_NEAR(e, a.X, 1e-8);
}

// Side tests and the helpers of an arc from s about c to e, as one table.
// Centre (kE0, kN0), radius 40 unless said; azimuths of s and e from it.
TEST(Cogo, SideAndArcHelpers)
{
    struct ArcCase
    {
        const char* name;
        double azS, azE;
        int dir;           // crvdir
        double angle;      // shrtang
        double shortSweep; // signed degrees of the short arc, positive clockwise
    };
    const double R = 40.0;
    const ArcCase arcs[] = {
        {"quarter clockwise", 0.0, 90.0, 1, 90.0, 90.0},
        {"quarter counter-clockwise", 90.0, 0.0, -1, 90.0, -90.0},
        // The 270 degree arc clockwise from north to west: its short arc is
        // the quarter the other way.
        {"270 clockwise is a short quarter counter-clockwise", 0.0, 270.0, -1, 90.0, -90.0},
        {"across north", 350.0, 20.0, 1, 30.0, 30.0},
        {"half circle counts as clockwise", 30.0, 210.0, 1, 180.0, 180.0},
        {"half circle the other way round too", 210.0, 30.0, 1, 180.0, 180.0},
        {"half circle at an odd turn", 123.456, 303.456, 1, 180.0, 180.0},
        {"half circle at an odd turn, back", 303.456, 123.456, 1, 180.0, 180.0},
        // Within 0.001 degrees of a half circle it is still the clockwise one.
        {"a hair over a half circle", 40.0, 220.0005, 1, 180.0005, 180.0005},
        {"a hair under a half circle", 40.0, 219.9995, 1, 179.9995, 179.9995},
        {"beyond the tolerance over a half circle", 40.0, 220.002, -1, 179.998, -179.998},
        {"small arc", 100.0, 100.5, 1, 0.5, 0.5},
    };
    const Pnt c = P(0.0, 0.0);
    for (const ArcCase& a : arcs) {
        SCOPED_TRACE(a.name);
        const Pnt s = onCircle(a.azS, R), e = onCircle(a.azE, R);
        EXPECT_EQ(crvdir(s, c, e), a.dir);
        EXPECT_NEAR(shrtang(s, c, e), a.angle, 1e-9);
        EXPECT_NEAR(arc_len(s, c, e), R * a.shortSweep * kDeg, 1e-8);
        const double longSweep = a.shortSweep > 0.0 ? a.shortSweep - 360.0 : a.shortSweep + 360.0;
        EXPECT_NEAR(arc_longLen(s, c, e), R * longSweep * kDeg, 1e-8);
    }
    // The 270 degree arc's length is the long one, 3/4 of the circle.
    EXPECT_NEAR(std::fabs(arc_longLen(onCircle(0.0, R), c, onCircle(270.0, R))), 1.5 * std::numbers::pi * R, 1e-8);

    struct Bad
    {
        const char* name;
        Pnt s, e;
    };
    const Bad bad[] = {
        {"start on the centre", c, onCircle(10.0, R)},
        {"end on the centre", onCircle(10.0, R), c},
        {"end where the start is", onCircle(10.0, R), onCircle(10.0, R)},
        {"end on the start's ray", onCircle(10.0, R), onCircle(10.0, 2.0 * R)},
        {"start without a position", Pnt(), onCircle(10.0, R)},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(crvdir(b.s, c, b.e), 0);
        EXPECT_EQ(shrtang(b.s, c, b.e), NOVALUE);
        EXPECT_EQ(arc_len(b.s, c, b.e), NOVALUE);
        EXPECT_EQ(arc_longLen(b.s, c, b.e), NOVALUE);
    }

    // Left of a line running north-east, far from the origin.
    struct Side
    {
        const char* name;
        double e, n;
        int left;
    };
    const Pnt a = P(0.0, 0.0), b = P(100.0, 100.0);
    const Side sides[] = {
        {"north-west of it", 10.0, 60.0, 1},
        {"south-east of it", 60.0, 10.0, 0},
        {"on it", 50.0, 50.0, 0},
        {"on its extension behind a", -30.0, -30.0, 0},
        {"just within the offset tolerance", 50.0 - 0.5e-6, 50.0 + 0.5e-6, 0},
        {"just beyond it", 50.0 - 1e-6, 50.0 + 1e-6, 1},
        {"left, behind a", -50.0, -10.0, 1},
    };
    for (const Side& s : sides) {
        EXPECT_EQ(CCogo::IsLeft(a.X, a.Y, b.X, b.Y, kE0 + s.e, kN0 + s.n), s.left) << s.name;
        // The other way along the line swaps the sides of points off it.
        const bool off = s.left || std::fabs(s.e - s.n) > 1e-3;
        EXPECT_EQ(CCogo::IsLeft(b.X, b.Y, a.X, a.Y, kE0 + s.e, kN0 + s.n), off ? 1 - s.left : 0) << s.name;
    }
    EXPECT_EQ(CCogo::IsLeft(a.X, a.Y, a.X, a.Y, kE0 - 5.0, kN0), 0) << "no line";
    EXPECT_EQ(CCogo::IsLeft(a.X, a.Y, b.X, NOVALUE, kE0 - 5.0, kN0), 0) << "missing value";
}

TEST(Cogo, ConvertToVasdAndTraverse3DClosedForms)
{
    // Horizontal 3, vertical 4: slope 5 at the zenith angle whose cosine is 0.8.
    double zenith = -1.0, slope = -1.0;
    ASSERT_EQ(CCogo::ConvertToVASD(3.0, 4.0, &zenith, &slope), 1);
    EXPECT_NEAR(slope, 5.0, 1e-12);
    EXPECT_NEAR(zenith, std::acos(0.8) / kDeg, 1e-12);
    // Downwards is past level; a leg of no length is level.
    ASSERT_EQ(CCogo::ConvertToVASD(3.0, -4.0, &zenith, &slope), 1);
    EXPECT_NEAR(zenith, 180.0 - std::acos(0.8) / kDeg, 1e-12);
    ASSERT_EQ(CCogo::ConvertToVASD(0.0, 0.0, &zenith, &slope), 1);
    EXPECT_EQ(slope, 0.0);
    EXPECT_EQ(zenith, 90.0);
    zenith = slope = 7.0;
    EXPECT_EQ(CCogo::ConvertToVASD(NOVALUE, 1.0, &zenith, &slope), 0);
    EXPECT_EQ(zenith, 7.0);

    struct Row
    {
        const char* name;
        double azimuth, zenith, slope;
        double de, dn, dz;
    };
    const Row rows[] = {
        {"level north", 0.0, 90.0, 10.0, 0.0, 10.0, 0.0},
        {"level east", 90.0, 90.0, 10.0, 10.0, 0.0, 0.0},
        {"straight up", 123.0, 0.0, 10.0, 0.0, 0.0, 10.0},
        {"straight down", 45.0, 180.0, 2.0, 0.0, 0.0, -2.0},
        {"3-4-5 to the south", 180.0, std::acos(0.8) / kDeg, 5.0, 0.0, -3.0, 4.0},
        {"backwards", 0.0, 90.0, -4.0, 0.0, -4.0, 0.0},
    };
    const Pnt start("A", kE0, kN0, 100.0);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Pnt end;
        ASSERT_EQ(CCogo::Traverse3D(start, r.azimuth, r.zenith, r.slope, &end), 1);
        EXPECT_NEAR(end.X - kE0, r.de, 1e-9);
        EXPECT_NEAR(end.Y - kN0, r.dn, 1e-9);
        EXPECT_NEAR(end.Z - 100.0, r.dz, 1e-9);
        EXPECT_EQ(end.Id, "A") << "the point keeps its name";
    }
    // Without elevation the plan still moves; without a plan position nothing does.
    Pnt end;
    ASSERT_EQ(CCogo::Traverse3D(P(0, 0), 90.0, 0.0, 3.0, &end), 1);
    EXPECT_EQ(end.Z, NOVALUE);
    const Pnt before = end;
    EXPECT_EQ(CCogo::Traverse3D(Pnt(), 0.0, 90.0, 1.0, &end), 0);
    EXPECT_EQ(CCogo::Traverse3D(start, 0.0, NOVALUE, 1.0, &end), 0);
    EXPECT_EQ(end.X, before.X);
}
