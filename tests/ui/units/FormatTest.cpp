/*
 * Checks the texts that CSurveyUtility makes from lengths, angles, areas and volumes, the
 * splitting into feet and inches or degrees, minutes and seconds behind such texts, and the
 * parsing of numbers. Tables pair a value, unit codes and decimals with the exact text expected. A
 * common thread is the order of work: a value is rounded first, then split and given its sign, so
 * that carries reach the larger parts and a zero shows no minus. Where GeoConvert can be run, a
 * few hundred angles are also compared with its output.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>
#include <limits>

#include "UnitsTestSupport.h"
#include "tools/QvConst.h"
#include "ui/units/CSurveyUtility.h"

namespace {

// Decodes the expected text as UTF-8, so that a degree sign or a superscript two compares as one
// character.
QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

TEST(Format, NoValueAndNonFiniteGiveEmptyText)
{
    CSurveyUtility u;
    const double inf = std::numeric_limits<double>::infinity();
    // Each value goes through the plain and the station or direction forms, so neither may format
    // a missing value as a number.
    for (double v : {NOVALUE, inf, -inf, std::nan("")}) {
        EXPECT_TRUE(u.FormatLength(v, 0, 1, 1, 3).isEmpty());
        EXPECT_TRUE(u.FormatLength(v, 1, 1, 1, 3).isEmpty());
        EXPECT_TRUE(u.FormatAngle(v, 0, 6, 8, 0).isEmpty());
        EXPECT_TRUE(u.FormatAngle(v, 1, 6, 6, 3).isEmpty());
        EXPECT_TRUE(u.FormatArea(v, 13, 13).isEmpty());
        EXPECT_TRUE(u.FormatVolume(v, 19, 19).isEmpty());
    }
}

struct LenCase
{
    double value;
    // With 1 the length is written as a station, in the form that stationFormat selects.
    int station;
    // A decimals of -1 asks for the default.
    int from, to, decimals;
    // Format 0 splits at 100 and format 1 at 1000: 1234.567 becomes 12+34.567 or 1+234.567. The
    // part after the plus is padded to two or three digits, as in 0+005. Format 2 writes a plain
    // length.
    int stationFormat;
    const char* expected;
};

TEST(Format, Lengths)
{
    // Feet and inches are rounded to whole sixteenths before splitting. For 5.999 feet, 0.999 * 12
    // = 11.988 inches, and 0.988 * 16 = 15.8 rounds to 16 sixteenths; that makes 12 inches, which
    // carries to 6'0".
    const LenCase cases[] = {
        {12.3456, 0, 1, 1, 3, 2, "12.346m"},
        {-0.0004, 0, 1, 1, 3, 2, "0.000m"}, // rounds to zero: no sign
        {-0.0006, 0, 1, 1, 3, 2, "-0.001m"},
        {12.3456, 0, 1, 1, 8, 2, "12.346m"}, // more than 6 decimals: 3
        {12.3456, 0, 1, 1, 6, 2, "12.345600m"},
        {1.0, 0, 1, 2, 3, 2, "3.281'"},
        {1.0, 0, 1, 4, 4, 2, "3.2808'"},
        {1.0, 0, 2, 1, -1, 2, "0.305m"}, // default decimals (3)
        {5.5, 0, 3, 1, 5, 2, "1.676m"},  // from feet-and-inches: 16, then 3
        {0.0123, 0, 1, 23, 1, 2, "12.3mm"},
        {0.0123, 0, 1, 24, 2, 2, "1.23cm"},
        {5.5, 0, 2, 3, -1, 2, "5'6\""},
        {5.53125, 0, 3, 3, -1, 2, "5'6 3/8\""},
        {5.999, 0, 3, 3, 2, 2, "6'0\""},   // sixteenth and 12-inch carries
        {-5.5, 0, 5, 5, -1, 2, "-5'6\""},
        {-0.001, 0, 3, 3, -1, 2, "0'0\""},
        {0.0859375, 0, 3, 3, -1, 2, "0'1 1/16\""}, // a 1/32 tie goes up
        {1.0, 0, 2, 25, -1, 2, "12\""},            // inches: whole inches and sixteenths
        {6.5, 0, 25, 25, -1, 2, "6 1/2\""},
        {5.0, 1, 1, 1, 3, 0, "0+05.000"},
        {-12.3456, 1, 1, 1, 2, 0, "-0+12.35"},
        {-0.0000005, 1, 1, 1, 3, 0, "0+00.000"},   // not negative (1e-6 threshold)
        {1234.567, 1, 1, 1, 3, 0, "12+34.567"},
        {12345.678, 1, 1, 1, 3, 0, "123+45.678"},
        {1234.567, 1, 1, 1, 3, 1, "1+234.567"},
        {5.0, 1, 1, 1, 0, 1, "0+005"},
        {1234.5678, 1, 3, 3, -1, 0, "12+34.57"},   // feet-and-inches stations: 2 decimals
        {12.3456, 1, 1, 1, 2, 2, "12.35m"},        // format 2: no plus sign
        {12.0, 0, 1, 99, 3, 2, ""},
        {1e12, 0, 1, 1, 3, 2, "1000000000000.000m"},
    };
    CSurveyUtility u;
    u.SetUnitLen(1);
    for (const LenCase& c : cases) {
        // The object is shared by all rows, so the format has to be set again for each one.
        u.SetStationFormat(c.stationFormat);
        EXPECT_EQ(u.FormatLength(c.value, c.station, c.from, c.to, c.decimals), u8(c.expected))
            << c.value << " station " << c.station << " " << c.from << "->" << c.to;
    }
}

TEST(Format, SplitFeetInches)
{
    struct C
    {
        double feet;
        // The sign is kept apart and the other parts are not negative. The fraction is reduced:
        // 5.53125 feet leave 6.375 inches, and 6/16 becomes 3/8.
        int sign, f, i, n, d;
    } cases[] = {
        {5.5, 1, 5, 6, 0, 16},      {5.53125, 1, 5, 6, 3, 8},  {5.999, 1, 6, 0, 0, 16},
        {-5.5, -1, 5, 6, 0, 16},    {0.0859375, 1, 0, 1, 1, 16}, {2.0 + 7.0 / 12.0 + 1.0 / 48.0, 1, 2, 7, 1, 4},
        {11.0 / 12.0 + 0.999 / 12.0, 1, 1, 0, 0, 16},
    };
    for (const C& c : cases) {
        int s, f, i, n, d;
        CSurveyUtility::SplitFeetInches(c.feet, &s, &f, &i, &n, &d);
        EXPECT_EQ(s, c.sign) << c.feet;
        EXPECT_EQ(f, c.f) << c.feet;
        EXPECT_EQ(i, c.i) << c.feet;
        EXPECT_EQ(n, c.n) << c.feet;
        // Without a fraction the denominator has no meaning, so it is not compared.
        if (c.n != 0) {
            EXPECT_EQ(d, c.d) << c.feet;
        }
    }
}

struct AngCase
{
    double value;
    // With 1 the value is a direction and is brought into 0 to 360: -90 gives 270.0°. With 0 it is
    // a plain angle and keeps its minus, as in -12.5°.
    int direction;
    int from, to, decimals;
    // Mode 2 writes directions as quadrant bearings and leaves plain angles alone.
    int directionMode;
    const char* expected;
};

TEST(Format, Angles)
{
    const double dms123015_5 = 12.0 + 30.0 / 60.0 + 15.5 / 3600.0;
    // Bearings count from the nearer end of the north-south line: 135 is 180 - 135 = 45 from
    // south, so S45°E. Exactly 90 is written from south and exactly 270 from north. Units 9 and 10
    // turn the sign into a letter, N or S and E or W. Unit 22 packs minutes and seconds behind the
    // point, so 12°30'15.5" is 12.30155.
    const AngCase cases[] = {
        {45.5, 0, 6, 6, 2, 0, "45.50°"},
        {359.99999, 1, 6, 6, 3, 0, "0.000°"},
        {-12.5, 0, 6, 6, 1, 0, "-12.5°"},
        {-90.0, 1, 6, 6, 1, 0, "270.0°"},
        {12.5125, 0, 6, 7, 2, 0, "12°30.75'"},
        {12.5125, 0, 6, 7, 0, 0, "12°31'"},
        {dms123015_5, 0, 6, 8, 1, 0, "12°30'15.5\""},
        {12.0 + 30.0 / 60.0 + 59.6 / 3600.0, 0, 6, 8, 0, 0, "12°31'00\""}, // carry, not 60"
        {359.0 + 59.0 / 60.0 + 59.96 / 3600.0, 0, 6, 8, 1, 0, "0°00'00.0\""},
        {-dms123015_5, 0, 6, 8, 1, 0, "-12°30'15.5\""},
        {45.0 + 30.0 / 60.0 + 15.0 / 3600.0, 0, 6, 9, -1, 0, "N45°30'15.00000\""},
        {-45.5, 0, 6, 9, 2, 0, "S45°30'00.00\""},
        {-73.25, 0, 6, 10, 0, 0, "W73°15'00\""},
        {120.0, 0, 6, 10, 1, 0, "E120°00'00.0\""},
        {180.0, 0, 6, 11, 4, 0, "3.1416rad"},
        {90.0, 0, 6, 12, 3, 0, "100.000gon"},
        {1.0, 0, 6, 26, 1, 0, "3600.0\""},
        {dms123015_5, 0, 6, 22, 1, 0, "12.30155"},
        {dms123015_5, 0, 6, 22, 0, 0, "12.3016"},
        {-dms123015_5, 0, 6, 22, 1, 0, "-12.30155"},
        {12.0, 0, 6, 99, 1, 0, ""},
        {100.0, 0, 12, 6, 1, 0, "90.0°"},
        // quadrant bearings
        {135.0, 1, 6, 6, 0, 2, "S45°E"},
        {90.0, 1, 6, 6, 0, 2, "S90°E"},
        {0.0, 1, 6, 6, 0, 2, "N0°E"},
        {200.0, 1, 6, 6, 0, 2, "S20°W"},
        {270.0, 1, 6, 6, 0, 2, "N90°W"},
        {-45.0, 1, 6, 6, 0, 2, "N45°W"},
        {245.0, 1, 6, 8, 0, 2, "S65°00'00\"W"},
        {150.0, 1, 12, 12, 1, 2, "S50.0gonE"},      // 150 gon = 135 degrees
        {135.0, 0, 6, 6, 0, 2, "135°"},             // not a direction: no quadrant
    };
    CSurveyUtility u;
    for (const AngCase& c : cases) {
        u.SetDirection(c.directionMode);
        EXPECT_EQ(u.FormatAngle(c.value, c.direction, c.from, c.to, c.decimals), u8(c.expected))
            << c.value << " " << c.from << "->" << c.to << " dec " << c.decimals;
    }
}

TEST(Format, AngleDefaultsAndJobUnit)
{
    CSurveyUtility u;
    // Unit 0 below resolves to this 8, and -1 decimals to the precision of 1 set next.
    u.SetUnitAng(8);
    u.SetPrecAng(1);
    EXPECT_EQ(u.FormatAngle(12.5, 0, 0, 0, -1), u8("12°30'00.0\""));
    // Prefix units default to 5 decimals whatever the job's setting.
    EXPECT_EQ(u.FormatAngle(12.5, 0, 0, 9, -1), u8("N12°30'00.00000\""));
}

TEST(Format, SplitDms)
{
    double s, d, m, sec;
    // 59.96 seconds round to 60.0 at one decimal; the carry runs through minutes and degrees to
    // 360, which wraps to 0.
    CSurveyUtility::SplitDms(359.0 + 59.0 / 60.0 + 59.96 / 3600.0, 1, &s, &d, &m, &sec);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(m, 0.0);
    EXPECT_EQ(sec, 0.0);
    // Negative decimals mean no rounding. The last part asked for keeps the fraction, so without a
    // seconds pointer the minutes are 30.75.
    CSurveyUtility::SplitDms(-12.5125, -1, &s, &d, &m);
    EXPECT_EQ(s, -1.0);
    EXPECT_EQ(d, 12.0);
    EXPECT_NEAR(m, 30.75, 1e-9);
    CSurveyUtility::SplitDms(12.25, 2, &s, &d);
    EXPECT_EQ(d, 12.25);
    // Rounding works on the last part asked for, here the degrees at three decimals.
    CSurveyUtility::SplitDms(12.999999, 3, &s, &d);
    EXPECT_EQ(d, 13.0);
    // Seconds never reach 60 for any value on a fine grid.
    for (int i = 0; i < 36000; ++i) {
        // Steps of 0.01 degree are 36 seconds. The extra term, up to 6e-7 degree or about 0.002
        // second, moves values slightly off whole seconds, where rounding to 0, 1 or 3 decimals
        // differs.
        const double a = i / 100.0 + 1e-7 * (i % 7);
        for (int dec : {0, 1, 3}) {
            CSurveyUtility::SplitDms(a, dec, &s, &d, &m, &sec);
            ASSERT_LT(sec, 60.0) << a;
            ASSERT_GE(sec, 0.0) << a;
            ASSERT_LT(m, 60.0) << a;
            ASSERT_LT(d, 360.0) << a;
        }
    }
}

// Degrees-minutes-seconds texts against GeoConvert (GeographicLib), which
// rounds and carries on its own: one run of many latitudes.
TEST(Format, DmsAgainstGeoConvert)
{
    if (!unitstest::runTool(QStringLiteral("GeoConvert"), {QStringLiteral("--version")}))
        GTEST_SKIP() << "GeoConvert (geographiclib-tools) is not installed";
    QList<double> values;
    for (int i = 0; i < 400; ++i)
        values << -89.9 + i * 0.4495123 + (i % 3) * 1.3888e-6;
    // Values close to a carry or to zero: 12.999988 is 12°59'59.957", which becomes 13° at 0 and 1
    // decimals but not at 2.
    values << 12.999988 << 45.0000001 << 0.0 << 59.99999999 << -0.0000139 << 89.99999;
    QByteArray input;
    // Each input line is a latitude and a longitude of 0; only the latitude is compared.
    for (double v : values)
        input += QByteArray::number(v, 'f', 12) + " 0\n";

    CSurveyUtility u;
    for (int secDecimals : {0, 1, 2, 3}) {
        // The tool's precision is one less than the number of decimals in the seconds, so whole
        // seconds need -1.
        const auto out = unitstest::runTool(QStringLiteral("GeoConvert"),
                                            {QStringLiteral("-d"), QStringLiteral("-p"),
                                             QString::number(secDecimals - 1)},
                                            input);
        ASSERT_TRUE(out);
        const QStringList lines = out->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Values and output lines are paired by index below, so a lost or extra line must end the
        // test.
        ASSERT_EQ(lines.size(), values.size());
        // GeoConvert: 40d30'15.50"N -> ours: N40°30'15.50"
        static const QRegularExpression re(QStringLiteral("^(\\d+)d(\\d+)'([\\d.]+)\"([NS])"));
        for (int k = 0; k < values.size(); ++k) {
            const auto m = re.match(lines[k].split(QLatin1Char(' ')).front());
            ASSERT_TRUE(m.hasMatch()) << lines[k].toStdString();
            // toInt drops leading zeros from the degrees, while minutes and seconds stay text and
            // keep their two digits.
            const QString expected = m.captured(4) + QString::number(m.captured(1).toInt()) +
                                     QString(QChar(0x00B0)) + m.captured(2) + QLatin1Char('\'') +
                                     m.captured(3) + QLatin1Char('"');
            // A value that rounds to zero carries no hemisphere in GeoConvert's sense.
            if (std::fabs(values[k]) < 1e-3)
                continue;
            // Values within a hair of a rounding tie: the last digit depends on
            // how each side carries its error; not a useful comparison.
            const long double sec = std::fabs(static_cast<long double>(values[k])) * 3600.0L;
            // Seconds within the minute, counted in units of the last digit shown. At one decimal
            // 15.25 seconds give 152.5; a fraction this close to one half is skipped.
            const long double scaled = (sec - std::floor(sec / 60.0L) * 60.0L) * std::pow(10.0L, secDecimals);
            if (std::fabs(scaled - std::floor(scaled) - 0.5L) < 1e-4L)
                continue;
            EXPECT_EQ(u.FormatAngle(values[k], 0, 6, 9, secDecimals), expected)
                << values[k] << " with " << secDecimals << " decimals";
            // The same parts without the prefix in unit 8 (decimals valid up to 3).
            QString plain = expected.mid(1);
            // Unit 8 shows a minus where unit 9 shows S. Values below 1e-3 degree, or 3.6 seconds,
            // were skipped above, so none left here rounds to zero and loses its sign.
            if (values[k] < 0)
                plain.prepend(QLatin1Char('-'));
            EXPECT_EQ(u.FormatAngle(values[k], 0, 6, 8, secDecimals), plain) << values[k];
        }
    }
}

TEST(Format, AreasAndVolumes)
{
    CSurveyUtility u;
    // Areas default to three decimals and volumes to one.
    EXPECT_EQ(u.FormatArea(1234.5678, 13, 13), u8("1234.568m²"));
    EXPECT_EQ(u.FormatArea(25000.0, 13, 14), u8("2.500ha"));
    EXPECT_EQ(u.FormatArea(4046.8564224, 13, 16), u8("1.000Acre"));
    EXPECT_EQ(u.FormatArea(1.0, 13, 15), u8("10.764SqFt"));
    // The two square feet differ by about 4 parts in a million, which three decimals do not show
    // here.
    EXPECT_EQ(u.FormatArea(1.0, 13, 17), u8("10.764SqFt"));
    EXPECT_EQ(u.FormatArea(1.0, 13, 99), u8(""));
    EXPECT_EQ(u.FormatArea(12.0, 0, 0), u8("12.000m²"));
    EXPECT_EQ(u.FormatVolume(12.34, 19, 19), u8("12.3 m³"));
    EXPECT_EQ(u.FormatVolume(1.0, 19, 20), u8("35.3 CubeFt(Intl)"));
    EXPECT_EQ(u.FormatVolume(1.0, 19, 21), u8("35.3 CubeFt(US)"));
    EXPECT_EQ(u.FormatVolume(1.0, 19, 5), u8(""));
    // This changes what code 0 means for input and output alike, so 100 stays 100 and only the
    // unit text differs.
    u.SetUnitVolume(20);
    EXPECT_EQ(u.FormatVolume(100.0, 0, 0), u8("100.0 CubeFt(Intl)"));
}

TEST(Format, ParseNumber)
{
    CSurveyUtility u;
    struct C
    {
        const char* text;
        double value;
        bool ok;
    } cases[] = {
        {"12.5m", 12.5, true}, {"  -3.25", -3.25, true}, {"+7", 7.0, true}, {"abc", 0.0, false},
        {"", 0.0, false},      {"-", 0.0, false},        {"1-2", 1.0, true}, {".5", 0.5, true},
        {"12.5.6", 12.5, true},
    };
    for (const C& c : cases) {
        // Starts as the opposite of the expected flag, so the check fails if ParseNumber does not
        // set it.
        bool ok = !c.ok;
        // Parsing takes the longest leading number and ignores the rest: "1-2" gives 1 and
        // "12.5.6" gives 12.5. A text without one gives 0 and a false flag.
        EXPECT_EQ(u.ParseNumber(QString::fromLatin1(c.text), &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    // A long run of digits is read whole, not cut at some buffer size.
    const QString longNumber = QString(200, QLatin1Char('1'));
    // Dividing by the expected size turns the check into a relative one; an absolute 1e-12 would
    // mean nothing near 1e199.
    EXPECT_NEAR(u.ParseNumber(longNumber) / 1.1111111111111111e199, 1.0, 1e-12);
}

TEST(Format, ResetAndCopySettings)
{
    CSurveyUtility a, b;
    // The second argument selects one of two separately kept length units. These settings differ
    // from the values expected after ResetUnits, so both the copy and the reset are visible.
    a.SetUnitLen(1, 0);
    a.SetUnitLen(2, 1);
    a.SetStationFormat(0);
    a.SetUnitArea(16);
    b.CopySettings(a);
    EXPECT_EQ(b.GetUnitLen(0), 1);
    EXPECT_EQ(b.GetUnitLen(1), 2);
    EXPECT_EQ(b.GetStationFormat(), 0);
    EXPECT_EQ(b.GetUnitArea(), 16);
    b.ResetUnits();
    EXPECT_EQ(b.GetUnitLen(0), 5);
    EXPECT_EQ(b.GetStationFormat(), 2);
    EXPECT_EQ(b.GetUnitArea(), 13);
}

} // namespace

// A value a hair below zero is shown as the rounded value it is: no minus
// before a text of zeros, in every angle form and for lengths.
TEST(Format, TinyNegativesRoundBeforeTheSign)
{
    struct Case
    {
        double value;
        int to, decimals;
        const char* expected;
    };
    // The boundary is half of the last digit shown: at whole seconds -0.4 second becomes an
    // unsigned zero, while -0.6 rounds to one second and keeps its minus.
    const Case cases[] = {
        {-1e-9, UA_Dms, 0, "0°00'00\""},
        {-0.4 / 3600.0, UA_Dms, 0, "0°00'00\""},
        {-0.6 / 3600.0, UA_Dms, 0, "-0°00'01\""},
        {-0.04 / 3600.0, UA_Dms, 1, "0°00'00.0\""},
        {-1e-9, UA_DegDecMin, 2, "0°00.00'"},
        {-1e-9, UA_DecDeg, 4, "0.0000°"},
        {-0.00006, UA_DecDeg, 4, "-0.0001°"},
        {-1e-9, UA_PackedDms, 0, "0.0000"},
        {-1e-9, UA_Gon, 4, "0.0000gon"},
        {-1e-9, UA_Radian, 4, "0.0000rad"},
        {-1e-9, UA_ArcSecond, 1, "0.0\""},
    };
    CSurveyUtility u;
    for (const Case& c : cases)
        EXPECT_EQ(u.FormatAngle(c.value, 0, UA_DecDeg, c.to, c.decimals), u8(c.expected)) << c.value << " " << c.to;
    EXPECT_EQ(u.FormatLength(-0.0004, 0, UL_Metre, UL_Metre, 3), u8("0.000m"));
    EXPECT_EQ(u.FormatLength(-0.0006, 0, UL_Metre, UL_Metre, 3), u8("-0.001m"));
}
