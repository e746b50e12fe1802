// Staking along a reference line against closed forms: a northward
// alignment and a graded polyline 5 m east of it. Binding, the station
// steps with element ends and equations, typed values, the reference and
// design points, measured points, and the guidance and raw-note texts
// compared with the English module.

#include <cmath>
#include <vector>

#include "RefLineFigure.h"
#include "RoadEditorFixture.h"
#include "job/RawValues.h"
#include "stakeout/AlignStakeRefLogic.h"

using namespace roadtest;
using roadfix::kE0;
using roadfix::kN0;
using roadfix::P;

namespace {

constexpr double kTol = 1e-6;

Pnt Z(double e, double n, double z) { return Pnt("", e, n, z); }

} // namespace

class RefLineLogic : public RoadEditorTest
{
public:
    void SetUp() override
    {
        RoadEditorTest::SetUp();
        figure.number = 12;
        figure.name = QStringLiteral("Kerb");
    }
    // The alignment "CL" from the start station, north, in pieces of the
    // given lengths; the reference line 5 m east from start + margin to
    // end - margin, rising 0.1 in 1 from elevation 100.
    void road(double start, const std::vector<double>& pieces, double margin = 10)
    {
        alignment->setStaStart(start);
        double total = 0;
        for (double l : pieces) {
            AddLine(l, 0.0);
            total += l;
        }
        auto at = [margin](double d) { return Z(kE0 + 5, kN0 + d, 100.0 + 0.1 * (d - margin)); };
        FillFigure(figure, {at(margin), at(total / 2), at(total - margin)});
    }
    void ClearGeometry()
    {
        qDeleteAll(Geometry()->GeomList());
        Geometry()->GeomList().clear();
        alignment->staequation()->clear();
    }
    void bind() { logic.SetAlignment(&units, alignment, &figure); }
    void typeStation(double s)
    {
        QString error;
        ASSERT_TRUE(logic.SetStationText(QString::number(s, 'f', 5), &error)) << s << ": " << error.toStdString();
    }
    FigInfo figure;
    CAlignStakeRefLogic logic;
};

// Binding starts at the first station the line reaches and keeps the
// interval, increment and settings; the same alignment without a line steps
// on by the auto-advance setting and direction.
TEST_F(RefLineLogic, BindingStartsAtTheLineAndReBindingAdvances)
{
    road(1000, {100});
    EXPECT_FALSE(logic.IsReady());
    QString error;
    ASSERT_TRUE(logic.SetIntervalText("5", &error));
    bind();
    EXPECT_TRUE(logic.IsReady());
    EXPECT_DOUBLE_EQ(logic.GetStation(), 1010.0);
    double max = 0, min = 0;
    ASSERT_TRUE(logic.ComputeStationRange(&max, &min));
    EXPECT_DOUBLE_EQ(max, 1090.0);
    EXPECT_DOUBLE_EQ(min, 1010.0);
    QString name;
    logic.GetRefLineName(name);
    EXPECT_EQ(name, figure.GetDisplayName());

    struct Case
    {
        int autoAdvance, direction;
        double from, expected;
    } cases[] = {{1, 0, 1020, 1025}, {1, 1, 1020, 1015}, {0, 0, 1020, 1020}, {0, 1, 1020, 1020}};
    for (const Case& c : cases) {
        logic.SetAutoAdvance(c.autoAdvance);
        logic.SetDirection(c.direction);
        typeStation(c.from);
        logic.SetAlignment(&units, alignment, nullptr);
        EXPECT_DOUBLE_EQ(logic.GetStation(), c.expected) << c.autoAdvance << "/" << c.direction;
        EXPECT_TRUE(logic.IsReady());
        EXPECT_DOUBLE_EQ(logic.GetInterval(), 5.0);
    }
    // A drawing's line is named by its layer name.
    figure.kind = 6;
    logic.GetRefLineName(name);
    EXPECT_EQ(name, "DXF: Kerb");

    // Cleared with the project: nothing bound, station back to 0.
    logic.SetAlignment(nullptr, nullptr, nullptr);
    EXPECT_FALSE(logic.IsReady());
    EXPECT_DOUBLE_EQ(logic.GetStation(), 0.0);
    logic.GetRefLineName(name);
    EXPECT_EQ(name, CLoadStr(16380));
}

// A line none of whose vertices lies on the alignment has no range: binding
// keeps station 0 instead of the far end of the float range.
TEST_F(RefLineLogic, ALineOffTheAlignmentHasNoRange)
{
    road(1000, {100});
    FillFigure(figure, {Z(kE0 + 5, kN0 + 200, 1), Z(kE0 + 5, kN0 + 300, 1)});
    bind();
    double max = 0, min = 0;
    EXPECT_FALSE(logic.ComputeStationRange(&max, &min));
    EXPECT_DOUBLE_EQ(logic.GetStation(), 0.0);
    logic.NextStation();
    EXPECT_TRUE(std::isfinite(logic.GetStation()));
    EXPECT_LT(std::fabs(logic.GetStation()), 1e6);
}

// The steps of the station buttons, on roads whose pieces put element ends
// where the case needs them.
TEST_F(RefLineLogic, StationStepsTable)
{
    struct Case
    {
        const char* what;
        double start;
        std::vector<double> pieces;
        double equationAt; // internal station of an equation, or NOVALUE
        int stopAtBoundaries;
        double from, next, previous;
    } cases[] = {
        {"25", -50, {100}, NOVALUE, 1, 25, 30, 20},
        {"30", -50, {100}, NOVALUE, 1, 30, 40, 20},
        {"-25", -50, {100}, NOVALUE, 1, -25, -20, -30},
        {"-20", -50, {100}, NOVALUE, 1, -20, -10, -30},
        {"rounded to 25.0000", -50, {100}, NOVALUE, 1, 24.99996, 30, 20},
        {"boundary at 27, stopping", -50, {77, 23}, NOVALUE, 1, 25, 27, 20},
        {"boundary at 27, not stopping", -50, {77, 23}, NOVALUE, 0, 25, 30, 20},
        {"boundary at 27 and equation at 28, stopping", -50, {77, 23}, 28, 1, 25, 27, 20},
        {"boundary at 27 and equation at 28, not stopping", -50, {77, 23}, 28, 0, 25, 28, 20},
        {"backwards onto a boundary at 23", -50, {73, 27}, NOVALUE, 1, 25, 30, 23},
        {"clamped to the last vertex", -50, {100}, NOVALUE, 1, 42, 45, 40},
        {"clamped to the first vertex", -50, {100}, NOVALUE, 1, -42, -40, -45},
        {"far station rounded in 64 bits", 249950, {100}, NOVALUE, 1, 250000.5, 250010, 250000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearGeometry();
        road(c.start, c.pieces, 5);
        if (c.equationAt != NOVALUE)
            AddEquation(c.equationAt, c.equationAt, c.equationAt + 1000);
        logic.SetStopAtBoundaries(c.stopAtBoundaries);
        bind();
        typeStation(c.from);
        const double from = logic.GetStation();
        logic.NextStation();
        EXPECT_NEAR(logic.GetStation(), c.next, kTol);
        typeStation(c.from);
        EXPECT_DOUBLE_EQ(logic.GetStation(), from);
        logic.PreviousStation();
        EXPECT_NEAR(logic.GetStation(), c.previous, kTol);
    }
}

// Typed values: empty texts, an interval that cannot step, a station
// outside the line; none changes what is stored. The displayed station
// typed again keeps the stored decimals.
TEST_F(RefLineLogic, TypedValuesAreRefusedWithTheirTexts)
{
    road(1000, {100});
    bind();
    typeStation(1020.12345);
    struct Case
    {
        bool (CAlignStakeRefLogic::*set)(const QString&, QString*);
        const char* text;
        int message;
    } cases[] = {
        {&CAlignStakeRefLogic::SetStationText, "", 16385},
        {&CAlignStakeRefLogic::SetIntervalText, "", 16386},
        {&CAlignStakeRefLogic::SetOffsetText, "", 16387},
        {&CAlignStakeRefLogic::SetOffsetIncrementText, "", 16388},
        {&CAlignStakeRefLogic::SetVerticalOffsetText, "", 16389},
        {&CAlignStakeRefLogic::SetStationText, "1+095.000", 16393},
        {&CAlignStakeRefLogic::SetStationText, "1+009.000", 16393},
        {&CAlignStakeRefLogic::SetIntervalText, "0", 16386},
        {&CAlignStakeRefLogic::SetIntervalText, "-10", 16386},
    };
    for (const Case& c : cases) {
        QString error = QStringLiteral("old");
        EXPECT_FALSE((logic.*c.set)(QString::fromLatin1(c.text), &error)) << c.text;
        EXPECT_EQ(error, CLoadStr(c.message)) << c.text;
        EXPECT_DOUBLE_EQ(logic.GetStation(), 1020.12345);
        EXPECT_DOUBLE_EQ(logic.GetInterval(), 10.0);
        EXPECT_DOUBLE_EQ(logic.GetOffset(), 0.0);
        EXPECT_DOUBLE_EQ(logic.GetOffsetIncrement(), 1.0);
        EXPECT_DOUBLE_EQ(logic.GetVerticalOffset(), 0.0);
    }
    EXPECT_EQ(logic.FormatStation(), "1+020.123");
    QString error;
    EXPECT_TRUE(logic.SetStationText(logic.FormatStation(), &error));
    EXPECT_DOUBLE_EQ(logic.GetStation(), 1020.12345);
    EXPECT_TRUE(logic.SetStationText("1+090.000", &error));
    EXPECT_DOUBLE_EQ(logic.GetStation(), 1090.0);
    EXPECT_TRUE(logic.SetOffsetText("-2.5", &error));
    EXPECT_TRUE(logic.SetOffsetIncrementText("0.5", &error));
    logic.IncrementOffset();
    EXPECT_DOUBLE_EQ(logic.GetOffset(), -2.0);
    logic.DecrementOffset();
    logic.DecrementOffset();
    EXPECT_DOUBLE_EQ(logic.GetOffset(), -3.0);
    EXPECT_EQ(logic.FormatOffsetText(1), CLoadStr(24593) + " 3.000m");
    EXPECT_EQ(logic.FormatOffsetText(0), "-3.000m");
}

// The reference point, its elevation along the segment (also before the
// first vertex, where the grade carries on backwards), and the design point
// moved off the line to either side and lifted.
TEST_F(RefLineLogic, ReferenceAndDesignPointsFollowTheClosedForms)
{
    road(1000, {100});
    // The line turns back to station 1002 after its last vertex, so that
    // station 1005 lies before the first vertex of the first segment.
    FillFigure(figure, {Z(kE0 + 5, kN0 + 10, 100.0), Z(kE0 + 5, kN0 + 50, 104.0), Z(kE0 + 5, kN0 + 2, 99.2)});
    bind();
    EXPECT_DOUBLE_EQ(logic.GetStation(), 1002.0);
    struct Case
    {
        double station, offset, vertical;
        double e, z;
    } cases[] = {
        {1030, 0, 0, kE0 + 5, 102.0},  {1030, 2, 0, kE0 + 7, 102.0},  {1030, -2, 0, kE0 + 3, 102.0},
        {1030, 2, 0.5, kE0 + 7, 102.5}, {1005, 0, 0, kE0 + 5, 99.5},
    };
    for (const Case& c : cases) {
        typeStation(c.station);
        QString error;
        ASSERT_TRUE(logic.SetOffsetText(QString::number(c.offset), &error));
        ASSERT_TRUE(logic.SetVerticalOffsetText(QString::number(c.vertical), &error));
        Pnt ref;
        ASSERT_TRUE(logic.GetRefPointAtStation(nullptr, nullptr, &ref, &error)) << error.toStdString();
        Pnt d;
        double s = 0, o = 0;
        ASSERT_TRUE(logic.GetDesignPoint(&d, &s, &o, &error)) << error.toStdString();
        EXPECT_NEAR(d.GetX(), c.e, kTol) << c.station << " " << c.offset;
        EXPECT_NEAR(d.GetY(), kN0 + c.station - 1000, kTol);
        EXPECT_NEAR(d.GetZ(), c.z, kTol) << c.station << " " << c.offset;
        EXPECT_NEAR(s, c.station, kTol);
        EXPECT_NEAR(o, c.e - kE0, kTol);
    }
}

// Offsets at right angles to segments whose azimuth plus or minus 90 wraps
// past north.
TEST_F(RefLineLogic, OffsetsWrapAtNorth)
{
    struct Case
    {
        double alignmentAzimuth, lineAzimuth;
    } cases[] = {{0.0, 359.9995}, {270.0, 269.9995}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineAzimuth);
        ClearGeometry();
        alignment->setStaStart(1000);
        AddLine(100, c.alignmentAzimuth);
        // From the point 5 m to the right of station 1010, 80 m along the
        // line's azimuth.
        const double ar = c.alignmentAzimuth * M_PI / 180, lr = c.lineAzimuth * M_PI / 180;
        const double e0 = kE0 + 10 * std::sin(ar) + 5 * std::cos(ar), n0 = kN0 + 10 * std::cos(ar) - 5 * std::sin(ar);
        FillFigure(figure, {Z(e0, n0, 10), Z(e0 + 80 * std::sin(lr), n0 + 80 * std::cos(lr), 10)});
        bind();
        typeStation(1050);
        QString error;
        for (double offset : {2.0, -2.0}) {
            ASSERT_TRUE(logic.SetOffsetText(QString::number(offset), &error));
            Pnt ref, d;
            ASSERT_TRUE(logic.GetRefPointAtStation(nullptr, nullptr, &ref, &error)) << error.toStdString();
            ASSERT_TRUE(logic.GetDesignPoint(&d, nullptr, nullptr, &error)) << error.toStdString();
            const double side = (c.lineAzimuth + 90) * M_PI / 180;
            EXPECT_NEAR(d.GetX(), ref.GetX() + offset * std::sin(side), kTol) << offset;
            EXPECT_NEAR(d.GetY(), ref.GetY() + offset * std::cos(side), kTol) << offset;
        }
    }
}

// Lines that give no segment or no elevation, and one that runs against
// the stations: the messages, and nothing stored changes.
TEST_F(RefLineLogic, BadLinesGiveTheirMessages)
{
    road(1000, {100});
    struct Case
    {
        const char* what;
        std::vector<Pnt> vertices;
        double station;
        const char* message; // null: a design point
        double e, z;
    } cases[] = {
        {"one vertex", {Z(kE0 + 5, kN0 + 30, 1)}, 1030,
         "Unable to find intersection point on reference line - two computation points not found", 0, 0},
        {"coincident vertices", {Z(kE0 + 5, kN0 + 10, 1), Z(kE0 + 5, kN0 + 30, 2), Z(kE0 + 5, kN0 + 30, 3)}, 1030,
         "Unable to compute elevation because the two points are overlapping", 0, 0},
        {"against the stations", {Z(kE0 + 5, kN0 + 90, 108), Z(kE0 + 5, kN0 + 50, 104), Z(kE0 + 5, kN0 + 10, 100)},
         1030, nullptr, kE0 + 7, 102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FillFigure(figure, c.vertices);
        bind();
        QString error;
        logic.SetStationText(QString::number(c.station), &error);
        ASSERT_TRUE(logic.SetOffsetText("2", &error));
        const double station = logic.GetStation();
        Pnt d("kept", 1, 2, 3);
        const bool ok = logic.GetDesignPoint(&d, nullptr, nullptr, &error);
        if (c.message) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, c.message);
            EXPECT_EQ(d, Pnt("kept", 1, 2, 3));
            EXPECT_EQ(logic.FormatRawNote(Z(kE0 + 6, kN0 + 30, 1)), QStringLiteral("RefLineStake,") + c.message);
        } else {
            ASSERT_TRUE(ok) << error.toStdString();
            // Right of lower -> upper, the direction of rising stations.
            EXPECT_NEAR(d.GetX(), c.e, kTol);
            EXPECT_NEAR(d.GetZ(), c.z, kTol);
        }
        EXPECT_DOUBLE_EQ(logic.GetStation(), station);
        EXPECT_DOUBLE_EQ(logic.GetOffset(), 2.0);
    }
}

// A measured point against the line: station of its foot, offset from the
// line (left negative), distance along it from the design station.
TEST_F(RefLineLogic, MeasuredPointsAgainstTheLine)
{
    road(1000, {100});
    bind();
    typeStation(1030);
    double along = 0, s = 0, o = 0;
    Pnt foot;
    QString error;
    ASSERT_TRUE(logic.ProjectMeasuredPoint(P(kE0 + 3.5, kN0 + 33), &along, &s, &o, &foot, &error));
    EXPECT_NEAR(o, -1.5, kTol);
    EXPECT_NEAR(s, 1033, kTol);
    EXPECT_NEAR(along, 3, kTol);
    EXPECT_NEAR(foot.GetX(), kE0 + 5, kTol);
    ASSERT_TRUE(logic.ProjectMeasuredPoint(P(kE0 + 7.5, kN0 + 27), &along, &s, &o, nullptr, &error));
    EXPECT_NEAR(o, 2.5, kTol);
    EXPECT_NEAR(along, -3, kTol);
    // The foot past the end of the alignment.
    EXPECT_FALSE(logic.ProjectMeasuredPoint(P(kE0 + 3, kN0 + 130), &along, &s, &o, nullptr, &error));
    EXPECT_EQ(error, "Failed to compute station of measured point along refline");
}

// The staking bar's three lines, the observation bar's texts and the raw
// note, built from the English module's texts.
TEST_F(RefLineLogic, GuidanceAndNotesReadAsTheEnglishModule)
{
    road(1000, {100});
    bind();
    typeStation(1030);
    const QString end = QStringLiteral("\r\r\n");
    QString error;
    struct Case
    {
        double offset;
        Pnt measured;
        QString expected;
    } cases[] = {
        {0, P(kE0 + 5, kN0 + 30),
         CLoadStr(16392) + "1+030.000 " + CLoadStr(24591) + " 0.000m" + end + CLoadStr(24643) + CLoadStr(24644) + end
             + "        " + CLoadStr(24647) + end},
        {-2, P(kE0 + 3.5, kN0 + 33),
         CLoadStr(16392) + "1+033.000 " + CLoadStr(24593) + " 1.500m" + end + CLoadStr(24643) + CLoadStr(24646)
             + "3.000m" + end + "        " + CLoadStr(24648) + "0.500m" + end},
        {2, P(kE0 + 7.5, kN0 + 28),
         CLoadStr(16392) + "1+028.000 " + CLoadStr(24592) + " 2.500m" + end + CLoadStr(24643) + CLoadStr(24645)
             + "2.000m" + end + "        " + CLoadStr(24649) + "0.500m" + end},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(logic.SetOffsetText(QString::number(c.offset), &error));
        Pnt target;
        double s = 0, o = 0;
        ASSERT_TRUE(logic.GetDesignPoint(&target, &s, &o, &error));
        EXPECT_EQ(logic.FormatStakeBarText(c.measured, target, s), c.expected) << c.offset;
    }
    Pnt target;
    ASSERT_TRUE(logic.GetDesignPoint(&target, nullptr, nullptr, &error));
    EXPECT_EQ(logic.FormatStakeBarText(Pnt(), target, 1030), QString());
    EXPECT_EQ(logic.FormatStakeBarText(P(kE0 + 3, kN0 + 150), target, 1030), CLoadStr(24638));
    EXPECT_EQ(logic.FormatStakeBarText(P(kE0 + 3, kN0 + 30), P(kE0, kN0 + 150), 1030), CLoadStr(16391));
    CAlignStakeRefLogic unbound;
    EXPECT_EQ(unbound.FormatStakeBarText(P(1, 1), P(2, 2), 0), "RefLine not initialized");

    // Observation bar: 1.5 left of the line, 0.3 below the design point.
    QString station, offset, height;
    ASSERT_TRUE(logic.FormatMeasuredStaOffset(Z(kE0 + 3.5, kN0 + 30, 101.7), &station, &offset, &height, &error));
    EXPECT_EQ(station, "1+030.000");
    EXPECT_EQ(offset, CLoadStr(24593) + " 1.500m " + CLoadStr(16390));
    EXPECT_EQ(height, "0.300m");

    // The stored point's note; line breaks and commas of its description
    // are the raw writer's to clear.
    typeStation(1030);
    ASSERT_TRUE(logic.SetOffsetText("2", &error));
    const Pnt stored("P1", kE0 + 6.9, kN0 + 30.2, 102.3, QStringLiteral("a,\r\nb"));
    EXPECT_EQ(logic.FormatRawNote(stored),
              "RefLineStake,SS1+030.200,DS1+030.000,SO5.000m,DO5.000m,SH1.900m,DH2.000m,SV0.300m,DV0.000m,PNP1,"
              "SY4000030.200m,DY4000030.000m,SX500006.900m,DX500007.000m,SZ102.300m,DZ102.000m,CF-0.300m,DEa,\r\nb,"
              "NMCL");
    RawRefLineStake v;
    QString failure;
    ASSERT_TRUE(logic.GetRawNoteValues(Pnt("P2", kE0 + 3, kN0 + 30, 102.0), &v, &failure));
    EXPECT_EQ(v.storedRefHorizontal, "-2.000m");
    EXPECT_EQ(v.asBuiltDescription, "");
    EXPECT_EQ(logic.FormatRawNote(Pnt("P3", kE0 + 3, kN0 + 130, 1)),
              "RefLineStake,Failed to compute station of measured point along refline");
    EXPECT_EQ(unbound.FormatRawNote(stored), "RefLineStake,");
}

// The linework may edit the bound line: a moved or replaced vertex is
// stationed again rather than read from what binding found.
TEST_F(RefLineLogic, AnEditedLineIsStationedAgain)
{
    road(1000, {100});
    bind();
    typeStation(1030);
    Pnt d;
    QString error;
    ASSERT_TRUE(logic.GetDesignPoint(&d, nullptr, nullptr, &error));
    EXPECT_NEAR(d.GetZ(), 102.0, kTol);
    // The middle vertex moved back to 20 m: 1030 now lies on the second segment.
    figure.first->next->pnt.SetY(kN0 + 20);
    ASSERT_TRUE(logic.GetDesignPoint(&d, nullptr, nullptr, &error)) << error.toStdString();
    EXPECT_NEAR(d.GetZ(), 104.0 + 4.0 * 10.0 / 70.0, kTol);
    // The figure's nodes replaced by others.
    FillFigure(figure, {Z(kE0 + 5, kN0 + 25, 50.0), Z(kE0 + 5, kN0 + 35, 51.0)});
    ASSERT_TRUE(logic.GetDesignPoint(&d, nullptr, nullptr, &error)) << error.toStdString();
    EXPECT_NEAR(d.GetZ(), 50.5, kTol);
}
