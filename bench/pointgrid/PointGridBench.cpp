// The point grid over a job of 100,000 points: binding, one screen of cells,
// sorting by elevation and by point ID, beside GDAL ordering the same table
// by the same field; the map label pass over the same points.

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "../support/BenchMain.h"
#include <random>

#include "design/CgPointsQV.h"
#include "job/points/db/CgPointDB.h"
#include "job/points/db/JobPoint.h"
#include "tools/Pnt.h"
#include "tools/controls/GridCtrl.h"

namespace {

// Times the point grid, its sorts, its map labels and two ogr2ogr runs against a single generated
// job. The first benchmark to ask for the job builds it, before its timed loop, and later ones
// share the same object, grid and temporary folder. A benchmark that needs the grid bound attaches
// it itself, so it can be run alone. The ogr2ogr runs read the job's table from the disk, so they
// flush it first.
constexpr int kPoints = 100000;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString jobPath() { return folder().filePath("job.dbf"); }

CgPointsQV* job()
{
    static CgPointsQV* g = [] {
        auto* group = new CgPointsQV;
        group->OpenDatabase(jobPath());
        // Automatic flushing is off during the load and back on after it, so that 100,000 adds do
        // not each pay for a flush.
        group->SetAutoFlush(0);
        // The fixed seed gives one build the same points on each run, which keeps its timings
        // comparable.
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> e(500000.0, 510000.0), n(4000000.0, 4010000.0), z(100.0, 300.0);
        for (int i = 1; i <= kPoints; ++i) {
            auto* p = new JobPoint(group);
            p->Init(Pnt(QString::number(i), e(rng), n(rng), z(rng), QStringLiteral("TOPO")), 1);
            // On 1 the group keeps the pointer; on another answer the point is still ours and is
            // deleted here.
            if (group->AddOrUpdatePoint(p, 0, 1) != 1) {
                delete p;
            }
        }
        group->SetAutoFlush(1);
        return group;
    }();
    return g;
}

CGridCtrl& grid()
{
    // Built on the first call, which comes after main has made the QApplication; a namespace-scope
    // object would be built before it.
    static CGridCtrl g;
    return g;
}

void BM_Bind100k(benchmark::State& state)
{
    CgPointsQV* g = job();
    for (auto _ : state) {
        g->AttachPointGrid(&grid(), 0, 0);
    }
    state.counters["rows"] = g->GetGridRowCount();
}
BENCHMARK(BM_Bind100k)->Unit(benchmark::kMillisecond)->Iterations(5);

// Twenty rows of ten columns, what one screen shows.
void BM_FillScreen(benchmark::State& state)
{
    CgPointsQV* g = job();
    g->AttachPointGrid(&grid(), 0, 0);
    int first = 1;
    for (auto _ : state) {
        for (int r = first; r < first + 20; ++r) {
            for (int c = 0; c < 10; ++c) {
                GV_DISPINFO info;
                info.row = r;
                info.col = c;
                // The callback is static and is handed a row and column but no group, so the grid
                // must be attached before the loop.
                CgPointsQV::GridCallback(info);
                benchmark::DoNotOptimize(info.text);
            }
        }
        // Moves the screen 998 rows down and wraps before the end: 1, 999, 1997, and after 99801
        // comes 100798 % 99980 + 1 = 819. The highest start is 99980, so the last row asked for is
        // 99999.
        first = (first + 997) % (kPoints - 20) + 1;
    }
}
BENCHMARK(BM_FillScreen)->Unit(benchmark::kMicrosecond);

void BM_SortByElevation(benchmark::State& state)
{
    CCgPointDB* db = job()->GetDatabase();
    db->RelateCreate();
    for (auto _ : state) {
        db->RelateSort(5);
    }
}
BENCHMARK(BM_SortByElevation)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_SortByPointId(benchmark::State& state)
{
    CgPointsQV* g = job();
    for (auto _ : state) {
        g->BuildIdIndex();
    }
}
BENCHMARK(BM_SortByPointId)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void ogrOrder(benchmark::State& state, const char* field)
{
    const QString tool = QStandardPaths::findExecutable("ogr2ogr");
    if (tool.isEmpty()) {
        state.SkipWithError("ogr2ogr (gdal-bin) is not installed");
        return;
    }
    // ogr2ogr is another process and sees just what is in the file. The call to job() also creates
    // the table when this benchmark runs alone.
    job()->GetDatabase()->DBFlush();
    const QString out = folder().filePath("ordered.csv");
    for (auto _ : state) {
        QFile::remove(out);
        QProcess p;
        // The table is called job in the SQL because the layer takes the base name of job.dbf;
        // rename one and the other must follow.
        p.start(tool, {"-f", "CSV", out, jobPath(), "-sql", QStringLiteral("SELECT * FROM job ORDER BY %1").arg(field)});
        // With -1 the wait has no time limit, where the default gives up after 30 seconds.
        p.waitForFinished(-1);
        if (p.exitCode() != 0) {
            state.SkipWithError("ogr2ogr failed");
        }
    }
}

void BM_Ogr2ogrOrderByElevation(benchmark::State& state) { ogrOrder(state, "ELEV"); }
// Wall time is the measure, since the sorting happens in a child process whose CPU time is not
// counted as this one's.
BENCHMARK(BM_Ogr2ogrOrderByElevation)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Ogr2ogrOrderByPointId(benchmark::State& state) { ogrOrder(state, "PNTID"); }
BENCHMARK(BM_Ogr2ogrOrderByPointId)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One redraw's label pass on a 640 x 480 map, the limit on: a window over
// the whole job stops at the first point past the limit; a close window
// walks every point to count the few it shows, then labels them.
void labelPass(benchmark::State& state, double halfWidth)
{
    CgPointsQV* g = job();
    CgPointsQV::LabelView view;
    view.width = 640;
    view.height = 480;
    const double ce = 505000.0, cn = 4005000.0;
    view.minE = ce - halfWidth;
    view.maxE = ce + halfWidth;
    // 0.75 is 480 / 640, so a pixel covers the same distance both ways. A half width of 5000 spans
    // 4001250 to 4008750 north.
    view.minN = cn - halfWidth * 0.75;
    view.maxN = cn + halfWidth * 0.75;
    // Half the map is 320 pixels wide: a half width of 5000 gives 0.064 pixels per unit, one of 40
    // gives 8.
    const double perPixel = 320.0 / halfWidth;
    // Rows count downwards while northings grow upwards, hence maxN - n; the centre lands on (320,
    // 240). The lambda refers to view and perPixel by reference, so both must outlive its use.
    view.toPixel = [&](double e, double n, double, int* x, int* y) {
        *x = int((e - view.minE) * perPixel);
        *y = int((view.maxN - n) * perPixel);
        return true;
    };
    CgPointsQV::LabelOptions options;
    QImage map(640, 480, QImage::Format_RGB32);
    int labelled = 0;
    for (auto _ : state) {
        // The fill comes before the painter opens, and the painter closes at the end of the pass,
        // so passes never draw over old labels.
        map.fill(Qt::white);
        QPainter painter(&map);
        labelled = g->DrawLabels(painter, view, options, 1, 1);
    }
    state.counters["labelled"] = labelled;
}
void BM_LabelsWholeJob(benchmark::State& state) { labelPass(state, 5000.0); }
BENCHMARK(BM_LabelsWholeJob)->Unit(benchmark::kMillisecond);
// The window is 80 by 60 units in a job of 10,000 by 10,000, so about 5 of the 100,000 points are
// expected in it.
void BM_LabelsCloseUp(benchmark::State& state) { labelPass(state, 40.0); }
BENCHMARK(BM_LabelsCloseUp)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must precede the QApplication, whose constructor picks the platform plugin; offscreen needs
    // no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return qvbench::RunBenchmarks(argc, argv);
}
