// Renumbering a staking list of 10,000 points by path (nearest next), as
// loading the stake list, removing from it and choosing the nearest list
// point do: from a start point over the job, and from a row of the list's
// grid. The points lie scattered over a 10 km square, far from the origin.

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "../support/BenchMain.h"
#include <random>

#include "design/CgPointsQV.h"
#include "design/DesignHost.h"
#include "design/StakingListQV.h"
#include "job/points/db/JobPoint.h"
#include "tools/Pnt.h"
#include "tools/controls/GridCtrl.h"

namespace {

constexpr int kPoints = 10000;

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

Job& job()
{
    static Job* j = [] {
        auto* job = new Job;
        job->group = new CgPointsQV;
        job->group->OpenDatabase(job->dir.filePath("job.dbf"));
        job->host.group = job->group;
        job->grid.Create(nullptr, CRect(0, 0, 300, 200), 1150);
        setDesignHost(&job->host);
        job->group->SetAutoFlush(0);
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> e(500000.0, 510000.0), n(4000000.0, 4010000.0);
        for (int i = 1; i <= kPoints; ++i) {
            auto* p = new JobPoint(job->group);
            p->Init(Pnt(QString::number(i), e(rng), n(rng), 100.0, QStringLiteral("STK")), 1);
            if (job->group->AddOrUpdatePoint(p, 0, 1) != 1) {
                delete p;
                continue;
            }
            job->list.AddPoint(p, nullptr);
        }
        job->group->SetAutoFlush(1);
        return job;
    }();
    return *j;
}

void BM_RenumberFromNearest10k(benchmark::State& state)
{
    Job& j = job();
    CgPoint* start = j.group->Lookup(QStringLiteral("1"), NameMapPointRule);
    for (auto _ : state) {
        j.list.RenumberFromNearest(start);
        benchmark::DoNotOptimize(j.list.GetNextStakeOrder());
    }
    state.counters["points"] = kPoints;
}
BENCHMARK(BM_RenumberFromNearest10k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OrderGridByNearestNext10k(benchmark::State& state)
{
    Job& j = job();
    j.list.FillGrid(&j.grid);
    for (auto _ : state) {
        j.list.OrderByNearestNext(&j.grid, 1);
        benchmark::DoNotOptimize(j.grid.GetRowCount());
    }
    state.counters["rows"] = j.grid.GetRowCount() - 1;
}
BENCHMARK(BM_OrderGridByNearestNext10k)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return qvbench::RunBenchmarks(argc, argv);
}
