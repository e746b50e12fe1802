// Appending 100,000 records in bulk mode, and reading them back beside awk
// splitting the same file into fields in the same run.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>

#include "job/TDSRaw.h"

#include "../support/SideBySide.h"

namespace {

constexpr int kRecords = 100000;

QTemporaryDir& tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Point, observation and deletion records in turn, as a busy job writes them.
void appendRecords(const QString& path, int enciphered)
{
    CTDSRaw raw;
    raw.SetEnciphered(enciphered);
    raw.OpenForJob(path, 1);
    raw.Open(1);
    raw.SetFlushEachWrite(0);
    const Pnt station("1", 5000.0, 1000.0, 100.0, "STN");
    const Shot shot(12.5043, 91.25, 25.1234, 1.5);
    for (int i = 0; i < kRecords; ++i) {
        Pnt p(QString::number(1000 + i), 5000.0 + i * 0.01, 1000.0 + i * 0.02, 100.0 + i * 0.001, "FENCE");
        switch (i % 3) {
        case 0: raw.WriteSPRecord(p); break;
        case 1: raw.WriteSSRecord(station, p, shot); break;
        default: raw.WriteDPRecord(p.GetIdTxt()); break;
        }
    }
    raw.Close();
    raw.SetFlushEachWrite(1);
}

// Reads every record and splits it into its fields. Not inlined, so that a
// profiler can be pointed at it alone.
__attribute__((noinline)) long long readAndSplit(const QString& path, int enciphered, int ahead = 1)
{
    CTDSRaw raw;
    raw.SetEnciphered(enciphered);
    raw.SetDecipherAhead(ahead);
    raw.OpenForJob(path, 1);
    raw.Open(1);
    raw.RewindRecords();
    QString line, field;
    long long fields = 0;
    while (raw.ReadRecord(line)) {
        for (int k = 0; CTDSRaw::GetRecordField(line, k, QString(), field, 0); ++k)
            ++fields;
        if (line.startsWith(QLatin1String("--")))
            fields += 0;
    }
    raw.Close();
    return fields;
}

QString fileFor(int enciphered)
{
    const QString path = tempDir().filePath(enciphered ? "read.rae" : "read.raw");
    static bool made[2] = {false, false};
    if (!made[enciphered]) {
        QFile::remove(path);
        appendRecords(path, enciphered);
        made[enciphered] = true;
    }
    return path;
}

void BM_AppendBulk(benchmark::State& state)
{
    const int enciphered = static_cast<int>(state.range(0));
    int n = 0;
    for (auto _ : state) {
        const QString path = tempDir().filePath(QStringLiteral("append%1.%2").arg(n++).arg(enciphered ? "rae" : "raw"));
        appendRecords(path, enciphered);
        QFile::remove(path);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_AppendBulk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reading every record back and splitting it into its fields, beside awk
// splitting the plain file into fields in the same run. Goals: ratio <= 0.9
// for the plain file (0), <= 1.5 for the enciphered one (1) pinned to one
// core (taskset -c N), where the reader reads without a thread ahead.
void BM_ReadBackVsAwk(benchmark::State& state)
{
    const int enciphered = static_cast<int>(state.range(0));
    const QString tool = FindTool(state, "awk", "gawk or mawk");
    if (tool.isEmpty())
        return;
    const QString path = fileFor(enciphered);
    const QString plain = fileFor(0);
    long long fields = 0;
    RunSideBySide(
        state, [&] { return (fields = readAndSplit(path, enciphered)) > 0; },
        [&] { return RunTool(tool, {"-F,", "{n+=NF} END{print n}", plain}); });
    state.counters["fields"] = static_cast<double>(fields);
}
BENCHMARK(BM_ReadBackVsAwk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(7)->UseRealTime();

// The enciphered file read back with its buffers deciphered ahead on other
// threads, beside the same reading on one thread: what the threads gain,
// free of the anchor's own noise. Both must count the same fields.
void BM_DecipherAheadVsOneThread(benchmark::State& state)
{
    const QString path = fileFor(1);
    long long ahead = 0, alone = 0;
    RunSideBySide(
        state, [&] { return (ahead = readAndSplit(path, 1, 1)) > 0 && (alone == 0 || ahead == alone); },
        [&] { return (alone = readAndSplit(path, 1, 0)) == ahead; });
    state.counters["fields"] = static_cast<double>(ahead);
}
BENCHMARK(BM_DecipherAheadVsOneThread)->Unit(benchmark::kMillisecond)->Iterations(7)->UseRealTime();

} // namespace
