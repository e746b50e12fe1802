/*
 * Times single calls of the GNSS core: reading and parsing a satellite sentence, checking its
 * checksum, computing a CRC-32 and computing the magnetic declination. One constant sentence feeds
 * the first three, while the other two make their own input. Inputs are built before each loop, so
 * only the calls are timed.
 */
#include "gnss/core/G2BaseHelpers.h"
#include "gnss/core/G2DataSatellite.h"
#include "gnss/core/GeomagneticModel.h"

#include <benchmark/benchmark.h>

namespace {
const QString kGsv = QStringLiteral("$GPGSV,3,1,12,18,62,202,49,09,51,039,48,12,63,124,48,05,60,164,49*73");
}

// Parsers read every field by rescanning the sentence.
static void BM_ReadAllGsvFields(benchmark::State& state)
{
    for (auto _ : state) {
        int sum = 0;
        const int n = G2BaseHelpers::CountFields(kGsv);
        // Fields are numbered from 1, so the loop includes n.
        for (int i = 1; i <= n; ++i) {
            // Reset for each field, so one that leaves v unwritten adds nothing to the sum.
            int v = 0;
            G2BaseHelpers::GetFieldInt(kGsv, i, &v);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadAllGsvFields);

static void BM_ParseGsv(benchmark::State& state)
{
    G2DataSatelliteList list;
    for (auto _ : state) {
        list.ParseGsv(nullptr, kGsv);
        // Ends the epoch in every round, because the same list is used throughout and keeps its
        // state between rounds.
        list.EndEpochAt(0);
    }
}
BENCHMARK(BM_ParseGsv);

static void BM_Crc32(benchmark::State& state)
{
    const QByteArray data(static_cast<int>(state.range(0)), 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(G2BaseHelpers::Crc32(data));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc32)->Arg(64)->Arg(4096);

static void BM_VerifyNmeaChecksum(benchmark::State& state)
{
    // The conversion from QString happens once here, so the loop times the check alone.
    const QByteArray s = kGsv.toLatin1();
    for (auto _ : state)
        benchmark::DoNotOptimize(G2BaseHelpers::VerifyChecksum(s, s.size()));
}
BENCHMARK(BM_VerifyNmeaChecksum);

// Runs for every epoch with a computed declination.
static void BM_Declination(benchmark::State& state)
{
    GeomagneticModel model;
    double d = 0, a = 0;
    for (auto _ : state) {
        model.GetDeclination(2018, 6, 15, 48.1, 11.5, 520.0, &d, &a);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_Declination);
