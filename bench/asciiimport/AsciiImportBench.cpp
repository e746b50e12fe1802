// The coordinate import of 100,000 lines (standard layout, grid values) into
// a new job with raw records, beside GDAL's ogr2ogr writing the same CSV as
// Shapefile points in the same run; and 100,000 WGS84 lines (extended
// layout), whose conversion the import makes in one call of the position
// service: that call on the file's positions beside PROJ's
// proj_trans_generic running the very PROJ text our library holds for the
// job system, in the same run (goal <= 1.05; argument 0 the old way, a call
// a line).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "design/CgPointsQV.h"
#include "exchange/import/DlgImportXYZ.h"
#include "exchange/import/ImportXyzHost.h"
#include "gnss/core/CGPSPosition.h"
#include "job/TDSRaw.h"
#include "job/points/CSvPnts.h"
#include "platform/csmap/CsMap.h"
#include "platform/mfc/ModalScript.h"
#include "ui/units/CSurveyUtility.h"

#include "../support/LibraryProjText.h"
#include "../support/SideBySide.h"

namespace {

constexpr int kLines = 100000;

QApplication* App()
{
    static int argc = 1;
    static char name[] = "bench_asciiimport";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

double Latitude(int i) { return 40.5 + (i % 1000) * 1e-4; }
double Longitude(int i) { return -75.5 + (i / 1000) * 1e-4; }
double Height(int i) { return 50.0 + (i % 7); }

// grid: "id,northing,easting,elevation,code"; wgs: the extended layout with
// only the WGS84 columns (UTM zone 18 north).
QString File(bool wgs)
{
    const QString path = Folder().filePath(wgs ? "wgs.csv" : "grid.csv");
    if (QFile::exists(path))
        return path;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    for (int i = 0; i < kLines; ++i) {
        if (wgs)
            f.write(QString::asprintf("%d,,,,TOPO,,%.9f,%.9f,%.3f\n", i + 1, Latitude(i), Longitude(i), Height(i))
                        .toLatin1());
        else
            f.write(QString::asprintf("%d,%.3f,%.3f,%.3f,TOPO\n", i + 1, 4000000.0 + i * 0.1, 500000.0 + i * 0.05,
                                      100.0 + (i % 100))
                        .toLatin1());
    }
    return path;
}

class BenchHost : public CImportXyzHost
{
public:
    CSvPnts* Points() override { return points.get(); }
    CTDSRaw* RawFile() override { return &raw; }
    CGPSPosition* Position() override { return &position; }
    CSurveyUtility* Utility() override { return &units; }
    void SetNextPointId(const QString&) override {}

    std::unique_ptr<CSvPnts> points;
    CTDSRaw raw;
    CGPSPosition position;
    CSurveyUtility units;
};

// A new job for each run: an empty point database and raw file.
void NewJob(BenchHost& host, int run)
{
    host.points = std::make_unique<CSvPnts>();
    auto* group = new CgPointsQV;
    host.points->SetPointGroup(group);
    group->OpenDatabase(Folder().filePath(QStringLiteral("job%1.dbf").arg(run)));
    host.raw.OpenForJob(Folder().filePath(QStringLiteral("job%1.raw").arg(run)), 1);
}

// The dictionaries where the program keeps them, beside itself, and the
// job system.
void WgsJob()
{
    static QTemporaryDir program;
    static bool done = false;
    if (done)
        return;
    done = true;
    qputenv("QV_PROGRAM_FOLDER", program.path().toLocal8Bit());
    const QString mapping = CGPSPosition::MappingFolder();
    QDir().mkpath(mapping);
    for (const QFileInfo& fi : QDir(QV_SOURCE_DIR "/resources/csmap").entryInfoList({"*.csd"}))
        QFile::copy(fi.absoluteFilePath(), mapping + fi.fileName());
    positionServices().jobCoordSysName = [] { return QStringLiteral("UTM84-18N"); };
}

void Import(benchmark::State& state, bool wgs)
{
    App();
    // A question would stop the run: it is answered No, which ends the import.
    ModalScript::SetStrict([](const QString&) { return 0; });
    const QString path = File(wgs);
    if (wgs)
        WgsJob();
    static int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BenchHost host;
        NewJob(host, ++run);
        CDlgImportXYZ dlg(host);
        dlg.SetFilePath(path);
        dlg.m_layout = wgs ? 1 : 3;
        state.ResumeTiming();
        if (dlg.ImportFile() != kLines) {
            const QString why = QStringLiteral("not every line was stored: ") + host.position.GetErrorMessage();
            state.SkipWithError(why.toUtf8().constData());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_ImportGridLines(benchmark::State& state) { Import(state, false); }
BENCHMARK(BM_ImportGridLines)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImportWgs84Lines(benchmark::State& state) { Import(state, true); }
BENCHMARK(BM_ImportWgs84Lines)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The import's conversion of the WGS84 lines, as the import calls it, beside
// PROJ on the library's text for the job system.
void BM_ImportConversion100kVsProjTransGeneric(benchmark::State& state)
{
    const bool whole = state.range(0) == 1;
    App();
    WgsJob();
    CGPSPosition position;
    const bool ready = position.OpenDictionaries(QStringLiteral("Bench")) == 1 && position.LoadJobSystem(0, 0) == 1;
    if (!ready) {
        state.SkipWithError("the job system could not be set up");
        return;
    }
    const LibraryProjText proj("UTM84-18N");
    if (PJ* op = proj.op(); !op) {
        state.SkipWithError(proj.why());
    } else {
        using WgsGrid = CDlgImportXYZ::WgsGrid;
        std::vector<WgsGrid> start(kLines), mine;
        for (int i = 0; i < kLines; ++i) {
            start[i].latitude = Latitude(i);
            start[i].longitude = Longitude(i);
            start[i].height = Height(i);
        }
        std::vector<double> x(kLines), y(kLines);
        constexpr double kRad = M_PI / 180.0;
        RunSideBySide(
            state,
            [&] {
                mine = start;
                if (whole) {
                    CDlgImportXYZ::ConvertToGrid(position, mine);
                } else {
                    for (WgsGrid& m : mine)
                        m.result = position.WgsToGrid(m.latitude, m.longitude, m.height, &m.northing, &m.easting,
                                                      &m.elevation);
                }
                return std::all_of(mine.begin(), mine.end(), [](const WgsGrid& m) { return m.result == 1; });
            },
            [&] {
                // What a caller of PROJ itself would write: the degrees
                // turned in the loop that lays out the arrays, one call.
                for (int i = 0; i < kLines; ++i) {
                    x[i] = start[i].longitude * kRad;
                    y[i] = start[i].latitude * kRad;
                }
                return proj_trans_generic(op, PJ_FWD, x.data(), sizeof(double), kLines, y.data(), sizeof(double),
                                          kLines, nullptr, 0, 0, nullptr, 0, 0)
                       == size_t(kLines);
            });
        state.counters["worst_dxy_m"] = LibraryProjText::Worst(kLines, [&](int i) {
            return std::max(std::fabs(mine[i].easting - x[i]), std::fabs(mine[i].northing - y[i]));
        });
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ImportConversion100kVsProjTransGeneric)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// The yardstick: GDAL reading the same CSV and writing its points as a Shapefile.
void BM_Ogr2OgrCsvToShapefile(benchmark::State& state)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ogr2ogr")).isEmpty()) {
        state.SkipWithError("ogr2ogr is not installed");
        return;
    }
    const QString csv = File(false);
    const std::string out = Folder().filePath(QStringLiteral("ogr")).toStdString();
    const std::string cmd = "rm -rf '" + out + "' && ogr2ogr -f 'ESRI Shapefile' '" + out + "' '" + csv.toStdString() +
                            "' -oo X_POSSIBLE_NAMES=field_3 -oo Y_POSSIBLE_NAMES=field_2 -oo Z_POSSIBLE_NAMES=field_4 "
                            "-oo HEADERS=NO > /dev/null";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("ogr2ogr failed");
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_Ogr2OgrCsvToShapefile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
