// The position stream of the "#sic" driver: GGA epochs, their date, the
// error, base and baseline sentences, against gpsd and GeographicLib where
// those can tell.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDateTime>
#include <QSet>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "gnss/core/CGPSPosition.h"
#include "NethraTestSupport.h"
#include "support/Gpsfake.h"
#include "support/TestSupport.h"

using namespace nethratest;

namespace {

// Each argument goes into the sentence as raw text, so "" leaves that field empty instead of
// dropping it. The rest is fixed: 08 satellites, a correction age of 1.5, station 0031, and a
// latitude of 48 + 7.038 / 60 = 48.1173 degrees.
QByteArray gga(const char* quality = "4", const char* altitude = "100.000", const char* separation = "47.500",
               const char* time = "123519.00")
{
    return sentence(QByteArray("$GPGGA,") + time + ",4807.038,N,01131.000,E," + quality + ",08,0.9," + altitude +
                    ",M," + separation + ",M,1.5,0031");
}

// The hour differs from every GGA time used here, so a result shows whether only the date came
// from the clock or the time of day as well.
G2DateTime fixedClock()
{
    return G2DateTime(2026, 12, 20, 8, 0, 0);
}

// The destructor runs even when an ASSERT leaves the test early, so the fixed date does not leak
// into the tests that follow.
struct ClockGuard
{
    ClockGuard() { G2BaseHelpersClock::Set(&fixedClock); }
    ~ClockGuard() { G2BaseHelpersClock::Set(nullptr); }
};

// Expected times take the same SetTime/GetTime route as the driver's record, so both sides carry
// the same conversion and the same rounding of the day fraction.
G2DateTime asPublished(const G2DateTime& utc)
{
    G2DataPosition p;
    p.SetTime(utc, 1);
    return p.GetTime();
}

// Published GGA epochs (mode 1), whatever publishes in between.
struct Epochs
{
    QList<G2Data> seen;
    // The callback keeps a pointer to this object and there is one slot for it: a second Epochs
    // alive at the same time would take over the epochs of the first.
    Epochs()
    {
        driverServices().onPositionPublished = [this](G2Base&, const G2Data& d, int mode, int) {
            if (mode == 1)
                seen.append(d);
        };
    }
    ~Epochs() { driverServices().onPositionPublished = nullptr; }
};

// "prn:used" of every satellite, sorted: one sky picture.
QString signature(QList<QPair<int, bool>> sats)
{
    // The list is a copy, so sorting leaves the caller's order alone. Sorting makes the text
    // independent of the order of the satellites: (7, used) and (3, unused) give "3:0 7:1" either
    // way round.
    std::sort(sats.begin(), sats.end());
    QStringList parts;
    for (const auto& s : sats)
        parts << QStringLiteral("%1:%2").arg(s.first).arg(s.second ? 1 : 0);
    return parts.join(u' ');
}

} // namespace

TEST(NethraStream, GgaQualityGivesTheSolutionType)
{
    // Qualities 3 and 4 both count as fixed. An unlisted 6 and an empty field give no solution,
    // but the epoch is still published, as the size check below demands.
    const struct
    {
        const char* quality;
        int solution;
    } cases[] = {{"1", G2SolAutonomous}, {"2", G2SolDifferential}, {"3", G2SolRtkFixed}, {"4", G2SolRtkFixed},
                 {"5", G2SolRtkFloat},   {"9", G2SolType64},       {"0", G2SolNone},    {"6", G2SolNone},
                 {"", G2SolNone}};
    CGPSConfig config;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quality);
        // A new driver for each case, so a solution type left by the case before cannot pass for
        // the answer.
        Nethra d(&config);
        Epochs e;
        EXPECT_EQ(d.feed(gga(c.quality)), 0);
        ASSERT_EQ(e.seen.size(), 1);
        EXPECT_EQ(e.seen[0].m_Position.m_SolutionType, c.solution);
        EXPECT_EQ(e.seen[0].m_Satellites.m_SatsUsed, 8);
        EXPECT_DOUBLE_EQ(e.seen[0].m_Correction.m_Age, 1.5);
        EXPECT_EQ(e.seen[0].m_Correction.m_StationId, QStringLiteral("0031"));
    }
}

TEST(NethraStream, TheDateComesFromTheLastZdaElseFromTheClock)
{
    ClockGuard clock;
    CGPSConfig config;
    Nethra d(&config);
    Epochs e;
    d.feed(gga());
    ASSERT_EQ(e.seen.size(), 1);
    // Without a ZDA the day is the clock's, 20 December 2026, while 12:35:19 is the sentence's own
    // time and not the clock's 08:00.
    EXPECT_EQ(e.seen[0].m_Position.GetTime(), asPublished(G2DateTime(2026, 12, 20, 12, 35, 19)));
    EXPECT_EQ(e.seen[0].m_Position.m_TimeBase, 2);

    // The day comes as a single digit and must be padded: 5, 11, 2014 is kept as "051114", day,
    // month and two-digit year.
    d.feed(sentence("$GPZDA,123520.00,5,11,2014,00,00"));
    EXPECT_EQ(d.m_LastZdaDate, QStringLiteral("051114"));
    // A ZDA without its year keeps the date it had.
    d.feed(sentence("$GPZDA,123520.00,06,11,,00,00"));
    // The sentence without a year names day 06, so a date taken over in part would show here as a
    // changed day.
    EXPECT_EQ(d.m_LastZdaDate, QStringLiteral("051114"));
    // The time of day is hours past that of the ZDA; the stored date is joined to it unchanged and
    // gives 23:59:59 on 5 November.
    d.feed(gga("4", "100.000", "47.500", "235959.00"));
    ASSERT_EQ(e.seen.size(), 2);
    EXPECT_EQ(e.seen[1].m_Position.GetTime(), asPublished(G2DateTime(2014, 11, 5, 23, 59, 59)));
}

TEST(NethraStream, HeightsTakeTheSeparationAndTheAntennaOff)
{
    CGPSConfig config;
    config.WorkingProfile.Antenna.Model = 100;
    config.WorkingProfile.Antenna.Height = 1.8;
    const double antenna = config.GetAntennaHeight(1);
    // With an antenna height of zero the height checks below would hold even if the driver never
    // took it off.
    ASSERT_GT(antenna, 1.0);
    Nethra d(&config);
    Epochs e;
    // One driver gets all three sentences, because the last case depends on the height left by the
    // one before. With an antenna height of 1.8 the results are 100 + 47.5 - 1.8 = 145.7, then
    // 98.2 as an empty separation counts as zero and the earlier 47.5 is not reused, then 98.2
    // again and not 96.4.
    d.feed(gga("4", "100.000", "47.500"));
    d.feed(gga("4", "100.000", ""));
    // No altitude: the height stays, the antenna is not taken off twice.
    d.feed(gga("4", "", "47.500"));
    ASSERT_EQ(e.seen.size(), 3);
    EXPECT_DOUBLE_EQ(e.seen[0].m_Position.m_Geod.m_Height, 147.5 - antenna);
    EXPECT_DOUBLE_EQ(e.seen[1].m_Position.m_Geod.m_Height, 100.0 - antenna);
    EXPECT_DOUBLE_EQ(e.seen[2].m_Position.m_Geod.m_Height, 100.0 - antenna);
    for (const G2Data& p : e.seen) {
        EXPECT_DOUBLE_EQ(p.m_Position.m_AntennaHeight, antenna);
        EXPECT_EQ(p.m_Position.m_AntennaHeightType, 1);
        // No tilt sensor: never refused as over the tilt limit.
        EXPECT_EQ(p.m_Position.m_TiltOverLimit, 0);
        EXPECT_EQ(p.m_Position.m_TiltEnabled, 0);
        EXPECT_EQ(p.m_Position.m_TiltCorrected, 0);
        EXPECT_NEAR(p.m_Position.m_Geod.m_Lat, 48.1173, 1e-9);
        EXPECT_NEAR(p.m_Position.m_Geod.m_Lon, 11.516666666667, 1e-9);
    }
}

TEST(NethraStream, MalformedSentencesAreIgnored)
{
    CGPSConfig config;
    const QByteArray full = gga();
    // Cutting at the last comma removes the station together with the old checksum; sentence()
    // then closes the shorter text again, so what is wrong with it is the field count and not the
    // checksum.
    const QByteArray fifteen = sentence(full.left(full.lastIndexOf(',')));
    // The field after the unit M is left out; the complete form, ending in ",M,3", is the one the
    // base position test feeds.
    const QByteArray bpq11 = sentence("$PTNL,BPQ,123519.00,112014,4807.0380,N,01131.0000,E,EHT512.345,M");
    {
        Nethra d(&config);
        Epochs e;
        EXPECT_EQ(d.feed(fifteen), 0);
        EXPECT_TRUE(e.seen.isEmpty());
        // From here the sentence itself is complete. It gives no epoch because in shake mode
        // positions come from "$PSIC,SMC," and GGA is passed over.
        d.m_ShakeMode = 1;
        EXPECT_EQ(d.feed(full), 0);
        EXPECT_TRUE(e.seen.isEmpty());
    }
    {
        Nethra d(&config);
        d.feed(bpq11);
        // The GGA publishes an epoch, so a base position wrongly taken from the short sentence
        // would reach the published record. Zero is what a new driver holds.
        d.feed(full);
        EXPECT_EQ(d.published().m_Correction.m_RefPos.m_Height, 0.0);
        EXPECT_EQ(d.published().m_Correction.m_RefPos.m_Lat, 0.0);
    }
}

TEST(NethraStream, ErrorsAndBaselineRideOnTheNextEpoch)
{
    struct Case
    {
        const char* name;
        QList<QByteArray> lines;
        double vector[3];
        double xx, zz;
    };
    const QByteArray vcv = sentence("$PSIC,VCV,1,0,0.01,0.02,0.03,0.04,0.05,0.06");
    const QByteArray edp = sentence("$PSIC,EDP,1,2,1,10.5,-20.25,3.125");
    // Vector and covariance stand or fall together: an unusable sentence of either kind clears
    // both. Each failing case first feeds a good pair, so the zeros prove clearing and not just
    // that nothing was ever stored.
    const Case cases[] = {
        {"vector and covariance", {vcv, edp}, {10.5, -20.25, 3.125}, 0.01, 0.06},
        // Flag 0 clears the covariance an earlier sentence left.
        {"vector flag 0", {vcv, edp, sentence("$PSIC,EDP,1,2,0,10.5,-20.25,3.125")}, {0, 0, 0}, 0, 0},
        {"vector without z", {vcv, edp, sentence("$PSIC,EDP,1,2,1,10.5,-20.25,")}, {0, 0, 0}, 0, 0},
        {"covariance flag 0", {vcv, edp, sentence("$PSIC,VCV,0,0,0.01,0.02,0.03,0.04,0.05,0.06")}, {0, 0, 0}, 0, 0},
        {"covariance short", {edp, vcv, sentence("$PSIC,VCV,1,0,0.01,0.02,0.03,0.04,0.05")}, {0, 0, 0}, 0, 0},
    };
    CGPSConfig config;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Nethra d(&config);
        Epochs e;
        for (const QByteArray& l : c.lines)
            EXPECT_EQ(d.feed(l), 0);
        // None of these sentences publishes an epoch by itself; their values wait in the driver
        // for the next GGA.
        EXPECT_TRUE(e.seen.isEmpty());
        // The last three values are the deviations of latitude, longitude and height. They arrive
        // in every case, so they must survive a cleared baseline too.
        d.feed(sentence("$GPGST,123519.00,0.5,0.1,0.2,45,0.011,0.022,0.033"));
        d.feed(gga());
        ASSERT_EQ(e.seen.size(), 1);
        const G2DataPosition& p = e.seen[0].m_Position;
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(p.m_Baseline[i], c.vector[i]);
        // Of the six values sent, the first lands in the first and the last in the final element
        // of the 3 x 3 matrix. The elements between are not checked here.
        EXPECT_DOUBLE_EQ(p.m_BaselineMatrix[0], c.xx);
        EXPECT_DOUBLE_EQ(p.m_BaselineMatrix[8], c.zz);
        EXPECT_DOUBLE_EQ(p.m_Geod.m_SdLat, 0.011);
        EXPECT_DOUBLE_EQ(p.m_Geod.m_SdLon, 0.022);
        EXPECT_DOUBLE_EQ(p.m_Geod.m_SdHeight, 0.033);
    }
}

TEST(NethraStream, BasePositionAndBaselineAgreeWithGeographicLib)
{
    if (QStandardPaths::findExecutable(QStringLiteral("GeoConvert")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("CartConvert")).isEmpty())
        GTEST_SKIP() << "GeoConvert/CartConvert (geographiclib-tools) are not installed";
    CGPSPosition position;
    // The service hands out a pointer to the local object above, so it is taken back before that
    // object goes out of scope.
    driverServices().positionService = [&position] { return &position; };
    struct Case
    {
        const char *lat, *ns, *lon, *ew, *eht;
    };
    // Between them the cases cover both signs of latitude and longitude, a negative and a zero
    // height, and a base close to the 180 degree meridian. The rover stays put, so the baselines
    // run from a few hundred metres to thousands of kilometres.
    const Case cases[] = {
        {"4806.9512345", "N", "01130.8765432", "E", "EHT512.3456"},
        {"3351.5000000", "S", "15112.2500000", "E", "EHT-12.5"},
        {"0000.0100000", "N", "17959.9990000", "W", "EHT0.0"},
    };
    CGPSConfig config;
    config.WorkingProfile.Antenna.Height = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lat);
        Nethra d(&config);
        const QByteArray rover = gga("4", "100.000", "47.500");
        d.feed(rover);
        d.feed(sentence(QByteArray("$PTNL,BPQ,123519.00,112014,") + c.lat + "," + c.ns + "," + c.lon + "," + c.ew +
                        "," + c.eht + ",M,3"));
        // The base sentence has to come before this GGA: the record read next is the one that
        // carries the base and the baseline length.
        d.feed(rover);
        const G2Data p = d.published();
        const G2DataPosGeod& base = p.m_Correction.m_RefPos;

        // Latitude has two digits of degrees and longitude three, so 4806.9512345 N becomes
        // "48:06.9512345N" and 01130.8765432 E becomes "011:30.8765432E".
        const QByteArray dm = QByteArray(c.lat).left(2) + ":" + QByteArray(c.lat).mid(2) + c.ns + " " +
                              QByteArray(c.lon).left(3) + ":" + QByteArray(c.lon).mid(3) + c.ew;
        const QStringList geo = runTool(QStringLiteral("GeoConvert"), {QStringLiteral("-g"), QStringLiteral("-p"),
                                                                       QStringLiteral("9")},
                                        dm + "\n")
                                    .split(u' ');
        ASSERT_EQ(geo.size(), 2) << dm.constData();
        EXPECT_NEAR(base.m_Lat, geo[0].toDouble(), 1e-11);
        EXPECT_NEAR(base.m_Lon, geo[1].toDouble(), 1e-11);
        // Dropping the three letters "EHT" leaves the number with its sign: "EHT-12.5" gives
        // -12.5.
        EXPECT_DOUBLE_EQ(base.m_Height, QByteArray(c.eht).mid(3).toDouble());

        auto xyz = [](double lat, double lon, double h) {
            const QStringList w = runTool(QStringLiteral("CartConvert"), {QStringLiteral("-p"), QStringLiteral("6")},
                                          QByteArray::number(lat, 'f', 12) + " " + QByteArray::number(lon, 'f', 12) +
                                              " " + QByteArray::number(h, 'f', 6) + "\n")
                                      .split(u' ');
            // Output without exactly three numbers gives zeros, so a failed tool run ends in a
            // wrong length below and not in an index past the end of the list.
            return w.size() == 3 ? std::array<double, 3>{w[0].toDouble(), w[1].toDouble(), w[2].toDouble()}
                                 : std::array<double, 3>{};
        };
        const G2DataPosGeod& r = p.m_Position.m_Geod;
        const auto b = xyz(base.m_Lat, base.m_Lon, base.m_Height);
        const auto q = xyz(r.m_Lat, r.m_Lon, r.m_Height);
        // This is the straight line between the two earth-centred points, heights included, and
        // not a distance along the surface.
        const double length = std::hypot(q[0] - b[0], q[1] - b[1], q[2] - b[2]);
        EXPECT_EQ(p.m_Correction.m_BaselineLengthValid, 1);
        EXPECT_NEAR(p.m_Correction.m_BaselineLength, length, 1e-3);
    }
    driverServices().positionService = nullptr;
}

// A real receiver's sentences: every GGA's time, position and height as
// gpsd reads them, and the sky with its used flags as gpsd reports it.
TEST(NethraStream, RealRecordingAgreesWithGpsd)
{
    if (!qvtest::HaveGpsfake())
        GTEST_SKIP() << "gpsfake (package gpsd-clients) is not installed";
    QFile f(qvtest::sharedData(QStringLiteral("gnss-logs/ubx_20080526.ubx")));
    if (!f.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "shared receiver logs missing";
    // The log mixes binary data with text. The pattern asks for a complete sentence with its
    // checksum and lets no match run across a line end or into another "$".
    static const QRegularExpression re(QStringLiteral("\\$GP[A-Z]{3},[^*\\r\\n$]*\\*[0-9A-F]{2}"));
    QStringList sentences;
    for (auto it = re.globalMatch(QString::fromLatin1(f.readAll())); it.hasNext() && sentences.size() < 300;)
        sentences << it.next().captured(0);
    ASSERT_EQ(sentences.size(), 300);

    CGPSConfig config;
    config.WorkingProfile.Antenna.Height = 0;
    // gpsd knows nothing of an antenna pole; only with zero taken off can our heights be compared
    // with its altHAE.
    ASSERT_EQ(config.GetAntennaHeight(1), 0.0);
    Epochs e;
    Nethra d(&config);
    for (const QString& s : sentences)
        d.feed(s.toLatin1());
    ASSERT_GT(e.seen.size(), 20);

    qvtest::TempFolder dir;
    dir.write(QStringLiteral("log.nmea"), (sentences.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    const QByteArray out = qvtest::RunGpsfake(dir.file(QStringLiteral("log.nmea")), 0.005, 45000,
                                              [](const QByteArray& o) { return o.count("\"class\":\"TPV\"") > 20; });
    // Keyed by gpsd's time text, so a later report for the same time replaces the earlier one.
    QMap<QString, QJsonObject> tpv;
    QSet<QString> skies;
    for (const QByteArray& line : out.split('\n')) {
        // A line that is not complete JSON, such as a last one cut off, gives an empty object and
        // passes neither test below.
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value(u"class").toString() == u"TPV" && o.contains(u"lat") && o.contains(u"altHAE"))
            tpv.insert(o.value(u"time").toString(), o);
        if (o.value(u"class").toString() == u"SKY" && o.value(u"uSat").toInt() > 0) {
            QList<QPair<int, bool>> sats;
            for (const QJsonValue v : o.value(u"satellites").toArray()) {
                const QJsonObject s = v.toObject();
                // gpsd numbers SBAS by its svid (PRN + 87), as we do.
                const int prn = s.value(u"gnssid").toInt() == 1 ? s.value(u"svid").toInt() : s.value(u"PRN").toInt();
                sats.append({prn, s.value(u"used").toBool()});
            }
            skies.insert(signature(sats));
        }
    }
    ASSERT_GT(tpv.size(), 20) << "gpsd gave too few fixes";
    int compared = 0;
    // The first epoch comes before any ZDA: its date is the controller's.
    for (int i = 1; i < e.seen.size(); ++i) {
        const G2DataPosition& p = e.seen[i].m_Position;
        for (auto it = tpv.cbegin(); it != tpv.cend(); ++it) {
            // Example of the shift undone here: 26 May 2008 arrives as 10 January 2028, and taking
            // off 1024 * 7 = 7168 days leads back to it.
            QDateTime t = QDateTime::fromString(it.key(), Qt::ISODateWithMs);
            // gpsd takes a date this old for a week-number rollover and
            // moves it 1024 weeks on; the ZDA says 2008.
            if (t.date().year() > 2020)
                t = t.addDays(-7168);
            const G2DateTime utc(t.date().year(), t.date().month(), t.date().day(), t.time().hour(),
                                 t.time().minute(), t.time().second());
            // Within a millisecond: the day fraction carries rounding.
            if (std::abs(asPublished(utc).GetDays() - p.GetTime().GetDays()) * 86400.0 > 0.001)
                continue;
            // Fixes without a partner are skipped silently, so this count is what keeps the test
            // from passing with nothing compared.
            ++compared;
            EXPECT_NEAR(p.m_Geod.m_Lat, it->value(u"lat").toDouble(), 1e-9) << it.key().toStdString();
            EXPECT_NEAR(p.m_Geod.m_Lon, it->value(u"lon").toDouble(), 1e-9) << it.key().toStdString();
            // Slightly more than half a millimetre, the most that rounding to three decimals can
            // move a height.
            EXPECT_NEAR(p.m_Geod.m_Height, it->value(u"altHAE").toDouble(), 0.0006) << it.key().toStdString();
        }
    }
    EXPECT_GT(compared, 20) << "gpsd's first fix " << tpv.firstKey().toStdString();

    // Each sky gpsd saw rides on one of our epochs.
    QSet<QString> ours;
    for (const G2Data& epoch : e.seen) {
        QList<QPair<int, bool>> sats;
        for (int i = 0; i < epoch.m_Satellites.GetCount(G2SysAll); ++i)
            sats.append({epoch.m_Satellites.GetAt(i)->m_Prn, epoch.m_Satellites.GetAt(i)->m_Used != 0});
        ours.insert(signature(sats));
    }
    ASSERT_FALSE(skies.isEmpty()) << "gpsd gave no sky reports";
    int matched = 0;
    // Checked in one direction only: we may hold skies gpsd did not report, as its run can stop
    // after some 20 fixes, before the end of the log.
    for (const QString& sky : skies)
        matched += ours.contains(sky) ? 1 : 0;
    EXPECT_EQ(matched, skies.size());
}
