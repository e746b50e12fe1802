/*
 * Feeds typed distance and direction texts to CSurveyUtility and compares values, error texts and
 * messages with expected results. The fixture supplies three named points and a starting job, and
 * tables then vary the job's units, the direction mode and whether operators are allowed. An input
 * unit of 0 means the job's own unit, so the setters must run before each Recall call. Later tests
 * drive CParseEngine directly, for overlong input and for the quick road of plain numbers, and the
 * last one compares degree entries with an external tool.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UnitsTestSupport.h"
#include "ui/units/CParseEngine.h"
#include "ui/units/CSurveyUtility.h"

namespace {

constexpr double kIntlFoot = 0.3048;
constexpr double kUsFoot = 0.3048006096012192;
// A rounded value: kUsFoot / 12 is about 8e-10 larger. With that, the expected 6 inches would move
// by 4.8e-9, more than the 1e-9 allowed below, so it can't be derived from kUsFoot.
constexpr double kUsInch = 0.02540005;

// A job with points 101 (0, 0), 102 (N 30, E 40) and 103 (N 30, E 0).
class TypedEntry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        points.add(QStringLiteral("101"), 0.0, 0.0);
        points.add(QStringLiteral("102"), 30.0, 40.0);
        points.add(QStringLiteral("103"), 30.0, 0.0);
        units.SetPointFinder(&points);
        units.SetMessageHook([this](const UnitsMessage& m) { messages.push_back(m); });
        // The starting job: metres, degrees packed as DDD.MMSS, and azimuths from north. Tests may
        // change these freely, because the fixture is built anew for each one.
        units.SetUnitLen(1);
        units.SetUnitAng(8);
        units.SetDirection(0);
    }

    unitstest::FakePoints points;
    CSurveyUtility units;
    std::vector<UnitsMessage> messages;
};

// jobUnit is set on the service before the entry is read, and operators is the flag that allows
// arithmetic in the entry. The rejected cases leave expected unused, since a failure must return
// 0.
struct DistCase
{
    const char* text;
    int jobUnit;
    int operators;
    double expected;
};

TEST_F(TypedEntry, AcceptedDistances)
{
    // With operators off, a plus marks a station: 12+34.5 is 12 * 100 + 34.5 = 1234.5. A leading
    // minus covers the whole value, so -1+23 is -(100 + 23) = -123. With operators on, the same
    // 12+34.5 is a sum, 46.5.
    const DistCase cases[] = {
        {"12.5", 1, 1, 12.5},
        {"12.5ft", 1, 1, 12.5 * kIntlFoot},
        {"12.5usft", 1, 1, 12.5 * kUsFoot},
        {"12.5ftus", 1, 1, 12.5 * kUsFoot},
        {"125mm", 1, 1, 0.125},
        {"12.5cm", 1, 1, 0.125},
        {"2m", 1, 1, 2.0},
        {"3/8in", 1, 1, 0.375 * kUsInch},
        {"6\"", 1, 1, 6 * kUsInch},
        {"5'6", 1, 1, 5.5 * kIntlFoot},         // feet marks in a metre job: international feet
        {"5 6", 1, 1, 5.5 * kIntlFoot},
        {"-5.5", 1, 1, -5.5},
        {"5-3", 1, 1, 2.0},
        {"12+34.5", 1, 1, 46.5},
        {"12 + 3", 1, 1, 15.0},                  // blanks around an operator are not feet marks
        {"+5", 1, 1, 5.0},
        {"2*3", 1, 1, 6.0},
        {"6/4", 1, 1, 1.5},
        {"1/2", 2, 1, 0.5},                      // with operators: a division
        {"101..102", 1, 1, 50.0},
        {"101..102..103", 1, 1, 90.0},
        {"101..102+10", 1, 1, 60.0},
        {"10+101..102", 1, 1, 60.0},
        {"101..102-101..103", 1, 1, 20.0},
        {"101..102..103/2", 1, 1, 45.0},
        {"5'6 1/2\"", 2, 1, 5.0 + 6.5 / 12.0},
        {"5 6", 2, 1, 5.5},
        {"5 6 1/2", 2, 1, 5.0 + 6.5 / 12.0},
        {"5 1/2", 2, 1, 5.0 + 0.5 / 12.0},
        {"3/8in", 2, 1, 0.375 * kUsInch / kIntlFoot},
        {"1m", 2, 1, 1.0 / kIntlFoot},
        {"12.5", 5, 1, 12.5},                    // feet-and-inch job: a plain number is feet
        {"12+34.5", 1, 0, 1234.5},               // station notation
        {"1+234.5", 1, 0, 1234.5},
        {"1234.5", 1, 0, 1234.5},
        {"-1+23", 1, 0, -123.0},
        {"12+34.5ft", 1, 0, 1234.5 * kIntlFoot},
    };
    for (const DistCase& c : cases) {
        units.SetUnitLen(c.jobUnit);
        // The stale text and the false flag make sure that a success really empties the one and
        // sets the other.
        QString err = QStringLiteral("stale");
        bool ok = false;
        const double v = units.RecallDistance(QString::fromUtf8(c.text), 0, 0, 1, &err, 1, c.operators, &ok);
        EXPECT_TRUE(ok) << c.text << ": " << err.toStdString();
        EXPECT_NEAR(v, c.expected, 1e-9 * std::max(1.0, std::fabs(c.expected))) << c.text;
        EXPECT_TRUE(err.isEmpty()) << c.text;
    }
    EXPECT_TRUE(messages.empty());
}

// A refusal has a fixed shape: ok is false, the value is 0, the error text quotes the entry, and
// exactly one message names the distance help page.
TEST_F(TypedEntry, RejectedDistances)
{
    const DistCase cases[] = {
        {"-5-3", 1, 1, 0},     // ambiguous: never -53
        {"-5-3", 1, 0, 0},
        {"+5+3", 1, 1, 0},     // never 53
        {"1.2.3", 1, 1, 0},
        {"abc", 1, 1, 0},
        {"12.5xyz", 1, 1, 0},
        {"5m3", 1, 1, 0},      // a unit mark inside the number
        {"12 5m", 1, 1, 0},    // two numbers in metres
        {"1/2", 2, 0, 0},      // without operators a lone fraction is not 1'2"
        {"5 6 1 2", 2, 1, 0},  // four numbers need the fraction's slash
        {"5/0", 1, 1, 0},      // division by zero
        {"5 1/0", 2, 1, 0},
        {"1+2+3", 1, 1, 0},
        {"5*-2", 1, 1, 0},
        {"1.5/2in", 1, 0, 0},  // point and slash together
        {"-", 1, 1, 0},
        {".", 1, 1, 0},
        {"1e5", 1, 1, 0},
        {"101..999", 1, 1, 0}, // no point 999
        {"101..102", 1, 1, 0}, // (checked below with point-to-point off)
        {"1+2", 1, 0, 0},      // station: one digit after the plus is not 1+02
        {"12++3", 1, 0, 0},
        {"12+", 1, 0, 0},
        {"1.5+23", 1, 0, 0},
        {"1..2..3..4", 1, 1, 0},
        {"m", 1, 1, 0},
    };
    for (const DistCase& c : cases) {
        units.SetUnitLen(c.jobUnit);
        // 101..102 is a valid entry, refused here only because point-to-point is turned off for
        // it. The other cases keep it on, so 101..999 fails on the missing point.
        const bool p2p = QByteArray(c.text) != "101..102";
        QString err;
        bool ok = true;
        messages.clear();
        const double v = units.RecallDistance(QString::fromUtf8(c.text), 0, 0, 1, &err, p2p ? 1 : 0,
                                              c.operators, &ok);
        EXPECT_FALSE(ok) << c.text << " read as " << v;
        EXPECT_EQ(v, 0.0) << c.text;
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.text))) << c.text << ": " << err.toStdString();
        ASSERT_EQ(messages.size(), 1u) << c.text;
        EXPECT_EQ(messages[0].helpPage, QStringLiteral("Distance_Recall.htm"));
        EXPECT_EQ(messages[0].soundKind, 4);
        EXPECT_FALSE(messages[0].title.isEmpty());
    }
}

// An empty entry is the exception to the one-message rule: the message flag is 1, yet only the
// error text is filled. Callers need ok to tell this 0 from a typed zero.
TEST_F(TypedEntry, EmptyEntryFailsQuietly)
{
    QString err;
    bool ok = true;
    EXPECT_EQ(units.RecallDistance(QString(), 0, 0, 1, &err, 1, 1, &ok), 0.0);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(units.RecallDirection(QString(), 0, 0, 1, nullptr, 1, 1, 0, &ok), 0.0);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(messages.empty());
}

// In the second call the 50 feet between the points become 15.24 m and the typed 1 adds 0.3048,
// giving 15.5448 m.
TEST_F(TypedEntry, PointDistancesFollowTheOutputUnit)
{
    // Points are held in the job's unit (feet here); asking for metres converts.
    units.SetUnitLen(2);
    bool ok = false;
    EXPECT_NEAR(units.RecallDistance(QStringLiteral("101..102"), 0, 1, 0, nullptr, 1, 1, &ok),
                50.0 * kIntlFoot, 1e-12);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(units.RecallDistance(QStringLiteral("101..102+1"), 0, 1, 0, nullptr, 1, 1, &ok),
                50.0 * kIntlFoot + 1.0 * kIntlFoot, 1e-12); // the typed 1 is in the input unit
    EXPECT_NEAR(units.RecallDistance(QStringLiteral("101..102"), 0, 0, 0, nullptr, 1, 1, &ok), 50.0, 1e-12);
}

// directionMode goes to SetDirection: 0 counts from north, 1 from south, and 2 reads plain digits
// as a quadrant followed by an angle.
struct DirCase
{
    const char* text;
    int jobUnit;
    int directionMode;
    int operators;
    double expected;
};

// Output unit 0 gives decimal degrees here and does not follow the job, so 100 in a gon job comes
// back as 90. In packed form 12.3045 is 12 + 30/60 + 45/3600 = 12.5125, and .3 is filled up to 30
// minutes, giving 0.5.
TEST_F(TypedEntry, AcceptedDirections)
{
    // East comes first in atan2, so the angle, about 53.13, runs clockwise from north.
    const double az102 = std::atan2(40.0, 30.0) * 180.0 / M_PI;
    // Three points give the angle turned at the middle one: seen from 102, 103 lies at 270 and 101
    // at 233.13, so the result is 36.87. In mode 2 the first digit is the quadrant: 245.3015 is
    // 180 - 45.504167 = 134.495833, and 412.3045 is 360 - 12.5125 = 347.4875. A letter form such
    // as n45e keeps its meaning in that mode.
    const DirCase cases[] = {
        {"12.3045", 8, 0, 1, 12.5125},
        {"12.30455", 8, 0, 1, 12.0 + 30.0 / 60.0 + 45.5 / 3600.0},
        {"12 30 15", 8, 0, 1, 12.0 + 30.0 / 60.0 + 15.0 / 3600.0},
        {"12°30'15\"", 8, 0, 1, 12.0 + 30.0 / 60.0 + 15.0 / 3600.0},
        {"12^30'15", 8, 0, 1, 12.0 + 30.0 / 60.0 + 15.0 / 3600.0},
        {"12-30-15", 8, 0, 1, 12.0 + 30.0 / 60.0 + 15.0 / 3600.0},
        {"-12 30 15", 8, 0, 1, -(12.0 + 30.0 / 60.0 + 15.0 / 3600.0)},
        {"-0 30", 8, 0, 1, -0.5},
        {".3", 8, 0, 1, 0.5},
        {"n45e", 8, 0, 1, 45.0},
        {"S45W", 8, 0, 1, 225.0},
        {"s45e", 8, 0, 1, 135.0},
        {"n45w", 8, 0, 1, 315.0},
        {"N 45.3015 W", 8, 0, 1, 360.0 - 45.50416666666667},
        {"n", 8, 0, 1, 0.0},
        {"w", 8, 0, 1, 270.0},
        {"100g", 8, 0, 1, 90.0},
        {"100gon", 8, 0, 1, 90.0},
        {"1.5r", 8, 0, 1, 1.5 * 57.2957795130822},
        {"12.5d", 8, 0, 1, 12.5},
        {"12 30dm", 8, 0, 1, 12.5},
        {"12.3045dms", 6, 0, 1, 12.5125},
        {"12.5_°", 8, 0, 1, 12.5},
        {"12.3045", 6, 0, 1, 12.3045},           // decimal-degree job: no packing
        {"12.3045", 7, 0, 1, 12.0 + 30.45 / 60.0},
        {"100", 12, 0, 1, 90.0},                 // gon job
        {"-5-3", 8, 0, 0, -(5.0 + 3.0 / 60.0)},  // without operators the dashes separate
        {"101..102", 8, 0, 1, az102},
        {"101..102..103", 8, 0, 1, 270.0 - (180.0 + az102)},
        {"101..102+10", 8, 0, 1, az102 + 10.0},
        {"101..102", 8, 1, 1, az102 + 180.0},    // azimuths from south
        {"245.3015", 8, 2, 1, 180.0 - 45.50416666666667},
        {"n45e", 8, 2, 1, 45.0},
        {"s45w", 8, 2, 1, 225.0},
        {"412.3045", 8, 2, 1, 360.0 - 12.5125},
        {"101..102", 8, 2, 1, az102},            // point entries are never quadrant digits
    };
    for (const DirCase& c : cases) {
        units.SetUnitAng(c.jobUnit);
        units.SetDirection(c.directionMode);
        QString err = QStringLiteral("untouched");
        bool ok = false;
        const double v = units.RecallDirection(QString::fromUtf8(c.text), 0, 0, 1, &err, 1, c.operators, 0, &ok);
        EXPECT_TRUE(ok) << c.text;
        EXPECT_NEAR(v, c.expected, 1e-9) << c.text;
        EXPECT_EQ(err, QStringLiteral("untouched")) << c.text;
    }
    EXPECT_TRUE(messages.empty());
}

// In mode 2, 545.3 and 90 fail because 5 and 9 are not quadrants, and -245.3 because of its sign.
// 101..101 fails since a point has no direction to itself. -5-3, accepted above with operators
// off, is refused with them on.
TEST_F(TypedEntry, RejectedDirections)
{
    const DirCase cases[] = {
        {"1.2.3", 8, 0, 1, 0},  {"12x", 8, 0, 1, 0},   {"-5-3", 8, 0, 1, 0},  {"5--3", 8, 0, 1, 0},
        {"5*-2", 8, 0, 1, 0},   {"abc", 8, 0, 1, 0},   {"100abc", 12, 0, 1, 0}, {"g100", 8, 0, 1, 0},
        {"12 30 15 20", 8, 0, 1, 0}, {"- 5", 8, 0, 1, 0}, {"545.3", 8, 2, 1, 0}, {"90", 8, 2, 1, 0},
        {"-245.3", 8, 2, 1, 0}, {"2.", 8, 2, 1, 0},    {"101..999", 8, 0, 1, 0}, {"101..101", 8, 0, 1, 0},
        {"12/0", 12, 0, 1, 0},
    };
    for (const DirCase& c : cases) {
        units.SetUnitAng(c.jobUnit);
        units.SetDirection(c.directionMode);
        QString err;
        bool ok = true;
        messages.clear();
        const double v = units.RecallDirection(QString::fromUtf8(c.text), 0, 0, 1, &err, 1, c.operators, 0, &ok);
        EXPECT_FALSE(ok) << c.text << " read as " << v;
        EXPECT_EQ(v, 0.0);
        EXPECT_FALSE(err.isEmpty()) << c.text;
        ASSERT_EQ(messages.size(), 1u) << c.text;
        EXPECT_EQ(messages[0].helpPage, QStringLiteral("Direction_and_Angle_Recall.htm"));
    }
    // The quadrant form's message names the entry.
    units.SetDirection(2);
    QString err;
    units.RecallDirection(QStringLiteral("545.3"), 0, 0, 0, &err, 1, 1, 0);
    EXPECT_TRUE(err.contains(QStringLiteral("545.3"))) << err.toStdString();
}

// The 1 before ok turns the quadrant reading off while the job stays in mode 2, so 245.3015 is 245
// degrees 30 minutes 15 seconds rather than 134.495833.
TEST_F(TypedEntry, QuadrantDigitsCanBeSwitchedOff)
{
    units.SetDirection(2);
    bool ok = false;
    EXPECT_NEAR(units.RecallDirection(QStringLiteral("245.3015"), 0, 0, 0, nullptr, 1, 1, 1, &ok),
                245.50416666666667, 1e-9);
    EXPECT_TRUE(ok);
}

// Input unit 9 takes n and s, 10 takes e and w. The letters s and w make the value negative, so 73
// 15 w is -(73 + 15/60) = -73.25. A second letter, or one of the other axis, is refused.
TEST_F(TypedEntry, LatitudeAndLongitudeFields)
{
    struct C
    {
        const char* text;
        int unit;
        bool ok;
        double expected;
    } cases[] = {
        {"45 30 15 s", 9, true, -(45.0 + 30.0 / 60.0 + 15.0 / 3600.0)},
        {"45 30 15 N", 9, true, 45.0 + 30.0 / 60.0 + 15.0 / 3600.0},
        {"45.3015s", 9, true, -(45.0 + 30.0 / 60.0 + 15.0 / 3600.0)},
        {"73 15 w", 10, true, -73.25},
        {"73.15e", 10, true, 73.25},
        {"45 30 15 e", 9, false, 0},   // a longitude letter in a latitude
        {"45 n s", 9, false, 0},
    };
    for (const C& c : cases) {
        // Starts as the opposite of the expected flag, so a call that never writes it fails the
        // test.
        bool ok = !c.ok;
        const double v = units.RecallDirection(QString::fromLatin1(c.text), c.unit, 6, 0, nullptr, 0, 0, 1, &ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_NEAR(v, c.expected, 1e-12) << c.text;
    }
}

// Conversion to unit 12 divides degrees by 0.9: 90 gives 100, and the 53.13 between the points
// gives about 59.03.
TEST_F(TypedEntry, OutputUnits)
{
    bool ok = false;
    EXPECT_NEAR(units.RecallDirection(QStringLiteral("90"), 6, 12, 0, nullptr, 1, 1, 0, &ok), 100.0, 1e-12);
    const double az102 = std::atan2(40.0, 30.0) * 180.0 / M_PI;
    // A direction from points is converted like a typed one.
    EXPECT_NEAR(units.RecallDirection(QStringLiteral("101..102"), 6, 12, 0, nullptr, 1, 1, 0, &ok),
                az102 / 0.9, 1e-9);
    EXPECT_NEAR(units.RecallDirection(QStringLiteral("n"), 8, 11, 0, nullptr, 1, 1, 0, &ok), 0.0, 1e-15);
    EXPECT_NEAR(units.RecallDirection(QStringLiteral("e"), 8, 12, 0, nullptr, 1, 1, 0, &ok), 100.0, 1e-12);
}

// After a direction succeeds an older error text is still there, so callers must judge by ok and
// not by whether the text is empty.
TEST_F(TypedEntry, DistanceEmptiesTheErrorTextDirectionKeepsIt)
{
    QString err = QStringLiteral("old");
    units.RecallDistance(QStringLiteral("5"), 0, 0, 0, &err, 1, 1);
    EXPECT_TRUE(err.isEmpty());
    err = QStringLiteral("old");
    units.RecallDirection(QStringLiteral("5"), 0, 0, 0, &err, 1, 1, 0);
    EXPECT_EQ(err, QStringLiteral("old"));
}

TEST_F(TypedEntry, NoMessageWhenNotAsked)
{
    QString err;
    units.RecallDistance(QStringLiteral("abc"), 0, 0, 0, &err, 1, 1);
    units.RecallDirection(QStringLiteral("abc"), 0, 0, 0, &err, 1, 1, 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(err.isEmpty());
}

TEST_F(TypedEntry, ReadingsStayBounded)
{
    // Many separators and operators: refused quickly, never a blow-up.
    CParseEngine engine(units);
    engine.SetUnits(1, 1, 8, 6, true);
    QString text;
    // Builds 41 numbers joined by 40 separators; if each separator doubled the possible readings,
    // there would be 2^40, about 1.1e12.
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("1..");
    text += QStringLiteral("2");
    double v = 0;
    EXPECT_FALSE(engine.Parse(text, CParseEngine::DistanceType, &v, nullptr, 1, 1));
    EXPECT_FALSE(engine.Parse(QString(500, QLatin1Char('1')), CParseEngine::DistanceType, &v, nullptr, 1, 1));
    // A valid entry straight after two refusals shows that a failed parse does not spoil the next
    // one on the same engine.
    EXPECT_TRUE(engine.Parse(QStringLiteral("101..102..103+1"), CParseEngine::DistanceType, &v, nullptr, 1, 1));
    EXPECT_EQ(engine.ChainCount(), 0u); // the engine keeps nothing after a parse
}

} // namespace

namespace {

// Plain numbers take a short road; it must give what the full parse gives.
TEST(TypedEntryQuickRoad, SameAsFullParse)
{
    CSurveyUtility units;
    units.SetUnitLen(1);
    const char* const texts[] = {"12", "-12", "12.", "-12.", "0.5", "-0.3045", "12.3045", "12.30455",
                                 "12.3", "007.1", ".5", "-.5", "5.", "359.5959", "-0", "123456789.987",
                                 "-99999999", "0", "1.23456789"};
    struct Setup
    {
        int type, inUnit, outUnit;
    } setups[] = {
        {CParseEngine::DistanceType, 1, 1}, {CParseEngine::DistanceType, 3, 1},
        {CParseEngine::StationType, 2, 4},  {CParseEngine::DistanceType, 25, 23},
        {CParseEngine::DirectionType, 8, 6}, {CParseEngine::DirectionType, 7, 6},
        {CParseEngine::DirectionType, 6, 12}, {CParseEngine::DirectionType, 12, 6},
        {CParseEngine::DirectionType, 11, 8}, {CParseEngine::DirectionType, 22, 6},
    };
    for (const Setup& s : setups) {
        for (const char* t : texts) {
            const QString text = QString::fromLatin1(t);
            CParseEngine quick(units);
            quick.SetUnits(s.inUnit, s.outUnit, s.inUnit, s.outUnit, true);
            double a = -1, b = -2;
            const bool okA = quick.Parse(text, s.type, &a, nullptr, 1, 1);
            // The same text with a trailing blank never takes the short road.
            CParseEngine full(units);
            full.SetUnits(s.inUnit, s.outUnit, s.inUnit, s.outUnit, true);
            const bool okB = full.Parse(text + QLatin1Char(' '), s.type, &b, nullptr, 1, 1);
            EXPECT_EQ(okA, okB) << t << " type " << s.type << " unit " << s.inUnit;
            if (okA && okB) {
                // Compared exactly, without a tolerance, so even a last-bit rounding difference
                // between the two roads fails.
                EXPECT_EQ(a, b) << t << " type " << s.type << " unit " << s.inUnit;
            }
        }
    }
}

} // namespace

namespace {

// Typed degrees-minutes-seconds, read by us and by GeoConvert (GeographicLib).
TEST(TypedEntryTools, DmsAgainstGeoConvert)
{
    if (!unitstest::runTool(QStringLiteral("GeoConvert"), {QStringLiteral("--version")}))
        GTEST_SKIP() << "GeoConvert (geographiclib-tools) is not installed";
    struct T
    {
        int d, m;
        const char* s; // seconds as typed
        bool negative;
    };
    QList<T> triples;
    // i * 13 modulo 60 meets each minute value once, as 13 and 60 share no factor, and degrees
    // stay below 90 because the value goes in as a latitude. For i = 4 the triple is -28 52 59.99.
    for (int i = 0; i < 60; ++i)
        triples << T{(i * 7) % 90, (i * 13) % 60, i % 3 == 0 ? "0" : (i % 3 == 1 ? "59.99" : "15.5"), i % 4 == 0};
    triples << T{0, 0, "0.01", false} << T{0, 30, "0", true} << T{89, 59, "59.999", false};
    QByteArray input;
    // Each line is a latitude and a longitude of 0, which together make a position; the first
    // field of the answer is the latitude read back.
    for (const T& t : triples)
        input += QByteArray(t.negative ? "-" : "") + QByteArray::number(t.d) + "d" +
                 QByteArray::number(t.m) + "'" + t.s + "\" 0\n";
    const auto out = unitstest::runTool(QStringLiteral("GeoConvert"),
                                        {QStringLiteral("-g"), QStringLiteral("-p"), QStringLiteral("9")}, input);
    ASSERT_TRUE(out);
    const QStringList lines = out->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), triples.size());

    CSurveyUtility units;
    units.SetUnitAng(8);
    for (int k = 0; k < triples.size(); ++k) {
        const T& t = triples[k];
        const double ref = lines[k].split(QLatin1Char(' ')).front().toDouble();
        const QString sign = t.negative ? QStringLiteral("-") : QString();
        const QString spaced = sign + QStringLiteral("%1 %2 %3").arg(t.d).arg(t.m).arg(QString::fromLatin1(t.s));
        const QString marked = sign + QStringLiteral("%1°%2'%3\"").arg(t.d).arg(t.m).arg(QString::fromLatin1(t.s));
        // Packed: DDD.MMSSsss
        const QString secs = QString::fromLatin1(t.s);
        // Packed seconds need two whole digits before their decimals: 0.01 splits into 00 and 01,
        // so 0 0 0.01 is written 0.000001. Without the padding it would be 0.00001, which reads as
        // 0.1 seconds.
        const int dot = secs.indexOf(QLatin1Char('.'));
        const QString whole = (dot < 0 ? secs : secs.left(dot)).rightJustified(2, QLatin1Char('0'));
        const QString packed = sign + QStringLiteral("%1.%2%3%4")
                                          .arg(t.d)
                                          .arg(t.m, 2, 10, QLatin1Char('0'))
                                          .arg(whole)
                                          .arg(dot < 0 ? QString() : secs.mid(dot + 1));
        for (const QString& text : {spaced, marked, packed}) {
            bool ok = false;
            const double v = units.RecallDirection(text, 0, 6, 0, nullptr, 0, 0, 1, &ok);
            EXPECT_TRUE(ok) << text.toStdString();
            EXPECT_NEAR(v, ref, 1e-9) << text.toStdString();
        }
    }
}

} // namespace
