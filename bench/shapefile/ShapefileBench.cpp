// The Shapefile export of a job's points and the import of a PolyLineZ file
// beside GDAL's ogr2ogr doing the same work: writing the points from a CSV,
// and copying the lines to a new Shapefile (in turn with ours in one
// benchmark, at n to 8n vertices).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <shapefil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <map>
#include <memory>
#include <string>

#include "design/CgPointsQV.h"
#include "job/points/CSvPnts.h"
#include "linework/features/FeatureDB.h"
#include "linework/figures/CFigures.h"
#include "linework/shapefile/ImportShape.h"
#include "linework/shapefile/ShapeExport.h"
#include "job/points/db/CgPointDB.h"
#include "tools/Pnt.h"

#include "../support/SideBySide.h"

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

void app()
{
    static int argc = 1;
    static char name[] = "bench_shapefile";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: one torn down after Qt's own globals ends the run in
    // a crash once the figures are out.
    static QApplication* a = new QApplication(argc, argv);
    (void)a;
}

// A job of n points in its own folder, and the same points as CSV.
struct Job
{
    QString dir;
    std::unique_ptr<CSvPnts> points;
    QString csv;
};

Job& job(int n)
{
    static std::map<int, Job> jobs;
    Job& j = jobs[n];
    if (j.points)
        return j;
    app();
    j.dir = folder().filePath(QStringLiteral("points%1").arg(n));
    QDir().mkpath(j.dir);
    j.points = std::make_unique<CSvPnts>();
    auto* group = new CgPointsQV;
    j.points->SetPointGroup(group);
    group->OpenDatabase(j.dir + QStringLiteral("/job.dbf"));
    group->SetAutoFlush(0);
    j.csv = j.dir + QStringLiteral("/points.csv");
    QFile csv(j.csv);
    csv.open(QIODevice::WriteOnly);
    csv.write("PNTID,CODE,E,N,Z\n");
    for (int i = 0; i < n; ++i) {
        const double e = 440000.0 + (i % 400) * 50.0, nn = 3770000.0 + (i / 400) * 50.0, z = 100.0 + (i % 97);
        Pnt p(QString::number(i + 1), e, nn, z, QStringLiteral("TOPO"));
        j.points->AddPoint(&p, 0, 0, 1, 1, 0, 1, 0, 0, 0, 1);
        csv.write(QStringLiteral("%1,TOPO,%2,%3,%4\n").arg(i + 1).arg(e, 0, 'f', 4).arg(nn, 0, 'f', 4).arg(z).toUtf8());
    }
    group->SetAutoFlush(1);
    return j;
}

void BM_ShapeExportPoints(benchmark::State& state)
{
    Job& j = job(int(state.range(0)));
    CFeatureDB none(j.dir);
    CShapeExport::Job what;
    what.folder = j.dir;
    what.name = QStringLiteral("job");
    what.points = j.points.get();
    what.pointTable = &j.points->GetPointGroup()->GetDatabase()->Table();
    for (auto _ : state) {
        CShapeExport shapes(none, what);
        shapes.ExportShapefiles(11, 0);
        if (!shapes.AllWritten())
            state.SkipWithError("the export failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ShapeExportPoints)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

bool haveOgr() { return !QStandardPaths::findExecutable(QStringLiteral("ogr2ogr")).isEmpty(); }

// The yardstick: ogr2ogr writing the same points as a PointZ Shapefile.
void BM_Ogr2OgrPoints(benchmark::State& state)
{
    if (!haveOgr()) {
        state.SkipWithError("ogr2ogr is not installed");
        return;
    }
    const Job& j = job(int(state.range(0)));
    const std::string out = (j.dir + QStringLiteral("/ogr_points.shp")).toStdString();
    const std::string cmd = "ogr2ogr -overwrite -f 'ESRI Shapefile' '" + out + "' '" + j.csv.toStdString()
                            + "' -oo X_POSSIBLE_NAMES=E -oo Y_POSSIBLE_NAMES=N -oo Z_POSSIBLE_NAMES=Z > /dev/null";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("ogr2ogr failed");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Ogr2OgrPoints)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A PolyLineZ file of n vertices, 100 to a line.
QString lineFile(int n)
{
    const QString base = folder().filePath(QStringLiteral("lines%1").arg(n));
    if (QFile::exists(base + QStringLiteral(".shp")))
        return base + QStringLiteral(".shp");
    SHPHandle shp = SHPCreate((base + QStringLiteral(".shp")).toUtf8().constData(), SHPT_ARCZ);
    DBFHandle dbf = DBFCreate((base + QStringLiteral(".dbf")).toUtf8().constData());
    DBFAddField(dbf, "CODE", FTString, 16, 0);
    std::vector<double> x(100), y(100), z(100);
    for (int r = 0; r < n / 100; ++r) {
        for (int i = 0; i < 100; ++i) {
            x[size_t(i)] = 1000.0 + i;
            y[size_t(i)] = 2000.0 + r;
            z[size_t(i)] = 10.0 + i * 0.1;
        }
        SHPObject* o = SHPCreateSimpleObject(SHPT_ARCZ, 100, x.data(), y.data(), z.data());
        const int id = SHPWriteObject(shp, -1, o);
        SHPDestroyObject(o);
        DBFWriteStringAttribute(dbf, id, 0, "KERB");
    }
    SHPClose(shp);
    DBFClose(dbf);
    return base + QStringLiteral(".shp");
}

class BenchHost : public ShapeImportHost
{
public:
    CSvPnts* store = nullptr;
    CFigures* figures = nullptr;
    long next = 1;
    CSvPnts* Points() override { return store; }
    CFigures* Figures() override { return figures; }
    AutomapCollectionQV* Automap() override { return nullptr; }
    QString NextPointId() override { return QString::number(next); }
    void SetNextPointId(const QString& id, int) override { next = id.toLong() + 1; }
    FeatureControl* CurrentFeature() override { return nullptr; }
    int IsUnattended() override { return 1; }
};

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A fresh job for one import: its point store and figure table in a folder
// of their own.
struct ImportTarget
{
    QString dir;
    std::unique_ptr<CSvPnts> store;
    std::unique_ptr<CFigures> figures;
    BenchHost host;

    explicit ImportTarget(const QString& folder) : dir(folder)
    {
        QDir().mkpath(dir);
        store = std::make_unique<CSvPnts>();
        auto* group = new CgPointsQV;
        store->SetPointGroup(group);
        group->OpenDatabase(dir + QStringLiteral("/job.dbf"));
        figures = std::make_unique<CFigures>();
        figures->Open(store.get(), dir + QStringLiteral("/job_figures.dbf"));
        host.store = store.get();
        host.figures = figures.get();
    }
    ~ImportTarget()
    {
        figures.reset();
        store.reset();
        QDir(dir).removeRecursively();
    }
};

// The import of a PolyLineZ file of n vertices into a new job (points,
// figures, both tables flushed) beside ogr2ogr copying the same file to a
// new Shapefile. Goal: ratio <= 2.0 at 200k and 400k vertices, and the cost
// of a vertex (the time added from 200k to 400k over the vertices added) at
// most twice the anchor's; ours_us_per_vertex stays level (linear). The
// tables hold about 511 bytes a vertex (ogr2ogr's copy about 32), all synced
// before the import ends: BM_TableBytesToDisk is that disk time alone.
void BM_ShapeImportLines(benchmark::State& state)
{
    app();
    const QString ogr = FindTool(state, "ogr2ogr", "gdal-bin");
    if (ogr.isEmpty())
        return;
    const int n = int(state.range(0));
    const QString path = lineFile(n);
    const QString out = folder().filePath(QStringLiteral("ogr_lines%1.shp").arg(n));
    int run = 0;
    auto next = [&] {
        return std::make_unique<ImportTarget>(folder().filePath(QStringLiteral("import%1_%2").arg(n).arg(run++)));
    };
    std::unique_ptr<ImportTarget> target = next();
    // The processor time of ours besides: the waits for the disk at the
    // flush come and go with the other work on the machine.
    std::vector<double> cpu;
    RunSideBySide(
        state,
        [&] {
            const double t0 = threadCpuMs();
            CImportShape import(target->host);
            // No summary: the benchmark loads no texts.
            const bool ok = import.Import(path, nullptr, nullptr, nullptr) == 1 && import.VertexCount() == n;
            cpu.push_back(threadCpuMs() - t0);
            return ok;
        },
        [&] {
            return RunTool(ogr, {QStringLiteral("-overwrite"), QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"), out,
                                 path});
        },
        [&] {
            target.reset();
            target = next();
        });
    std::sort(cpu.begin(), cpu.end());
    state.counters["ours_cpu_ms"] = cpu.empty() ? 0.0 : cpu[cpu.size() / 2];
    state.counters["ours_us_per_vertex"] = state.counters["ours_ms"] * 1000.0 / n;
    state.counters["anchor_us_per_vertex"] = state.counters["anchor_ms"] * 1000.0 / n;
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ShapeImportLines)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// With QV_PERF_CTL naming perf record's control fifo (perf record
// --control=fifo:FIFO,ACK -D -1), the profile holds the imports alone.
void perf(const char* what)
{
    static FILE* ctl = [] {
        const QByteArray path = qgetenv("QV_PERF_CTL");
        return path.isEmpty() ? nullptr : std::fopen(path.constData(), "w");
    }();
    static FILE* ack = [] {
        const QByteArray path = qgetenv("QV_PERF_ACK");
        return path.isEmpty() ? nullptr : std::fopen(path.constData(), "r");
    }();
    if (!ctl)
        return;
    std::fprintf(ctl, "%s\n", what);
    std::fflush(ctl);
    char reply[16];
    if (ack && !std::fgets(reply, sizeof reply, ack))
        return;
}

// Ours alone, for a profiler: no anchor beside it to record as well.
void BM_ShapeImportLinesAlone(benchmark::State& state)
{
    app();
    const int n = int(state.range(0));
    const QString path = lineFile(n);
    int run = 0;
    // The processor time of the storing thread and of the whole process
    // (the tables' own threads too): steadier than the time to the end of
    // the flush, which waits on a disk shared with the rest of the machine.
    std::vector<double> mainCpu, allCpu;
    qint64 written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<ImportTarget>(folder().filePath(QStringLiteral("alone%1_%2").arg(n).arg(run++)));
        perf("enable");
        state.ResumeTiming();
        const double m0 = threadCpuMs(), a0 = processCpuMs();
        CImportShape import(target->host);
        if (import.Import(path, nullptr, nullptr, nullptr) != 1 || import.VertexCount() != n)
            state.SkipWithError("ours failed");
        mainCpu.push_back(threadCpuMs() - m0);
        allCpu.push_back(processCpuMs() - a0);
        state.PauseTiming();
        perf("disable");
        // What the import makes the disk take: the sync at its end waits for
        // all of it.
        written = 0;
        for (const QFileInfo& f : QDir(target->dir).entryInfoList(QDir::Files))
            written += f.size();
        target.reset();
        state.ResumeTiming();
    }
    std::sort(mainCpu.begin(), mainCpu.end());
    std::sort(allCpu.begin(), allCpu.end());
    state.counters["main_cpu_ms"] = mainCpu.empty() ? 0.0 : mainCpu[mainCpu.size() / 2];
    state.counters["all_cpu_ms"] = allCpu.empty() ? 0.0 : allCpu[allCpu.size() / 2];
    state.counters["bytes_per_vertex"] = double(written) / n;
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ShapeImportLinesAlone)->Arg(200000)->Arg(400000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The disk's share alone: as many bytes as the import's two tables hold for
// n vertices (a point record of 319 bytes and a node record of 192), written
// in large blocks and synced once, as the import leaves them. The import
// cannot end before this, whatever its processor time.
void BM_TableBytesToDisk(benchmark::State& state)
{
    const qint64 bytes = state.range(0) * (319 + 192);
    const QString path = folder().filePath(QStringLiteral("bytes.bin"));
    std::vector<char> block(256 * 1024, 'x');
    for (auto _ : state) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            state.SkipWithError("cannot write");
            return;
        }
        for (qint64 done = 0; done < bytes; done += qint64(block.size()))
            out.write(block.data(), qint64(std::min<qint64>(qint64(block.size()), bytes - done)));
        out.flush();
        if (::fdatasync(out.handle()) != 0)
            state.SkipWithError("sync failed");
        out.close();
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_TableBytesToDisk)->Arg(200000)->Arg(400000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
