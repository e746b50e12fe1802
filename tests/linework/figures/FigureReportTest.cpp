// The segment report in the program's English texts: each segment kind,
// the figure block (area, drawing circle, lengths) and the empty reports.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "FigureTestSupport.h"
#include "platform/resources/ResourceModule.h"
#include "support/TestSupport.h"
#include "tools/base/QVBaseApp.h"
#include "ui/units/CSurveyUtility.h"

using figtest::E0;
using figtest::FigureBuilder;
using figtest::N0;

namespace {

// Short names keep the node lists below readable. L is also the default type of a node, so it is
// written out only where the field after it has to be given too, as for the centre of the drawing
// circle.
constexpr int L = CFigures::SegLine, C1 = CFigures::SegArcShort, C2 = CFigures::SegArcLong,
              A3 = CFigures::SegArcPoint, S6 = CFigures::SegSpline, K7 = CFigures::SegCircle;

// The program's English texts and a unit service of its own.
class ReportApp : public CQVBaseApp
{
public:
    // Every setting that shapes the expected texts is fixed here: metres with three decimals,
    // degrees, minutes and seconds with one decimal, and azimuths. Changing one of them changes
    // nearly all the strings below.
    ReportApp()
    {
        m_module = CResourceModule::Load(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources"));
        utility.SetUnitLen(UL_Metre);
        utility.SetUnitAng(UA_Dms);
        utility.SetPrecLen(3);
        utility.SetPrecAng(1);
        utility.SetDirection(DIR_Azimuth);
    }
    // The pointer refers to a member of this object. This body runs before the members are
    // destroyed and before the base destructor, so the base no longer sees the address of a dead
    // member.
    ~ReportApp() override { m_pUtility = nullptr; }
    const CResourceModule* GetResourceModule() override { return m_module.get(); }
    // Hands the base the member itself, so what a test sets through app.utility is what code
    // reading m_pUtility finds.
    void CreateUtility() override { m_pUtility = &utility; }

    CSurveyUtility utility;

private:
    std::unique_ptr<CResourceModule> m_module;
};

} // namespace

// The test framework makes a new fixture object for each test, so a unit or direction changed in
// one test does not reach the next. FigureBuilder is a base and app a member, so the figures are
// constructed before the application and freed after it.
class SegmentReport : public ::testing::Test, protected FigureBuilder
{
protected:
    // Changes only the unit setting. Coordinates are not converted: a side of 10 that read 10.000m
    // then reads 10.000'.
    void feet() { app.utility.SetUnitLen(UL_IntlFoot); }
    ReportApp app;
};

// One segment of each kind on an open figure, in metres and azimuths.
TEST_F(SegmentReport, SegmentKinds)
{
    // With this radius a quarter circle is 78.540 long, a half 157.080 and three quarters 235.619,
    // the three arc lengths in the table.
    const double r = 50.0;
    // In the first row the steps 30 and 40 give a length of 50; the rise of 2.5 gives a grade of
    // 5.0% and a slope distance of 50.062. Two rows bracket the change to the word "vertical":
    // 0.0005 across gives the word, 0.002 across with a rise of 0.5 still gives 25000.0%. Without
    // one elevation a line drops its slope, grade and height lines, while an arc keeps an empty
    // height line.
    struct Row
    {
        const char* name;
        // Borrowed: the figures object of the fixture owns it.
        FigInfo* f;
        const char* expected;
    } rows[] = {
        {"line with elevations", make({{"A", E0, N0, 10.0}, {"B", E0 + 30, N0 + 40, 12.5}}),
         "Line A to B\r\nLength: 50.000m\r\nDirection: 36°52'11.6\"\r\n"
         "Slope distance: 50.062m\r\nGrade: 5.0%\r\nHeight difference: 2.500m\r\n"
         "Length A to B: 50.000m\r\n3D length A to B: 50.062m\r\n"},
        {"line falling", make({{"A", E0, N0, 10.0}, {"B", E0 - 40, N0 - 30, 6.0}}),
         "Line A to B\r\nLength: 50.000m\r\nDirection: 233°07'48.4\"\r\n"
         "Slope distance: 50.160m\r\nGrade: -8.0%\r\nHeight difference: -4.000m\r\n"
         "Length A to B: 50.000m\r\n3D length A to B: 50.160m\r\n"},
        {"line without elevations", make({{"A", E0, N0}, {"B", E0 + 30, N0 + 40, 12.5}}),
         "Line A to B\r\nLength: 50.000m\r\nDirection: 36°52'11.6\"\r\n"
         "Length A to B: 50.000m\r\n3D length A to B: 50.000m\r\n"},
        {"almost vertical line", make({{"A", E0, N0, 10.0}, {"B", E0 + 0.0005, N0, 11.0}}),
         "Line A to B\r\nLength: 0.001m\r\nDirection: 90°00'00.0\"\r\n"
         "Slope distance: 1.000m\r\nGrade: vertical\r\nHeight difference: 1.000m\r\n"
         "Length A to B: 0.001m\r\n3D length A to B: 1.000m\r\n"},
        {"steep line just over the limit", make({{"A", E0, N0, 10.0}, {"B", E0, N0 + 0.002, 10.5}}),
         "Line A to B\r\nLength: 0.002m\r\nDirection: 0°00'00.0\"\r\n"
         "Slope distance: 0.500m\r\nGrade: 25000.0%\r\nHeight difference: 0.500m\r\n"
         "Length A to B: 0.002m\r\n3D length A to B: 0.500m\r\n"},
        {"spline step", make({{"A", E0, N0, 1.0}, {"B", E0, N0 - 10, 1.0, S6}}),
         "Line A to B\r\nLength: 10.000m\r\nDirection: 180°00'00.0\"\r\n"
         "Slope distance: 10.000m\r\nGrade: 0.0%\r\nHeight difference: 0.000m\r\n"
         "Length A to B: 10.000m\r\n3D length A to B: 10.000m\r\n"},
        {"arc about a centre, clockwise",
         make({{"S", E0, N0 + r, 10.0}, {"C", E0, N0, 99.0, C1}, {"E", E0 + r, N0, 13.0}}),
         "Arc about a centre, clockwise\r\nStart S, centre C, end E\r\n"
         "Arc length: 78.540m\r\nRadius: 50.000m\r\nHeight difference: 3.000m\r\n"
         "Length S to E: 78.540m\r\n3D length S to E: 78.597m\r\n"},
        {"arc about a centre, long way counter-clockwise",
         make({{"S", E0, N0 + r, 10.0}, {"C", E0, N0, 99.0, C2}, {"E", E0 + r, N0, 7.0}}),
         "Arc about a centre, counter-clockwise\r\nStart S, centre C, end E\r\n"
         "Arc length: 235.619m\r\nRadius: 50.000m\r\nHeight difference: -3.000m\r\n"
         "Length S to E: 235.619m\r\n3D length S to E: 235.639m\r\n"},
        {"arc through a point, counter-clockwise, start without elevation",
         make({{"S", E0, N0 + r}, {"M", E0 - r, N0, 5.0, A3}, {"E", E0, N0 - r, 7.0}}),
         "Arc through a point, counter-clockwise\r\nStart S, on arc M, end E\r\n"
         "Arc length: 157.080m\r\nRadius: 50.000m\r\nHeight difference: \r\n"
         "Length S to E: 157.080m\r\n3D length S to E: 157.080m\r\n"},
        {"arc through a point, clockwise", make({{"S", E0, N0 + r, 1.0}, {"M", E0 + r, N0, 5.0, A3},
                                                  {"E", E0, N0 - r, 1.0}}),
         "Arc through a point, clockwise\r\nStart S, on arc M, end E\r\n"
         "Arc length: 157.080m\r\nRadius: 50.000m\r\nHeight difference: 0.000m\r\n"
         "Length S to E: 157.080m\r\n3D length S to E: 157.080m\r\n"},
    };
    // All figures exist before the first report, and only the first segment of each is asked for.
    // For the arcs, the elevation of the middle node stays out of the result: the centre has 99,
    // yet the height difference is 13 - 10 = 3 and the 3D length is the root of 78.540² + 3²,
    // 78.597.
    for (const Row& row : rows) {
        // The expected text holds degree signs, so it has to be read as UTF-8. A row that differs
        // is reported by name and the loop goes on.
        EXPECT_EQ(figures.GetSegmentReport(row.f->first), QString::fromUtf8(row.expected)) << row.name;
    }
}

// Figures taken from a drawing have nameless nodes: their headings say so.
TEST_F(SegmentReport, DrawingFigures)
{
    // The segment is 5 long, but the figure lines cover both segments, 5 + 10 = 15. The last node
    // has no elevation, so the 3D length stays at the flat 15. The empty ids are still put into
    // the text, which leaves two blanks in "Length  to".
    FigInfo* line = make({{"", E0, N0, 2.0}, {"", E0 + 3, N0 + 4, 2.0}, {"", E0 + 3, N0 + 14}}, 6);
    EXPECT_EQ(figures.GetSegmentReport(line->first),
              QStringLiteral("Line from a drawing\r\nLength: 5.000m\r\nDirection: 36°52'11.6\"\r\n"
                             "Slope distance: 5.000m\r\nGrade: 0.0%\r\nHeight difference: 0.000m\r\n"
                             "Length  to : 15.000m\r\n3D length  to : 15.000m\r\n"));
    // Node fields are filled by position, so NOVALUE must be written out to reach the type and the
    // arc value behind it. Half a circle of radius 5 gives 15.708.
    FigInfo* arc = make({{"", E0, N0 + 5}, {"", E0 + 5, N0, NOVALUE, A3, 2}, {"", E0, N0 - 5}}, 6);
    EXPECT_EQ(figures.GetSegmentReport(arc->first),
              QStringLiteral("Arc through a point, clockwise\r\nPoints from a drawing\r\n"
                             "Arc length: 15.708m\r\nRadius: 5.000m\r\nHeight difference: \r\n"
                             "Length  to : 15.708m\r\n3D length  to : 15.708m\r\n"));
    // A drawing circle: its centre first, then four points on it.
    FigInfo* circle = make({{"", E0, N0, 5.0, L, 7},
                            {"", E0 + 10, N0, 5.0, K7, 7},
                            {"", E0, N0 + 10, 5.0, K7, 7},
                            {"", E0 - 10, N0, 5.0, K7, 7},
                            {"", E0, N0 - 10, 5.0, K7, 7}},
                           6);
    // The report is asked for at the centre node. The radius of 10 gives the circumference 62.832
    // and the area 314.159, and no figure lengths follow.
    EXPECT_EQ(figures.GetSegmentReport(circle->first),
              QStringLiteral("Circle\r\nCentre east: 500000.000m\r\nCentre north: 4000000.000m\r\n"
                             "Centre elevation: 5.000m\r\nRadius: 10.000m\r\nCircumference: 62.832m\r\n"
                             "Area: 314.159m\r\n"));
}

// Closed figures give their area in square units and hectares or acres
// by the job's unit; past 1,000,000,000 square units only the large unit.
TEST_F(SegmentReport, AreasOfClosedFigures)
{
    // The first point is repeated as a fifth node, which is what closes the figure. Each call
    // makes a new figure, and its sides are plain numbers in whatever unit the job has.
    auto rectangle = [this](double w, double h) {
        return make({{"A", E0, N0}, {"B", E0 + w, N0}, {"C", E0 + w, N0 + h}, {"D", E0, N0 + h}, {"A", E0, N0}});
    };
    FigInfo* small = rectangle(20, 10);
    // 40000 by 30000 is 1,200,000,000, past the limit for square units, so its reports show
    // hectares or acres alone.
    FigInfo* large = rectangle(40000, 30000);
    EXPECT_EQ(figures.GetSegmentReport(small->first),
              QStringLiteral("Line A to B\r\nLength: 20.000m\r\nDirection: 90°00'00.0\"\r\n"
                             "Area: 200.000 sq m\r\nArea: 0.0200 ha\r\nPerimeter: 60.000\r\n"));
    EXPECT_EQ(figures.GetSegmentReport(large->first),
              QStringLiteral("Line A to B\r\nLength: 40000.000m\r\nDirection: 90°00'00.0\"\r\n"
                             "Area: 120000.0000 ha\r\nPerimeter: 140000.000\r\n"));
    // The same two figures now count as feet: 200 / 43560 is 0.0046 acres and 1,200,000,000 /
    // 43560 is 27548.2094 acres.
    feet();
    // Asked from the second node, the report describes B to C but gives the area and perimeter of
    // the whole figure.
    EXPECT_EQ(figures.GetSegmentReport(small->first->next),
              QStringLiteral("Line B to C\r\nLength: 10.000'\r\nDirection: 0°00'00.0\"\r\n"
                             "Area: 200.000 sq ft\r\nArea: 0.0046 acres\r\nPerimeter: 60.000\r\n"));
    EXPECT_EQ(figures.GetSegmentReport(large->first),
              QStringLiteral("Line A to B\r\nLength: 40000.000'\r\nDirection: 90°00'00.0\"\r\n"
                             "Area: 27548.2094 acres\r\nPerimeter: 140000.000\r\n"));
}

// Directions follow the job's direction setting and angle unit.
TEST_F(SegmentReport, DirectionsAsTheJobShowsThem)
{
    // The line runs 30 west and 40 north, 36.8699° west of north. That is N36°52'11.6"W as a
    // bearing and 360 - 36.8699 = 323.1301° as an azimuth.
    FigInfo* f = make({{"A", E0, N0}, {"B", E0 - 30, N0 + 40}});
    // This tail does not depend on the direction settings, so both checks share it.
    const QString lengths = QStringLiteral("Length A to B: 50.000m\r\n3D length A to B: 50.000m\r\n");
    app.utility.SetDirection(DIR_Bearing);
    EXPECT_EQ(figures.GetSegmentReport(f->first),
              QStringLiteral("Line A to B\r\nLength: 50.000m\r\nDirection: N36°52'11.6\"W\r\n") + lengths);
    // The figure stays as it is; a report follows the settings in force when it is asked for.
    app.utility.SetDirection(DIR_Azimuth);
    app.utility.SetUnitAng(UA_DecDeg);
    app.utility.SetPrecAng(4);
    EXPECT_EQ(figures.GetSegmentReport(f->first),
              QStringLiteral("Line A to B\r\nLength: 50.000m\r\nDirection: 323.1301°\r\n") + lengths);
}

// No report where no segment starts: the last node, an arc without its end,
// none.
TEST_F(SegmentReport, EmptyWhereNoSegmentStarts)
{
    FigInfo* f = make({{"A", E0, N0}, {"B", E0 + 1, N0}});
    // C is marked as an arc centre but no node follows it, so the segment starting at B has no
    // end.
    FigInfo* unfinished = make({{"A", E0, N0}, {"B", E0 + 1, N0}, {"C", E0 + 1, N0 + 1, NOVALUE, C1}});
    FigInfo* single = make({{"A", E0, N0}});
    EXPECT_EQ(figures.GetSegmentReport(f->last), QString());
    EXPECT_EQ(figures.GetSegmentReport(unfinished->first->next), QString());
    EXPECT_EQ(figures.GetSegmentReport(single->first), QString());
    EXPECT_EQ(figures.GetSegmentReport(nullptr), QString());
    // The segment before the unfinished arc still reports.
    EXPECT_TRUE(figures.GetSegmentReport(unfinished->first).startsWith(QStringLiteral("Line A to B\r\n")));
}
