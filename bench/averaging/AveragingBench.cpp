// Building the job's averagers the way the raw-file replay does: one look-up
// by point and one creation per averaged point, in file order. And the first
// averaging of a GNSS point in a job whose raw file has 100,000 records (its
// statistics are looked up in the file) beside awk selecting that point's
// records from the same file, in the same run.
#include <benchmark/benchmark.h>

#include <QHash>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "exchange/replay/GnssReplay.h"
#include "exchange/replay/RawRecordReplay.h"
#include "job/RawReplay.h"
#include "job/SaveRawHelper.h"
#include "job/TDSRaw.h"
#include "measure/averaging/CoordAverager.h"
#include "measure/averaging/replay/AveragingReplay.h"
#include "tools/DuzStat.h"
#include "tools/Pnt.h"
#include "tools/lx/CgPoint.h"
#include "ui/units/CSurveyUtility.h"

#include "../support/BusyRawFile.h"

// The job points the replay meets, in a shuffled order.
static std::vector<std::unique_ptr<CgPoint>> jobPoints(int n)
{
    std::vector<std::unique_ptr<CgPoint>> points;
    for (int i = 0; i < n; ++i) {
        auto p = std::make_unique<CgPoint>();
        p->setName(QString::number(i * 7 % n + 1));
        p->setPnt(Pnt(p->getName(), 1000 + i, 2000 + i, 50));
        points.push_back(std::move(p));
    }
    std::shuffle(points.begin(), points.end(), std::mt19937(107));
    return points;
}

static void BM_ReplayBuildsAveragers(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::vector<std::unique_ptr<CgPoint>> points = jobPoints(n);
    for (auto _ : state) {
        CCoordAv_CollectionManager manager;
        for (const auto& p : points) {
            CCoordAverager* av = nullptr;
            if (manager.FindByPoint(p.get(), &av))
                av->FindOrAddObservation(p->getPnt(), 1, AvgSourceTotalStation, QString());
            else
                manager.CreateAverager(p.get(), p->getPnt(), AvgSourceTotalStation);
        }
        if (state.range(1))
            benchmark::DoNotOptimize(manager.GetAt(0)); // the list order, sorted once
        state.PauseTiming(); // freeing the averagers is not the replay's work
        manager.RemoveAll();
        state.ResumeTiming();
    }
    state.counters["per_averager_us"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}
// Second argument 0: without the one sort of the list (the look-ups and creations alone).
BENCHMARK(BM_ReplayBuildsAveragers)->Args({1000, 1})->Args({10000, 1})->Args({1000, 0})->Args({10000, 0})
    ->Unit(benchmark::kMillisecond);

// The yardstick of the look-ups: the least any table keyed by point ID does
// for the same points in the same order (each point's name read, folded,
// looked up and entered in a hash), with nothing of the averaging.
static void BM_PointNamesIntoHash(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::vector<std::unique_ptr<CgPoint>> points = jobPoints(n);
    for (auto _ : state) {
        QHash<QString, const CgPoint*> byId;
        for (const auto& p : points) {
            const QString key = p->getName().toCaseFolded();
            if (!byId.contains(key))
                byId.insert(key, p.get());
        }
        benchmark::DoNotOptimize(byId.size());
        state.PauseTiming();
        byId = QHash<QString, const CgPoint*>();
        state.ResumeTiming();
    }
    state.counters["per_point_us"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}
BENCHMARK(BM_PointNamesIntoHash)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

namespace {

constexpr int kRecords = 100000;
const QString kGnssPoint = QStringLiteral("25124"); // record 24124, a GNSS point

QTemporaryDir& tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

CSurveyUtility& units()
{
    static CSurveyUtility u;
    return u;
}

// A busy job's records; the GNSS point is one of its GS points.
const QString& rawFile()
{
    static const QString path = [] {
        const QString p = tempDir().filePath(QStringLiteral("job.raw"));
        WriteBusyRawFile(p, kRecords, &units(), true);
        return p;
    }();
    return path;
}

// The program's view for the benchmark: the job's raw file and a dialog the
// user cancels (so nothing is written).
class BenchHost : public CCoordAvHost
{
public:
    CTDSRaw* Raw() override { return raw; }
    int RunAveragingDialog(CCoordAverager& copy, int*, int*) override
    {
        // Observation 0 carries what the look-up found in the file.
        const CCoordAv_Point* first = copy.GetObservation(0);
        statisticsFound = first && first->GetSolutionText() == QStringLiteral("RTK Fixed") && first->GetSatellites() > 0;
        return 0;
    }
    CTDSRaw* raw = nullptr;
    bool statisticsFound = false;
};

class ObservedHelper : public CSaveRawHelper
{
public:
    int Store(const Pnt&, int) override { return 1; }
};

} // namespace

static void BM_FirstGnssAveraging(benchmark::State& state)
{
    CTDSRaw raw;
    raw.SetUtility(&units());
    CRawRecordReplay interp;
    CCoordAv_CollectionManager manager;
    CCoordAvReplayHooks::Services services;
    services.manager = [&manager] { return &manager; };
    services.findPoint = [](const QString&) { return nullptr; };
    CGnssReplayHooks gnss;
    CCoordAvReplayHooks hooks(services, &gnss);
    interp.SetHooks(&hooks);
    raw.SetRecordInterpreter(&interp);
    // The program's passes carry the controller's station state; without one
    // every record would only be checked.
    DuzStat station;
    rawReplayServices().stationState = [&station] { return &station; };
    raw.OpenForJob(rawFile(), 1);
    BenchHost host;
    host.raw = &raw;
    manager.SetHost(&host);
    CgPoint point;
    point.setName(kGnssPoint);
    point.setPnt(Pnt(kGnssPoint, 1000.0, 2000.0, 50.0));
    point.SetGeodetic(35.0, 139.0, 40.0, 0.01, 0.01, 0.02); // measured by GNSS
    for (auto _ : state) {
        auto* helper = new ObservedHelper;
        helper->SetStoredPoint(CSaveRawHelper::StateHandedToAveraging, Pnt(kGnssPoint, 1000.01, 2000.0, 50.0),
                               AvgSourceGnss, QString(), 1);
        manager.SetPendingHelper(helper);
        manager.AddObservation(&point);
    }
    rawReplayServices() = RawReplayServices();
    if (manager.GetCount() != 0)
        state.SkipWithError("a cancelled averaging left an averager");
    if (!host.statisticsFound)
        state.SkipWithError("the look-up did not find the point's statistics");
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_FirstGnssAveraging)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The yardstick: awk selecting the point's records from the same file.
static void BM_AwkSelectPoint(benchmark::State& state)
{
    if (std::system("command -v awk > /dev/null") != 0) {
        state.SkipWithError("awk is not installed");
        return;
    }
    const std::string cmd = "awk -F, '$2 == \"PN" + kGnssPoint.toStdString() + "\"' '" + rawFile().toStdString()
        + "' > '" + tempDir().filePath(QStringLiteral("awk.txt")).toStdString() + "'";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("awk failed");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_AwkSelectPoint)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
