// The parallel figure of a 2,000-node figure, as one keystroke in the
// station and offset bar rebuilds it, beside python3-shapely's
// parallel_offset of the same nodes timed in the same run; and the rebuild
// with its drawing into the map scene.

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <benchmark/benchmark.h>

#include "../support/BenchMain.h"
#include <cmath>

#include "linework/figures/CFigures.h"
#include "linework/figures/OffsetFigure.h"
#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "view/DoublePrecision.h"
#include "view/NDCModel.h"
#include "view/SceneAccess.h"

namespace {

constexpr int kNodes = 2000;
constexpr double kOffset = 1.5;

// A winding line of straight segments: every corner bends, none folds back.
struct Line
{
    CFigures figures;
    FigInfo* figure = nullptr;
    QJsonArray coords;

    Line()
    {
        figure = figures.CreateFigInfo();
        SegmentPnt* last = nullptr;
        for (int i = 0; i < kNodes; ++i) {
            const double e = 1000.0 + i * 2.0;
            const double n = 2000.0 + 25.0 * std::sin(i * 0.05) + ((i % 2) ? 0.4 : -0.4);
            last = figures.CreateSegment(figure, Pnt(QString::number(i + 1), e, n, 10.0), CFigures::SegLine, last);
            coords.append(QJsonArray{e, n});
        }
    }
};

Line& line()
{
    static Line* l = new Line;
    return *l;
}

void BM_OffsetFigureRebuild(benchmark::State& state)
{
    Line& l = line();
    FigInfo* previous = nullptr;
    int corners = 0;
    for (auto _ : state) {
        if (previous)
            l.figures.DeleteFigure(previous, 0);
        previous = BuildOffsetFigure(l.figures, l.figure, kOffset, &corners);
    }
    if (!previous || corners != 1 || CFigures::CountNodes(previous) != kNodes)
        state.SkipWithError("the offset figure is not whole");
    l.figures.DeleteFigure(previous, 0);
    state.counters["nodes"] = kNodes;
}
BENCHMARK(BM_OffsetFigureRebuild)->Unit(benchmark::kMicrosecond);

// shapely's time per call, measured by timeit in one python3 run over the
// same nodes; reported as the manual time of each iteration.
void BM_ShapelyParallelOffset(benchmark::State& state)
{
    static double seconds = -1.0;
    if (seconds < 0) {
        const QString script = QStringLiteral(
            "import json, sys, timeit\n"
            "from shapely.geometry import LineString\n"
            "g = LineString(json.loads(sys.stdin.read()))\n"
            "n = 200\n"
            "t = min(timeit.repeat(lambda: g.parallel_offset(%1, 'right', join_style=2, mitre_limit=1000),"
            " number=n, repeat=5))\n"
            "print(t / n)\n")
                                   .arg(kOffset);
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script});
        py.write(QJsonDocument(line().coords).toJson(QJsonDocument::Compact));
        py.closeWriteChannel();
        bool ok = py.waitForFinished(120000) && py.exitCode() == 0;
        seconds = ok ? QString::fromUtf8(py.readAllStandardOutput()).trimmed().toDouble(&ok) : 0.0;
        if (!ok)
            seconds = 0.0;
    }
    if (seconds <= 0.0) {
        state.SkipWithError("python3 with shapely is not installed");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(seconds);
    state.counters["nodes"] = kNodes;
}
BENCHMARK(BM_ShapelyParallelOffset)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(10);

// The whole keystroke of kind 2: both sides rebuilt and drawn into a fresh
// sketch segment of the scene.
void BM_OffsetFiguresBothSidesDrawn(benchmark::State& state)
{
    static NDCModel* model = [] {
        static HDB db;
        auto* m = new NDCModel;
        m->Init();
        SetSceneModel(m);
        return m;
    }();
    Line& l = line();
    FigInfo* left = nullptr;
    FigInfo* right = nullptr;
    int corners = 0;
    hk::OpenSegmentByKey(model->GetModelKey());
    const hk::Key sketch = hk::OpenSegment(QStringLiteral("offset"));
    hk::CloseSegment();
    hk::CloseSegment();
    for (auto _ : state) {
        for (FigInfo* f : {left, right})
            if (f)
                l.figures.DeleteFigure(f, 0);
        FlushSegmentContents(hk::ShowSegment(sketch), QStringLiteral("everything"));
        left = BuildOffsetFigure(l.figures, l.figure, -kOffset, &corners);
        right = BuildOffsetFigure(l.figures, l.figure, kOffset, &corners);
        const hk::Key styled = model->OpenStyledSubsegment(sketch, 3, QStringLiteral("----"), 1);
        l.figures.DrawFigure(left, std::intptr_t(styled));
        l.figures.DrawFigure(right, std::intptr_t(styled));
    }
    for (FigInfo* f : {left, right})
        if (f)
            l.figures.DeleteFigure(f, 0);
    state.counters["nodes"] = 2 * kNodes;
}
BENCHMARK(BM_OffsetFiguresBothSidesDrawn)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return qvbench::RunBenchmarks(argc, argv);
}
