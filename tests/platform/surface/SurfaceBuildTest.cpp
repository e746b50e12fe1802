/*
 * Builds small surfaces through the engine's tw functions and compares what the engine answers
 * with values worked out by hand or by brute force. The engine is addressed by surface name, and
 * its settings are shared state: a test changes the side limit, grid size or lowest elevation and
 * then asks again. Calls without a name, such as twGetPoints, twGetPointsCurrentSurface and
 * twGetFaceColorList, come after a twTinNew that picks the surface. Most expected numbers follow
 * from planes, where interpolation inside a triangle has an exact answer.
 */
#include "SurfaceTestUtil.h"

#include <cmath>
#include <map>

using namespace surftest;

namespace {

class SurfaceBuild : public EngineTest
{
};

// A curved ground, so that neighbouring triangles lie in different planes and an elevation taken
// from the wrong triangle shows up as a difference.
double wavy(double x, double y)
{
    return 50.0 + 3.0 * std::sin(x / 7.0) + 2.0 * std::cos(y / 5.0) + 0.01 * x * y;
}

// Brute force: the shell triangle that holds (x, y), and the elevation of its plane there.
bool shellZ(const char* name, double x, double y, double& z)
{
    // twGetPoints takes no name, so the surface must be made current first.
    twTinNew(name);
    int n = 0, len = 0;
    const TwPoint* p = nullptr;
    const int* f = nullptr;
    twGetPoints(&n, &p, &len, &f);
    // Each triangle takes four entries in the list: f[i] is passed over and the next three are
    // indices into p. The bound i + 3 < len keeps the last corner inside the list.
    for (int i = 0; i + 3 < len; i += 4) {
        const TwPoint &a = p[f[i + 1]], &b = p[f[i + 2]], &c = p[f[i + 3]];
        // d is twice the signed area of the triangle. The weights are areas divided by it, so
        // their signs come out the same for clockwise and anticlockwise corners.
        const double d = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        const double l1 = ((b.x - x) * (c.y - y) - (c.x - x) * (b.y - y)) / d;
        const double l2 = ((c.x - x) * (a.y - y) - (a.x - x) * (c.y - y)) / d;
        const double l3 = 1 - l1 - l2;
        // The small negative tolerance lets a position on a shared edge count as inside despite
        // rounding; without it such a position could fall between two triangles.
        if (l1 >= -1e-12 && l2 >= -1e-12 && l3 >= -1e-12) {
            z = l1 * a.z + l2 * b.z + l3 * c.z;
            return true;
        }
    }
    return false;
}

} // namespace

TEST_F(SurfaceBuild, ElevationIsThePlaneOfTheTriangleUnderThePosition)
{
    // Survey-sized coordinates: the engine must not lose precision on them.
    auto z = [](double x, double y) { return wavy(x - 500000.0, y - 4100000.0); };
    ASSERT_EQ(build("EG", randomPoints(300, 500000, 4100000, 500100, 4100080, z)), 1);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> ux(500000, 500100), uy(4100000, 4100080);
    for (int i = 0; i < 200; ++i) {
        const double x = ux(rng), y = uy(rng);
        double got = 0, want = 0;
        ASSERT_EQ(twGetZ("EG", x, y, &got), 1);
        ASSERT_TRUE(shellZ("EG", x, y, want));
        EXPECT_NEAR(got, want, 1e-7) << x << " " << y;
    }
}

TEST_F(SurfaceBuild, PositionsOffTheSurfaceHaveNoElevation)
{
    ASSERT_EQ(build("S", {{0, 0, 1}, {10, 0, 2}, {0, 10, 3}}), 1);
    double z = -1;
    EXPECT_EQ(twGetZ("S", 2, 2, &z), 1);
    // The three points span z = 1 + 0.1x + 0.2y, which gives 1.6 at (2, 2).
    EXPECT_NEAR(z, 1 + 0.1 * 2 + 0.2 * 2, 1e-12);
    // On the hull edge and at a vertex still count.
    EXPECT_EQ(twGetZ("S", 5, 5, &z), 1);
    // (5, 5) is the middle of the side from (10, 0, 2) to (0, 10, 3), hence 2.5.
    EXPECT_NEAR(z, 2.5, 1e-12);
    EXPECT_EQ(twGetZ("S", 10, 0, &z), 1);
    EXPECT_NEAR(z, 2.0, 1e-12);
    z = -1;
    EXPECT_EQ(twGetZ("S", 6, 6, &z), 0);
    EXPECT_EQ(twGetZ("S", -1, 2, &z), 0);
    // z was set to -1 before the two misses, so this shows that a failed query leaves the caller's
    // value alone.
    EXPECT_EQ(z, -1);
    EXPECT_EQ(twGetZ("nothing", 1, 1, &z), 0);
}

TEST_F(SurfaceBuild, BreaklineIsKeptAsAnEdge)
{
    // Delaunay joins the close pair B-D; the breakline forces A-C instead.
    const std::vector<TwPoint> pts = {{-5, 0, 0}, {5, 0, 0}, {0, 1, 10}, {0, -1, 10}};
    ASSERT_EQ(build("free", pts), 1);
    double z = 0;
    ASSERT_EQ(twGetZ("free", 0, 0, &z), 1);
    // The origin lies on the edge between the two points at elevation 10.
    EXPECT_NEAR(z, 10.0, 1e-12);

    ASSERT_EQ(build("kept", pts, {{{-5, 0, 0}, {5, 0, 0}}}), 1);
    ASSERT_EQ(twGetZ("kept", 0, 0, &z), 1);
    // The same origin now lies on the breakline, whose ends are both at 0. The elevation therefore
    // tells which diagonal was used.
    EXPECT_NEAR(z, 0.0, 1e-12);
    int counts[3] = {};
    ASSERT_EQ(twGetStats("kept", nullptr, counts, nullptr, nullptr, 0, nullptr), 1);
    // The third count is the number of breakline edges; no vertex splits this one, so it stays a
    // single edge.
    EXPECT_EQ(counts[2], 1);
}

TEST_F(SurfaceBuild, CrossingBreaklinesMeetAtTheirOwnElevations)
{
    const std::vector<TwPoint> box = {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}};
    ASSERT_EQ(build("X", box, {{{-5, 0, 0}, {5, 0, 10}}, {{0, -5, 4}, {0, 5, 4}}}), 1);
    double z = 0;
    ASSERT_EQ(twGetZ("X", 0, 0, &z), 1);
    // The vertex at the crossing gets the mean of the two lines: (5 + 4) / 2 = 4.5.
    EXPECT_NEAR(z, 4.5, 1e-9); // 5 on one line, 4 on the other
    // Half way from the crossing (4.5) to the line's end (10).
    ASSERT_EQ(twGetZ("X", 2.5, 0, &z), 1);
    EXPECT_NEAR(z, 7.25, 1e-9);
}

TEST_F(SurfaceBuild, BreaklineStartFlagFollowsTheOpenList)
{
    EXPECT_EQ(twAddBrkListPnt_multiple(1, 0, 0, 0, 1000), 1); // no list: the next vertex starts anew
    ASSERT_EQ(build("S", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}), 1);
    twAddBrkListStart_multiple("S", 1000);
    // The result is the start flag to pass with the next vertex: it was 1 without a list and is 0
    // once an open list has taken a vertex.
    EXPECT_EQ(twAddBrkListPnt_multiple(1, 1, 1, 0, 1000), 0);
    EXPECT_EQ(twAddBrkListPnt_multiple(0, 9, 9, 0, 1000), 0);
    EXPECT_EQ(twAddBrkListEnd_multiple(), 1);
}

TEST_F(SurfaceBuild, LongSidesAreLeftOutOnlyWithALimit)
{
    // Two clusters 100 apart: the triangles that bridge them have long sides.
    std::vector<TwPoint> pts = {{0, 0, 0}, {5, 0, 0}, {0, 5, 0}, {5, 5, 0},
                                {100, 0, 0}, {105, 0, 0}, {100, 5, 0}, {105, 5, 0}};
    ASSERT_EQ(build("S", pts), 1);
    double z;
    EXPECT_EQ(twGetZ("S", 50, 2, &z), 1);
    // The limit acts on a surface that is already built; the queries below see it without another
    // build.
    twSetMaxside(20);
    EXPECT_EQ(twGetZ("S", 50, 2, &z), 0);
    EXPECT_EQ(twGetZ("S", 2, 2, &z), 1);
    EXPECT_EQ(twGetZ("S", 102, 2, &z), 1);
    // Two triangles remain in each cluster of four points.
    EXPECT_EQ(shellTriangles("S").size(), 4u);
    twSetMaxside(0);
    // Lifting the limit brings back the two triangles across the gap, 4 + 2 = 6, so the limit
    // hides triangles and does not delete them.
    EXPECT_EQ(shellTriangles("S").size(), 6u);
}

TEST_F(SurfaceBuild, GridSamplesTheTinAtMultiplesOfItsSize)
{
    auto plane = [](double x, double y) { return 3.0 + 0.5 * x - 0.25 * y; };
    ASSERT_EQ(build("G", randomPoints(100, 0.3, 0.2, 10.7, 9.9, plane)), 1);
    // Size and mode are both set before twTinNew, so that the points fetched below are the grid
    // nodes and not the 100 scattered points.
    twSetGridSize(1.0);
    twSetTinOrTgrid(1);
    ASSERT_EQ(twTinNew("G"), 1);
    int n = 0, len = 0;
    const TwPoint* p = nullptr;
    const int* f = nullptr;
    ASSERT_EQ(twGetPoints(&n, &p, &len, &f), 1);
    EXPECT_EQ(n, 10 * 9); // nodes 1..10 by 1..9: those inside the data
    for (int i = 0; i < n; ++i) {
        EXPECT_DOUBLE_EQ(p[i].x, std::round(p[i].x));
        EXPECT_DOUBLE_EQ(p[i].y, std::round(p[i].y));
        EXPECT_NEAR(p[i].z, plane(p[i].x, p[i].y), 1e-9);
    }
    double z;
    ASSERT_EQ(twGetZ("G", 4.3, 5.6, &z), 1);
    EXPECT_NEAR(z, plane(4.3, 5.6), 1e-9);
    // The grid's first node is (1, 1), so (0.5, 0.5) has data under it but no grid cell.
    EXPECT_EQ(twGetZ("G", 0.5, 0.5, &z), 0); // inside the TIN, outside the grid
    char text[16];
    ASSERT_EQ(twGetStats("G", nullptr, nullptr, nullptr, text, sizeof text, nullptr), 1);
    EXPECT_STREQ(text, "Grid");

    // A grid size of 0 keeps the TIN; an absurdly fine grid is refused.
    twSetGridSize(0);
    EXPECT_EQ(twGetZ("G", 0.5, 0.5, &z), 1);
    // Over about 10.4 by 9.7 units this spacing would need some 10^12 nodes.
    twSetGridSize(1e-5);
    EXPECT_EQ(twTinNew("G"), 0);
    EXPECT_EQ(twGetZ("G", 4.3, 5.6, &z), 0);
}

TEST_F(SurfaceBuild, PointsBelowTheLowestElevationStayOut)
{
    const double noValue = -99999999.0;
    ASSERT_EQ(build("S", {{0, 0, 1}, {10, 0, 1}, {0, 10, 1}, {10, 10, 1}, {5, 5, noValue}, {2, 2, -150}}), 1);
    int counts[3] = {};
    ASSERT_EQ(twGetStats("S", nullptr, counts, nullptr, nullptr, 0, nullptr), 1);
    // With the default lowest elevation of -100, both the -99999999 and the -150 point are left
    // out, and the four corners remain.
    EXPECT_EQ(counts[0], 4);
    // Lowering the limit to -200 lets the -150 point in without a new build, so the count becomes
    // 5. The left-out points must therefore be kept with the surface.
    twSetMinZ(-200);
    ASSERT_EQ(twGetStats("S", nullptr, counts, nullptr, nullptr, 0, nullptr), 1);
    EXPECT_EQ(counts[0], 5);
    // Too few usable points for a triangle.
    EXPECT_EQ(build("T", {{0, 0, 1}, {1, 0, noValue}, {0, 1, std::nan("")}}), 0);
}

TEST_F(SurfaceBuild, FirstPointAtAPositionWins)
{
    ASSERT_EQ(build("S", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 99}}), 1);
    double z = -1;
    ASSERT_EQ(twGetZ("S", 0, 0, &z), 1);
    // Compared exactly: any averaging with the later point at 99 would give something other than
    // 0.
    EXPECT_EQ(z, 0.0);
}

TEST_F(SurfaceBuild, AddedPointJoinsABuiltSurface)
{
    ASSERT_EQ(build("S", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}), 1);
    ASSERT_EQ(twAddPntToSurface("S", 5, 5, 8), 1);
    double z = 0;
    ASSERT_EQ(twGetZ("S", 5, 5, &z), 1);
    EXPECT_NEAR(z, 8, 1e-12);
    ASSERT_EQ(twGetZ("S", 7.5, 5, &z), 1);
    // (7.5, 5) is half way from the new vertex at 8 to the side x = 10 at elevation 0, hence 4.
    EXPECT_NEAR(z, 4, 1e-12);
    // A single added point passes the same lowest-elevation check as the points of a build.
    EXPECT_EQ(twAddPntToSurface("S", 1, 1, -99999999.0), 0);
    EXPECT_EQ(twAddPntToSurface("none", 1, 1, 1), 0);
}

TEST_F(SurfaceBuild, NeighbourListsDescribeTheTriangles)
{
    ASSERT_EQ(build("S", randomPoints(60, 0, 0, 30, 20, wavy)), 1);
    ASSERT_EQ(twTinNew("S"), 1);
    // randomPoints gives four vertices more than asked for, 60 + 4 = 64, so the arrays are exactly
    // full.
    std::vector<double> xs(64), ys(64), zs(64);
    int n = 0;
    const int* nb = nullptr;
    const int* ends = nullptr;
    ASSERT_EQ(twGetPointsCurrentSurface(64, &n, xs.data(), ys.data(), zs.data(), &nb, &ends), 1);
    ASSERT_EQ(n, 64);
    std::set<Tri> fromNeighbours;
    // ends[j] is one past the last neighbour of vertex j in nb, and the list starts where that of
    // j - 1 ended. Each pair of consecutive neighbours forms a triangle with j, so k starts one
    // entry in and looks back: a list of four neighbours gives three triangles.
    for (int j = 0; j < n; ++j)
        for (int k = (j ? ends[j - 1] : 0) + 1; k < ends[j]; ++k) {
            Tri t = {{{xs[j], ys[j], zs[j]}, {xs[nb[k - 1]], ys[nb[k - 1]], zs[nb[k - 1]]},
                      {xs[nb[k]], ys[nb[k]], zs[nb[k]]}}};
            // The same triangle turns up from more than one of its corners. Sorting the corners
            // makes those copies equal, and the set then keeps one.
            std::sort(t.begin(), t.end());
            fromNeighbours.insert(t);
        }
    EXPECT_EQ(fromNeighbours, shellTriangles("S"));
}

TEST_F(SurfaceBuild, VerticesThatDoNotFitAreNotWritten)
{
    ASSERT_EQ(build("S", randomPoints(20, 0, 0, 10, 10, wavy)), 1);
    twTinNew("S");
    std::vector<double> xs(30, -7), ys(30, -7), zs(30, -7);
    int n = 0;
    EXPECT_EQ(twGetPointsCurrentSurface(10, &n, xs.data(), ys.data(), zs.data(), nullptr, nullptr), 0);
    // The count needed is reported even when the call fails, so a caller can size its arrays from
    // it: 20 points asked for give 24 vertices.
    EXPECT_EQ(n, 24);
    EXPECT_EQ(xs[0], -7);
    EXPECT_EQ(xs[9], -7);
}

TEST_F(SurfaceBuild, ClearedSurfaceIsGone)
{
    ASSERT_EQ(build("S", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}), 1);
    EXPECT_EQ(twClearSurface("S"), 1);
    EXPECT_EQ(twClearSurface("S"), 0);
    double z;
    EXPECT_EQ(twGetZ("S", 1, 1, &z), 0);
    EXPECT_EQ(twTinNew("S"), 0);
}

TEST_F(SurfaceBuild, SettingsStartAtTheirDefaults)
{
    // Each setting is first moved off its default, so the checks below pass only if twLoadTw puts
    // it back.
    twSetContourInterval(5);
    twSetMinZ(0);
    twSetGridSize(3);
    twSetMaxside(9);
    twSetTinOrTgrid(1);
    twLoadTw("");
    EXPECT_EQ(twGetContourInterval(), 2.0);
    EXPECT_EQ(twGetMinZ(), -100.0);
    EXPECT_EQ(twGetGridSize(), 0.0);
    EXPECT_EQ(twGetMaxside(), 0.0);
    EXPECT_EQ(twGetTinOrTgrid(), 0);
}

TEST_F(SurfaceBuild, StatisticsOfAKnownSurface)
{
    // A 10 x 20 plane rising 1 in 2 towards east: slope atan(0.5).
    ASSERT_EQ(build("S", gridPoints(0, 0, 10, 20, 2.5, [](double x, double) { return 100 + 0.5 * x; })), 1);
    double ext[6];
    int counts[3], boundary = 0;
    float v[6];
    char text[8];
    ASSERT_EQ(twGetStats("S", ext, counts, v, text, sizeof text, &boundary), 1);
    // Lowest x, y and z come first, then the highest: z runs from 100 to 100 + 0.5 * 10 = 105.
    const double want[6] = {0, 0, 100, 10, 20, 105};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(ext[i], want[i], 1e-9) << i;
    EXPECT_EQ(counts[0], 5 * 9);
    // 5 by 9 nodes make 4 by 8 cells of two triangles each, 64 in all.
    EXPECT_EQ(counts[1], 2 * 4 * 8);
    EXPECT_EQ(counts[2], 0);
    const double slope = std::atan(0.5) * 180 / 3.14159265358979323846;
    // Two slope figures come back, and they agree because the whole surface is one plane.
    EXPECT_NEAR(v[0], slope, 1e-4);
    EXPECT_NEAR(v[1], slope, 1e-4);
    EXPECT_NEAR(v[2], 200, 1e-3);
    // The plan area of 200 is stretched by sqrt(1 + 0.5 * 0.5), which gives about 223.6.
    EXPECT_NEAR(v[3], 200 * std::sqrt(1.25), 1e-3);
    EXPECT_NEAR(v[4], 500, 1e-3); // mean height 2.5 above the lowest point
    EXPECT_NEAR(v[5], 500, 1e-3);
    EXPECT_STREQ(text, "TIN");
    // Only the sides of cells on the rim count: 4 along each short side and 8 along each long one,
    // 24 in all.
    EXPECT_EQ(boundary, 2 * (4 + 8));
}

TEST_F(SurfaceBuild, FaceColoursFollowElevationBands)
{
    ASSERT_EQ(build("S", gridPoints(0, 0, 10, 10, 1, [](double x, double) { return x; })), 1);
    ASSERT_EQ(twTinNew("S"), 1);
    int n = 0;
    const int* c = nullptr;
    ASSERT_EQ(twGetFaceColorList(&n, &c), 1);
    // One colour for each triangle: 10 by 10 cells of two.
    ASSERT_EQ(n, 200);
    std::map<int, int> used;
    for (int i = 0; i < n; ++i)
        ++used[c[i]];
    EXPECT_GT(used.size(), 5u);
    EXPECT_EQ(used.count(-1), 0u);
}
