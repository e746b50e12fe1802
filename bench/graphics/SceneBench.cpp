// Frame time of a survey-sized scene: 100,000 labelled points and 10,000
// polylines drawn into an 800 x 600 picture.

#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

struct Scene
{
    std::unique_ptr<HDB> db;
    std::unique_ptr<NDCModel> model;
    std::unique_ptr<NDCView> view;

    Scene()
    {
        db = std::make_unique<HDB>();
        model = std::make_unique<NDCModel>();
        model->Init();
        view = std::make_unique<NDCView>(model.get());
        view->Init();
        view->SetWindowSize(QSize(800, 600));
        model->ResetScene();
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> e(500000, 502000), n(5200000, 5201500), h(100, 120);
        hk::OpenSegmentByKey(model->GetModelKey());
        hk::OpenSegment("points");
        hk::SetMarkerSymbol("x");
        hk::SetMarkerSize(0.5);
        hk::SetColorByIndex("markers", 2);
        hk::SetColorByIndex("text", 7);
        hk::StyleSegment("?style library/mapfont");
        for (int i = 0; i < 100000; ++i) {
            const double x = e(rng), y = n(rng), z = h(rng);
            model->InsertMarkerXYZ(x, y, z, 1);
            model->InsertText(x, y, z, QStringLiteral("    %1").arg(i + 1), 1);
        }
        hk::CloseSegment();
        hk::OpenSegment("lines");
        hk::SetColorByIndex("lines", 4);
        for (int i = 0; i < 10000; ++i) {
            model->RestartPolyline();
            double x = e(rng), y = n(rng);
            for (int v = 0; v < 8; ++v) {
                model->AddPolylineVertexXYZ(x, y, 100, 1);
                x += 5 + v;
                y += (v % 2 ? 4 : -3);
            }
        }
        hk::CloseSegment();
        hk::CloseSegment();
        // the camera takes in the whole block
        hk::OpenSegmentByKey(view->GetSceneKey());
        hk::SetCameraTarget(model->RelativeX(501000), model->RelativeY(5200750), 0);
        hk::SetCameraPosition(model->RelativeX(501000), model->RelativeY(5200750), 1000);
        hk::SetCameraField(2100, 1600);
        hk::CloseSegment();
    }
};

Scene& TheScene()
{
    static Scene s;
    return s;
}

// Everything drawn again, as after a change to the model.
void BM_FullFrame(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state) {
        hk::DropRenderCaches();
        benchmark::DoNotOptimize(s.view->RenderImage().constBits());
    }
}
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// A pan: the camera moves, every item is projected again.
void BM_PanFrame(benchmark::State& state)
{
    Scene& s = TheScene();
    int i = 0;
    for (auto _ : state) {
        hk::OpenSegmentByKey(s.view->GetSceneKey());
        const double dx = (i++ % 2) ? 1 : -1;
        hk::Camera c;
        hk::ShowCamera(&c);
        hk::SetCameraTarget(c.target.x + dx, c.target.y, c.target.z);
        hk::SetCameraPosition(c.position.x + dx, c.position.y, c.position.z);
        hk::CloseSegment();
        benchmark::DoNotOptimize(s.view->RenderImage().constBits());
    }
}
BENCHMARK(BM_PanFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// A marker of the work area moves (a staking position): the model's
// picture is kept and only put together again.
void BM_WorkAreaChangeFrame(benchmark::State& state)
{
    Scene& s = TheScene();
    hk::OpenSegmentByKey(s.view->GetWorkAreaKey());
    const hk::Key seg = hk::OpenSegment("bench");
    hk::CloseSegment();
    hk::CloseSegment();
    s.view->RenderImage();
    s.view->RenderImage();
    int i = 0;
    for (auto _ : state) {
        hk::FlushContentsByKey(seg, "geometry");
        hk::OpenSegmentByKey(seg);
        hk::InsertMarker(float(i++ % 100), 0, 0);
        hk::CloseSegment();
        benchmark::DoNotOptimize(s.view->RenderImage().constBits());
    }
}
BENCHMARK(BM_WorkAreaChangeFrame)->Unit(benchmark::kMillisecond);

// A redraw with nothing changed reuses the picture.
void BM_UnchangedRedraw(benchmark::State& state)
{
    Scene& s = TheScene();
    s.view->RenderImage();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.view->RenderImage().constBits());
}
BENCHMARK(BM_UnchangedRedraw)->Unit(benchmark::kMicrosecond);

// Picking in the full scene.
void BM_PickAtPixel(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(hk::ComputeSelectionAt(s.view->GetViewKey(), 400, 300));
}
BENCHMARK(BM_PickAtPixel)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
