// The KML export of a job of 100,000 points in UTM zone 11 (NAD83), beside
// GDAL's ogr2ogr writing the same points as KML from a CSV with the same
// reprojection (the driver writes WGS84), in the same run.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <string>

#include "design/CgPointsQV.h"
#include "gnss/core/CGPSPosition.h"
#include "job/points/CSvPnts.h"
#include "linework/kml/KmlFile.h"
#include "platform/csmap/CsMap.h"
#include "tools/Pnt.h"

namespace {

constexpr int kCount = 100000;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

struct Job
{
    std::unique_ptr<CSvPnts> points;
    std::unique_ptr<CGPSPosition> position;
    QString csv;
};

Job& job()
{
    static Job j;
    if (j.points)
        return j;
    QDir().mkpath(CGPSPosition::MappingFolder());
    CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
    j.position = std::make_unique<CGPSPosition>();
    j.position->OpenDictionaries(QStringLiteral("Bench"));
    j.points = std::make_unique<CSvPnts>();
    auto* group = new CgPointsQV;
    j.points->SetPointGroup(group);
    group->OpenDatabase(folder().filePath(QStringLiteral("job.dbf")));
    group->SetAutoFlush(0);
    j.csv = folder().filePath(QStringLiteral("points.csv"));
    QFile csv(j.csv);
    csv.open(QIODevice::WriteOnly);
    csv.write("Name,Description,E,N,Z\n");
    for (int i = 0; i < kCount; ++i) {
        const double e = 440000.0 + (i % 400) * 50.0, n = 3770000.0 + (i / 400) * 50.0, z = 100.0 + (i % 97);
        Pnt p(QString::number(i + 1), e, n, z, QStringLiteral("TOPO"));
        j.points->AddPoint(&p, 0, 0, 1, 1, 0, 1, 0, 0, 0, 1);
        csv.write(QStringLiteral("%1,TOPO,%2,%3,%4\n").arg(i + 1).arg(e, 0, 'f', 4).arg(n, 0, 'f', 4).arg(z).toUtf8());
    }
    group->SetAutoFlush(1);
    KmlServices& s = kmlServices();
    s.points = [] { return job().points.get(); };
    s.toMetres = [](double v) { return v; };
    s.jobSystem = [] { return QStringLiteral("UTM83-11"); };
    s.toLl84Many = [](const QString& key, std::vector<KmlPosition>& all, QString*) {
        for (KmlPosition& p : all) {
            double n = p.northing, e = p.easting, h = p.height;
            p.result = int(job().position->ConvertBetweenSystems(key, &n, &e, &h, QStringLiteral("LL84"), &p.latitude,
                                                                 &p.longitude, &p.ellipsoidHeight, 1));
        }
    };
    return j;
}

void BM_KmlExport100k(benchmark::State& state)
{
    job();
    const QString out = folder().filePath(QStringLiteral("out.kml"));
    for (auto _ : state) {
        KmlFile kml;
        if (kml.Export(out, QStringLiteral("bench")) != 1)
            state.SkipWithError("the export failed");
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_KmlExport100k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The yardstick: GDAL's KML driver with the same reprojection.
void BM_Ogr2OgrKml100k(benchmark::State& state)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ogr2ogr")).isEmpty()) {
        state.SkipWithError("ogr2ogr is not installed");
        return;
    }
    const Job& j = job();
    const std::string out = folder().filePath(QStringLiteral("ogr.kml")).toStdString();
    const std::string cmd = "rm -f '" + out + "' && ogr2ogr -f KML '" + out + "' '" + j.csv.toStdString()
                            + "' -oo X_POSSIBLE_NAMES=E -oo Y_POSSIBLE_NAMES=N -oo Z_POSSIBLE_NAMES=Z"
                              " -s_srs EPSG:26911 -t_srs EPSG:4326 > /dev/null";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("ogr2ogr failed");
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Ogr2OgrKml100k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
