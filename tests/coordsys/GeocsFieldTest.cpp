// Parameter fields: the text of each value kind, typed text read back, the
// flattening that follows the two axes, and entries that cannot be read.
#include "CoordSysTestSupport.h"
#include "coordsys/GeocsField.h"
#include "ui/units/CSurveyUtility.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Messages of the unit service, which every field shows through.
class GeocsFieldTest : public ::testing::Test
{
protected:
    // The hook captures this fixture by pointer, so a message raised while a test runs is appended
    // to its own list instead of being shown.
    void SetUp() override
    {
        CGeocsField::Utility()->SetMessageHook([this](const UnitsMessage& m) { messages.push_back(m); });
    }
    // The utility outlives the fixture, so the hook has to go before the fixture is destroyed;
    // otherwise a later message would call into a dead object.
    void TearDown() override { CGeocsField::Utility()->SetMessageHook(nullptr); }
    // GoogleTest builds a new fixture per test, so the list starts empty; a test with several
    // cases clears it between them.
    std::vector<UnitsMessage> messages;
};

// Gives a field that has been initialised but holds no value yet. The default id serves tests in
// which the id plays no part.
CGeocsField field(int kind, const QString& label = QStringLiteral("Row"), int id = 20)
{
    CGeocsField f;
    f.Init(id, label, kind);
    return f;
}

TEST_F(GeocsFieldTest, TextOfEachKind)
{
    // The flattening rows below compare with this text. If it were empty they could not be told
    // apart from a field that shows nothing, hence the assertion.
    const QString none = CGeoCoordSys::Text(15473);
    ASSERT_FALSE(none.isEmpty());
    struct Case
    {
        int kind;
        QString label;
        // Without a value SetValue is not called, which keeps "no value" distinct from a stored
        // 0.0.
        std::optional<double> value;
        QString text;
    };
    // Kinds 1 and 2 round to six decimals, while kind 5 cuts: 11.9 gives 11, not 12. With choices,
    // the value is a zero-based index, and 2 or -1 falls outside the two entries and gives empty
    // text. Kind 6 stores the flattening but shows its reciprocal; 0.0009 would be about 1111.1,
    // yet it gets the same text as 0 or no value.
    const Case cases[] = {
        {1, "False Easting", 500000.0, "500000.000000"},
        {1, "Shift X", -12.3456789, "-12.345679"},
        {2, "Scale", 0.9996, "0.999600"},
        {5, "Zone", 11.9, "11"},
        {5, "Zone", -3.0, "-3"},
        {5, "Hemisphere|North|South", 0.0, "North"},
        {5, "Hemisphere|North|South", 1.0, "South"},
        {5, "Hemisphere|North|South", 2.0, ""},
        {5, "Hemisphere|North|South", -1.0, ""},
        {6, "Flattening", 1.0 / 298.257223563, "298.257224"},
        {6, "Flattening", 0.0, none},
        {6, "Flattening", 0.0009, none},
        {6, "Flattening", std::nullopt, none},
        {7, "Rotation X", 0.35, "0.350000\""},
        {7, "Rotation X", -1.0, "-1.000000\""},
        {11, "Odd", 5.0, ""},
        {-1, "Odd", 5.0, ""},
    };
    for (const Case& c : cases) {
        CGeocsField f = field(c.kind, c.label);
        if (c.value)
            f.SetValue(*c.value);
        EXPECT_EQ(f.FormatValue(), c.text) << c.kind << " " << c.label.toStdString();
    }
    // Kind 6 is left out because without a value it shows a text of its own, as the nullopt row
    // above checks.
    for (int kind : {0, 1, 2, 3, 4, 5, 7, 8, 9, 10})
        EXPECT_EQ(field(kind).FormatValue(), "") << "kind " << kind << " without a value";
}

TEST_F(GeocsFieldTest, ChoiceLabels)
{
    // The label is split at the bars: the first part names the field and the others become the
    // choices, in order. The unsplit string stays available through GetFullLabel.
    CGeocsField f = field(5, "Hemisphere|North|South");
    EXPECT_TRUE(f.IsChoice());
    EXPECT_EQ(f.GetLabel(), "Hemisphere");
    EXPECT_EQ(f.GetFullLabel(), "Hemisphere|North|South");
    EXPECT_EQ(f.GetChoices(), QStringList({"North", "South"}));
    CGeocsField plain = field(1, "False Easting");
    EXPECT_FALSE(plain.IsChoice());
    EXPECT_EQ(plain.GetLabel(), "False Easting");
}

// GeographicLib's converter gives the degrees-minutes-seconds of each value;
// the angle kinds must show the same parts with their own marks.
std::optional<QStringList> geoConvert(const QStringList& args, const QByteArray& input)
{
    // Whatever stops the converter from giving a result, be it absent, not starting, too slow or
    // ending with an error, comes back as nullopt, and the caller skips on it.
    const QString exe = QStandardPaths::findExecutable("GeoConvert");
    if (exe.isEmpty())
        return std::nullopt;
    QProcess p;
    p.start(exe, args);
    if (!p.waitForStarted(10000))
        return std::nullopt;
    p.write(input);
    // Closing the channel signals the end of input; a program that reads standard input to its end
    // would otherwise keep waiting until the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return std::nullopt;
    // Dropping empty parts removes the one after the last newline, so the line count can be
    // compared with the number of values sent.
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

TEST_F(GeocsFieldTest, AnglesAgainstGeoConvert)
{
    // The list stays within latitude range and, doubled, within longitude range: -89.4567891
    // becomes -178.9135782. 71.999999 lies 0.0036 seconds below a full degree, and 47.0000002 lies
    // 0.00072 seconds above one, so rounding is tried on both sides of a carry.
    const QList<double> degrees{-89.4567891, -45.5, -0.2512345, 0.7500001, 12.3456789, 47.0000002, 71.999999};
    struct Case
    {
        int kind;
        bool radians;
        bool longitude;   // the value goes in GeoConvert's longitude
        int secDecimals;  // decimals of the seconds shown (the unit service
                          // gives plain degrees-minutes-seconds three at most)
        bool prefix;      // hemisphere letter first, else a sign
    };
    const Case cases[] = {
        {0, true, false, 3, false},  {3, true, true, 5, true},    {4, true, false, 5, true},
        {8, false, false, 5, true},  {9, false, true, 5, true},   {10, false, false, 3, false},
    };
    static const QRegularExpression re(QStringLiteral("^(\\d+)d(\\d+)'([\\d.]+)\"([NSEW])$"));
    for (const Case& c : cases) {
        QByteArray input;
        // An input line is a latitude and a longitude, with 0 for the one not under test. Ten
        // decimals of a degree are steps of 0.00000036 seconds, finer than the five decimals
        // compared.
        for (double d : degrees)
            input += c.longitude ? "0 " + QByteArray::number(d * 2.0, 'f', 10) + "\n"
                                 : QByteArray::number(d, 'f', 10) + " 0\n";
        // The converter's precision argument is one less than the decimals of the seconds it
        // prints, so five decimals are requested as 4.
        const auto lines = geoConvert({"-d", "-p", QString::number(c.secDecimals - 1)}, input);
        if (!lines)
            GTEST_SKIP() << "GeoConvert (geographiclib-tools) is not installed";
        ASSERT_EQ(lines->size(), degrees.size());
        for (int i = 0; i < degrees.size(); ++i) {
            const double d = c.longitude ? degrees[i] * 2.0 : degrees[i];
            const QString part = (*lines)[i].split(' ').value(c.longitude ? 1 : 0);
            const auto m = re.match(part);
            ASSERT_TRUE(m.hasMatch()) << part.toStdString();
            // Going through an integer removes leading zeros from the degrees, while minutes and
            // seconds keep their padding. The letter d is replaced by the degree sign.
            const QString body = QString::number(m.captured(1).toInt()) + QChar(0x00B0) + m.captured(2) + '\'' +
                                 m.captured(3) + '"';
            // The converter prints a magnitude with a hemisphere letter. Kinds with a prefix move
            // that letter to the front; the others drop it and get a minus sign for negative
            // values.
            const QString expected = c.prefix ? m.captured(4) + body : (d < 0 ? "-" : "") + body;
            CGeocsField f = field(c.kind);
            // Kinds 0, 3 and 4 hold radians and kinds 8 to 10 hold degrees, so the same angle is
            // stored in two ways.
            f.SetValue(c.radians ? d * kDeg : d);
            EXPECT_EQ(f.FormatValue(), expected) << "kind " << c.kind << " value " << d;
        }
    }
}

TEST_F(GeocsFieldTest, TypedTextIsReadByKind)
{
    struct Case
    {
        int kind;
        QString typed;
        double value;
    };
    const double dms = 271.0 + 15.0 / 60.0 + 30.0 / 3600.0;
    // Angles are typed in packed form, with minutes and seconds after the point: 10.3000 is 10
    // degrees 30 minutes, or 10.5, and 271.1530 is 271 degrees 15 minutes 30 seconds. The letters
    // s and w make the value negative. Kind 6 is typed as the reciprocal and stored as the
    // flattening.
    const Case cases[] = {
        {0, "10.3000", 10.5 * kDeg},
        {0, "-10 30 00", -10.5 * kDeg},
        {1, "1234.5", 1234.5},
        {1, "-250.25", -250.25},
        {2, "0.9996", 0.9996},
        {3, "e8.4500", 8.75 * kDeg},
        {3, "w8.4500", -8.75 * kDeg},
        {4, "s12.1500", -12.25 * kDeg},
        {5, "39", 39.0},
        {5, " -2 ", -2.0},
        {6, "298.257223563", 1.0 / 298.257223563},
        {7, "-0.35", -0.35},
        {7, "1.5\"", 1.5},
        {8, "n45.3000", 45.5},
        {8, "s45.3000", -45.5},
        {9, "w117.3000", -117.5},
        {10, "271.1530", dms},
    };
    for (const Case& c : cases) {
        CGeocsField f = field(c.kind);
        EXPECT_EQ(f.ParseText(c.typed), 1) << c.typed.toStdString();
        EXPECT_TRUE(f.HasValue()) << c.typed.toStdString();
        // The tolerance grows with the value, and its fixed part keeps it from vanishing for
        // values near zero.
        EXPECT_NEAR(f.GetValue(), c.value, std::fabs(c.value) * 1e-12 + 1e-12) << "kind " << c.kind << " "
                                                                                 << c.typed.toStdString();
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(GeocsFieldTest, EmptyTextRemovesTheValueAndTheShownTextChangesNothing)
{
    CGeocsField f = field(8);
    f.SetValue(33.25);
    EXPECT_EQ(f.ParseText(f.FormatValue()), 1);
    EXPECT_EQ(f.GetValue(), 33.25); // not rounded through its own text
    EXPECT_EQ(f.ParseText(""), 1);
    EXPECT_FALSE(f.HasValue());
    EXPECT_EQ(f.FormatValue(), "");

    // A kind without a text form takes nothing.
    CGeocsField odd = field(12);
    odd.SetValue(4.0);
    // A return of 0 says the kind takes no text at all; unreadable text for a kind that does take
    // it returns 1, as the next test shows.
    EXPECT_EQ(odd.ParseText("7"), 0);
    EXPECT_TRUE(odd.HasValue());
    EXPECT_EQ(odd.GetValue(), 4.0);
}

TEST_F(GeocsFieldTest, UnreadableWholeNumbersAndSecondsAreRefusedAndKeepTheValue)
{
    struct Case
    {
        int kind;
        QString typed;
    };
    // The whole text has to be readable: a leading number as in "12abc" is not enough, a fraction
    // is refused for kind 5, and a lone seconds mark contains no number.
    const Case cases[] = {{5, "abc"}, {5, "12abc"}, {5, "1.5"}, {7, "x"}, {7, "0.5 sec"}, {7, "\""}};
    for (const Case& c : cases) {
        // Cleared per case, so that the count of one below belongs to this text alone.
        messages.clear();
        CGeocsField f = field(c.kind, "Zone");
        f.SetValue(17.0);
        // The result is 1 although the text is refused; the refusal shows in the message and in
        // the unchanged value.
        EXPECT_EQ(f.ParseText(c.typed), 1) << c.typed.toStdString();
        EXPECT_EQ(f.GetValue(), 17.0) << c.typed.toStdString();
        EXPECT_TRUE(f.HasValue());
        ASSERT_EQ(messages.size(), 1u) << c.typed.toStdString();
        EXPECT_EQ(messages[0].text, CGeoCoordSys::Text(15475));
        EXPECT_EQ(messages[0].title, "Zone");
    }
    // The length kinds report through the unit service's own entry message.
    messages.clear();
    CGeocsField length = field(1);
    length.SetValue(3.0);
    length.ParseText("abc");
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(GeocsFieldTest, FlatteningFollowsTheAxes)
{
    CGeocsField a = field(1, "Semi-Major Axis", 204);
    CGeocsField b = field(1, "Semi-Minor Axis", 205);
    CGeocsField f = field(6, "Flattening", 206);
    // Role 1 is the semi-major axis and role 2 the semi-minor. Text typed into a or b changes f
    // itself, so f must stay in place while the links are used.
    a.SetLink(1, &f);
    b.SetLink(2, &f);
    f.SetAxes(0.0, 0.0);

    EXPECT_EQ(a.ParseText("300"), 1);
    EXPECT_EQ(b.ParseText("299"), 1);
    // (300 - 299) / 300 is 1/300, which the field shows as its reciprocal, 300.
    EXPECT_EQ(f.FormatValue(), "300.000000");
    EXPECT_DOUBLE_EQ(f.GetValue(), 1.0 / 300.0);

    // A semi-minor axis of 0 leaves no flattening.
    EXPECT_EQ(b.ParseText("0"), 1);
    EXPECT_FALSE(f.HasValue());
    EXPECT_EQ(f.FormatValue(), CGeoCoordSys::Text(15473));
    EXPECT_FALSE(f.HasSemiMinor());

    // The semi-minor axis is entered while the semi-major is still 300, so the pair makes sense
    // only after the next line; the text is checked once both are in.
    EXPECT_EQ(b.ParseText("6356752.314245"), 1);
    EXPECT_EQ(a.ParseText("6378137"), 1);
    EXPECT_EQ(f.FormatValue(), "298.257224");
    // Clearing the semi-major axis removes it again; the semi-minor stays fed.
    EXPECT_EQ(a.ParseText(""), 1);
    EXPECT_FALSE(f.HasValue());
    EXPECT_FALSE(f.HasSemiMajor());
    EXPECT_TRUE(f.HasSemiMinor());
    // A semi-minor axis alone gives none either.
    EXPECT_EQ(b.ParseText("6356000"), 1);
    EXPECT_FALSE(f.HasValue());

    // Only the flattening field takes axes, and only in the two roles.
    EXPECT_EQ(a.UpdateFlattening(1, 5.0), 0);
    EXPECT_EQ(f.UpdateFlattening(3, 5.0), 0);
    EXPECT_EQ(f.UpdateFlattening(1, 5.0), 1);
}

} // namespace
