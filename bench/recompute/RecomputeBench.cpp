// Recomputing a log of 100,000 side shots from one set-up into a new job,
// beside the sum of what it cannot do without: storing as many points
// through the point store and an idle pass over the same file, in the same
// run. The recompute has the job's table write its records on a thread of
// its own, as the program does; the store beside it is the plain one, point
// after point on one thread, as this bench has always measured it.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "design/CgPointsQV.h"
#include "exchange/replay/JobReplay.h"
#include "exchange/replay/PointReplay.h"
#include "job/RawReplay.h"
#include "job/TDSRaw.h"
#include "job/points/CSvPnts.h"
#include "platform/resources/ResourceModule.h"
#include "tools/DuzStat.h"
#include "tools/Pnt.h"
#include "tools/Shot.h"
#include "tools/base/QVBaseApp.h"
#include "totalstation/T2.h"
#include "ui/units/CSurveyUtility.h"
#include "ui/units/COrientate.h"

#include "../support/BenchApp.h"
#include "../support/SideBySide.h"

namespace {

constexpr int kShots = 100000;

BenchApp& app()
{
    static BenchApp a;
    a.units.SetUnitLen(UL_Metre);
    a.units.SetUnitAng(UA_Dms);
    return a;
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

const Pnt kStation(QStringLiteral("STN"), 500000.0, 4000000.0, 100.0, QStringLiteral("STN"));

// The log a day of topography writes: units, the station, its set-up and
// heights, then the shots.
const QString& rawFile()
{
    static const QString path = [] {
        app();
        const QString p = folder().filePath(QStringLiteral("shots.raw"));
        CTDSRaw raw;
        raw.SetUtility(&app().units);
        raw.OpenForJob(p, 1);
        raw.Open(1);
        raw.SetFlushEachWrite(0);
        raw.SetInstrumentHeightSource([] { return 1.55; });
        raw.WriteModeRecord(DIR_Azimuth, UL_Metre, UA_Dms, 1.0, 0);
        raw.WriteSPRecord(kStation);
        raw.WriteLSRecord(1.55, 1.8, 1);
        raw.WriteSetup(&kStation, nullptr, 0.0, Shot(0.0, 90.0, 25.0, 1.8), 0);
        for (int i = 0; i < kShots; ++i) {
            Pnt p(QString::number(1000 + i), 0.0, 0.0, 0.0, QStringLiteral("TOPO"));
            raw.WriteSSRecord(kStation, p, Shot((i % 3600) * 0.1, 80.0 + (i % 200) * 0.1, 5.0 + (i % 500) * 0.1, 1.8));
        }
        raw.Close();
        return p;
    }();
    return path;
}

// A new, empty job of that table.
std::unique_ptr<CSvPnts> newJob(const QString& name)
{
    const QString path = folder().filePath(name);
    QFile::remove(path);
    auto store = std::make_unique<CSvPnts>();
    auto* group = new CgPointsQV;
    store->SetPointGroup(group);
    group->OpenDatabase(path);
    return store;
}

// The recomputation as the program chains it: the job and set-up hooks,
// then the point hooks, the shots reduced by the driver from the replayed
// set-up.
struct Recompute
{
    Recompute()
    {
        CPointReplayHooks::Services p;
        p.reduceShot = [this](const Shot& shot, Pnt& out) {
            COrientate o = orientation;
            o.InstrumentHeight = app().units.ConvertDistance(t2.GetTargetHeight(4), UL_Metre, UL_Job);
            return t2.ComputePointFromShot(shot, &out, 0, &o);
        };
        p.driverHeight = [this] { return t2.GetTargetHeight(4); };
        points = std::make_unique<CPointReplayHooks>(p);
        CJobReplayHooks::Services j;
        j.setDriverHeight = [this](double metres) { t2.SetTargetHeight(metres, 4); };
        job = std::make_unique<CJobReplayHooks>(j, points.get());
        CRawRecordReplay::Services s;
        s.orientation = [this] { return &orientation; };
        interp.SetServices(s);
        interp.SetHooks(job.get());
        raw.SetUtility(&app().units);
        raw.SetRecordInterpreter(&interp);
        raw.OpenForJob(rawFile(), 1);
    }
    bool run()
    {
        std::unique_ptr<CSvPnts> store = newJob(QStringLiteral("recomputed.dbf"));
        store->AddPoint(&kStation, 0, 0, 6, 0, 0, 1, 0, 0, 0, 0);
        app().units.SetPointFinder(store.get());
        RawReplayServices& r = rawReplayServices();
        r = RawReplayServices();
        r.jobPoints = [&store] { return store.get(); };
        r.stationState = [this] { return &stat; };
        const int done = raw.ProcessRawFile(RawReplayRecalculate);
        const bool ok = done == 1 && store->GetPointCount() == kShots + 1;
        app().units.SetPointFinder(nullptr);
        rawReplayServices() = RawReplayServices();
        return ok;
    }

    T2 t2;
    COrientate orientation;
    DuzStat stat;
    std::unique_ptr<CPointReplayHooks> points;
    std::unique_ptr<CJobReplayHooks> job;
    CRawRecordReplay interp;
    CTDSRaw raw;
};

bool storeAll()
{
    std::unique_ptr<CSvPnts> store = newJob(QStringLiteral("stored.dbf"));
    CgPointsQV* group = store->GetPointGroup();
    group->SetAutoFlush(0);
    for (int i = 0; i < kShots; ++i) {
        Pnt p(QString::number(1000 + i), 500000.0 + i * 0.01, 4000000.0 + i * 0.02, 100.0, QStringLiteral("TOPO"));
        store->AddPoint(&p, 1, 1, 1, 0, 0, 1, 0, 0, 1, 0);
    }
    return group->SetAutoFlush(1) == 1 && group->GetPointCount() == kShots;
}

class IdleInterpreter : public CRawRecordInterpreter
{
public:
    int ReplayRecord(CTDSRaw&, const QString&, DuzStat*) override { return 1; }
};

bool idlePass()
{
    IdleInterpreter idle;
    CTDSRaw raw;
    raw.SetUtility(&app().units);
    raw.SetRecordInterpreter(&idle);
    return raw.OpenForJob(rawFile(), 1) == 1 && raw.ProcessRawFile(RawReplayPlain) == 1;
}

// Ours against the sum of the two in every iteration; "ratio" is the median
// of ours over the median of the sums (at most 1.2 is the aim).
void BM_RecomputeVsStorePlusIdlePass(benchmark::State& state)
{
    rawFile();
    Recompute recompute;
    RunSideBySide(state, [&] { return recompute.run(); }, [] { return storeAll() && idlePass(); });
}
BENCHMARK(BM_RecomputeVsStorePlusIdlePass)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
