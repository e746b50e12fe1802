// Re-adjusting the 10,000 GNSS points of a 100,000-record log after a change
// of coordinate system (UTM zone 11 to California zone 5), beside the budget
// in the same run: 1.5 x (the pass with an idle interpreter + the 10,000
// conversions alone); ratio_to_budget is at most 1 when it is met. The pass
// converts by the program's own path, the position service's array call a
// batch; the conversions alone go the same way, beside PROJ's
// proj_trans_generic running the PROJ texts that path runs (the projection
// and its inverse for the range check): convert_ratio, goal <= 1.05. Every
// iteration starts from a fresh copy of the log, put on the disk first, since
// the pass appends its AP records.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <vector>

#include <unistd.h>

#include "exchange/replay/GnssReplay.h"
#include "exchange/replay/RawRecordReplay.h"
#include "gnss/core/CGPSPosition.h"
#include "job/TDSRaw.h"
#include "platform/csmap/CsMap.h"

#include <proj.h>
#include "tools/DuzStat.h"
#include "tools/units/UnitCodes.h"

#include "../support/BenchApp.h"

namespace {

constexpr int kRecords = 100000;
constexpr int kGnssPoints = 10000;

BenchApp& app()
{
    static BenchApp a;
    a.units.SetUnitLen(UL_Metre);
    a.units.SetUnitAng(UA_Dms);
    return a;
}

QTemporaryDir& tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

struct Position
{
    double lat, lon, h;
};

const std::vector<Position>& positions()
{
    static const std::vector<Position> v = [] {
        std::vector<Position> out;
        for (int i = 0; i < kGnssPoints; ++i)
            out.push_back({34.0 + 0.5 * (i % 100) / 100.0, -119.8 + 1.0 * (i / 100) / 100.0, 100.0 + i % 50});
        return out;
    }();
    return v;
}

// One GNSS point (statistics note, epoch, GS) in every ten records; the
// rest stored points and side shots.
const QString& logFile()
{
    static const QString path = [] {
        const QString p = tempDir().filePath(QStringLiteral("gnss.raw"));
        CTDSRaw raw;
        raw.SetUtility(&app().units);
        raw.OpenForJob(p, 1);
        raw.Open(1);
        raw.SetFlushEachWrite(0);
        const Pnt station("1", 5000.0, 1000.0, 100.0, "STN");
        const Shot shot(12.5043, 91.25, 25.1234, 1.5);
        for (int i = 0, g = 0; i < kRecords; ++i) {
            Pnt p(QString::number(1000 + i), 5000.0 + i * 0.01, 1000.0 + i * 0.02, 100.0, "FENCE");
            switch (i % 10) {
            case 0: raw.WriteNote(QStringLiteral("GNSS Statistics RT: Obs=5,Solution=RTK Fixed,PDOPMax=1.5,SVMin=9")); break;
            case 1: {
                const Position& q = positions()[g];
                raw.WriteEPRecord(101112.0, q.lat, q.lon, q.h, 0.01, 0.01, 0.02, 1.0, 1.5, 3);
                break;
            }
            case 2: {
                Pnt gp(QStringLiteral("G%1").arg(g++), 500000.0, 3700000.0, 100.0, "GNSS");
                raw.WriteGSRecord(gp);
                break;
            }
            default:
                if (i % 2)
                    raw.WriteSSRecord(station, p, shot);
                else
                    raw.WriteSPRecord(p);
            }
        }
        raw.Close();
        return p;
    }();
    return path;
}

CGPSPosition* position()
{
    static CGPSPosition* pos = [] {
        const QString mapping = CGPSPosition::MappingFolder();
        QDir().mkpath(mapping);
        CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
        auto* p = new CGPSPosition;
        QString message;
        if (p->OpenDictionaries("bench") != 1 || p->SetJobSystem("N83-26945", 0, QString(), message) != 1)
            return static_cast<CGPSPosition*>(nullptr);
        return p;
    }();
    return pos;
}

class IdleInterpreter : public CRawRecordInterpreter
{
public:
    int ReplayRecord(CTDSRaw&, const QString&, DuzStat*) override { return 1; }
};

void syncFile(const QString& path)
{
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        ::fsync(f.handle());
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_ReadjustAgainstIdlePassAndConversions(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    CGPSPosition* pos = position();
    if (!pos) {
        state.SkipWithError("the coordinate-system dictionaries did not open");
        return;
    }
    const QString source = logFile();
    const QString work = tempDir().filePath(QStringLiteral("work.raw"));
    DuzStat stat;
    rawReplayServices().stationState = [&stat] { return &stat; };

    CGnssReplayHooks::Services services;
    services.wgsToGrid = [pos](double lat, double lon, double h, double* n, double* e, double* z) {
        return int(pos->WgsToGrid(lat, lon, h, n, e, z));
    };
    services.wgsToGridMany = [pos](int count, const double(*llh)[3], double(*neh)[3], int* answers) {
        pos->WgsToGridRows(count, llh, neh, answers);
    };
    CGnssReplayHooks hooks(services, nullptr);
    // The anchor: the job system's own PROJ text, on arrays as a caller of
    // PROJ lays them out.
    const CsCsprm* prm = CSbcclu("N83-26945");
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* projection = prm ? proj_create(ctx, prm->proj.opText) : nullptr;
    if (!projection) {
        state.SkipWithError("PROJ refuses the system's text");
        proj_context_destroy(ctx);
        return;
    }
    const std::size_t count = positions().size();
    std::vector<PositionLlh> llh(count);
    for (std::size_t i = 0; i < count; ++i)
        llh[i] = {positions()[i].lat, positions()[i].lon, positions()[i].h};
    std::vector<PositionNeh> grid(count);
    std::vector<CGPSPosition::Result> answers(count);
    std::vector<double> px(count), py(count), rx(count), ry(count);
    CRawRecordReplay interp;
    interp.SetHooks(&hooks);
    IdleInterpreter idle;

    std::vector<double> ours, idlePass, conversions, anchor;
    long long appended = 0;
    for (auto _ : state) {
        QFile::remove(work);
        QFile::copy(source, work);
        // A job's log has long been on the disk when its system changes: the
        // pass's closing sync is to carry its own records only, not the copy.
        syncFile(work);
        CTDSRaw raw;
        raw.SetUtility(&app().units);
        raw.SetRecordInterpreter(&idle);
        raw.OpenForJob(work, 0);
        raw.Open(1);
        const qint64 before = raw.GetFileSize();

        const auto t0 = Clock::now();
        raw.ProcessRawFile(RawReplayPlain);
        const auto t1 = Clock::now();
        pos->WgsToGridMany(llh, grid, answers);
        benchmark::DoNotOptimize(grid.data());
        const auto t2 = Clock::now();
        {
            constexpr double kDeg = M_PI / 180.0;
            constexpr std::size_t st = sizeof(double);
            for (std::size_t i = 0; i < count; ++i) {
                px[i] = llh[i].longitude * kDeg;
                py[i] = llh[i].latitude * kDeg;
            }
            proj_trans_generic(projection, PJ_FWD, px.data(), st, count, py.data(), st, count, nullptr, 0, 0,
                               nullptr, 0, 0);
            std::copy(px.begin(), px.end(), rx.begin());
            std::copy(py.begin(), py.end(), ry.begin());
            proj_trans_generic(projection, PJ_INV, rx.data(), st, count, ry.data(), st, count, nullptr, 0, 0,
                               nullptr, 0, 0);
        }
        const auto tAnchor = Clock::now();
        anchor.push_back(std::chrono::duration<double, std::milli>(tAnchor - t2).count());
        raw.SetRecordInterpreter(&interp);
        if (!raw.ProcessRawFile(RawReplayTransformation))
            state.SkipWithError("the re-adjustment failed");
        const auto t3 = Clock::now();
        const auto t2pass = tAnchor;
        appended += raw.GetFileSize() - before;
        raw.Close();

        idlePass.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        conversions.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        ours.push_back(std::chrono::duration<double, std::milli>(t3 - t2pass).count());
    }
    rawReplayServices() = RawReplayServices();
    // The re-adjusted log kept for comparing with another build's.
    if (const QString kept = qEnvironmentVariable("READJUST_KEEP"); !kept.isEmpty()) {
        QFile::remove(kept);
        QFile::copy(work, kept);
    }
    const double budget = 1.5 * (median(idlePass) + median(conversions));
    state.counters["readjust_ms"] = median(ours);
    state.counters["idle_ms"] = median(idlePass);
    state.counters["convert_ms"] = median(conversions);
    state.counters["proj_ms"] = median(anchor);
    state.counters["convert_ratio"] = median(anchor) > 0 ? median(conversions) / median(anchor) : 0.0;
    proj_destroy(projection);
    proj_context_destroy(ctx);
    state.counters["budget_ms"] = budget;
    state.counters["ratio_to_budget"] = budget > 0 ? median(ours) / budget : 0.0;
    state.SetLabel("budget = 1.5 x (idle_ms + convert_ms)");
    state.counters["appended_bytes"] = double(appended) / double(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_ReadjustAgainstIdlePassAndConversions)->Unit(benchmark::kMillisecond)->Iterations(15)->UseRealTime();

} // namespace
