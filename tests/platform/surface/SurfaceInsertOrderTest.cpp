// The engine sorts and inserts its points on its own (the largest scale of the
// sort beside the insertion) rather than through one call of spatial_sort:
// its triangles are held here to those of that plain build, on a grid whose
// squares are cocircular, with points given twice, collinear runs, unusable
// points and breaklines that cross.

#include "SurfaceTestUtil.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Spatial_sort_traits_adapter_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <CGAL/property_map.h>
#include <CGAL/spatial_sort.h>

#include <cmath>
#include <map>
#include <utility>

using namespace surftest;

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using P2 = K::Point_2;
using Vb = CGAL::Triangulation_vertex_base_with_info_2<int, K>;
using Fb = CGAL::Constrained_triangulation_face_base_2<K>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using CDT = CGAL::Constrained_Delaunay_triangulation_2<K, Tds, CGAL::Exact_predicates_tag>;
using DT = CGAL::Delaunay_triangulation_2<K, Tds>;

using Plan = std::array<std::array<double, 2>, 3>;

constexpr double kNoValue = -99999999.0;
constexpr double kMinZ = -100.0;

bool usable(const TwPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && p.x != kNoValue && p.y != kNoValue
           && p.z >= kMinZ;
}

Plan plan(const P2& a, const P2& b, const P2& c)
{
    Plan t = {{{a.x(), a.y()}, {b.x(), b.y()}, {c.x(), c.y()}}};
    std::sort(t.begin(), t.end());
    return t;
}

// The same points built with CGAL::spatial_sort and one insertion after the
// other, then each breakline's segments as constraints.
std::set<Plan> plainBuild(const std::vector<TwPoint>& pts, const std::vector<std::vector<TwPoint>>& lines)
{
    using Item = std::pair<P2, int>;
    std::vector<Item> items;
    for (size_t i = 0; i < pts.size(); ++i)
        if (usable(pts[i]))
            items.push_back({P2(pts[i].x, pts[i].y), int(i)});
    using Traits = CGAL::Spatial_sort_traits_adapter_2<K, CGAL::First_of_pair_property_map<Item>>;
    CGAL::spatial_sort(items.begin(), items.end(), Traits());
    CDT cdt;
    {
        DT dt;
        DT::Face_handle hint;
        for (const Item& it : items)
            hint = dt.insert(it.first, hint)->face();
        static_cast<CDT::Triangulation&>(cdt).swap(dt);
    }
    CDT::Face_handle hint;
    for (const auto& line : lines) {
        CDT::Vertex_handle prev;
        for (const TwPoint& p : line) {
            const CDT::Vertex_handle v = cdt.insert(P2(p.x, p.y), hint);
            if (prev != CDT::Vertex_handle() && prev != v)
                cdt.insert_constraint(prev, v);
            hint = v->face();
            prev = v;
        }
    }
    std::set<Plan> out;
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f)
        out.insert(plan(f->vertex(0)->point(), f->vertex(1)->point(), f->vertex(2)->point()));
    return out;
}

std::set<Plan> engineTriangles(const char* name)
{
    std::set<Plan> out;
    for (const Tri& t : shellTriangles(name))
        out.insert(plan(P2(t[0][0], t[0][1]), P2(t[1][0], t[1][1]), P2(t[2][0], t[2][1])));
    return out;
}

// A grid of survey-sized coordinates, each square four cocircular points,
// with what files bring: points given twice (the second with another
// elevation), a collinear run across it, points without an elevation or
// below the lowest one, and a few loose ones.
std::vector<TwPoint> awkwardPoints(int side)
{
    std::vector<TwPoint> pts;
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            pts.push_back({500000.0 + i * 2.5, 4000000.0 + j * 2.5, 100.0 + 0.1 * i - 0.05 * j});
    for (int k = 0; k < side * side; k += 7)
        pts.push_back({pts[size_t(k)].x, pts[size_t(k)].y, pts[size_t(k)].z + 40.0});
    for (int k = 0; k < side; ++k)
        pts.push_back({500000.0 + k * 1.25 + 0.625, 4000000.0 + k * 1.25 + 0.625, 90.0});
    pts.push_back({500001.0, 4000001.0, kNoValue});
    pts.push_back({500003.0, 4000001.0, -150.0});
    pts.push_back({500004.0, 4000002.0, std::nan("")});
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0.0, 2.5 * (side - 1));
    for (int k = 0; k < side; ++k)
        pts.push_back({500000.0 + u(rng), 4000000.0 + u(rng), 95.0});
    return pts;
}

} // namespace

class SurfaceInsertOrder : public EngineTest
{
};

TEST_F(SurfaceInsertOrder, TrianglesAreThoseOfThePlainSpatialSortBuild)
{
    // From fewer points than one scale of the sort to several scales.
    for (int side : {3, 4, 9, 33}) {
        SCOPED_TRACE(side);
        const std::vector<TwPoint> pts = awkwardPoints(side);
        ASSERT_EQ(build("S", pts), 1);
        const std::set<Plan> plain = plainBuild(pts, {});
        EXPECT_EQ(engineTriangles("S").size(), plain.size());
        EXPECT_EQ(engineTriangles("S"), plain);
    }
}

TEST_F(SurfaceInsertOrder, BreaklinesOnTheGridKeepThePlainBuildsTriangles)
{
    const std::vector<TwPoint> pts = awkwardPoints(24);
    const double x0 = 500000.0, y0 = 4000000.0;
    // One along grid lines, two crossing each other and the squares'
    // diagonals, one with a vertex given twice.
    const std::vector<std::vector<TwPoint>> lines = {
        {{x0, y0 + 10, 100}, {x0 + 30, y0 + 10, 101}, {x0 + 30, y0 + 40, 102}},
        {{x0 + 3.1, y0 + 4.2, 99}, {x0 + 51.7, y0 + 47.3, 104}},
        {{x0 + 2.2, y0 + 50.9, 98}, {x0 + 55.4, y0 + 1.3, 103}},
        {{x0 + 20, y0 + 20, 100}, {x0 + 20, y0 + 20, 100}, {x0 + 25, y0 + 35, 100}},
    };
    ASSERT_EQ(build("B", pts, lines), 1);
    const std::set<Plan> plain = plainBuild(pts, lines);
    EXPECT_EQ(engineTriangles("B"), plain);
    // Where the two slanted lines cross: a vertex of their own.
    const double cx = x0 + 28.309904156071674, cy = y0 + 26.556931463512118;
    double before = 0;
    ASSERT_EQ(twGetZ("B", cx, cy, &before), 1);
    ASSERT_TRUE(std::isfinite(before));

    // Another lowest elevation builds the surface again from its points and
    // lines in one go: the same triangles, the crossing the same elevation.
    twSetMinZ(kMinZ - 1);
    double after = 0;
    ASSERT_EQ(twGetZ("B", cx, cy, &after), 1);
    EXPECT_NEAR(after, before, 1e-9);
    EXPECT_EQ(engineTriangles("B"), plain);
    twSetMinZ(kMinZ);
}

TEST_F(SurfaceInsertOrder, EveryVertexHasTheElevationOfTheFirstPointGivenThere)
{
    const std::vector<TwPoint> pts = awkwardPoints(33);
    ASSERT_EQ(build("S", pts), 1);
    std::map<std::pair<double, double>, double> first;
    for (const TwPoint& p : pts)
        if (usable(p))
            first.insert({{p.x, p.y}, p.z});
    ASSERT_EQ(twTinNew("S"), 1);
    int n = 0, len = 0;
    const TwPoint* v = nullptr;
    const int* faces = nullptr;
    twGetPoints(&n, &v, &len, &faces);
    ASSERT_EQ(size_t(n), first.size());
    for (int i = 0; i < n; ++i) {
        const auto it = first.find({v[i].x, v[i].y});
        ASSERT_NE(it, first.end()) << i;
        EXPECT_EQ(v[i].z, it->second) << v[i].x << " " << v[i].y;
    }
}
