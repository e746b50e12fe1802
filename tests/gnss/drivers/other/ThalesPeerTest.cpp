// The Ashtech-language driver against peers: gpsd reading the same
// satellite replies, and a scripted receiver answering the cyclic queries
// once a second while commands from other threads run beside them.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <thread>

#include "ThalesTestSupport.h"
#include "gnss/core/G2BaseHelpers.h"
#include "support/Gpsfake.h"
#include "support/TestSupport.h"

using namespace thales;
using Driver = TestDriver;

namespace {

QByteArray sentence(const QByteArray& body)
{
    QByteArray s = body;
    G2BaseHelpers::AppendNmeaChecksum(s);
    return s.trimmed();
}

} // namespace

TEST(ThalesPeer, SatelliteRepliesAgreeWithGpsd)
{
    if (!qvtest::HaveGpsfake())
        GTEST_SKIP() << "gpsfake (package gpsd-clients) is not installed";
    // GPS, SBAS and GLONASS numbers, used and unused, levels with tenths.
    const QByteArray sat =
        sentence("$PASHR,SAT,5,12,045,67,48,U,05,120,30,38,-,40,250,35,33,-,70,300,22,41,U,31,010,05,29,-");
    CGPSConfig config;
    config.WorkingProfile.Model = kProMark;
    Parser d(&config);
    ASSERT_EQ(d.feed(sat), 0);
    const G2DataSatelliteList ours = d.published().m_Satellites;
    ASSERT_EQ(ours.GetCount(G2SysAll), 5);

    // gpsd reports a sky view once a fix has come with it.
    QByteArray log;
    for (int i = 0; i < 20; ++i) {
        const QByteArray t = QByteArray::number(123500 + i);
        log += sentence("$GPGGA," + t + ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,") + "\r\n";
        log += sat + "\r\n";
        log += sentence("$GPRMC," + t + ",A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W") + "\r\n";
    }
    qvtest::TempFolder dir;
    dir.write(QStringLiteral("sat.nmea"), log);
    const QByteArray out = qvtest::RunGpsfake(dir.file(QStringLiteral("sat.nmea")), 0.01, 45000,
                                              [](const QByteArray& o) { return o.contains("\"class\":\"SKY\""); });
    int compared = 0;
    for (const QByteArray& line : out.split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value(u"class").toString() != u"SKY" || !o.contains(u"satellites"))
            continue;
        const QJsonArray sats = o.value(u"satellites").toArray();
        ASSERT_EQ(sats.size(), ours.GetCount(G2SysAll));
        for (const QJsonValue& v : sats) {
            const QJsonObject s = v.toObject();
            const int prn = s.value(u"PRN").toInt();
            const G2DataSatellite* mine = nullptr;
            for (int i = 0; i < ours.GetCount(G2SysAll); ++i)
                if (ours.GetAt(i)->m_Prn == prn)
                    mine = ours.GetAt(i);
            ASSERT_NE(mine, nullptr) << "gpsd satellite " << prn << " not ours";
            EXPECT_EQ(mine->m_Azimuth, s.value(u"az").toDouble()) << prn;
            EXPECT_EQ(mine->m_Elevation, s.value(u"el").toDouble()) << prn;
            EXPECT_DOUBLE_EQ(mine->m_Signal[0], s.value(u"ss").toDouble()) << prn;
            EXPECT_EQ(mine->m_Used == 1, s.value(u"used").toBool()) << prn;
            ++compared;
        }
        break;
    }
    EXPECT_EQ(compared, 5) << "gpsd gave no sky view";
}

TEST(ThalesPeer, CyclicQueriesPublishEverySecond)
{
    Bench b(kSP80);
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    ASSERT_EQ(d.StartPositionOutput(), 1);
    EXPECT_EQ(d.IsOutputOn(), 1);
    // Two rounds of the four queries: each published what it carries.
    ASSERT_TRUE(qvtest::WaitUntil([&] { return b.rx.timesReceived("$PASHQ,POS") >= 2; }, 20000));
    ASSERT_TRUE(qvtest::WaitUntil(
        [&] {
            G2Data p;
            d.GetData(p);
            return p.m_Position.m_SolutionType == G2SolRtkFixed && p.m_Position.m_Geod.m_SdHeight > 0;
        },
        10000));
    G2Data p;
    d.GetData(p);
    EXPECT_NEAR(p.m_Position.m_Geod.m_Lat, 48.1173, 1e-9);
    EXPECT_DOUBLE_EQ(p.m_Position.m_Geod.m_SdHeight, 0.031);
    EXPECT_DOUBLE_EQ(p.m_Correction.m_Age, 1.4);
    EXPECT_DOUBLE_EQ(p.m_Correction.m_BaselineLength, 13.0);
    // In their order, once a second.
    const Lines all = b.rx.received();
    const qsizetype first = all.indexOf("$PASHQ,GST");
    ASSERT_GE(first, 0);
    EXPECT_EQ(all.mid(first, 4), (Lines{"$PASHQ,GST", "$PASHQ,GGA", "$PASHQ,VEC", "$PASHQ,POS"}));

    // The reference queries while the output runs; the DDS is not waited for,
    // so the record shows no data until its reply has come.
    b.ashtech.set("$PASHQ,DDS", "");
    EXPECT_EQ(d.RequestReferenceInfo(), 1);
    EXPECT_GE(b.rx.timesReceived("$PASHQ,CPD,POS"), 1);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return b.rx.timesReceived("$PASHQ,DDS") == 1; }, 5000));
    ASSERT_TRUE(qvtest::WaitUntil(
        [&] {
            G2Data q;
            d.GetData(q);
            return q.m_Correction.m_Format == u"No Data";
        },
        10000));
    b.ashtech.set("$PASHQ,DDS", "$PASHR,DDS,0,1,2,3,RT3,5,80*00");
    EXPECT_EQ(d.RequestReferenceInfo(), 1);
    ASSERT_TRUE(qvtest::WaitUntil(
        [&] {
            G2Data q;
            d.GetData(q);
            return q.m_Correction.m_Format == u"RTCM3" && q.m_Correction.m_LinkValue == 80;
        },
        10000));

    EXPECT_EQ(d.StopOutput(), 1);
    EXPECT_EQ(d.IsOutputOn(), 0);
    const int asked = b.rx.timesReceived("$PASHQ,POS");
    // Nothing asked once stopped: a command of ours reaches the receiver
    // after any cycle query still under way.
    ASSERT_TRUE(b.synced(d));
    EXPECT_LE(b.rx.timesReceived("$PASHQ,POS"), asked + 1);
    const int after = b.rx.timesReceived("$PASHQ,POS");
    ASSERT_TRUE(b.synced(d));
    EXPECT_EQ(b.rx.timesReceived("$PASHQ,POS"), after);
}

TEST(ThalesPeer, ListingsRunBesideTheCyclicQueries)
{
    // The file count and index the listing loop reads are written by the
    // reader while the cycle thread sends its queries.
    Bench b(kProMark);
    holdThreeFiles(b.ashtech);
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    d.m_DefaultWait = 5;
    ASSERT_EQ(d.StartPositionOutput(), 1);
    std::atomic<int> listed{0};
    std::thread other([&] {
        for (int i = 0; i < 3; ++i)
            listed += d.RequestFileList();
    });
    double lat = 0;
    const int base = d.GetBasePosition(&lat, nullptr, nullptr);
    other.join();
    d.StopOutput();
    EXPECT_EQ(listed.load(), 3);
    EXPECT_EQ(base, 1);
    EXPECT_NEAR(lat, 48.1173, 1e-9);
    EXPECT_EQ(d.m_FileList.GetFileCount(), 3);
    EXPECT_EQ(d.FileIndex(), -1);
}
