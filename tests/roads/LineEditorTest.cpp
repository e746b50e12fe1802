// The line element editor driven through its rows as a user types them and
// through a map pick of the end point.

#include <cmath>

#include "RoadEditorFixture.h"

using namespace roadtest;
using roadfix::kE0;
using roadfix::kN0;

class LineEditor : public RoadEditorTest
{
public:
    void SetUp() override
    {
        RoadEditorTest::SetUp();
        alignment->setStaStart(100.0);
        line = AddLine(100.0, 0.0);
    }
    void TearDown() override
    {
        le.reset();
        RoadEditorTest::TearDown();
    }
    CLineEditor* Open()
    {
        le = std::make_unique<CLineEditor>();
        le->ShowModeless(1);
        le->SetLine(line, alignment, nullptr);
        return le.get();
    }
    struct Shape
    {
        double length, dir, e, n;
    };
    Shape Now() const
    {
        return {line->getLength(), line->getDir(), line->getEnd()->getEasting(), line->getEnd()->getNorthing()};
    }
    void ExpectShape(const Shape& want)
    {
        const Shape s = Now();
        EXPECT_NEAR(s.length, want.length, 1e-6);
        EXPECT_NEAR(s.dir, want.dir, 1e-6);
        EXPECT_NEAR(s.e, want.e, 1e-6);
        EXPECT_NEAR(s.n, want.n, 1e-6);
    }

    LineQV* line = nullptr;
    std::unique_ptr<CLineEditor> le;
};

TEST_F(LineEditor, RowsShowTheStartReadOnlyAndTheLine)
{
    doc.add("S", 0.0, 0.0);
    line->getStart()->setPntRef("S");
    Open();
    CGridCtrl& g = le->Grid();
    ASSERT_EQ(g.GetRowCount(), CLineEditor::RowCount);
    const QStringList labels = {"Start Station", "Start Point", "Start North", "Start East", "Direction",
                                "Length",        "End North",   "End East",    "End Station", "End Point"};
    for (int r = 0; r < CLineEditor::RowCount; ++r)
        EXPECT_EQ(g.GetItemText(r, 0), labels[r]) << r;
    EXPECT_EQ(le->RowText(CLineEditor::RowStartStation), "0+100.000");
    EXPECT_EQ(le->RowText(CLineEditor::RowStartPoint), "S");
    EXPECT_EQ(le->RowText(CLineEditor::RowStartNorth), "4000000.000m");
    EXPECT_EQ(le->RowText(CLineEditor::RowLength), "100.000m");
    EXPECT_EQ(le->RowText(CLineEditor::RowEndNorth), "4000100.000m");
    EXPECT_EQ(le->RowText(CLineEditor::RowEndStation), "0+200.000");
    EXPECT_EQ(le->RowText(CLineEditor::RowEndPoint), "");
    EXPECT_EQ(g.GetItemImage(CLineEditor::RowEndPoint, 0), CLineEditor::ImageEndPoint);
    for (int r = 0; r < CLineEditor::RowCount; ++r)
        EXPECT_EQ(g.IsCellEditable(r, 1), r >= CLineEditor::RowDirection) << r;
    dlgtest::Shoot(le.get(), "line_editor");
    EXPECT_EQ(dlgtest::LayoutFaults(le.get()), QStringList());
}

// Each way of setting the line, and what it keeps.
TEST_F(LineEditor, DirectionLengthEndAndStationRows)
{
    struct Case
    {
        const char* name;
        int row;
        const char* text;
        Shape want;
    };
    const Case cases[] = {
        {"the direction keeps the length", CLineEditor::RowDirection, "90", {100.0, 90.0, kE0 + 100.0, kN0}},
        {"the length keeps the direction", CLineEditor::RowLength, "40", {40.0, 0.0, kE0, kN0 + 40.0}},
        {"the end easting", CLineEditor::RowEndEast, "500075", {125.0, std::atan2(75.0, 100.0) * 180 / M_PI, kE0 + 75.0, kN0 + 100.0}},
        {"the end northing", CLineEditor::RowEndNorth, "3999900", {100.0, 180.0, kE0, kN0 - 100.0}},
        {"end station 150 on a start of 100", CLineEditor::RowEndStation, "0+150", {50.0, 0.0, kE0, kN0 + 50.0}},
        {"an end station as a plain number", CLineEditor::RowEndStation, "180", {80.0, 0.0, kE0, kN0 + 80.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line->InitFromPoints(roadfix::P(kE0, kN0), roadfix::P(kE0, kN0 + 100.0));
        Open();
        le->ApplyRow(c.row, c.text);
        ExpectShape(c.want);
        // The start never moves.
        EXPECT_DOUBLE_EQ(line->getStart()->getEasting(), kE0);
        EXPECT_DOUBLE_EQ(line->getStart()->getNorthing(), kN0);
    }
}

// An equation before the line: the typed display station is converted first.
TEST_F(LineEditor, AnEndStationAcrossAnEquation)
{
    AddEquation(100.0, 100.0, 500.0);
    Open();
    EXPECT_EQ(le->RowText(CLineEditor::RowStartStation), "0+500.000");
    le->ApplyRow(CLineEditor::RowEndStation, "0+550");
    ExpectShape({50.0, 0.0, kE0, kN0 + 50.0});
    EXPECT_EQ(le->RowText(CLineEditor::RowEndStation), "0+550.000");
}

// Texts that give no value leave the line as it was: an emptied or
// unreadable coordinate never sends the end to the origin, and a station
// the equations cannot place is reported and not taken.
TEST_F(LineEditor, UnreadableEntriesLeaveTheLineUnchanged)
{
    AddEquation(150.0, 150.0, 400.0);
    Open();
    const Shape before = Now();
    QStringList told;
    units.SetMessageHook([&told](const UnitsMessage& m) { told << m.text; });
    struct Case
    {
        int row;
        const char* text;
        int reported; // by the unit service, which reads the text
        int boxes;    // message boxes of the editor
    };
    const Case cases[] = {
        {CLineEditor::RowEndNorth, "", 0, 0},      {CLineEditor::RowEndEast, "", 0, 0},
        {CLineEditor::RowEndNorth, "abc", 1, 0},   {CLineEditor::RowEndEast, "1x2", 1, 0},
        {CLineEditor::RowDirection, "", 0, 0},     {CLineEditor::RowDirection, "north", 1, 0},
        {CLineEditor::RowLength, "", 0, 0},        {CLineEditor::RowLength, "long", 1, 0},
        {CLineEditor::RowEndStation, "", 0, 0},    {CLineEditor::RowEndStation, "0+300", 0, 1},
        {CLineEditor::RowEndPoint, "NOPE", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " '" + c.text + "'");
        told.clear();
        QStringList seen;
        for (int k = 0; k < c.boxes; ++k)
            QueueMessage(&seen);
        le->ApplyRow(c.row, c.text);
        EXPECT_EQ(told.size(), c.reported) << told.join('|').toStdString();
        EXPECT_EQ(seen.size(), c.boxes);
        ExpectShape(before);
        EXPECT_FALSE(line->getEnd()->hasValue_PntRef());
        if (c.boxes)
            EXPECT_EQ(seen.value(0), "End Station Error: Station 0+300 is not on the alignment.");
    }
    units.SetMessageHook(nullptr);
}

// A tap on the end point's label picks it on the map; the line then ends
// there and the row names it.
TEST_F(LineEditor, APickedEndPoint)
{
    doc.add("E7", 30.0, 40.0);
    Open();
    le->OnGridClick(CLineEditor::RowEndPoint, 0);
    ASSERT_EQ(roads.picks.size(), 1u);
    EXPECT_EQ(roads.picks[0], std::make_pair(1, QString("Pick the end point of the line")));
    EXPECT_FALSE(le->IsWindowVisible());
    Pnt picked("E7", kE0 + 30.0, kN0 + 40.0, NOVALUE);
    roads.Pick(&picked);
    EXPECT_EQ(roads.picks.back().first, 0);
    EXPECT_TRUE(le->IsWindowVisible());
    ExpectShape({50.0, std::atan2(30.0, 40.0) * 180 / M_PI, kE0 + 30.0, kN0 + 40.0});
    EXPECT_EQ(le->RowText(CLineEditor::RowEndPoint), "E7");
    // Emptied, the row lets go of the point and keeps the place.
    le->ApplyRow(CLineEditor::RowEndPoint, "");
    EXPECT_FALSE(line->getEnd()->hasValue_PntRef());
    EXPECT_NEAR(line->getLength(), 50.0, 1e-6);
    // A pick given up changes nothing.
    le->OnGridClick(CLineEditor::RowEndPoint, 0);
    roads.Pick(nullptr, 2472);
    EXPECT_TRUE(le->IsWindowVisible());
    EXPECT_NEAR(line->getLength(), 50.0, 1e-6);
}

// Cancel puts the line back and hands the alignment editor no turn; OK
// hands it the turn, and the elements after follow.
TEST_F(LineEditor, CancelRestoresOkHandsBackTheTurn)
{
    LineQV* next = AddLine(30.0, 0.0);
    OpenEditor();
    editor->OnGridClick(RowOf(line), 0, true);
    CLineEditor* own = editor->GetLineEditor();
    own->ApplyRow(CLineEditor::RowDirection, "30");
    own->ApplyRow(CLineEditor::RowLength, "60");
    own->OnCancel();
    EXPECT_DOUBLE_EQ(own->GetLastDirectionChange(), 0.0);
    ExpectShape({100.0, 0.0, kE0, kN0 + 100.0});
    EXPECT_NEAR(next->getStart()->getNorthing(), kN0 + 100.0, 1e-6);

    editor->OnGridClick(RowOf(line), 0, true);
    own->ApplyRow(CLineEditor::RowDirection, "30");
    own->OnOK();
    EXPECT_NEAR(own->GetLastDirectionChange(), 30.0, 1e-9);
    EXPECT_NEAR(next->getDir(), 30.0, 1e-9);
    EXPECT_NEAR(next->getStart()->getEasting(), line->getEnd()->getEasting(), 1e-6);
}

// A cell left with the text it showed changes nothing: a 100 m line at an
// odd direction keeps its length when its end cells, shown to the
// millimetre, are tapped through, rather than taking the rounded end and
// the length derived from it (100.0002).
TEST_F(LineEditor, ACellLeftUnchangedKeepsTheFullPrecision)
{
    Open();
    le->ApplyRow(CLineEditor::RowDirection, "33.3333");
    le->ApplyRow(CLineEditor::RowLength, "100");
    const Shape typed = Now();
    ASSERT_DOUBLE_EQ(typed.length, 100.0);
    for (int row : {CLineEditor::RowDirection, CLineEditor::RowLength, CLineEditor::RowEndNorth,
                    CLineEditor::RowEndEast, CLineEditor::RowEndStation, CLineEditor::RowEndPoint}) {
        SCOPED_TRACE(row);
        le->ApplyRow(row, le->RowText(row));
        const Shape s = Now();
        EXPECT_DOUBLE_EQ(s.length, typed.length);
        EXPECT_DOUBLE_EQ(s.dir, typed.dir);
        EXPECT_DOUBLE_EQ(s.e, typed.e);
        EXPECT_DOUBLE_EQ(s.n, typed.n);
    }
    // A changed text is still taken.
    le->ApplyRow(CLineEditor::RowEndNorth, QString::number(typed.n + 1.0, 'f', 4));
    EXPECT_NEAR(Now().n, typed.n + 1.0, 1e-4); // the text has four decimals
    EXPECT_GT(Now().length, 100.5);
}
