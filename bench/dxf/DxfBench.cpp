// Reading an ezdxf-made drawing of 200,000 mixed entities (lines, light
// polylines with bulges, texts, inserts) into the scene, against GDAL's
// reading of the same file (ogrinfo -ro -al -q) in the same run. The
// drawing is made once and kept in the temporary folder.

#include "design/DXFCollectionQV.h"
#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "view/NDCModel.h"
#include "view/dxf/NDCDxf.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>

namespace {

QString Drawing()
{
    static const QString path = [] {
        const QString p = QDir::temp().filePath(QStringLiteral("qv-bench-200k.dxf"));
        if (!QFile::exists(p)) {
            QProcess make;
            make.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral(QV_SOURCE_DIR "/bench/dxf/make_drawing.py"), p + QStringLiteral(".part")});
            make.waitForFinished(-1);
            QFile::rename(p + QStringLiteral(".part"), p);
        }
        return p;
    }();
    return path;
}

QApplication* App()
{
    static int argc = 1;
    static char name[] = "bench_dxf";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

void BM_OgrinfoReadsTheDrawing(benchmark::State& state)
{
    const QString path = Drawing();
    for (auto _ : state) {
        QProcess ogr;
        ogr.start(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), path});
        ogr.waitForFinished(-1);
        benchmark::DoNotOptimize(ogr.readAllStandardOutput().size());
    }
}
BENCHMARK(BM_OgrinfoReadsTheDrawing)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ReadIntoTheScene(benchmark::State& state)
{
    App();
    const QString path = Drawing();
    HDB db;
    NDCModel model;
    model.Init();
    for (auto _ : state) {
        state.PauseTiming();
        hk::OpenSegmentByKey(model.GetModelKey());
        const hk::Key layers = hk::OpenSegment(QStringLiteral("dxf layers"));
        hk::CloseSegment();
        hk::CloseSegment();
        auto* collection = new DXFCollectionQV;
        collection->setSegmentKey(std::intptr_t(layers));
        state.ResumeTiming();
        QString error;
        if (!collection->GetDxfReader()->ReadFile(&model, path, &error))
            state.SkipWithError(error.toUtf8().constData());
        state.PauseTiming();
        collection->CacheUnload();
        delete collection;
        hk::DeleteByKey(layers);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadIntoTheScene)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
