#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "tools/StaCalc.h"

namespace {

constexpr double kE0 = 500000.0;
constexpr double kN0 = 4000000.0;
constexpr double kR = 50.0;

Pnt P(double e, double n, double z = NOVALUE) { return Pnt("", e, n, z); }

struct Case
{
    const char* name;
    int kind;   // 0 line, 1 arc by centre
    int rot;    // arcs: 1 clockwise, 2 counter-clockwise
    double d, o;
};

// Line S -> S + (30, 40) or its reverse; quarter circles of radius 50 about
// (kE0, kN0) from due north of the centre, turning either way.
void setUp(const Case& c, StaCalc& calc, bool reverse = false)
{
    if (c.kind == 0) {
        const Pnt a = P(kE0, kN0, 10.0), b = P(kE0 + 30.0, kN0 + 40.0, 20.0);
        ASSERT_EQ(stacalc_initWithPnts(calc, 0, reverse ? b : a, reverse ? a : b), 1);
        return;
    }
    const Pnt s = P(kE0, kN0 + kR), ctr = P(kE0, kN0);
    const Pnt e = c.rot == 1 ? P(kE0 + kR, kN0) : P(kE0 - kR, kN0);
    ASSERT_EQ(stacalc_initWithPnts(calc, 1, s, ctr, &e, c.rot), 1);
}

// The expected point, straight from the figure: along the 3-4-5 direction
// with the right normal (0.8, -0.6); around the circle by angle d / R from
// north, the right side being the inside of a clockwise turn.
void expected(const Case& c, bool reverse, double* e, double* n)
{
    if (c.kind == 0) {
        const double ue = reverse ? -0.6 : 0.6, un = reverse ? -0.8 : 0.8;
        const double se = reverse ? kE0 + 30.0 : kE0, sn = reverse ? kN0 + 40.0 : kN0;
        *e = se + c.d * ue + c.o * un;
        *n = sn + c.d * un - c.o * ue;
        return;
    }
    const double phi = (c.rot == 1 ? 1.0 : -1.0) * c.d / kR;
    const double r = c.rot == 1 ? kR - c.o : kR + c.o;
    *e = kE0 + r * std::sin(phi);
    *n = kN0 + r * std::cos(phi);
}

const Case kCases[] = {
    {"line start, right", 0, 0, 0.0, 3.0},
    {"line middle, left", 0, 0, 25.0, -7.5},
    {"line end, on", 0, 0, 50.0, 0.0},
    {"cw arc quarter way, right (inside)", 1, 1, kR * std::numbers::pi / 8, 4.0},
    {"cw arc middle, left (outside)", 1, 1, kR * std::numbers::pi / 4, -6.0},
    {"cw arc end", 1, 1, kR * std::numbers::pi / 2, 0.0},
    {"ccw arc quarter way, right (outside)", 1, 2, kR * std::numbers::pi / 8, 4.0},
    {"ccw arc middle, left (inside)", 1, 2, kR * std::numbers::pi / 4, -6.0},
    {"ccw arc start", 1, 2, 0.0, 2.5},
};

} // namespace

TEST(StaCalc, PointAtDistanceOffsetAndBackFarFromOrigin)
{
    for (const Case& c : kCases) {
        for (bool reverse : {false, true}) {
            if (reverse && c.kind != 0) {
                continue;
            }
            SCOPED_TRACE(std::string(c.name) + (reverse ? " (reversed)" : ""));
            StaCalc calc;
            setUp(c, calc, reverse);
            double we = 0.0, wn = 0.0;
            expected(c, reverse, &we, &wn);

            Pnt got;
            ASSERT_EQ(stacalc_xy(calc, c.d, c.o, got), 1);
            EXPECT_NEAR(got.X, we, 1e-8);
            EXPECT_NEAR(got.Y, wn, 1e-8);

            double d = -1.0, o = -1.0;
            ASSERT_EQ(stacalc_staoff(calc, we, wn, &d, &o), 1);
            EXPECT_NEAR(d, c.d, 1e-8);
            EXPECT_NEAR(o, c.o, 1e-8);

            // point -> (distance, offset) -> point
            Pnt back;
            ASSERT_EQ(stacalc_xy(calc, d, o, back), 1);
            EXPECT_NEAR(back.X, we, 1e-8);
            EXPECT_NEAR(back.Y, wn, 1e-8);
        }
    }
}

TEST(StaCalc, LengthsRadiusAndElevation)
{
    StaCalc line, arc, three;
    ASSERT_EQ(stacalc_initWithPnts(line, 0, P(kE0, kN0, 10.0), P(kE0 + 30.0, kN0 + 40.0, 20.0)), 1);
    EXPECT_DOUBLE_EQ(stacalc_getTotallen(line), 50.0);
    EXPECT_EQ(stacalc_getArclen(line), 0.0);
    Pnt mid;
    ASSERT_EQ(stacalc_xy(line, 25.0, 0.0, mid), 1);
    EXPECT_NEAR(mid.Z, 15.0, 1e-12);

    const Pnt e = P(kE0 + kR, kN0);
    ASSERT_EQ(stacalc_initWithPnts(arc, 1, P(kE0, kN0 + kR), P(kE0, kN0), &e, 1), 1);
    EXPECT_NEAR(stacalc_getArclen(arc), kR * std::numbers::pi / 2, 1e-9);
    EXPECT_NEAR(stacalc_getRadius(arc), kR, 1e-9);

    // Through three points: the middle of the same quarter circle, either way round.
    const double h = kR * std::sqrt(0.5);
    const Pnt m = P(kE0 + h, kN0 + h);
    ASSERT_EQ(stacalc_initWithPnts(three, 2, P(kE0, kN0 + kR), m, &e), 1);
    EXPECT_NEAR(stacalc_getArclen(three), kR * std::numbers::pi / 2, 1e-9);
    EXPECT_EQ(three.clockwise, 1);
    const Pnt s = P(kE0, kN0 + kR);
    ASSERT_EQ(stacalc_initWithPnts(three, 2, e, m, &s), 1);
    EXPECT_EQ(three.clockwise, 0);
    EXPECT_NEAR(stacalc_getRadius(three), kR, 1e-9);
}

TEST(StaCalc, RefusesDegenerateInput)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Pnt a = P(kE0, kN0), b = P(kE0 + 10.0, kN0);
    const Pnt onLine = P(kE0 + 20.0, kN0);
    StaCalc c;
    EXPECT_EQ(stacalc_initWithPnts(c, 0, a, a), 0) << "zero-length line";
    EXPECT_EQ(stacalc_initWithPnts(c, 0, a, Pnt()), 0) << "missing end";
    EXPECT_EQ(stacalc_initWithPnts(c, 1, a, a, &b, 1), 0) << "start on the centre";
    EXPECT_EQ(stacalc_initWithPnts(c, 1, b, a, &b, 1), 0) << "no sweep";
    EXPECT_EQ(stacalc_initWithPnts(c, 1, b, a, &onLine, 3), 0) << "no rotation";
    EXPECT_EQ(stacalc_initWithPnts(c, 2, a, b, &onLine), 0) << "collinear";
    EXPECT_EQ(stacalc_initWithPnts(c, 2, a, b, nullptr), 0) << "no third point";
    EXPECT_EQ(stacalc_initWithPnts(c, 7, a, b, &onLine), 0) << "unknown kind";

    // An unset calculator answers nothing, and leaves outputs alone.
    Pnt out = P(1.0, 2.0);
    double d = 7.0;
    EXPECT_EQ(stacalc_xy(c, 1.0, 0.0, out), 0);
    EXPECT_EQ(out.X, 1.0);
    EXPECT_EQ(stacalc_staoff(c, kE0, kN0, &d, nullptr), 0);
    EXPECT_EQ(d, 7.0);

    ASSERT_EQ(stacalc_initWithPnts(c, 0, a, b), 1);
    EXPECT_EQ(stacalc_xy(c, nan, 0.0, out), 0);
    EXPECT_EQ(stacalc_staoff(c, nan, kN0, &d, nullptr), 0);
    EXPECT_EQ(stacalc_lineXYZ(a, a, 1.0, 0.0, out), 0);

    Pnt centre = P(1.0, 1.0);
    EXPECT_EQ(duz3ptc_calc3PntCurve(0, a, b, onLine, centre), 0);
    EXPECT_EQ(duz3ptc_calc3PntCurve(0, a, b, a, centre), 0);
    EXPECT_EQ(duz3ptc_calc3PntCurve(1, a, b, P(kE0, kN0 + 10.0), centre), 0);
    EXPECT_EQ(centre.X, 1.0);
    ASSERT_EQ(duz3ptc_calc3PntCurve(0, a, b, P(kE0, kN0 + 10.0), centre), 1);
    EXPECT_NEAR(centre.X, kE0 + 5.0, 1e-9);
    EXPECT_NEAR(centre.Y, kN0 + 5.0, 1e-9);
}

TEST(StaCalc, EndsAndCorners)
{
    // An L: north 10 then east 10, corner at (0, 10).
    const Pnt a = P(kE0, kN0), corner = P(kE0, kN0 + 10.0), b = P(kE0 + 10.0, kN0 + 10.0);
    StaCalc first;
    ASSERT_EQ(stacalc_initWithPnts(first, 0, a, corner), 1);
    double d = 0.0, o = 0.0;
    // Beyond the end with no next segment: not on the line.
    EXPECT_EQ(stacalc_staoff(first, kE0 - 2.0, kN0 + 12.0, &d, &o), 0);
    EXPECT_EQ(stacalc_staoff(first, kE0, kN0 - 0.01, &d, &o), 0);

    stacalc_initPrevNext(first, nullptr, &b);
    // Outside the corner (north-west of it): owned by the line ending there,
    // offset the distance to the corner, on the left.
    ASSERT_EQ(stacalc_staoff(first, kE0 - 3.0, kN0 + 14.0, &d, &o), 1);
    EXPECT_NEAR(d, 10.0, 1e-12);
    EXPECT_NEAR(o, -5.0, 1e-12);
    // Beyond the end but within the next line's reach: left to it.
    EXPECT_EQ(stacalc_staoff(first, kE0 + 3.0, kN0 + 14.0, &d, &o), 0);
}

TEST(StaCalc, SamePoints)
{
    struct SP { const char* name; Pnt a, b; int want; };
    const SP cases[] = {
        {"equal", P(kE0, kN0), P(kE0, kN0), 1},
        {"within 0.00001", P(kE0, kN0), P(kE0 + 0.000009, kN0 - 0.000009), 1},
        {"apart in easting", P(kE0, kN0), P(kE0 + 0.00002, kN0), 0},
        {"apart in northing", P(kE0, kN0), P(kE0, kN0 + 0.00002), 0},
        {"no position", P(kE0, kN0), Pnt(), 0},
    };
    for (const SP& c : cases) {
        EXPECT_EQ(cogoCalc_samePnts(c.a, c.b), c.want) << c.name;
    }
}

// Arcs about a centre chosen by the long-way flag: which way they turn, how
// far, and where their end station lies; a half circle (within 0.001
// degrees) turns clockwise the short way.
TEST(StaCalc, ArcByCentreTheShortOrTheLongWay)
{
    struct Row
    {
        const char* name;
        double endAz;  // of the end from the centre; the start is due north
        int longWay;
        int dir;       // 1 clockwise, -1 counter-clockwise
        double sweep;  // degrees
    } rows[] = {
        {"short clockwise", 90.0, 0, 1, 90.0},
        {"long counter-clockwise", 90.0, 1, -1, 270.0},
        {"short counter-clockwise", 270.0, 0, -1, 90.0},
        {"long clockwise", 270.0, 1, 1, 270.0},
        {"half circle short", 180.0, 0, 1, 180.0},
        {"half circle long", 180.0, 1, -1, 180.0},
        {"a hair past a half circle, short", 180.0005, 0, 1, 180.0005},
        {"a hair before a half circle, long", 179.9995, 1, -1, 180.0005},
        {"clearly past a half circle, short", 180.01, 0, -1, 179.99},
    };
    const Pnt s = P(kE0, kN0 + kR), centre = P(kE0, kN0);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const double a = r.endAz * std::numbers::pi / 180.0;
        const Pnt e = P(kE0 + kR * std::sin(a), kN0 + kR * std::cos(a));
        StaCalc c;
        ASSERT_EQ(stacalc_initArcByCentre(c, s, centre, e, r.longWay), 1);
        EXPECT_EQ(stacalc_getDir(c), r.dir);
        const double length = kR * r.sweep * std::numbers::pi / 180.0;
        EXPECT_NEAR(stacalc_endStation(c), length, 1e-7);
        Pnt end;
        ASSERT_EQ(stacalc_xy(c, stacalc_endStation(c), 0.0, end), 1);
        EXPECT_NEAR(end.X, e.X, 1e-8);
        EXPECT_NEAR(end.Y, e.Y, 1e-8);
    }
    StaCalc c, line;
    EXPECT_EQ(stacalc_initArcByCentre(c, centre, centre, s, 0), 0) << "no radius";
    EXPECT_EQ(stacalc_getDir(c), 0);
    EXPECT_EQ(stacalc_endStation(c), 0.0);
    ASSERT_EQ(stacalc_initWithPnts(line, 0, centre, s), 1);
    EXPECT_EQ(stacalc_getDir(line), 0);
    EXPECT_DOUBLE_EQ(stacalc_endStation(line), kR);
}

// The arc through three points: centre, radius, turning and length, and
// nothing for points on one line.
TEST(StaCalc, CurveInfoThroughThreePoints)
{
    const double h = kR * std::sqrt(0.5);
    const Pnt s = P(kE0, kN0 + kR, 4.0), e = P(kE0 + kR, kN0, 4.0);
    struct Row
    {
        const char* name;
        Pnt m;
        int dir;
        double sweep;
    } rows[] = {
        {"quarter clockwise", P(kE0 + h, kN0 + h), 1, 90.0},
        {"three quarters counter-clockwise", P(kE0 - h, kN0 - h), -1, 270.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Pnt centre;
        double radius = 0.0, length = 0.0;
        int dir = 0;
        ASSERT_EQ(c3ptc_getCurveInfo(s, r.m, e, &centre, &radius, &dir, &length), 1);
        EXPECT_NEAR(centre.X, kE0, 1e-8);
        EXPECT_NEAR(centre.Y, kN0, 1e-8);
        EXPECT_EQ(centre.Z, NOVALUE);
        EXPECT_NEAR(radius, kR, 1e-8);
        EXPECT_EQ(dir, r.dir);
        EXPECT_NEAR(length, kR * r.sweep * std::numbers::pi / 180.0, 1e-7);
    }
    int dir = 5;
    EXPECT_EQ(c3ptc_getCurveInfo(s, P(kE0 + 1, kN0 + kR), P(kE0 + 2, kN0 + kR), nullptr, nullptr, &dir, nullptr), 0);
    EXPECT_EQ(dir, 5);
}
