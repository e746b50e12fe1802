// The coordinate import of 100,000 lines (standard layout, grid values) into
// a new job with raw records, beside GDAL's ogr2ogr writing the same CSV as
// Shapefile points in the same run; and 100,000 WGS84 lines (extended
// layout), whose conversion bench_gnss_convert measures on its own.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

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
            f.write(QString::asprintf("%d,,,,TOPO,,%.9f,%.9f,%.3f\n", i + 1, 40.5 + (i % 1000) * 1e-4,
                                      -75.5 + (i / 1000) * 1e-4, 50.0 + (i % 7))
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

void Import(benchmark::State& state, bool wgs)
{
    App();
    // A question would stop the run: it is answered No, which ends the import.
    ModalScript::SetStrict([](const QString&) { return 0; });
    const QString path = File(wgs);
    if (wgs) {
        // The dictionaries where the program keeps them, beside itself.
        static QTemporaryDir program;
        qputenv("QV_PROGRAM_FOLDER", program.path().toLocal8Bit());
        const QString mapping = CGPSPosition::MappingFolder();
        QDir().mkpath(mapping);
        for (const QFileInfo& fi : QDir(QV_SOURCE_DIR "/resources/csmap").entryInfoList({"*.csd"}))
            QFile::copy(fi.absoluteFilePath(), mapping + fi.fileName());
        positionServices().jobCoordSysName = [] { return QStringLiteral("UTM84-18N"); };
    }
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
