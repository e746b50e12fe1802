// The reader thread's per-frame work: the channel's frame collector on
// recorded receiver logs in every framing mode, and the Pyrlo, GRIL-family and
// Ashtech-language reply readers on a mix of replies, unsolicited messages and
// NMEA, as the port hands them on. bytes_per_second / items_per_second are the rates.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QList>

#include "gnss/config/CGPSConfig.h"
#include "gnss/drivers/other/G2Javad.h"
#include "gnss/drivers/other/G2Marvane.h"
#include "gnss/drivers/other/G2Pyrlo.h"
#include "gnss/drivers/other/G2Thales.h"
#include "link/FrameCollector.h"

namespace {

// Reads one recorded log whole. A log that cannot be opened gives an empty array instead of an
// error, so callers have to check for emptiness.
QByteArray SharedLog(const char* name)
{
    // The environment variable wins over the path built into the program; unset and empty count
    // alike as not given.
    const QByteArray root = qEnvironmentVariableIsEmpty("QV_SHARED_DATA") ? QByteArray(QV_SHARED_DATA)
                                                                          : qgetenv("QV_SHARED_DATA");
    QFile f(QString::fromLocal8Bit(root + "/gnss-logs/" + name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Binary logs of three makers and NMEA text, so that every mode meets
// frames of its own, frames of others and noise.
const QByteArray& MixedStream()
{
    // Read once and shared by the runs of all modes. Each log gives at most its first 1 MiB, so
    // the stream is 3 MiB at the most; a missing log merely shortens it, and it is empty only when
    // none gave any bytes.
    static const QByteArray stream = [] {
        QByteArray s;
        for (const char* name : {"oemv_200911218.gps", "javad_20110115.jps", "cres_20080526.bin"})
            s += SharedLog(name).left(1 << 20);
        return s;
    }();
    return stream;
}

// The benchmark's argument is an index into this table, so reordering it changes which mode a
// given argument stands for.
constexpr Framing kModes[] = {Framing::TextLines,     Framing::TextWithControls, Framing::EachByte,
                              Framing::StxEtx,        Framing::DollarAt,         Framing::Caret,
                              Framing::NovatelBinary, Framing::Bracketed,        Framing::NovatelLineFeed,
                              Framing::RadioModem,    Framing::DollarBin,        Framing::DoubleDollar,
                              Framing::Hash,          Framing::PashrVst};

// Feeds the same stream byte by byte through one framing mode, so the modes differ only in how
// they cut it up.
void BM_CollectBytes(benchmark::State& state)
{
    const QByteArray& stream = MixedStream();
    if (stream.isEmpty()) {
        state.SkipWithError("the recorded logs are not there (set QV_SHARED_DATA)");
        return;
    }
    const Framing mode = kModes[state.range(0)];
    // The label shows the enumerator's value, which need not equal the index in the benchmark's
    // name.
    state.SetLabel(std::to_string(int(mode)));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.constData());
    std::int64_t frames = 0;
    for (auto _ : state) {
        // A new collector for each pass keeps a frame left unfinished at the end of the stream
        // from running into the next pass.
        CFrameCollector c;
        c.SetTerminators("\r\n");
        for (qsizetype i = 0; i < stream.size(); ++i) {
            // A true result means a frame is complete; it is looked at first and then cleared, so
            // that the next byte starts a new one.
            if (c.CollectByte(bytes[i], mode)) {
                ++frames;
                benchmark::DoNotOptimize(c.Data()[0]);
                c.Reset();
            }
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * stream.size());
    // Divided by the passes, so the counter is frames per pass and does not grow with the
    // iterations the library chooses.
    state.counters["frames"] = benchmark::Counter(double(frames) / double(state.iterations()));
}

// Opens a driver to the benchmark by making SetLastCommand public, so that a pending command can
// be set without sending one through a port.
template <class Base>
class Reader : public Base
{
public:
    using Base::Base;
    // Shutdown runs here, while the driver part is still whole; in a base destructor, virtual
    // calls would no longer reach the driver's overrides.
    ~Reader() override { this->Shutdown(); }
    using G2Base::SetLastCommand;
};

// Hands a fixed list of frames to one driver, with no port or thread in between. The pending
// command is set once before the loop and not renewed between passes.
template <class Driver>
void Replies(benchmark::State& state, int model, const QByteArray& pending, const QList<QByteArray>& frames)
{
    // Declared before the driver, which is given its address, so it is destroyed after it.
    CGPSConfig config;
    config.WorkingProfile.Model = model;
    config.WorkingProfile.Mode = 4;
    Reader<Driver> d(&config);
    d.SetLastCommand(pending.constData(), int(pending.size()));
    std::int64_t handled = 0;
    for (auto _ : state) {
        for (const QByteArray& f : frames) {
            // Set afresh for every frame, so no frame starts with the verdict left by the one
            // before.
            int verdict = 2;
            // The "handled" counter is the sum of these return values over one pass of the list.
            handled += d.ProcessReceivedData(f.constData(), int(f.size()), &verdict);
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * frames.size());
    state.counters["handled"] = benchmark::Counter(double(handled) / double(state.iterations()));
}

const QList<QByteArray> kPyrloFrames = {
    "[OK]PACKB",
    "[OK]OUTPUT",
    "[BATSTAT]BAT1,X,8.4,7.9,35.5,A,8.1,36.0,B",
    "[RTKMODE]ROVER,A,0611,B,C,D,X_ON",
    "[REFSTNPOS]-33,30,0,151,0,0,10",
    "[RADIOSTAT]1,445.5,3,4,5,V1,SN,9,2",
    "[PRDGPSMODE]WAASEGNOS,ON",
    "[NAVMEASUSE]GLONASS,ON",
    "[VERSION]NAV,\"V1.2.3, CORE 4.5.6\"",
    "[MXDQUICKSTART]3,1.5,2.5,3.5,4.5,5.5",
    "[LOGFILEAUTOSTART]ON",
    "$GPGGA,055911.00,3552.37449,N,13823.38721,E,4,08,1.17,956.1,M,38.3,M,1.0,0001*64",
    "$GPGSV,3,1,12,18,62,202,49,09,51,039,48,12,63,124,48,05,60,164,49*73",
    "[UNKNOWNWORD]1,2,3",
};

// The first two literals join into one frame, as no comma stands between them, so the list has ten
// frames. Three carry the %req% tag, but only the first of those also names the pending /par/pwr.
const QList<QByteArray> kGrilFrames = {
    "NP,NAVPOS,1,103020.00,0,R,{7,5},x,N55d45m30.000000s,E037d37m12.000000s,152.000,,,0.6,0.8,0.012,0.025,36,,271.5,"
    ",,,,,2.0",
    "DL,DLINK,2@{1,C,0042,1,120,0,95}@{1,J,0007,1,88,0,77}",
    "BL,BASLIN,1,103020.00,V,x,1.5,2.5,3.5",
    "$GPGSA,A,3,04,05,09,12,,,,,,,,,2.5,1.3,2.1*39",
    "$GPGSV,3,1,12,18,62,202,49,09,51,039,48,12,63,124,48,05,60,164,49*73",
    "RE012%req%/par/pwr={ext,12.1,bat,{a,8.1,b,8.2}}",
    "RE010%req%/par/base/mode=on",
    "RE030%req%/par/ref/pos/gps/geo={W84,N55d45m30.0s,E037d37m12.0s,152.0}",
    "RE005%ack%",
    "RE020%/par/ntrip/state=data",
};

const QList<QByteArray> kThalesFrames = {
    "$PASHR,POS,3,10,123519.00,4807.038,N,01131.000,E,547.4,,45.0,2.0,,1.2,0.8,0.9*00",
    "$GNGST,123519,0.5,0.021,0.012,30,0.020,0.015,0.031*00",
    "$GPGGA,123519,4900.000,N,01131.000,E,4,08,0.9,545.4,M,46.9,M,1.4,0012*00",
    "$PASHR,ACK*3D",
    "$PASHR,CPD,MOD,BAS*00",
    "$PASHR,DDS,0,1,2,3,RT3,5,80*00",
    "$PASHR,FIL,STS,0,1024000,512000*00",
    "$GPGSV,3,1,12,18,62,202,49,09,51,039,48,12,63,124,48,05,60,164,49*73",
};

// The registering macro names a benchmark after a plain name.
const auto PyrloReplies = &Replies<G2Pyrlo>;
// Both GRIL drivers get the same frames and the same pending command, so their times can be
// compared directly.
const auto GrilFirstClass = &Replies<G2Javad>;
const auto GrilSecondClass = &Replies<G2Marvane>;
const auto ThalesReplies = &Replies<G2Thales>;

} // namespace

// DenseRange includes its upper end, hence the minus one: 14 modes give the arguments 0 to 13, and
// a mode added to the table is picked up without a change here.
BENCHMARK(BM_CollectBytes)->DenseRange(0, int(std::size(kModes)) - 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PyrloReplies, mix, 0x20000001, QByteArray("[VERSION]NAV"), kPyrloFrames)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(GrilFirstClass, mix, 0x00080001, QByteArray("%req%/par/pwr"), kGrilFrames)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(GrilSecondClass, mix, 0x04000001, QByteArray("%req%/par/pwr"), kGrilFrames)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ThalesReplies, mix, G2Thales::kProMark, QByteArray("$PASHQ,POS"), kThalesFrames)
    ->Unit(benchmark::kMicrosecond);
