// The KQ GEO scanner on a recorded OEMV log interleaved with NMEA and
// "$$KQ" replies, in 1 KB chunks, beside RTKLIB's convbin decoding the same
// OEMV log in the same run (convbin's time includes its process start).

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "gnss/config/CGPSConfig.h"
#include "gnss/drivers/keyvalue/G2KQGEO.h"

#include "../support/SideBySide.h"

namespace {

// Times the driver scanning a mixed receiver stream held in memory beside an outside decoder that
// reads the plain log from disk. The stream is put together once before timing, and each run feeds
// it to a new driver, whose board kind at the end decides whether the run counts as good. Without
// the tool or the log the benchmark ends early.
QString logPath(const char* name)
{
    const QString root = qEnvironmentVariableIsEmpty("QV_SHARED_DATA") ? QString::fromUtf8(QV_SHARED_DATA)
                                                                      : qEnvironmentVariable("QV_SHARED_DATA");
    return root + QStringLiteral("/gnss-logs/") + QLatin1String(name);
}

// A file that cannot be opened gives the same empty array as an empty one; the benchmark skips on
// both.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The log's frames, a GGA and a GSV after each, an acknowledgement after
// every tenth.
QByteArray interleaved(const QByteArray& oemv)
{
    const QByteArray gga = "$GNGGA,055911.00,3552.37449,N,13823.38721,E,4,08,1.17,956.1,M,38.3,M,1.0,0001*64\r\n";
    const QByteArray gsv = "$GPGSV,3,1,12,18,62,202,49,09,51,039,48,12,63,124,48,05,60,164,49*73\r\n";
    const QByteArray ack = kqgeo::BuildFrame(131, QByteArray(1, '\0'));
    QByteArray out;
    // Read as unsigned, since a length byte of 0x80 or more could turn negative as plain char.
    const auto* u = reinterpret_cast<const unsigned char*>(oemv.constData());
    qsizetype at = 0;
    for (int n = 0; (at = oemv.indexOf("\xaa\x44\x12", at)) >= 0 && at + 10 <= oemv.size(); ++n) {
        // Header length, little-endian body length and a four-byte checksum: a header of 28 and
        // length bytes 72 and 0 give 28 + 72 + 4 = 104.
        const qsizetype total = qsizetype(u[at + 3]) + (u[at + 8] | (u[at + 9] << 8)) + 4;
        if (at + total > oemv.size())
            break;
        out += oemv.mid(at, total) + gga + gsv;
        if (n % 10 == 9)
            out += ack;
        // Steps over the whole frame, so sync bytes inside a body are not taken for a new start.
        at += total;
    }
    return out;
}

class Scanner : public G2KQGEO
{
public:
    using G2KQGEO::G2KQGEO;
    // Shutdown runs here while the derived object is still whole, before the base destructor.
    ~Scanner() override { Shutdown(); }
};

bool scan(const QByteArray& stream)
{
    // Declared before the driver that gets its address, so it is destroyed after it.
    CGPSConfig config;
    config.WorkingProfile.Model = G2KQGEO::kModelM8;
    config.WorkingProfile.Mode = 4;
    Scanner d(&config);
    // Frames may straddle two calls, and the last slice may be short: 2,500 bytes go in as 1024,
    // 1024 and 452.
    for (qsizetype at = 0; at < stream.size(); at += 1024) {
        const QByteArray slice = stream.mid(at, 1024);
        int verdict = 2;
        d.ProcessReceivedData(slice.constData(), int(slice.size()), &verdict);
    }
    return d.m_BoardKind.load() == 2;
}

} // namespace

static void BM_ScanVsConvbin(benchmark::State& state)
{
    const QString convbin = FindTool(state, "convbin", "rtklib");
    if (convbin.isEmpty())
        return;
    const QString log = logPath("oemv_200911218.gps");
    const QByteArray oemv = readAll(log);
    if (oemv.isEmpty()) {
        state.SkipWithError("the recorded receiver logs are not beside the project");
        return;
    }
    const QByteArray stream = interleaved(oemv);
    QTemporaryDir dir;
    const QString obs = dir.filePath(QStringLiteral("o.obs"));
    const QString nav = dir.filePath(QStringLiteral("o.nav"));
    RunSideBySide(
        state, [&] { return scan(stream); },
        [&] { return RunTool(convbin, {"-r", "nov", log, "-o", obs, "-n", nav}); });
    state.SetBytesProcessed(std::int64_t(state.iterations()) * stream.size());
}
BENCHMARK(BM_ScanVsConvbin)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
