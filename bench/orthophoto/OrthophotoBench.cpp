// Loading an 8,000 x 8,000 JPEG orthophoto into a background layer (world
// file, decoding, the row copy into the layer's buffer, texture and shell),
// against djpeg (libjpeg-turbo-progs) decoding the same file in the same
// run. The picture is made once and kept in the temporary folder.

#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "view/NDCModel.h"
#include "view/background/BackGndMgrDlg.h"
#include "view/background/BackgroundHost.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <benchmark/benchmark.h>

namespace {

constexpr int Side = 8000;

QString Picture()
{
    static const QString path = [] {
        const QString p = QDir::temp().filePath(QStringLiteral("qv-bench-ortho-%1.jpg").arg(Side));
        if (!QFile::exists(p)) {
            QImage image(Side, Side, QImage::Format_RGB32);
            QPainter painter(&image);
            QLinearGradient g(0, 0, Side, Side);
            g.setColorAt(0, QColor(120, 150, 80));
            g.setColorAt(1, QColor(200, 180, 140));
            painter.fillRect(image.rect(), g);
            for (int i = 0; i < Side; i += 97)
                painter.fillRect(i, (i * 7) % Side, 60, 40, QColor(170, 60, 50));
            painter.end();
            image.save(p + QStringLiteral(".part"), "JPEG", 85);
            QFile::rename(p + QStringLiteral(".part"), p);
        }
        QFile world(p.left(p.size() - 3) + QStringLiteral("jgw"));
        if (world.open(QIODevice::WriteOnly))
            world.write("0.1\n0\n0\n-0.1\n500000.05\n4000000.05\n");
        return p;
    }();
    return path;
}

QApplication* App()
{
    static int argc = 1;
    static char name[] = "bench_orthophoto";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

class ModelHost : public CBackgroundHost
{
public:
    explicit ModelHost(NDCModel* model) : m_model(model) {}
    NDCModel* Model() override { return m_model; }

private:
    NDCModel* m_model;
};

void BM_DjpegDecodes(benchmark::State& state)
{
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    if (djpeg.isEmpty()) {
        state.SkipWithError("djpeg (libjpeg-turbo-progs) is not installed");
        return;
    }
    const QString path = Picture();
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(djpeg, {QStringLiteral("-ppm"), path});
        p.waitForFinished(-1);
        benchmark::DoNotOptimize(p.exitCode());
    }
}
BENCHMARK(BM_DjpegDecodes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_LoadIntoALayer(benchmark::State& state)
{
    App();
    const QString path = Picture();
    HDB db;
    NDCModel model;
    model.Init();
    ModelHost host(&model);
    setBackgroundHost(&host);
    for (auto _ : state) {
        CBackGndMgrDlg dlg;
        dlg.AddImageLayer(path, QStringLiteral("jpg"), QStringLiteral("1,100"));
        if (dlg.GetImageCount() != 1)
            state.SkipWithError("the picture was not loaded");
        state.PauseTiming();
        dlg.ClearTree();
        state.ResumeTiming();
    }
    setBackgroundHost(nullptr);
}
BENCHMARK(BM_LoadIntoALayer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
