#include "SurfaceTestUtil.h"

#include <cmath>

using namespace surftest;

namespace {

class SurfaceVolume : public EngineTest
{
};

struct Expect
{
    double cut, fill, area;
};

void expectVolume(const double r[5], const Expect& e, double tol = 1e-6)
{
    EXPECT_NEAR(r[0], e.cut, tol);
    EXPECT_NEAR(r[1], e.fill, tol);
    EXPECT_NEAR(r[2], e.cut - e.fill, tol);
    EXPECT_NEAR(r[3], (e.cut - e.fill) / e.area, tol);
    EXPECT_NEAR(r[4], e.area, tol);
}

// Square base 10 x 10 at elevation 0, apex 6 high over its centre.
void buildPyramid(const char* name)
{
    ASSERT_EQ(build(name, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, 5, 6}}), 1);
}

} // namespace

TEST_F(SurfaceVolume, PlaneAgainstPlane)
{
    // Survey-sized coordinates: the result must not suffer from them.
    const double X = 600000, Y = 5200000;
    struct Case
    {
        const char* what;
        double bx0; // start of the second surface in x
        double (*second)(double, double);
        Expect want;
    };
    const Case cases[] = {
        // d = first - second = 2 everywhere
        {"parallel, first above", 0, [](double x, double y) { return 8 + 0.1 * (x - 600000) + 0.2 * (y - 5200000); },
         {200, 0, 100}},
        // d = x - 5: half cut, half fill
        {"crossing", 0,
         [](double x, double y) { return 10 + 0.1 * (x - 600000) + 0.2 * (y - 5200000) - (x - 600000 - 5); },
         {125, 125, 100}},
        // second surface only over 5..15: overlap 5..10, d = 5 - x < 0
        {"partial overlap", 5,
         [](double x, double y) { return 10 + 0.1 * (x - 600000) + 0.2 * (y - 5200000) + (x - 600000 - 5); },
         {0, 125, 50}},
    };
    auto first = [&](double x, double y) { return 10 + 0.1 * (x - X) + 0.2 * (y - Y); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(build("A", randomPoints(40, X, Y, X + 10, Y + 10, first, 11)), 1);
        ASSERT_EQ(build("B", randomPoints(40, X + c.bx0, Y, X + c.bx0 + 10, Y + 10, c.second, 12)), 1);
        double r[5];
        ASSERT_EQ(twVolSurface("A", "B", 0, r), 1);
        expectVolume(r, c.want);
        // Swapping the surfaces swaps cut and fill.
        ASSERT_EQ(twVolSurface("B", "A", 0, r), 1);
        expectVolume(r, {c.want.fill, c.want.cut, c.want.area});
    }
}

TEST_F(SurfaceVolume, PyramidAgainstElevations)
{
    buildPyramid("P");
    struct Case
    {
        double elevation;
        Expect want;
    };
    const Case cases[] = {
        {0, {200, 0, 100}},   // a third of base times height
        {3, {25, 125, 100}},  // the top half above, the rest filled up to 3
        {6, {0, 400, 100}},   // everything below the apex
        {-2, {400, 0, 100}},  // pyramid plus a 2 m slab
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elevation);
        double r[5];
        ASSERT_EQ(twVolSurface("P", "", c.elevation, r), 1);
        expectVolume(r, c.want);
        ASSERT_EQ(twVolSurface("P", nullptr, c.elevation, r), 1);
        expectVolume(r, c.want);
    }
}

TEST_F(SurfaceVolume, InsideAPolygon)
{
    ASSERT_EQ(build("Z", gridPoints(0, 0, 10, 10, 2, [](double x, double y) { return x + 2 * y; })), 1);
    ASSERT_EQ(build("Flat", gridPoints(-1, -1, 11, 11, 3, [](double, double) { return 10.0; })), 1);
    struct Case
    {
        const char* what;
        std::vector<std::pair<double, double>> ring; // easting, northing
        const char* second;
        double elevation;
        Expect want;
    };
    const std::vector<std::pair<double, double>> lshape = {{1, 1}, {9, 1}, {9, 3}, {3, 3}, {3, 9}, {1, 9}};
    std::vector<std::pair<double, double>> lshapeCw(lshape.rbegin(), lshape.rend());
    std::vector<std::pair<double, double>> closed = lshape;
    closed.push_back(lshape.front());
    const Case cases[] = {
        // integral of x + 2y over the triangle: area 18, centroid (2, 2)
        {"triangle", {{0, 0}, {6, 0}, {0, 6}}, "", 0, {108, 0, 18}},
        // concave: integral 312 over area 28; against 10 the net is 312 - 280
        {"L shape", lshape, "", 0, {312, 0, 28}},
        {"L shape clockwise", lshapeCw, "", 0, {312, 0, 28}},
        {"L shape closed", closed, "", 0, {312, 0, 28}},
        // Split along x + 2y = 10 inside the L: cut 31/3 + 48 + 13/6, fill 16 + 31/3 + 13/6
        {"L shape against a flat surface", lshape, "Flat", 0, {60.5, 28.5, 28}},
        {"L shape against an elevation", lshape, "", 10, {60.5, 28.5, 28}},
        {"outside the surface", {{20, 20}, {30, 20}, {30, 30}}, "", 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(twVolAreaStart("Z", c.second, c.elevation), 1);
        twVolAreaResetVertexList();
        for (const auto& [e, n] : c.ring)
            twVolAreaAddVertex(n, e, 0);
        double r[5] = {};
        const int ok = twVolAreaEnd(r);
        if (c.want.area == 0) {
            EXPECT_EQ(ok, 0);
            continue;
        }
        ASSERT_EQ(ok, 1);
        expectVolume(r, c.want);
    }
}

TEST_F(SurfaceVolume, CutAndFillOfAPlaneAgainstAnElevationInsideASquare)
{
    // z = x over [0,10]^2, elevation 4, square [2,6]x[0,4]: d = x - 4,
    // cut = 4 * int_4^6 (x-4) = 8, fill = 4 * int_2^4 (4-x) = 8.
    ASSERT_EQ(build("Z", gridPoints(0, 0, 10, 10, 1, [](double x, double) { return x; })), 1);
    twVolAreaStart("Z", "", 4);
    for (auto [e, n] : std::vector<std::pair<double, double>>{{2, 0}, {6, 0}, {6, 4}, {2, 4}})
        twVolAreaAddVertex(n, e, 0);
    double r[5];
    ASSERT_EQ(twVolAreaEnd(r), 1);
    expectVolume(r, {8, 8, 16});
}

TEST_F(SurfaceVolume, RefusedRequests)
{
    buildPyramid("P");
    double r[5];
    EXPECT_EQ(twVolSurface("missing", "", 0, r), 0);
    EXPECT_EQ(twVolSurface("P", "missing", 0, r), 0);
    ASSERT_EQ(build("Far", {{100, 100, 0}, {110, 100, 0}, {100, 110, 0}}), 1);
    EXPECT_EQ(twVolSurface("P", "Far", 0, r), 0); // nothing overlaps

    // Two vertices do not make an area; a closing vertex does not count.
    twVolAreaStart("P", "", 0);
    twVolAreaAddVertex(0, 0, 0);
    twVolAreaAddVertex(0, 5, 0);
    EXPECT_EQ(twVolAreaEnd(r), 0);
    twVolAreaStart("P", "", 0);
    twVolAreaAddVertex(0, 0, 0);
    twVolAreaAddVertex(0, 5, 0);
    twVolAreaAddVertex(0, 0, 0);
    EXPECT_EQ(twVolAreaEnd(r), 0);
    // Exactly three is computed.
    twVolAreaStart("P", "", 0);
    twVolAreaAddVertex(0, 0, 0);
    twVolAreaAddVertex(0, 10, 0);
    twVolAreaAddVertex(10, 10, 0);
    ASSERT_EQ(twVolAreaEnd(r), 1);
    EXPECT_NEAR(r[4], 50, 1e-9);
    EXPECT_NEAR(r[0], 100, 1e-9);
    EXPECT_EQ(twVolAreaEnd(r), 0); // the area is used up
}

TEST_F(SurfaceVolume, OwnFacesLimitTheSurface)
{
    buildPyramid("P"); // points 0-3 the base, 4 the apex: four faces of 50
    double r[5];
    // Two faces of the triangulation and one it lacks (the base's diagonal
    // half, which the apex divides).
    EXPECT_EQ(twSetSurfaceFaces("P", {0, 1, 4, 4, 3, 2, 0, 2, 3}), 2);
    ASSERT_EQ(twVolSurface("P", "", 0.0, r), 1);
    expectVolume(r, {100, 0, 50});
    double z;
    EXPECT_EQ(twGetZ("P", 1, 5, &z), 0); // the left-out face over the west side
    EXPECT_EQ(twGetZ("P", 5, 1, &z), 1);

    // No face found, or none given: the whole triangulation again.
    for (const std::vector<int>& corners : {std::vector<int>{0, 2, 3}, std::vector<int>{}}) {
        EXPECT_EQ(twSetSurfaceFaces("P", corners), 0);
        ASSERT_EQ(twVolSurface("P", "", 0.0, r), 1);
        expectVolume(r, {200, 0, 100});
    }
    // A new point list forgets the faces.
    twSetSurfaceFaces("P", {0, 1, 4});
    buildPyramid("P");
    ASSERT_EQ(twVolSurface("P", "", 0.0, r), 1);
    expectVolume(r, {200, 0, 100});
    EXPECT_EQ(twSetSurfaceFaces("none", {0, 1, 2}), 0);
}
