// The vertical profile editor driven through its controls: the element grid
// with its grades and the high/low list, insertion by the menu, deletion,
// in-place edits that keep what cannot be read, the order check of OK, Cancel
// giving back the profile as it was, the drawing's marks and a real file
// edited, saved and checked by xmllint. With a screenshot at 640 x 480.
#include "MenuButtonDriver.h"
#include "TemplateFixture.h"

#include <QAbstractButton>
#include <QFile>
#include <cmath>

#include "design/ProfAlignQV.h"
#include "design/Profile.h"
#include "design/ProfileCollection.h"
#include "design/landxml/LandXML.h"
#include "roads/ProfileEditor.h"
#include "support/Xmllint.h"
#include "tools/lx/CircCurve.h"
#include "tools/lx/ParaCurve.h"
#include "tools/lx/UnsymParaCurve.h"

namespace {

using namespace roadtest;

// Stands for a value a table leaves out. Make tests for it with != and skips the setter, so the
// element really has no value there.
constexpr double U = NOVALUE;

struct El
{
    int kind; // 40 PVI, 41 parabola, 42 asymmetric, 43 circle
    // What a and b mean depends on kind: for 41, a is the length; for 42, a is the length in and b
    // the length out; for 43, a is the radius. A plain PVI ignores both.
    double station, elevation, a = U, b = U;
};

// Adds one profile and its editor to the alignment of the base fixture. A test builds the elements
// with Make, shows them with Open, then works through grid edits, commands and taps. The editor
// changes the same profile object the fixture points to, so tests check the grid and the elements
// side by side.
class ProfileEditor : public SceneEditorTest
{
public:
    void SetUp() override
    {
        SceneEditorTest::SetUp();
        // The base must have built the alignment first. Azimuth 0 runs due north, and 1000 of
        // length gives the alignment a stretch for the stations of the tables to fall on.
        AddLine(1000.0, 0.0);
        // Complaints of the unit service about unreadable values land in this list. They do not go
        // through the message box answers that QueueMessage sets up.
        units.SetMessageHook([this](const UnitsMessage& m) { unitMessages << m.title + ": " + m.text; });
    }
    void TearDown() override
    {
        // The editor was handed the alignment, the profile and the owner by pointer, so it has to
        // go before the base takes its surroundings down.
        pe.reset();
        SceneEditorTest::TearDown();
    }
    // Gives the alignment a new profile and points the fixture at it. The editor keeps showing the
    // former one until Open is called again.
    ProfAlignQV* Make(std::initializer_list<El> elements)
    {
        profile = roadfix::AddProfile(alignment, {});
        for (const El& e : elements) {
            PVI* p = nullptr;
            switch (e.kind) {
            case 41: {
                auto* c = new ParaCurve(profile);
                // A parabola may be left without a length. The two kinds below pass a and b on
                // unchecked, so their table rows have to give them.
                if (e.a != U)
                    c->setLength(e.a);
                p = c;
                break;
            }
            case 42: {
                auto* c = new UnsymParaCurve(profile);
                c->setLengthIn(e.a);
                c->setLengthOut(e.b);
                p = c;
                break;
            }
            case 43: {
                auto* c = new CircCurve(profile);
                c->setRadius(e.a);
                p = c;
                break;
            }
            default: p = new PVI(profile); break;
            }
            if (e.station != U)
                p->setStation(e.station);
            if (e.elevation != U)
                p->setElevation(e.elevation);
            // Elements stay in the order of the table and are not sorted by station, which lets a
            // test set up a profile that is out of order.
            profile->PVIElements().append(p);
        }
        return profile;
    }
    // The window is made once and used again: a later call only hands it the current alignment and
    // profile. Toggles pressed by a test therefore have to be put back before the next case of a
    // loop.
    CProfileEditor* Open()
    {
        if (!pe) {
            pe = std::make_unique<CProfileEditor>();
            pe->ShowModeless(1);
        }
        pe->Open(alignment, profile, &owner);
        return pe.get();
    }
    // Row 0 is the header and is left out, so index i of the result is grid row i + 1.
    QStringList Column(int col)
    {
        QStringList out;
        for (int r = 1; r < pe->Grid().GetRowCount(); ++r)
            out << pe->Grid().GetItemText(r, col);
        return out;
    }
    // Hands the text over as a finished in-place edit. Rows count from 1 for the first element.
    void Edit(int row, int col, const QString& text) { pe->Grid().CommitEdit(row, col, text, -1); }
    // The whole profile as text, so that one comparison covers each value that is written out.
    QByteArray ProfileXml()
    {
        FStream s;
        profile->toXml(s);
        return s.bytes();
    }

    // A press as the user's tap gives it: a two-state button toggles first.
    static void Press(CWnd& button) { qobject_cast<QAbstractButton*>(button.GetWidget())->click(); }

    // Set by Make, or pointed at a profile of a loaded document by the test on real files. The
    // fixture does not delete it.
    ProfAlignQV* profile = nullptr;
    std::unique_ptr<CProfileEditor> pe;
    QStringList unitMessages;
};

TEST_F(ProfileEditor, GradesSkipUnsetValuesAndStartEmpty)
{
    // A grade is the rise over the run from the row before, in percent: (52 - 50) / 100 gives
    // 2.0000 and (51 - 52) / 200 gives -0.5000. A row without a station is passed over, so the
    // third row measures from the first. A row without an elevation blanks its own grade and the
    // next one too. Equal stations have no run to divide by and stay blank; the row after them
    // measures from the second, (52 - 51) / 100, not from the first.
    const struct
    {
        const char* name;
        std::initializer_list<El> elements;
        QStringList grades;
    } cases[] = {
        {"plain", {{40, 1000, 50}, {40, 1100, 52}, {40, 1300, 51}}, {"", "2.0000", "-0.5000"}},
        {"unset station skipped", {{40, 1000, 50}, {40, U, 70}, {40, 1100, 51}}, {"", "", "1.0000"}},
        {"unset elevation", {{40, 1000, 50}, {40, 1100, U}, {40, 1200, 54}, {40, 1300, 55}}, {"", "", "", "1.0000"}},
        {"equal stations", {{40, 1000, 50}, {40, 1000, 51}, {40, 1100, 52}}, {"", "", "1.0000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.elements);
        Open();
        EXPECT_EQ(Column(CProfileEditor::ColGrade), c.grades);
        // Width 0 hides the column from the user, while its texts can still be read.
        EXPECT_EQ(pe->Grid().GetColumnWidth(CProfileEditor::ColInternal), 0);
        for (int r = 1; r < pe->Grid().GetRowCount(); ++r)
            EXPECT_FALSE(pe->Grid().IsCellEditable(r, CProfileEditor::ColGrade));
    }
    // The internal column holds the station itself, the shown one is
    // through the equation.
    AddEquation(1050.0, 1050.0, 2000.0);
    Make({{40, 1000, 50}, {40, 1100, 52}});
    Open();
    EXPECT_EQ(Column(CProfileEditor::ColInternal), QStringList({"1+000.000", "1+100.000"}));
    // 1100 lies 50 past the equation at 1050, whose ahead station is 2000, so it shows as
    // 2+050.000. 1000 lies before the equation and reads the same in both columns.
    EXPECT_EQ(Column(CProfileEditor::ColStation), QStringList({"1+000.000", "2+050.000"}));
}

TEST_F(ProfileEditor, HighAndLowPointsOfCrestsAndSags)
{
    // The elevations follow from the curve's start. For the first case it is at 1050, elevation
    // 51; 50 further on the tangent gives 52, and the curve takes off 0.04 / 200 * 50 * 50 = 0.5,
    // leaving 51.500. In the second the start is at 51.5, the tangent gives 53.75 after 75 and the
    // curve takes off 1.125, leaving 52.625.
    const struct
    {
        std::initializer_list<El> elements;
        QStringList kinds, stations, elevations;
    } cases[] = {
        // +2 % / -2 % over 100: g1 L / (g1 - g2) = 50 past the curve's start;
        // the ends of the profile are listed as well.
        {{{40, 1000, 50}, {41, 1100, 52, 100}, {40, 1200, 50}},
         {"Low", "High", "Low"},
         {"1+000.000", "1+100.000", "1+200.000"},
         {"50.000m", "51.500m", "50.000m"}},
        // +3 % / -1 %: 75 past the start at 1050.
        {{{40, 1000, 50}, {41, 1100, 53, 100}, {40, 1200, 52}},
         {"Low", "High", "Low"},
         {"1+000.000", "1+125.000", "1+200.000"},
         {"50.000m", "52.625m", "52.000m"}},
        {{{40, 1000, 52}, {41, 1100, 50, 100}, {40, 1200, 52}},
         {"High", "Low", "High"},
         {"1+000.000", "1+100.000", "1+200.000"},
         {"52.000m", "50.500m", "52.000m"}},
    };
    for (const auto& c : cases) {
        Make(c.elements);
        Open();
        Press(pe->HighLowToggle());
        ASSERT_TRUE(pe->HighLowToggle().GetCheck());
        // With the toggle down the same grid holds the list of points: kind in column 0, station
        // in 2, elevation in 3.
        EXPECT_EQ(Column(0), c.kinds);
        EXPECT_EQ(Column(2), c.stations);
        EXPECT_EQ(Column(3), c.elevations);
        EXPECT_FALSE(pe->AppendButton().IsWindowEnabled());
        // A click on a point marks it and gives the elevation there.
        pe->OnGridClick(2, 0);
        EXPECT_EQ(pe->StationEdit().GetWindowText(), c.stations[1]);
        EXPECT_EQ(pe->ElevationEdit().GetWindowText(), c.elevations[1]);
        // The text ends in the unit letter, which is cut off before the number is read.
        EXPECT_NEAR(pe->GetCurrentElevation(), c.elevations[1].chopped(1).toDouble(), 1e-3);
        // Back to the element grid. The window is shared by the cases, so without this the next
        // press would switch the list off and the check of the toggle would fail.
        Press(pe->HighLowToggle());
    }
}

TEST_F(ProfileEditor, ElementsAreAppendedAndInsertedByTheMenu)
{
    Make({{40, 1000, 50}, {40, 1200, 52}});
    Open();
    const UINT kinds[] = {CProfileEditor::CmdParaCurve, CProfileEditor::CmdUnsymParaCurve, CProfileEditor::CmdCircCurve,
                          CProfileEditor::CmdPVI};
    for (UINT k : kinds) {
        // The menu is answered from the script, so the choice has to be queued before the command
        // that opens it.
        ModalScript::QueueAnswer(int(k));
        pe->WindowProc(WM_COMMAND, CProfileEditor::IdAppend, 0);
    }
    EXPECT_EQ(Column(0), QStringList({"PVI", "PVI", "Parabola", "Unsym. Parabola", "Circular", "PVI"}));
    // Only the cells of a kind's own values take input.
    CGridCtrl& g = pe->Grid();
    // One line for each appended element, in the order of kinds above; the columns are length in,
    // length out and radius. A parabola keeps its single length in the length in column.
    const bool editable[4][3] = {{true, false, false}, {true, true, false}, {false, false, true}, {false, false, false}};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(g.IsCellEditable(3 + i, CProfileEditor::ColLengthIn + c), editable[i][c]) << i << " " << c;

    // Insert needs a selection: without one nothing goes in.
    EXPECT_FALSE(pe->InsertButton().IsWindowEnabled());
    ModalScript::QueueAnswer(int(CProfileEditor::CmdPVI));
    // The command is sent straight to the window because a tap on the disabled button would not
    // bring it about.
    pe->WindowProc(WM_COMMAND, CProfileEditor::IdInsert, 0);
    EXPECT_EQ(profile->PVIElements().size(), 6);
    pe->OnGridClick(2, 0);
    // Kept as a pointer so that the checks below can tell this very element from another one with
    // the same values.
    PVI* second = profile->PVIElements()[1];
    EXPECT_EQ(pe->GetSelection(), second);
    ASSERT_TRUE(pe->InsertButton().IsWindowEnabled());
    ModalScript::QueueAnswer(int(CProfileEditor::CmdParaCurve));
    pe->WindowProc(WM_COMMAND, CProfileEditor::IdInsert, 0);
    ASSERT_EQ(profile->PVIElements().size(), 7);
    EXPECT_EQ(profile->PVIElements()[1]->getKind(), LXK_ParaCurve);
    EXPECT_EQ(profile->PVIElements()[2], second);
    // Inserting drops the selection, so a further insert needs a new click in the grid.
    EXPECT_EQ(pe->GetSelection(), nullptr);
}

TEST_F(ProfileEditor, DeleteAsksWithTheStationAndElevation)
{
    Make({{40, 1000, 50}, {40, 1100, 52}, {40, 1200, 51}});
    Open();
    pe->OnGridClick(2, 1);
    QStringList seen;
    // The first answer refuses, and the element must still be there. The selection outlasts the
    // refusal, so the second command needs no new click.
    QueueMessage(&seen, IDCANCEL);
    pe->WindowProc(WM_COMMAND, CProfileEditor::IdDelete, 0);
    EXPECT_EQ(seen, QStringList({"Delete Element: Delete the element at station 1+100.000, elevation 52.000m?"}));
    EXPECT_EQ(profile->PVIElements().size(), 3);
    QueueMessage(&seen, IDOK);
    pe->WindowProc(WM_COMMAND, CProfileEditor::IdDelete, 0);
    EXPECT_EQ(profile->PVIElements().size(), 2);
    EXPECT_EQ(Column(CProfileEditor::ColStation), QStringList({"1+000.000", "1+200.000"}));
    EXPECT_FALSE(pe->DeleteButton().IsWindowEnabled());
}

TEST_F(ProfileEditor, CellEditsApplyAndKeepWhatCannotBeRead)
{
    Make({{40, 1000, 50}, {41, 1100, 52, 80}, {40, 1200, 51}});
    Open();
    PVI* crest = profile->PVIElements()[1];
    // The cast holds because the second element of the table has kind 41, which Make builds as a
    // ParaCurve.
    auto* para = static_cast<ParaCurve*>(crest);
    Edit(2, CProfileEditor::ColElevation, "53");
    EXPECT_DOUBLE_EQ(crest->getElevation(), 53.0);
    // Recomputed from the new elevation: (53 - 50) / 100 is 3 percent.
    EXPECT_EQ(pe->Grid().GetItemText(2, CProfileEditor::ColGrade), "3.0000");
    EXPECT_EQ(pe->GetSelection(), crest);
    Edit(2, CProfileEditor::ColLengthIn, "120");
    EXPECT_DOUBLE_EQ(para->getLength(), 120.0);

    // Unreadable: the unit service says so and the element keeps its value.
    for (int col : {int(CProfileEditor::ColElevation), int(CProfileEditor::ColLengthIn)}) {
        // Emptied for each column, so that the count of one belongs to this edit alone.
        unitMessages.clear();
        Edit(2, col, "abc");
        EXPECT_EQ(unitMessages.size(), 1) << col;
    }
    EXPECT_DOUBLE_EQ(crest->getElevation(), 53.0);
    EXPECT_DOUBLE_EQ(para->getLength(), 120.0);
    EXPECT_EQ(pe->Grid().GetItemText(2, CProfileEditor::ColElevation), "53.000m");
    EXPECT_EQ(pe->Grid().GetItemText(2, CProfileEditor::ColLengthIn), "120.000m");

    // Empty cells unset the values.
    Edit(2, CProfileEditor::ColLengthIn, "");
    EXPECT_FALSE(para->hasValue_Length());
    Edit(2, CProfileEditor::ColElevation, "");
    EXPECT_FALSE(crest->hasValue_Elevation());

    // A station the alignment cannot place: "Station Error", the element
    // keeps its station.
    QStringList seen;
    // An unreadable station is reported in a message box, unlike lengths and elevations, so it
    // needs an answer in the script.
    QueueMessage(&seen);
    Edit(2, CProfileEditor::ColStation, "x+y");
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen.first().startsWith("Station Error: ")) << seen.first().toStdString();
    EXPECT_DOUBLE_EQ(crest->getStation(), 1100.0);
    Edit(2, CProfileEditor::ColStation, "1+150");
    // The alignment has no equation in this test, so the typed station is also the internal one.
    EXPECT_DOUBLE_EQ(crest->getStation(), 1150.0);
    EXPECT_EQ(pe->Grid().GetItemText(2, CProfileEditor::ColInternal), "1+150.000");
    Edit(2, CProfileEditor::ColStation, "");
    EXPECT_FALSE(crest->hasValue_Station());
    EXPECT_EQ(pe->Grid().GetItemText(2, CProfileEditor::ColInternal), "");
}

TEST_F(ProfileEditor, OkRefusesElementsOutOfOrderAndNamesTheRow)
{
    Make({{40, 1000, 50}, {40, 1100, 52}, {40, 1200, 51}, {40, 1300, 50}});
    Open();
    // Moves the third element from 1200 to 1050, before its neighbour at 1100.
    Edit(3, CProfileEditor::ColStation, "1+050");
    // The grid keeps the order until it is filled again.
    EXPECT_EQ(Column(CProfileEditor::ColStation).at(2), "1+050.000");
    // Asked before OK, so the test need not assume which of the two neighbours is reported, only
    // that the editor marks the same one.
    PVI* named = profile->FindOverlappingElement();
    ASSERT_NE(named, nullptr);
    QStringList seen;
    QueueMessage(&seen);
    pe->WindowProc(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(seen, QStringList({"Vertical Profile: FG: An element is out of order or overlaps its neighbour."}));
    EXPECT_TRUE(pe->IsWindowVisible());
    // A refused OK leaves the window open and does not tell the owner anything.
    EXPECT_TRUE(owner.refreshes.empty());
    const int row = pe->RowOf(named);
    // The focus goes to the column of width 0, while the selected range marks the row itself up to
    // column 7.
    EXPECT_EQ(pe->Grid().GetFocusCell(), CCellID(row, CProfileEditor::ColInternal));
    const CCellRange picked = pe->Grid().GetSelectedRange();
    EXPECT_EQ(picked.minRow, row);
    EXPECT_EQ(picked.maxRow, row);
    EXPECT_EQ(picked.maxCol, 7);

    // 1250 lies between 1100 and 1300, so the order holds again and the same OK goes through.
    Edit(3, CProfileEditor::ColStation, "1+250");
    pe->WindowProc(WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(pe->IsWindowVisible());
    EXPECT_EQ(owner.refreshes, (std::vector<std::pair<int, int>>{{1, 0}}));
}

TEST_F(ProfileEditor, OneOrTwoElementsAreAlwaysAccepted)
{
    // The second table runs backwards, 1200 before 1100, and is still accepted: the order is not
    // held against a profile this short.
    for (auto elements : {std::initializer_list<El>{{40, 1200, 50}},
                          std::initializer_list<El>{{40, 1200, 50}, {40, 1100, 51}}}) {
        // The owner gathers its calls over the whole test, so the list is emptied to leave just
        // the call of this round.
        owner.refreshes.clear();
        Make(elements);
        Open();
        pe->WindowProc(WM_COMMAND, IDOK, 0);
        EXPECT_EQ(owner.refreshes, (std::vector<std::pair<int, int>>{{1, 0}}));
    }
}

TEST_F(ProfileEditor, CancelWritesTheSameProfileAsBefore)
{
    Make({{40, 1000, 50}, {41, 1100, 52, 80}, {42, 1300, 49, 40, 60}, {43, 1500, 53, 2000}, {40, 1700, 51}});
    // Taken before the editor opens, so that it is the state Cancel has to give back.
    const QByteArray before = ProfileXml();
    Open();
    Edit(2, CProfileEditor::ColElevation, "60");
    // Row 3 is the asymmetric curve, whose length out was 60. Together with the append and the
    // deletion below, the edits touch values as well as the list of elements.
    Edit(3, CProfileEditor::ColLengthOut, "10");
    ModalScript::QueueAnswer(int(CProfileEditor::CmdPVI));
    pe->WindowProc(WM_COMMAND, CProfileEditor::IdAppend, 0);
    pe->OnGridClick(1, 0);
    ModalScript::QueueAnswer(IDOK);
    pe->WindowProc(WM_COMMAND, CProfileEditor::IdDelete, 0);
    // Without a real change at this point, the comparison after Cancel would prove nothing.
    ASSERT_NE(ProfileXml(), before);
    pe->WindowProc(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(ProfileXml(), before);
    // The owner is told about a cancel as well, with 0 for accepted.
    EXPECT_EQ(owner.refreshes, (std::vector<std::pair<int, int>>{{0, 0}}));
    // Opened again, the editor shows the profile as it is.
    Open();
    EXPECT_EQ(Column(CProfileEditor::ColElevation),
              QStringList({"50.000m", "52.000m", "49.000m", "53.000m", "51.000m"}));
}

TEST_F(ProfileEditor, StationQueryGivesTheElevationThere)
{
    Make({{40, 1000, 50}, {40, 1200, 54}});
    Open();
    Press(pe->QueryToggle());
    EXPECT_TRUE(pe->StationEdit().IsWindowVisible());
    EXPECT_FALSE(pe->Graphic().IsWindowVisible());
    pe->StationEdit().SetWindowText("1+050");
    // Setting the text moves no focus, so the handler that reads the station is called directly.
    pe->OnStationKillFocus();
    // The grade is (54 - 50) / 200 = 2 percent, so 50 past the start the elevation is 50 + 1 = 51.
    EXPECT_EQ(pe->ElevationEdit().GetWindowText(), "51.000m");
    QStringList seen;
    QueueMessage(&seen);
    pe->StationEdit().SetWindowText("x+y");
    pe->OnStationKillFocus();
    EXPECT_EQ(seen.size(), 1);
    // A station that cannot be placed empties both fields, so that no elevation of the former
    // query is left standing.
    EXPECT_EQ(pe->StationEdit().GetWindowText(), "");
    EXPECT_EQ(pe->ElevationEdit().GetWindowText(), "");
    Press(pe->QueryToggle());
    EXPECT_TRUE(pe->Graphic().IsWindowVisible());
}

// The drawing's current station and the selected curve's start and end,
// read back from the scene; the screenshot shows a selected parabola.
TEST_F(ProfileEditor, GraphicMarksTheStationAndTheSelectedCurve)
{
    Make({{40, 1000, 50}, {41, 1100, 52, 80}, {42, 1300, 49, 40, 60}, {40, 1500, 51}});
    Open();
    const hk::Key seg = pe->Graphic().GetSegmentKey();
    ASSERT_TRUE(hk::IsValidKey(seg));
    // The parabola reaches half its length to each side: 1100 - 40 and 1100 + 40. The asymmetric
    // curve has its own two lengths: 1300 - 40 = 1260 and 1300 + 60 = 1360.
    const struct
    {
        int row;
        double bvc, evc;
        QString symbol;
    } cases[] = {{2, 1060, 1140, "x"}, {3, 1260, 1360, "()"}};
    for (const auto& c : cases) {
        pe->OnGridClick(c.row, 0);
        const QString sta = Under(seg, "sta");
        const auto line = Drawn(sta, "line");
        ASSERT_EQ(line.size(), 1u);
        // The drawing uses the station as x. Grid row r shows element r - 1, as row 0 is the
        // header.
        EXPECT_NEAR(line[0].points[0].x, profile->PVIElements()[c.row - 1]->getStation(), 1e-3);
        EXPECT_EQ(Drawn(sta, "marker").size(), 1u);
        for (const auto& [name, at] : {std::pair{"bvc", c.bvc}, std::pair{"evc", c.evc}}) {
            // The marks of start and end are segments below that of the current station.
            const auto marks = Drawn(Under(hk::KeyOfSegment(sta), name), "marker");
            ASSERT_EQ(marks.size(), 1u) << name;
            EXPECT_NEAR(marks[0].points[0].x, at, 1e-3) << name;
            double z = 0;
            // Elevations are asked for by distance, so the station is converted first. The mark
            // has to sit on the curve itself, with y equal to the elevation there.
            ASSERT_TRUE(profile->GetElevationAtDistance(&z, profile->StationToDistance(at)));
            EXPECT_NEAR(marks[0].points[0].y, z, 1e-3) << name;
            EXPECT_EQ(hk::ShowNetAttributes(hk::KeyOfSegment(Under(hk::KeyOfSegment(sta), name))).markerSymbol,
                      c.symbol)
                << name;
        }
    }
    // The loop ended on the asymmetric curve, so the parabola is selected again for the picture.
    pe->OnGridClick(2, 0);
    dlgtest::Pump(50);
    const QImage shot = dlgtest::Shoot(pe.get(), "profile_editor_parabola");
    EXPECT_EQ(shot.size(), QSize(640, 480));
    EXPECT_EQ(dlgtest::LayoutFaults(pe.get()), QStringList());
}

TEST_F(ProfileEditor, RealProfilesLoadEditSaveAndPassXmllint)
{
    const QString folder = qvtest::sharedData(QStringLiteral("landxml"));
    const QString file = folder + QStringLiteral("/subdivision.xml");
    if (folder.isEmpty() || !QFile::exists(file))
        GTEST_SKIP() << "the shared LandXML files are absent";
    LXDocQV real;
    LandXML reader;
    QString error;
    ASSERT_EQ(reader.Load(file, &real, nullptr, error), 1) << error.toStdString();
    int edited = 0, refused = 0;
    // Goes down from the document's alignment groups through alignments and profiles to each
    // vertical alignment, the object the editor works on.
    for (Object* o : real.GetAlignmentsCollection()->map()) {
        auto* c = dynamic_cast<Alignments*>(o);
        ASSERT_NE(c, nullptr);
        for (Object* ao : c->alignment()->map()) {
            auto* a = dynamic_cast<AlignmentQV*>(ao);
            for (Object* po : a->GetProfiles()->map()) {
                auto* p = dynamic_cast<Profile*>(po);
                ASSERT_NE(p, nullptr);
                for (Object* vo : p->GetProfAlignCollection()->map()) {
                    auto* v = dynamic_cast<ProfAlignQV*>(vo);
                    ASSERT_NE(v, nullptr);
                    // The fixture's members are pointed into the loaded document, so that Open and
                    // Edit work on it directly.
                    alignment = a;
                    profile = v;
                    Open();
                    ASSERT_EQ(pe->Grid().GetRowCount() - 1, v->PVIElements().size());
                    const double z = v->PVIElements()[0]->getElevation();
                    // Only an elevation changes, so the edit itself cannot upset the order of
                    // stations. The text has three decimals, hence the tolerance of 1e-3 below.
                    Edit(1, CProfileEditor::ColElevation, QString::number(z + 1.0, 'f', 3));
                    EXPECT_NEAR(v->PVIElements()[0]->getElevation(), z + 1.0, 1e-3);
                    owner.refreshes.clear();
                    // One of the file's profiles has curves that run into each
                    // other: OK refuses it, and it is cancelled.
                    const bool overlaps = v->FindOverlappingElement() != nullptr;
                    // Queued only when OK will bring up its message. An answer nobody asked for
                    // would stay behind for the next profile.
                    if (overlaps)
                        ModalScript::QueueAnswer(IDOK);
                    pe->WindowProc(WM_COMMAND, IDOK, 0);
                    if (overlaps) {
                        EXPECT_TRUE(owner.refreshes.empty());
                        pe->WindowProc(WM_COMMAND, IDCANCEL, 0);
                        // Cancel gives back the stored value itself, not one read from rounded
                        // text, so the tolerance can be much tighter.
                        EXPECT_NEAR(v->PVIElements()[0]->getElevation(), z, 1e-9);
                        ++refused;
                    } else {
                        EXPECT_EQ(owner.refreshes, (std::vector<std::pair<int, int>>{{1, 0}}));
                        ++edited;
                    }
                }
            }
        }
    }
    // Each profile counts once, as edited or refused. The total shows that the loops reached all
    // six, and the next line that the accepting branch ran.
    EXPECT_EQ(edited + refused, 6);
    EXPECT_GE(edited, 1);
    const QString out = dir.filePath("edited.xml");
    ASSERT_EQ(real.SaveToFile(out, 1, 0, 0, 0, 0, 0), 1);
    QString lint;
    const int rc = qvtest::RunXmllint({QStringLiteral("--noout"), out}, &lint);
    // A negative result means the tool could not be run, which skips the rest of the test. Other
    // results are the exit code, 0 for a file that parses.
    if (rc < 0)
        GTEST_SKIP() << "xmllint is not installed";
    EXPECT_EQ(rc, 0) << lint.toStdString();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The blank after the name limits the count to opening tags with attributes. The refused
    // profile is counted too, since cancelling only undoes its edit.
    EXPECT_EQ(f.readAll().count("<ProfAlign "), 6);
}

// Both insert buttons open menu 2640 by a tap; each entry puts its kind
// where the button says: append at the end, insert before the selection.
// Without a selection the insert entries are greyed and choosing one puts
// nothing in (the insert button itself is disabled then).
TEST_F(ProfileEditor, TheInsertButtonsOpenTheirMenuAndEachEntryAddsItsKind)
{
    Make({{40, 1000, 50}, {40, 1200, 52}});
    Open();
    const std::vector<UINT> kinds = {CProfileEditor::CmdPVI, CProfileEditor::CmdParaCurve,
                                     CProfileEditor::CmdUnsymParaCurve, CProfileEditor::CmdCircCurve};
    // Runs parallel to kinds: the same index gives the menu command and the kind its element
    // reports.
    const int kindCode[] = {40, 41, 42, 43};
    EXPECT_EQ(pe->AppendButton().GetMenu(), CProfileEditor::MenuInsert);
    EXPECT_EQ(pe->InsertButton().GetMenu(), CProfileEditor::MenuInsert);
    std::vector<MenuEntryState> all;
    for (UINT k : kinds)
        all.push_back({k, true});
    for (size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(kindCode[i]);
        ChooseFromMenu(pe->AppendButton(), kinds[i]);
        // Each round adds two elements to the first two, one appended and one inserted: 3 and 4 in
        // the first round, 9 and 10 in the last.
        ASSERT_EQ(profile->PVIElements().size(), qsizetype(3 + 2 * i));
        EXPECT_EQ(profile->PVIElements().last()->getKind(), kindCode[i]) << "appended at the end";
        // Nothing is selected at this point, yet the append menu offers all its entries.
        EXPECT_EQ(MenuOf(pe->AppendButton()), all);

        // Insert: before the element selected in the grid.
        pe->OnGridClick(2, 0);
        // Fetched anew in each round, because the insertion of the round before put another
        // element in second place.
        PVI* second = profile->PVIElements()[1];
        ASSERT_TRUE(pe->InsertButton().IsWindowEnabled());
        ChooseFromMenu(pe->InsertButton(), kinds[i]);
        ASSERT_EQ(profile->PVIElements().size(), qsizetype(4 + 2 * i));
        EXPECT_EQ(profile->PVIElements()[1]->getKind(), kindCode[i]);
        EXPECT_EQ(profile->PVIElements()[2], second);
    }
    // Each tap used up exactly the choice queued for it, so none is left to answer the menu below.
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);

    // No selection: the insert menu's entries are greyed and none inserts.
    pe->OnGridClick(0, 0);
    ASSERT_EQ(pe->GetSelection(), nullptr);
    const qsizetype before = profile->PVIElements().size();
    ModalScript::QueueAnswer(int(CProfileEditor::CmdPVI));
    // Sent as a command because the button is disabled; this way the menu still opens and its
    // greyed entries can be put to the test.
    pe->WindowProc(WM_COMMAND, CProfileEditor::IdInsert, 0);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0) << "the menu opened and took the choice";
    EXPECT_EQ(profile->PVIElements().size(), before);
    std::vector<MenuEntryState> greyed;
    for (UINT k : kinds)
        greyed.push_back({k, false});
    EXPECT_EQ(MenuOf(pe->InsertButton()), greyed);
}

TEST_F(ProfileEditor, ScreenshotWithTheAppendMenuOpen)
{
    Make({{40, 1000, 50}, {41, 1100, 55, 80}, {40, 1200, 52}});
    Open();
    // Puts the window at the screen's corner in its full size before the menu's place under the
    // button is worked out; the pump lets the move take effect first.
    pe->MoveWindow(0, 0, 640, 480);
    dlgtest::Pump(30);
    const QImage shot = ShootWithMenu(pe.get(), pe->AppendButton(), "profile_editor_append_menu");
    // The menu is painted into the dialog's own picture, so the size stays that of the dialog.
    EXPECT_EQ(shot.size(), QSize(640, 480));
    EXPECT_EQ(dlgtest::LayoutFaults(pe.get()), QStringList());
}

} // namespace
