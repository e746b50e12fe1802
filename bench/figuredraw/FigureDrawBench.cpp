// Drawing a job of 10,000 figures with 200,000 nodes into the map scene,
// beside the scene kit inserting the same polylines directly; and appending
// one node to a figure of that job, which redraws that figure only.

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "../support/BenchMain.h"

#include "design/CgPointsQV.h"
#include "job/points/CSvPnts.h"
#include "linework/figures/CFigures.h"
#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "tools/EdFcfDocBase.h"
#include "tools/Pnt.h"
#include "tools/SegmentPnt.h"
#include "view/DoublePrecision.h"
#include "view/NDCModel.h"
#include "view/SceneAccess.h"

namespace {

constexpr int kFigures = 10000;
constexpr int kNodesPerFigure = 20;
constexpr int kPoints = 20000;

// The scene, point store and figures that all three benchmarks share. Members are built in the
// order declared, so the store exists before the figures that are opened on it.
struct Job
{
    QTemporaryDir dir;
    HDB db;
    NDCModel model;
    CEdFcfDocBase features;
    CSvPnts store;
    CFigures figures;
    hk::Key sceneKey = hk::InvalidKey;
    // The pieces as point pairs, figure by figure, for the direct insertion.
    std::vector<std::pair<Pnt, Pnt>> pieces;

    Job()
    {
        model.Init();
        SetSceneModel(&model);
        auto* g = new CgPointsQV;
        store.SetPointGroup(g);
        g->OpenDatabase(dir.filePath("job.dbf"));
        // Flushing is off while the points are added in bulk and comes back on after the loop.
        g->SetAutoFlush(0);
        std::vector<Pnt> points;
        for (int i = 1; i <= kPoints; ++i) {
            // Points lie on a grid 200 wide with a step of 5: i = 401 gives 1005.0 and 2010.0.
            Pnt p(QString::number(i), 1000.0 + (i % 200) * 5.0, 2000.0 + (i / 200) * 5.0, 10.0);
            store.AddPoint(&p, 0, 0, 1, 1, 0, 1, 0, 0, 0, 1);
            Pnt out;
            // The point is read back, so the figures are built from what the store returns and not
            // from the local values.
            store.LookupPnt(out, p.GetIdTxt());
            out.SetIdTxt(p.GetIdTxt());
            points.push_back(out);
        }
        g->SetAutoFlush(1);
        // Two segments are opened, the model's and its child, so two closes follow. The key stays
        // usable after them.
        hk::OpenSegmentByKey(model.GetModelKey());
        sceneKey = hk::OpenSegment(QStringLiteral("figures"));
        hk::CloseSegment();
        hk::CloseSegment();
        figures.SetFiguresSceneKey(sceneKey);
        figures.Open(&store, dir.filePath("job_figures.dbf"));
        // Immediate flushing and drawing are off while the figures are built. They must be on
        // again at the end, since the append benchmark measures a node being drawn at once.
        figures.dbSetFlushImmediate(0);
        figures.SetImmediateMode(false);
        FeatureControl* codes[] = {features.AddFeature("EP"), features.AddFeature("FENCE"),
                                   features.AddFeature("KERB"), features.AddFeature("DITCH")};
        for (int f = 0; f < kFigures; ++f) {
            FigInfo* fig = nullptr;
            for (int n = 0; n < kNodesPerFigure; ++n) {
                // Figures take every seventh point from a start that moves by 13: f = 1, n = 2
                // gives index 27, the point with ID 28. The modulo wraps the index within the
                // 20,000 points.
                const Pnt& p = points[size_t((f * 13 + n * 7) % kPoints)];
                // A null fig starts a new figure; passing the returned one back adds the next node
                // to it.
                fig = figures.AddPointToFigure(p, CFigures::ActionLine, codes[f % 4], fig);
            }
            // Pairs come from the finished chain, so a chain of 20 nodes yields 19 pieces.
            for (const SegmentPnt* s = fig->first; s && s->next; s = s->next) {
                pieces.emplace_back(s->pnt, s->next->pnt);
            }
        }
        figures.dbSetFlushImmediate(1);
        figures.SetImmediateMode(true);
    }
};

// Built on first use, outside the timed loops, and never deleted, so no scene teardown runs after
// main has destroyed the QApplication.
Job& job()
{
    static Job* j = new Job;
    return *j;
}

void BM_RedrawAllFigures(benchmark::State& state)
{
    Job& j = job();
    for (auto _ : state) {
        j.figures.RedrawAllFigures();
    }
    size_t drawn = 0;
    // Checks the last redraw outside the timing: polylines are counted in the segments under the
    // figures' key. Too many would mean old pieces were left behind, too few that some were not
    // drawn.
    for (const hk::Found& seg : hk::FindContents(hk::ShowSegment(j.sceneKey), QStringLiteral("segment"))) {
        drawn += hk::FindContents(hk::ShowSegment(seg.key), QStringLiteral("polyline")).size();
    }
    if (drawn != j.pieces.size()) {
        state.SkipWithError("the scene does not hold every piece once");
    }
    state.counters["pieces"] = double(j.pieces.size());
}
BENCHMARK(BM_RedrawAllFigures)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The same polylines straight into one segment, emptied before each round as
// the redraw deletes the old pieces.
void BM_DirectPolylines(benchmark::State& state)
{
    Job& j = job();
    hk::OpenSegmentByKey(j.model.GetModelKey());
    // A separate segment from the one for figures, so these lines do not enter the redraw's count.
    const hk::Key seg = hk::OpenSegment(QStringLiteral("direct"));
    hk::CloseSegment();
    hk::CloseSegment();
    for (auto _ : state) {
        // Emptying is part of the timed round, just as deleting the old pieces is part of the
        // redraw.
        FlushSegmentContents(hk::ShowSegment(seg), QStringLiteral("everything"));
        hk::OpenSegmentByKey(seg);
        for (const auto& [a, b] : j.pieces) {
            j.model.InsertLine(&a, &b, 1);
        }
        hk::CloseSegment();
    }
    state.counters["pieces"] = double(j.pieces.size());
}
BENCHMARK(BM_DirectPolylines)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// One node appended to one figure of the job, drawn at once.
void BM_AppendNodeRedrawsItsFigure(benchmark::State& state)
{
    Job& j = job();
    FigInfo* fig = j.figures.GetFirstFigure();
    // The nodes are copied first because the loop below lengthens this very chain.
    std::vector<Pnt> ring;
    for (const SegmentPnt* s = fig->first; s; s = s->next) {
        ring.push_back(s->pnt);
    }
    size_t i = 0;
    for (auto _ : state) {
        // Reuses the copied points in turn: with 20 of them, round 20 starts again at ring[0]. The
        // figure grows while pieces does not, so this benchmark has to run after the redraw, whose
        // check compares the two.
        j.figures.AddPointToFigure(ring[i++ % ring.size()], CFigures::ActionLine, nullptr, fig);
    }
}
// The figure gains a node each round, which makes later rounds dearer; a fixed number of rounds
// keeps the mean comparable between runs.
BENCHMARK(BM_AppendNodeRedrawsItsFigure)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return qvbench::RunBenchmarks(argc, argv);
}
