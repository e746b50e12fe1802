// Replaying a 100,000-record raw file: the fixed-width export beside awk
// printing fixed-width fields of the same file (also the two in turn), and a pass with an idle
// interpreter beside a plain read of every record, and the conversion of a
// LandXML export beside the idle pass over the same file, in the same run.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <string>

#include "exchange/osxml/OsXml.h"
#include "exchange/replay/RawRecordReplay.h"
#include "job/TDSRaw.h"

#include "../support/BusyRawFile.h"
#include "../support/SideBySide.h"
#include "tools/Pnt.h"

namespace {

constexpr int kRecords = 100000;

QTemporaryDir& tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Set-ups, observations, points and GNSS epochs in turn, as a busy job
// writes them.
const QString& rawFile()
{
    static const QString path = [] {
        const QString p = tempDir().filePath(QStringLiteral("replay.raw"));
        WriteBusyRawFile(p, kRecords);
        return p;
    }();
    return path;
}

class IdleInterpreter : public CRawRecordInterpreter
{
public:
    int ReplayRecord(CTDSRaw&, const QString&, DuzStat*) override { return 1; }
};

void BM_PxlExport(benchmark::State& state)
{
    CTDSRaw raw;
    raw.OpenForJob(rawFile(), 1);
    raw.SetProjectPath(QStringLiteral("/p/job"));
    const QString out = tempDir().filePath(QStringLiteral("out.pxl"));
    for (auto _ : state) {
        if (!raw.ProcessRawFile(7, out, 1))
            state.SkipWithError("export failed");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_PxlExport)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

std::string awkCommand()
{
    return "awk -F, '{printf \"%-4s%16s%16s%16s%16s%-16s\\n\", $1, $2, $3, $4, $5, $6}' '" + rawFile().toStdString()
        + "' > '" + tempDir().filePath(QStringLiteral("awk.txt")).toStdString() + "'";
}

// The export and awk in turn, medians of five; the goal is a ratio of at
// most 1.5.
void BM_PxlExportAgainstAwk(benchmark::State& state)
{
    if (std::system("command -v awk > /dev/null") != 0) {
        state.SkipWithError("awk is not installed");
        return;
    }
    CTDSRaw raw;
    raw.OpenForJob(rawFile(), 1);
    raw.SetProjectPath(QStringLiteral("/p/job"));
    const QString out = tempDir().filePath(QStringLiteral("out.pxl"));
    const std::string cmd = awkCommand();
    RunSideBySide(state, [&] { return raw.ProcessRawFile(7, out, 1) != 0; },
                  [&] { return std::system(cmd.c_str()) == 0; });
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_PxlExportAgainstAwk)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The yardstick: awk splitting every record and printing fixed-width fields.
void BM_AwkFixedWidth(benchmark::State& state)
{
    if (std::system("command -v awk > /dev/null") != 0) {
        state.SkipWithError("awk is not installed");
        return;
    }
    const std::string cmd = awkCommand();
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("awk failed");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_AwkFixedWidth)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// A pass over the file with an idle interpreter.
void idlePass(benchmark::State& state, const QString& path)
{
    IdleInterpreter idle;
    CTDSRaw raw;
    raw.SetRecordInterpreter(&idle);
    raw.OpenForJob(path, 1);
    raw.Open(1);
    for (auto _ : state) {
        if (!raw.ProcessRawFile(1))
            state.SkipWithError("pass failed");
    }
    raw.Close();
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_IdlePass(benchmark::State& state)
{
    idlePass(state, rawFile());
}
BENCHMARK(BM_IdlePass)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The raw file's own read of every record, split into fields, as the first
// raw-file benchmark reads it.
void BM_ReadEveryRecord(benchmark::State& state)
{
    CTDSRaw raw;
    raw.OpenForJob(rawFile(), 1);
    raw.Open(1);
    long long fields = 0;
    for (auto _ : state) {
        raw.RewindRecords();
        QString line, field;
        while (raw.ReadRecord(line))
            for (int k = 0; CTDSRaw::GetRecordField(line, k, QString(), field, 0); ++k)
                ++fields;
    }
    raw.Close();
    benchmark::DoNotOptimize(fields);
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ReadEveryRecord)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

namespace {

// Only the reading of every record, without splitting.
void BM_ReadOnly(benchmark::State& state)
{
    CTDSRaw raw;
    raw.OpenForJob(rawFile(), 1);
    raw.Open(1);
    long long records = 0;
    for (auto _ : state) {
        raw.RewindRecords();
        QString line;
        while (raw.ReadRecord(line))
            ++records;
    }
    raw.Close();
    benchmark::DoNotOptimize(records);
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ReadOnly)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace


namespace {

constexpr int kSetups = 500;
constexpr int kScansPerSetup = 4;

// 100,000 records in 500 set-ups of 200: OC, LS, BK and set-up time, four
// scans with their notes, then side shots and stored points.
const QString& surveyFile()
{
    static const QString path = [] {
        const QString p = tempDir().filePath(QStringLiteral("survey.raw"));
        CTDSRaw raw;
        raw.OpenForJob(p, 1);
        raw.Open(1);
        raw.SetFlushEachWrite(0);
        const Shot shot(12.5043, 91.25, 25.1234, 1.5);
        int written = 0;
        for (int s = 0; s < kSetups; ++s) {
            const int start = written;
            const Pnt station(QString::number(s + 1), 5000.0 + s, 1000.0 + s, 100.0, "STN");
            raw.WriteLine("OC,OP%d,N %.4f,E %.4f,EL%.4f,--STN", s + 1, 1000.0 + s, 5000.0 + s, 100.0);
            raw.WriteLine("LS,HI%.3f,HR%.3f", 1.5, 2.0);
            raw.WriteLine("BK,OP%d,BP0,BS%s,BC0.0000", s + 1, "90.3000");
            raw.WriteLine("--setup_time,DT03-15-2011,TM14:05:09");
            written += 4;
            for (int k = 0; k < kScansPerSetup; ++k) {
                raw.WriteLine("SC,TY%d,FI\\Data\\Scans\\S%d_%d.xyz,NP-1,HS0.010000,VS0.010000", k % 4, s, k);
                raw.WriteLine("--scan_time,DT03-15-2011,TM14:05:09,DT03-15-2011,TM14:10:00");
                raw.WriteLine("--scan_mode_rate,MO1,RA2");
                raw.WriteLine("--scan_dist_filter,FL1,MN0.500000,MX120.000000");
                raw.WriteLine("--scan_def_dir,HZ1.000000,ZE1.500000");
                raw.WriteLine("--scan_def_dir,HZ2.000000,ZE1.600000");
                written += 6;
            }
            for (int i = 0; written - start < 200; ++i, ++written) {
                Pnt p(QString::number(100000 + written), 5000.0 + i, 1000.0 + i, 100.0, "FENCE");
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

// The same file through the pass with an idle interpreter: the yardstick.
void BM_IdlePassSurveyFile(benchmark::State& state)
{
    idlePass(state, surveyFile());
}
BENCHMARK(BM_IdlePassSurveyFile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The conversion of a LandXML export over that file.
void BM_ConversionPass(benchmark::State& state)
{
    std::unique_ptr<COsSurvey> survey;
    DuzStat stat;
    rawReplayServices().newSurveyData = [&survey] { survey = std::make_unique<COsSurvey>(); };
    rawReplayServices().stationState = [&stat] { return &stat; };
    CRawRecordReplay::Services services;
    services.survey = [&survey] { return survey.get(); };
    services.jobHasPoint = [](const QString&) { return false; };
    CRawRecordReplay interpreter(services);
    CTDSRaw raw;
    raw.SetRecordInterpreter(&interpreter);
    raw.OpenForJob(surveyFile(), 1);
    raw.Open(1);
    for (auto _ : state) {
        if (!raw.RebuildSurveyData())
            state.SkipWithError("pass failed");
    }
    raw.Close();
    int scans = 0;
    for (int i = 0; survey && i < survey->GetInstrumentSetups().GetCount(); ++i)
        scans += static_cast<COsInstrumentSetup*>(survey->GetInstrumentSetups().GetAt(i))->GetScans().GetCount();
    if (!survey || survey->GetInstrumentSetups().GetCount() != kSetups || scans != kSetups * kScansPerSetup)
        state.SkipWithError("the survey is not the file's");
    state.counters["setups"] = survey ? survey->GetInstrumentSetups().GetCount() : 0;
    state.counters["scans"] = scans;
    rawReplayServices() = RawReplayServices();
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ConversionPass)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
