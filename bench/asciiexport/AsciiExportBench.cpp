// The ASCII export of a job of 100,000 points with a 200,000-record raw file
// in the Extended columns sorted by point ID, beside GDAL's ogr2ogr writing
// the job's point table as CSV ordered by PNTID: the two in turn in one run,
// medians of five, ratio goal at most 0.4. And the export at n, 2n, 4n and 8n
// points, whose time per point should stay the same: each size alone, and
// the sizes in turn (BM_AsciiExportGrowthInTurn, its "growth" the largest
// time per point over the smallest).
// ASCIIEXPORT_KEEP=<path> keeps the 100,000-point export for comparing with
// another build's.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <time.h>
#include <vector>

#include "design/CgPointsQV.h"
#include "exchange/ascii/AsciiOutEngine.h"
#include "job/points/CSvPnts.h"
#include "measure/averaging/CoordAverager.h"
#include "tools/lx/CgPoint.h"
#include "tools/Pnt.h"
#include "ui/settings/AsciiOutFormat.h"
#include "ui/settings/SettingsXML.h"

#include "../support/SideBySide.h"

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

struct Job
{
    QString dbf, raw;
    std::unique_ptr<CSvPnts> points;
};

// Points in shuffled name order, each with an epoch and a GNSS point line.
Job& job(int count)
{
    static std::map<int, Job> jobs;
    Job& j = jobs[count];
    if (j.points)
        return j;
    j.dbf = folder().filePath(QStringLiteral("job%1.dbf").arg(count));
    j.raw = folder().filePath(QStringLiteral("job%1.raw").arg(count));
    j.points = std::make_unique<CSvPnts>();
    auto* group = new CgPointsQV;
    j.points->SetPointGroup(group);
    group->OpenDatabase(j.dbf);
    group->SetAutoFlush(0);
    std::vector<int> names(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        names[size_t(i)] = i + 1;
    std::shuffle(names.begin(), names.end(), std::mt19937(7));
    QFile raw(j.raw);
    raw.open(QIODevice::WriteOnly);
    raw.write("\xEF\xBB\xBFJB,NMjob,DT03-15-2024,TM10:11:12\n");
    for (int i = 0; i < count; ++i) {
        const QString id = QString::number(names[size_t(i)]);
        const double n = 4000000.0 + i * 0.1, e = 500000.0 + i * 0.05, z = 100.0 + (i % 100);
        raw.write(QStringLiteral("EP,TM10:%1:%2.0000,LA45.%3,LN-122.%4,HT%5,RH0.0100,RV0.0200,DH0.9,DV1.4,GM3,CL1\n")
                      .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                      .arg(i % 60, 2, 10, QLatin1Char('0'))
                      .arg(i, 8, 10, QLatin1Char('0'))
                      .arg(i * 7, 8, 10, QLatin1Char('0'))
                      .arg(z)
                      .toUtf8());
        raw.write(QStringLiteral("GS,PN%1,N %2,E %3,EL%4,--TOPO\n").arg(id).arg(n, 0, 'f', 4).arg(e, 0, 'f', 4).arg(z).toUtf8());
        Pnt p(id, e, n, z, QStringLiteral("TOPO"));
        j.points->AddPoint(&p, 0, 0, 1, 1, 0, 1, 0, 0, 0, 1);
    }
    group->SetAutoFlush(1);
    return j;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// One export of the job; its time in milliseconds, below zero on failure.
// With a manager, averaged points and their measurements are exported too.
double exportOnce(int count, const QString& out, QString& error, CCoordAv_CollectionManager* manager = nullptr)
{
    Job& j = job(count);
    CSettingsXML store;
    CAsciiOutFormatCollection formats(&store);
    const QList<int> extended{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    auto* byId = new CAsciiOutFormat;
    byId->Set(QStringLiteral("ExtendedById"), &extended, 0, CAsciiOutFormat::SortPointId, CAsciiOutFormat::TimeGps);
    formats.Add(byId);
    CAsciiOutSpec spec(&formats);
    spec.SetAll(QStringLiteral("All"), 3, 0, 1, 1, manager ? 1 : 0, QStringLiteral("ExtendedById"), &formats);
    QElapsedTimer t;
    t.start();
    CAsciiOutEngine engine(manager);
    if (engine.Export(out, j.raw, &spec, j.points.get(), nullptr, &error) != 1)
        return -1.0;
    return double(t.nsecsElapsed()) / 1e6;
}

// GDAL writing the same point table as CSV in PNTID order.
double ogrOnce(int count)
{
    Job& j = job(count);
    const std::string out = folder().filePath(QStringLiteral("ogr.csv")).toStdString();
    const std::string cmd = "rm -f '" + out + "' && ogr2ogr -f CSV '" + out + "' '" + j.dbf.toStdString() +
        "' -sql 'SELECT * FROM job" + std::to_string(count) + " ORDER BY PNTID' > /dev/null";
    QElapsedTimer t;
    t.start();
    if (std::system(cmd.c_str()) != 0)
        return -1.0;
    return double(t.nsecsElapsed()) / 1e6;
}

void BM_AsciiExportAgainstOgr2Ogr(benchmark::State& state)
{
    if (FindTool(state, "ogr2ogr", "gdal-bin").isEmpty())
        return;
    constexpr int kCount = 100000;
    const QString out = folder().filePath(QStringLiteral("out.csv"));
    QString error;
    RunSideBySide(state, [&] { return exportOnce(kCount, out, error) >= 0; }, [] { return ogrOnce(kCount) >= 0; });
    if (const QString kept = qEnvironmentVariable("ASCIIEXPORT_KEEP"); !kept.isEmpty()) {
        QFile::remove(kept);
        QFile::copy(out, kept);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_AsciiExportAgainstOgr2Ogr)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The export at one size, medians and the time per point.
void growth(benchmark::State& state, int count, const QString& out, CCoordAv_CollectionManager* manager)
{
    std::vector<double> times;
    for (auto _ : state) {
        QString error;
        const double ms = exportOnce(count, out, error, manager);
        if (ms < 0) {
            state.SkipWithError(("export failed: " + error).toUtf8().constData());
            return;
        }
        times.push_back(ms);
    }
    state.counters["median_ms"] = median(times);
    state.counters["us_per_point"] = median(times) * 1000.0 / count;
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_AsciiExportGrowth(benchmark::State& state)
{
    const int count = int(state.range(0));
    growth(state, count, folder().filePath(QStringLiteral("grow%1.csv").arg(count)), nullptr);
}
BENCHMARK(BM_AsciiExportGrowth)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)
    ->Iterations(5)->UseRealTime();

// The four sizes in turn, five rounds, so that the load of a shared machine
// falls on every size alike: the time per point at each (medians) and the
// largest over the smallest, which should stay within 1.1.
void BM_AsciiExportGrowthInTurn(benchmark::State& state)
{
    const int sizes[] = {25000, 50000, 100000, 200000};
    for (const int count : sizes)
        job(count);
    std::map<int, std::vector<double>> times, cpuTimes;
    auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    for (auto _ : state) {
        for (const int count : sizes) {
            QString error;
            const double cpu0 = cpuMs();
            const double ms = exportOnce(count, folder().filePath(QStringLiteral("turn%1.csv").arg(count)), error);
            if (ms < 0) {
                state.SkipWithError(("export failed: " + error).toUtf8().constData());
                return;
            }
            times[count].push_back(ms);
            cpuTimes[count].push_back(cpuMs() - cpu0);
        }
    }
    // The wall time holds the file's fsync, whose wait on a shared disk
    // is the same for every size and weighs most on the smallest; the
    // thread's processor time per point shows the export's own growth.
    auto judge = [&](std::map<int, std::vector<double>>& of, const std::string& name) {
        double least = 0.0, most = 0.0;
        for (const int count : sizes) {
            const double perPoint = median(of[count]) * 1000.0 / count;
            state.counters[name + "us_per_point_" + std::to_string(count / 1000) + "k"] = perPoint;
            least = least > 0.0 ? std::min(least, perPoint) : perPoint;
            most = std::max(most, perPoint);
        }
        state.counters[name + "growth"] = most / least;
    };
    judge(times, "");
    judge(cpuTimes, "cpu_");
}
BENCHMARK(BM_AsciiExportGrowthInTurn)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Every tenth point averaged: each takes its records out of the export.
void BM_AsciiExportAveragedGrowth(benchmark::State& state)
{
    const int count = int(state.range(0));
    Job& j = job(count);
    CCoordAv_CollectionManager manager;
    for (int i = 1; i <= count; i += 10)
        if (CgPoint* p = j.points->FindPoint(QString::number(i))) {
            auto* averager = new CCoordAverager;
            averager->SetPoint(p);
            manager.AddAverager(averager);
        }
    growth(state, count, folder().filePath(QStringLiteral("avg%1.csv").arg(count)), &manager);
}
BENCHMARK(BM_AsciiExportAveragedGrowth)->Arg(12500)->Arg(25000)->Arg(50000)->Arg(100000)
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
