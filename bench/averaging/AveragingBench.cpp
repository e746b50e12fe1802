// Building the job's averagers the way the raw-file replay does: one look-up
// by point and one creation per averaged point, in file order.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "measure/averaging/CoordAverager.h"
#include "measure/averaging/SaveRawHelper.h"
#include "tools/lx/LXModel.h"

static void BM_ReplayBuildsAveragers(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<std::unique_ptr<CgPoint>> points;
    for (int i = 0; i < n; ++i) {
        auto p = std::make_unique<CgPoint>();
        p->setName(QString::number(i * 7 % n + 1));
        p->setPnt(Pnt(p->getName(), 1000 + i, 2000 + i, 50));
        points.push_back(std::move(p));
    }
    std::shuffle(points.begin(), points.end(), std::mt19937(107));
    for (auto _ : state) {
        CCoordAv_CollectionManager manager;
        for (const auto& p : points) {
            CCoordAverager* av = nullptr;
            if (manager.FindByPoint(p.get(), &av))
                av->FindOrAddObservation(p->getPnt(), 1, AvgSourceTotalStation, QString());
            else
                manager.CreateAverager(p.get(), p->getPnt(), AvgSourceTotalStation);
        }
        benchmark::DoNotOptimize(manager.GetAt(0)); // the list order, sorted once
    }
    state.counters["per_averager_us"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}
BENCHMARK(BM_ReplayBuildsAveragers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
