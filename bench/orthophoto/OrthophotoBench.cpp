// Loading an 8,000 x 8,000 JPEG orthophoto into a background layer (world
// file, decoding into the layer's buffer, texture and shell),
// against djpeg (libjpeg-turbo-progs) decoding the same file to PPM in the
// same run. The picture is made once and kept in the temporary folder.

#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "view/NDCModel.h"
#include "view/background/BackGndMgrDlg.h"
#include "view/background/BackgroundHost.h"

#include "../support/SideBySide.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <optional>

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

// Ours and djpeg in turn, five times each, medians and their ratio.
void BM_LoadIntoALayer(benchmark::State& state)
{
    App();
    const QString djpeg = FindTool(state, "djpeg", "libjpeg-turbo-progs");
    if (djpeg.isEmpty())
        return;
    const QString path = Picture();
    HDB db;
    NDCModel model;
    model.Init();
    ModelHost host(&model);
    setBackgroundHost(&host);
    std::optional<CBackGndMgrDlg> dlg;
    RunSideBySide(
        state,
        [&] {
            dlg.emplace();
            dlg->AddImageLayer(path, QStringLiteral("jpg"), QStringLiteral("1,100"));
            return dlg->GetImageCount() == 1;
        },
        [&] { return RunTool(djpeg, {QStringLiteral("-ppm"), path}); },
        [&] {
            dlg->ClearTree();
            dlg.reset();
        });
    setBackgroundHost(nullptr);
}
BENCHMARK(BM_LoadIntoALayer)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
