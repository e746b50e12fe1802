// The coordinate import of 100,000 WGS84 lines (extended layout) into a job
// in UTM zone 18 north, through the running program's own hosts, in the same
// run as its yardsticks:
// - the whole import beside GDAL's ogr2ogr reading the same CSV and writing
//   its points reprojected to the same zone as a Shapefile;
// - its conversion alone, the position service's one call for every line
//   as the import makes it, with the program's hooks in, beside PROJ's
//   proj_trans_generic running the very PROJ text our library holds for the
//   system on the same positions (goal <= 1.05). Argument 0 shows the old
//   way beside it, one conversion call a line; argument 2 the array call
//   with the job's Helmert hook taken out, which the program never does:
//   while that hook is filled the service converts one position at a time.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/AppExchangeHosts.h"
#include "app/QuorvexApp.h"
#include "exchange/import/DlgImportXYZ.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2.h"
#include "platform/mfc/ModalScript.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"

#include "../support/BenchMain.h"
#include "../support/BenchProgram.h"
#include "../support/LibraryProjText.h"
#include "../support/SideBySide.h"

namespace {

constexpr int kLines = 100000;
const char* const kSystem = "UTM84-18N";

double Latitude(int i) { return 40.5 + (i % 1000) * 1e-4; }
double Longitude(int i) { return -75.5 + (i / 1000) * 1e-4; }
double Height(int i) { return 50.0 + (i % 7); }

struct Program
{
    QTemporaryDir root;
    std::unique_ptr<CQuorvexApp> app;
};

Program& program()
{
    static Program* p = [] {
        auto* prog = new Program;
        prog->app = qvbench::StartProgram(prog->root, QStringLiteral("Bench"));
        prog->app->GetUtility()->SetUnitLen(UL_Metre);
        prog->app->SetCoordSysKey(QString::fromLatin1(kSystem));
        return prog;
    }();
    return *p;
}

// The file of one run: its own point IDs, so that no line meets a stored
// point; the CSV of the anchor has the same positions.
QString File(const QString& prefix)
{
    const QString path = program().root.filePath(prefix + QStringLiteral(".csv"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    for (int i = 0; i < kLines; ++i)
        f.write(QString::asprintf("%s%d,,,,TOPO,,%.9f,%.9f,%.3f\n", qPrintable(prefix), i + 1, Latitude(i),
                                  Longitude(i), Height(i))
                    .toLatin1());
    return path;
}

void BM_ImportWgs84Lines100kVsOgr2Ogr(benchmark::State& state)
{
    Program& p = program();
    const QString ogr2ogr = FindTool(state, "ogr2ogr", "gdal-bin");
    if (ogr2ogr.isEmpty())
        return;
    const QString anchorCsv = p.root.filePath(QStringLiteral("anchor.csv"));
    {
        QFile f(anchorCsv);
        f.open(QIODevice::WriteOnly);
        f.write("id,lat,lon,h\n");
        for (int i = 0; i < kLines; ++i)
            f.write(QString::asprintf("%d,%.9f,%.9f,%.3f\n", i + 1, Latitude(i), Longitude(i), Height(i)).toLatin1());
    }
    const std::string out = p.root.filePath(QStringLiteral("ogr")).toStdString();
    const std::string cmd = "rm -rf '" + out + "' && '" + ogr2ogr.toStdString() + "' -f 'ESRI Shapefile' '" + out
                            + "' '" + anchorCsv.toStdString()
                            + "' -oo X_POSSIBLE_NAMES=lon -oo Y_POSSIBLE_NAMES=lat -oo Z_POSSIBLE_NAMES=h"
                              " -s_srs EPSG:4326 -t_srs EPSG:32618 > /dev/null";
    // A question would stop the run: it is answered No, which ends the import.
    ModalScript::SetStrict([](const QString&) { return 0; });
    int run = 0, stored = kLines;
    QString path = File(QStringLiteral("R%1_").arg(run));
    AppImportXyzHost host(p.app.get());
    RunSideBySide(
        state,
        [&] {
            CDlgImportXYZ dlg(host);
            dlg.SetFilePath(path);
            dlg.m_layout = 1;
            stored = dlg.ImportFile();
            return stored == kLines;
        },
        [&] { return std::system(cmd.c_str()) == 0; },
        [&] { path = File(QStringLiteral("R%1_").arg(++run)); });
    ModalScript::SetStrict(nullptr);
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ImportWgs84Lines100kVsOgr2Ogr)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImportConversion100kVsProjTransGeneric(benchmark::State& state)
{
    const bool whole = state.range(0) != 0;
    Program& p = program();
    // The program's Helmert hook, given back however the run ends.
    struct Kept
    {
        PositionServices& services = positionServices();
        const decltype(PositionServices::applyHelmert) helmert = services.applyHelmert;
        ~Kept() { services.applyHelmert = helmert; }
    } kept;
    if (state.range(0) == 2)
        kept.services.applyHelmert = nullptr;
    G2* g2 = p.app->GetG2();
    CGPSPosition* position = g2 ? &g2->GetPositionService() : nullptr;
    // The job system as the import prepares it.
    if (!position || position->OpenDictionaries(QStringLiteral("Bench")) != 1 || position->LoadJobSystem(0, 0) != 1) {
        state.SkipWithError("the job system could not be set up");
        return;
    }
    const LibraryProjText proj(kSystem);
    PJ* op = proj.op();
    if (!op) {
        state.SkipWithError(proj.why());
        return;
    }
    std::vector<PositionLlh> in(kLines);
    for (int i = 0; i < kLines; ++i)
        in[i] = {Latitude(i), Longitude(i), Height(i)};
    std::vector<PositionNeh> out(kLines);
    std::vector<CGPSPosition::Result> results(kLines);
    std::vector<double> x(kLines), y(kLines);
    constexpr double kRad = M_PI / 180.0;
    RunSideBySide(
        state,
        [&] {
            if (whole) {
                position->WgsToGridMany(in, out, results);
            } else {
                for (int i = 0; i < kLines; ++i)
                    results[i] = position->WgsToGrid(in[i].latitude, in[i].longitude, in[i].height, &out[i].northing,
                                                     &out[i].easting, &out[i].elevation);
            }
            return std::all_of(results.begin(), results.end(),
                               [](CGPSPosition::Result r) { return r == CGPSPosition::Converted; });
        },
        [&] {
            // What a caller of PROJ itself would write: the degrees turned
            // in the loop that lays out the arrays, one call.
            for (int i = 0; i < kLines; ++i) {
                x[i] = in[i].longitude * kRad;
                y[i] = in[i].latitude * kRad;
            }
            return proj_trans_generic(op, PJ_FWD, x.data(), sizeof(double), kLines, y.data(), sizeof(double), kLines,
                                      nullptr, 0, 0, nullptr, 0, 0)
                   == size_t(kLines);
        });
    state.counters["worst_dxy_m"] = LibraryProjText::Worst(kLines, [&](int i) {
        return std::max(std::fabs(out[i].easting - x[i]), std::fabs(out[i].northing - y[i]));
    });
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ImportConversion100kVsProjTransGeneric)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return qvbench::RunWithProgram(argc, argv); }
