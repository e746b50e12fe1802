/*
 * Checks the angle module by tables of expected values and then against copies of the wraps it
 * replaced. The first tests pin the intervals, units, differences, snapping, unwrapping and
 * courses, with NaN, infinity, signed zero and values a rounding step from a full turn among the
 * inputs. The copies sit in namespace old; a Site pairs one with its replacement, and check() runs
 * both over the same inputs. They must agree except where a Fault row says otherwise, and such a
 * row must still show a difference, so the copies have to keep their results exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include "tools/Angles.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"

using angles::Unit;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = angles::kPi;

// Different values, or the same zero with another sign.
bool differs(double a, double b)
{
    // Two NaNs count as no difference; a NaN beside a number does.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) != std::isnan(b);
    // 0.0 == -0.0 is true, so the sign bit is compared as well.
    return a != b || std::signbit(a) != std::signbit(b);
}

// Same value, both NaN, or both zero whatever their sign.
bool same(double got, double want, double tol)
{
    // NaN compares unequal to everything, itself included, so it needs its own branch.
    if (std::isnan(want))
        return std::isnan(got);
    // The plain comparison lets equal infinities pass: their difference is NaN, which is not
    // within any tolerance.
    return got == want || std::fabs(got - want) <= tol;
}

} // namespace

// Runs wrap and wrapSigned over one table, so that both readings of an angle stand side by side.
// The two agree up to and including the half turn and lie one turn apart above it.
TEST(Angles, WrapTableInEveryUnit)
{
    struct Case
    {
        const char* name;
        double a;
        Unit unit;
        double wrapped;  // [0, full)
        double signedTo; // (-half, half]
    };
    const double below = 359.9999999;
    // 1e9 is 2777777 turns of 360 plus 280, so it wraps to 280, or 280 - 360 = -80 signed. A hair
    // below zero is the hard row: -1e-20 + 360 rounds to 360 itself, which lies outside [0, 360),
    // so wrap has to give 0 while the signed form can keep -1e-20. In radians -4 becomes 2 pi - 4,
    // about 2.28, which is below pi and so the same in both forms.
    const Case cases[] = {
        {"zero", 0.0, Unit::Degrees, 0.0, 0.0},
        {"full turn", 360.0, Unit::Degrees, 0.0, 0.0},
        {"negative zero", -0.0, Unit::Degrees, 0.0, 0.0},
        {"just below a turn", below, Unit::Degrees, below, below - 360.0},
        {"minus half", -180.0, Unit::Degrees, 180.0, 180.0},
        {"plus half", 180.0, Unit::Degrees, 180.0, 180.0},
        {"a turn and a half", 540.0, Unit::Degrees, 180.0, 180.0},
        {"many turns", 1e9, Unit::Degrees, 280.0, -80.0},
        {"many turns below", -1e9, Unit::Degrees, 80.0, 80.0},
        {"two turns down", -720.5, Unit::Degrees, 359.5, -0.5},
        {"hair below zero", -1e-20, Unit::Degrees, 0.0, -1e-20},
        {"NaN", kNaN, Unit::Degrees, kNaN, kNaN},
        {"inf", kInf, Unit::Degrees, kNaN, kNaN},
        {"minus inf", -kInf, Unit::Degrees, kNaN, kNaN},
        {"gon full", 400.0, Unit::Gons, 0.0, 0.0},
        {"gon minus half", -200.0, Unit::Gons, 200.0, 200.0},
        {"gon 300", 300.0, Unit::Gons, 300.0, -100.0},
        {"gon 450", 450.0, Unit::Gons, 50.0, 50.0},
        {"rad 2 pi", 2.0 * kPi, Unit::Radians, 0.0, 0.0},
        {"rad minus pi", -kPi, Unit::Radians, kPi, kPi},
        {"rad 7", 7.0, Unit::Radians, 7.0 - 2.0 * kPi, 7.0 - 2.0 * kPi},
        {"rad -4", -4.0, Unit::Radians, 2.0 * kPi - 4.0, 2.0 * kPi - 4.0},
    };
    for (const Case& c : cases) {
        const double w = angles::wrap(c.a, c.unit), s = angles::wrapSigned(c.a, c.unit);
        EXPECT_TRUE(same(w, c.wrapped, 1e-12)) << c.name << ": wrap gave " << w;
        EXPECT_TRUE(same(s, c.signedTo, 1e-12)) << c.name << ": signed gave " << s;
        // The sign bit of a NaN means nothing, so those rows skip the sign checks. A wrapped value
        // may not carry the sign at all, whereas a signed one may, unless it is zero.
        if (!std::isnan(c.wrapped)) {
            EXPECT_FALSE(std::signbit(w)) << c.name << ": a zero must not print as -0";
            EXPECT_FALSE(s == 0.0 && std::signbit(s)) << c.name;
        }
    }
    // The degree shorthands are the same routines.
    EXPECT_EQ(angles::wrap360(-90.0), 270.0);
    // 270 is past the half turn, so the signed form steps down one turn to -90.
    EXPECT_EQ(angles::wrap180(270.0), -90.0);
    EXPECT_EQ(angles::wrap2Pi(-kPi / 2), 1.5 * kPi);
}

// Checks properties instead of listed results, so values can be added to the grid without working
// out an answer for them.
TEST(Angles, ResultsStayInsideTheirIntervalsAndKeepTheDirection)
{
    // Ten bases, two signs and four turn counts make 80 angles. 179.99999999999997 and
    // 359.99999999999994 are the doubles next below 180 and 360, where a careless step would round
    // onto the bound.
    std::vector<double> values;
    for (double base : {0.0, 1e-300, 1e-12, 0.1, 179.99999999999997, 180.0, 359.99999999999994, 360.0, 1e6, 1e15})
        for (double sign : {1.0, -1.0})
            for (double turns : {0.0, 1.0, 7.0, 1e4})
                values.push_back(sign * (base + turns * 360.0));
    for (double a : values) {
        const double w = angles::wrap360(a), s = angles::wrap180(a);
        // The two intervals are open at opposite ends: wrap360 may give 0 but not 360, wrap180 may
        // give 180 but not -180.
        EXPECT_GE(w, 0.0) << a;
        EXPECT_LT(w, 360.0) << a;
        EXPECT_GT(s, -180.0) << a;
        EXPECT_LE(s, 180.0) << a;
        // Both name the same direction as a: sin and cos agree (to what the
        // input's own last bit allows).
        const double tol = 1e-15 * std::max(1.0, std::fabs(a));
        // The sine ties w to s; the remainder below ties w to the input.
        EXPECT_NEAR(std::sin(angles::toRadians(w)), std::sin(angles::toRadians(s)), 1e-12) << a;
        // std::remainder goes to the nearest multiple, so a difference a hair short of a whole
        // turn gives nearly 0 and not nearly 360. The tolerance grows with the input: for 1e15,
        // where neighbouring doubles are 0.125 apart, it is 1 degree.
        EXPECT_NEAR(std::remainder(w - a, 360.0), 0.0, tol + 1e-12) << a;
    }
}

// diff is the turn that leads from the second direction to the first, in (-180, 180]; separation
// is its size without the sign.
TEST(Angles, DifferencesAcrossNorthAndSouth)
{
    struct Case
    {
        double to, from, want;
    };
    // 1 from 359 is -358, one turn up makes 2. A half turn is +180 from either side: 0 - 180 =
    // -180 has to come out as 180. Inputs need not be wrapped: 725 from 5 is two whole turns, so
    // 0.
    const Case cases[] = {
        {1, 359, 2},       {359, 1, -2},       {10, 350, 20},       {350, 10, -20},
        {0, 180, 180},     {180, 0, 180},      {-90, 90, 180},      {725, 5, 0},
        {179, 181, -2},    {181, 179, 2},      {0.00005, 359.99995, 0.0001}, {359.99995, 0.00005, -0.0001},
        {123.4, 123.4, 0}, {0, 1e-10, -1e-10}, {-1e-10, 0, -1e-10}, {10, 370, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(angles::diff(c.to, c.from), c.want, 1e-12) << c.to << " from " << c.from;
        EXPECT_NEAR(angles::separation(c.to, c.from), std::fabs(c.want), 1e-12) << c.to << " " << c.from;
    }
    // A small turn keeps its low bits; a detour through [0, 360) would not.
    EXPECT_EQ(angles::diff(0.0, 1e-10), -1e-10);
    // The step depends on the unit: -100 gons is within the half circle of 200 and stays, while 10
    // - 390 = -380 gets 400 added and gives 20.
    EXPECT_EQ(angles::diff(100.0, 200.0, Unit::Gons), 100.0 - 200.0 + 0.0);
    EXPECT_EQ(angles::diff(10.0, 390.0, Unit::Gons), 20.0);
    EXPECT_NEAR(angles::diff(0.1, 2 * kPi - 0.1, Unit::Radians), 0.2, 1e-15);
    // A direction that is not finite on either side makes the difference NaN.
    EXPECT_TRUE(std::isnan(angles::diff(kNaN, 1.0)));
    EXPECT_TRUE(std::isnan(angles::diff(1.0, kInf)));
}

// wrapSnapped is wrap with one addition: a result within tol of the full circle reads as 0.
TEST(Angles, SnappedWrapReadsAHairBelowATurnAsNone)
{
    struct Case
    {
        double a, tol, want;
    };
    // With tol 1e-10, 360 - 1e-11 is inside the band and becomes 0, while 360 - 1e-9 is outside
    // and stays. The snap works below the turn and not above zero, so 1e-11 is kept as it is.
    const Case cases[] = {
        {360.0 - 1e-11, 1e-10, 0.0}, {-1e-13, 1e-12, 0.0},      {359.9, 1e-10, 359.9},
        {720.0 - 1e-11, 1e-10, 0.0}, {-359.9, 1e-10, 0.1},      {1e-11, 1e-10, 1e-11},
        {kNaN, 1e-10, kNaN},         {360.0 - 1e-9, 1e-10, 360.0 - 1e-9},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(same(angles::wrapSnapped(c.a, c.tol), c.want, 1e-12)) << c.a;
    // The band lies below the full circle of the unit, here 400.
    EXPECT_EQ(angles::wrapSnapped(400.0 - 1e-11, 1e-10, Unit::Gons), 0.0);
}

// Rows with EXPECT_EQ demand the exact double; the radian conversions use EXPECT_DOUBLE_EQ, which
// allows a few last-place steps because pi itself is rounded.
TEST(Angles, UnitConversions)
{
    EXPECT_DOUBLE_EQ(angles::toRadians(180.0), kPi);
    EXPECT_DOUBLE_EQ(angles::toDegrees(kPi / 2), 90.0);
    // Whole degrees and gons convert exactly.
    for (int g = -800; g <= 800; g += 50) {
        // 50 gons are 45 degrees, and g moves in steps of 50, so the integer division leaves no
        // rest. At g = -150 this is 45 * -3 = -135. The range covers two turns either way, which
        // also shows that conversion does not wrap.
        EXPECT_EQ(angles::gonsToDegrees(g), 45.0 * (g / 50)) << g;
        EXPECT_EQ(angles::degreesToGons(45.0 * (g / 50)), double(g)) << g;
    }
    EXPECT_EQ(angles::degreesToGons(90.0), 100.0);
    EXPECT_EQ(angles::degreesToGons(-270.0), -300.0);
    EXPECT_DOUBLE_EQ(angles::convert(200.0, Unit::Gons, Unit::Radians), kPi);
    EXPECT_DOUBLE_EQ(angles::convert(kPi, Unit::Radians, Unit::Gons), 200.0);
    EXPECT_DOUBLE_EQ(angles::convert(-kPi / 2, Unit::Radians, Unit::Degrees), -90.0);
    EXPECT_EQ(angles::convert(1234.5, Unit::Degrees, Unit::Degrees), 1234.5) << "turns are kept";
    EXPECT_EQ(angles::convert(720.0, Unit::Degrees, Unit::Gons), 800.0) << "turns are kept";
    EXPECT_EQ(angles::fullCircle(Unit::Gons), 400.0);
    EXPECT_EQ(angles::fullCircle(Unit::Radians), 2.0 * kPi);
}

// unwrapFrom raises an angle that is below its start; unwrapPast raises one that equals its start
// too. Neither adds more than one turn, so the result can still lie below the start.
TEST(Angles, UnwrapRaisesAnEndBelowItsStartByOneTurn)
{
    struct Case
    {
        double a, from;
        Unit unit;
        // The results differ between the two columns just where a equals from, where a sweep is
        // either nothing or the whole circle.
        double from_, past; // unwrapFrom, unwrapPast
    };
    // 10 from 350 is below, so it becomes 370. -400 from 0 becomes -40 and stops there, after its
    // one turn. -1e-20 from 0 is below as well, and adding 360 rounds to 360 exactly.
    const Case cases[] = {
        {10.0, 350.0, Unit::Degrees, 370.0, 370.0},   // across north
        {350.0, 10.0, Unit::Degrees, 350.0, 350.0},   // already above
        {123.4, 123.4, Unit::Degrees, 123.4, 483.4},  // equal: nothing, or the whole circle
        {0.0, 0.0, Unit::Degrees, 0.0, 360.0},
        {-0.0, 0.0, Unit::Degrees, -0.0, 360.0},      // -0 is not below 0
        {0.0, -0.0, Unit::Degrees, 0.0, 360.0},
        {-90.0, 0.0, Unit::Degrees, 270.0, 270.0},    // a negative span
        {-1e-20, 0.0, Unit::Degrees, 360.0, 360.0},   // a hair below: a whole turn, no snap
        {360.0, 0.0, Unit::Degrees, 360.0, 360.0},    // exactly a turn is above already
        {-400.0, 0.0, Unit::Degrees, -40.0, -40.0},   // one turn at most
        {1e9, 0.0, Unit::Degrees, 1e9, 1e9},
        {-1e9, 0.0, Unit::Degrees, -1e9 + 360.0, -1e9 + 360.0},
        {1.0, 3.0, Unit::Radians, 1.0 + 2.0 * kPi, 1.0 + 2.0 * kPi},
        {50.0, 350.0, Unit::Gons, 450.0, 450.0},
    };
    for (const Case& c : cases) {
        // differs() has no tolerance and sees the sign of zero, so -0.0 from 0.0 must come back as
        // -0.0: an angle that is not raised has to be returned untouched.
        EXPECT_FALSE(differs(angles::unwrapFrom(c.a, c.from, c.unit), c.from_)) << c.a << " from " << c.from;
        EXPECT_FALSE(differs(angles::unwrapPast(c.a, c.from, c.unit), c.past)) << c.a << " past " << c.from;
    }
    // A NaN end or start is never below: the end comes back as it was.
    EXPECT_TRUE(std::isnan(angles::unwrapFrom(kNaN, 0.0)));
    // Comparisons with NaN are false, so no turn is added.
    EXPECT_EQ(angles::unwrapFrom(10.0, kNaN), 10.0);
    EXPECT_EQ(angles::unwrapPast(10.0, kNaN), 10.0);
    // Checked when compiling: unwrapFrom has to stay constexpr, and 10 + 360 gives 370.
    static_assert(angles::unwrapFrom(10.0, 20.0) == 370.0, "usable in constant expressions");
}

// Takes north before east and gives degrees in [0, 360), with east at 90.
TEST(Angles, CourseOfAVelocityClockwiseFromNorth)
{
    struct Case
    {
        double north, east, course;
    };
    // The square root of one half makes the diagonal rows unit velocities.
    const double r = std::sqrt(0.5);
    // The rows at rest follow 90 - atan2(north, east). With both zero atan2 is 0 and the course is
    // 90; with east at -0.0 atan2 is pi, so 90 - 180 = -90 is raised to 270. The rows with 1e300
    // and 1e-300 would overflow or vanish if the components were squared.
    const Case cases[] = {
        {1, 0, 0},       {0, 1, 90},        {-1, 0, 180},     {0, -1, 270},       {r, r, 45},
        {-r, r, 135},    {-r, -r, 225},     {r, -r, 315},     {1e6, -1e-12, 0}, // a hair west of north
        {1, 1e-300, 0},  {3, 4, 53.130102354155978}, {-3, -4, 233.13010235415598},
        {0, 0, 90},      {-0.0, 0, 90},     {0, -0.0, 270},   {1e300, 1e300, 45}, {-1e-300, 1e-300, 135},
    };
    for (const Case& c : cases) {
        const double got = angles::course(c.north, c.east);
        // The range is checked apart from the value, because the separation below would accept 360
        // for 0.
        EXPECT_GE(got, 0.0) << c.north << " " << c.east;
        EXPECT_LT(got, 360.0) << c.north << " " << c.east;
        EXPECT_FALSE(std::signbit(got)) << c.north << " " << c.east;
        // Compared by separation, since a velocity a hair west of north may properly come out just
        // under 360 where the table says 0.
        EXPECT_NEAR(angles::separation(got, c.course), 0.0, 1e-9) << c.north << " " << c.east << ": " << got;
    }
    EXPECT_TRUE(std::isnan(angles::course(kNaN, 1.0)));
    EXPECT_TRUE(std::isnan(angles::course(1.0, kNaN)));
}

// ---------------------------------------------------------------------------
// The wraps the program had before, copied as they stood, against the module
// call that replaced each. Inputs where the two differ are listed with the
// fault the old one had; every other input must give the same value.

namespace old {

// ui/units/CSurveyUtility: NormalizeAngle (degrees) and the signed form.
double surveyUtility(double value, double full)
{
    // NOVALUE marks a missing angle. It goes in and out unchanged, and NaN and infinity are turned
    // into it, which keeps infinity out of the loops below.
    if (!std::isfinite(value) || value == NOVALUE)
        return NOVALUE;
    // Above 64 turns fmod does the work at once, so the loops take 64 steps at most. With full =
    // 360 the bound is 23040: 1e9 goes through fmod to 280.
    if (std::fabs(value) > 64.0 * full)
        value = std::fmod(value, full);
    while (value >= full)
        value -= full;
    while (value < 0.0)
        value += full;
    // Catches the rounding in the loop above: -1e-20 + 360 is 360, which becomes 0.
    if (value >= full)
        value = 0.0;
    return value;
}
double surveyUtilitySigned(double value, double full, double half)
{
    value = surveyUtility(value, full);
    // Checked before the step down, so that the marker is not changed by it. Exactly half stays:
    // 180 remains 180, and 270 gives -90.
    if (value == NOVALUE)
        return value;
    if (value > half)
        value -= full;
    return value;
}

// app/DrawToolbar: wrap360.
double drawToolbar(double a)
{
    // Steps up before it steps down, so -1e-20 rises to 360 and the second loop brings it to 0.
    // NaN fails both conditions and comes back unchanged. The number of steps grows with the
    // number of turns.
    while (a < 0.0)
        a += 360.0;
    while (a >= 360.0)
        a -= 360.0;
    return a;
}

// totalstation/T2Motion: normalise, and the turn of a two-axis drive.
double t2Motion(double a)
{
    // fmod keeps the sign of its input: -720.5 gives -0.5, and one step up makes 359.5. The last
    // step takes down a 360 that came from rounding.
    a = std::fmod(a, 360.0);
    if (a < 0)
        a += 360.0;
    if (a >= 360.0)
        a -= 360.0;
    return a;
}
double t2MotionTurn(double to, double from)
{
    // from is wrapped here and to is used as given, so one step either way is enough while to lies
    // in [0, 360). A difference of exactly -180 passes both tests: 0 from 180 gives -180, which
    // the fault rows rely on.
    double d = to - t2Motion(from);
    if (d > 180.0)
        d -= 360.0;
    if (d < -180.0)
        d += 360.0;
    return d;
}

// tools/StaCalc: wrap2Pi; view/NDCModelGeometry's arc turn was the same.
double staCalc(double a)
{
    const double twoPi = 2.0 * std::numbers::pi;
    // Without a step down at the end, -1e-20 gives 2 pi itself; a fault row expects that.
    a = std::fmod(a, twoPi);
    return a < 0.0 ? a + twoPi : a;
}

// setup/resection/MultiBacksightSolver: unitCircle and wrapSigned.
double backsightCircle(double a)
{
    // The same pattern in degrees: -1e-20 and -1e-300 both give 360 here, and both are listed as
    // faults.
    a = std::fmod(a, 360.0);
    return a < 0.0 ? a + 360.0 : a;
}
double backsightSigned(double to, double from)
{
    // There is no fmod, so the result is within a half turn just for differences up to 540 in
    // size. -180 is kept as it is.
    double d = to - from;
    if (d > 180.0)
        d -= 360.0;
    if (d < -180.0)
        d += 360.0;
    return d;
}

// setup/resection/Resection: NormalizeAngle and AngleDifference.
double resection(double a)
{
    // Values that are not finite go back unchanged, so infinity stays infinity; the last test
    // depends on it.
    if (!std::isfinite(a))
        return a;
    a = std::fmod(a, 360.0);
    if (a < 0.0)
        a += 360.0;
    if (a >= 360.0)
        a -= 360.0;
    return a;
}
double resectionDiff(double a, double b)
{
    // The outer wrap puts the difference in [0, 360), so one step down is enough and a half turn
    // is +180 from both sides: 0 - 180 becomes 180 and stays.
    double d = resection(resection(a) - resection(b));
    if (d > 180.0)
        d -= 360.0;
    return d;
}

// tools/SurveyGeom: normang and difazm.
double normang(double a)
{
    if (!std::isfinite(a) || a == NOVALUE)
        return NOVALUE;
    // fmod of -0.0 is -0.0, and neither test below changes it, so the sign survives to the caller.
    double r = std::fmod(a, 360.0);
    if (r < 0.0)
        r += 360.0;
    if (r >= 360.0)
        r = 0.0;
    return r;
}
double difazm(double a, double b)
{
    if (!std::isfinite(a) || a == NOVALUE || !std::isfinite(b) || b == NOVALUE)
        return NOVALUE;
    // Unqualified, this is the normang of this namespace. For 0 and 1e-10 it makes 360 - 1e-10,
    // rounded to steps of about 5.7e-14, and taking 360 off again cannot restore the lost digits.
    double d = normang(a - b);
    if (d > 180.0)
        d -= 360.0;
    return d;
}

// exchange/osxml: the horizontal angle of a scan point, in degrees.
double osXml(double a)
{
    const double tol = 1e-12;
    if (!std::isfinite(a))
        return a;
    // Angles from -tol up to 360 - tol skip the block, so -1e-15 is returned negative. Inside it,
    // -180 becomes 180, and 360 - 1e-13 becomes about -1e-13, which the test's tolerance takes as
    // the replacement's 0.
    if (a >= 360.0 - tol || a < -tol) {
        a = std::fmod(a, 360.0);
        if (a >= 360.0 - tol)
            a -= 360.0;
        if (a < -tol)
            a += 360.0;
        if (a >= 360.0 - tol)
            a -= 360.0;
    }
    return a;
}

// coordsys/Transform: the fitted rotation.
double transformRotation(double r)
{
    r = std::fmod(r, 360.0);
    if (r < 0)
        r += 360.0;
    // The snap also covers the rounding case: -1e-20 is raised to 360 and then set to 0.
    if (r >= 360.0 - 1e-10)
        r = 0.0;
    return r;
}

// One step up after atan2: gnss/core/G2Base course, view/NDCViewCamera,
// view/dxf bulge angles, MultiBacksightSolver::PlaneAzimuth.
double oneStepUp(double a) { return a < 0 ? a + 360.0 : a; }

// view/NDCGeometry: Azimuth's steps, and AzimuthDifference.
double ndcAzimuth(double a)
{
    // Made for the range of atan2, -180 to 180, where one step up is enough. Unlike oneStepUp it
    // then steps down, so -1e-20 ends at 0 and not at 360.
    if (a < 0)
        a += 360.0;
    if (a >= 360.0)
        a -= 360.0;
    return a;
}
double ndcSeparation(double a, double b)
{
    // The order of the two angles does not matter. For 1 and 359 the gap is 358, which is more
    // than a half turn, so the other way round counts: 2.
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

// One step either way on a difference of two azimuths: app/OffsetToolbar,
// view/NDCModelGeometry IsCounterClockwise, gnss/core/GeomagneticModel
// (which takes -180 up).
double stepBothWays(double to, double from)
{
    // Both tests are strict, so 0 - 180 = -180 is left alone while 180 - 0 = 180 is too: the sign
    // of a half turn depends on the order.
    double d = to - from;
    if (d < -180.0)
        d += 360.0;
    if (d > 180.0)
        d -= 360.0;
    return d;
}
double geomagnetic(double to, double from)
{
    double d = to - from;
    if (d > 180.0)
        d -= 360.0;
    // Here -180 is raised as well, so 0 - 180 gives 180 and this site needs no fault rows.
    if (d <= -180.0)
        d += 360.0;
    return d;
}

// app/StakeBarCompute: the turn shown to the instrument man.
double stakeTurn(double to, double from)
{
    double turn = to - from;
    // One step against the sign of the turn: 1 - 359 = -358 becomes 2. A size of exactly 180 is
    // not stepped, so both signs can come out.
    if (std::fabs(turn) > 180.0)
        turn += turn > 180.0 ? -360.0 : 360.0;
    return turn;
}

// design/AlignmentObjectQV: the turn that makes an element tangent.
double alignmentTurn(double previousEnd, double startDir)
{
    // Steps only when the difference is within 1e-6 of a whole turn or beyond it. 10 - 350 = -340
    // is therefore returned as it is, where the replacement gives 20; this is why the site has so
    // many fault rows.
    double diff = previousEnd - startDir;
    if (diff >= 360.0 - 1e-6)
        diff -= 360.0;
    else if (diff <= -360.0 + 1e-6)
        diff += 360.0;
    return diff;
}

// gnss/core/G2Data: the heading after declination.
double g2Heading(double h)
{
    // Infinity would never leave the loops, since taking 360 from it changes nothing, so it
    // becomes 0 first, as NaN does.
    if (!std::isfinite(h))
        h = 0;
    while (h < 0)
        h += 360.0;
    while (h >= 360.0)
        h -= 360.0;
    return h;
}

// design/CoordGeomQV and G2Data's tilt direction: one step either way.
double oneStepEither(double t)
{
    // At most one step is taken, which covers inputs from -360 up to 720: 539.9 gives 179.9. The
    // site's inputs stay within that range.
    if (t >= 360.0)
        t -= 360.0;
    else if (t < 0.0)
        t += 360.0;
    return t;
}

// totalstation/T2 SplitAngle and T2DialogBar: fmod and one step up.
double fmodUp(double a)
{
    // Like t2Motion without its last step, so -1e-20 ends at 360. Two sites share this copy.
    a = std::fmod(a, 360.0);
    if (a < 0)
        a += 360.0;
    return a;
}


// gnss/dialogs/GPSDlgRefAuto: WrapDegrees, (-180, 180].
double refAutoWrap(double d)
{
    // fmod leaves a value between -360 and 360, from which one step reaches (-180, 180]. 540 gives
    // 180, and -180 is raised to 180.
    d = std::fmod(d, 360.0);
    if (d > 180.0)
        d -= 360.0;
    else if (d <= -180.0)
        d += 360.0;
    return d;
}

// totalstation/T2Scan: readingsApart, the short way round.
double readingsApart(double a, double b)
{
    // After fmod the gap is below a turn, and the shorter way is the smaller of it and its rest:
    // 350 and 10 are 340 apart, or 20.
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

// The course from a velocity in the Porvik, Hemisphere and Pyrlo drivers,
// each with its own degrees-per-radian.
double driverCourse(double north, double east, double degPerRad)
{
    // atan2 takes north first here, so it measures from east and 90 minus it turns that into a
    // bearing: north 3, east 4 gives 90 - 36.87 = 53.13. The result lies between -90 and 270, so
    // one step up is enough.
    double course = 90.0 - std::atan2(north, east) * degPerRad;
    if (course < 0.0)
        course += 360.0;
    if (course >= 360.0)
        course -= 360.0;
    return course;
}

// The sweep ends of T2ScanDlg, T2CfgSearchDlg, NDCDxf arcs and the scan
// spans (end below start: one turn up), and of ShapeExport arcs (an equal
// end too).
double endBelowUp(double end, double start) { return end < start ? end + 360.0 : end; }
double endAtOrBelowUp(double end, double start)
{
    // An end equal to its start becomes a whole circle: 0 and 0 give 360, where endBelowUp gives
    // 0.
    if (end <= start)
        end += 360.0;
    return end;
}

// stakeout/AlignStakeRefLogic: the perpendicular to an azimuth in [0, 360).
double perpendicular(double az)
{
    // An azimuth in [0, 360) gives a sum from 90 to below 450, so one step down is enough: 270 +
    // 90 = 360 becomes 0.
    double p = az + 90.0;
    if (p >= 360.0)
        p -= 360.0;
    return p;
}

} // namespace old

namespace {

// One input for which old and new are meant to differ. For a site of single angles b must be 0,
// because check() looks the row up by both values.
struct Fault
{
    double a, b;
    double now;        // what the replacement gives
    const char* fault; // what was wrong with the old value
};

// One replaced call: the old copy, the new call as its caller makes it, and the inputs for both.
struct Site
{
    const char* name;
    std::function<double(double, double)> before, now;
    // check() passes 0 as b with each of these, and the two sweep sites do read it, as a start of
    // 0.
    std::vector<double> inputs;            // single angles (b unused)...
    std::vector<std::pair<double, double>> pairs; // ...or pairs of directions
    std::vector<Fault> faults;
};

// Angles any wrap of one value must survive.
const std::vector<double> kOne = {0.0,  360.0, -0.0,    359.9999999, -180.0, 180.0, 540.0, 1e9,   kNaN,
                                  90.0, -90.0, -720.5, 720.5,       1e-15,  -1e-20, 1e-300, -1e-300};
// Directions as the callers have them, in [0, 360), including both sides
// of north and the half turn.
const std::vector<std::pair<double, double>> kTwo = {
    {1, 359},   {359, 1},   {10, 350},    {350, 10},   {0, 180},       {180, 0},  {90, 270}, {270, 90},
    {0.00005, 359.99995},   {123.4, 123.4}, {0, 0},    {359.999, 0.001}, {179, 181}, {181, 179}};

// Velocities (north, east) in every quadrant, on the axes, at rest and
// a hair off north either side.
const std::vector<std::pair<double, double>> kVelocities = {
    {1, 0},  {0, 1},  {-1, 0},   {0, -1},    {3, 4},     {-3, 4},     {-3, -4}, {3, -4},       {0, 0},
    {-0.0, 0}, {0, -0.0}, {1e6, -1e-12}, {1e6, 1e-12}, {1, 1e-300}, {1, -1e-300}, {2.5, -0.001}, {kNaN, 1}};

// Runs both functions of a site over its pairs and then its single angles. An input without a
// fault row must give the same value in both; one with a row must give the row's value now and
// something else before.
void check(const Site& s)
{
    // NaN is matched by hand, because == would never find it. Other inputs have to equal the row's
    // numbers exactly.
    auto faultAt = [&](double a, double b) -> const Fault* {
        for (const Fault& f : s.faults)
            if ((f.a == a || (std::isnan(f.a) && std::isnan(a))) && (f.b == b || (std::isnan(f.b) && std::isnan(b))))
                return &f;
        return nullptr;
    };
    std::vector<std::pair<double, double>> all = s.pairs;
    for (double a : s.inputs)
        all.emplace_back(a, 0.0);
    int seen = 0;
    for (const auto& [a, b] : all) {
        const double before = s.before(a, b), now = s.now(a, b);
        if (const Fault* f = faultAt(a, b)) {
            // Counted per input, so listing a faulty input twice fails the final count just as
            // leaving it out does.
            ++seen;
            EXPECT_TRUE(same(now, f->now, 1e-12)) << s.name << " (" << a << ", " << b << "): now " << now;
            // Exact on purpose of the sign bit and last digit: the row fails once the old copy
            // gives the new value.
            EXPECT_TRUE(differs(before, now)) << s.name << " (" << a << ", " << b << ") no longer shows "
                                                  << f->fault;
        } else {
            // Wider than the 1e-12 of the fault rows, since the two ways round differently. The
            // sign of zero is ignored here, which is why the last test checks normang's
            // separately.
            EXPECT_TRUE(same(now, before, 1e-9))
                << s.name << " (" << a << ", " << b << "): before " << before << ", now " << now;
        }
    }
    // Catches a row whose numbers match no input and which would otherwise go unchecked.
    EXPECT_EQ(seen, int(s.faults.size())) << s.name << ": a listed fault is not among the inputs";
}

} // namespace

// Holds the replacements to the old behaviour, so that a change to the module shows which caller
// it would affect.
TEST(Angles, AgreesWithEveryWrapItReplaced)
{
    // The now functions keep the special cases around the module call: where the old code gave
    // NOVALUE, 0 or the input itself for a value that is not finite, so do they. An example of a
    // fault row: the radian circle 6.2831853071796 is slightly more than 2 pi as a double, so the
    // old loop left 2 pi alone, while wrap gives 0. Sites with pairs mostly use kTwo, where 0 from
    // 180 and 90 from 270 are the half turns that start from the smaller angle.
    const std::vector<Site> sites = {
        {"CSurveyUtility::NormalizeAngle degrees", [](double a, double) { return old::surveyUtility(a, 360.0); },
         [](double a, double) { return std::isfinite(a) ? angles::wrap360(a) : NOVALUE; }, kOne, {}, {}},
        {"CSurveyUtility::NormalizeAngle gons", [](double a, double) { return old::surveyUtility(a, 400.0); },
         [](double a, double) { return std::isfinite(a) ? angles::wrap(a, Unit::Gons) : NOVALUE; },
         {0, 400, -200, 200, 450, -1e-20, 1e9, kNaN}, {}, {}},
        {"CSurveyUtility::NormalizeAngle radians",
         [](double a, double) { return old::surveyUtility(a, 6.2831853071796); },
         [](double a, double) { return std::isfinite(a) ? angles::wrap(a, Unit::Radians) : NOVALUE; },
         {0.0, 7.0, -4.0, -1e-20, 2.0 * kPi},
         {},
         {{2.0 * kPi, 0.0, 0.0, "kept a full turn: its circle, 6.2831853071796, was cut above 2 pi"}}},
        {"CSurveyUtility::NormalizeAngleSigned degrees",
         [](double a, double) { return old::surveyUtilitySigned(a, 360.0, 180.0); },
         [](double a, double) { return std::isfinite(a) ? angles::wrap180(a) : NOVALUE; }, kOne, {}, {}},
        {"DrawToolbar wrap360", [](double a, double) { return old::drawToolbar(a); },
         [](double a, double) { return angles::wrap360(a); }, kOne, {}, {}},
        {"T2Motion normalise", [](double a, double) { return old::t2Motion(a); },
         [](double a, double) { return angles::wrap360(a); }, kOne, {}, {}},
        {"T2Motion turn", [](double a, double b) { return old::t2MotionTurn(a, b); },
         [](double a, double b) { return angles::diff(a, b); },
         {},
         kTwo,
         {{0, 180, 180.0, "turned a half turn as -180 from one side, +180 from the other"},
          {90, 270, 180.0, "turned a half turn as -180 from one side, +180 from the other"}}},
        {"StaCalc wrap2Pi, NDCModel arc turn", [](double a, double) { return old::staCalc(a); },
         [](double a, double) { return angles::wrap2Pi(a); },
         {0.0, 1.0, -1.0, 7.0, -7.0, -1e-20, 2.0 * kPi, 1e9, kNaN},
         {},
         {{-1e-20, 0.0, 0.0, "gave a full 2 pi, outside [0, 2 pi)"}}},
        {"MultiBacksightSolver unitCircle", [](double a, double) { return old::backsightCircle(a); },
         [](double a, double) { return angles::wrap360(a); },
         kOne,
         {},
         {{-1e-20, 0.0, 0.0, "gave a correction of 360"}, {-1e-300, 0.0, 0.0, "gave a correction of 360"}}},
        {"MultiBacksightSolver wrapSigned", [](double a, double b) { return old::backsightSigned(a, b); },
         [](double a, double b) { return angles::diff(a, b); },
         {},
         kTwo,
         {{0, 180, 180.0, "gave -180 for a half turn from one side, +180 from the other"},
          {90, 270, 180.0, "gave -180 for a half turn from one side, +180 from the other"}}},
        {"CResection::NormalizeAngle", [](double a, double) { return old::resection(a); },
         [](double a, double) { return std::isfinite(a) ? angles::wrap360(a) : a; }, kOne, {}, {}},
        {"CResection::AngleDifference", [](double a, double b) { return old::resectionDiff(a, b); },
         [](double a, double b) { return angles::diff(a, b); }, {}, kTwo, {}},
        {"normang", [](double a, double) { return old::normang(a); },
         [](double a, double) { return normang(a); }, kOne, {}, {}},
        {"difazm", [](double a, double b) { return old::difazm(a, b); },
         [](double a, double b) { return difazm(a, b); }, {}, kTwo, {}},
        {"OsXml horizontal angle", [](double a, double) { return old::osXml(a); },
         [](double a, double) { return std::isfinite(a) ? angles::wrapSnapped(a, 1e-12) : a; },
         {0.0, 360.0, -0.0, 359.9999999, 360.0 - 1e-13, -180.0, 540.0, 1e9, kNaN, kInf, -1e-15, -1e-20},
         {},
         {{-1e-15, 0.0, 0.0, "wrote a hair below zero as a negative angle"},
          {-1e-20, 0.0, 0.0, "wrote a hair below zero as a negative angle"}}},
        {"Transform rotation", [](double a, double) { return old::transformRotation(a); },
         [](double a, double) { return angles::wrapSnapped(a, 1e-10); }, kOne, {}, {}},
        {"atan2 one step up", [](double a, double) { return old::oneStepUp(a); },
         [](double a, double) { return angles::wrap360(a); },
         {0.0, 179.9, -179.9, -0.0, 180.0, -180.0, -1e-20, -1e-300, kNaN},
         {},
         {{-1e-20, 0.0, 0.0, "gave an azimuth of 360"}, {-1e-300, 0.0, 0.0, "gave an azimuth of 360"}}},
        {"NDC Azimuth", [](double a, double) { return old::ndcAzimuth(a); },
         [](double a, double) { return angles::wrap360(a); },
         {0.0, 179.9, -179.9, -0.0, 180.0, -180.0, -1e-20, -1e-300, kNaN}, {}, {}},
        {"NDC AzimuthDifference", [](double a, double b) { return old::ndcSeparation(a, b); },
         [](double a, double b) { return angles::separation(a, b); }, {}, kTwo, {}},
        {"OffsetToolbar / IsCounterClockwise", [](double a, double b) { return old::stepBothWays(a, b); },
         [](double a, double b) { return angles::diff(a, b); },
         {},
         kTwo,
         {{0, 180, 180.0, "called a half turn -180, so counter-clockwise, from one side only"},
          {90, 270, 180.0, "called a half turn -180, so counter-clockwise, from one side only"}}},
        {"GeomagneticModel annual change", [](double a, double b) { return old::geomagnetic(a, b); },
         [](double a, double b) { return angles::wrap180(a - b); }, {}, kTwo, {}},
        {"StakeBar turn", [](double a, double b) { return old::stakeTurn(a, b); },
         [](double a, double b) { return angles::diff(a, b); },
         {},
         kTwo,
         {{0, 180, 180.0, "showed -180 from one side and +180 from the other"},
          {90, 270, 180.0, "showed -180 from one side and +180 from the other"}}},
        {"AlignmentObjectQV tangent turn", [](double a, double b) { return old::alignmentTurn(a, b); },
         [](double a, double b) { return angles::diff(a, b); },
         {},
         kTwo,
         {{1, 359, 2.0, "turned and reported -358 for a 2 degree turn"},
          {359, 1, -2.0, "turned and reported 358 for a -2 degree turn"},
          {10, 350, 20.0, "turned and reported -340"},
          {350, 10, -20.0, "turned and reported 340"},
          {0, 180, 180.0, "reported -180 from one side, 180 from the other"},
          {90, 270, 180.0, "reported -180 from one side, 180 from the other"},
          {0.00005, 359.99995, 0.0001, "reported -359.9999"},
          {359.999, 0.001, -0.002, "reported 359.998"}}},
        {"G2Data heading", [](double a, double) { return old::g2Heading(a); },
         [](double a, double) { return std::isfinite(a) ? angles::wrap360(a) : 0.0; },
         {0.0, 360.0, -0.0, 359.9999999, -180.0, 540.0, 1e6, kNaN, kInf, -1e-20}, {}, {}},
        {"CoordGeomQV / tilt direction", [](double a, double) { return old::oneStepEither(a); },
         [](double a, double) { return angles::wrap360(a); },
         {0.0, 360.0, -0.0, 359.9999999, -180.0, 180.0, 539.9, -179.9, kNaN},
         {},
         {}},
        {"T2 SplitAngle / T2DialogBar", [](double a, double) { return old::fmodUp(a); },
         [](double a, double) { return angles::wrap360(a); },
         kOne,
         {},
         {{-1e-20, 0.0, 0.0, "gave 360 (SplitAngle's degree carry hid it; T2DialogBar stored it)"},
          {-1e-300, 0.0, 0.0, "gave 360"}}},
        {"T2ScanDlg wrap360 / ShapeExport normalised", [](double a, double) { return old::fmodUp(a); },
         [](double a, double) { return angles::wrap360(a); },
         kOne,
         {},
         {{-1e-20, 0.0, 0.0, "gave 360 (a scan of a whole turn counted, an arc point at 360)"},
          {-1e-300, 0.0, 0.0, "gave 360"}}},
        {"GPSDlgRefAuto WrapDegrees", [](double a, double) { return old::refAutoWrap(a); },
         [](double a, double) { return angles::wrap180(a); }, kOne, {}, {}},
        {"T2Scan readingsApart", [](double a, double b) { return old::readingsApart(a, b); },
         [](double a, double b) { return angles::separation(a, b); }, {}, kTwo, {}},
        {"Porvik course", [](double n, double e) { return old::driverCourse(n, e, 180.0 / kPi); },
         [](double n, double e) { return angles::course(n, e); }, {}, kVelocities, {}},
        {"Hemisphere course", [](double n, double e) { return old::driverCourse(n, e, 57.29577951308232); },
         [](double n, double e) { return angles::course(n, e); }, {}, kVelocities, {}},
        {"Pyrlo course", [](double n, double e) { return old::driverCourse(n, e, 1.0 / 0.017453292519943334); },
         [](double n, double e) { return angles::course(n, e); }, {}, kVelocities, {}},
        {"sweep end below its start", [](double a, double b) { return old::endBelowUp(a, b); },
         [](double a, double b) { return angles::unwrapFrom(a, b); }, kOne, kTwo, {}},
        {"ShapeExport arc end at or below its start", [](double a, double b) { return old::endAtOrBelowUp(a, b); },
         [](double a, double b) { return angles::unwrapPast(a, b); }, kOne, kTwo, {}},
        {"AlignStakeRefLogic perpendicular", [](double a, double) { return old::perpendicular(a); },
         [](double a, double) { return angles::wrap360(a + 90.0); },
         {0.0, -0.0, 90.0, 269.9999999, 270.0, 359.9999999, 180.0, 1e-300},
         {},
         {}},
    };
    for (const Site& s : sites)
        check(s);
}

TEST(Angles, OldWrapFaultsTheModuleDoesNotHave)
{
    // The loops of DrawToolbar and G2Data ran once per turn: a billion
    // degrees took millions of steps, and inf never came back. The module
    // takes the remainder at once.
    EXPECT_EQ(old::drawToolbar(1e9), 280.0) << "slow, but right";
    // Infinity is given to the module alone, because drawToolbar would not return from it.
    EXPECT_TRUE(std::isnan(angles::wrap360(kInf)));
    EXPECT_TRUE(std::isnan(angles::wrap360(-kInf)));
    // normang and its copies gave -0.0 back for -0.0, which prints as "-0".
    EXPECT_TRUE(std::signbit(old::normang(-0.0)));
    // same() treats both zeros as equal, so the sign has to be asked for directly.
    EXPECT_FALSE(std::signbit(normang(-0.0)));
    // difazm went through [0, 360) and lost a small turn's low bits.
    EXPECT_NE(old::difazm(0.0, 1e-10), -1e-10);
    // Exact equality: the small difference must come through without a turn being added and taken
    // off.
    EXPECT_EQ(difazm(0.0, 1e-10), -1e-10);
    // CResection passed inf on as a difference; it is NaN now, as from
    // every other wrap.
    EXPECT_EQ(old::resectionDiff(kInf, 0.0), kInf);
    // Infinity equals itself, so the old result could be compared directly; NaN has to be asked
    // for.
    EXPECT_TRUE(std::isnan(angles::diff(kInf, 0.0)));
}
