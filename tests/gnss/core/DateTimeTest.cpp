/*
 * Checks how G2DateTime turns calendar fields into a day number and back, refuses impossible dates
 * and rounds to whole seconds. The day number counts from 30 December 1899, with the time of day
 * as the fraction.
 */
#include "gnss/core/G2DateTime.h"

#include <gtest/gtest.h>

TEST(DateTime, DayNumbersOfTheScale)
{
    struct Case
    {
        int y, mo, d, h, mi, s;
        double days;
    };
    // At 18:00 the fraction is 0.75, so 1 January 2000 gives 36526.75. Before day 0 the fraction
    // is added to the size of the number: 06:00 on day -1 is -1.25, not -0.75.
    const Case cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0},
        {1900, 1, 1, 0, 0, 0, 2.0},
        {1970, 1, 1, 0, 0, 0, 25569.0},
        {1980, 1, 6, 0, 0, 0, 29226.0},
        {2000, 1, 1, 18, 0, 0, 36526.75},
        {1899, 12, 29, 6, 0, 0, -1.25},   // before day 0 the time still runs forward
    };
    for (const Case& c : cases) {
        const G2DateTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
        ASSERT_TRUE(t.IsValid());
        EXPECT_DOUBLE_EQ(t.GetDays(), c.days) << c.y;
        EXPECT_EQ(t.GetYear(), c.y);
        EXPECT_EQ(t.GetMonth(), c.mo);
        EXPECT_EQ(t.GetDay(), c.d);
        EXPECT_EQ(t.GetHour(), c.h);
        EXPECT_EQ(t.GetMinute(), c.mi);
        EXPECT_EQ(t.GetSecond(), c.s);
    }
    EXPECT_EQ(G2DateTime::GpsEpoch().GetDays(), 29226.0);
}

TEST(DateTime, InvalidValuesAndRounding)
{
    EXPECT_FALSE(G2DateTime(2019, 2, 29, 0, 0, 0).IsValid());
    EXPECT_FALSE(G2DateTime(2019, 13, 1, 0, 0, 0).IsValid());
    EXPECT_FALSE(G2DateTime(2019, 1, 1, 24, 0, 0).IsValid());
    EXPECT_FALSE(G2DateTime(2019, 1, 1, 0, 60, 0).IsValid());
    EXPECT_TRUE(G2DateTime(2020, 2, 29, 23, 59, 59).IsValid());
    const G2DateTime bad(0.0, G2DateTime::invalid);
    // An invalid value answers -1 for its parts and an empty text.
    EXPECT_EQ(bad.GetYear(), -1);
    EXPECT_EQ(bad.GetDay(), -1);
    EXPECT_TRUE(bad.Format().isEmpty());
    EXPECT_FALSE(bad.ToQDateTime().isValid());
    // Half a second before midnight rounds into the next day.
    const G2DateTime late = G2DateTime(2019, 12, 31, 23, 59, 59).AddSeconds(0.6);
    EXPECT_EQ(late.Format(), QStringLiteral("2020-01-01 00:00:00"));
    // In a leap year 1 March is day 31 + 29 + 1 = 61.
    EXPECT_EQ(G2DateTime(2016, 3, 1, 0, 0, 0).GetDayOfYear(), 61);
    // 10.600 seconds round up to 11.
    const QDateTime q(QDate(2021, 7, 4), QTime(8, 9, 10, 600));
    EXPECT_EQ(G2DateTime::FromQDateTime(q).Format(), QStringLiteral("2021-07-04 08:09:11"));
}
