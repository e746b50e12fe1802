/*
 * Checks the plane geometry routines on figures whose answers are known in advance, mainly the
 * 3-4-5 triangle: angles, azimuth and distance, traverses, shot components, intersections, line
 * offsets and a two-point resection. Coordinates are easting then northing, and azimuths run
 * clockwise from north in degrees. NOVALUE marks a missing number both in inputs and in results.
 * Routines that write through an argument return 0 when they fail, and the tests preset such
 * outputs to recognisable values to show that they stay untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tools/SurveyGeom.h"

namespace {

// atan(3/4) and atan(4/3) in degrees, the angles of the 3-4-5 triangle.
constexpr double kA34 = 36.86989764584402;
// Azimuths are measured from north, so 3 east and 4 north gives atan(3/4); the two angles add up
// to 90.
constexpr double kA43 = 53.13010235415598;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

Pnt P(double e, double n, double z = NOVALUE) { return Pnt("", e, n, z); }

// A point no routine should write on failure.
Pnt sentinel() { return Pnt("keep", 111.0, 222.0, 333.0, "d"); }

} // namespace

TEST(SurveyGeom, AngleHelpers)
{
    struct Case { const char* name; double got; double want; };
    const Case cases[] = {
        {"normang -30", normang(-30.0), 330.0},
        {"normang 365", normang(365.0), 5.0},
        {"normang 360", normang(360.0), 0.0},
        {"normang -720.5", normang(-720.5), 359.5},
        {"normang tiny negative is not 360", normang(-1e-17), 0.0},
        {"normang no value", normang(NOVALUE), NOVALUE},
        {"normang NaN", normang(kNaN), NOVALUE},
        {"normang inf", normang(kInf), NOVALUE},
        {"rvrs_azm 10", rvrs_azm(10.0), 190.0},
        {"rvrs_azm 270", rvrs_azm(270.0), 90.0},
        {"difazm across north", difazm(10.0, 350.0), 20.0},
        {"difazm other way", difazm(350.0, 10.0), -20.0},
        {"difazm half circle", difazm(270.0, 90.0), 180.0},
        {"difazm no value", difazm(NOVALUE, 3.0), NOVALUE},
    };
    // Adding 360 to -1e-17 rounds to exactly 360, which is outside the range 0 up to 360, hence
    // the expected 0. difazm is first minus second brought to the short way round: 10 - 350 = -340
    // becomes 20, and an exact half circle gives +180.
    for (const Case& c : cases)
        EXPECT_NEAR(c.got, c.want, 1e-12) << c.name;
    EXPECT_EQ(defined(NOVALUE), 0);
    EXPECT_EQ(defined(kNaN), 0);
    EXPECT_EQ(defined(0.0), 1);
    EXPECT_EQ(crds_xyDefined(P(1, 2)), 1);
    EXPECT_EQ(crds_xyDefined(P(1, NOVALUE)), 0);
}

TEST(SurveyGeom, AzimuthDistanceAndTraverseRoundTripInEveryQuadrant)
{
    struct Case { double de, dn, azimuth; };
    const Case cases[] = {
        {0, 5, 0.0},          {5, 0, 90.0},           {0, -5, 180.0},         {-5, 0, 270.0},
        {3, 4, kA34},         {4, 3, kA43},           {3, -4, 180.0 - kA34},  {-3, -4, 180.0 + kA34},
        {-3, 4, 360.0 - kA34}, {-4, -3, 180.0 + kA43},
    };
    const Pnt from = P(5000.0, 2000.0, 10.0);
    for (const Case& c : cases) {
        const Pnt to = P(from.GetX() + c.de, from.GetY() + c.dn);
        const double az = azm(from, to);
        EXPECT_NEAR(az, c.azimuth, 1e-9) << c.de << "," << c.dn;
        EXPECT_NEAR(dist(from, to, 1), 5.0, 1e-12);

        Pnt back("B", 0, 0, 77.0);
        ASSERT_EQ(trav(from, az, 5.0, back), 1);
        EXPECT_NEAR(back.GetX(), to.GetX(), 1e-9);
        EXPECT_NEAR(back.GetY(), to.GetY(), 1e-9);
        EXPECT_EQ(back.GetZ(), 10.0) << "trav carries the elevation";
        EXPECT_EQ(back.GetIdTxt(), "B");

        // Starts at 77 so that an elevation carried over from the starting point, 10, would be
        // noticed.
        Pnt kept("K", 0, 0, 77.0);
        ASSERT_EQ(dcalc_trav(from, az, 5.0, kept, 1), 1);
        EXPECT_EQ(kept.GetZ(), 77.0) << "keepElevation 1 leaves the elevation";
    }
    // Just west of north stays below 360.
    const double nearly = azm(from, P(from.GetX() - 1e-9, from.GetY() + 1.0));
    EXPECT_LT(nearly, 360.0);
    EXPECT_GT(nearly, 359.999);
    // 360 and 0 lead to the same point.
    Pnt a, b;
    ASSERT_EQ(trav(from, 360.0, 7.0, a), 1);
    ASSERT_EQ(trav(from, 0.0, 7.0, b), 1);
    EXPECT_NEAR(a.GetX(), b.GetX(), 1e-9);
    EXPECT_NEAR(a.GetY(), b.GetY(), 1e-9);
}

TEST(SurveyGeom, BadInputFailsWithoutTouchingOutputs)
{
    EXPECT_EQ(azm(P(1, 1), P(1, 1)), NOVALUE) << "coincident";
    EXPECT_EQ(azm(P(1, 1), P(NOVALUE, 1)), NOVALUE);
    EXPECT_EQ(dist(P(1, 1), P(1, NOVALUE), 1), NOVALUE);
    // Mode 2 includes the height: sqrt(9 + 16 + 144) = 13. With one elevation missing it falls
    // back to the plan distance.
    EXPECT_NEAR(dist(P(0, 0, 0), P(3, 4, 12), 2), 13.0, 1e-12);
    EXPECT_NEAR(dist(P(0, 0, 0), P(3, 4), 2), 5.0, 1e-12) << "no elevation: horizontal";

    Pnt out = sentinel();
    EXPECT_EQ(trav(P(NOVALUE, 0), 10.0, 5.0, out), 0);
    EXPECT_EQ(trav(P(0, 0), NOVALUE, 5.0, out), 0);
    EXPECT_EQ(trav(P(0, 0), 10.0, kNaN, out), 0);
    EXPECT_EQ(out, sentinel());
}

TEST(SurveyGeom, ShotComponents)
{
    // h is the horizontal and v the vertical part: a zenith of 36.87 and a distance of 5 give 5 *
    // 0.6 = 3 and 5 * 0.8 = 4. On face 2 the sine is negative, yet h has to stay positive.
    struct Case { const char* name; Shot s; double h, v; };
    const Case cases[] = {
        {"level", Shot(0, 90, 10), 10.0, 0.0},
        {"3-4-5 up", Shot(0, kA34, 5), 3.0, 4.0},
        {"3-4-5 down", Shot(0, 180.0 - kA34, 5), 3.0, -4.0},
        {"face 2 is not negative", Shot(0, 360.0 - kA34, 5), 3.0, 4.0},
        {"no distance", Shot(0, 90, NOVALUE), NOVALUE, NOVALUE},
        {"no zenith", Shot(0, NOVALUE, 5), NOVALUE, NOVALUE},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(hdist(c.s), c.h, 1e-12) << c.name;
        EXPECT_NEAR(vdist(c.s), c.v, 1e-12) << c.name;
    }
}

TEST(SurveyGeom, IntersectCases)
{
    struct Case {
        const char* name;
        Pnt p1, p2;
        int mode;
        // Their meaning depends on mode: two azimuths for 1, an azimuth from p1 and a radius about
        // p2 for 2, radii about p1 and p2 for 3.
        double a, b;
        // A single solution is written to both results, so rows with count 1 repeat the point.
        int count;
        double e1, n1, e2, n2;
    };
    // The line n = 0 passes 4 below the centre (3,4), so the half chord is sqrt(25 - 16) = 3 and
    // the crossings are at e = 0 and 6. They come in the order met along the azimuth, even if both
    // lie behind p1. For radii 3 and 4 about points 5 apart, the foot is (25 + 9 - 16) / 10 = 1.8
    // along and sqrt(9 - 3.24) = 2.4 aside; looking east the right side is south, so r1 has -2.4.
    const Case cases[] = {
        // Mode 1: full lines meet even behind both points.
        {"two azimuth lines", P(0, 0), P(10, 0), 1, 45.0, 315.0, 1, 5, 5, 5, 5},
        {"lines behind the rays", P(0, 0), P(10, 0), 1, 225.0, 135.0, 1, 5, 5, 5, 5},
        {"parallel", P(0, 0), P(10, 0), 1, 0.0, 0.0, 0, 0, 0, 0, 0},
        {"antiparallel", P(0, 0), P(10, 0), 1, 0.0, 180.0, 0, 0, 0, 0, 0},
        {"same line", P(0, 0), P(0, 10), 1, 0.0, 180.0, 0, 0, 0, 0, 0},
        // Mode 2: the circle about (3,4) of radius 5 passes (0,0) and (6,0).
        {"line and circle eastward", P(-2, 0), P(3, 4), 2, 90.0, 5.0, 2, 0, 0, 6, 0},
        {"line and circle westward", P(8, 0), P(3, 4), 2, 270.0, 5.0, 2, 6, 0, 0, 0},
        {"3-4-5 from the line's far side", P(20, 0), P(3, 4), 2, 90.0, 5.0, 2, 0, 0, 6, 0},
        {"tangent line", P(0, 9), P(3, 4), 2, 90.0, 5.0, 1, 3, 9, 3, 9},
        {"line misses", P(0, 10), P(3, 4), 2, 90.0, 5.0, 0, 0, 0, 0, 0},
        {"negative radius", P(0, 0), P(3, 4), 2, 90.0, -5.0, 0, 0, 0, 0, 0},
        // Mode 3: r1 right of p1 -> p2.
        {"3-4-5 circles", P(0, 0), P(5, 0), 3, 3.0, 4.0, 2, 1.8, -2.4, 1.8, 2.4},
        {"3-4-5 circles northward", P(0, 0), P(0, 5), 3, 3.0, 4.0, 2, 2.4, 1.8, -2.4, 1.8},
        {"touching circles", P(0, 0), P(8, 0), 3, 3.0, 5.0, 1, 3, 0, 3, 0},
        {"disjoint circles", P(0, 0), P(10, 0), 3, 1.0, 1.0, 0, 0, 0, 0, 0},
        {"nested circles", P(0, 0), P(1, 0), 3, 10.0, 2.0, 0, 0, 0, 0, 0},
        {"concentric circles", P(4, 4), P(4, 4), 3, 2.0, 2.0, 0, 0, 0, 0, 0},
        {"unknown mode", P(0, 0), P(5, 0), 4, 3.0, 4.0, 0, 0, 0, 0, 0},
        {"point without position", P(NOVALUE, 0), P(5, 0), 3, 3.0, 4.0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Pnt r1 = sentinel(), r2 = sentinel();
        const int got = intersect(c.p1, c.p2, c.mode, r1, r2, c.a, c.b);
        EXPECT_EQ(got, c.count) << c.name;
        if (c.count == 0) {
            EXPECT_EQ(r1, sentinel()) << c.name;
            EXPECT_EQ(r2, sentinel()) << c.name;
            continue;
        }
        EXPECT_NEAR(r1.GetX(), c.e1, 1e-9) << c.name;
        EXPECT_NEAR(r1.GetY(), c.n1, 1e-9) << c.name;
        EXPECT_NEAR(r2.GetX(), c.e2, 1e-9) << c.name;
        EXPECT_NEAR(r2.GetY(), c.n2, 1e-9) << c.name;
        EXPECT_EQ(r1.GetIdTxt(), "keep") << "names stay";
        EXPECT_EQ(r1.GetZ(), NOVALUE);
    }
    // Large job coordinates do not turn a clean crossing into a failure.
    Pnt r1, r2;
    // The square of 4000000 is 1.6e13, where neighbouring doubles lie some 0.002 apart. The 1e-6
    // asked for here is only within reach if the work is done on coordinate differences.
    EXPECT_EQ(intersect(P(500000, 4000000), P(500005, 4000000), 3, r1, r2, 3.0, 4.0), 2);
    EXPECT_NEAR(r1.GetX(), 500001.8, 1e-6);
    EXPECT_NEAR(r1.GetY(), 3999997.6, 1e-6);
}

TEST(SurveyGeom, ZenithAndSlopeFromComponents)
{
    struct Case { const char* name; double h, v; int ok; double sd, z; };
    // The zenith is the angle from the vertical, so 3 across and 4 up gives atan(3/4). A zero
    // horizontal part is accepted as long as there is a height; both zero leave no direction.
    const Case cases[] = {
        {"level", 10.0, 0.0, 1, 10.0, 90.0},
        {"up", 3.0, 4.0, 1, 5.0, kA34},
        {"down", 3.0, -4.0, 1, 5.0, 180.0 - kA34},
        {"straight up", 0.0, 2.0, 1, 2.0, 0.0},
        {"nothing", 0.0, 0.0, 0, 0, 0},
        {"negative horizontal", -1.0, 1.0, 0, 0, 0},
        {"no value", NOVALUE, 1.0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        double sd = -1.0, z = -1.0;
        EXPECT_EQ(tscalc_zenithAndSlopeFromHV(&sd, &z, c.h, c.v), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_EQ(sd, -1.0) << c.name;
            EXPECT_EQ(z, -1.0) << c.name;
            continue;
        }
        EXPECT_NEAR(sd, c.sd, 1e-12) << c.name;
        EXPECT_NEAR(z, c.z, 1e-12) << c.name;
    }
}

TEST(SurveyGeom, LineDistanceAndOffsetOnBothSides)
{
    // along is the projection on the direction from a to b, and offset is positive to the right.
    // In the last row the unit direction is (0.6, 0.8) and p lies (6, 8) from a: 6 * 0.6 + 8 * 0.8
    // = 10. Neither end limits the line.
    struct Case { const char* name; Pnt a, b, p; double along, offset; };
    const Case cases[] = {
        {"north line, right", P(0, 0), P(0, 10), P(3, 4), 4.0, 3.0},
        {"north line, left", P(0, 0), P(0, 10), P(-3, 4), 4.0, -3.0},
        {"east line, right is south", P(0, 0), P(10, 0), P(2, -1), 2.0, 1.0},
        {"behind the start", P(0, 0), P(10, 0), P(-2, 1), -2.0, -1.0},
        {"on the line beyond the end", P(1, 1), P(4, 5), P(7, 9), 10.0, 0.0},
    };
    for (const Case& c : cases) {
        double along = 0, offset = 0;
        ASSERT_EQ(stacalc_lineDistOff(c.a, c.b, c.p, &along, &offset), 1) << c.name;
        EXPECT_NEAR(along, c.along, 1e-12) << c.name;
        EXPECT_NEAR(offset, c.offset, 1e-12) << c.name;
    }
    double along = 9, offset = 9;
    EXPECT_EQ(stacalc_lineDistOff(P(1, 1), P(1, 1), P(2, 2), &along, &offset), 0);
    EXPECT_EQ(along, 9);
    EXPECT_EQ(offset, 9);
}

TEST(SurveyGeom, TwoPointResectionFindsAConstructedStation)
{
    // Station (100, 200); p1 lies 50 away on the 3-4-5 bearing, p2 100 away
    // on the mirrored one; the circle reads 25 degrees less than azimuth.
    const Pnt station = P(100.0, 200.0);
    const double axis = 101.5;
    const double z = 80.0, th = 1.8;
    // Sets the elevation so that a sight from the axis at zenith 80 meets a target held th above
    // the point. For p1, 50 away: 101.5 + 50 * 0.1763 - 1.8 = 108.52.
    auto target = [&](double de, double dn) {
        const double h = std::hypot(de, dn);
        return P(station.GetX() + de, station.GetY() + dn,
                 axis + h * std::cos(z * M_PI / 180) / std::sin(z * M_PI / 180) - th);
    };
    const Pnt p1 = target(30, 40), p2 = target(-60, 80);
    const double c = 25.0;
    // The horizontal reading is the azimuth less 25, so the orientation to be found is 25.
    // Dividing by the sine turns the horizontal distance into the slope distance.
    const Shot s1(kA34 - c, z, 50.0 / std::sin(z * M_PI / 180), th);
    const Shot s2(360.0 - kA34 - c, z, 100.0 / std::sin(z * M_PI / 180), th);

    struct Case { const char* name; Shot a, b; int reduceFace; };
    // The face 2 row moves the readings by half a circle, adding for one shot and subtracting for
    // the other to stay within 0 to 360: 11.87 becomes 191.87 and 298.13 becomes 118.13. The
    // zenith becomes 280.
    const Case cases[] = {
        {"face 1", s1, s2, 0},
        {"face 2 reduced inside", Shot(s1.GetHA() + 180.0, 360.0 - z, s1.GetSD(), th),
         Shot(s2.GetHA() - 180.0, 360.0 - z, s2.GetSD(), th), 1},
    };
    for (const Case& k : cases) {
        Pnt result;
        double orientation = 0, residual = 0, z1 = 0, z2 = 0;
        ASSERT_EQ(resect_twoPnt(result, &orientation, &residual, &z1, &z2, k.a, k.b, p1, p2, 1, k.reduceFace), 1)
            << k.name;
        EXPECT_NEAR(result.GetX(), 100.0, 1e-9) << k.name;
        EXPECT_NEAR(result.GetY(), 200.0, 1e-9) << k.name;
        EXPECT_NEAR(result.GetZ(), axis, 1e-9) << k.name;
        EXPECT_NEAR(orientation, c, 1e-9) << k.name;
        EXPECT_NEAR(residual, 0.0, 1e-9) << k.name;
        EXPECT_NEAR(z1, axis, 1e-9);
        EXPECT_NEAR(z2, axis, 1e-9);
    }

    // Distances a little short for the spacing: the midpoint of the gap.
    Pnt mid;
    // Circles of radius 4 about points 10 apart leave a gap from 4 to 6, so the answer is 5. The
    // return value 2 sets this estimate apart from a true crossing, and null is accepted for
    // outputs not wanted.
    EXPECT_EQ(resect_twoPnt(mid, nullptr, nullptr, nullptr, nullptr, Shot(0, 90, 4), Shot(180, 90, 4), P(0, 0),
                            P(10, 0), 0, 0),
              2);
    EXPECT_NEAR(mid.GetX(), 5.0, 1e-12);
    EXPECT_NEAR(mid.GetY(), 0.0, 1e-12);

    // No distance, or coincident points: nothing written.
    Pnt kept = sentinel();
    double o = 7;
    EXPECT_EQ(resect_twoPnt(kept, &o, nullptr, nullptr, nullptr, Shot(0, 90, NOVALUE), s2, p1, p2, 1, 0), 0);
    EXPECT_EQ(resect_twoPnt(kept, &o, nullptr, nullptr, nullptr, s1, s2, p1, p1, 1, 0), 0);
    EXPECT_EQ(kept, sentinel());
    EXPECT_EQ(o, 7);
}

TEST(SurveyGeom, FiniteInputNeverGivesInfOrNaN)
{
    const double values[] = {0.0, -0.0, 1e-300, -1e-300, 1.0, -1.0, 359.9999999999, 1e15, -1e15, 1e300, -1e300};
    // NOVALUE has to pass as well, because coincident points, where a equals b, make azm return
    // it.
    auto ok = [](double v) { return std::isfinite(v); };
    for (double a : values) {
        EXPECT_TRUE(ok(normang(a))) << a;
        EXPECT_TRUE(ok(rvrs_azm(a))) << a;
        for (double b : values) {
            EXPECT_TRUE(ok(difazm(a, b))) << a << " " << b;
            const Pnt p1 = P(a, b, a), p2 = P(b, a, b), p3 = P(-a, b);
            EXPECT_TRUE(ok(azm(p1, p2))) << a << " " << b;
            EXPECT_TRUE(ok(dist(p1, p2, 1)) && ok(dist(p1, p2, 2))) << a << " " << b;
            EXPECT_TRUE(ok(hdist(Shot(a, b, a))) && ok(vdist(Shot(a, b, a)))) << a << " " << b;
            for (int mode : {1, 2, 3}) {
                Pnt r1, r2;
                // Outputs are looked at only after success, as a failed call leaves them alone.
                // fabs keeps b from being refused as a negative radius.
                if (intersect(p1, p2, mode, r1, r2, a, std::fabs(b)) > 0) {
                    EXPECT_TRUE(ok(r1.GetX()) && ok(r1.GetY()) && ok(r2.GetX()) && ok(r2.GetY()))
                        << mode << " " << a << " " << b;
                }
            }
            Pnt t;
            if (trav(p1, a, b, t)) {
                EXPECT_TRUE(ok(t.GetX()) && ok(t.GetY())) << a << " " << b;
            }
            double sd = 0, z = 0;
            if (tscalc_zenithAndSlopeFromHV(&sd, &z, std::fabs(a), b)) {
                EXPECT_TRUE(ok(sd) && ok(z)) << a << " " << b;
            }
            double along = 0, off = 0;
            if (stacalc_lineDistOff(p1, p2, p3, &along, &off)) {
                EXPECT_TRUE(ok(along) && ok(off)) << a << " " << b;
            }
            Pnt st;
            double o = 0, res = 0, z1 = 0, z2 = 0;
            if (resect_twoPnt(st, &o, &res, &z1, &z2, Shot(a, 90, b), Shot(b, 90, a), p1, p2, 1, 1)) {
                EXPECT_TRUE(ok(st.GetX()) && ok(st.GetY()) && ok(o) && ok(res)) << a << " " << b;
            }
        }
    }
}

// Crossings of offset lines: the closed form, offsets on either side and of
// nothing, directions given the other way round, parallel and coincident
// lines and missing values.
TEST(SurveyGeom, OffsetLinesCrossWhereTheirMovedLinesMeet)
{
    struct Case
    {
        const char* name;
        Pnt p1;
        double dir1, off1;
        Pnt p2;
        double dir2, off2;
        int found;
        double e, n;
    };
    // A positive offset moves the line to the right of its direction: 5 right of north is e = 5, 3
    // left of east is n = 3. Heading south, -5 is again east. In the fifth row the line moved by
    // sqrt(2) passes (1, -1) at 45 degrees and meets n = 0 at e = 2.
    const Case cases[] = {
        {"right of north, left of east", P(0, 0), 0, 5, P(100, 0), 90, -3, 1, 5, 3},
        {"reversed directions swap the sides", P(0, 0), 180, -5, P(100, 0), 270, 3, 1, 5, 3},
        {"no offset runs through the points", P(10, 20), 0, 0, P(50, 60), 90, 0, 1, 10, 60},
        {"far from the origin", P(500000, 4000000), 45, 0, P(500010, 4000000), 315, 0, 1, 500005, 4000005},
        {"right of 45 degrees", P(0, 0), 45, std::sqrt(2.0), P(0, 0), 90, 0, 1, 2, 0},
        {"parallel", P(0, 0), 30, 1, P(10, 0), 30, 2, 0, 0, 0},
        {"anti-parallel", P(0, 0), 30, 1, P(10, 0), 210, 2, 0, 0, 0},
        {"the same line", P(0, 0), 0, 0, P(0, 10), 0, 0, 0, 0, 0},
        {"no direction", P(0, 0), NOVALUE, 1, P(10, 0), 90, 0, 0, 0, 0},
        {"no offset value", P(0, 0), 0, NOVALUE, P(10, 0), 90, 0, 0, 0, 0},
        {"offset not a number", P(0, 0), 0, kNaN, P(10, 0), 90, 0, 0, 0, 0},
        {"point without position", P(NOVALUE, 0), 0, 1, P(10, 0), 90, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pnt r = sentinel();
        ASSERT_EQ(intersect_offx(r, c.p1, c.dir1, c.off1, c.p2, c.dir2, c.off2), c.found);
        if (!c.found) {
            EXPECT_EQ(r, sentinel());
            continue;
        }
        EXPECT_NEAR(r.GetX(), c.e, 1e-9);
        EXPECT_NEAR(r.GetY(), c.n, 1e-9);
        // The crossing is a plan position only, so the sentinel's elevation is cleared while its
        // name stays.
        EXPECT_EQ(r.GetZ(), NOVALUE);
        EXPECT_EQ(r.GetIdTxt(), "keep");
    }
}
