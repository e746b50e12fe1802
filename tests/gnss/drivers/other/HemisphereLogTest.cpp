// A real Hemisphere receiver's binary log through the framing of mode 4096
// and the second driver's parser, against RTKLIB solving the same file from
// its raw measurement messages; and the first driver on a real receiver's
// NMEA against gpsd reading the same sentences.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>

#include <cmath>
#include <condition_variable>
#include <mutex>

#include "HemisphereTestSupport.h"
#include "link/FrameCollector.h"
#include "support/Gpsfake.h"
#include "support/RecordedLogs.h"
#include "support/Rtklib.h"
#include "support/TestSupport.h"

using namespace hemisphere;

namespace {

// A missing folder and an unreadable file both give an empty array, which the tests take as the
// reason to skip.
QByteArray readShared(const QString& name)
{
    const QString path = qvtest::sharedData(QStringLiteral("gnss-logs/") + name);
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Feeds the log byte by byte, as a port would deliver it, and cuts it into frames. An incomplete
// frame at the end is dropped.
QList<QByteArray> framesOf(const QByteArray& bytes)
{
    QList<QByteArray> frames;
    CFrameCollector c;
    c.SetTerminators("\r\n");
    for (char b : bytes)
        if (c.CollectByte(std::uint8_t(b), Framing::DollarBin)) {
            // A frame may be complete with no content; such frames are left out, but the collector
            // still has to be reset for the next one.
            if (c.Count() > 0)
                frames.append(QByteArray(c.Data(), c.Count()));
            c.Reset();
        }
    return frames;
}

struct Epoch
{
    G2DateTime time;
    double lat, lon, height;
    int solution;
    QString text;
};

// Copies the compared values out, because the published data changes with the next frame.
Epoch epochOf(const G2Data& d)
{
    const G2DataPosition& p = d.m_Position;
    return {p.m_Time, p.m_Geod.m_Lat, p.m_Geod.m_Lon, p.m_Geod.m_Height, p.m_SolutionType, d.m_LBand.m_TrackingState};
}

// Metres between two positions, north-east and up, near enough for 10 m.
void separation(double lat1, double lon1, double h1, double lat2, double lon2, double h2, double* horizontal,
                double* vertical)
{
    // Treats the earth as a sphere with the equatorial radius; east-west distances shrink with the
    // cosine of the latitude. A difference of 0.0001 degrees in latitude gives about 11.1 m.
    const double r = 6378137.0, rad = M_PI / 180.0;
    const double dn = (lat1 - lat2) * rad * r;
    const double de = (lon1 - lon2) * rad * r * std::cos(lat1 * rad);
    *horizontal = std::hypot(dn, de);
    *vertical = std::fabs(h1 - h2);
}

} // namespace

// First checks the parser against the log itself, then its positions against RTKLIB's. The first
// half needs only the log, so it still runs where RTKLIB is not installed.
TEST(HemisphereLog, EveryMessageOneOfARealLogIsReadThroughItsFraming)
{
    const QByteArray log = readShared(QStringLiteral("cres_20080526.bin"));
    if (log.isEmpty())
        GTEST_SKIP() << "the recorded receiver logs are not beside the project";
    const QList<QByteArray> frames = framesOf(log);
    Parser<G2Hemisphere2> d;
    QList<Epoch> epochs;
    int blocksOne = 0;
    for (const QByteArray& f : frames) {
        EXPECT_EQ(d.feed(f), -1);
        // The message number is the 16-bit little-endian value right after the four characters
        // "$BIN".
        if (f.startsWith("$BIN") && G2BaseHelpers::ReadUInt16(f, 4, ByteOrder::Little) == 1) {
            ++blocksOne;
            const Epoch e = epochOf(d.published());
            // A block that failed to publish would leave the previous time in place and add
            // nothing here, so equal counts of blocks and epochs mean that each block was read.
            if (epochs.isEmpty() || e.time != epochs.last().time)
                epochs.append(e);
        }
    }
    ASSERT_EQ(blocksOne, 312);
    // Each block passed its checksum: each gave its own epoch.
    ASSERT_EQ(epochs.size(), 312);
    for (const Epoch& e : epochs) {
        EXPECT_EQ(e.solution, int(G2SolDifferential));
        EXPECT_EQ(e.text, QStringLiteral("DGPS"));
    }

    if (!rtklib::installed())
        GTEST_SKIP() << "RTKLIB (convbin, rnx2rtkp) is not installed";
    QByteArray solution;
    ASSERT_TRUE(rtklib::solveHemisphere(log, &solution));
    const QList<rtklib::Epoch> theirs = rtklib::epochs(solution);
    ASSERT_EQ(theirs.size(), 312);
    for (int i = 0; i < 312; ++i) {
        G2DateTime t;
        // RTKLIB gives week and seconds; rounding keeps a value such as 99.9999 from being cut to
        // 99 and missing its epoch.
        G2BaseHelpers::GpsTimeToDate(t, theirs[i].week, unsigned(std::lround(theirs[i].seconds)));
        EXPECT_EQ(epochs[i].time.Format(), t.Format()) << i;
        double horizontal = 0, vertical = 0;
        separation(epochs[i].lat, epochs[i].lon, epochs[i].height, theirs[i].lat, theirs[i].lon, theirs[i].height,
                   &horizontal, &vertical);
        // The receiver's own differential solution and one computed from raw measurements are not
        // equal, so the limits are wide, and wider for the height, which satellite positioning
        // determines less well.
        EXPECT_LT(horizontal, 10.0) << i;
        EXPECT_LT(vertical, 25.0) << i;
    }
}

// Sends the log through the bench's port in pieces of random length, with one block damaged.
// Framing and checksum must lose exactly that block: 312 - 1 = 311 epochs, each equal to one from
// the undamaged log.
TEST(HemisphereLog, TheLogCutAnywhereOverARealPortKeepsEveryBlockAndAFlippedByteDropsOne)
{
    QByteArray log = readShared(QStringLiteral("cres_20080526.bin"));
    if (log.isEmpty())
        GTEST_SKIP() << "the recorded receiver logs are not beside the project";
    // One message 1 gets a data byte flipped: its checksum fails.
    qsizetype at = -1, found = 0;
    // Looks for the 100th message 1. The header takes 8 bytes (four characters, number, length),
    // so the search continues behind it.
    for (qsizetype i = log.indexOf("$BIN"); i >= 0 && i + 8 <= log.size(); i = log.indexOf("$BIN", i + 8))
        if (G2BaseHelpers::ReadUInt16(log, i + 4, ByteOrder::Little) == 1 && ++found == 100) {
            at = i + 8 + 13; // inside the latitude
            break;
        }
    ASSERT_GT(at, 0);
    // Flips a single bit; the length of the log and the block's header stay as they were.
    log[at] = char(log[at] ^ 0x40);

    std::mutex lock;
    std::condition_variable published;
    QList<Epoch> epochs;
    // Kept to restore later: the callback below refers to local variables and must not remain
    // installed after this test.
    const G2DriverServices saved = driverServices();
    driverServices().onPositionPublished = [&](G2Base&, const G2Data& data, int mode, int) {
        if (mode != 1)
            return;
        // The callback runs while this thread is still sending, so the list is shared and needs
        // the lock.
        std::lock_guard<std::mutex> g(lock);
        epochs.append(epochOf(data));
        published.notify_all();
    };
    {
        Bench b(0x40008);
        Parser<G2Hemisphere2> d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        // A fixed seed gives the same cuts in every run, so a failure can be repeated.
        QRandomGenerator random(20080526);
        for (qsizetype i = 0; i < log.size();) {
            // Pieces of 1 to 700 bytes, the last one limited to what is left; cuts can fall inside
            // a header, the data or a checksum.
            const qsizetype n = std::min<qsizetype>(1 + random.bounded(700), log.size() - i);
            b.rx.send(log.mid(i, n));
            i += n;
        }
        // Declared after the driver and so released before it is destroyed; otherwise a callback
        // waiting for this lock could hold up the shutdown.
        std::unique_lock<std::mutex> g(lock);
        // Waits for the count and not for a fixed time; after 30 seconds the check below reports
        // how many arrived.
        published.wait_for(g, std::chrono::seconds(30), [&] { return epochs.size() >= 311; });
        EXPECT_EQ(epochs.size(), 311);
    }
    driverServices() = saved;
    // The rest read as they did whole: none moved by the flip.
    const QList<QByteArray> frames = framesOf(readShared(QStringLiteral("cres_20080526.bin")));
    Parser<G2Hemisphere2> whole;
    QSet<QString> wholeEpochs;
    for (const QByteArray& f : frames) {
        whole.feed(f);
        const Epoch e = epochOf(whole.published());
        // Frames of other kinds repeat the current epoch, which the set absorbs. Time and position
        // are compared as text with nine decimals, so even a small shift shows.
        wholeEpochs.insert(QStringLiteral("%1 %2 %3").arg(e.time.Format()).arg(e.lat, 0, 'f', 9).arg(e.lon, 0, 'f', 9));
    }
    for (const Epoch& e : epochs)
        EXPECT_TRUE(
            wholeEpochs.contains(QStringLiteral("%1 %2 %3").arg(e.time.Format()).arg(e.lat, 0, 'f', 9).arg(e.lon, 0, 'f', 9)))
            << e.time.Format().toStdString();
}

// Both readers get the same sentences, and each full position gpsd reports must be among ours. The
// reverse is not asked, since gpsd may report fewer.
TEST(HemisphereLog, FirstClassPositionsOfARealReceiversNmeaAgreeWithGpsd)
{
    if (!qvtest::HaveGpsfake())
        GTEST_SKIP() << "gpsfake (package gpsd-clients) is not installed";
    const QByteArray raw = readShared(QStringLiteral("ubx_20080526.ubx"));
    if (raw.isEmpty())
        GTEST_SKIP() << "the recorded receiver logs are not beside the project";
    // This receiver sends no GST; one after each GGA publishes the epoch
    // as the Hemisphere receiver's own would.
    QStringList sentences;
    for (const QString& s : qvtest::NmeaSentencesOf(raw, 100000)) {
        if (!s.startsWith(u"$GPGGA") && !s.startsWith(u"$GPRMC") && !s.startsWith(u"$GPZDA"))
            continue;
        sentences << s;
        if (s.startsWith(u"$GPGGA")) {
            // Field 1 of the GGA is its time; using it for the GST puts both in the same epoch.
            // The error figures are made up and not compared.
            QByteArray gst = "$GPGST," + s.section(u',', 1, 1).toLatin1() + ",1.0,0.5,0.4,30,0.6,0.7,1.2";
            G2BaseHelpers::AppendNmeaChecksum(gst);
            // Trimmed because the line ends are added when the sentences are joined for the file.
            sentences << QString::fromLatin1(gst.trimmed());
        }
    }
    ASSERT_GT(sentences.size(), 900);

    // Both sides go through this one format, so rounding is the same; seven decimals of a degree
    // are about a centimetre.
    const auto key = [](double lat, double lon, double altHae) {
        return QString::asprintf("%.7f %.7f %.2f", lat, lon, altHae);
    };
    QSet<QString> ours;
    {
        CGPSConfig config;
        // An antenna height other than zero could shift our heights away from gpsd's.
        ASSERT_EQ(config.GetAntennaHeight(1), 0.0);
        Parser<G2Hemisphere> d(&config);
        for (const QString& s : sentences) {
            d.feed(s.toLatin1());
            // Read only after the GST, when the epoch is complete and published.
            if (s.startsWith(u"$GPGST")) {
                const G2DataPosGeod g = d.published().m_Position.m_Geod;
                ours.insert(key(g.m_Lat, g.m_Lon, g.m_Height));
            }
        }
    }
    ASSERT_GT(ours.size(), 30);

    qvtest::TempFolder dir;
    dir.write(QStringLiteral("log.nmea"), (sentences.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    const QByteArray out = qvtest::RunGpsfake(dir.file(QStringLiteral("log.nmea")), 0.005, 45000,
                                              [](const QByteArray& o) { return o.count("\"class\":\"TPV\"") > 200; });
    int positions = 0;
    for (const QByteArray& line : out.split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        // Mode 3 is a fix with height; reports without one have nothing to compare.
        if (o.value(u"class").toString() != u"TPV" || o.value(u"mode").toInt() != 3 || !o.contains(u"altHAE"))
            continue;
        ++positions;
        const QString k = key(o.value(u"lat").toDouble(), o.value(u"lon").toDouble(), o.value(u"altHAE").toDouble());
        EXPECT_TRUE(ours.contains(k)) << "gpsd position not published by us: " << k.toStdString();
    }
    EXPECT_GT(positions, 200) << "gpsfake gave too few positions";
}
