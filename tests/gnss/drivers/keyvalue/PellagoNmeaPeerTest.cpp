// An NMEA-output Pellago model fed a real receiver's sentences, against
// gpsd reading the same sentences: positions as its TPV reports, satellites
// and their used flags as its SKY reports.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

#include "PellagoTestSupport.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "support/Gpsfake.h"
#include "support/RecordedLogs.h"
#include "support/TestSupport.h"

namespace {

// Sorts its own copy by number, then by flag, so two skies match whatever order their satellites
// were reported in. Satellites 7 (used) and 3 (unused) give "3:0 7:1".
QString skySignature(QList<QPair<int, bool>> sats)
{
    std::sort(sats.begin(), sats.end());
    QStringList parts;
    for (const auto& s : sats)
        parts << QStringLiteral("%1:%2").arg(s.first).arg(s.second ? 1 : 0);
    return parts.join(u' ');
}

// Fixed digits turn a position into a text that a set can look up. The match has no tolerance:
// both sides must round to the same seventh decimal of a degree and the same centimetre of height.
QString positionKey(double lat, double lon, double heightAboveEllipsoid)
{
    return QString::asprintf("%.7f %.7f %.2f", lat, lon, heightAboveEllipsoid);
}

} // namespace

TEST(PellagoNmeaPeer, PositionsAndSkyAgreeWithGpsd)
{
    if (!qvtest::HaveGpsfake())
        GTEST_SKIP() << "gpsfake (package gpsd-clients) is not installed";
    const QString path = qvtest::sharedData(QStringLiteral("gnss-logs/ubx_20080526.ubx"));
    if (path.isEmpty())
        GTEST_SKIP() << "the recorded receiver logs are not beside the project";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList sentences = qvtest::NmeaSentencesOf(f.readAll(), 400);
    ASSERT_EQ(sentences.size(), 400);

    // Gathered over the whole log and searched by membership, so gpsd's timing and order do not
    // matter. The check runs one way: what gpsd reports must be here, while extra entries of ours
    // are accepted.
    QSet<QString> ourPositions, ourSkies;
    {
        CGPSConfig config;
        config.WorkingProfile.Model = 0x02000001;
        config.WorkingProfile.Mode = 4;
        config.WorkingProfile.Antenna.Height = 0;
        // The published height is compared directly with gpsd's, so an antenna height other than
        // zero would shift every key.
        ASSERT_EQ(config.GetAntennaHeight(1), 0.0);
        pellago::Parser d(&config);
        for (const QString& s : sentences) {
            d.feed(s.toLatin1());
            // Every sentence is fed, but the state is sampled only after a GGA; what the others
            // changed shows up at the next one.
            if (!s.startsWith(u"$GPGGA"))
                continue;
            const G2Data p = d.published();
            const G2DataPosGeod& g = p.m_Position.m_Geod;
            ourPositions.insert(positionKey(g.m_Lat, g.m_Lon, g.m_Height));
            QList<QPair<int, bool>> sats;
            for (int i = 0; i < p.m_Satellites.GetCount(G2SysAll); ++i) {
                const G2DataSatellite* sat = p.m_Satellites.GetAt(i);
                sats.append({sat->m_Prn, sat->m_Used != 0});
            }
            // Empty skies are left out, just as gpsd reports with no used satellite are skipped
            // below.
            if (!sats.isEmpty())
                ourSkies.insert(skySignature(sats));
        }
    }
    ASSERT_GT(ourPositions.size(), 30);

    qvtest::TempFolder dir;
    // join puts line ends only between sentences, so the last one needs its own.
    dir.write(QStringLiteral("log.nmea"), (sentences.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    const QByteArray out = qvtest::RunGpsfake(dir.file(QStringLiteral("log.nmea")), 0.005, 45000, [](const QByteArray& o) {
        return o.contains("\"class\":\"SKY\"") && o.count("\"class\":\"TPV\"") > 20;
    });
    int positions = 0, skies = 0;
    for (const QByteArray& line : out.split('\n')) {
        // A line that is not complete JSON gives an empty object, whose class matches neither
        // branch.
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        const QString kind = o.value(u"class").toString();
        // Only 3D fixes with an ellipsoidal height can be compared; a missing altHAE would read as
        // 0.
        if (kind == u"TPV" && o.value(u"mode").toInt() == 3 && o.contains(u"altHAE")) {
            ++positions;
            const QString key = positionKey(o.value(u"lat").toDouble(), o.value(u"lon").toDouble(),
                                            o.value(u"altHAE").toDouble());
            EXPECT_TRUE(ourPositions.contains(key)) << "gpsd position not published by us: " << key.toStdString();
        } else if (kind == u"SKY" && o.value(u"uSat").toInt() > 0) {
            QList<QPair<int, bool>> sats;
            for (const QJsonValue v : o.value(u"satellites").toArray()) {
                const QJsonObject s = v.toObject();
                // gpsd numbers SBAS by its svid (PRN + 87), as we do.
                const int prn = s.value(u"gnssid").toInt() == 1 ? s.value(u"svid").toInt() : s.value(u"PRN").toInt();
                sats.append({prn, s.value(u"used").toBool()});
            }
            ++skies;
            const QString sky = skySignature(sats);
            EXPECT_TRUE(ourSkies.contains(sky)) << "gpsd sky not published by us: " << sky.toStdString();
        }
    }
    // Without these minimums, a run with no usable reports would pass without comparing anything.
    EXPECT_GT(positions, 20) << "gpsfake gave too few positions";
    EXPECT_GT(skies, 0) << "gpsfake gave no sky reports";
}
