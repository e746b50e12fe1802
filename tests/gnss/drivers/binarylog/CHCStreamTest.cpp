// The CHC driver's batch thread and its output stream: batches asked for by
// the thread, real recordings carried in "RG" frames, the sky against gpsd.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <condition_variable>
#include <mutex>

#include "CHCBench.h"
#include "ComNavBench.h"
#include "NovatelTestSupport.h"
#include "support/Gpsfake.h"
#include "support/RecordedLogs.h"
#include "support/TestSupport.h"

using chc::Bench;
using chc::Driver;

namespace {

// What the batch thread told, in order.
struct Steps
{
    std::mutex lock;
    QList<QPair<int, bool>> seen;
    G2CHC::BumpTiming timing(int periodMs)
    {
        G2CHC::BumpTiming t;
        t.periodMs = periodMs;
        t.observer = [this](int event, bool sent) {
            std::lock_guard<std::mutex> g(lock);
            seen.append({event, sent});
        };
        return t;
    }
    // A copy of its own: a shared one would be detached by the thread's
    // next append while this side still holds it.
    QList<QPair<int, bool>> taken()
    {
        std::lock_guard<std::mutex> g(lock);
        return QList<QPair<int, bool>>(seen.cbegin(), seen.cend());
    }
    int count(int event, bool sent)
    {
        return int(taken().count({event, sent}));
    }
};

constexpr int kHour = 3600 * 1000;

int batchRequests(const Bench& b, int batch)
{
    int n = 0;
    for (const chc::Frame& f : b.receiver.taken())
        n += f.name == "RG" && f.data == QByteArray(1, char(batch)) ? 1 : 0;
    return n;
}

// Every position publication.
struct Positions
{
    G2DriverServices saved = driverServices();
    std::mutex lock;
    QList<G2DataPosGeod> seen;
    Positions()
    {
        driverServices().onPositionPublished = [this](G2Base&, const G2Data& d, int mode, int) {
            if (mode != 1)
                return;
            std::lock_guard<std::mutex> g(lock);
            seen.append(d.m_Position.m_Geod);
        };
    }
    ~Positions() { driverServices() = saved; }
    int size()
    {
        std::lock_guard<std::mutex> g(lock);
        return int(seen.size());
    }
};

// A GSA sentence with one used PRN, as the board streams it.
QByteArray gsa(int prn)
{
    return oem::nmea("$GPGSA,A,3," + QByteArray::number(prn) + ",,,,,,,,,,,,1.0,1.0,1.0") + "\r\n";
}

QByteArray sharedLog(const char* name)
{
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/") + QLatin1String(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(CHCBump, ABatchNearlyUsedUpAsksForTheNextOnce)
{
    Steps steps;
    Bench b;
    for (int i = 0; i < 20; ++i)
        b.receiver.stream.push_back(gsa(i % 9 + 1));
    Driver d(&b.config, steps.timing(kHour));
    d.m_batchSize = 20;
    ASSERT_TRUE(b.session(d));
    EXPECT_EQ(d.StartPositionOutput(), 1);
    // Ten messages in, the thread asks once more; the stream then runs dry
    // and no message reaches the mark again.
    ASSERT_TRUE(qvtest::WaitUntil([&] { return steps.count(0, true) == 1 && batchRequests(b, 20) == 2; }, 30000))
        << steps.count(0, true) << " bumps, " << batchRequests(b, 20) << " requests";
    // The reader takes the frames in order: once the stop is answered, every
    // frame of the batch has been read.
    EXPECT_EQ(d.StopOutput(), 1);
    EXPECT_EQ(batchRequests(b, 20), 2);
    EXPECT_EQ(steps.count(0, true), 1);
    EXPECT_EQ(b.receiver.queued(), 0u);
}

TEST(CHCBump, ABumpWhileOffIsClearedAndSendsNothing)
{
    Steps steps;
    Bench b;
    b.receiver.stream.push_back(gsa(1));
    Driver d(&b.config, steps.timing(kHour));
    ASSERT_TRUE(b.session(d));
    EXPECT_EQ(d.StopOutput(), 1);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return steps.count(2, false) >= 1; }));
    d.m_batchCount = 10;
    int verdict = 2;
    const QByteArray frame = chc::reply("RG", gsa(2));
    d.ProcessReceivedData(frame.constData(), int(frame.size()), &verdict);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return steps.count(0, false) == 1; }));
    EXPECT_EQ(steps.count(0, true), 0);
    EXPECT_EQ(b.receiver.names(), QList<QByteArray>({"RG"}));
}

TEST(CHCBump, ThePeriodAsksForBatchesOnlyWhileOn)
{
    Steps steps;
    Bench b;
    Driver d(&b.config, steps.timing(5));
    ASSERT_TRUE(b.session(d));
    EXPECT_EQ(d.StartPositionOutput(), 1);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return batchRequests(b, 100) >= 4; }, 30000))
        << batchRequests(b, 100) << " requests, " << steps.count(0, true) << " bumps";
    EXPECT_EQ(d.StopOutput(), 1);
    // Off: the period passes again and again without a request.
    const int requests = batchRequests(b, 100);
    const int idleBefore = steps.count(0, false);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return steps.count(0, false) >= idleBefore + 3; }));
    // One request may have been on its way when the switch came.
    EXPECT_LE(batchRequests(b, 100), requests + 1);
}

TEST(CHCBump, TheDriverGoesWhileTheThreadWaitsForAnAnswer)
{
    Steps steps;
    {
        Bench b;
        Driver d(&b.config, steps.timing(5));
        ASSERT_TRUE(b.session(d));
        d.m_DefaultWait = 60;
        d.StartPositionOutput();
        // The receiver falls silent: the thread's next batch request waits.
        b.receiver.change([](chc::Receiver& r) { r.silent = {"RG"}; });
        ASSERT_TRUE(qvtest::WaitUntil([&] { return batchRequests(b, 100) >= 2; }));
    }
    const QList<QPair<int, bool>> seen = steps.taken();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last().first, 3);
}

// The recording's NovAtel logs cut into "RG" frames at any byte: the
// positions are those the ComNav driver reads from the same bytes.
TEST(CHCStream, RecordedNovatelLogsGiveTheComNavPositions)
{
    const QByteArray file = sharedLog("oemv_200911218.gps");
    if (file.isEmpty())
        GTEST_SKIP() << "shared data gnss-logs/oemv_200911218.gps is absent";
    QList<G2DataPosGeod> expected;
    {
        Positions pub;
        oem::ParserOf<G2ComNav> comnav;
        for (qsizetype at = 0; at < file.size(); at += 4096) {
            int v = 2;
            const QByteArray chunk = file.mid(at, 4096);
            comnav.ProcessReceivedData(chunk.constData(), int(chunk.size()), &v);
        }
        expected = pub.seen;
    }
    ASSERT_GT(expected.size(), 40);

    Positions pub;
    Steps steps;
    Bench b;
    // Only the recording's logs: what lies between them is no board output.
    QByteArray logs;
    for (const QByteArray& f : qvtest::NovatelFramesOf(file))
        logs += f;
    for (qsizetype at = 0; at < logs.size(); at += 201)
        b.receiver.stream.push_back(logs.mid(at, 201));
    // Few of the recording's logs fit a batch: the period asks for the rest.
    Driver d(&b.config, steps.timing(5));
    d.m_batchSize = 30;
    ASSERT_TRUE(b.session(d));
    ASSERT_EQ(d.StartPositionOutput(), 1);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return pub.size() >= expected.size(); }, 30000))
        << pub.size() << " of " << expected.size() << " after " << batchRequests(b, 30) << " batches";
    d.StopOutput();
    {
        std::lock_guard<std::mutex> g(pub.lock);
        ASSERT_EQ(pub.seen.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            EXPECT_DOUBLE_EQ(pub.seen[i].m_Lat, expected[i].m_Lat) << i;
            EXPECT_DOUBLE_EQ(pub.seen[i].m_Lon, expected[i].m_Lon) << i;
            EXPECT_DOUBLE_EQ(pub.seen[i].m_Height, expected[i].m_Height) << i;
        }
    }
    // Every batch after the first was asked for by the thread. The thread
    // tells of a request after the receiver may have read it: its word is
    // waited for.
    EXPECT_GT(steps.count(0, true), 1);
    EXPECT_TRUE(qvtest::WaitUntil([&] { return steps.count(0, true) >= batchRequests(b, 30) - 1; }, 5000))
        << steps.count(0, true) << " told, " << batchRequests(b, 30) << " requests";
}

namespace {

QString signature(QList<QPair<int, bool>> sats)
{
    std::sort(sats.begin(), sats.end());
    QStringList parts;
    for (const auto& s : sats)
        parts << QStringLiteral("%1:%2").arg(s.first).arg(s.second ? 1 : 0);
    return parts.join(u' ');
}

struct SkyParser : oem::ParserOf<chc::Driver>
{
    using oem::ParserOf<chc::Driver>::ParserOf;
    using G2CHC::m_epochFinished;
};

} // namespace

// A receiver's GPS sentences carried in "RG" frames: every sky gpsd reports
// for them is the satellites and used flags of one of our epochs.
TEST(CHCStream, RecordedSentencesGiveTheSkyGpsdReports)
{
    if (!qvtest::HaveGpsfake())
        GTEST_SKIP() << "gpsfake (package gpsd-clients) is not installed";
    const QByteArray raw = sharedLog("ubx_20080526.ubx");
    if (raw.isEmpty())
        GTEST_SKIP() << "shared receiver logs missing";
    const QStringList sentences = qvtest::NmeaSentencesOf(raw, 1200);
    ASSERT_EQ(sentences.size(), 1200);

    SkyParser d;
    QSet<QString> ours;
    int epochs = 0;
    QByteArray bytes;
    for (const QString& s : sentences)
        bytes += s.toLatin1() + "\r\n";
    // Frames of 37 bytes: sentences run over frame boundaries.
    for (qsizetype at = 0; at < bytes.size(); at += 37) {
        d.m_epochFinished = false;
        d.feed(chc::reply("RG", bytes.mid(at, 37)));
        if (!d.m_epochFinished)
            continue;
        ++epochs;
        const G2Data p = d.published();
        QList<QPair<int, bool>> sats;
        for (int i = 0; i < p.m_Satellites.GetCount(G2SysAll); ++i)
            sats.append({p.m_Satellites.GetAt(i)->m_Prn, p.m_Satellites.GetAt(i)->m_Used != 0});
        ours.insert(signature(sats));
    }
    ASSERT_GT(epochs, 20);

    qvtest::TempFolder dir;
    dir.write(QStringLiteral("log.nmea"), (sentences.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    const QByteArray out = qvtest::RunGpsfake(dir.file(QStringLiteral("log.nmea")), 0.002, 45000,
                                              [](const QByteArray& o) { return o.count("\"class\":\"SKY\"") > 100; });
    QSet<QString> skies;
    int reports = 0;
    for (const QByteArray& line : out.split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value(u"class").toString() != u"SKY" || o.value(u"uSat").toInt() == 0)
            continue;
        QList<QPair<int, bool>> sats;
        for (const QJsonValue v : o.value(u"satellites").toArray()) {
            const QJsonObject s = v.toObject();
            const int prn = s.value(u"gnssid").toInt() == 1 ? s.value(u"svid").toInt() : s.value(u"PRN").toInt();
            sats.append({prn, s.value(u"used").toBool()});
        }
        skies.insert(signature(sats));
        ++reports;
    }
    ASSERT_GT(reports, 100) << "gpsd gave too few sky reports";
    // The recording's two skies, one before and one after a satellite rose.
    EXPECT_EQ(skies.size(), 2);
    int matched = 0;
    for (const QString& sky : skies)
        matched += ours.contains(sky) ? 1 : 0;
    EXPECT_EQ(matched, skies.size()) << "ours: " << QStringList(ours.values()).join(u'|').toStdString()
                                     << "\ngpsd: " << QStringList(skies.values()).join(u'|').toStdString();
}
