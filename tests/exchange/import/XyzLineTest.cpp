// The coordinate import's line reader: the lines of each layout and
// delimiter, blank and word fields, "." elevations, IDs to be made, and
// fields that are no numbers.
#include <gtest/gtest.h>

#include "exchange/import/XyzLine.h"

namespace {

// The expected value of a coordinate or height that the line does not give. EXPECT_DOUBLE_EQ never
// finds NaN equal to NaN, so the checks below need NOVALUE to be an ordinary number.
constexpr double N = NOVALUE;

struct LineCase
{
    const char* name;
    const char* line;
    // In the rows, 0 and 1 are the extended layouts, 2 and 3 the standard ones.
    int layout;
    char delimiter;
    // Order 4 in layout 3 expects northing first, as order 1 does: "P1,100.5,200.25,3" gives
    // northing 100.5. Order 2 in layout 1 takes the same 100.5 as easting.
    int order; // coordinate order: 1 northing first, else easting first
    // The count after splitting, which stops at five in the standard layouts: "17,1,2,3,A,B,C" in
    // layout 3 has 5 fields, and the fifth keeps its commas as "A,B,C".
    int fields;
    // A bad line still hands over what could be read: "12,1e3,200,5" in layout 3 is bad, yet
    // easting is 200 and elevation 5. Layout 1 accepts the same line and just leaves the northing
    // at N.
    bool bad;
    // A blank first field and an empty one differ. " ,100,200,5" keeps the field and gives
    // IdBlank, while ",100,200,5" loses it even in layout 1, so 100 becomes the ID and 200 the
    // northing.
    int idKind;
    const char* id;
    double northing, easting, elevation;
    const char* description;
    const char* note;
};

// A word in field 4 moves to the description and leaves the elevation at N. A quote mark opens a
// quoted field only at the field's start, so 6" PIPE keeps its mark, and inside quotes a doubled
// mark stands for one. A quote that is never closed makes the line bad and its field is not
// counted: 4 fields, not 5.
const LineCase kLines[] = {
    // A blank comma field keeps its place in the extended layouts and is no value.
    {"blank field kept in layout 1", "1,,200,10", 1, ',', 1, 4, false, XyzLine::IdGiven, "1", N, 200, 10, "", ""},
    // The standard layouts merge it away: 200 moves into field 2.
    {"blank field merged in layout 3", "1,,200,10", 3, ',', 1, 3, false, XyzLine::IdGiven, "1", 200, 10, N, "", ""},
    {"easting first", "P1,100.5,200.25,3", 1, ',', 2, 4, false, XyzLine::IdGiven, "P1", 200.25, 100.5, 3, "", ""},
    {"coordinate order 4", "P1,100.5,200.25,3", 3, ',', 4, 4, false, XyzLine::IdGiven, "P1", 100.5, 200.25, 3, "", ""},
    {"three words of description", "7 100 200 12.0 CURB LEFT SIDE", 3, ' ', 1, 5, false, XyzLine::IdGiven, "7", 100,
     200, 12, "CURB LEFT SIDE", ""},
    {"code and note", "8,100,200,5,CURB:left edge", 3, ',', 1, 5, false, XyzLine::IdGiven, "8", 100, 200, 5, "CURB",
     "left edge"},
    {"dot elevation", "9,100,200,.,TREE", 1, ',', 1, 5, false, XyzLine::IdGiven, "9", 100, 200, N, "TREE", ""},
    {"word in field 4, comma", "5,100,200,FENCE", 1, ',', 1, 4, false, XyzLine::IdGiven, "5", 100, 200, N, "FENCE",
     ""},
    {"word in field 4 takes the rest", "5 100 200 OLD FENCE", 3, ' ', 1, 5, false, XyzLine::IdGiven, "5", 100, 200, N,
     "OLD FENCE", ""},
    {"extended note", "10,1,2,3,MH,cover cracked", 0, ',', 1, 6, false, XyzLine::IdGiven, "10", 1, 2, 3, "MH",
     "cover cracked"},
    {"blank id", " ,100,200,5", 1, ',', 1, 4, false, XyzLine::IdBlank, "", 100, 200, 5, "", ""},
    {"empty first field", ",100,200,5", 1, ',', 1, 3, false, XyzLine::IdGiven, "100", 200, 5, N, "", ""},
    {"accented id", "B\u00e4um1,100,200,5", 1, ',', 1, 4, false, XyzLine::IdNotAscii, "", 100, 200, 5, "", ""},
    {"id trimmed", "  A7  ,1,2,3", 1, ',', 1, 4, false, XyzLine::IdGiven, "A7", 1, 2, 3, "", ""},
    {"two fields only", "11,100", 3, ',', 1, 2, false, XyzLine::IdGiven, "11", 100, N, N, "", ""},
    {"exponent is no number, standard", "12,1e3,200,5", 3, ',', 1, 4, true, XyzLine::IdGiven, "12", N, 200, 5, "", ""},
    {"exponent ignored, extended", "12,1e3,200,5", 1, ',', 1, 4, false, XyzLine::IdGiven, "12", N, 200, 5, "", ""},
    {"word coordinate, standard", "13 abc 200 5", 3, ' ', 1, 4, true, XyzLine::IdGiven, "13", N, 200, 5, "", ""},
    {"two points is no number", "14,1.2.3,200", 2, ',', 1, 3, true, XyzLine::IdGiven, "14", N, 200, N, "", ""},
    {"signed numbers", "15,-10.5,+20,-0.25", 3, ',', 1, 4, false, XyzLine::IdGiven, "15", -10.5, 20, -0.25, "", ""},
    {"runs of blanks", "  16   1   2   3  ", 3, ' ', 1, 4, false, XyzLine::IdGiven, "16", 1, 2, 3, "", ""},
    {"fields past five ignored", "17,1,2,3,A,B,C", 3, ',', 1, 5, false, XyzLine::IdGiven, "17", 1, 2, 3, "A,B,C", ""},
    // Quoted fields, as spreadsheets and our own export write them.
    {"quoted comma, extended", "18,1,2,3,\"KERB,LEFT\",\"note, with comma\"", 1, ',', 1, 6, false,
     XyzLine::IdGiven, "18", 1, 2, 3, "KERB,LEFT", "note, with comma"},
    {"doubled quotes inside", "19,1,2,3,\"6\"\" PIPE\",\"say \"\"hi\"\"\"", 0, ',', 1, 6, false,
     XyzLine::IdGiven, "19", 1, 2, 3, "6\" PIPE", "say \"hi\""},
    {"every field quoted", "\"20\",\"1.5\",\"2.5\",\"3\",\"MH\"", 1, ',', 1, 5, false, XyzLine::IdGiven,
     "20", 1.5, 2.5, 3, "MH", ""},
    {"quoted empty keeps its place", "21,1,2,\"\",\"D,E\"", 1, ',', 1, 5, false, XyzLine::IdGiven, "21", 1, 2, N,
     "D,E", ""},
    {"quoted comma, standard", "22,1,2,3,\"KERB,LEFT\"", 3, ',', 1, 5, false, XyzLine::IdGiven, "22", 1, 2, 3,
     "KERB,LEFT", ""},
    {"quoted blank, blank delimiter", "23 1 2 3 \"CURB LEFT\" x", 1, ' ', 1, 6, false, XyzLine::IdGiven, "23", 1, 2,
     3, "CURB LEFT", "x"},
    {"quote inside an unquoted field is text", "24,1,2,3,6\" PIPE", 1, ',', 1, 5, false, XyzLine::IdGiven, "24", 1,
     2, 3, "6\" PIPE", ""},
    {"quote never closed", "25,1,2,3,\"KERB,LEFT", 1, ',', 1, 4, true, XyzLine::IdGiven, "25", 1, 2, 3, "", ""},
};

TEST(XyzLine, LinesOfEachLayoutAndDelimiter)
{
    for (const LineCase& c : kLines) {
        SCOPED_TRACE(c.name);
        // The accented ID row holds a two-byte UTF-8 character, so the line must be decoded as
        // UTF-8 to reach the reader as one letter.
        const XyzLine v = ReadXyzLine(QString::fromUtf8(c.line), c.layout, QChar(c.delimiter), c.order);
        EXPECT_EQ(v.fields, c.fields);
        EXPECT_EQ(v.bad, c.bad);
        EXPECT_EQ(v.idKind, c.idKind);
        EXPECT_EQ(v.id, QString::fromUtf8(c.id));
        EXPECT_DOUBLE_EQ(v.northing, c.northing);
        EXPECT_DOUBLE_EQ(v.easting, c.easting);
        EXPECT_DOUBLE_EQ(v.elevation, c.elevation);
        EXPECT_EQ(v.description, QString::fromUtf8(c.description));
        EXPECT_EQ(v.note, QString::fromUtf8(c.note));
    }
}

TEST(XyzLine, ANulByteMakesTheLineUnreadable)
{
    for (int layout = 0; layout < 4; ++layout) {
        // QString carries its own length, so the NUL does not end the text and the reader gets the
        // B behind it as well.
        const XyzLine v = ReadXyzLine(QStringLiteral("26,1,2,3,A") + QChar(0) + QStringLiteral("B"), layout, u',', 1);
        EXPECT_TRUE(v.bad) << layout;
    }
}

TEST(XyzLine, WgsColumnsOfTheExtendedLayouts)
{
    // The three empty grid fields must keep their places, or latitude would not be found in field
    // 7. Fields 7 to 9 are latitude, longitude and height, 10 to 12 the precisions.
    const XyzLine v = ReadXyzLine("20,,,,GPS,base,34.5,-117.25,512.125,0.01,0.02,0.03", 1, u',', 1);
    EXPECT_FALSE(v.HasGrid());
    ASSERT_TRUE(v.HasWgs());
    EXPECT_DOUBLE_EQ(v.latitude, 34.5);
    EXPECT_DOUBLE_EQ(v.longitude, -117.25);
    EXPECT_DOUBLE_EQ(v.height, 512.125);
    EXPECT_DOUBLE_EQ(v.precisionNorth, 0.01);
    EXPECT_DOUBLE_EQ(v.precisionEast, 0.02);
    EXPECT_DOUBLE_EQ(v.precisionVertical, 0.03);
    EXPECT_EQ(v.description, "GPS");
    EXPECT_EQ(v.note, "base");

    // A blank or word WGS84 field leaves that value out.
    const XyzLine partial = ReadXyzLine("21,1,2,3,,, ,x,4", 1, u',', 1);
    // Field 7 is a blank and field 8 a word, so only the height in field 9 is read, and a height
    // alone is no WGS84 position.
    EXPECT_FALSE(partial.HasWgs());
    EXPECT_DOUBLE_EQ(partial.latitude, N);
    EXPECT_DOUBLE_EQ(partial.longitude, N);
    EXPECT_DOUBLE_EQ(partial.height, 4);

    // The standard layouts never read WGS84 columns.
    const XyzLine standard = ReadXyzLine("22,1,2,3,D,N,34.5,-117,500", 3, u',', 1);
    EXPECT_FALSE(standard.HasWgs());
}

TEST(XyzLine, DescriptionsAreCutTo65Characters)
{
    // One word without blanks, so that nothing but the length limit can shorten it.
    const QString words = QString(70, u'w');
    const XyzLine v = ReadXyzLine("30 1 2 3 " + words, 3, u' ', 1);
    EXPECT_EQ(v.description, QString(65, u'w'));
}

TEST(XyzLine, NumberFields)
{
    double v = 0.0;
    EXPECT_TRUE(XyzFieldNumber(" 12.5 ", &v));
    EXPECT_DOUBLE_EQ(v, 12.5);
    // General parsers such as strtod accept 1e3, 1E-2, nan and inf; this one must not, or such
    // text would enter the import as a coordinate.
    for (const char* no : {"", "   ", "1e3", "1E-2", "abc", "1,5", ".", "--", "nan", "inf"})
        EXPECT_FALSE(XyzFieldNumber(QString::fromLatin1(no), &v)) << no;
}

} // namespace
