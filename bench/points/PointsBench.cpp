// Storing and loading a job of 100,000 points, each beside GDAL on the same
// table in the same run, and nearest-point searches beside a walk over every
// point.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "../support/BenchMain.h"
#include <chrono>
#include <random>

#include "design/CgPointsQV.h"
#include "job/points/CSvPnts.h"
#include "job/points/db/JobPoint.h"

#include "../support/SideBySide.h"
#include "tools/Pnt.h"
#include "tools/lx/CgPoint.h"

namespace {

constexpr int kPoints = 100000;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString jobPath() { return folder().filePath("job.dbf"); }

bool storeAll(const QString& path)
{
    QFile::remove(path);
    CSvPnts store;
    auto* g = new CgPointsQV;
    store.SetPointGroup(g);
    g->OpenDatabase(path);
    g->SetAutoFlush(0);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> e(500000.0, 510000.0), n(4000000.0, 4010000.0), z(100.0, 300.0);
    for (int i = 1; i <= kPoints; ++i) {
        Pnt p(QString::number(i), e(rng), n(rng), z(rng), QStringLiteral("TOPO"));
        store.AddPoint(&p, 0, 0, 1, 1, 0, 1, 0, 0, 0, 1);
    }
    return g->SetAutoFlush(1) == 1 && g->GetPointCount() == kPoints;
}

// Points stored one at a time, as the store screens do: each store writes
// its record and syncs the table to the disk.
void BM_StoreOneBySynced(benchmark::State& state)
{
    const QString path = folder().filePath("synced.dbf");
    QFile::remove(path);
    CSvPnts store;
    auto* g = new CgPointsQV;
    store.SetPointGroup(g);
    g->OpenDatabase(path);
    int i = 0;
    for (auto _ : state) {
        Pnt p(QString::number(++i), 500000.0 + i, 4000000.0 + i, 100.0, QStringLiteral("TOPO"));
        store.AddPoint(&p, 0, 0, 1, 1, 0, 1, 0, 0, 0, 1);
    }
    state.counters["stores/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StoreOneBySynced)->Unit(benchmark::kMicrosecond)->Iterations(2000)->UseRealTime();

// A job read from its file.
CgPointsQV* loaded()
{
    static CgPointsQV* g = [] {
        if (!QFile::exists(jobPath())) {
            storeAll(jobPath());
        }
        auto* group = new CgPointsQV;
        group->OpenDatabase(jobPath());
        group->LoadFromDatabase();
        return group;
    }();
    return g;
}

// Storing every point in a new table, beside GDAL copying the same table into
// a new dBASE file (a DBF writer at its plainest); the goal is a ratio of at
// most 0.5.
void BM_Store100kVsOgr2ogrDbf(benchmark::State& state)
{
    const QString tool = FindTool(state, "ogr2ogr", "gdal-bin");
    if (tool.isEmpty()) {
        return;
    }
    if (!QFile::exists(jobPath())) {
        storeAll(jobPath());
    }
    const QString path = folder().filePath("store.dbf");
    const QString out = folder().filePath("copy.dbf");
    RunSideBySide(
        state, [&] { return storeAll(path); },
        [&] {
            QFile::remove(out);
            return RunTool(tool, {"-f", "ESRI Shapefile", out, jobPath()});
        });
    state.counters["points"] = kPoints;
}
BENCHMARK(BM_Store100kVsOgr2ogrDbf)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Loading the job, beside GDAL reading the same table and writing it as CSV.
// Goal: ratio <= 0.1.
void BM_Load100kVsOgr2ogrCsv(benchmark::State& state)
{
    const QString tool = FindTool(state, "ogr2ogr", "gdal-bin");
    if (tool.isEmpty()) {
        return;
    }
    if (!QFile::exists(jobPath())) {
        storeAll(jobPath());
    }
    const QString out = folder().filePath("out.csv");
    CgPointsQV* g = nullptr;
    RunSideBySide(
        state,
        [&] {
            g = new CgPointsQV;
            g->OpenDatabase(jobPath());
            g->LoadFromDatabase();
            return g->GetPointCount() == kPoints;
        },
        [&] {
            QFile::remove(out);
            return RunTool(tool, {"-f", "CSV", out, jobPath()});
        },
        [&] {
            delete g;
            g = nullptr;
        });
}
BENCHMARK(BM_Load100kVsOgr2ogrCsv)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_NearestGrid100k(benchmark::State& state)
{
    CgPointsQV* g = loaded();
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> e(499000.0, 511000.0), n(3999000.0, 4011000.0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(g->FindNearestPointAt(1e9, n(rng), e(rng), 200.0, 0));
    }
}
BENCHMARK(BM_NearestGrid100k)->Unit(benchmark::kMicrosecond);

// What a search costs that looks at every point.
void BM_NearestFullWalk100k(benchmark::State& state)
{
    CgPointsQV* g = loaded();
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> e(499000.0, 511000.0), n(3999000.0, 4011000.0);
    for (auto _ : state) {
        CgPoint probe;
        probe.setEasting(e(rng));
        probe.setNorthing(n(rng));
        const CgPoint* best = nullptr;
        double bestD = 0;
        for (Object* o : g->GetNameMap().map()) {
            auto* c = static_cast<CgPoint*>(o);
            const double d = JobPoint::Distance(&probe, c, 0);
            if (!best || d < bestD) {
                best = c;
                bestD = d;
            }
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_NearestFullWalk100k)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return qvbench::RunBenchmarks(argc, argv);
}
