// One position update of the stake bar with its observation-bar rows, in
// the running program with a job of 100,000 points: against a point target
// (north reference and from the instrument) and along an alignment (with
// its crossing search). It runs for every tracked position.

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <random>

#include "app/AppHosts.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "design/AlignmentQV.h"
#include "design/CgPointsQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/CoordGeomQV.h"
#include "design/CurveQV.h"
#include "design/LXDocQV.h"
#include "design/LineQV.h"
#include "job/points/CSvPnts.h"
#include "measure/bars/ObservationToolbar.h"
#include "setup/TraverseCtrl.h"
#include "stakeout/StkManager.h"
#include "stakeout/bar/StakeBar.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/lx/Start.h"

#include "../support/BenchMain.h"
#include "../support/BenchProgram.h"

namespace {

constexpr int kPoints = 100000;

struct Program
{
    QTemporaryDir root;
    std::unique_ptr<CQuorvexApp> app;
    CStakeBar* bar = nullptr;
    AlignmentQV* alignment = nullptr;
};

Program& program()
{
    static Program* p = [] {
        auto* prog = new Program;
        prog->app = qvbench::StartProgram(prog->root, QStringLiteral("Bench"));
        CQuorvexApp* app = prog->app.get();

        // The job: 100,000 points and the station.
        CgPointsQV* group = app->GetProjDoc()->GetCgPoints();
        group->SetAutoFlush(0);
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> e(500000.0, 501000.0), n(4000000.0, 4001000.0), z(100.0, 120.0);
        for (int i = 1; i <= kPoints; ++i) {
            Pnt pt(QString::number(i), e(rng), n(rng), z(rng), QStringLiteral("TOPO"));
            app->GetProjDoc()->GetPoints()->AddPoint(&pt, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0);
        }
        group->SetAutoFlush(1);
        COrientate& o = app->GetTraverseCtrl()->GetCurrentOrientation();
        o.SetStationPoint(QStringLiteral("1"));
        o.StationSet = o.HeightSet = o.BacksightObserved = 1;
        o.BacksightShot = Shot(0.0, 90.0, 10.0, 0.0);

        // A line and a curve as staked alignments are.
        auto* a = new AlignmentQV(app->GetLXDoc()->GetAlignmentsCollection());
        a->setStaStart(0.0);
        a->getStart()->setPnt(Pnt("", 500000.0, 4000000.0, NOVALUE));
        CoordGeomQV* g = a->GetCoordGeoms()->GetFirst();
        auto* l = new LineQV(g);
        l->InitFromPoints(Pnt("", 500000.0, 4000000.0, NOVALUE), Pnt("", 500500.0, 4000500.0, NOVALUE));
        g->GeomList().append(l);
        auto* c = new CurveQV(g);
        c->Init(Pnt("", 500500.0, 4000500.0, NOVALUE), Pnt("", 500500.0 + 300.0 * std::sqrt(0.5),
                                                              4000500.0 - 300.0 * std::sqrt(0.5), NOVALUE),
                Pnt("", 500500.0 + 300.0 * std::sqrt(2.0), 4000500.0, NOVALUE), 1);
        g->GeomList().append(c);
        prog->alignment = a;
        prog->bar = CStakeBar::Instance();
        if (CObservationToolbar* obs = QVGetObservationToolbar()) {
            obs->SetupPages(1);
            obs->SetActive(1, 4);
        }
        return prog;
    }();
    return *p;
}

// Positions walking about the target; the queue the bar posts to is drained
// now and then, as the program's loop would.
template <class Setup>
void runUpdates(benchmark::State& state, Setup setup)
{
    Program& p = program();
    setup(p);
    p.bar->OnTimer(CStakeBar::StartTimer);
    int i = 0;
    for (auto _ : state) {
        const double t = (i++ % 1000) * 0.01;
        p.bar->ShowTrackedPosition(4000300.0 + 5.0 * std::cos(t), 500300.0 + 5.0 * std::sin(t), 110.0 + 0.01 * t,
                                   0.5, 45.0);
        if (i % 256 == 0) {
            state.PauseTiming();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(p.bar->m_deltaA);
}

void BM_UpdatePointNorth(benchmark::State& state)
{
    runUpdates(state, [](Program& p) {
        p.app->SetInstrumentType(2);
        p.app->GetStakeManager()->SetRefMode(0);
        const Pnt target("T", 500302.0, 4000301.0, 110.5);
        p.bar->StakePoint(&target);
    });
}
BENCHMARK(BM_UpdatePointNorth)->Unit(benchmark::kMicrosecond);

void BM_UpdatePointFromInstrument(benchmark::State& state)
{
    runUpdates(state, [](Program& p) {
        p.app->SetInstrumentType(2);
        p.app->GetStakeManager()->SetRefMode(2);
        const Pnt target("T", 500302.0, 4000301.0, 110.5);
        p.bar->StakePoint(&target);
        p.bar->m_displayMask = 2 | 4 | 1;
    });
    program().bar->m_displayMask = 0;
}
BENCHMARK(BM_UpdatePointFromInstrument)->Unit(benchmark::kMicrosecond);

void BM_UpdateAlignment(benchmark::State& state)
{
    runUpdates(state, [](Program& p) {
        p.app->SetInstrumentType(4);
        p.app->GetStakeManager()->SetRefMode(0);
        p.bar->StakeAlignment(p.alignment, -1, 0, 0);
    });
}
BENCHMARK(BM_UpdateAlignment)->Unit(benchmark::kMicrosecond);

// Opening the job of 100,000 points again, to its map: the point table read
// into the point group and drawn, the next point ID found, the raw file
// replayed. The last of this file's runs: the open replaces the design the
// others stake. Goal: <= 0.3 s in the program from Open to the map, which
// logs each open's time with QT_LOGGING_RULES=qv.open.info=true.
void BM_OpenProject100k(benchmark::State& state)
{
    Program& p = program();
    CQuorvexApp* app = p.app.get();
    const QString path = app->GetProjDoc()->GetProjectFolder();
    int points = 0;
    for (auto _ : state) {
        if (!app->OpenProject(path)) {
            state.SkipWithError("the project did not open");
            return;
        }
        QCoreApplication::processEvents();
        points = app->GetProjDoc()->GetCgPoints()->GetNameMap().map().size();
    }
    p.bar = nullptr;
    p.alignment = nullptr;
    state.counters["points"] = points;
    if (points != kPoints)
        state.SkipWithError("the project opened without its points");
}
BENCHMARK(BM_OpenProject100k)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return qvbench::RunWithProgram(argc, argv); }
