/*
 * Checks the unit conversions, angle normalisation and rounding of CSurveyUtility, which takes
 * units as integer codes. Lengths and angles are compared with values worked out from definitions;
 * areas, volumes, temperatures and pressures with the answers of the GNU units program, and those
 * tests are skipped when it can't be run. Code 0 stands for the unit set on the object, so a test
 * using it depends on the setter or default before it. The last test makes sure that NOVALUE
 * passes through conversions unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "UnitsTestSupport.h"
#include "tools/QvConst.h"
#include "ui/units/CSurveyUtility.h"

namespace {

constexpr double kUsFoot = 1200.0 / 3937.0; // metres, by definition
constexpr double kIntlFoot = 0.3048;

// Relative error of a against the reference b. The floor of 1e-300 avoids a division by zero when
// b is 0: an exact 0 still gives 0, and a real error becomes huge.
double rel(double a, double b)
{
    return std::fabs(a - b) / std::max(1e-300, std::fabs(b));
}

TEST(Convert, LengthsAgainstFootDefinitions)
{
    CSurveyUtility u;
    // Gives code 0 its meaning in the last row: 2.0 from 0 to 2 is read as metres and becomes 2 /
    // 0.3048.
    u.SetUnitLen(1);
    struct C
    {
        double value;
        // Codes 2 and 3 share the international foot and 4 and 5 the US foot. 25 is an inch of a
        // twelfth of the US foot.
        int from, to;
        double expected;
        // A tolerance of 0.0 asks for the exact value, as the loop compares with "less or equal".
        double tol; // relative
    } cases[] = {
        {1.0, 2, 1, kIntlFoot, 1e-15},
        {1.0, 3, 1, kIntlFoot, 1e-15},
        {100.0, 4, 1, 100.0 * kUsFoot, 1e-15},
        {100.0, 5, 1, 100.0 * kUsFoot, 1e-15},
        {1.0, 1, 2, 1.0 / kIntlFoot, 1e-15},
        {1.0, 1, 4, 1.0 / kUsFoot, 1e-15},
        {1000.0, 2, 4, 1000.0 * kIntlFoot / kUsFoot, 1e-14}, // the 2 ppm between the feet
        {1.0, 1, 23, 1000.0, 1e-15},
        {1.0, 1, 24, 100.0, 1e-15},
        {12.0, 25, 1, kUsFoot, 1e-7},  // the inch factor is a rounded constant
        {1.0, 1, 25, 12.0 / kUsFoot, 1e-7},
        {5.0, 1, 1, 5.0, 0.0},
        {5.0, 77, 1, 5.0, 0.0},          // unknown codes pass unchanged
        {2.0, 0, 2, 2.0 / kIntlFoot, 1e-15}, // 0: the job's unit (metres here)
    };
    for (const C& c : cases)
        EXPECT_LE(rel(u.ConvertDistance(c.value, c.from, c.to), c.expected), c.tol)
            << c.value << " " << c.from << "->" << c.to;

    // The exact constants of the table.
    EXPECT_EQ(u.ConvertDistance(1.0, 4, 1), 0.3048006096012192);
    // The tolerance in the loop lets a difference in the last bit pass; these exact comparisons do
    // not.
    EXPECT_EQ(u.ConvertDistance(1.0, 1, 4), 3.2808333333333337);
    EXPECT_EQ(u.ConvertDistance(1.0, 1, 2), 3.280839895013123);
}

TEST(Convert, AnglesAndNormalisation)
{
    CSurveyUtility u;
    u.SetUnitAng(8);
    EXPECT_NEAR(u.ConvertAngle(180.0, 6, 11), M_PI, 1e-13);
    EXPECT_NEAR(u.ConvertAngle(M_PI, 11, 6), 180.0, 1e-11);
    EXPECT_NEAR(u.ConvertAngle(90.0, 6, 12), 100.0, 1e-12);
    EXPECT_NEAR(u.ConvertAngle(100.0, 12, 6), 90.0, 1e-12);
    EXPECT_NEAR(u.ConvertAngle(1.0, 6, 26), 3600.0, 1e-9);
    EXPECT_NEAR(u.ConvertAngle(36.0, 26, 6), 0.01, 1e-15);
    // These codes differ in how text is laid out, but ConvertAngle takes their values as decimal
    // degrees, so nothing may change, not even by rounding.
    for (int degUnit : {6, 7, 8, 9, 10, 22})
        EXPECT_EQ(u.ConvertAngle(12.5, degUnit, 6), 12.5);
    EXPECT_EQ(u.ConvertAngle(12.5, 0, 0), 12.5);

    struct N
    {
        double v;
        int unit;
        // norm lies from 0 up to but not including a full turn, signedNorm above minus a half turn
        // up to and including plus a half turn. So 180 stays 180, while 180.0001 becomes
        // -179.9999. For -1e-20, adding 360 would round to 360 itself, which is outside the range;
        // 0 is expected.
        double norm, signedNorm;
    } cases[] = {
        {370.0, 6, 10.0, 10.0},       {-10.0, 8, 350.0, -10.0},    {180.0, 6, 180.0, 180.0},
        {180.0001, 6, 180.0001, -179.9999}, {720.0, 6, 0.0, 0.0},  {450.0, 12, 50.0, 50.0},
        {-100.0, 12, 300.0, -100.0},  {7.0, 11, 7.0 - 6.2831853071796, 7.0 - 6.2831853071796},
        {1e300, 6, std::fmod(1e300, 360.0), std::fmod(1e300, 360.0) > 180 ? std::fmod(1e300, 360.0) - 360 : std::fmod(1e300, 360.0)},
        {-1e-20, 6, 0.0, 0.0},        {500.0, 22, 500.0, 500.0},  // packed DMS is not normalised
    };
    for (const N& c : cases) {
        EXPECT_NEAR(CSurveyUtility::NormalizeAngle(c.v, c.unit), c.norm, 1e-9) << c.v;
        EXPECT_NEAR(CSurveyUtility::NormalizeAngleSigned(c.v, c.unit), c.signedNorm, 1e-9) << c.v;
    }
    // Non-finite input is refused rather than looping or passing NaN on.
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {inf, -inf, std::nan(""), NOVALUE}) {
        EXPECT_EQ(CSurveyUtility::NormalizeAngle(bad, 6), NOVALUE);
        EXPECT_EQ(CSurveyUtility::NormalizeAngleSigned(bad, 12), NOVALUE);
    }
    // At 1e308 subtracting one turn does not change the number, so repeated subtraction would
    // never end.
    for (double big : {1e15, -1e15, 1e308, -3.5e200})
        for (int unit : {6, 11, 12}) {
            const double r = CSurveyUtility::NormalizeAngle(big, unit);
            EXPECT_GE(r, 0.0);
            EXPECT_LT(r, unit == 6 ? 360.0 : unit == 12 ? 400.0 : 6.2831853071796);
        }
}

TEST(Convert, AzimuthOriginAndRounding)
{
    CSurveyUtility u;
    EXPECT_EQ(u.ApplyAzimuthOrigin(30.0), 30.0);
    u.SetDirection(1);
    EXPECT_EQ(u.ApplyAzimuthOrigin(30.0), 210.0);
    // The half turn is added and the sum wrapped: 200 + 180 = 380, which gives 20.
    EXPECT_EQ(u.ApplyAzimuthOrigin(200.0), 20.0);
    u.SetDirection(2);
    EXPECT_EQ(u.ApplyAzimuthOrigin(30.0), 30.0);

    EXPECT_EQ(CSurveyUtility::RoundToDecimals(2.5, 0), 3.0);
    // Ties go towards plus infinity, not away from zero: 2.5 gives 3 but -2.5 gives -2.
    EXPECT_EQ(CSurveyUtility::RoundToDecimals(-2.5, 0), -2.0);
    EXPECT_NEAR(CSurveyUtility::RoundToDecimals(1.23456, 3), 1.235, 1e-15);
    EXPECT_EQ(CSurveyUtility::FormatNumber(1.23456, 2), QStringLiteral("1.23"));
    EXPECT_EQ(CSurveyUtility::FormatNumber(-3.0, 0), QStringLiteral("-3"));
}

// One conversion stated twice: as value and codes for CSurveyUtility, and as expressions for GNU
// units. unitsFrom repeats the number, so a change to value needs the same change there.
struct ToolCase
{
    double value;
    int from, to;
    const char* unitsFrom; // GNU units expression of the input
    const char* unitsTo;
    double tol;
};

// Areas and volumes, checked against GNU units.
TEST(Convert, AreasAndVolumesAgainstGnuUnits)
{
    if (!unitstest::gnuUnits("1 m", "m"))
        GTEST_SKIP() << "GNU units is not installed";
    CSurveyUtility u;
    // Code 16 is the acre of 43560 international square feet and 18 that of 43560 US survey square
    // feet. They differ by about 4 parts in a million, far above the tolerance, so a mix-up fails.
    const ToolCase areas[] = {
        {2.5, 14, 13, "2.5 hectare", "m^2", 1e-14},
        {1000.0, 13, 15, "1000 m^2", "ft^2", 1e-13},
        {2.0, 16, 13, "2 acre", "m^2", 1e-13},
        {5000.0, 13, 17, "5000 m^2", "surveyfoot^2", 1e-13},
        {3.0, 18, 13, "3*43560 surveyfoot^2", "m^2", 1e-13},
        {12.0, 14, 16, "12 hectare", "acre", 1e-13},
        {700.0, 15, 17, "700 ft^2", "surveyfoot^2", 1e-13},
        {-1500.0, 13, 15, "(-1500) m^2", "ft^2", 1e-13}, // signed areas
        {-2.0, 16, 14, "(-2) acre", "hectare", 1e-13},
    };
    for (const ToolCase& c : areas) {
        const auto ref = unitstest::gnuUnits(QString::fromLatin1(c.unitsFrom), QString::fromLatin1(c.unitsTo));
        // Must stay an ASSERT: ref is dereferenced below.
        ASSERT_TRUE(ref) << c.unitsFrom;
        const double got = u.ConvertArea(c.value, c.from, c.to);
        EXPECT_FALSE(std::isnan(got)) << c.unitsFrom;
        EXPECT_LE(rel(got, *ref), c.tol) << c.unitsFrom << " -> " << c.unitsTo << " got " << got;
    }
    const ToolCase volumes[] = {
        {10.0, 19, 20, "10 m^3", "ft^3", 1e-13},
        {10.0, 20, 19, "10 ft^3", "m^3", 1e-13},
        {7.0, 21, 19, "7 surveyfoot^3", "m^3", 1e-13},
        {7.0, 19, 21, "7 m^3", "surveyfoot^3", 1e-13},
        {-250.0, 19, 20, "(-250) m^3", "ft^3", 1e-13},
    };
    for (const ToolCase& c : volumes) {
        const auto ref = unitstest::gnuUnits(QString::fromLatin1(c.unitsFrom), QString::fromLatin1(c.unitsTo));
        ASSERT_TRUE(ref) << c.unitsFrom;
        EXPECT_LE(rel(u.ConvertVolume(c.value, c.from, c.to), *ref), c.tol) << c.unitsFrom;
    }
}

TEST(Convert, NegativeAreasKeepTheirSign)
{
    CSurveyUtility u;
    // A conversion that went through the square root of the area would give NaN for negative
    // input, so each pair of codes is tried with both signs.
    for (int from : {13, 14, 15, 16, 17, 18})
        for (int to : {13, 14, 15, 16, 17, 18}) {
            const double pos = u.ConvertArea(1234.5, from, to);
            const double neg = u.ConvertArea(-1234.5, from, to);
            EXPECT_FALSE(std::isnan(neg)) << from << "->" << to;
            EXPECT_DOUBLE_EQ(neg, -pos) << from << "->" << to;
        }
    EXPECT_DOUBLE_EQ(u.ConvertVolume(-8.0, 20, 21), -u.ConvertVolume(8.0, 20, 21));
    // The text form of a negative area is a number, not "nan".
    EXPECT_EQ(u.FormatArea(-1.0, 16, 15), QStringLiteral("-43560.000SqFt"));
}

TEST(Convert, TemperatureAndPressureAgainstGnuUnits)
{
    if (!unitstest::gnuUnits("1 m", "m"))
        GTEST_SKIP() << "GNU units is not installed";
    // Codes are 0 for Celsius, 1 for Fahrenheit and 2 for Kelvin. The scales have different zero
    // points, hence the tempF(...) function forms instead of a plain factor.
    const ToolCase temps[] = {
        {100.0, 1, 0, "tempF(100)", "tempC", 1e-14},
        {20.0, 0, 1, "tempC(20)", "tempF", 1e-14},
        {300.0, 2, 0, "tempK(300)", "tempC", 1e-14},
        {-40.0, 1, 2, "tempF(-40)", "tempK", 1e-14},
        {15.0, 0, 2, "tempC(15)", "tempK", 1e-14},
    };
    for (const ToolCase& c : temps) {
        const auto ref = unitstest::gnuUnits(QString::fromLatin1(c.unitsFrom), QString::fromLatin1(c.unitsTo));
        ASSERT_TRUE(ref) << c.unitsFrom;
        // An absolute difference, because a relative one loses its meaning for temperatures near
        // zero.
        EXPECT_NEAR(CSurveyUtility::ConvertTemperature(c.value, c.from, c.to), *ref, 1e-9) << c.unitsFrom;
    }
    // The program's mercury constants are rounded; a few parts in ten million.
    const ToolCase pressures[] = {
        {1013.25, 0, 1, "1013.25 hPa", "mmHg", 5e-7},
        {760.0, 1, 3, "760 mmHg", "atm", 5e-7},
        {30.0, 2, 0, "30 inHg", "hPa", 5e-7},
        {2.0, 3, 2, "2 atm", "inHg", 5e-7},
        {1000.0, 0, 3, "1000 hPa", "atm", 1e-14},
    };
    for (const ToolCase& c : pressures) {
        const auto ref = unitstest::gnuUnits(QString::fromLatin1(c.unitsFrom), QString::fromLatin1(c.unitsTo));
        ASSERT_TRUE(ref) << c.unitsFrom;
        EXPECT_LE(rel(CSurveyUtility::ConvertPressure(c.value, c.from, c.to), *ref), c.tol) << c.unitsFrom;
    }
}

} // namespace

namespace {

TEST(Convert, MissingValuesStayMissing)
{
    CSurveyUtility u;
    EXPECT_EQ(u.ConvertDistance(NOVALUE, 1, 2), NOVALUE);
    EXPECT_EQ(u.ConvertDistance(NOVALUE, 4, 23), NOVALUE);
    EXPECT_EQ(u.ConvertAngle(NOVALUE, 6, 12), NOVALUE);
    EXPECT_EQ(u.ConvertArea(NOVALUE, 16, 13), NOVALUE);
    EXPECT_EQ(u.ConvertVolume(NOVALUE, 19, 20), NOVALUE);
    EXPECT_EQ(CSurveyUtility::ConvertTemperature(NOVALUE, 0, 1), NOVALUE);
    EXPECT_EQ(CSurveyUtility::ConvertPressure(NOVALUE, 0, 2), NOVALUE);
    // With direction 1 a half turn would be added, so this checks that NOVALUE is caught before
    // the sum.
    u.SetDirection(1);
    EXPECT_EQ(u.ApplyAzimuthOrigin(NOVALUE), NOVALUE);
    // So a converted missing height still formats as empty text.
    EXPECT_TRUE(u.FormatLength(u.ConvertDistance(NOVALUE, 1, 2), 0, 2, 2, 3).isEmpty());
}

} // namespace
