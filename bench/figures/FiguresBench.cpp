// Loading a job of 20,000 figures with 300,000 nodes, beside GDAL reading the
// same figure table into CSV; and appending nodes to new figures at growing
// counts, which should grow linearly.

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "../support/BenchMain.h"

#include "design/CgPointsQV.h"
#include "job/points/CSvPnts.h"
#include "linework/figures/CFigures.h"
#include "tools/Pnt.h"
#include "tools/figures/FigureDB.h"

namespace {

constexpr int kFigures = 20000;
constexpr int kNodesPerFigure = 15;
constexpr int kPoints = 10000;

// One directory for the job, the CSV output and the append table, deleted with the static at exit.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString jobPath() { return folder().filePath("job.dbf"); }
QString figuresPath() { return folder().filePath("job_figures.dbf"); }

// The points once, then the figure table written straight through the table.
void makeJob()
{
    // The figure table is created last, so if it exists the points are there too. This lets
    // several callers ask for the job and only the first one build it.
    if (QFile::exists(figuresPath())) {
        return;
    }
    {
        // The inner scope destroys this store before the figure table is written and before
        // jobStore opens the same job.dbf with a store of its own.
        CSvPnts store;
        auto* g = new CgPointsQV;
        store.SetPointGroup(g);
        g->OpenDatabase(jobPath());
        g->SetAutoFlush(0);
        for (int i = 1; i <= kPoints; ++i) {
            Pnt p(QString::number(i), 1000.0 + i, 2000.0 + (i % 97), 10.0);
            store.AddPoint(&p, 0, 0, 1, 1, 0, 1, 0, 0, 0, 1);
        }
        g->SetAutoFlush(1);
    }
    FigureDB db;
    db.DBCreate(figuresPath());
    // One record is reused: the name and code set here stay the same for every row, and the loops
    // change only the rest.
    SegmentRec r;
    r.figureName = QStringLiteral("EP");
    r.featureCode = QStringLiteral("EP");
    for (int f = 1; f <= kFigures; ++f) {
        r.figureNumber = f;
        // The modulo keeps the value within a short; at 20,000 figures it still equals f.
        r.featureSequence = short(f % 30000);
        for (int n = 1; n <= kNodesPerFigure; ++n) {
            r.sequence = n;
            // Adding 1 after the modulo keeps names within 1 to 10000, all of which the store
            // holds. For example f = 1428, n = 7 gives 10003, which wraps to 3 and names point 4.
            r.pointName = QString::number(1 + (f * 7 + n) % kPoints);
            db.AddRecord(r);
        }
    }
    // Closed here so that the benchmarks open a finished table.
    db.DBClose();
}

// Makes the job if needed and loads its points once. The store is kept for the whole run, so
// loading points is not part of any timed loop.
CSvPnts* jobStore()
{
    static CSvPnts* store = [] {
        makeJob();
        auto* s = new CSvPnts;
        auto* g = new CgPointsQV;
        s->SetPointGroup(g);
        g->OpenDatabase(jobPath());
        g->LoadFromDatabase();
        return s;
    }();
    return store;
}

void BM_LoadFigures20k(benchmark::State& state)
{
    CSvPnts* store = jobStore();
    for (auto _ : state) {
        CFigures figures;
        // No path is passed, unlike in the append benchmark, so the table has to be found from the
        // store. The file names job.dbf and job_figures.dbf therefore belong together.
        figures.Open(store);
        // Only the count check is left out of the timing. The figures object is destroyed at the
        // end of the loop body, after timing resumes, so freeing the figures is measured as well.
        state.PauseTiming();
        if (figures.FigureCount() != kFigures) {
            state.SkipWithError("not every figure loaded");
        }
        state.ResumeTiming();
    }
    state.counters["nodes"] = kFigures * kNodesPerFigure;
}
BENCHMARK(BM_LoadFigures20k)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// GDAL reading the same table and writing it as CSV, as a yardstick.
void BM_Ogr2ogrCsvFigures20k(benchmark::State& state)
{
    const QString tool = QStandardPaths::findExecutable("ogr2ogr");
    if (tool.isEmpty()) {
        state.SkipWithError("ogr2ogr (gdal-bin) is not installed");
        return;
    }
    // Needed when a filter runs this benchmark alone and nothing else has made the table.
    makeJob();
    const QString out = folder().filePath("out.csv");
    for (auto _ : state) {
        // ogr2ogr does not overwrite an existing CSV by default, so the previous round's output
        // has to go first.
        QFile::remove(out);
        QProcess p;
        p.start(tool, {"-f", "CSV", out, figuresPath()});
        p.waitForFinished(-1);
        if (p.exitCode() != 0) {
            state.SkipWithError("ogr2ogr failed");
        }
    }
}
BENCHMARK(BM_Ogr2ogrCsvFigures20k)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Appending n nodes, ten to a figure, to new figures of an empty table, as a
// bulk import does (immediate flushing and drawing off).
void BM_AppendNodes(benchmark::State& state)
{
    CSvPnts* store = jobStore();
    const int nodes = int(state.range(0));
    const QString path = folder().filePath("append_figures.dbf");
    std::vector<Pnt> points;
    for (int i = 0; i < 1000; ++i) {
        points.emplace_back(QString::number(i + 1), 1000.0 + i, 2000.0 + (i % 13), 10.0);
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Without this the table would keep the previous round's figures and no longer start
        // empty.
        QFile::remove(path);
        {
            CFigures figures;
            figures.Open(store, path);
            figures.dbSetFlushImmediate(0);
            figures.SetImmediateMode(false);
            // Timing starts only now, leaving out the file removal and the opening of the table.
            state.ResumeTiming();
            FigInfo* fig = nullptr;
            for (int i = 0; i < nodes; ++i) {
                // Every tenth node clears fig, which makes the next call start a new figure:
                // 25,000 nodes make 2,500 figures.
                if (i % 10 == 0) {
                    fig = nullptr;
                }
                fig = figures.AddPointToFigure(points[size_t(i % 1000)], 2332, nullptr, fig);
            }
            // Turned back on inside the timed part, so any writing this sets off counts towards
            // the import.
            figures.dbSetFlushImmediate(1);
            // Paused before the scope ends, so destroying the figures is not timed; timing resumes
            // outside, before the next round.
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetComplexityN(nodes);
}
BENCHMARK(BM_AppendNodes)
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return qvbench::RunBenchmarks(argc, argv);
}
