// Frame time of a survey-sized scene: 100,000 labelled points and 10,000
// polylines drawn into an 800 x 600 picture, against a plain QPainter
// drawing of the same points, lines and labels straight onto a QImage.
//
// The settled zoom (BM_SettledZoomAgainstFullRedraw): a 2x zoom-in from the
// whole block to its finished picture (the scaled one shown at once, then
// the detail), against a full redraw of all 100k labelled points. Goal:
// ratio <= 0.5, as only what the new view shows is drawn. Its growth
// (BM_SettledZoomGrowth) at n, 2n, 4n, 8n points in the same block must be
// linear: us_per_point stays flat.
//
// The map of a project just opened (BM_PlusMarksAgainstThePainter): 100,000
// plus marks of one colour and nothing else drawn whole, beside the raster
// engine's own cosmetic pen drawing the same number of plus strokes in one
// call. The program's open waits for this picture before its first paint.

#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStaticText>
#include <benchmark/benchmark.h>

#include "../support/BenchMain.h"
#include "../support/SideBySide.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>

namespace {

struct Scene
{
    // the same data for the plain drawing, in world units
    std::vector<QPointF> points;
    std::vector<QString> labels;
    std::vector<QPolygonF> lines;
    std::unique_ptr<HDB> db;
    std::unique_ptr<NDCModel> model;
    std::unique_ptr<NDCView> view;

    int count = 0;
    // plus marks alone, as a job's points are drawn; else labelled crosses
    // and polylines
    bool plain = false;

    Scene(int pointCount, bool plainMarks) : count(pointCount), plain(plainMarks)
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
        hk::SetMarkerSymbol(plain ? "+" : "x");
        hk::SetMarkerSize(0.5);
        hk::SetColorByIndex("markers", 2);
        hk::SetColorByIndex("text", 7);
        hk::StyleSegment("?style library/mapfont");
        for (int i = 0; i < count; ++i) {
            const double x = e(rng), y = n(rng), z = h(rng);
            points.emplace_back(x, y);
            model->InsertMarkerXYZ(x, y, z, 1);
            if (!plain) {
                labels.push_back(QStringLiteral("    %1").arg(i + 1));
                model->InsertText(x, y, z, labels.back(), 1);
            }
        }
        hk::CloseSegment();
        if (!plain) {
            hk::OpenSegment("lines");
            hk::SetColorByIndex("lines", 4);
            for (int i = 0; i < count / 10; ++i) {
                model->RestartPolyline();
                double x = e(rng), y = n(rng);
                lines.emplace_back();
                for (int v = 0; v < 8; ++v) {
                    lines.back() << QPointF(x, y);
                    model->AddPolylineVertexXYZ(x, y, 100, 1);
                    x += 5 + v;
                    y += (v % 2 ? 4 : -3);
                }
            }
            hk::CloseSegment();
        }
        hk::CloseSegment();
        WholeBlock();
    }

    // The camera takes in the whole block.
    void WholeBlock()
    {
        hk::OpenSegmentByKey(view->GetSceneKey());
        hk::SetCameraTarget(model->RelativeX(501000), model->RelativeY(5200750), 0);
        hk::SetCameraPosition(model->RelativeX(501000), model->RelativeY(5200750), 1000);
        hk::SetCameraField(2100, 1600);
        hk::CloseSegment();
    }
};

// One scene at a time: the kit keeps one current database. Each benchmark
// starts from the whole block: one that leaves the camera elsewhere (a zoom
// step run an odd number of times) must not change what the next one draws.
Scene& TheScene(int points = 100000, bool plainMarks = false)
{
    static std::unique_ptr<Scene> s;
    if (!s || s->count != points || s->plain != plainMarks) {
        s.reset();
        s = std::make_unique<Scene>(points, plainMarks);
    } else {
        s->WholeBlock();
    }
    return *s;
}

void ZoomScene(Scene& s, double factor)
{
    hk::OpenSegmentByKey(s.view->GetSceneKey());
    hk::ZoomCamera(factor);
    hk::CloseSegment();
}

// From the whole block, settled, a 2x zoom-in to its finished picture: the
// scaled picture the step shows at once, then the settled one of the same
// camera. The camera goes back out afterwards, untimed.
bool SettledZoomIn(Scene& s)
{
    ZoomScene(s, 2.0);
    s.view->RenderImage();
    const quint64 layers = hk::LayerRenderCount();
    benchmark::DoNotOptimize(s.view->RenderImage().constBits());
    return hk::LayerRenderCount() > layers; // the detail was drawn
}

void SettleWholeBlock(Scene& s)
{
    ZoomScene(s, 0.5);
    s.view->RenderImage();
    s.view->RenderImage();
}

// World to pixels as the kit's camera of the whole block gives them: its
// field of 2100 x 1600 in 800 x 600.
QTransform PlainTransform()
{
    const double scale = 600 / 1600.0;
    QTransform t;
    t.translate(400, 300);
    t.scale(scale, -scale);
    t.translate(-501000, -5200750);
    return t;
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

// The plain drawing: world to pixels by one transform, x markers, polylines
// and labels (each label laid out once, as the kit keeps them).
void BM_PlainQPainterBaseline(benchmark::State& state)
{
    Scene& s = TheScene();
    QImage img(800, 600, QImage::Format_ARGB32_Premultiplied);
    const QTransform t = PlainTransform();
    // the map's label font
    QFont font(QStringLiteral("tahoma"));
    font.setPixelSize(9);
    std::vector<QStaticText> texts;
    texts.reserve(s.labels.size());
    for (const QString& l : s.labels) {
        texts.emplace_back(l);
        texts.back().setTextFormat(Qt::PlainText);
        texts.back().prepare(QTransform(), font);
    }
    for (auto _ : state) {
        img.fill(Qt::black);
        QPainter p(&img);
        p.setPen(QColor(0, 255, 255));
        for (const QPolygonF& line : s.lines)
            p.drawPolyline(t.map(line));
        p.setPen(QColor(255, 255, 0));
        std::vector<QLineF> strokes;
        strokes.reserve(s.points.size() * 2);
        for (const QPointF& w : s.points) {
            const QPointF q = t.map(w);
            strokes.emplace_back(q.x() - 2, q.y() - 2, q.x() + 2, q.y() + 2);
            strokes.emplace_back(q.x() - 2, q.y() + 2, q.x() + 2, q.y() - 2);
        }
        p.drawLines(strokes.data(), int(strokes.size()));
        p.setPen(Qt::white);
        p.setFont(font);
        for (size_t i = 0; i < s.points.size(); ++i)
            p.drawStaticText(t.map(s.points[i]), texts[i]);
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_PlainQPainterBaseline)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// A pan step of the map (a tenth of the field), back and forth: the
// picture of the model is moved and only the uncovered strip drawn.
void BM_PanStep(benchmark::State& state)
{
    Scene& s = TheScene();
    NDCView::SetReady(0); // timed by the picture, not by the widget update
    s.view->RenderImage();
    int i = 0;
    for (auto _ : state) {
        s.view->PanSteps((i++ % 2) ? 1 : -1, 0);
        benchmark::DoNotOptimize(s.view->RenderImage().constBits());
    }
}
BENCHMARK(BM_PanStep)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// A zoom step in and out again: only what is in view is drawn.
void BM_ZoomStep(benchmark::State& state)
{
    Scene& s = TheScene();
    NDCView::SetReady(0);
    int i = 0;
    for (auto _ : state) {
        s.view->ZoomStep((i++ % 2) ? -1 : 1);
        benchmark::DoNotOptimize(s.view->RenderImage().constBits());
    }
}
BENCHMARK(BM_ZoomStep)->Unit(benchmark::kMillisecond)->MinTime(3.0);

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

// Tracking at 10 Hz: 1,000 positions, each moving the staking arrow and
// painted. The model's picture must not be drawn again for an arrow move.
void BM_TrackArrowUpdate(benchmark::State& state)
{
    Scene& s = TheScene();
    s.view->RenderImage();
    s.view->RenderImage();
    const quint64 layersBefore = hk::LayerRenderCount();
    int positions = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i, ++positions) {
            const double t = (positions % 2000) * 0.5;
            s.view->UpdateStakePosition(5200300 + t, 500600 + t, 110, 1.2, 45);
            benchmark::DoNotOptimize(s.view->RenderImage().constBits());
        }
    }
    state.counters["positions"] = positions;
    state.counters["per position ms"] =
        benchmark::Counter(positions / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["scene redrawn"] = double(hk::LayerRenderCount() - layersBefore);
    s.view->ClearStakeArrow();
}
BENCHMARK(BM_TrackArrowUpdate)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SettledZoomAgainstFullRedraw(benchmark::State& state)
{
    Scene& s = TheScene();
    NDCView::SetReady(0);
    s.view->RenderImage();
    hk::DropRenderCaches(); // the model is now known to be large: a picture of its own
    s.view->RenderImage();
    RunSideBySide(
        state, [&] { return SettledZoomIn(s); },
        [&] {
            hk::DropRenderCaches();
            return !s.view->RenderImage().isNull();
        },
        [&] { ZoomScene(s, 0.5); });
}
BENCHMARK(BM_SettledZoomAgainstFullRedraw)->Unit(benchmark::kMillisecond)->Iterations(15)->UseRealTime();

void BM_SettledZoomGrowth(benchmark::State& state)
{
    const int count = int(state.range(0));
    Scene& s = TheScene(count);
    NDCView::SetReady(0);
    s.view->RenderImage();
    hk::DropRenderCaches(); // the model is now known to be large: a picture of its own
    s.view->RenderImage();
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool drawn = SettledZoomIn(s);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (!drawn) {
            state.SkipWithError("the settled picture was not drawn");
            return;
        }
        state.PauseTiming();
        SettleWholeBlock(s);
        state.ResumeTiming();
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    state.counters["median_ms"] = median;
    state.counters["us_per_point"] = median * 1000.0 / count;
}
BENCHMARK(BM_SettledZoomGrowth)->Arg(12500)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->Iterations(7)->UseRealTime();

void BM_PlusMarksAgainstThePainter(benchmark::State& state)
{
    Scene& s = TheScene(100000, true);
    NDCView::SetReady(0);
    QImage img(800, 600, QImage::Format_ARGB32_Premultiplied);
    const QTransform t = PlainTransform();
    std::vector<QLineF> strokes;
    strokes.reserve(s.points.size() * 2);
    for (const QPointF& w : s.points) {
        const QPointF q = t.map(w);
        strokes.emplace_back(q.x() - 2, q.y(), q.x() + 2, q.y());
        strokes.emplace_back(q.x(), q.y() - 2, q.x(), q.y() + 2);
    }
    RunSideBySide(
        state,
        [&] {
            hk::DropRenderCaches();
            return !s.view->RenderImage().isNull();
        },
        [&] {
            img.fill(Qt::black);
            QPainter p(&img);
            p.setPen(QColor(255, 255, 0));
            p.drawLines(strokes.data(), int(strokes.size()));
            p.end();
            benchmark::DoNotOptimize(img.constBits());
            return true;
        });
}
BENCHMARK(BM_PlusMarksAgainstThePainter)->Unit(benchmark::kMillisecond)->Iterations(15)->UseRealTime();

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
    return qvbench::RunBenchmarks(argc, argv);
}
