// The inverse of lines and arcs over a chain: the report lines in the job's
// formats, the turned angle, the running length and area, and the history
// taking each segment once.
#include <cmath>

#include "cogo/CogoFixture.h"
#include "cogo/InverseCalc.h"
#include "tools/CogoArea.h"

namespace {

// Checks the inverse calculator by building the expected report text from the program's own string
// table and the job's unit formatters, then comparing it with what the calculator returns. The
// points come from the fixture, and a chain is a list of entries: a start point of kind 0, then
// one entry per segment with its kind, end point and optional third point. Recompute turns the
// chain into one report per segment and passes new reports to a callback, which the fixture
// collects in a list. The tests read both sides, so they cover the text as well as when it is
// handed on.
QString Line(int text, const QString& value)
{
    return CLoadStr(text).arg(value) + "\r\n";
}

// For texts that end in their label and take the value behind it; Line is for texts with a place
// marker inside.
QString Labelled(int text, const QString& value)
{
    return CLoadStr(text) + value + "\r\n";
}

class InverseCalc : public CogoApp
{
protected:
    // One segment from a to b, computed as the first of a chain.
    QString LineReport(CgPoint* a, CgPoint* b, CInverseCalc& calc)
    {
        // The comma operator runs the computation before the report is read. value(0) gives an
        // empty string when no report was made, so a failure shows as a text mismatch and not as
        // an index out of range.
        return calc.Recompute({{0, a, nullptr}, {1, b, nullptr}}), calc.Reports().value(0);
    }
    // Filled by the callback that Calc installs, one entry per call, in call order.
    QStringList appended;
    // The area lines in the pair of units of the job's US survey feet.
    QString AreaLines(double area, double perimeter)
    {
        // The lines below name US survey units outright, so this check tells a changed fixture
        // unit apart from a wrong area.
        EXPECT_EQ(Units()->GetUnitAreaCalc(), UAR_SqUsFoot);
        return CLoadStr(22506) + Units()->FormatArea(area, UAR_SqUsFoot, UAR_SqUsFoot) + "\r\n" +
               CLoadStr(22506) + Units()->FormatArea(area, UAR_SqUsFoot, UAR_AcreUs) + "\r\n" +
               CLoadStr(22507) + Length(perimeter) + "\r\n";
    }
    // The callback captures the fixture, so a calculator must not outlive the test. Calculators
    // made in the same test share the one list of appended texts.
    CInverseCalc Calc()
    {
        return CInverseCalc(Units(), [this](const QString& text) { appended << text; });
    }
};

} // namespace

TEST_F(InverseCalc, LineReportsInTheJobsFormats)
{
    struct Case
    {
        const char* name;
        double fromZ, toZ;
        // The start is fixed at 1000, 2000, so 1003, 2004 means 3 east and 4 north.
        double toE, toN;
        int direction; // the job's direction setting
        QStringList lines; // filled below from the values
        double azimuth, horizontal, slope, zenith, dz, grade; // NOVALUE: line left out
    };
    const double nv = NOVALUE;
    // For 3 east, 4 north and 5 up, the horizontal length is 5, the slope is the root of 25 + 25,
    // the zenith angle is 45 and the grade is 5 / 5 * 100 = 100. The south setting adds 180 to the
    // azimuth. With no horizontal length there is neither azimuth nor grade, and two equal points
    // have no zenith angle either.
    const Case cases[] = {
        {"3-4-5 rising", 100, 105, 1003, 2004, 0, {}, 36.86989764584402, 5, std::sqrt(50.0), 45, 5, 100},
        {"3-4-5 falling", 100, 95, 1003, 2004, 0, {}, 36.86989764584402, 5, std::sqrt(50.0), 135, -5, -100},
        {"south azimuth", 100, 105, 1003, 2004, 1, {}, 216.86989764584402, 5, std::sqrt(50.0), 45, 5, 100},
        {"no elevation at the start", nv, 105, 1003, 2004, 0, {}, 36.86989764584402, 5, nv, nv, nv, nv},
        {"plumb above", 100, 102, 1000, 2000, 0, {}, nv, 0, 2, 0, 2, nv},
        {"plumb below", 100, 98, 1000, 2000, 0, {}, nv, 0, 2, 180, -2, nv},
        {"same point", 100, 100, 1000, 2000, 0, {}, nv, 0, 0, nv, 0, nv},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Set before anything is formatted, because the expected text and the calculator both
        // depend on this setting.
        Units()->SetDirection(c.direction);
        CgPoint* a = Point(QString("A%1").arg(n), 1000, 2000, c.fromZ);
        CgPoint* b = Point(QString("B%1").arg(n), c.toE, c.toN, c.toZ);
        ++n;
        // A new calculator for each case, so that the segment is the first of its chain and no
        // length is carried over.
        CInverseCalc calc = Calc();
        const QString report = LineReport(a, b, calc);
        // One missing elevation is enough to drop the slope, zenith, height and grade lines
        // together.
        const bool vertical = c.fromZ != nv && c.toZ != nv;
        QString expected = CLoadStr(22516).arg(a->getName(), b->getName()) + "\r\n";
        expected += Line(22465, Direction(c.azimuth)) + Line(22466, Length(c.horizontal));
        if (vertical) {
            expected += Line(22467, Length(c.slope));
            // Equal points still report a slope of 0 but leave the zenith line out.
            if (c.zenith != nv)
                expected += Line(22479, Angle(c.zenith));
            expected += Line(22468, Length(c.dz));
            if (c.grade != nv)
                expected += Line(22469, QString::number(c.grade, 'f', 2));
        }
        expected += Line(22470, Length(c.toN - 2000)) + Line(22464, Length(c.toE - 1000));
        if (vertical)
            expected += Line(22471, Length(c.dz));
        // The first segment turns from a previous direction of 180.
        const double turned = c.azimuth == nv ? nv : std::fmod(360.0 - c.azimuth, 360.0);
        // Without an azimuth the line stays, with an empty value. Otherwise 36.87 gives 360 -
        // 36.87 = 323.13, and the remainder turns a full 360 into 0.
        expected += Line(22473, c.azimuth == nv ? QString() : Angle(turned));
        expected += Line(22475, Length(c.horizontal));
        EXPECT_EQ(report, expected) << c.name;
        // Zero lengths are where a division could leak such a value into the text.
        EXPECT_FALSE(report.contains("nan") || report.contains("inf")) << c.name;
        if (c.azimuth != nv)
            EXPECT_NEAR(calc.Direction(), c.azimuth, 1e-12) << c.name;
        // The distance text is the horizontal length even where a slope is known: 5 in the first
        // case, not 7.07.
        EXPECT_EQ(calc.DistanceText(), Length(c.horizontal)) << c.name;
    }
    Units()->SetDirection(0);
}

TEST_F(InverseCalc, TurnedAngleFollowsTheChain)
{
    // North 10, then east 10: the second segment turns from the first.
    CgPoint* a = Point("1", 0, 0);
    CgPoint* b = Point("2", 0, 10);
    CgPoint* c = Point("3", 10, 10);
    CInverseCalc calc = Calc();
    calc.Recompute({{0, a, nullptr}, {1, b, nullptr}, {1, c, nullptr}});
    // Stops here on a wrong count, since the reports are indexed below.
    ASSERT_EQ(calc.Reports().size(), 2);
    EXPECT_TRUE(calc.Reports()[0].contains(Line(22473, Angle(0.0)))) << calc.Reports()[0].toStdString();
    // The line before runs at 0, so its back direction is 180, and 180 - 90 leaves 90.
    EXPECT_TRUE(calc.Reports()[1].contains(Line(22473, Angle(90.0)))) << calc.Reports()[1].toStdString();
    // The running length adds both lines: 10 + 10.
    EXPECT_TRUE(calc.Reports()[1].contains(Line(22475, Length(20.0))));
}

TEST_F(InverseCalc, ArcsByCentreAndThroughAMiddlePoint)
{
    // The arc from north of the centre to east of it, radius 10.
    CgPoint* s = Point("S", 0, 10);
    CgPoint* e = Point("E", 10, 0);
    CgPoint* c = Point("C", 0, 0);
    // 10 / root 2 is about 7.07 on both axes, which is on the circle halfway along the short arc.
    // The far point is its opposite, on the long arc.
    CgPoint* nearSide = Point("MN", 10 / std::sqrt(2.0), 10 / std::sqrt(2.0));
    CgPoint* farSide = Point("MF", -10 / std::sqrt(2.0), -10 / std::sqrt(2.0));
    const double quarter = 10 * M_PI / 2;
    struct Case
    {
        const char* name;
        int kind;
        // The centre for kinds 2 and 3, a point on the arc for kind 4.
        CgPoint* extra;
        double length, delta;
        int right;
    };
    // Going right from north to east takes 90 degrees and a length of 15.71. Going left takes the
    // other 270 degrees, three times as long. For kind 4 the side on which the middle point lies
    // decides the turn.
    const Case cases[] = {
        {"right about the centre, the short way", 2, c, quarter, 90, 1},
        {"left about the centre, the long way", 3, c, 3 * quarter, 270, 0},
        {"through a point on the short side", 4, nearSide, quarter, 90, 1},
        {"through a point on the far side", 4, farSide, 3 * quarter, 270, 0},
    };
    for (const Case& k : cases) {
        CInverseCalc calc = Calc();
        calc.Recompute({{0, s, nullptr}, {k.kind, e, k.extra}});
        ASSERT_EQ(calc.Reports().size(), 1) << k.name;
        const QString report = calc.Reports()[0];
        // The direction and the turned angle belong to the chord: 10 east and 10 south give 135, a
        // length of 14.14 and a turn of 360 - 135 = 225. The running length counts the arc
        // instead.
        QString expected = CLoadStr(22516).arg("S", "E") + "\r\n" + Labelled(22478, "S") +
                           Labelled(22482, CLoadStr(k.right ? 22480 : 22481)) + Labelled(22484, Direction(135)) +
                           Labelled(22486, Length(10 * std::sqrt(2.0))) + Labelled(22488, Length(10)) +
                           Labelled(22490, Length(k.length)) + Labelled(22493, Angle(k.delta)) +
                           Labelled(k.kind == 4 ? 22497 : 22495, k.extra->getName()) + Labelled(22499, "E") +
                           Labelled(22501, Angle(360 - 135)) + Labelled(22503, Length(k.length));
        // The arc and its chord already enclose their circular segment.
        const double theta = k.delta * M_PI / 180;
        // The segment area is r squared times (theta - sin theta) / 2: about 28.54 for the quarter
        // and 285.62 for three quarters. The perimeter is chord plus arc.
        expected += AreaLines(100 * (theta - std::sin(theta)) / 2, 10 * std::sqrt(2.0) + k.length);
        EXPECT_EQ(report, expected) << k.name;
        EXPECT_NEAR(calc.RunningLength(), k.length, 1e-9) << k.name;
    }
    // An arc whose middle point lies on the chord has no circle: nothing.
    CgPoint* onChord = Point("MC", 5, 5);
    // The arcs above have already filled the list, so it must be emptied before checking that
    // nothing is added.
    appended.clear();
    CInverseCalc calc = Calc();
    calc.Recompute({{0, s, nullptr}, {4, e, onChord}});
    EXPECT_TRUE(calc.Reports().isEmpty());
    EXPECT_TRUE(appended.isEmpty());
}

TEST_F(InverseCalc, ChainedSquareClosesToItsAreaAndEachSegmentIsAppendedOnce)
{
    const int saved = Units()->GetUnitLen();
    // In metres the square gives round numbers: 100 square metres and 0.01 hectare.
    Units()->SetUnitLen(UL_Metre);
    CgPoint* a = Point("1", 1000, 1000);
    CgPoint* b = Point("2", 1000, 1010);
    CgPoint* c = Point("3", 1010, 1010);
    CgPoint* d = Point("4", 1010, 1000);
    // The first point comes again at the end, so five entries make four segments and the closing
    // distance is zero.
    const QList<InverseSelect> square = {{0, a, nullptr}, {1, b, nullptr}, {1, c, nullptr}, {1, d, nullptr},
                                         {1, a, nullptr}};
    CInverseCalc calc = Calc();
    calc.Recompute(square);
    ASSERT_EQ(calc.Reports().size(), 4);
    EXPECT_NEAR(calc.RunningLength(), 40, 1e-9);
    const QString areaLines = CLoadStr(22506) + Units()->FormatArea(100, UAR_SqMetre, UAR_SqMetre) + "\r\n" +
                              CLoadStr(22506) + Units()->FormatArea(100, UAR_SqMetre, UAR_Hectare) + "\r\n" +
                              CLoadStr(22507) + Length(40) + "\r\n";
    EXPECT_TRUE(calc.Reports()[3].endsWith(areaLines)) << calc.Reports()[3].toStdString();
    // The expected lines come from the same formatter, so the digits are also checked as plain
    // text.
    EXPECT_TRUE(areaLines.contains("100.000")) << areaLines.toStdString();
    EXPECT_TRUE(areaLines.contains("0.010")) << areaLines.toStdString();
    EXPECT_FALSE(calc.Reports()[0].contains(CLoadStr(22506))) << "two points enclose nothing";

    // One append per segment, each the heading and its report.
    ASSERT_EQ(appended.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(appended[i], CLoadStr(22485) + calc.Reports()[i]);
    calc.Recompute(square);
    EXPECT_EQ(appended.size(), 4) << "an unchanged chain adds nothing";
    // A segment that changes is appended anew, with those after it.
    QList<InverseSelect> changed = square;
    // The new third point changes the segments to it and from it. The last segment keeps its end
    // points, but its totals follow from those before. That makes three new entries, 4 + 3 = 7.
    changed[2].point = Point("5", 1010, 1020);
    calc.Recompute(changed);
    EXPECT_EQ(appended.size(), 7);
    Units()->SetUnitLen(saved);
}

TEST_F(InverseCalc, RadialInversesEachStartFromTheFirstPoint)
{
    CgPoint* a = Point("1", 0, 0);
    CgPoint* b = Point("2", 0, 10);
    CgPoint* c = Point("3", 30, 40);
    CInverseCalc calc = Calc();
    calc.Recompute({{0, a, nullptr}, {1, b, nullptr}});
    calc.ResetChain(); // the bar's radial mode keeps the start and replaces the segment
    calc.Recompute({{0, a, nullptr}, {1, c, nullptr}});
    // 30 east and 40 north give 50. The 10 of the replaced segment must not be added.
    EXPECT_NEAR(calc.RunningLength(), 50, 1e-9);
    EXPECT_EQ(calc.DistanceText(), Length(50));
    // Resetting the chain takes nothing back from the history: each of the two segments was
    // appended once.
    EXPECT_EQ(appended.size(), 2);
}
