/*
 * Checks how attribute values go to text and back: XML escaping, numbers, booleans, enumeration
 * words and the stream they are written to. Writers append to an FStream, whose in-memory bytes
 * are then compared; parsers return whether the text was understood and hand the value back
 * through a reference. The tests share no objects, but one of them switches the C library's
 * numeric locale, which belongs to the whole process, and has to put it back before it ends.
 */
#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include <langinfo.h>

#include "support/TestSupport.h"
#include "tools/lx/LXEnums.h"
#include "tools/lx/LXStream.h"

namespace {

// Gives the writer a fresh in-memory stream and decodes what it wrote as UTF-8. The parameter is a
// plain function pointer, so a lambda passed here cannot capture anything.
QString written(void (*fn)(FStream&))
{
    FStream s;
    fn(s);
    return QString::fromUtf8(s.bytes());
}

TEST(XmlEscape, SpecialAndControlCharacters)
{
    // Line break, tab and carriage return become numeric references because an XML reader turns
    // the bare characters into spaces inside an attribute. Character 7 has no legal form in XML
    // 1.0 and is dropped. Input is taken as plain text even if it looks escaped, so "&amp;" gains
    // a second level. The literal after \x9f is split because the following "e" would otherwise be
    // read as another hex digit.
    struct Case
    {
        QString in;
        QString out;
    } cases[] = {
        {"plain", "plain"},
        {"a&b", "a&amp;b"},
        {"<tag>", "&lt;tag&gt;"},
        {"say \"hi\"", "say &quot;hi&quot;"},
        {"it's", "it&apos;s"},
        {"line\nbreak\ttab\r", "line&#10;break&#9;tab&#13;"},
        {QString("bell") + QChar(7) + "x", "bellx"},
        {QString::fromUtf8("Stra\xc3\x9f" "e \xe2\x82\xac"), QString::fromUtf8("Stra\xc3\x9f" "e \xe2\x82\xac")},
        {"&amp;", "&amp;amp;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XmlEscape(c.in), c.out) << c.in.toStdString();
    }
}

TEST(ValueWriters, StringObjectAlwaysEscapes)
{
    FStream s;
    StringObject::streamOut(s, QStringLiteral("A&B <\"x\">"));
    EXPECT_EQ(s.bytes(), QByteArray("A&amp;B &lt;&quot;x&quot;&gt;"));
}

TEST(ValueWriters, DoubleFormatIsShortestRoundTrip)
{
    // 0.1 and 1.0 / 3.0 have no exact binary form, so they come back unchanged only if enough
    // digits are written.
    const double values[] = {0.0, 1.0, -2.5, 100.5, 0.1, 1234567.891, 1e-9, 6378137.0, -99999999.0,
                             2882.68784714, 1.0 / 3.0};
    for (double v : values) {
        const QString t = DoubleObject::format(v);
        double back = 0;
        ASSERT_TRUE(DoubleObject::parse(t, back)) << t.toStdString();
        // Exact equality is intended: a tolerance would hide a digit lost in the text.
        EXPECT_EQ(back, v) << t.toStdString();
        EXPECT_FALSE(t.contains(QLatin1Char(','))) << "locale must not leak into numbers";
    }
    EXPECT_EQ(DoubleObject::format(100.5), QStringLiteral("100.5"));
    EXPECT_EQ(DoubleObject::format(3.0), QStringLiteral("3"));
    // INF is the spelling XML Schema uses for an infinite double.
    EXPECT_EQ(DoubleObject::format(std::numeric_limits<double>::infinity()), QStringLiteral("INF"));
}

TEST(ValueWriters, ParsersReadTheLeadingValueLikeScanf)
{
    struct Case
    {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"12.5", true, 12.5}, {"  7", true, 7},   {"12abc", true, 12}, {"abc", false, 0},
        {"", false, 0},       {"-0.25", true, -0.25}, {"1e3", true, 1000},
        // Longer than a station ever is: read whole all the same.
        {"0000000000000000000000000000000000000000000000000000000000000000000000001.5", true, 1.5},
        {"1.00000000000000000000000000000000000000000000000000000000000000000000000e2x", true, 100},
    };
    for (const Case& c : cases) {
        // No case expects -1, so it shows whether a failed parse touched the output.
        double v = -1;
        EXPECT_EQ(DoubleObject::parse(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        } else {
            EXPECT_EQ(v, -1) << "a failed parse leaves the value alone: " << c.text;
        }
    }
    // A character beyond 8 bits ends the number as any other would.
    double v = 0;
    // U+0662 is a digit in Unicode, the Arabic-Indic two. Counted as one, it would turn the result
    // into 2.52.
    ASSERT_TRUE(DoubleObject::parse(QString::fromUtf8("2.5\u0662"), v));
    EXPECT_EQ(v, 2.5);
    qint64 id = 0;
    // This is 2^32 + 5, so an id cut to 32 bits would come back as 5.
    ASSERT_TRUE(IntegerObject::parse(QStringLiteral("4294967301"), id));
    EXPECT_EQ(id, Q_INT64_C(4294967301));
    EXPECT_FALSE(IntegerObject::parse(QStringLiteral("x1"), id));
    // Too large for 64 bits: the parse fails instead of giving a clamped or wrapped number.
    EXPECT_FALSE(IntegerObject::parse(QStringLiteral("99999999999999999999999"), id));

    bool b = false;
    EXPECT_TRUE(BooleanObject::parse(QStringLiteral("true"), b));
    EXPECT_TRUE(b);
    // The result tells whether the word was understood, not what it means: "0" succeeds and sets b
    // to false.
    EXPECT_TRUE(BooleanObject::parse(QStringLiteral("0"), b));
    EXPECT_FALSE(b);
    EXPECT_FALSE(BooleanObject::parse(QStringLiteral("yes"), b));
    EXPECT_EQ(written([](FStream& s) { BooleanObject::streamOut(s, true); }), QStringLiteral("true"));
    EXPECT_EQ(written([](FStream& s) { IntegerObject::streamOut(s, -42); }), QStringLiteral("-42"));
}

// An attribute value handed over as the parser's bytes reads as its text
// does, to the bit, also where the C library's decimal point is a comma.
TEST(ValueWriters, BytesReadAsTheirText)
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so both readings must round it the
    // same way. "1,5" and "5." depend on which decimal point is in force.
    const char* texts[] = {"12.5",  "1020.000", "-0",   "-0.25", "5.",   ".5",    "007",   "12abc",
                           "  7",   "+3",       "1e3",  "0.1",   "abc",  "",      "-",     ".",
                           "1,5",   "2.5\u0662", "9007199254740993", "12345678901234567890.5",
                           "0.12345678901234567890123", "1.5e-3", "1.5E", "caf\u00e9"};
    // Copied into a string because a later setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string before = setlocale(LC_NUMERIC, nullptr);
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        if (!setlocale(LC_NUMERIC, locale)) {
            // A missing locale fails the test without leaving it, so the locale is still restored
            // further down.
            ADD_FAILURE() << "no locale " << locale;
            continue;
        }
        for (const char* t : texts) {
            double a = -1, b = -1;
            const bool okText = DoubleObject::parse(QString::fromUtf8(t), a);
            const bool okBytes = DoubleObject::parseUtf8(t, b);
            EXPECT_EQ(okBytes, okText) << t << " in " << locale;
            // Comparing bits tells -0 from 0, which == treats as equal. After a failed parse both
            // sides must still hold the same -1.
            EXPECT_EQ(std::bit_cast<quint64>(b), std::bit_cast<quint64>(a)) << t << " in " << locale;
        }
    }
    // A comma locale stops at the point, as the text's reading does.
    setlocale(LC_NUMERIC, "de_DE.UTF-8");
    double v = 0;
    EXPECT_TRUE(DoubleObject::parseUtf8("1020.5", v));
    // Asked while the locale is still switched. If the comma locale could not be set, the value
    // check below is skipped.
    const bool comma = std::string(nl_langinfo(RADIXCHAR)) == ",";
    setlocale(LC_NUMERIC, before.c_str());
    if (comma)
        EXPECT_EQ(v, 1020.0);
}

TEST(Enumerations, ParseIgnoresCaseAndRejectsUnknownWords)
{
    // The result is the word's position in the list. Position 0 is a real value, as cubicYard
    // shows, so -1 stands for an unknown or empty word.
    EXPECT_EQ(EnumStateType::parseString(QStringLiteral("existing")), 2);
    EXPECT_EQ(EnumStateType::parseString(QStringLiteral("PROPOSED")), 3);
    EXPECT_EQ(EnumStateType::parseString(QStringLiteral("built")), -1);
    EXPECT_EQ(EnumStateType::parseString(QString()), -1);
    EXPECT_EQ(EnumAngularType::parseString(QStringLiteral("decimal dd.mm.ss")), 2);
    EXPECT_EQ(EnumImpVolume::parseString(QStringLiteral("cubicYard")), 0);
    FStream s;
    EnumStateType::streamOut(s, 17);
    EXPECT_TRUE(s.bytes().isEmpty()) << "a value outside the list writes nothing";
}

// The unit systems of a new document are stored by number.
TEST(Enumerations, UnitNumbersNameTheUnitsOfNewDocuments)
{
    // Reordering a list or inserting a word ahead of these would change the unit a given number
    // stands for.
    EXPECT_EQ(EnumMetArea::toString(1), QStringLiteral("squareMeter"));
    EXPECT_EQ(EnumMetLinear::toString(3), QStringLiteral("meter"));
    EXPECT_EQ(EnumMetVolume::toString(1), QStringLiteral("cubicMeter"));
    EXPECT_EQ(EnumMetPressure::toString(3), QStringLiteral("HPA"));
    EXPECT_EQ(EnumAngularType::toString(3), QStringLiteral("decimal degrees"));
    EXPECT_EQ(EnumImpArea::toString(2), QStringLiteral("squareFoot"));
    EXPECT_EQ(EnumImpLinear::toString(1), QStringLiteral("foot"));
    EXPECT_EQ(EnumImpLinear::toString(2), QStringLiteral("USSurveyFoot"));
    EXPECT_EQ(EnumImpVolume::toString(5), QStringLiteral("cubicFeet"));
    EXPECT_EQ(EnumImpPressure::toString(2), QStringLiteral("inHG"));
}

TEST(FStreamFile, WritesUtf8AndReportsAFileThatCannotBeOpened)
{
    qvtest::TempFolder dir;
    {
        // The inner block ends the stream's life before the file is read back.
        FStream s(dir.file("out.xml"));
        ASSERT_TRUE(s.isOpen());
        s.write(QString::fromUtf8("<a>\xc3\xa9</a>"));
        EXPECT_TRUE(s.close());
    }
    EXPECT_EQ(dir.read("out.xml"), QByteArray("<a>\xc3\xa9</a>"));

    // The parent folder does not exist, so opening fails. Writing to such a stream must be
    // harmless and leave it not good.
    FStream bad(dir.file("missing-folder/out.xml"));
    EXPECT_FALSE(bad.isOpen());
    bad.write("x");
    EXPECT_FALSE(bad.good());
}

} // namespace
