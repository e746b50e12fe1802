// Text that nobody here wrote: the parameter messages of a real receiver's
// recording, sent again as query replies, and angles read against
// GeographicLib's GeoConvert.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>

#include "GrilTestSupport.h"
#include "gnss/core/G2BaseHelpers.h"
#include "gnss/drivers/other/GrilCommon.h"
#include "gnss/drivers/other/GrilReplies.h"
#include "support/RecordedLogs.h"

using namespace griltest;

namespace {

QByteArray readShared(const QString& name)
{
    const QString path = qvtest::sharedData(QStringLiteral("gnss-logs/") + name);
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// GeoConvert's output for the lines given; false with why when it cannot run.
bool GeoConvert(const QByteArray& input, QByteArray* out, QString* why)
{
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("GeoConvert"));
    if (exe.isEmpty()) {
        *why = QStringLiteral("GeoConvert (geographiclib-tools) is not installed");
        return false;
    }
    QProcess p;
    p.start(exe, {QStringLiteral("-p"), QStringLiteral("9")});
    if (!p.waitForStarted(10000)) {
        *why = QStringLiteral("GeoConvert did not start");
        return false;
    }
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        *why = QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    *out = p.readAllStandardOutput();
    return true;
}

// The field reached by taking field n of each level in turn.
QString Path(QString text, std::initializer_list<int> fields)
{
    for (int n : fields) {
        QString next;
        if (!G2BaseHelpers::GetField(text, n, next))
            return QStringLiteral("<missing>");
        text = next;
    }
    return text;
}

// Braces balanced outside quotes, never closing more than opened.
bool Balanced(const QString& s)
{
    int depth = 0;
    bool quote = false;
    for (QChar c : s) {
        if (c == u'"')
            quote = !quote;
        else if (!quote && c == u'{')
            ++depth;
        else if (!quote && c == u'}' && --depth < 0)
            return false;
    }
    return depth == 0 && !quote;
}

} // namespace

TEST(GrilRecorded, TheParameterMessagesOfARealLogJoinAsTheyShow)
{
    const QByteArray file = readShared(QStringLiteral("javad_20110115.jps"));
    if (file.isEmpty())
        GTEST_SKIP() << "the recorded logs (../shared/data/gnss-logs) are not here";
    const QList<QByteArray> texts = qvtest::JpsParameterTextsOf(file);
    ASSERT_EQ(texts.size(), 74);

    CGPSConfig config;
    Parser<G2Javad> driver(&config);
    gril::Replies replies(driver, gril::Dialect::Javad, &G2BaseHelpers::MakeDateTimeFromNmea);
    QStringList whole;
    for (const QByteArray& t : texts) {
        QString frame = QString::fromLatin1(reply("%req%", t));
        if (replies.Join(frame))
            whole << frame;
    }
    EXPECT_EQ(replies.Partial(), QString());
    // The five identity messages each end with a comma, so they read as one
    // reply; every "/par=" message starts one of its own.
    ASSERT_EQ(whole.size(), 24);
    EXPECT_EQ(whole[0], QString::fromLatin1(reply("%req%", "rcv/ver/main=\"3.4.0a0_Q2 Dec,21,2010\",") +
                                            "rcv/id=\"02RRVTHXDU3GJ3CXZ2YP8QB0HJ\",rcv/ver/board=\"TRE_G3TH_5\","
                                            "rcv/sn=\"00672 (OEM 35136)\",/cur/stream={23,/dev/usb/a}"));
    EXPECT_EQ(whole[1], QString::fromLatin1(reply("%req%", "/par={rcv={02RRVTHXDU3GJ3CXZ2YP8QB0HJ,DELTA,20480, "
                                                           "0d00h00m51s,") +
                                            "{\"3.4.0a0_Q2 Dec,21,2010\",1,133,TRE_G3TH_5,{1,5,1}},1,"
                                            "00672 (OEM 35136),,JAVAD GNSS}}"));
    for (qsizetype i = 1; i < whole.size(); ++i) {
        SCOPED_TRACE(whole[i].left(40).toStdString());
        EXPECT_TRUE(whole[i].contains(u"%req%/par={"));
        EXPECT_TRUE(Balanced(whole[i]));
        QString nv = whole[i];
        nv.replace(u'=', u',');
        EXPECT_EQ(G2BaseHelpers::CountFields(nv), 2);
    }

    // Read back: the receiver group, a quoted version holding commas, the
    // empty field where two parts met at a comma each.
    QString rcv = whole[1];
    rcv.replace(u'=', u',');
    const QString group = Path(rcv, {2, 2});
    EXPECT_EQ(Path(group, {1}), QStringLiteral("02RRVTHXDU3GJ3CXZ2YP8QB0HJ"));
    EXPECT_EQ(Path(group, {4}), QStringLiteral(" 0d00h00m51s"));
    EXPECT_EQ(Path(group, {5, 1}), QStringLiteral("\"3.4.0a0_Q2 Dec,21,2010\""));
    EXPECT_EQ(Path(group, {5, 5, 3}), QStringLiteral("1"));
    EXPECT_EQ(Path(group, {7}), QStringLiteral("00672 (OEM 35136)"));
    EXPECT_EQ(Path(group, {8}), QStringLiteral("<missing>"));
    EXPECT_EQ(Path(group, {9}), QStringLiteral("JAVAD GNSS"));

    // The reference positions, four braces deep, with their angle texts.
    const auto ref = std::find_if(whole.cbegin(), whole.cend(), [](const QString& w) { return w.contains(u"{ref="); });
    ASSERT_NE(ref, whole.cend());
    QString r = *ref;
    r.replace(u'=', u',');
    const QString first = Path(r, {2, 2, 1, 1, 1});
    EXPECT_EQ(Path(first, {1}), QStringLiteral("W84"));
    EXPECT_EQ(Path(first, {2}), QStringLiteral("N00d00m00.000000s"));
    EXPECT_EQ(gril::ParseGrilAngle(Path(first, {2})), 0.0);
    EXPECT_EQ(gril::ParseGrilAngle(Path(first, {3})), 0.0);
    const QString glonass = Path(r, {2, 2, 3, 2, 1});
    EXPECT_EQ(Path(glonass, {1}), QStringLiteral("P90"));
    EXPECT_EQ(Path(glonass, {4}), QStringLiteral("+1.0000"));
    static const QRegularExpression angle(QStringLiteral("[NSEW]\\d+d\\d+m[\\d.]+s"));
    int angles = 0;
    for (auto it = angle.globalMatch(*ref); it.hasNext(); ++angles)
        EXPECT_EQ(gril::ParseGrilAngle(it.next().captured(0)), 0.0);
    EXPECT_EQ(angles, 16);

    // Fed to the parser with nothing waiting, none of it gives a verdict.
    Parser<G2Javad> parser(&config);
    for (const QByteArray& t : texts)
        EXPECT_EQ(parser.feed(reply("%req%", t)), -1);
    EXPECT_EQ(parser.PartialReply(), QString());
}

// GeoConvert reads degrees, minutes and seconds as d ' " with the
// hemisphere after them; ours come with the letters the receiver writes.
TEST(GrilRecorded, AnglesAgreeWithGeoConvert)
{
    struct Row
    {
        const char* lat;
        const char* lon;
        const char* geoLat;
        const char* geoLon;
    };
    const Row rows[] = {
        {"N55d45m30.5s", "E151d12m26.7s", "55d45'30.5\"N", "151d12'26.7\"E"},
        {"S33d52m04.2s", "W000d07m39.0s", "33d52'04.2\"S", "0d07'39.0\"W"},
        {"N89o59'59.999", "W179d59m59.999s", "89d59'59.999\"N", "179d59'59.999\"W"},
        {"S00d00m00.000001s", "E000d00m00.000000s", "0d0'0.000001\"S", "0d0'0\"E"},
        {"N48d07m02.280000s", "E011d30m00.000000s", "48d07'02.28\"N", "11d30'00\"E"},
    };
    QByteArray input;
    for (const Row& r : rows)
        input += QByteArray(r.geoLat) + " " + r.geoLon + "\n";
    QByteArray out;
    QString error;
    if (!GeoConvert(input, &out, &error))
        GTEST_SKIP() << error.toStdString();
    const QList<QByteArray> lines = out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), qsizetype(std::size(rows)));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QList<QByteArray> v = lines[i].simplified().split(' ');
        ASSERT_EQ(v.size(), 2) << lines[i].toStdString();
        EXPECT_NEAR(gril::ParseGrilAngle(QString::fromLatin1(rows[i].lat)), v[0].toDouble(), 1e-11) << rows[i].lat;
        EXPECT_NEAR(gril::ParseGrilAngle(QString::fromLatin1(rows[i].lon)), v[1].toDouble(), 1e-11) << rows[i].lon;
    }
    // A missing part is no angle at all, not a shorter one.
    for (const char* t : {"N55d45m", "N55d", "N", "55", "Sd45m30s"})
        EXPECT_EQ(gril::ParseGrilAngle(QString::fromLatin1(t)), 0.0) << t;
}
