// Keeping a LandXML surface's triangles on the design side: pairing the file
// points with the engine's vertices and looking up every face edge must grow
// about linearly with the number of points.

#include "design/surface/SurfaceXmlLogic.h"
#include "platform/surface/TwSurface.h"
#include "tools/lx/Definition.h"
#include "tools/lx/Faces.h"
#include "tools/lx/LXF.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <random>
#include <vector>

namespace {

void BM_SurfaceXmlLogic(benchmark::State& state)
{
    const int n = int(state.range(0));
    twLoadTw("");
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> u(0.0, 1000.0);
    twAddListStart("xml");
    std::vector<std::array<double, 3>> pts(static_cast<size_t>(n));
    for (auto& p : pts) {
        p = {500000 + u(rng), 4000000 + u(rng), 100 + u(rng) / 100};
        twAddListPnt(p[0], p[1], p[2]);
    }
    twAddListEnd();
    const size_t cap = static_cast<size_t>(n);
    std::vector<double> xs(cap), ys(cap), zs(cap);
    int count = 0;
    const int* nb = nullptr;
    const int* ends = nullptr;
    twGetPointsCurrentSurface(n, &count, xs.data(), ys.data(), zs.data(), &nb, &ends);

    // The file: the engine's own triangles, ids far apart so that many share
    // their low 16 bits.
    auto id = [](int engineIndex) { return engineIndex * 65537 + 1; };
    Definition def;
    auto* faces = new Faces(&def);
    def.FacesMap().insert(QString(), faces);
    for (int j = 0; j < count; ++j)
        for (int k = (j ? ends[j - 1] : 0) + 1; k < ends[j]; ++k)
            if (j < nb[k - 1] && j < nb[k]) {
                auto* f = new LXF(faces);
                f->Add(id(j));
                f->Add(id(nb[k - 1]));
                f->Add(id(nb[k]));
                faces->Flist().append(f);
            }

    for (auto _ : state) {
        CSurfaceXmlLogic logic;
        for (int i = 0; i < count; ++i)
            logic.AddPoint(id(i), xs[size_t(i)], ys[size_t(i)], zs[size_t(i)]);
        logic.MatchEnginePoints(count, xs.data(), ys.data(), zs.data());
        logic.CollectEngineEdges(count, nb, ends);
        benchmark::DoNotOptimize(logic.FindMissingEdges(&def));
    }
    twClearManager();
    state.SetComplexityN(n);
}
BENCHMARK(BM_SurfaceXmlLogic)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace
