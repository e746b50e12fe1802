// An hour of a rover's NMEA at 20 Hz (72,000 epochs of GGA, GSA, three GSV,
// RMC, GST and VTG) read from a file and cut into sentences by the frame
// collector the channel's reader thread uses, each handed to the NMEA
// driver's parser as the reader thread hands it, against gpsdecode
// (gpsd-clients) turning the same file into JSON in the same run. The file
// is made once and kept in the temporary folder.

#include "gnss/core/G2BaseHelpers.h"
#include "gnss/drivers/binarylog/G2NMEA.h"
#include "link/FrameCollector.h"

#include "../support/SideBySide.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

namespace {

constexpr int Epochs = 3600 * 20;

QByteArray Sentence(const QByteArray& body)
{
    QByteArray s = body;
    G2BaseHelpers::AppendNmeaChecksum(s);
    return s.trimmed() + "\r\n";
}

QByteArray Fixed(double v, int decimals)
{
    return QByteArray::number(v, 'f', decimals);
}

// ddmm.mmmmm with leading zeros to the given width of whole degrees.
QByteArray Angle(double degrees, int width)
{
    const int d = int(degrees);
    const double m = (degrees - d) * 60.0;
    return QByteArray::number(d).rightJustified(width, '0') + Fixed(m, 7).rightJustified(10, '0');
}

QByteArray Epoch(int i)
{
    const int centi = (i % 20) * 5;
    const int s = 12 * 3600 + i / 20;
    const QByteArray hms = QByteArray::number(s / 3600).rightJustified(2, '0') +
                           QByteArray::number(s / 60 % 60).rightJustified(2, '0') +
                           QByteArray::number(s % 60).rightJustified(2, '0') + "." +
                           QByteArray::number(centi).rightJustified(2, '0');
    // A rover walking a slow circle, a few centimetres of noise in height.
    const double t = i / 20.0;
    const double lat = 48.1173 + 0.0004 * std::sin(t / 300.0);
    const double lon = 11.5167 + 0.0006 * std::cos(t / 300.0);
    const double h = 545.4 + 0.03 * std::sin(t * 1.7);
    QByteArray out;
    out += Sentence("$GNGGA," + hms + "," + Angle(lat, 2) + ",N," + Angle(lon, 3) + ",E,4,12,0.8," + Fixed(h, 3) +
                    ",M,47.500,M,1.0,0031");
    out += Sentence("$GNGSA,A,3,02,05,07,09,12,13,15,18,20,24,25,29,1.4,0.8,1.1,1");
    const int sats[12] = {2, 5, 7, 9, 12, 13, 15, 18, 20, 24, 25, 29};
    for (int m = 0; m < 3; ++m) {
        QByteArray gsv = "$GPGSV,3," + QByteArray::number(m + 1) + ",12";
        for (int k = 0; k < 4; ++k) {
            const int prn = sats[m * 4 + k];
            gsv += "," + QByteArray::number(prn).rightJustified(2, '0') + "," +
                   QByteArray::number(10 + (prn * 7 + i / 1200) % 80) + "," +
                   QByteArray::number((prn * 41 + i / 600) % 360).rightJustified(3, '0') + "," +
                   QByteArray::number(35 + (prn + i / 100) % 15);
        }
        out += Sentence(gsv);
    }
    out += Sentence("$GNRMC," + hms + ",A," + Angle(lat, 2) + ",N," + Angle(lon, 3) + ",E,0.4,84.4,150326,,,R,V");
    out += Sentence("$GNGST," + hms + ",0.5,0.012,0.009,45.0,0.011,0.010,0.024");
    out += Sentence("$GNVTG,84.4,T,,M,0.4,N,0.7,K,R");
    return out;
}

QString Recording()
{
    static const QString path = [] {
        const QString p = QDir::temp().filePath(QStringLiteral("qv-bench-nmea-hour-20hz.nmea"));
        if (!QFile::exists(p)) {
            QFile f(p + QStringLiteral(".part"));
            if (!f.open(QIODevice::WriteOnly))
                return QString();
            for (int i = 0; i < Epochs; ++i)
                f.write(Epoch(i));
            f.close();
            QFile::rename(p + QStringLiteral(".part"), p);
        }
        return p;
    }();
    return path;
}

class Driver : public G2NMEA
{
public:
    ~Driver() override { Shutdown(); }
    void Pause(int) override {}
};

// The file read in the reader thread's blocks and cut into frames by the
// channel's frame collector in the driver's framing, each frame handed over
// as the channel hands it (a copy, ended by a NUL) to the driver's parser;
// the count of epochs published.
int ReadHour(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    Driver driver;
    CFrameCollector collector;
    char terminators[5] = {'\r', 0, 0, 0, 0};
    collector.SetTerminators(terminators);
    char block[2000];
    char frame[CFrameCollector::kSize + 1];
    int accepted = 0;
    auto handOver = [&] {
        if (collector.Count() > 0 && collector.Count() < CFrameCollector::kSize) {
            const int length = collector.Count();
            std::memcpy(frame, collector.Data(), size_t(length));
            frame[length] = 0;
            int verdict = -1;
            driver.ProcessReceivedData(frame, length, &verdict);
            accepted += verdict == 0;
        }
        collector.Reset();
    };
    for (;;) {
        const qint64 k = f.read(block, sizeof block);
        if (k <= 0)
            break;
        // As the channel's reader takes a block.
        for (int i = 0; i < int(k);) {
            bool complete = false;
            i += collector.Collect(block + i, int(k) - i, Framing::TextLines, complete);
            if (complete)
                handOver();
        }
    }
    return accepted;
}

void BM_NmeaHour(benchmark::State& state)
{
    const QString gpsdecode = FindTool(state, "gpsdecode", "gpsd-clients");
    if (gpsdecode.isEmpty())
        return;
    const QString path = Recording();
    if (path.isEmpty()) {
        state.SkipWithError("the recording could not be written");
        return;
    }
    RunSideBySide(
        state, [&] { return ReadHour(path) == Epochs; },
        [&] {
            QProcess p;
            p.setStandardInputFile(path);
            p.setStandardOutputFile(QProcess::nullDevice());
            p.setStandardErrorFile(QProcess::nullDevice());
            p.start(gpsdecode, {});
            return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        });
}
// Goal: ratio <= 0.35.
BENCHMARK(BM_NmeaHour)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
