// One field change of alignment staking in surface mode on a surface of a
// million points: the design and stake points' elevations and the ground
// line across +-10 m (every unit), all through the surface engine, against
// the same elevation queries made directly on a CGAL triangulation of the
// same points in the same run. The counter "ratio" is engine time over
// CGAL time for the queries; it should stay at 2 or below.

#include "design/AlignmentQV.h"
#include "design/Alignments.h"
#include "design/AlignmentsCollectionQV.h"
#include "design/AlignmentCollectionQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/CoordGeomQV.h"
#include "design/LXDocQV.h"
#include "design/LineQV.h"
#include "design/surface/SurfaceQV.h"
#include "platform/surface/TwSurface.h"
#include "roads/AlignStakeCalc.h"
#include "tools/lx/Start.h"

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_with_info_2<double, K>;
using Tds = CGAL::Triangulation_data_structure_2<Vb>;
using Delaunay = CGAL::Delaunay_triangulation_2<K, Tds>;

constexpr double kE0 = 500000.0, kN0 = 4000000.0, kHalf = 10.0;
constexpr int kPoints = 1000000;

std::vector<TwPoint> randomPoints()
{
    std::mt19937_64 rng(20261220);
    std::uniform_real_distribution<double> u(0.0, 1000.0);
    std::vector<TwPoint> pts(static_cast<size_t>(kPoints));
    for (TwPoint& p : pts)
        p = {kE0 + u(rng), kN0 + u(rng), 100.0 + u(rng) / 50.0};
    return pts;
}

// Located from the last face found, as a caller walking along the road would.
bool cgalZ(const Delaunay& dt, double x, double y, double* z, Delaunay::Face_handle* hint)
{
    const K::Point_2 q(x, y);
    const Delaunay::Face_handle f = dt.locate(q, *hint);
    *hint = f;
    if (f == nullptr || dt.is_infinite(f))
        return false;
    const auto& a = f->vertex(0)->point();
    const auto& b = f->vertex(1)->point();
    const auto& c = f->vertex(2)->point();
    const double za = f->vertex(0)->info(), zb = f->vertex(1)->info(), zc = f->vertex(2)->info();
    const double d = (b.y() - c.y()) * (a.x() - c.x()) + (c.x() - b.x()) * (a.y() - c.y());
    const double l1 = ((b.y() - c.y()) * (x - c.x()) + (c.x() - b.x()) * (y - c.y())) / d;
    const double l2 = ((c.y() - a.y()) * (x - c.x()) + (a.x() - c.x()) * (y - c.y())) / d;
    *z = l1 * za + l2 * zb + (1.0 - l1 - l2) * zc;
    return true;
}

struct Road
{
    LXDocQV doc;
    AlignmentQV* alignment = nullptr;
    SurfaceQV surface;
    Road()
    {
        auto* container = new Alignments(doc.GetAlignmentsCollection());
        doc.GetAlignmentsCollection()->setAt(QStringLiteral("Roads"), container);
        alignment = new AlignmentQV(container->alignment());
        alignment->setName(QStringLiteral("CL"));
        container->alignment()->setAt(QStringLiteral("CL"), alignment);
        alignment->setStaStart(1000.0);
        alignment->getStart()->setPnt(Pnt("", kE0 + 100.0, kN0 + 100.0, NOVALUE));
        auto* line = new LineQV(alignment->GetCoordGeoms()->GetFirst());
        line->InitFromPoints(Pnt("", kE0 + 100.0, kN0 + 100.0, NOVALUE), Pnt("", kE0 + 900.0, kN0 + 900.0, NOVALUE));
        alignment->GetCoordGeoms()->GetFirst()->GeomList().append(line);
        surface.setName(QStringLiteral("bench"));
        RoadStakeFields& f = alignment->RoadStaking();
        f.surfaceMode = 1;
        f.surface = &surface;
    }
};

// The positions a field change asks for: stake and design point, then the
// ground line.
std::vector<Pnt> queriedPositions(const AlignmentQV* a, double station, double offset, double extra)
{
    std::vector<Pnt> out;
    Pnt p;
    if (a->GetPointAtStation(&p, station, offset + extra, kOnAlignment))
        out.push_back(p);
    if (a->GetPointAtStation(&p, station, offset, kOnAlignment))
        out.push_back(p);
    for (double o = -kHalf; o <= kHalf + 1e-9; o += 1.0)
        if (a->GetPointAtStation(&p, station, o, kOnAlignment))
            out.push_back(p);
    return out;
}

void BM_SurfaceModeFieldChange(benchmark::State& state)
{
    twLoadTw("");
    const auto pts = randomPoints();
    twAddListStart("bench");
    for (const TwPoint& p : pts)
        twAddListPnt(p.x, p.y, p.z);
    if (twAddListEnd() != 1) {
        state.SkipWithError("no surface");
        return;
    }
    Delaunay dt;
    {
        std::vector<std::pair<K::Point_2, double>> p;
        p.reserve(pts.size());
        for (const TwPoint& q : pts)
            p.emplace_back(K::Point_2(q.x, q.y), q.z);
        dt.insert(p.begin(), p.end());
    }
    Road road;
    CAlignStakeCalc calc;
    int engineQueries = 0;
    calc.SetSurfaceQuery([&engineQueries](double x, double y, double* z) {
        ++engineQueries;
        return twGetZ("bench", x, y, z) == 1;
    });
    calc.SetAlignment(road.alignment, 1, 10.0);
    calc.EnterExtraOffset(1.5);
    double engineTime = 0, cgalTime = 0, sink = 0;
    Delaunay::Face_handle hint;
    int step = 0;
    for (auto _ : state) {
        const double station = 1000.0 + 10.0 * (step % 100), offset = double(step % 7) - 3.0;
        ++step;
        calc.EnterStation(station);
        // The field change: the offset, then the picture's ground line.
        auto t0 = std::chrono::steady_clock::now();
        calc.EnterOffset(offset);
        double z = 0;
        for (double o = -kHalf; o <= kHalf + 1e-9; o += 1.0) {
            Pnt p;
            if (road.alignment->GetPointAtStation(&p, station, o, kOnAlignment) && twGetZ("bench", p.X, p.Y, &z))
                sink += z;
        }
        auto t1 = std::chrono::steady_clock::now();
        engineTime += std::chrono::duration<double>(t1 - t0).count();
        sink += calc.DesignElevation();
        // The same positions asked of CGAL directly (the stationing too).
        t0 = std::chrono::steady_clock::now();
        for (const Pnt& p : queriedPositions(road.alignment, station, offset, 1.5))
            if (cgalZ(dt, p.X, p.Y, &z, &hint))
                sink += z;
        t1 = std::chrono::steady_clock::now();
        cgalTime += std::chrono::duration<double>(t1 - t0).count();
    }
    benchmark::DoNotOptimize(sink);
    state.counters["engine_us"] = benchmark::Counter(engineTime * 1e6 / double(step));
    state.counters["cgal_us"] = benchmark::Counter(cgalTime * 1e6 / double(step));
    state.counters["ratio"] = benchmark::Counter(cgalTime > 0 ? engineTime / cgalTime : 0);
    twClearSurface("bench");
}
BENCHMARK(BM_SurfaceModeFieldChange)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace
