#include <gtest/gtest.h>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tools/CogoArea.h"

namespace {

constexpr double kE0 = 500000.0;
constexpr double kN0 = 4000000.0;
constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;

Pnt P(double e, double n) { return Pnt("", kE0 + e, kN0 + n, NOVALUE); }
Pnt onCircle(const Pnt& c, double azDeg, double r)
{
    return Pnt("", c.X + r * std::sin(azDeg * kDeg), c.Y + r * std::cos(azDeg * kDeg), NOVALUE);
}

// Circular segment cut off by a chord, for a central angle in radians.
double segment(double r, double theta) { return r * r / 2.0 * (theta - std::sin(theta)); }

struct Result
{
    double area = -1.0, perimeter = -1.0;
    int turning = 9;
};

Result close(const CogoArea& a)
{
    Result r;
    EXPECT_EQ(a.closeArea(&r.area, &r.perimeter, &r.turning), 1);
    return r;
}

} // namespace

// Straight boundaries against CGAL's exact polygon area, walked both ways
// round, with and without coming back to the first point.
TEST(CogoArea, StraightBoundariesMatchCgal)
{
    struct Shape
    {
        const char* name;
        std::vector<std::pair<double, double>> corners; // east, north offsets
    };
    const Shape shapes[] = {
        {"triangle", {{0, 0}, {40, 0}, {10, 30}}},
        {"rotated rectangle", {{0, 0}, {30, 40}, {-10.4, 67.8}, {-40.4, 27.8}}},
        {"concave L", {{0, 0}, {60, 0}, {60, 15}, {15, 15}, {15, 50}, {0, 50}}},
        {"star", {{0, 50}, {11.2, 15.4}, {47.6, 15.5}, {18.2, -5.9}, {29.4, -40.5},
                  {0, -19.1}, {-29.4, -40.5}, {-18.2, -5.9}, {-47.6, 15.5}, {-11.2, 15.4}}},
        {"long thin parcel", {{0, 0}, {1000.123, 0.456}, {1000.789, 5.321}, {0.25, 4.75}}},
    };
    for (const Shape& s : shapes) {
        CGAL::Polygon_2<Kernel> poly;
        double perimeter = 0.0;
        for (size_t i = 0; i < s.corners.size(); ++i) {
            const auto& a = s.corners[i];
            const auto& b = s.corners[(i + 1) % s.corners.size()];
            poly.push_back(Kernel::Point_2(kE0 + a.first, kN0 + a.second));
            perimeter += std::hypot(b.first - a.first, b.second - a.second);
        }
        const double expected = std::fabs(CGAL::to_double(poly.area()));
        const int expectedTurning = poly.orientation() == CGAL::CLOCKWISE ? 1 : -1;

        for (bool reversed : {false, true}) {
            for (bool closeExplicitly : {false, true}) {
                SCOPED_TRACE(testing::Message() << s.name << (reversed ? ", reversed" : "")
                                                << (closeExplicitly ? ", closed" : ""));
                std::vector<Pnt> pts;
                for (const auto& c : s.corners) {
                    pts.push_back(P(c.first, c.second));
                }
                if (reversed) {
                    std::reverse(pts.begin(), pts.end());
                }
                CogoArea area;
                ASSERT_EQ(area.init(pts[0]), 1);
                for (size_t i = 1; i < pts.size(); ++i) {
                    area.addLine(pts[i]);
                }
                if (closeExplicitly) {
                    area.addLine(pts[0]);
                }
                const Result r = close(area);
                EXPECT_NEAR(r.area, expected, 1e-6);
                EXPECT_NEAR(r.perimeter, perimeter, 1e-7);
                EXPECT_EQ(r.turning, reversed ? -expectedTurning : expectedTurning);
            }
        }
    }
}

// One arc closed by its chord, so that the area is exactly the circular
// segment: R^2/2 (theta - sin theta) with theta the arc actually walked.
TEST(CogoArea, ArcAgainstCircularSegment)
{
    const double R = 25.0;
    const Pnt c = P(3.0, -4.0);
    struct Case
    {
        const char* name;
        double azS, azE; // from the centre
        int longWay;
        double theta;    // degrees walked
    };
    const Case cases[] = {
        {"short way, clockwise", 10.0, 100.0, 0, 90.0},
        {"short way, counter-clockwise", 100.0, 10.0, 0, 90.0},
        {"long way of the same ends", 10.0, 100.0, 1, 270.0},
        {"long way back", 100.0, 10.0, 1, 270.0},
        {"short way across north", 300.0, 40.0, 0, 100.0},
        {"nearly a circle", 0.0, 1.0, 1, 359.0},
        {"half circle short", 45.0, 225.0, 0, 180.0},
        {"half circle long", 45.0, 225.0, 1, 180.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Pnt s = onCircle(c, k.azS, R), e = onCircle(c, k.azE, R);
        CogoArea area;
        ASSERT_EQ(area.init(s), 1);
        EXPECT_EQ(area.addArc(c, e, k.longWay), 1);
        EXPECT_EQ(area.addLine(s), 1);
        const Result r = close(area);
        const double chord = 2.0 * R * std::sin(k.theta / 2.0 * kDeg);
        EXPECT_NEAR(r.area, segment(R, k.theta * kDeg), 1e-6);
        EXPECT_NEAR(r.perimeter, R * k.theta * kDeg + chord, 1e-7);
    }
}

// Arcs in a boundary: a square whose east side bulges out or bows in, by
// the short or the long arc, as a centre arc and as a three-point arc.
TEST(CogoArea, ArcsAddOrTakeAwayTheirSegment)
{
    // Square 0..40 walked clockwise (north up): (0,0) -> (0,40) -> (40,40) -> (40,0).
    const double side = 40.0;
    const double r = 25.0;                    // arcs on the east side, chord 40
    const double half = std::asin(20.0 / r);  // half the short central angle
    const double seg = segment(r, 2.0 * half);
    const double big = kPi * r * r - seg;      // the long way's segment
    const double sagitta = r - r * std::cos(half);
    const double arcShort = r * 2.0 * half, arcLong = r * (2.0 * kPi - 2.0 * half);

    const Pnt a = P(0, 0), b = P(0, side), c = P(side, side), d = P(side, 0);
    // Centres of the east side's chord: west of it (arc bulges east) or east.
    const double off = r * std::cos(half);
    const Pnt west = P(side - off, side / 2), east = P(side + off, side / 2);

    struct Case
    {
        const char* name;
        int kind;    // 0 centre arc, 1 three-point arc
        Pnt centre;  // kind 0
        int longWay; // kind 0
        Pnt middle;  // kind 1
        double area, arcLength;
    };
    const Case cases[] = {
        {"short arc bulging out", 0, west, 0, {}, side * side + seg, arcShort},
        {"short arc bowing in", 0, east, 0, {}, side * side - seg, arcShort},
        {"long arc about the outer centre", 0, east, 1, {}, side * side + big, arcLong},
        {"three points, out", 1, {}, 0, P(side + sagitta, side / 2), side * side + seg, arcShort},
        {"three points, in", 1, {}, 0, P(side - sagitta, side / 2), side * side - seg, arcShort},
        {"three points, the long way out", 1, {}, 0, P(side + off + r, side / 2), side * side + big, arcLong},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CogoArea area;
        ASSERT_EQ(area.init(a), 1);
        area.addLine(b);
        area.addLine(c);
        const int ok = k.kind == 0 ? area.addArc(k.centre, d, k.longWay) : area.add3ptArc(k.middle, d);
        EXPECT_EQ(ok, 1);
        area.addLine(a);
        const Result res = close(area);
        EXPECT_NEAR(res.area, std::fabs(k.area), 1e-6);
        EXPECT_NEAR(res.perimeter, 3.0 * side + k.arcLength, 1e-7);
    }
}

TEST(CogoArea, CircleOfTwoHalfArcs)
{
    const double R = 12.5;
    // Diameters at several turns, and halves a hair (within 0.001 degrees)
    // either side of 180 degrees, which still close the circle.
    const std::pair<double, double> halves[] = {{0.0, 180.0}, {30.0, 180.0}, {123.456, 180.0},
                                                {45.0, 180.0005}, {45.0, 179.9995}};
    for (const auto& [az, sweep] : halves) {
        SCOPED_TRACE(testing::Message() << az << " " << sweep);
        const Pnt c = P(7.0, 9.0);
        const Pnt s = onCircle(c, az, R), e = onCircle(c, az + sweep, R);
        for (int flag : {0, 1}) {
            CogoArea area;
            ASSERT_EQ(area.init(s), 1);
            area.addArc(c, e, flag);
            EXPECT_EQ(area.addArc(c, s, flag), 1);
            const Result r = close(area);
            EXPECT_NEAR(r.area, kPi * R * R, 1e-6) << "flag " << flag;
            EXPECT_NEAR(r.perimeter, 2.0 * kPi * R, 1e-7) << "flag " << flag;
            EXPECT_EQ(r.turning, flag == 0 ? 1 : -1) << "flag " << flag;
        }
    }
    // Two three-point halves.
    const Pnt c = P(0, 0);
    CogoArea area;
    ASSERT_EQ(area.init(onCircle(c, 0.0, R)), 1);
    area.add3ptArc(onCircle(c, 90.0, R), onCircle(c, 180.0, R));
    area.add3ptArc(onCircle(c, 270.0, R), onCircle(c, 0.0, R));
    EXPECT_NEAR(close(area).area, kPi * R * R, 1e-6);
}

TEST(CogoArea, FailedStepsChangeNothing)
{
    const Pnt a = P(0, 0), b = P(30, 0), c = P(30, 20);
    CogoArea area;
    EXPECT_EQ(area.addLine(b), 0) << "not started";
    EXPECT_EQ(area.closeArea(nullptr, nullptr), 0);
    EXPECT_EQ(area.init(Pnt()), 0);
    EXPECT_EQ(area.addLine(b), 0) << "a start without a position starts nothing";

    ASSERT_EQ(area.init(a), 1);
    EXPECT_EQ(area.addLine(b), 0) << "one side encloses nothing";
    EXPECT_EQ(area.addLine(P(60, 0)), 0) << "points on one line enclose nothing";
    EXPECT_EQ(area.addLine(b), 0);
    EXPECT_EQ(area.addLine(c), 1);
    const Result before = close(area);

    Pnt noValue = b;
    noValue.Y = NOVALUE;
    struct Bad
    {
        const char* name;
        int (*step)(CogoArea&, const Pnt&, const Pnt&);
        Pnt p1, p2;
    };
    const Bad bad[] = {
        {"line to no value", [](CogoArea& x, const Pnt& p, const Pnt&) { return x.addLine(p); }, noValue, {}},
        {"arc about the current point",
         [](CogoArea& x, const Pnt& p, const Pnt& q) { return x.addArc(p, q, 0); }, c, a},
        {"arc back to the current point",
         [](CogoArea& x, const Pnt& p, const Pnt& q) { return x.addArc(p, q, 1); }, a, c},
        {"arc with a centre of no value",
         [](CogoArea& x, const Pnt& p, const Pnt& q) { return x.addArc(p, q, 0); }, noValue, a},
        {"three points on one line",
         [](CogoArea& x, const Pnt& p, const Pnt& q) { return x.add3ptArc(p, q); }, P(30, 40), P(30, 60)},
        {"three-point arc back to the current point",
         [](CogoArea& x, const Pnt& p, const Pnt& q) { return x.add3ptArc(p, q); }, P(40, 30), c},
    };
    for (const Bad& k : bad) {
        EXPECT_EQ(k.step(area, k.p1, k.p2), 0) << k.name;
        const Result now = close(area);
        EXPECT_EQ(now.area, before.area) << k.name;
        EXPECT_EQ(now.perimeter, before.perimeter) << k.name;
    }
    EXPECT_NEAR(before.area, 300.0, 1e-9);

    // Sides so long that the sums would overflow are refused, so that no
    // infinite area comes out.
    CogoArea huge;
    ASSERT_EQ(huge.init(Pnt("", 0.0, 0.0, NOVALUE)), 1);
    huge.addLine(Pnt("", 1e200, 0.0, NOVALUE));
    EXPECT_EQ(huge.addLine(Pnt("", 0.0, 1e200, NOVALUE)), 0);
    const Result big = close(huge);
    EXPECT_TRUE(std::isfinite(big.area) && std::isfinite(big.perimeter));
    EXPECT_NEAR(before.perimeter, 60.0 + 30.0 + 20.0 + std::hypot(30.0, 20.0), 1e-9);
}

// The program-wide accumulator is the same object across calls.
TEST(CogoArea, FreeFunctionsShareOneRunningArea)
{
    ASSERT_EQ(cogoArea_init(P(0, 0)), 1);
    EXPECT_EQ(cogoArea_addLine(P(10, 0)), 0);
    EXPECT_EQ(cogoArea_addArc(P(10, 5), P(10, 10), 1), 1);
    EXPECT_EQ(cogoArea_add3ptArc(P(5, 15), P(0, 10)), 1);
    double area = 0.0, perimeter = 0.0;
    ASSERT_EQ(cogoArea_closeArea(&area, &perimeter), 1);
    // Square 10 x 10 walked counter-clockwise, a half disc of radius 5
    // bulging east (the long way of a half circle is counter-clockwise) and
    // one bulging north through (5, 15).
    EXPECT_NEAR(area, 100.0 + kPi * 25.0, 1e-9);
    EXPECT_NEAR(perimeter, 10.0 + 10.0 + 2.0 * kPi * 5.0, 1e-9);
    // A new init starts over.
    ASSERT_EQ(cogoArea_init(P(0, 0)), 1);
    ASSERT_EQ(cogoArea_closeArea(&area, &perimeter), 1);
    EXPECT_EQ(area, 0.0);
    EXPECT_EQ(perimeter, 0.0);
}
