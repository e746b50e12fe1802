// The KML export of a job of 100,000 points in UTM zone 11 (NAD83), through
// the running program's own hosts, in the same run as its yardsticks:
// - the whole export beside GDAL's ogr2ogr writing the same points as KML
//   from a CSV with the same reprojection;
// - its conversion alone, the program's one call for every point, beside
//   PROJ's proj_trans_generic running the very PROJ text our library holds
//   for the system on the same positions (goal <= 1.05). Argument 0 shows
//   the old way beside it, one conversion call a point.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/AppHosts.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "design/CgPointsQV.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2.h"
#include "job/points/CSvPnts.h"
#include "linework/kml/KmlFile.h"
#include "platform/csmap/CsMap.h"
#include "tools/Pnt.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"

#include "../support/BenchMain.h"
#include "../support/BenchProgram.h"
#include "../support/LibraryProjText.h"
#include "../support/SideBySide.h"

namespace {

constexpr int kCount = 100000;
const char* const kSystem = "UTM83-11";

struct Program
{
    QTemporaryDir root;
    std::unique_ptr<CQuorvexApp> app;
    QString csv;
};

double East(int i) { return 440000.0 + (i % 400) * 50.0 + 0.125; }
double North(int i) { return 3770000.0 + (i / 400) * 50.0 + 0.375; }
double Height(int i) { return 100.0 + (i % 97); }

// The program started on a new project in UTM83-11, metres, with the points.
Program& program()
{
    static Program* p = [] {
        auto* prog = new Program;
        prog->app = qvbench::StartProgram(prog->root, QStringLiteral("Bench"));
        CQuorvexApp* app = prog->app.get();
        app->GetUtility()->SetUnitLen(UL_Metre);
        app->SetCoordSysKey(QString::fromLatin1(kSystem));

        CgPointsQV* group = app->GetProjDoc()->GetCgPoints();
        group->SetAutoFlush(0);
        prog->csv = prog->root.filePath(QStringLiteral("points.csv"));
        QFile csv(prog->csv);
        csv.open(QIODevice::WriteOnly);
        csv.write("Name,Description,E,N,Z\n");
        for (int i = 0; i < kCount; ++i) {
            Pnt pt(QString::number(i + 1), East(i), North(i), Height(i), QStringLiteral("TOPO"));
            app->GetProjDoc()->GetPoints()->AddPoint(&pt, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0);
            csv.write(QStringLiteral("%1,TOPO,%2,%3,%4\n")
                          .arg(i + 1)
                          .arg(East(i), 0, 'f', 4)
                          .arg(North(i), 0, 'f', 4)
                          .arg(Height(i))
                          .toUtf8());
        }
        group->SetAutoFlush(1);
        return prog;
    }();
    return *p;
}

// The positions as the export hands them to the conversion: metres.
std::vector<KmlPosition> Positions()
{
    std::vector<KmlPosition> all(kCount);
    for (int i = 0; i < kCount; ++i) {
        all[i].northing = North(i);
        all[i].easting = East(i);
        all[i].height = Height(i);
    }
    return all;
}

// The whole export through the program's hosts beside GDAL's KML driver.
void BM_KmlExport100kVsOgr2Ogr(benchmark::State& state)
{
    Program& p = program();
    const QString ogr2ogr = FindTool(state, "ogr2ogr", "gdal-bin");
    if (ogr2ogr.isEmpty())
        return;
    const QString out = p.root.filePath(QStringLiteral("out.kml"));
    const std::string ogrOut = p.root.filePath(QStringLiteral("ogr.kml")).toStdString();
    const std::string cmd = "rm -f '" + ogrOut + "' && '" + ogr2ogr.toStdString() + "' -f KML '" + ogrOut + "' '"
                            + p.csv.toStdString()
                            + "' -oo X_POSSIBLE_NAMES=E -oo Y_POSSIBLE_NAMES=N -oo Z_POSSIBLE_NAMES=Z"
                              " -s_srs EPSG:26911 -t_srs EPSG:4326 > /dev/null";
    RunSideBySide(
        state, [&] { return KmlFile().Export(out, QStringLiteral("bench")) == 1; },
        [&] { return std::system(cmd.c_str()) == 0; });
    state.counters["kml_bytes"] = double(QFileInfo(out).size());
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_KmlExport100kVsOgr2Ogr)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The export's conversion: the program's hook with every point in one call
// (argument 1), or the old way, a conversion call a point (0), beside PROJ on
// the text our library turns the system's grid with.
void BM_KmlConversion100kVsProjTransGeneric(benchmark::State& state)
{
    const bool whole = state.range(0) == 1;
    Program& p = program();
    const KmlServices& s = kmlServices();
    const LibraryProjText proj(kSystem);
    PJ* op = proj.op();
    G2* g2 = p.app->GetG2();
    if (!op || !s.toLl84Many || !g2) {
        state.SkipWithError(!op ? proj.why() : "the program has no conversion");
    } else {
        const QString system = QString::fromLatin1(kSystem);
        CGPSPosition& position = g2->GetPositionService();
        const std::vector<KmlPosition> start = Positions();
        // The hook turns the positions it is given: each run gets them
        // afresh outside its time, as the export gathers them only once.
        std::vector<KmlPosition> mine = start, converted;
        std::vector<double> x(kCount), y(kCount), lon(kCount), lat(kCount);
        QString error;
        constexpr double kDeg = 180.0 / M_PI;
        RunSideBySide(
            state,
            [&] {
                if (whole) {
                    s.toLl84Many(system, mine, &error);
                } else {
                    for (KmlPosition& m : mine) {
                        double n = m.northing, e = m.easting, h = m.height;
                        m.result = position.ConvertBetweenSystems(system, &n, &e, &h, QStringLiteral("LL84"),
                                                                  &m.latitude, &m.longitude, &m.ellipsoidHeight, 1);
                    }
                }
                return std::all_of(mine.begin(), mine.end(), [](const KmlPosition& m) { return m.result != 4; });
            },
            [&] {
                // What a caller of PROJ itself would write: the arrays laid
                // out, one call, the radians turned to degrees.
                for (int i = 0; i < kCount; ++i) {
                    x[i] = start[i].easting;
                    y[i] = start[i].northing;
                }
                const size_t n = proj_trans_generic(op, PJ_INV, x.data(), sizeof(double), kCount, y.data(),
                                                    sizeof(double), kCount, nullptr, 0, 0, nullptr, 0, 0);
                for (int i = 0; i < kCount; ++i) {
                    lon[i] = x[i] * kDeg;
                    lat[i] = y[i] * kDeg;
                }
                return n == size_t(kCount);
            },
            [&] {
                converted.swap(mine);
                mine = start;
            });
        state.counters["worst_ddeg"] = LibraryProjText::Worst(kCount, [&](int i) {
            return std::max(std::fabs(converted[i].longitude - lon[i]), std::fabs(converted[i].latitude - lat[i]));
        });
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_KmlConversion100kVsProjTransGeneric)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return qvbench::RunWithProgram(argc, argv); }
