// The extended Pellago receive path on a recorded OEMV log mixed with the
// NMEA of a u-blox recording, "@GNSS" answers and "@VXRTCM" transformation
// frames, in 4 KB and in 40 KB chunks, beside RTKLIB's convbin decoding the
// same OEMV log in the same run (convbin's time includes its process start).

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "../../tests/coordsys/RtcmFrames.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/drivers/keyvalue/G2Pellago2.h"

#include "../support/SideBySide.h"

namespace {

QString logPath(const char* name)
{
    // The environment variable takes precedence over the path of the same name compiled in.
    const QString root = qEnvironmentVariableIsEmpty("QV_SHARED_DATA") ? QString::fromUtf8(QV_SHARED_DATA)
                                                                      : qEnvironmentVariable("QV_SHARED_DATA");
    return root + QStringLiteral("/gnss-logs/") + QLatin1String(name);
}

QByteArray readAll(const QString& path)
{
    // A file that cannot be opened and an empty one both give an empty array, which the caller
    // treats as a missing log.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray vxrtcm(int number, const std::vector<unsigned char>& body)
{
    // The payload is binary and may hold commas or line ends, so its byte count is written ahead
    // of it.
    const QByteArray payload(reinterpret_cast<const char*>(body.data()), qsizetype(body.size()));
    return "@VXRTCM" + QByteArray::number(number) + "," + QByteArray::number(payload.size()) + "," + payload +
           "*00\r\n";
}

// Each OEMV frame followed by the next u-blox sentence; an answer after every
// tenth frame and a datum message after every hundredth.
QByteArray mixed(const QByteArray& oemv, const QByteArray& ubx)
{
    QList<QByteArray> nmea;
    static const QRegularExpression re(QStringLiteral("\\$GP[A-Z]{3},[^*\\r\\n$]*\\*[0-9A-F]{2}"));
    // Latin-1 maps each byte to one character and back, so the binary parts of the log cannot
    // disturb the sentences found between them.
    for (auto it = re.globalMatch(QString::fromLatin1(ubx)); it.hasNext();)
        nmea.append(it.next().captured(0).toLatin1() + "\r\n");
    const QByteArray datum = vxrtcm(1021, rtcmtest::datumBody(1021, rtcmtest::besselShift()));
    QByteArray out;
    const auto* u = reinterpret_cast<const unsigned char*>(oemv.constData());
    qsizetype at = 0;
    // The search looks for the three sync bytes, and the bound keeps the length bytes at offsets 8
    // and 9 inside the data.
    for (int n = 0; (at = oemv.indexOf("\xaa\x44\x12", at)) >= 0 && at + 10 <= oemv.size(); ++n) {
        // Header length from byte 3, body length from bytes 8 and 9 with the low byte first, and 4
        // bytes of CRC. A 28-byte header with a 72-byte body makes 104.
        const qsizetype total = qsizetype(u[at + 3]) + (u[at + 8] | (u[at + 9] << 8)) + 4;
        // A frame cut off by the end of the log ends the mix.
        if (at + total > oemv.size())
            break;
        out += oemv.mid(at, total);
        if (!nmea.isEmpty())
            out += nmea[n % nmea.size()];
        // Counting starts at 0, so the tenth frame is n = 9. Frame n = 99 is followed by both the
        // answer and the datum message.
        if (n % 10 == 9)
            out += "@GNSS,GET,DEVICE.INFO.SERIAL,OK,4711\r\n";
        if (n % 100 == 99)
            out += datum;
        // Stepping over the whole frame keeps sync bytes inside a body from being taken for a new
        // frame.
        at += total;
    }
    return out;
}

class Receiver : public G2Pellago2
{
public:
    using G2Pellago2::G2Pellago2;
    // Shutdown runs before the base class destructor starts.
    ~Receiver() override { Shutdown(); }
};

bool receive(const QByteArray& stream, qsizetype chunk)
{
    // Declared before the receiver that is given its address, so it is destroyed after it.
    CGPSConfig config;
    config.WorkingProfile.Model = 0x80010010;
    config.WorkingProfile.Mode = 4;
    Receiver d(&config);
    // Chunks ignore message borders, so the driver has to carry partial messages over from one
    // call to the next. In chunks of 4096, 10,000 bytes would arrive as 4096, 4096 and 1808.
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
        int verdict = 2;
        d.ProcessReceivedData(stream.constData() + at, int(std::min(chunk, stream.size() - at)), &verdict);
    }
    // The serial number occurs only in the mixed-in answers, so finding it shows that at least one
    // was recognised among the binary frames.
    return d.m_Hardware.m_Info[0] == u"4711";
}

void receiveVsConvbin(benchmark::State& state, qsizetype chunk)
{
    const QString convbin = FindTool(state, "convbin", "rtklib");
    if (convbin.isEmpty())
        return;
    const QString log = logPath("oemv_200911218.gps");
    const QByteArray oemv = readAll(log);
    const QByteArray ubx = readAll(logPath("ubx_20080526.ubx"));
    if (oemv.isEmpty() || ubx.isEmpty()) {
        state.SkipWithError("the recorded receiver logs are not beside the project");
        return;
    }
    // Mixed once, outside the timed calls. convbin reads the plain log, so our side has more bytes
    // to get through.
    const QByteArray stream = mixed(oemv, ubx);
    QTemporaryDir dir;
    const QString obs = dir.filePath(QStringLiteral("o.obs"));
    const QString nav = dir.filePath(QStringLiteral("o.nav"));
    RunSideBySide(
        state, [&] { return receive(stream, chunk); },
        [&] { return RunTool(convbin, {"-r", "nov", log, "-o", obs, "-n", nav}); });
    // The byte rate counts the mixed stream, not the smaller log given to convbin.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * stream.size());
}

} // namespace

static void BM_Receive4KVsConvbin(benchmark::State& state)
{
    receiveVsConvbin(state, 4096);
}
static void BM_Receive40KVsConvbin(benchmark::State& state)
{
    receiveVsConvbin(state, 40000);
}
BENCHMARK(BM_Receive4KVsConvbin)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_Receive40KVsConvbin)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
