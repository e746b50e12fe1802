// The NMEA field converters every driver family shares, and the date-span
// helpers: their edge cases, a fixed clock either side of UTC midnight, and
// gpsd reading the same GGA and RMC sentences of a real receiver.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <cmath>

#include "gnss/core/G2BaseHelpers.h"
#include "support/Gpsfake.h"
#include "support/RecordedLogs.h"
#include "support/TestSupport.h"

using H = G2BaseHelpers;

namespace {

G2DateTime s_clock;
G2DateTime FixedUtc()
{
    return s_clock;
}

struct UtcClockGuard
{
    explicit UtcClockGuard(const G2DateTime& t)
    {
        s_clock = t;
        G2BaseHelpersClock::SetUtc(&FixedUtc);
    }
    ~UtcClockGuard() { G2BaseHelpersClock::SetUtc(nullptr); }
};

QString Iso(const G2DateTime& t)
{
    return t.IsValid() ? t.Format("yyyy-MM-ddTHH:mm:ss") : QStringLiteral("invalid");
}

} // namespace

TEST(NmeaDegrees, DegreesMinutesAndHemisphere)
{
    struct Case
    {
        const char* angle;
        const char* hemisphere;
        double degrees;
    };
    const Case cases[] = {
        {"4807.038", "N", 48.1173},
        {"4807.038", "S", -48.1173},
        {"01131.000", "E", 11.516666666666667},
        {"01131.000", "W", -11.516666666666667},
        {"4807.038", "s", 48.1173},             // case counts: stays north
        {"13823.38721", "E", 138.0 + 23.38721 / 60.0},
        {"0000.0000", "S", 0.0},
        {"59.5", "N", 59.5 / 60.0},             // no degree digits
        {"4807", "N", (48.0 + 0.4807) / 60.0},  // no point: minutes "48", fraction the whole text
        {"", "N", 0.0},
        // Fraction digits past the fifteenth add nothing a double could keep.
        {"4807.03800000000000000000", "N", 48.1173},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(H::ParseNmeaDegrees(QString::fromLatin1(c.angle), QString::fromLatin1(c.hemisphere)), c.degrees,
                    1e-12)
            << c.angle << " " << c.hemisphere;
}

TEST(NmeaDateTime, FieldsAndOutOfRangeParts)
{
    const UtcClockGuard clock(G2DateTime(2026, 12, 20, 12, 0, 0));
    struct Case
    {
        const char* date;
        const char* time;
        const char* expected;
    };
    const Case cases[] = {
        {"150318", "123456.78", "2018-03-15T12:34:56"},
        {"290224", "000000", "2024-02-29T00:00:00"},
        {"290223", "000000", "invalid"}, // no 29 February in 2023
        {"150318", "253456", "invalid"},
        {"151318", "123456", "invalid"}, // month 13 is not the clock's month
        {"150318", "126056", "invalid"},
        {"", "123456", "2026-12-20T12:34:56"},
        {"", "", "2026-12-20T00:00:00"},
        {"", "240000", "invalid"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Iso(H::MakeDateTimeFromNmea(QString::fromLatin1(c.date), QString::fromLatin1(c.time))),
                  QLatin1String(c.expected))
            << c.date << " " << c.time;
}

TEST(NmeaDateTime, AnEmptyDateKeepsTheEpochsOwnDayAcrossUtcMidnight)
{
    struct Case
    {
        G2DateTime clock;
        const char* time;
        const char* expected;
    };
    const Case cases[] = {
        {G2DateTime(2027, 1, 1, 0, 0, 1), "235959", "2026-12-31T23:59:59"},   // read just after midnight
        {G2DateTime(2026, 12, 31, 23, 59, 59), "000001", "2027-01-01T00:00:01"}, // the receiver is ahead
        {G2DateTime(2026, 12, 31, 23, 59, 59), "235958", "2026-12-31T23:59:58"},
        {G2DateTime(2027, 1, 1, 0, 0, 1), "000000", "2027-01-01T00:00:00"},
        {G2DateTime(2024, 3, 1, 6, 0, 0), "190000", "2024-02-29T19:00:00"},   // 13 h back: the day before
        {G2DateTime(2024, 3, 1, 6, 0, 0), "175959", "2024-03-01T17:59:59"},   // 12 h: same day
    };
    for (const Case& c : cases) {
        const UtcClockGuard clock(c.clock);
        EXPECT_EQ(Iso(H::MakeDateTimeFromNmea(QString(), QString::fromLatin1(c.time))), QLatin1String(c.expected))
            << Iso(c.clock).toStdString() << " " << c.time;
    }
    // A clock that cannot be read dates nothing.
    const UtcClockGuard broken(G2DateTime(0.0, G2DateTime::invalid));
    EXPECT_FALSE(H::MakeDateTimeFromNmea(QString(), QStringLiteral("120000")).IsValid());
}

TEST(NmeaDateTime, MakeDateTimeKeepsItsClockForOutOfRangeParts)
{
    // The older reader goes on replacing what it cannot use from the local
    // clock; the drivers that call it rely on that.
    G2BaseHelpersClock::Set([] { return G2DateTime(2026, 6, 5, 8, 0, 0); });
    G2DateTime t;
    H::MakeDateTime(t, QStringLiteral("151318"), QStringLiteral("123456"));
    G2BaseHelpersClock::Set(nullptr);
    EXPECT_EQ(Iso(t), QStringLiteral("2018-06-15T12:34:56"));
}

TEST(DateSpans, WholeUnitsRoundHalfASecondAwayFromZero)
{
    struct Case
    {
        double seconds;
        double days, hours, minutes, wholeSeconds;
    };
    const Case cases[] = {
        {-1.5 * 86400, -1, -36, -2160, -129600},
        {59.4, 0, 0, 0, 59},
        {59.6, 0, 0, 1, 60},
        {90061, 1, 25, 1501, 90061},
        {86399.5, 1, 24, 1440, 86400},
        {-0.4, 0, 0, 0, 0},
        {-0.6, 0, 0, 0, -1},
        {0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const double span = c.seconds / 86400.0;
        EXPECT_EQ(DateToDays(span), c.days) << c.seconds;
        EXPECT_EQ(DateToHours(span), c.hours) << c.seconds;
        EXPECT_EQ(DateToMinutes(span), c.minutes) << c.seconds;
        EXPECT_EQ(DateToSeconds(span), c.wholeSeconds) << c.seconds;
    }
}

TEST(NmeaConvertersPeer, EveryGgaAndRmcOfARealLogAgreesWithGpsd)
{
    if (!qvtest::HaveGpsfake())
        GTEST_SKIP() << "gpsfake (package gpsd-clients) is not installed";
    const QString path = qvtest::sharedData(QStringLiteral("gnss-logs/ubx_20080526.ubx"));
    if (path.isEmpty())
        GTEST_SKIP() << "the recorded receiver logs are not beside the project";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList sentences;
    for (const QString& s : qvtest::NmeaSentencesOf(f.readAll(), 100000))
        if (s.startsWith(u"$GPGGA") || s.startsWith(u"$GPRMC"))
            sentences << s;
    ASSERT_EQ(sentences.size(), 484);

    // Ours: each epoch by its time, the date from the RMC of that epoch.
    struct Fix
    {
        double lat, lon;
    };
    QMap<QString, Fix> ours;
    QString date;
    int rmcCount = 0;
    for (const QString& s : sentences) {
        QString time, lat, ns, lon, ew;
        H::GetField(s, 2, time);
        const bool rmc = s.startsWith(u"$GPRMC");
        const int at = rmc ? 4 : 3;
        if (rmc) {
            H::GetField(s, 10, date);
            ++rmcCount;
        }
        if (H::GetField(s, at, lat) != 1 || H::GetField(s, at + 1, ns) != 1 || H::GetField(s, at + 2, lon) != 1 ||
            H::GetField(s, at + 3, ew) != 1 || date.isEmpty())
            continue;
        const Fix fix{H::ParseNmeaDegrees(lat, ns), H::ParseNmeaDegrees(lon, ew)};
        const QString key = Iso(H::MakeDateTimeFromNmea(date, time));
        if (ours.contains(key)) {
            // GGA and RMC of one epoch must read alike.
            EXPECT_NEAR(ours[key].lat, fix.lat, 1e-12) << key.toStdString();
            EXPECT_NEAR(ours[key].lon, fix.lon, 1e-12) << key.toStdString();
        }
        ours.insert(key, fix);
    }
    ASSERT_EQ(rmcCount, 242);
    ASSERT_GT(ours.size(), 200);

    qvtest::TempFolder dir;
    dir.write(QStringLiteral("log.nmea"), (sentences.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    const QByteArray out = qvtest::RunGpsfake(dir.file(QStringLiteral("log.nmea")), 0.005, 45000,
                                              [](const QByteArray& o) { return o.count("\"class\":\"TPV\"") > 230; });
    int matched = 0;
    for (const QByteArray& line : out.split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value(u"class").toString() != u"TPV" || !o.contains(u"lat") || !o.contains(u"time"))
            continue;
        // gpsd puts a two-digit year into the latest GPS week era it can:
        // this 2008 log comes back 1024 weeks later.
        const QDateTime reported = QDateTime::fromString(o.value(u"time").toString().left(19), Qt::ISODate);
        QString key = reported.toString(Qt::ISODate);
        if (!ours.contains(key))
            key = reported.addDays(-7168).toString(Qt::ISODate);
        ASSERT_TRUE(ours.contains(key)) << "gpsd epoch we did not date alike: " << key.toStdString();
        EXPECT_NEAR(ours[key].lat, o.value(u"lat").toDouble(), 1e-9) << key.toStdString();
        EXPECT_NEAR(ours[key].lon, o.value(u"lon").toDouble(), 1e-9) << key.toStdString();
        ++matched;
    }
    EXPECT_GT(matched, 230) << "gpsfake gave too few positions";
}
