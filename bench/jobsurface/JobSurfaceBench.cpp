// Storing a day of points while the job-points surface is shown: each new
// point joins the built triangulation, so the time a point stays about the
// same from 1,000 to 10,000 points (us_per_point). Beside it, what a rebuild
// on every store would cost (RebuildEachStore): a time a point that grows
// with the points already stored. The surface's drawing is outside both
// (it is redone once an event-loop turn, and no turn ends here); what is
// measured is the store and the surface's change.

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "../support/BenchMain.h"

#include <random>

#include "design/CgPointsQV.h"
#include "design/DesignHost.h"
#include "design/surface/SurfaceQV.h"
#include "job/points/CSvPnts.h"
#include "job/points/PointStoreHost.h"
#include "platform/surface/TwSurface.h"
#include "tools/Pnt.h"

namespace {

class JobGroupHost : public DesignHost
{
public:
    CgPointsQV* group = nullptr;
    CgPointsQV* jobPointGroup() const override { return group; }
};

// As the application's host: a new point into the shown surface, a rebuild
// on a change; rebuildEachStore stands for the store that rebuilt every time.
class SurfaceHost : public CSvPntsHost
{
public:
    SurfaceQV* surface = nullptr;
    bool rebuildEachStore = false;
    void SurfaceAddPoint(double e, double n, double z) override
    {
        if (rebuildEachStore)
            surface->UpdateTin(1);
        else
            surface->AddJobPoint(e, n, z);
    }
    void SurfaceRebuild() override { surface->UpdateTin(1); }
};

void storeDay(benchmark::State& state, bool rebuildEachStore)
{
    const int n = int(state.range(0));
    QTemporaryDir dir;
    JobGroupHost design;
    SurfaceHost host;
    host.rebuildEachStore = rebuildEachStore;
    setDesignHost(&design);
    setPointStoreHost(&host);
    std::mt19937 rng(243);
    std::uniform_real_distribution<double> e(500000.0, 501000.0), nn(4000000.0, 4001000.0), z(100.0, 120.0);
    double triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CSvPnts store;
        auto* group = new CgPointsQV;
        store.SetPointGroup(group);
        group->OpenDatabase(dir.filePath(QStringLiteral("day%1.dbf").arg(n)));
        group->SetAutoFlush(0);
        design.group = group;
        SurfaceQV surface;
        surface.setName(QStringLiteral("Point Database"));
        surface.setSurfaceKind(SurfaceQV::KindJobPoints);
        surface.addFlags(SurfaceQV::ShowTriangles);
        surface.UpdateTin(1);
        host.surface = &surface;
        std::vector<Pnt> day;
        day.reserve(size_t(n));
        for (int i = 1; i <= n; ++i)
            day.emplace_back(QString::number(i), e(rng), nn(rng), z(rng), QStringLiteral("TOPO"));
        state.ResumeTiming();
        for (const Pnt& p : day)
            store.AddPoint(&p, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0);
        state.PauseTiming();
        int counts[3] = {};
        const QByteArray name = surface.getNameChar();
        if (!twGetStats(name.constData(), nullptr, counts, nullptr, nullptr, 0, nullptr) || counts[0] != n)
            state.SkipWithError("the surface does not hold every point stored");
        triangles = counts[1];
        twClearSurface(name.constData());
        host.surface = nullptr;
        design.group = nullptr;
        state.ResumeTiming();
    }
    setPointStoreHost(nullptr);
    setDesignHost(nullptr);
    state.counters["points"] = n;
    state.counters["triangles"] = triangles;
    // the time per point in microseconds: seconds over millions of points
    state.counters["us_per_point"] = benchmark::Counter(double(n) * double(state.iterations()) / 1e6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_AddOnStore(benchmark::State& state) { storeDay(state, false); }
void BM_RebuildEachStore(benchmark::State& state) { storeDay(state, true); }

} // namespace

BENCHMARK(BM_AddOnStore)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RebuildEachStore)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv)
{
    // The surface's drawing waits for the turn's end, as in the program.
    QCoreApplication app(argc, argv);
    return qvbench::RunBenchmarks(argc, argv);
}
