/*
 * Checks that shotcalc_shotToPnt, which computes the reading that would sight a given target,
 * undoes the reduction of a shot to a point. Each shot in the main test is carried back to
 * coordinates twice, by the local reduce and by shotcalc_pntFromShot, and both must land on the
 * target. Further tests cover the effect of refraction, the rule that a failed call returns 0 and
 * leaves its output alone, and extreme magnitudes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tools/ShotCalc.h"

namespace {

constexpr double kRad = M_PI / 180.0;

double wrap(double a)
{
    // fmod keeps the sign of its argument, so a negative angle needs one more turn: -145.25
    // becomes 214.75.
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360.0 : a;
}

// The point reduction written out from its formula: orientation correction
// from the backsight (plus 180 for face 2), azimuth = correction + reading
// (plus 180 for azimuths from south), refraction and curvature with
// R = 6370000, scale on the horizontal distance, elevation through the
// instrument and target heights.
Pnt reduce(const Shot& bs, double bsAzimuthJob, int fromSouth, int refraction, double scale, const Pnt& station,
           double hi, const Shot& s)
{
    double c = bsAzimuthJob - bs.GetHA();
    // A zenith above 180 marks a face 2 sight, whose circle reading is half a turn off. The first
    // two cases must therefore give the same correction: 47.25 - 12.5 = 34.75 and 47.25 - 192.5 +
    // 180 = 34.75.
    if (bs.GetZA() > 180.0)
        c += 180.0;
    c = wrap(c);
    const double z = s.GetZA() * kRad, sd = s.GetSD();
    double hd = sd * std::sin(z), vd = sd * std::cos(z);
    if (refraction) {
        const double r = 6370000.0;
        hd = hd - sd * std::cos(z) * 1.86 / (2 * r) * sd * std::sin(z);
        // Both corrections start from the uncorrected sd * sin(z), so hd, already changed above,
        // must not be used here. On a level sight of 3000 the term is 3000 * 3000 * 0.86 /
        // 12740000, about 0.61.
        vd = vd + sd * std::sin(z) * 0.86 / (2 * r) * sd * std::sin(z);
    }
    double az = c + s.GetHA();
    if (fromSouth)
        az += 180.0;
    az = wrap(az) * kRad;
    return Pnt("", station.GetX() + scale * std::sin(az) * hd, station.GetY() + scale * std::cos(az) * hd,
               station.GetZ() + hi + vd - s.GetTH());
}

struct Case
{
    const char* name;
    Shot backsight;       // reading and zenith at the backsight
    double bsAzimuthNorth;
    int fromSouth;
    int refraction;
    double scale;
    Pnt target;
};

} // namespace

TEST(ShotCalc, ShotToPointIsTheInverseOfThePointReduction)
{
    const Pnt station("S", 1000.0, 2000.0, 50.0);
    const double hi = 1.55, th = 1.8;
    const Case cases[] = {
        {"plain", Shot(12.5, 91.0, 80.0), 47.25, 0, 0, 1.0, Pnt("T", 1234.5, 1876.25, 61.3)},
        {"face-2 backsight", Shot(192.5, 269.0, 80.0), 47.25, 0, 0, 1.0, Pnt("T", 1234.5, 1876.25, 61.3)},
        {"azimuths from south", Shot(12.5, 91.0, 80.0), 47.25, 1, 0, 1.0, Pnt("T", 1234.5, 1876.25, 61.3)},
        {"refraction, long and steep", Shot(300.0, 90.0, 80.0), 200.0, 0, 1, 1.0, Pnt("T", 3800.0, -600.0, 420.0)},
        {"scale", Shot(0.0, 90.0, 80.0), 0.0, 0, 0, 0.9996, Pnt("T", 700.0, 2650.0, 20.0)},
        {"all at once", Shot(185.0, 272.0, 80.0), 359.0, 1, 1, 1.000215, Pnt("T", -1500.0, 4100.0, 12.0)},
        {"target north-west, below", Shot(45.0, 88.0, 80.0), 90.0, 0, 1, 1.0, Pnt("T", 990.0, 2010.0, 45.0)},
    };
    for (const Case& c : cases) {
        ShotReduction red;
        red.scale = c.scale;
        red.refraction = c.refraction;
        // The orientation keeps its azimuth in the job's convention; callers
        // turn the computed reading by 180 for azimuths from south.
        const double bsAzJob = c.fromSouth ? wrap(c.bsAzimuthNorth + 180.0) : c.bsAzimuthNorth;
        Shot shot;
        ASSERT_EQ(shotcalc_shotToPnt(c.backsight, bsAzJob, station, hi, th, c.target, shot, red), 1) << c.name;
        // Both reductions add 180 when fromSouth is set, so the reading needs this half turn as
        // well; together they make a full circle. Without it the point would fall on the opposite
        // side of the station.
        if (c.fromSouth)
            shot.SetHA(wrap(shot.GetHA() + 180.0));
        EXPECT_GE(shot.GetHA(), 0.0);
        EXPECT_LT(shot.GetHA(), 360.0);
        EXPECT_GT(shot.GetZA(), 0.0);
        EXPECT_LT(shot.GetZA(), 180.0);
        EXPECT_EQ(shot.GetTH(), th);

        const Pnt back = reduce(c.backsight, bsAzJob, c.fromSouth, c.refraction, c.scale, station, hi, shot);
        EXPECT_NEAR(back.GetX(), c.target.GetX(), 1e-9) << c.name;
        EXPECT_NEAR(back.GetY(), c.target.GetY(), 1e-9) << c.name;
        EXPECT_NEAR(back.GetZ(), c.target.GetZ(), 1e-9) << c.name;

        // The library's own reduction agrees with the formula.
        double corr = bsAzJob - c.backsight.GetHA() + (c.backsight.GetZA() > 180.0 ? 180.0 : 0.0);
        Pnt lib;
        // Takes the orientation correction ready made, with the face 2 half turn included, whereas
        // shotcalc_shotToPnt above works it out from the backsight shot.
        ASSERT_EQ(shotcalc_pntFromShot(wrap(corr), c.fromSouth, station, hi, shot, lib, red), 1);
        EXPECT_NEAR(lib.GetX(), c.target.GetX(), 1e-9) << c.name;
        EXPECT_NEAR(lib.GetY(), c.target.GetY(), 1e-9) << c.name;
        EXPECT_NEAR(lib.GetZ(), c.target.GetZ(), 1e-9) << c.name;
    }
}

TEST(ShotCalc, RefractionChangesTheShot)
{
    const Pnt station("S", 0.0, 0.0, 0.0), target("T", 0.0, 3000.0, 0.0);
    Shot plain, corrected;
    // This overload takes the circle reading and the azimuth as plain numbers. Without a
    // ShotReduction no refraction is applied, as the 90 expected below shows.
    ASSERT_EQ(shotcalc_shotToPnt(0.0, 0.0, station, 0.0, 0.0, target, plain), 1);
    ShotReduction red;
    red.refraction = 1;
    ASSERT_EQ(shotcalc_shotToPnt(0.0, 0.0, station, 0.0, 0.0, target, corrected, red), 1);
    EXPECT_NEAR(plain.GetZA(), 90.0, 1e-12);
    // The level target lies below the curved sight: the zenith opens.
    EXPECT_GT(corrected.GetZA(), 90.0 + 1e-3);
}

TEST(ShotCalc, FailuresLeaveTheShot)
{
    const Shot keep(1, 2, 3, 4);
    const Pnt station("S", 10, 10, 0);
    struct Case { const char* name; double bsCircle, bsAz; Pnt target; ShotReduction red; };
    ShotReduction zeroScale;
    zeroScale.scale = 0.0;
    const Case cases[] = {
        {"coincident", 0, 0, Pnt("T", 10, 10, 5), {}},
        {"target without position", 0, 0, Pnt(), {}},
        {"no backsight azimuth", 0, NOVALUE, Pnt("T", 20, 10, 0), {}},
        {"no backsight reading", NOVALUE, 0, Pnt("T", 20, 10, 0), {}},
        {"zero scale", 0, 0, Pnt("T", 20, 10, 0), zeroScale},
    };
    for (const Case& c : cases) {
        Shot out = keep;
        EXPECT_EQ(shotcalc_shotToPnt(c.bsCircle, c.bsAz, station, 1.5, 1.5, c.target, out, c.red), 0) << c.name;
        EXPECT_EQ(out, keep) << c.name;
    }
    // Without elevations the sight is level.
    Shot level;
    // The station has no elevation, so the target's 9 cannot be used and the zenith is exactly 90;
    // the slope distance is then the plan distance of the 3-4-5 triangle.
    ASSERT_EQ(shotcalc_shotToPnt(0, 0, Pnt("S", 0, 0, NOVALUE), 1.5, 1.5, Pnt("T", 3, 4, 9), level), 1);
    EXPECT_EQ(level.GetZA(), 90.0);
    EXPECT_NEAR(level.GetSD(), 5.0, 1e-12);

    Pnt p = Pnt("keep", 1, 2, 3);
    EXPECT_EQ(shotcalc_pntFromShot(0, 0, station, 1.5, Shot(0, 90, NOVALUE, 0), p), 0);
    EXPECT_EQ(p, Pnt("keep", 1, 2, 3));
}

TEST(ShotCalc, FiniteInputNeverGivesInfOrNaN)
{
    const double values[] = {0.0, 1e-300, 1.0, -1.0, 1e15, -1e15, 1e300, -1e300};
    for (double a : values) {
        for (double b : values) {
            ShotReduction red;
            red.refraction = 1;
            Shot s;
            // Refusing an input is allowed, as with a equal to b, where station and target
            // coincide; only a shot reported as computed must be finite. The square of 1e300 no
            // longer fits a double, so these values reach the limits.
            if (shotcalc_shotToPnt(a, b, Pnt("S", a, b, a), a, b, Pnt("T", b, a, b), s, red)) {
                EXPECT_TRUE(std::isfinite(s.GetHA()) && std::isfinite(s.GetZA()) && std::isfinite(s.GetSD()))
                    << a << " " << b;
            }
        }
    }
}
