// Geodetic to grid for 1,000,000 positions in one system, against PROJ's
// cs2cs converting the same positions in the same run.

#include "platform/csmap/CsMap.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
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

void BM_Cs2csGeodeticToGrid(benchmark::State &state)
{
    char path[] = "/tmp/qv_csmap_benchXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    FILE *f = fdopen(fd, "w");
    for (const auto &p : positions())
        std::fprintf(f, "%.9f %.9f %.3f\n", p[1], p[0], p[2]);
    std::fclose(f);
    const std::string cmd = std::string("cs2cs -f %.4f EPSG:4269 EPSG:26911 ") + path + " > /dev/null";
    if (std::system("command -v cs2cs > /dev/null") != 0) {
        std::remove(path);
        state.SkipWithError("cs2cs is not installed");
        return;
    }
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("cs2cs failed");
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    std::remove(path);
}
BENCHMARK(BM_Cs2csGeodeticToGrid)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
