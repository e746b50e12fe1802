// Renumbering a staking list by path (nearest next): from a start point over
// the job, and from a row of the list's grid, at 5,000 to 80,000 points.
// The points lie scattered far from the origin. Goal: us_per_point at 80k
// within 10 % of that at 5k (linear).

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "../support/BenchMain.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <random>
#include <time.h>
#include <vector>

#include "design/CgPointsQV.h"
#include "design/DesignHost.h"
#include "design/StakingListQV.h"
#include "job/points/db/JobPoint.h"
#include "tools/Pnt.h"
#include "tools/controls/GridCtrl.h"

namespace {

class JobHost : public DesignHost
{
public:
    CgPointsQV* jobPointGroup() const override { return group; }
    CgPointsQV* group = nullptr;
};

struct Job
{
    QTemporaryDir dir;
    JobHost host;
    CgPointsQV* group = nullptr;
    StakingListQV list;
    CGridCtrl grid{1, 4, 1, 0};
};

// A job of n points, all in the stake list, scattered at the same density
// whatever their number (one a 100 m square on average): a bigger job is a
// wider one, as on site.
Job& job(int n)
{
    static std::map<int, Job*> jobs;
    Job*& j = jobs[n];
    if (!j) {
        j = new Job;
        j->group = new CgPointsQV;
        j->group->OpenDatabase(j->dir.filePath("job.dbf"));
        j->host.group = j->group;
        j->grid.Create(nullptr, CRect(0, 0, 300, 200), 1150);
        setDesignHost(&j->host);
        j->group->SetAutoFlush(0);
        std::mt19937 rng(7);
        const double side = 100.0 * std::sqrt(double(n));
        std::uniform_real_distribution<double> e(500000.0, 500000.0 + side), north(4000000.0, 4000000.0 + side);
        for (int i = 1; i <= n; ++i) {
            auto* p = new JobPoint(j->group);
            p->Init(Pnt(QString::number(i), e(rng), north(rng), 100.0, QStringLiteral("STK")), 1);
            if (j->group->AddOrUpdatePoint(p, 0, 1) != 1) {
                delete p;
                continue;
            }
            j->list.AddPoint(p, nullptr);
        }
        j->group->SetAutoFlush(1);
        // The group's look-ups made, as in a job that has been drawn or
        // searched: the points written again are entered in them again.
        j->group->ContainsPoint(j->group->Lookup(QStringLiteral("1"), NameMapPointRule));
    }
    setDesignHost(&j->host);
    return *j;
}

// Each run timed alone: the median ms and the cost a point, which stays
// level from 5k to 80k points when the growth is linear.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The processor time beside the wall time: on a shared machine the wall
// time of one run swings with the others' work.
template <class Run>
void timeRuns(benchmark::State& state, int n, Run&& run)
{
    // A small list runs as many times an iteration as the largest has
    // points over its own: each size then takes as many points in all.
    const int repeats = std::max(1, 80000 / n);
    std::vector<double> ms, cpu;
    for (auto _ : state) {
        for (int k = 0; k < repeats; ++k) {
            const auto t0 = std::chrono::steady_clock::now();
            const double c0 = threadCpuMs();
            run();
            cpu.push_back(threadCpuMs() - c0);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["points"] = n;
    state.counters["median_ms"] = median(ms);
    state.counters["us_per_point"] = median(ms) * 1000.0 / n;
    state.counters["cpu_us_per_point"] = median(cpu) * 1000.0 / n;
}

// 5k to 80k points, each size seven iterations.
void sizes(benchmark::internal::Benchmark* b)
{
    for (int n : {5000, 10000, 20000, 40000, 80000})
        b->Arg(n);
    b->Unit(benchmark::kMillisecond)->Iterations(7);
}

// Renumbering the whole list by path from its first point.
void BM_RenumberFromNearest(benchmark::State& state)
{
    const int n = int(state.range(0));
    Job& j = job(n);
    CgPoint* start = j.group->Lookup(QStringLiteral("1"), NameMapPointRule);
    timeRuns(state, n, [&] {
        j.list.RenumberFromNearest(start);
        benchmark::DoNotOptimize(j.list.GetNextStakeOrder());
    });
    if (j.list.GetNextStakeOrder() != n + 1)
        state.SkipWithError("not every point was numbered");
}
BENCHMARK(BM_RenumberFromNearest)->Apply(sizes);

// Ordering the list's grid by nearest next from its first row.
void BM_OrderGridByNearestNext(benchmark::State& state)
{
    const int n = int(state.range(0));
    Job& j = job(n);
    j.list.FillGrid(&j.grid);
    timeRuns(state, n, [&] {
        j.list.OrderByNearestNext(&j.grid, 1);
        benchmark::DoNotOptimize(j.grid.GetRowCount());
    });
    if (j.grid.GetRowCount() - 1 != n)
        state.SkipWithError("the grid lost rows");
}
BENCHMARK(BM_OrderGridByNearestNext)->Apply(sizes);

// The cost a point at 80k over that at 5k, from runs in turn: sixteen of
// the small list (as many points as one of the large) and one of the large,
// the ratio taken pair by pair, so that the machine's changing speed hits
// both alike. Goal: growth <= 1.1.
template <class Run>
void pairedGrowth(benchmark::State& state, Run&& run)
{
    constexpr int kSmall = 5000, kLarge = 80000;
    // The jobs made before the clock runs.
    job(kSmall);
    job(kLarge);
    run(kSmall);
    run(kLarge);
    std::vector<double> growth, small, large;
    for (auto _ : state) {
        double c0 = threadCpuMs();
        for (int k = 0; k < kLarge / kSmall; ++k)
            run(kSmall);
        const double s = (threadCpuMs() - c0) * 1000.0 / kLarge;
        c0 = threadCpuMs();
        run(kLarge);
        const double l = (threadCpuMs() - c0) * 1000.0 / kLarge;
        small.push_back(s);
        large.push_back(l);
        growth.push_back(l / s);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["cpu_us_per_point_5k"] = median(small);
    state.counters["cpu_us_per_point_80k"] = median(large);
    state.counters["growth"] = median(growth);
    state.SetLabel("goal: growth <= 1.1");
}

void BM_RenumberGrowth(benchmark::State& state)
{
    pairedGrowth(state, [](int n) {
        Job& j = job(n);
        j.list.RenumberFromNearest(j.group->Lookup(QStringLiteral("1"), NameMapPointRule));
    });
}
BENCHMARK(BM_RenumberGrowth)->Unit(benchmark::kMillisecond)->Iterations(9);

void BM_OrderGridGrowth(benchmark::State& state)
{
    pairedGrowth(state, [](int n) {
        Job& j = job(n);
        if (j.grid.GetRowCount() <= 1)
            j.list.FillGrid(&j.grid);
        j.list.OrderByNearestNext(&j.grid, 1);
    });
}
BENCHMARK(BM_OrderGridGrowth)->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return qvbench::RunBenchmarks(argc, argv);
}
