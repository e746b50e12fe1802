/*
 * Checks the rules for point names, which are text with an optional number at the end: stepping to
 * the next name, ordering names, and testing them against bounds and range lists. Two string
 * helpers for digit checks and trimming are covered as well. The functions are called directly
 * with literals and need no setup.
 */
#include <gtest/gtest.h>

#include "tools/units/CPntNames.h"
#include "tools/units/StrUtil.h"

namespace {

struct IncCase
{
    const char* name;
    int step;
    const char* expected;
};

// The digits at the end are stepped and keep their width, so "PT007" gives "PT008" and "010" less
// 5 gives "005"; a carry may widen them, as from "PT999" to "PT1000". Without such digits the size
// of the step is appended. The hyphen in "X-5" belongs to the name and is not a sign. The 23-digit
// case exceeds any 64-bit integer.
TEST(PntNames, IncrementName)
{
    const IncCase cases[] = {
        {"1", 1, "2"},
        {"9", 1, "10"},
        {"99", 1, "100"},
        {"A9", 1, "A10"},
        {"PT007", 1, "PT008"},
        {"PT099", 1, "PT100"},
        {"PT999", 1, "PT1000"},
        {"100", 10, "110"},
        {"100", -10, "90"},
        {"010", -5, "005"},
        {"ABC", 1, "ABC1"},
        {"", 1, "1"},
        {"5", 0, "6"},        // a zero step would never change the name
        {"5", -10, "15"},     // below zero: stepped upwards instead
        {"ABC", -3, "ABC3"},
        {"12345678901234567890123", 1, "12345678901234567890124"},
        {"99999999999999999999", 1, "100000000000000000000"},
        {"X-5", 2, "X-7"},
    };
    for (const IncCase& c : cases)
        EXPECT_EQ(CPntNames::IncrementName(QString::fromLatin1(c.name), c.step),
                  QString::fromLatin1(c.expected))
            << c.name << " step " << c.step;
}

TEST(PntNames, IncrementLoopAlwaysEnds)
{
    // A loop that steps until a name is free must make progress for any step.
    for (int step : {-100000, -1, 0, 1, 100000}) {
        // From 3, the step of -100000 would fall below zero at once, so the upward rule is
        // exercised too.
        QString n = QStringLiteral("3");
        for (int i = 0; i < 5; ++i) {
            const QString next = CPntNames::IncrementName(n, step);
            EXPECT_NE(next, n);
            n = next;
        }
    }
}

TEST(PntNames, CompareNamesOrdersNaturally)
{
    // Strictly ascending. Digit runs compare by value, so "9" precedes "10", and letters compare
    // without case first, so "A2" precedes "a10". "010a" and "10a" have equal values and are
    // separated only by the leading zero.
    const char* ordered[] = {"1", "2", "9", "10", "010a", "10a", "100", "A", "A2", "a10", "B", "B1"};
    const int n = sizeof ordered / sizeof ordered[0];
    // Each pair is compared both ways round, since sorting relies on the two answers agreeing.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int c = CPntNames::CompareNames(QString::fromLatin1(ordered[i]),
                                                  QString::fromLatin1(ordered[j]));
            if (i < j)
                EXPECT_LT(c, 0) << ordered[i] << " vs " << ordered[j];
            else if (i > j)
                EXPECT_GT(c, 0) << ordered[i] << " vs " << ordered[j];
            else
                EXPECT_EQ(c, 0);
        }
    // Names that differ only in case or zeros still get a definite order.
    EXPECT_NE(CPntNames::CompareNames("a", "A"), 0);
    EXPECT_NE(CPntNames::CompareNames("01", "1"), 0);
    EXPECT_EQ(CPntNames::CompareNames("a", "A"), -CPntNames::CompareNames("A", "a"));
}

TEST(PntNames, IsInListAndRange)
{
    // The second and third arguments are inclusive bounds, and an empty one leaves that side open.
    EXPECT_TRUE(CPntNames::IsInList("5", "1", "10"));
    EXPECT_TRUE(CPntNames::IsInList("10", "1", "10"));
    EXPECT_TRUE(CPntNames::IsInList("1", "1", ""));
    EXPECT_TRUE(CPntNames::IsInList("001", "1", "10")); // same number
    EXPECT_FALSE(CPntNames::IsInList("11", "1", "10"));
    EXPECT_FALSE(CPntNames::IsInList("0", "1", ""));
    EXPECT_TRUE(CPntNames::IsInList("999999", "", ""));

    // Commas join several ranges, and spaces around an entry are ignored. "X-5" has to match as a
    // whole name although it contains the range sign. An empty range holds nothing, unlike the
    // empty bounds above.
    struct R
    {
        const char* name;
        const char* range;
        bool in;
    } cases[] = {
        {"5", "1-10", true},       {"15", "1-10", false},     {"15", "1-10,12-20", true},
        {"7", " 7 ", true},        {"7", "", false},          {"X-5", "X-5", true},
        {"42", "all", true},       {"42", "ALL", true},       {"A3", "A1-A5", true},
        {"A30", "A1-A5", false},   {"5", "-10", false},       {"5", "3,4,6", false},
    };
    for (const R& c : cases)
        EXPECT_EQ(CPntNames::IsInRange(QString::fromLatin1(c.name), QString::fromLatin1(c.range)), c.in)
            << c.name << " in '" << c.range << "'";
}

TEST(StrUtil, IsIntStrAndChop)
{
    EXPECT_TRUE(str_isIntStr("123"));
    EXPECT_TRUE(str_isIntStr(" 007 "));
    EXPECT_FALSE(str_isIntStr(""));
    EXPECT_FALSE(str_isIntStr("  "));
    EXPECT_FALSE(str_isIntStr("-5"));
    EXPECT_FALSE(str_isIntStr("1.5"));
    EXPECT_FALSE(str_isIntStr("12a"));
    // QChar::isDigit would accept this character; only the ASCII digits count here.
    EXPECT_FALSE(str_isIntStr(QString::fromUtf8("\xD9\xA3"))); // Arabic-Indic three
    // The literal is a space, a tab, then "ab c": only the ends are trimmed and the inner space
    // stays.
    EXPECT_EQ(str_whitespaceChop(" \tab c\n"), QStringLiteral("ab c"));
}

} // namespace
