/*
 * Checks the geometry, file, device, date and byte-string helpers of CSurveyUtility against values
 * worked out by hand. Several geometry cases load the outputs with a marker value such as 7, 9 or
 * 42 first, so that a failed call can be seen to leave them alone. The file test keeps one object
 * through its whole run, because each look-up changes the found path it remembers; the order of
 * those calls matters.
 */
#include <gtest/gtest.h>

#include <QDir>

#include <cmath>
#include <cstring>

#include "support/TestSupport.h"
#include "ui/units/CSurveyUtility.h"

namespace {

TEST(Geometry, CircleCenter)
{
    double p = 7, q = 7;
    // The three points lie on the diagonal, so no circle passes through them.
    EXPECT_FALSE(CSurveyUtility::CircleCenter3Points(0, 0, 1, 1, 2, 2, &p, &q));
    EXPECT_EQ(p, 7.0); // untouched on failure
    EXPECT_FALSE(CSurveyUtility::CircleCenter3Points(0, 0, 1, 1, 2, 2));
    // Right angle at the second point: the centre is the middle of the other two.
    EXPECT_TRUE(CSurveyUtility::CircleCenter3Points(0, 0, 0, 4, 3, 4, &p, &q));
    EXPECT_NEAR(p, 1.5, 1e-12);
    EXPECT_NEAR(q, 2.0, 1e-12);
    // Each of the three points is 5 from (0, 0), which must come out as the centre.
    EXPECT_TRUE(CSurveyUtility::CircleCenter3Points(5, 0, 0, 5, -5, 0, &p, &q));
    EXPECT_NEAR(p, 0.0, 1e-12);
    EXPECT_NEAR(q, 0.0, 1e-12);
    EXPECT_TRUE(CSurveyUtility::CircleCenter3Points(5, 0, 0, 5, -5, 0)); // collinearity test only
}

TEST(Geometry, LineIntersection)
{
    double p = 9, q = 9;
    EXPECT_FALSE(CSurveyUtility::IntersectLinesTol(0, 0, 1, 0, 0, 1, 1, 1, &p, &q));
    EXPECT_EQ(p, 9.0);
    // The determinant is (-2)(2) - (-2)(-2) = -8, so the parallel test has to look at its size and
    // not its sign.
    EXPECT_TRUE(CSurveyUtility::IntersectLinesTol(0, 0, 2, 2, 0, 2, 2, 0, &p, &q));
    EXPECT_NEAR(p, 1.0, 1e-12);
    EXPECT_NEAR(q, 1.0, 1e-12);
    // Determinant (p1-p2)(q3-q4) - (q1-q2)(p3-p4) of 1e-9 and of 1e-7.
    EXPECT_FALSE(CSurveyUtility::IntersectLinesTol(0, 0, 1, 0, 0, 0, 1, 1e-9, &p, &q));
    EXPECT_TRUE(CSurveyUtility::IntersectLinesTol(0, 0, 1, 0, 0, 0, 1, 1e-7, &p, &q));
}

TEST(Geometry, LineCircle)
{
    double pa, qa, pb, qb;
    ASSERT_TRUE(CSurveyUtility::IntersectLineCircle(-10, 0, 10, 0, 0, 0, 5, &pa, &qa, &pb, &qb));
    // Which crossing comes first is left open, so the size is compared here and the opposite signs
    // below.
    EXPECT_NEAR(std::fabs(pa), 5.0, 1e-12);
    EXPECT_NEAR(qa, 0.0, 1e-12);
    EXPECT_NEAR(pa, -pb, 1e-12);
    // Tangent: two equal points.
    ASSERT_TRUE(CSurveyUtility::IntersectLineCircle(-10, 5, 10, 5, 0, 0, 5, &pa, &qa, &pb, &qb));
    EXPECT_NEAR(pa, pb, 1e-9);
    EXPECT_NEAR(qa, qb, 1e-9);
    EXPECT_NEAR(qa, 5.0, 1e-9);
    pa = 42;
    EXPECT_FALSE(CSurveyUtility::IntersectLineCircle(-10, 6, 10, 6, 0, 0, 5, &pa, &qa, &pb, &qb));
    EXPECT_EQ(pa, 42.0);
    // Two equal points make no line: false, not NaN.
    EXPECT_FALSE(CSurveyUtility::IntersectLineCircle(1, 1, 1, 1, 0, 0, 5, &pa, &qa, &pb, &qb));
    EXPECT_EQ(pa, 42.0);
    // Every result lies on the line and on the circle.
    ASSERT_TRUE(CSurveyUtility::IntersectLineCircle(1, -3, 4, 2, 2, 1, 3, &pa, &qa, &pb, &qb));
    for (auto [p, q] : {std::pair{pa, qa}, std::pair{pb, qb}}) {
        EXPECT_NEAR(std::hypot(p - 2, q - 1), 3.0, 1e-9);
        // Cross product of the line's direction (3, 5) with the step from (1, -3) to the result;
        // it is zero on the line.
        EXPECT_NEAR((4 - 1) * (q + 3) - (2 + 3) * (p - 1), 0.0, 1e-9);
    }
}

TEST(Geometry, TwoCircles)
{
    int count = -1;
    double pa, qa, pb, qb;
    // The centres are 10 apart and the radii add up to 10: the circles touch at (4, 0), and that
    // one point fills both output pairs.
    ASSERT_TRUE(CSurveyUtility::IntersectCircles(0, 0, 4, 10, 0, 6, &count, &pa, &qa, &pb, &qb));
    EXPECT_EQ(count, 1);
    EXPECT_NEAR(pa, 4.0, 1e-12);
    EXPECT_EQ(pa, pb);
    EXPECT_EQ(qa, qb);
    EXPECT_FALSE(CSurveyUtility::IntersectCircles(0, 0, 3, 10, 0, 6, &count, &pa, &qa, &pb, &qb));
    EXPECT_EQ(count, 0);
    // The same circle twice has no end of common points and is refused, as is the next pair, where
    // the small circle lies wholly inside the large one.
    EXPECT_FALSE(CSurveyUtility::IntersectCircles(1, 1, 5, 1, 1, 5, &count, &pa, &qa, &pb, &qb));
    EXPECT_FALSE(CSurveyUtility::IntersectCircles(0, 0, 1, 0.5, 0, 5, &count, &pa, &qa, &pb, &qb));
    // By symmetry the crossings are at p = 3, and 5 * 5 - 3 * 3 = 16 gives q = 4 and -4.
    ASSERT_TRUE(CSurveyUtility::IntersectCircles(0, 0, 5, 6, 0, 5, &count, &pa, &qa, &pb, &qb));
    EXPECT_EQ(count, 2);
    EXPECT_NEAR(pa, 3.0, 1e-12);
    EXPECT_NEAR(std::fabs(qa), 4.0, 1e-12);
    EXPECT_NEAR(qa, -qb, 1e-12);
    // Nearly touching circles whose radii do not square exactly: no NaN.
    ASSERT_TRUE(CSurveyUtility::IntersectCircles(0.1, 0.2, 0.3, 0.1 + 0.3 + 0.7, 0.2, 0.7, &count, &pa,
                                                 &qa, &pb, &qb));
    EXPECT_FALSE(std::isnan(pa) || std::isnan(qa) || std::isnan(pb) || std::isnan(qb));
}

TEST(Files, FolderAndFileTests)
{
    qvtest::TempFolder tmp;
    QDir(tmp.path()).mkdir(QStringLiteral("Jobs"));
    tmp.write(QStringLiteral("Jobs/site.raw"), "MO,AD0\n");
    CSurveyUtility u;
    const QString jobs = tmp.path() + QStringLiteral("/Jobs");

    EXPECT_TRUE(u.FolderExists(jobs + QLatin1Char('/')));
    EXPECT_EQ(u.GetFoundFolder(), jobs + QLatin1Char('/'));
    EXPECT_TRUE(u.FolderExists(jobs));
    EXPECT_FALSE(u.FolderExists(jobs + QStringLiteral("/site.raw")));
    // A failed look-up clears the folder found before it; the file look-ups below follow the same
    // rule.
    EXPECT_TRUE(u.GetFoundFolder().isEmpty());
    EXPECT_FALSE(u.FolderExists(QString()));
    EXPECT_FALSE(u.FolderExists(tmp.path() + QStringLiteral("/jobs"))); // names keep their case

    EXPECT_TRUE(u.FileExists(jobs + QStringLiteral("/site.raw")));
    EXPECT_EQ(u.GetFoundFile(), jobs + QStringLiteral("/site.raw"));
    EXPECT_FALSE(u.FileExists(jobs));
    EXPECT_TRUE(u.GetFoundFile().isEmpty());
    EXPECT_FALSE(u.FileExists(jobs + QStringLiteral("/none.raw")));
    EXPECT_TRUE(u.FileExists(jobs + QStringLiteral("/*.raw")));
    // The pattern is answered with the real file name, not with the pattern itself.
    EXPECT_EQ(u.GetFoundFile(), jobs + QStringLiteral("/site.raw"));

    CSurveyUtility copy;
    copy.CopySettings(u);
    EXPECT_EQ(copy.GetFoundFile(), u.GetFoundFile());
}

TEST(Device, Ps236Texts)
{
    EXPECT_TRUE(CSurveyUtility::IsPs236Texts(QStringLiteral("Maker PS236 Inc"), QString()));
    // Six characters are enough in the second text, so the minimum of seven tested below concerns
    // the first text only. Case is ignored.
    EXPECT_TRUE(CSurveyUtility::IsPs236Texts(QString(), QStringLiteral("ps236x")));
    EXPECT_FALSE(CSurveyUtility::IsPs236Texts(QStringLiteral("ps236"), QString())); // under 7 characters
    EXPECT_FALSE(CSurveyUtility::IsPs236Texts(QStringLiteral("Other maker"), QStringLiteral("unit 12")));
}

TEST(Dates, FormatDate)
{
    EXPECT_TRUE(CSurveyUtility::FormatDate(QDateTime()).isEmpty());
    // Midnight at the start of 6 January 1980, the zero of GPS time, counts as no date; one second
    // later is the first one accepted.
    EXPECT_TRUE(CSurveyUtility::FormatDate(QDateTime(QDate(1980, 1, 6), QTime(0, 0, 0))).isEmpty());
    EXPECT_EQ(CSurveyUtility::FormatDate(QDateTime(QDate(1980, 1, 6), QTime(0, 0, 1))),
              QStringLiteral("1980-01-06"));
    EXPECT_EQ(CSurveyUtility::FormatDate(QDateTime(QDate(2024, 3, 9), QTime(23, 59, 59))),
              QStringLiteral("2024-03-09"));
    EXPECT_TRUE(CSurveyUtility::FormatDate(QDateTime(QDate(1975, 5, 1), QTime(12, 0))).isEmpty());
}

TEST(ByteStrings, NarrowAndWide)
{
    char buf[8];
    // Filled with x so that the end mark seen below must have been written by the call: 20
    // characters into 8 bytes leave 7 and the mark.
    std::memset(buf, 'x', sizeof buf);
    CSurveyUtility::WideToNarrow(QStringLiteral("ABCDEFGHIJKLMNOPQRST"), buf, 8);
    EXPECT_STREQ(buf, "ABCDEFG");
    char big[32];
    // Size 0 means no limit, so the caller must provide the room: here 10 characters and the end
    // mark in 32 bytes.
    CSurveyUtility::WideToNarrow(QStringLiteral("%R1Q,5003:"), big, 0);
    EXPECT_STREQ(big, "%R1Q,5003:");

    // Every byte comes back unchanged through the wide form.
    char all[256];
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);
    const QString wide = CSurveyUtility::NarrowToString(all + 1, 255);
    EXPECT_EQ(wide.size(), 255);
    // Byte 0 was skipped, so index 64 holds byte 65.
    EXPECT_EQ(wide[64], QChar(65));
    const QByteArray back = CSurveyUtility::WideToNarrow(wide);
    EXPECT_EQ(back, QByteArray(all + 1, 255));

    QString s = QStringLiteral("old text");
    CSurveyUtility::AssignNarrow("GGA,1", s, 0);
    EXPECT_EQ(s, QStringLiteral("GGA,1"));
    CSurveyUtility::AssignNarrow("GGA,1", s, 3);
    EXPECT_EQ(s, QStringLiteral("GGA"));
    // A single byte 0xB0 becomes the character of the same number. Read as UTF-8 it would be
    // invalid.
    EXPECT_EQ(CSurveyUtility::NarrowToString("\xB0", 1), QString(QChar(0xB0)));
}

} // namespace
