// Building a surface against a bare CGAL Delaunay triangulation of the same
// points, and the steps of keeping a LandXML surface's own triangles, which
// must grow about linearly with the size of the surface.

#include "platform/surface/TwSurface.h"

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <unordered_set>
#include <vector>

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Delaunay = CGAL::Delaunay_triangulation_2<K>;

std::vector<TwPoint> randomPoints(int n)
{
    std::mt19937_64 rng(20261217);
    std::uniform_real_distribution<double> u(0.0, 1000.0);
    std::vector<TwPoint> pts(static_cast<size_t>(n));
    for (TwPoint& p : pts)
        p = {500000.0 + u(rng), 4000000.0 + u(rng), 100.0 + u(rng) / 50.0};
    return pts;
}

double bareDelaunay(const std::vector<TwPoint>& pts)
{
    const auto t0 = std::chrono::steady_clock::now();
    auto* dt = new Delaunay;
    std::vector<K::Point_2> p;
    p.reserve(pts.size());
    for (const TwPoint& q : pts)
        p.emplace_back(q.x, q.y);
    dt->insert(p.begin(), p.end());
    benchmark::DoNotOptimize(dt->number_of_faces());
    const auto t1 = std::chrono::steady_clock::now();
    delete dt;
    return std::chrono::duration<double>(t1 - t0).count();
}

double engineBuild(const std::vector<TwPoint>& pts)
{
    const auto t0 = std::chrono::steady_clock::now();
    twAddListStart("bench");
    for (const TwPoint& p : pts)
        twAddListPnt(p.x, p.y, p.z);
    const int ok = twAddListEnd();
    benchmark::DoNotOptimize(ok);
    const auto t1 = std::chrono::steady_clock::now();
    twClearSurface("bench");
    return std::chrono::duration<double>(t1 - t0).count();
}

void BM_BareDelaunay(benchmark::State& state)
{
    const auto pts = randomPoints(int(state.range(0)));
    for (auto _ : state)
        state.SetIterationTime(bareDelaunay(pts));
}
BENCHMARK(BM_BareDelaunay)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SurfaceBuild(benchmark::State& state)
{
    twLoadTw("");
    const auto pts = randomPoints(int(state.range(0)));
    for (auto _ : state)
        state.SetIterationTime(engineBuild(pts));
}
BENCHMARK(BM_SurfaceBuild)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Ours and the bare Delaunay build in turn, medians of both in milliseconds as
// SideBySide gives them, so that the ratio compares like with like in one run;
// each side's teardown stays outside its time. Goal: ratio <= 1.03, and
// <= 1.05 pinned to one core (taskset -c N), where the engine's second
// sorting thread takes turns with its insertion.
void BM_SurfaceBuildOverBareDelaunay(benchmark::State& state)
{
    twLoadTw("");
    const auto pts = randomPoints(int(state.range(0)));
    // A first build of each outside the count: the allocator's first growth
    // would otherwise fall on ours alone.
    engineBuild(pts);
    bareDelaunay(pts);
    std::vector<double> ours, bare;
    for (auto _ : state) {
        const double e = engineBuild(pts);
        const double b = bareDelaunay(pts);
        ours.push_back(e * 1e3);
        bare.push_back(b * 1e3);
        state.SetIterationTime(e);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    };
    state.counters["ours_ms"] = median(ours);
    state.counters["anchor_ms"] = median(bare);
    state.counters["ratio"] = median(bare) > 0 ? median(ours) / median(bare) : 0.0;
    state.SetLabel("goal: ratio <= 1.03");
}
BENCHMARK(BM_SurfaceBuildOverBareDelaunay)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

// The engine's share of keeping file triangles: its vertices and neighbour
// lists, then one two-point breakline per flipped edge (one per 100 points).
void BM_PreserveTriangles(benchmark::State& state)
{
    twLoadTw("");
    const int n = int(state.range(0));
    const auto pts = randomPoints(n);
    std::vector<double> xs(static_cast<size_t>(n)), ys(xs.size()), zs(xs.size());
    for (auto _ : state) {
        state.PauseTiming();
        twAddListStart("bench");
        for (const TwPoint& p : pts)
            twAddListPnt(p.x, p.y, p.z);
        twAddListEnd();
        state.ResumeTiming();

        twCallTri();
        int count = 0;
        const int* nb = nullptr;
        const int* ends = nullptr;
        twGetPointsCurrentSurface(n, &count, xs.data(), ys.data(), zs.data(), &nb, &ends);
        // Flip the diagonal of one quadrilateral in every hundred vertices:
        // join the two far corners of the fan triangles (j, a, b) and (j, b, c).
        twAddBrkListStart_multiple("bench", 1000);
        for (int j = 0; j < count; j += 100) {
            const int s = j ? ends[j - 1] : 0;
            if (ends[j] - s < 3)
                continue;
            const int a = nb[s], c = nb[s + 2];
            twAddBrkListPnt_multiple(1, xs[size_t(a)], ys[size_t(a)], zs[size_t(a)], 1000);
            twAddBrkListPnt_multiple(0, xs[size_t(c)], ys[size_t(c)], zs[size_t(c)], 1000);
        }
        twAddBrkListEnd_multiple();

        state.PauseTiming();
        twClearSurface("bench");
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_PreserveTriangles)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
