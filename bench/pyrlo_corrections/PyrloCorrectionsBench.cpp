// A recorded RTCM 3 stream (GMSD7, 257 epochs in about 257 s) through
// SendCorrectionData to a scripted receiver that acknowledges every packet,
// and to one that acknowledges none. The packets must leave at least as fast
// as the stream arrives (about 1 kB/s); bytes_per_second is the rate here.

#include <benchmark/benchmark.h>

#include <QFile>

#include <memory>

#include "PyrloTestSupport.h"

namespace {

QByteArray Stream()
{
    const QByteArray root = qEnvironmentVariableIsEmpty("QV_SHARED_DATA") ? QByteArray(QV_SHARED_DATA)
                                                                          : qgetenv("QV_SHARED_DATA");
    QFile f(QString::fromLocal8Bit(root + "/gnss-logs/GMSD7_20121014.rtcm3"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Corrections(benchmark::State& state, bool acknowledging)
{
    const QByteArray stream = Stream();
    if (stream.isEmpty()) {
        state.SkipWithError("GMSD7_20121014.rtcm3 is not there (set QV_SHARED_DATA)");
        return;
    }
    // The link hands on what one epoch brings, about a kilobyte.
    constexpr qsizetype kBlock = 1020;
    int packets = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<pyrlo::Bench>(0x20000001, 2);
        bench->config.WorkingProfile.Correction.Message = 2;
        bench->pyrlo.acknowledge = acknowledging;
        auto driver = std::make_unique<pyrlo::Driver>(&bench->config);
        if (!bench->open(*driver)) {
            state.SkipWithError("the scripted receiver did not open");
            return;
        }
        state.ResumeTiming();
        for (qsizetype at = 0; at < stream.size(); at += kBlock)
            driver->SendCorrectionData(stream.constData() + at, int(std::min(kBlock, stream.size() - at)));
        state.PauseTiming();
        const int expected = int((stream.size() / kBlock) * 3 + 3);
        qvtest::WaitUntil([&] { return bench->pyrlo.packetCount() >= expected - 3; }, 30000);
        packets = bench->pyrlo.packetCount();
        driver.reset();
        bench.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * stream.size());
    state.counters["packets"] = packets;
    state.counters["stream_Bps"] = double(stream.size()) / 257.0;
}

void BM_AcknowledgingReceiver(benchmark::State& state)
{
    Corrections(state, true);
}

void BM_SilentReceiver(benchmark::State& state)
{
    Corrections(state, false);
}

} // namespace

BENCHMARK(BM_AcknowledgingReceiver)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SilentReceiver)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
