// Geodetic to grid for 1,000,000 positions in one system, against PROJ's
// proj_trans_generic converting the same array in the same run: once with
// PROJ's own EPSG operation (goal <= 1.0, met), once with the very PROJ text
// our library builds, so that only our overhead around PROJ is measured:
// the whole array in one call of ours, goal <= 1.05; one call a position is
// shown beside it.

#include "platform/csmap/CsMap.h"

#include <benchmark/benchmark.h>
#include <proj.h>

#include "../support/SideBySide.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kPoints = 1000000;

const std::vector<std::array<double, 3>> &positions()
{
    static const std::vector<std::array<double, 3>> pts = [] {
        std::vector<std::array<double, 3>> v;
        v.reserve(kPoints);
        unsigned s = 12345;
        auto next = [&s] {
            s = s * 1103515245u + 12345u;
            return (s >> 8) / double(1 << 24);
        };
        for (int i = 0; i < kPoints; ++i)
            v.push_back({-120.0 + 6.0 * next(), 31.0 + 15.0 * next(), 100.0 * next()});
        return v;
    }();
    return pts;
}

void openDictionary()
{
    CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
    CS_altdr("/tmp/");
}

void BM_LibraryGeodeticToGrid(benchmark::State &state)
{
    openDictionary();
    CsCsprm *prm = CS_csloc("UTM83-11");
    if (!prm) {
        state.SkipWithError("UTM83-11 not found");
        return;
    }
    const auto &pts = positions();
    for (auto _ : state) {
        double sum = 0.0;
        for (const auto &p : pts) {
            double xy[3];
            CS_ll2cs(prm, xy, p.data());
            sum += xy[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    CS_free(prm);
}
BENCHMARK(BM_LibraryGeodeticToGrid)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same positions through PROJ itself: one operation from NAD83 to its
// UTM zone 11 made once, the whole array converted in one call, in the same
// run as ours.
void BM_LibraryVsProjTransGeneric(benchmark::State &state)
{
    openDictionary();
    CsCsprm *prm = CS_csloc("UTM83-11");
    PJ_CONTEXT *ctx = proj_context_create();
    PJ *raw = proj_create_crs_to_crs(ctx, "EPSG:4269", "EPSG:26911", nullptr);
    PJ *op = raw ? proj_normalize_for_visualization(ctx, raw) : nullptr;
    if (!prm || !op) {
        state.SkipWithError(prm ? "PROJ has no operation from EPSG:4269 to EPSG:26911" : "UTM83-11 not found");
    } else {
        const auto &pts = positions();
        std::vector<double> x(pts.size()), y(pts.size()), mine(pts.size());
        double worst = 0.0;
        RunSideBySide(
            state,
            [&] {
                for (size_t i = 0; i < pts.size(); ++i) {
                    double xy[3];
                    if (CS_ll2cs(prm, xy, pts[i].data()) != 0)
                        return false;
                    mine[i] = xy[0];
                }
                return true;
            },
            [&] {
                for (size_t i = 0; i < pts.size(); ++i) {
                    x[i] = pts[i][0];
                    y[i] = pts[i][1];
                }
                return proj_trans_generic(op, PJ_FWD, x.data(), sizeof(double), x.size(), y.data(), sizeof(double),
                                          y.size(), nullptr, 0, 0, nullptr, 0, 0)
                       == x.size();
            });
        for (size_t i = 0; i < pts.size(); i += 997)
            worst = std::max(worst, std::fabs(mine[i] - x[i]));
        state.counters["worst_dx_m"] = worst; // both must agree
    }
    proj_destroy(op);
    proj_destroy(raw);
    proj_context_destroy(ctx);
    CS_free(prm);
}
BENCHMARK(BM_LibraryVsProjTransGeneric)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The anchor runs the operation of the text our set-up left in the block, on
// radians as PROJ takes them, the degrees turned in the same loop that lays
// out its arrays: what a caller of PROJ itself would write. Argument 1: ours
// converts the whole array in one call (goal <= 1.05); 0: one call a
// position.
void BM_LibraryVsProjTransGenericSameText(benchmark::State &state)
{
    const bool whole = state.range(0) == 1;
    openDictionary();
    CsCsprm *prm = CS_csloc("UTM83-11");
    PJ_CONTEXT *ctx = proj_context_create();
    PJ *op = prm ? proj_create(ctx, prm->proj.opText) : nullptr;
    if (!prm || !op) {
        state.SkipWithError(prm ? "PROJ refuses the library's text" : "UTM83-11 not found");
    } else {
        constexpr double kDeg = M_PI / 180.0;
        const auto &pts = positions();
        std::vector<double> x(pts.size()), y(pts.size());
        std::vector<std::array<double, 3>> mine(pts.size());
        const auto *ll = reinterpret_cast<const double(*)[3]>(pts.data());
        auto *xy = reinterpret_cast<double(*)[3]>(mine.data());
        const int n = static_cast<int>(pts.size());
        RunSideBySide(
            state,
            [&] {
                if (whole)
                    return CS_ll2csArray(prm, n, xy, ll) == 0;
                for (int i = 0; i < n; ++i) {
                    if (CS_ll2cs(prm, xy[i], ll[i]) != 0)
                        return false;
                }
                return true;
            },
            [&] {
                for (size_t i = 0; i < pts.size(); ++i) {
                    x[i] = pts[i][0] * kDeg;
                    y[i] = pts[i][1] * kDeg;
                }
                return proj_trans_generic(op, PJ_FWD, x.data(), sizeof(double), x.size(), y.data(), sizeof(double),
                                          y.size(), nullptr, 0, 0, nullptr, 0, 0)
                       == x.size();
            });
        double worst = 0.0;
        for (size_t i = 0; i < pts.size(); i += 997)
            worst = std::max(worst, std::fabs(mine[i][0] - x[i]));
        state.counters["worst_dx_m"] = worst; // the same text: the same figures
    }
    proj_destroy(op);
    proj_context_destroy(ctx);
    CS_free(prm);
}
BENCHMARK(BM_LibraryVsProjTransGenericSameText)
    ->ArgName("whole_array")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

} // namespace
