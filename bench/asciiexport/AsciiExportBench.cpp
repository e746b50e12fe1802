// The ASCII export of a job of 100,000 points with a 200,000-record raw file
// in the Extended columns sorted by point ID, beside GDAL's ogr2ogr writing
// the job's point table as CSV ordered by PNTID, in the same run; and the
// same export of a job twice as large, which should take about twice as long.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "design/CgPointsQV.h"
#include "exchange/ascii/AsciiOutEngine.h"
#include "job/points/CSvPnts.h"
#include "tools/Pnt.h"
#include "ui/settings/AsciiOutFormat.h"
#include "ui/settings/SettingsXML.h"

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

void exportJob(benchmark::State& state, int count)
{
    Job& j = job(count);
    CSettingsXML store;
    CAsciiOutFormatCollection formats(&store);
    const QList<int> extended{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    auto* byId = new CAsciiOutFormat;
    byId->Set(QStringLiteral("ExtendedById"), &extended, 0, CAsciiOutFormat::SortPointId, CAsciiOutFormat::TimeGps);
    formats.Add(byId);
    CAsciiOutSpec spec(&formats);
    spec.SetAll(QStringLiteral("All"), 3, 0, 1, 1, 0, QStringLiteral("ExtendedById"), &formats);
    const QString out = folder().filePath(QStringLiteral("out%1.csv").arg(count));
    for (auto _ : state) {
        CAsciiOutEngine engine;
        QString error;
        if (engine.Export(out, j.raw, &spec, j.points.get(), nullptr, &error) != 1)
            state.SkipWithError(error.toUtf8().constData());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_AsciiExport100k(benchmark::State& state) { exportJob(state, 100000); }
BENCHMARK(BM_AsciiExport100k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_AsciiExport200k(benchmark::State& state) { exportJob(state, 200000); }
BENCHMARK(BM_AsciiExport200k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The yardstick: GDAL writing the same point table as CSV in PNTID order.
void BM_Ogr2OgrSortedCsv(benchmark::State& state)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ogr2ogr")).isEmpty()) {
        state.SkipWithError("ogr2ogr is not installed");
        return;
    }
    Job& j = job(100000);
    const std::string out = folder().filePath(QStringLiteral("ogr.csv")).toStdString();
    const std::string cmd = "rm -f '" + out + "' && ogr2ogr -f CSV '" + out + "' '" + j.dbf.toStdString() +
        "' -sql 'SELECT * FROM job100000 ORDER BY PNTID' > /dev/null";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("ogr2ogr failed");
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_Ogr2OgrSortedCsv)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
