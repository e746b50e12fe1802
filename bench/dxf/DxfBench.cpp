// Reading an ezdxf-made drawing of 200,000 mixed entities (lines, light
// polylines with bulges, texts, inserts) into the scene, against GDAL's
// reading of the same file (ogrinfo -ro -al -q) side by side in one run.
// The drawing is made once and kept in the temporary folder.

#include "design/DXFCollectionQV.h"
#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "view/NDCModel.h"
#include "view/dxf/NDCDxf.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>

#include "../support/SideBySide.h"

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

// Ours (the read alone; making and emptying the collection is untimed) and
// ogrinfo, output to the null device, in turn on the same drawing.
// Goal: ratio <= 0.15.
void BM_ReadIntoTheSceneVsOgrinfo(benchmark::State& state)
{
    const QString ogrinfo = FindTool(state, "ogrinfo", "gdal-bin");
    if (ogrinfo.isEmpty())
        return;
    App();
    const QString path = Drawing();
    HDB db;
    NDCModel model;
    model.Init();
    DXFCollectionQV* collection = nullptr;
    hk::Key layers = hk::InvalidKey;
    auto prepare = [&] {
        hk::OpenSegmentByKey(model.GetModelKey());
        layers = hk::OpenSegment(QStringLiteral("dxf layers"));
        hk::CloseSegment();
        hk::CloseSegment();
        collection = new DXFCollectionQV;
        collection->setSegmentKey(std::intptr_t(layers));
    };
    prepare();
    QString error;
    RunSideBySide(
        state, [&] { return collection->GetDxfReader()->ReadFile(&model, path, &error) == 1; },
        [&] { return RunTool(ogrinfo, {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), path}); },
        [&] {
            collection->CacheUnload();
            delete collection;
            hk::DeleteByKey(layers);
            prepare();
        });
    if (!error.isEmpty())
        state.SetLabel(error.toStdString());
    collection->CacheUnload();
    delete collection;
}
BENCHMARK(BM_ReadIntoTheSceneVsOgrinfo)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
