// The template editor and the zone editor driven through their controls:
// zones added, converted between slope and offset, reordered, copied,
// deleted and put back by Cancel; the list at a station and the slider;
// the cross-section picture's edge cases read back from the scene; the
// zone editor's tables, tabs, conversions and stations through the
// equations. With screenshots at 640 x 480.
#include "MenuButtonDriver.h"
#include "TemplateFixture.h"

#include <QAbstractButton>
#include <QFile>
#include <functional>

#include "design/GradeModelQV.h"
#include "design/ZonesQV.h"
#include "roads/TemplateTool.h"
#include "roads/ZoneEditorDlg.h"
#include "tools/lx/LXStream.h"
#include "tools/lx/Zone.h"
#include "tools/lx/ZoneSlope.h"
#include "tools/lx/ZoneWidth.h"

namespace {

using namespace roadtest;
using roadfix::AddZone;
using roadfix::SideOf;

// Holds one template, used by the alignment as its road staking template, and the editor under
// test. Dialogs run modally inside the calls that open them, so the tests queue the answers before
// the action and then check both the zones in memory and the text in the grid.
class TemplateTool : public SceneEditorTest
{
public:
    void SetUp() override
    {
        SceneEditorTest::SetUp();
        AddLine(200.0, 0.0);
        templ = roadfix::AddTemplate(doc, 1200);
        alignment->RoadStaking().templ = templ;
        // The hook captures this fixture and collects the messages about unreadable numbers as
        // "title: text", so a test can count how many edits were refused with a message.
        units.SetMessageHook([this](const UnitsMessage& m) { unitMessages << m.title + ": " + m.text; });
    }
    void TearDown() override
    {
        // The editor goes first, while the scene model and the main view it draws with are still
        // set; the base TearDown takes both away.
        tool.reset();
        SceneEditorTest::TearDown();
    }
    Zones* Left() { return SideOf(templ, 0); }
    Zones* Right() { return SideOf(templ, 1); }
    // qDeleteAll frees the zones but leaves their pointers in the list, so the list must be
    // cleared straight after. An editor that is already open is not told; a test that clears under
    // it then redraws or runs a command.
    static void Clear(Zones* side)
    {
        qDeleteAll(side->zone());
        side->zone().clear();
    }
    // The window is created on the first call. Later calls open the same window again, which lets
    // a test go on after OK or Cancel.
    CTemplateTool* Open()
    {
        if (!tool) {
            tool = std::make_unique<CTemplateTool>();
            tool->ShowModeless(1);
        }
        tool->Open(alignment, &owner);
        return tool.get();
    }
    // The menu's choice, then what the command asks (answered by then).
    void Menu(UINT command, const std::function<void()>& then = nullptr)
    {
        // The command number answers the popup menu itself and so must be queued first. The then
        // callback adds the answers to questions the command asks, in the order they come up, and
        // the message that opens the menu is sent last because it runs the whole exchange before
        // it returns.
        ModalScript::QueueAnswer(int(command));
        if (then)
            then();
        tool->WindowProc(WM_COMMAND, CTemplateTool::IdMenu, 0);
    }
    QStringList Row(int row)
    {
        QStringList out;
        for (int c = 0; c < 5; ++c)
            out << tool->Grid().GetItemText(row, c);
        return out;
    }
    // Starts at row 1 because row 0 holds the headings, the first of them naming the side. The
    // names come in the order of the grid, which is how the tests see the priorities.
    QStringList Names()
    {
        QStringList out;
        for (int r = 1; r < tool->Grid().GetRowCount(); ++r)
            out << tool->Grid().GetItemText(r, 0);
        return out;
    }
    void Edit(int row, int col, const QString& text) { tool->Grid().CommitEdit(row, col, text, -1); }
    // The template's whole XML as bytes. Comparing two of these covers zones, transitions and
    // attributes at once, without naming each field.
    QByteArray TemplateXml()
    {
        FStream s;
        templ->toXml(s);
        return s.bytes();
    }
    // Clicks the real button, so a check button changes its state and sends its signal as for a
    // user. A disabled button ignores click().
    static void Press(CWnd& button) { qobject_cast<QAbstractButton*>(button.GetWidget())->click(); }

    GradeSurfaceQV* templ = nullptr;
    std::unique_ptr<CTemplateTool> tool;
    QStringList unitMessages;
};

TEST_F(TemplateTool, OpensOnTheLeftSideAtTheStartStation)
{
    AddZone(*Left(), 2, 2.0, -4.0, 1000, 1200);
    Open();
    EXPECT_EQ(tool->GetTitle(), "Template: Typical");
    EXPECT_EQ(tool->GetAlignment(), alignment);
    EXPECT_EQ(tool->CurrentList(), Left());
    EXPECT_DOUBLE_EQ(tool->GetStation(), 1000.0);
    EXPECT_EQ(tool->Slider().GetRangeMin(), 1000);
    EXPECT_EQ(tool->Slider().GetRangeMax(), 1200);
    EXPECT_EQ(tool->Grid().GetItemText(0, 0), "Left Zones");
    EXPECT_EQ(Names(), QStringList({"z1", "z2"}));
    // The offset column is worked out from width and slope: 3.5 m at -2 % gives 3.5 * -0.02 =
    // -0.07 m.
    EXPECT_EQ(Row(1), QStringList({"z1", "3.500m", "Slope", "-2.000%", "-0.070m"}));
    // The station controls follow the at-station box.
    EXPECT_FALSE(tool->Slider().IsWindowEnabled());
    tool->WindowProc(WM_COMMAND, CTemplateTool::IdRight, 0);
    EXPECT_EQ(tool->CurrentList(), Right());
    EXPECT_EQ(tool->Grid().GetItemText(0, 0), "Right Zones");
    EXPECT_EQ(Names(), QStringList({"z1"}));
}

TEST_F(TemplateTool, AddingToAnEmptySideGivesZoneOneOverTheAlignment)
{
    Clear(Left());
    Open();
    // An empty side still has its heading row, so a count of 1 means no zones.
    EXPECT_EQ(tool->Grid().GetRowCount(), 1);
    Menu(CTemplateTool::CmdAdd);
    ASSERT_EQ(Left()->zone().size(), 1);
    const Zone* z = Left()->zone().first();
    EXPECT_EQ(z->getName(), "Zone 1");
    EXPECT_EQ(z->getPriority(), 1000);
    EXPECT_DOUBLE_EQ(z->getStaStart(), 1000.0);
    EXPECT_DOUBLE_EQ(z->getStaEnd(), 1200.0);
    // A new zone starts with width 0 and slope 0 %, although a width of 0 typed into the grid is
    // refused.
    EXPECT_DOUBLE_EQ(z->getStartWidth(), 0.0);
    EXPECT_EQ(z->getStartVertType(), 1);
    EXPECT_DOUBLE_EQ(z->getStartVertValue(), 0.0);
    EXPECT_EQ(z->getParent(), Left());
    EXPECT_EQ(Row(1), QStringList({"Zone 1", "0.000m", "Slope", "0.000%", "0.000m"}));
    Menu(CTemplateTool::CmdAdd);
    EXPECT_EQ(Left()->zone().last()->getName(), "Zone 2");
    // Priorities of added zones go up in steps of 1000 here, 1000 and then 2000, so the second
    // zone lies outside the first.
    EXPECT_EQ(Left()->zone().last()->getPriority(), 2000);
}

TEST_F(TemplateTool, SlopeAndOffsetConvertKeepingTheGeometry)
{
    Open();
    Zone* z = Left()->zone().first();
    // The steps build on each other, so their order matters. The offset 0.35 over 3.5 m shows as
    // 10 %; widening to 7 m keeps the stored offset and the slope drops to 0.35 / 7 = 5 %; turned
    // into a slope, that 5 % becomes the stored value. From then on -3 % over 7 m gives -0.21 m.
    const struct
    {
        int col;
        const char* text;
        // The value is in percent when kind is 1 and in metres when kind is 2, the same way the
        // zone stores it.
        double width, value;
        int kind;
        QStringList row;
    } steps[] = {
        {CTemplateTool::ColKind, "Vert. Offset", 3.5, -0.07, 2, {"z1", "3.500m", "Vert. Offset", "-2.000%", "-0.070m"}},
        {CTemplateTool::ColOffset, "0.35", 3.5, 0.35, 2, {"z1", "3.500m", "Vert. Offset", "10.000%", "0.350m"}},
        {CTemplateTool::ColWidth, "7", 7.0, 0.35, 2, {"z1", "7.000m", "Vert. Offset", "5.000%", "0.350m"}},
        {CTemplateTool::ColKind, "Slope", 7.0, 5.0, 1, {"z1", "7.000m", "Slope", "5.000%", "0.350m"}},
        {CTemplateTool::ColSlope, "-3", 7.0, -3.0, 1, {"z1", "7.000m", "Slope", "-3.000%", "-0.210m"}},
        // Widths of 0 or less are not stored.
        {CTemplateTool::ColWidth, "0", 7.0, -3.0, 1, {"z1", "7.000m", "Slope", "-3.000%", "-0.210m"}},
        {CTemplateTool::ColWidth, "-2", 7.0, -3.0, 1, {"z1", "7.000m", "Slope", "-3.000%", "-0.210m"}},
        {CTemplateTool::ColName, "Lane", 7.0, -3.0, 1, {"Lane", "7.000m", "Slope", "-3.000%", "-0.210m"}},
        {CTemplateTool::ColKind, "Vert. Offset", 7.0, -0.21, 2, {"Lane", "7.000m", "Vert. Offset", "-3.000%", "-0.210m"}},
        // An unreadable offset leaves the zone as it was.
        {CTemplateTool::ColOffset, "abc", 7.0, -0.21, 2, {"Lane", "7.000m", "Vert. Offset", "-3.000%", "-0.210m"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.text);
        Edit(1, s.col, s.text);
        // An edit in this grid writes the start and the end of the zone alike, so both are
        // checked. The values are compared with a tolerance because a change of kind multiplies or
        // divides by the width.
        EXPECT_DOUBLE_EQ(z->getStartWidth(), s.width);
        EXPECT_DOUBLE_EQ(z->getEndWidth(), s.width);
        EXPECT_NEAR(z->getStartVertValue(), s.value, 1e-12);
        EXPECT_NEAR(z->getEndVertValue(), s.value, 1e-12);
        EXPECT_EQ(z->getStartVertType(), s.kind);
        EXPECT_EQ(z->getEndVertType(), s.kind);
        EXPECT_EQ(Row(1), s.row);
        // Just the column that holds the stored value can be edited; the other one is derived from
        // it and the width.
        EXPECT_EQ(tool->Grid().IsCellEditable(1, CTemplateTool::ColSlope), s.kind == 1);
        EXPECT_EQ(tool->Grid().IsCellEditable(1, CTemplateTool::ColOffset), s.kind == 2);
    }
    // One message for the whole table: "abc" is reported, while the widths 0 and -2 are dropped
    // without one.
    EXPECT_EQ(unitMessages.size(), 1);
    // A zone of width 0 turned from offset to slope gives 0 %.
    Clear(Left());
    // With no width, an offset of 0.5 m has no slope to express it, and the conversion would
    // divide by zero. The result is defined as 0 %, so the offset is lost.
    Zone* flat = AddZone(*Left(), 1, 0.0, 0.0);
    flat->setStartVertType(2);
    flat->setStartVertValue(0.5);
    Open();
    Edit(1, CTemplateTool::ColKind, "Slope");
    EXPECT_EQ(flat->getStartVertType(), 1);
    EXPECT_DOUBLE_EQ(flat->getStartVertValue(), 0.0);
    EXPECT_EQ(CZoneEditorDlg::SlopePercent(0.0, 3.0), 0.0);
}

TEST_F(TemplateTool, UpAndDownExchangePriorities)
{
    Clear(Right());
    Zone* a = AddZone(*Right(), 10, 3.0, -2.0, 1000, 1200);
    Zone* b = AddZone(*Right(), 20, 1.0, 5.0, 1000, 1200);
    Zone* c = AddZone(*Right(), 30, 2.0, -50.0, 1000, 1200);
    Open();
    tool->WindowProc(WM_COMMAND, CTemplateTool::IdRight, 0);
    tool->OnGridClick(2, 0);
    EXPECT_EQ(tool->SelectedZone(), b);
    EXPECT_EQ(tool->Grid().GetItemImage(2, 0), 28);
    Menu(CTemplateTool::CmdUp);
    EXPECT_EQ(Names(), QStringList({"z20", "z10", "z30"}));
    // Moving b up swaps its 20 with a's 10; c keeps 30. The names were made from the first
    // priorities and do not change, so z20 now has priority 10.
    EXPECT_EQ(b->getPriority(), 10);
    EXPECT_EQ(a->getPriority(), 20);
    // The selection stays with the zone and not with the row number, so a second Up acts on the
    // same zone.
    EXPECT_EQ(tool->MarkedRow(), 1);
    EXPECT_EQ(tool->Grid().GetItemImage(1, 0), 28);
    // The first row goes no higher.
    Menu(CTemplateTool::CmdUp);
    EXPECT_EQ(Names(), QStringList({"z20", "z10", "z30"}));
    tool->OnGridClick(3, 0);
    Menu(CTemplateTool::CmdDown);
    EXPECT_EQ(Names(), QStringList({"z20", "z10", "z30"}));
    EXPECT_EQ(c->getPriority(), 30);
    // From the last row Down had no neighbour to swap with. Up swaps c's 30 with a's 20, which
    // puts z30 between z20 and z10.
    Menu(CTemplateTool::CmdUp);
    EXPECT_EQ(Names(), QStringList({"z20", "z30", "z10"}));
}

// The menu button opens menu 2637 by a tap; every entry reaches the command
// of its row. The entries that act on the selected zone are greyed while no
// zone is selected, and choosing one then changes nothing.
TEST_F(TemplateTool, TheMenuButtonOpensTheZoneMenuAndEachEntryActs)
{
    Clear(Left());
    Clear(Right());
    AddZone(*Left(), 10, 3.0, -2.0, 1000, 1200);
    AddZone(*Left(), 20, 1.0, 5.0, 1000, 1200);
    Open();
    EXPECT_EQ(tool->MenuButton().GetMenu(), CTemplateTool::MenuZones);
    using T = CTemplateTool;
    const std::vector<UINT> order = {T::CmdAdd, T::CmdDelete, T::CmdClearSide, T::CmdCopyLeftToRight,
                                     T::CmdCopyRightToLeft, T::CmdUp, T::CmdDown, T::CmdEditZone};
    // The expected menu, in the order of its entries. Up, Down and Delete are greyed without a
    // selection; Edit zone stays enabled and answers with a message instead, as checked at the end
    // of the test.
    auto states = [&order](bool selected) {
        std::vector<MenuEntryState> out;
        for (UINT c : order)
            out.push_back({c, !selected && (c == T::CmdUp || c == T::CmdDown || c == T::CmdDelete) ? false : true});
        return out;
    };
    EXPECT_EQ(MenuOf(tool->MenuButton()), states(false));
    tool->OnGridClick(1, 0);
    EXPECT_EQ(MenuOf(tool->MenuButton()), states(true));

    // Each case starts from the zones the one before left behind. The first Down moves z20, then
    // in row 2, below Zone 3; the Up after it finds Zone 3 in row 2 and takes it to the top.
    // Copying asks when the target side has zones: the first copy to the right and the last one to
    // the left meet an empty side and have answer 0.
    const struct
    {
        UINT command;
        bool select;     // a zone is selected (row 2) before the choice
        int answer;      // the question's answer, 0 when none is asked
        QStringList left; // the list afterwards
        int right;       // zones on the right side afterwards
    } cases[] = {
        {T::CmdAdd, false, 0, {"z10", "z20", "Zone 3"}, 0},
        {T::CmdDown, true, 0, {"z10", "Zone 3", "z20"}, 0},
        {T::CmdUp, true, 0, {"Zone 3", "z10", "z20"}, 0},
        {T::CmdCopyLeftToRight, false, 0, {"Zone 3", "z10", "z20"}, 3},
        {T::CmdDelete, true, IDOK, {"Zone 3", "z20"}, 3},
        {T::CmdCopyRightToLeft, false, IDOK, {"Zone 3", "z10", "z20"}, 3},
        {T::CmdClearSide, false, IDOK, {}, 3},
        {T::CmdCopyRightToLeft, false, 0, {"Zone 3", "z10", "z20"}, 3},
        // Greyed without a selection: nothing moves, nothing is deleted.
        {T::CmdUp, false, 0, {"Zone 3", "z10", "z20"}, 3},
        {T::CmdDown, false, 0, {"Zone 3", "z10", "z20"}, 3},
        {T::CmdDelete, false, 0, {"Zone 3", "z10", "z20"}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << (c.select ? " selected" : ""));
        // Puts the left side in the list before each case, so that a click on row 2 means the
        // second left zone.
        tool->WindowProc(WM_COMMAND, T::IdLeft, 0);
        if (c.select)
            tool->OnGridClick(2, 0);
        QStringList seen;
        ChooseFromMenu(tool->MenuButton(), c.command, [&] {
            if (c.answer)
                QueueMessage(&seen, c.answer);
        });
        // A queued answer that nobody took would mean the question never came up, and it would
        // then answer some later dialog.
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        EXPECT_EQ(seen.size(), c.answer ? 1 : 0);
        EXPECT_EQ(Names(), c.left) << "the left side by priority";
        EXPECT_EQ(Right()->zone().size(), c.right);
    }
    // Edit zone without a selection tells; with one the zone editor opens.
    QStringList seen;
    ChooseFromMenu(tool->MenuButton(), T::CmdEditZone, [&seen] { QueueMessage(&seen); });
    EXPECT_EQ(seen, QStringList({"Template: Typical: Select a zone first."}));
    tool->OnGridClick(1, 0);
    ChooseFromMenu(tool->MenuButton(), T::CmdEditZone);
    // Checked before use, because the editor is absent until the command has opened it.
    ASSERT_NE(tool->ZoneEditor(), nullptr);
    EXPECT_TRUE(tool->ZoneEditor()->IsWindowVisible());
}

TEST_F(TemplateTool, TheTemplatesHiddenCheckButtonsStartUncheckedAndHidden)
{
    Open();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(tool->HiddenCheck(i).IsCheckStyle()) << i;
        EXPECT_EQ(tool->HiddenCheck(i).GetCheck(), 0) << i;
        EXPECT_FALSE(tool->HiddenCheck(i).IsWindowVisible()) << i;
    }
    // The index does not follow the order of the ids: 0 is 1728, 1 is 1727 and 2 is 1729. Code
    // that computes the id from the index would reach the wrong button.
    EXPECT_EQ(tool->HiddenCheck(0).GetDlgCtrlID(), 1728u);
    EXPECT_EQ(tool->HiddenCheck(1).GetDlgCtrlID(), 1727u);
    EXPECT_EQ(tool->HiddenCheck(2).GetDlgCtrlID(), 1729u);
}

TEST_F(TemplateTool, ScreenshotWithTheZoneMenuOpen)
{
    AddZone(*Left(), 2, 2.0, -4.0, 1000, 1200);
    Open();
    tool->MoveWindow(0, 0, 640, 480);
    // Lets the pending resize and paint events run, so that the picture shows the window at its
    // new size.
    dlgtest::Pump(30);
    const QImage shot = ShootWithMenu(tool.get(), tool->MenuButton(), "template_editor_zone_menu");
    EXPECT_EQ(shot.size(), QSize(640, 480));
}

TEST_F(TemplateTool, CopyingOntoAnEmptySideAsksNothing)
{
    AddZone(*Left(), 2, 2.0, -4.0, 1000, 1200);
    Clear(Right());
    Open();
    Menu(CTemplateTool::CmdCopyLeftToRight);
    ASSERT_EQ(Right()->zone().size(), 2);
    for (const Zone* z : Right()->zone())
        EXPECT_EQ(z->getParent(), Right());
    // The copies are objects of their own with the new side as parent. The left zones are deleted
    // next, and shared pointers would leave the right side pointing at freed zones.
    EXPECT_NE(Right()->zone().first(), Left()->zone().first());
    EXPECT_EQ(Right()->zone().last()->getName(), "z2");
    // Back onto the emptied left side: no question either.
    Clear(Left());
    QStringList seen;
    Menu(CTemplateTool::CmdCopyRightToLeft);
    EXPECT_EQ(Left()->zone().size(), 2);
    EXPECT_TRUE(seen.isEmpty());
    // A side with zones asks first; declined, nothing changes.
    AddZone(*Left(), 3, 1.0, 1.0);
    Menu(CTemplateTool::CmdCopyRightToLeft, [&seen] { QueueMessage(&seen, IDCANCEL); });
    EXPECT_EQ(seen, QStringList({"Copy Zones: Replace the zones of the left side with those of the right side?"}));
    // Two zones copied from the right and the one just added; the declined copy leaves all three.
    EXPECT_EQ(Left()->zone().size(), 3);
}

TEST_F(TemplateTool, DeleteAndClearAskWithTheSideAndZone)
{
    AddZone(*Left(), 2, 2.0, -4.0, 1000, 1200);
    Open();
    // Edit zone without a selection says so.
    QStringList seen;
    Menu(CTemplateTool::CmdEditZone, [&seen] { QueueMessage(&seen); });
    EXPECT_EQ(seen, QStringList({"Template: Typical: Select a zone first."}));
    // A click in a column other than the first selects the row's zone too.
    tool->OnGridClick(2, 1);
    Menu(CTemplateTool::CmdDelete, [&seen] { QueueMessage(&seen, IDOK); });
    EXPECT_EQ(seen.last(), "Template: Typical: Delete zone z2 of the left side?");
    EXPECT_EQ(Names(), QStringList({"z1"}));
    // After the deletion nothing is selected and the marked row is 0, the heading row, so a second
    // Delete cannot hit the zone that moved into the freed place.
    EXPECT_EQ(tool->SelectedZone(), nullptr);
    EXPECT_EQ(tool->MarkedRow(), 0);
    Menu(CTemplateTool::CmdClearSide, [&seen] { QueueMessage(&seen, IDOK); });
    EXPECT_EQ(seen.last(), "Template: Typical: Delete all zones of the left side?");
    EXPECT_TRUE(Left()->zone().isEmpty());
}

TEST_F(TemplateTool, CancelRestoresTheTemplateExactly)
{
    AddZone(*Left(), 2, 2.0, -4.0, 1000, 1200);
    // Taken before the editor opens, so it is the state that Cancel has to bring back.
    const QByteArray before = TemplateXml();
    Open();
    Edit(1, CTemplateTool::ColName, "Changed");
    Edit(1, CTemplateTool::ColWidth, "9");
    Edit(2, CTemplateTool::ColKind, "Vert. Offset");
    Menu(CTemplateTool::CmdAdd);
    tool->OnGridClick(1, 0);
    Menu(CTemplateTool::CmdDelete, [] { ModalScript::QueueAnswer(IDOK); });
    // The right side still has its own z1, so this copy asks and needs the queued OK.
    Menu(CTemplateTool::CmdCopyLeftToRight, [] { ModalScript::QueueAnswer(IDOK); });
    // Makes sure the edits really changed the template; otherwise the comparison after Cancel
    // would prove nothing.
    ASSERT_NE(TemplateXml(), before);
    tool->WindowProc(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(TemplateXml(), before);
    EXPECT_FALSE(tool->IsAccepted());
    // The first number of a refresh tells how the editor closed: 0 after Cancel, 1 after OK below.
    EXPECT_EQ(owner.refreshes, (std::vector<std::pair<int, int>>{{0, 1}}));
    // OK keeps the edits.
    Open();
    Edit(1, CTemplateTool::ColName, "Kept");
    tool->WindowProc(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(Left()->zone().first()->getName(), "Kept");
    EXPECT_EQ(owner.refreshes.back(), std::make_pair(1, 1));
}

TEST_F(TemplateTool, TheListFollowsTheStationAndTheSlider)
{
    Zone* widening = Left()->zone().first();
    // A width table widening the zone from 3.5 m to 5.5 m over 200 m. At 1150 it gives 3.5 + 2 *
    // 150 / 200 = 5 m, and at 1050 it gives 4 m.
    auto* w = new ZoneWidth(widening);
    w->setStaStart(1000);
    w->setStaEnd(1200);
    w->setStartWidth(3.5);
    w->setEndWidth(5.5);
    widening->zonewidth().append(w);
    Zone* later = AddZone(*Left(), 2, 1.0, 4.0, 1100, 1200);
    Open();
    // The list is filtered by station even before the box is checked: at 1000 the zone starting at
    // 1100 is left out.
    EXPECT_EQ(Names(), QStringList({"z1"}));
    Press(tool->AtStationBox());
    ASSERT_TRUE(tool->Slider().IsWindowEnabled());
    // At a station the cells show interpolated values, which belong to no single stored field, so
    // none of them can be edited.
    for (int c = 0; c < 5; ++c)
        EXPECT_FALSE(tool->Grid().IsCellEditable(1, c)) << c;
    // Dragging redraws; letting go lists the zones at the new station, the
    // later zone with them, each row holding its own zone.
    tool->Slider().Step(TB_THUMBTRACK, 1150);
    EXPECT_DOUBLE_EQ(tool->GetStation(), 1150.0);
    EXPECT_EQ(Names(), QStringList({"z1"}));
    tool->Slider().Step(TB_THUMBPOSITION, 1150);
    EXPECT_EQ(Names(), QStringList({"z1", "z2"}));
    EXPECT_EQ(reinterpret_cast<Zone*>(tool->Grid().GetItemData(2, 0)), later);
    EXPECT_EQ(tool->Grid().GetItemText(1, 1), "5.000m");
    EXPECT_EQ(tool->StationEdit().GetWindowText(), "1+150.000");
    // Back before the later zone: one row again.
    tool->StationEdit().SetWindowText("1+050");
    tool->OnStationKillFocus();
    EXPECT_EQ(Names(), QStringList({"z1"}));
    EXPECT_EQ(tool->Grid().GetItemText(1, 1), "4.000m");
    // An unreadable station says so and keeps the station.
    QStringList seen;
    // Queued before the field is left, because the error message opens within OnStationKillFocus.
    QueueMessage(&seen);
    tool->StationEdit().SetWindowText("x+y");
    tool->OnStationKillFocus();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen.first().startsWith("Station Error: "));
    EXPECT_DOUBLE_EQ(tool->GetStation(), 1050.0);
    // With the box off the start values show again, the filter stays.
    Press(tool->AtStationBox());
    EXPECT_EQ(tool->Grid().GetItemText(1, 1), "3.500m");
    EXPECT_FALSE(tool->Slider().IsWindowEnabled());
}

TEST_F(TemplateTool, TheSliderGoesNoLowerThanTheStartStation)
{
    alignment->setStaStart(1000.5);
    for (Zones* side : {Left(), Right()})
        side->zone().first()->setStaStart(1000.0);
    Open();
    // The slider works in whole numbers, so its lower end is 1000 although the alignment starts at
    // 1000.5.
    EXPECT_EQ(tool->Slider().GetRangeMin(), 1000);
    EXPECT_EQ(tool->Slider().GetRangeMax(), 1200);
    Press(tool->AtStationBox());
    tool->Slider().Step(TB_THUMBPOSITION, 1000);
    // Position 1000 lies before the alignment, so the station is raised to 1000.5. Position 1100
    // lies inside and is taken as it is, also when it comes from a page step.
    EXPECT_DOUBLE_EQ(tool->GetStation(), 1000.5);
    tool->Slider().Step(TB_PAGEDOWN, 1100);
    EXPECT_DOUBLE_EQ(tool->GetStation(), 1100.0);
    EXPECT_EQ(tool->Slider().SendMessage(TBM_GETPOS), 1100);
}

TEST_F(TemplateTool, WithoutItsAlignmentThereIsNoStationRangeToAdd)
{
    // The template now names an alignment that the document does not have. The editor goes by this
    // name: it ends up with no alignment although Open passes one in.
    templ->setAlignmentRef(QStringLiteral("Elsewhere"));
    Open();
    EXPECT_EQ(tool->GetAlignment(), nullptr);
    EXPECT_EQ(tool->Slider().GetRangeMin(), 0);
    EXPECT_EQ(tool->Slider().GetRangeMax(), 0);
    EXPECT_DOUBLE_EQ(tool->GetStation(), 0.0);
    Menu(CTemplateTool::CmdAdd);
    // Without a station range a new zone would have no start and end, so Add leaves the side with
    // its one zone.
    EXPECT_EQ(Left()->zone().size(), 1);
}

// The picture's substitutions for missing extents and the selected zone's
// marker, read back from the drawing panel's segment.
TEST_F(TemplateTool, CrossSectionEdgeCasesReadBackFromTheScene)
{
    Open();
    // The drawing has to be switched on before the panel's segment is asked for and read.
    Press(tool->DrawingToggle());
    const hk::Key seg = tool->Panel().GetSegmentKey();
    ASSERT_TRUE(hk::IsValidKey(seg));
    auto centreLine = [&] {
        const auto lines = Drawn(Under(seg, "cl"), "line");
        // Anything but exactly one line gives 0, 0. That fails the checks below instead of reading
        // past the end of the list.
        return lines.size() == 1 ? std::make_pair(double(lines[0].points[0].y), double(lines[0].points[1].y))
                                 : std::make_pair(0.0, 0.0);
    };

    // Two 3.5 m lanes at -2 %.
    TemplateViewBox b = tool->LastBox();
    EXPECT_DOUBLE_EQ(b.left, -3.5);
    EXPECT_DOUBLE_EQ(b.right, 3.5);
    // Both lanes end at -0.07, so the picture has no height and is widened to -1.07 and 0.93. A
    // tenth of that height of 2 is then added as margin, 0.93 + 0.2 = 1.13.
    EXPECT_NEAR(b.high, -0.07 + 1.0 + 0.2, 1e-9) << "level zones widen by 1 up and down";

    // No zone at all: +-50 by +-2 (camera +-2.4), centre line to +-82.
    Clear(Left());
    Clear(Right());
    tool->DrawTemplate();
    b = tool->LastBox();
    EXPECT_DOUBLE_EQ(b.left, -50.0);
    EXPECT_DOUBLE_EQ(b.right, 50.0);
    // The substitute height is 4, from -2 to 2, and its tenth gives the margin of 0.4.
    EXPECT_NEAR(b.low, -2.4, 1e-9);
    EXPECT_NEAR(b.high, 2.4, 1e-9);
    EXPECT_NEAR(centreLine().first, -82.0, 1e-4);
    EXPECT_NEAR(centreLine().second, 82.0, 1e-4);
    EXPECT_EQ(hk::ShowNetCamera(seg).projection, hk::Projection::Orthographic);
    EXPECT_TRUE(Drawn(hk::ShowSegment(seg), "marker").empty());

    // The right side alone is mirrored.
    AddZone(*Right(), 1, 4.0, -2.0, 1000, 1200);
    AddZone(*Right(), 2, 2.0, 50.0, 1000, 1200);
    tool->DrawTemplate();
    b = tool->LastBox();
    EXPECT_DOUBLE_EQ(b.right, 6.0);
    EXPECT_DOUBLE_EQ(b.left, -6.0);
    // Rises -0.08 and +0.92: h = 1, m = 0.1.
    EXPECT_NEAR(b.low, -0.08 - 0.1, 1e-9);
    EXPECT_NEAR(b.high, 0.92 + 0.1, 1e-9);

    // The selected left zone is marked at a negative offset.
    AddZone(*Left(), 1, 3.0, -2.0, 1000, 1200);
    Zone* outer = AddZone(*Left(), 2, 2.0, 10.0, 1000, 1200);
    tool->WindowProc(WM_COMMAND, CTemplateTool::IdLeft, 0);
    tool->OnGridClick(2, 0);
    ASSERT_EQ(tool->SelectedZone(), outer);
    const auto marks = Drawn(Under(seg, "currentzone"), "marker");
    ASSERT_EQ(marks.size(), 1u);
    // The marker sits at the outer edge of the selected zone, 3 + 2 = 5 m from the centre line.
    // The rises add up on the way out: 3 m at -2 % is -0.06, and 2 m at 10 % adds 0.2.
    EXPECT_NEAR(marks[0].points[0].x, -5.0, 1e-6);
    EXPECT_NEAR(marks[0].points[0].y, -0.06 + 0.2, 1e-6);
    // Once the left side has zones of its own, it uses their 5 m and no longer mirrors the right
    // side's 6 m.
    EXPECT_DOUBLE_EQ(tool->LastBox().left, -5.0);

    dlgtest::Pump(50);
    const QImage shot = dlgtest::Shoot(tool.get(), "template_editor_two_sides");
    EXPECT_EQ(shot.size(), QSize(640, 480));
    EXPECT_EQ(dlgtest::LayoutFaults(tool.get()), QStringList());
}

// Inherits the template editor's fixture because the zone editor is reached through that editor's
// menu and returns to it when closed.
class ZoneEditor : public TemplateTool
{
public:
    // The row must be clicked before the menu is used, since the command acts on the selected
    // zone. Row 1 is the first zone.
    CZoneEditorDlg* OpenOn(int row)
    {
        Open();
        tool->OnGridClick(row, 0);
        Menu(CTemplateTool::CmdEditZone);
        return tool->ZoneEditor();
    }
    // Starts at row 0, unlike Names, because the property list has no heading row. The transition
    // tables do have one there.
    QStringList Column(int col)
    {
        QStringList out;
        for (int r = 0; r < ze()->Grid().GetRowCount(); ++r)
            out << ze()->Grid().GetItemText(r, col);
        return out;
    }
    CZoneEditorDlg* ze() { return tool->ZoneEditor(); }
    void EditZ(int row, int col, const QString& text) { ze()->Grid().CommitEdit(row, col, text, -1); }
};

TEST_F(ZoneEditor, OpensOnThePropertiesAndTabsCountTheTransitions)
{
    Zone* z = Left()->zone().first();
    // The start stays a slope and the end becomes a vertical offset, so the labels and units of
    // the two value rows below must differ.
    z->setEndVertType(2);
    z->setEndVertValue(0.1);
    auto* s = new ZoneSlope(z);
    z->zoneslope().append(s);
    CZoneEditorDlg* dlg = OpenOn(1);
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(tool->IsWindowVisible());
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_EQ(dlg->GetTitle(), "Zone: z1");
    EXPECT_EQ(Column(0), QStringList({"Name", "Priority", "Start Station", "Start Width", "Start Slope", "End Station",
                                      "End Width", "End Vert. Offset"}));
    EXPECT_EQ(Column(1), QStringList({"z1", "1", "1+000.000", "3.500m", "-2.000%", "1+200.000", "3.500m", "0.100m"}));
    EXPECT_FALSE(dlg->Grid().IsEditable());
    EXPECT_EQ(dlg->SlopesTab().GetWindowText(), "Slopes (1)");
    EXPECT_EQ(dlg->WidthsTab().GetWindowText(), "Widths (0)");
    EXPECT_EQ(dlg->CutFillTab().GetWindowText(), "Cut/Fill (0)");
    EXPECT_FALSE(dlg->AddButton().IsWindowEnabled());

    // Each tab shows its table; the one on switches back to the list.
    Press(dlg->WidthsTab());
    EXPECT_EQ(dlg->GetMode(), CZoneEditorDlg::ModeWidths);
    EXPECT_EQ(dlg->Grid().GetItemText(0, 1), "Start Width");
    EXPECT_TRUE(dlg->AddButton().IsWindowEnabled());
    EXPECT_FALSE(dlg->DeleteButton().IsWindowEnabled());
    dlg->WindowProc(WM_COMMAND, CZoneEditorDlg::IdAdd, 0);
    dlg->WindowProc(WM_COMMAND, CZoneEditorDlg::IdAdd, 0);
    EXPECT_EQ(dlg->WidthsTab().GetWindowText(), "Widths (2)");
    // The heading row and the two added transitions.
    EXPECT_EQ(dlg->Grid().GetRowCount(), 3);
    Press(dlg->CutFillTab());
    EXPECT_EQ(dlg->GetMode(), CZoneEditorDlg::ModeCutFill);
    EXPECT_FALSE(dlg->WidthsTab().GetCheck());
    Press(dlg->CutFillTab());
    EXPECT_EQ(dlg->GetMode(), CZoneEditorDlg::ModeProperties);

    // Delete and clear ask first.
    Press(dlg->WidthsTab());
    // Delete becomes available once a row is selected; the check before this showed it disabled
    // with none.
    dlg->OnGridClick(1, 0);
    EXPECT_TRUE(dlg->DeleteButton().IsWindowEnabled());
    QStringList seen;
    QueueMessage(&seen, IDOK);
    dlg->WindowProc(WM_COMMAND, CZoneEditorDlg::IdDelete, 0);
    EXPECT_EQ(seen, QStringList({"Delete: Delete the selected width transition?"}));
    EXPECT_EQ(z->zonewidth().size(), 1);
    QueueMessage(&seen, IDOK);
    dlg->WindowProc(WM_COMMAND, CZoneEditorDlg::IdClear, 0);
    EXPECT_EQ(seen.last(), "Clear: Delete all width transitions?");
    EXPECT_TRUE(z->zonewidth().isEmpty());
    EXPECT_EQ(dlg->WidthsTab().GetWindowText(), "Widths (0)");

    // OK hands back to the template editor.
    dlg->WindowProc(WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(dlg->IsWindowVisible());
    EXPECT_TRUE(tool->IsWindowVisible());
    EXPECT_EQ(z->zoneslope().size(), 1);
}

TEST_F(ZoneEditor, SlopeKindsConvertOverTheZoneWidthAtTheirStations)
{
    Zone* z = Left()->zone().first();
    // The zone is 2 m wide at 1000 and 4 m at 1200, so the two ends of a slope convert with
    // different widths.
    auto* w = new ZoneWidth(z);
    w->setStaStart(1000);
    w->setStaEnd(1200);
    w->setStartWidth(2.0);
    w->setEndWidth(4.0);
    z->zonewidth().append(w);
    CZoneEditorDlg* dlg = OpenOn(1);
    Press(dlg->SlopesTab());
    dlg->WindowProc(WM_COMMAND, CZoneEditorDlg::IdAdd, 0);
    ASSERT_EQ(z->zoneslope().size(), 1);
    ZoneSlope* s = z->zoneslope().first();
    EXPECT_EQ(s->getStartVertType(), 1);
    EXPECT_DOUBLE_EQ(s->getStartVertValue(), 0.0);
    // A new slope has no stations at all, which is different from having them at 0, so the test
    // types them in.
    EXPECT_FALSE(s->hasValue_StaStart());
    // Columns 1 to 3 are the station, slope and offset of the start, and 4 to 6 those of the end.
    // With the stations in place, 5 % over 2 m shows 0.1 m and 10 % over 4 m shows 0.4 m.
    EditZ(1, 1, "1+000");
    EditZ(1, 4, "1+200");
    EditZ(1, 2, "5");
    EditZ(1, 5, "10");
    EXPECT_EQ(ze()->Grid().GetItemText(1, 3), "0.100m");
    EXPECT_EQ(ze()->Grid().GetItemText(1, 6), "0.400m");
    // The kind belongs to the whole row: both ends convert, and the editable column moves from
    // slope to offset.
    EditZ(1, 0, "Vert. Offset");
    EXPECT_EQ(s->getStartVertType(), 2);
    EXPECT_EQ(s->getEndVertType(), 2);
    EXPECT_NEAR(s->getStartVertValue(), 0.1, 1e-12);
    EXPECT_NEAR(s->getEndVertValue(), 0.4, 1e-12);
    EXPECT_TRUE(ze()->Grid().IsCellEditable(1, 3));
    EXPECT_FALSE(ze()->Grid().IsCellEditable(1, 2));
    EditZ(1, 6, "0.2");
    // The new end offset is divided by the width at the end station: 0.2 / 4 = 5 %.
    EXPECT_EQ(ze()->Grid().GetItemText(1, 5), "5.000%");
    EditZ(1, 3, "abc");
    EXPECT_EQ(unitMessages.size(), 1);
    EXPECT_NEAR(s->getStartVertValue(), 0.1, 1e-12);
    EXPECT_EQ(ze()->Grid().GetItemText(1, 3), "0.100m");
    EditZ(1, 0, "Slope");
    // Going back, the start gives 0.1 / 2 = 5 %. The unreadable text had left its offset alone, so
    // no trace of it shows here.
    EXPECT_NEAR(s->getStartVertValue(), 5.0, 1e-12);
    EXPECT_NEAR(s->getEndVertValue(), 5.0, 1e-12);
}

TEST_F(ZoneEditor, WidthsAndCutFillSlopesOfZeroOrLessAreNotStored)
{
    Zone* z = Left()->zone().first();
    CZoneEditorDlg* dlg = OpenOn(1);
    Press(dlg->WidthsTab());
    dlg->WindowProc(WM_COMMAND, CZoneEditorDlg::IdAdd, 0);
    ZoneWidth* w = z->zonewidth().first();
    const struct
    {
        const char* text;
        double stored;
        // The refused texts "0" and "-1" must show the kept 2.5 m again and not what was typed.
        // The 4 at the end shows that the cell still takes a good width after them.
        const char* shown;
    } widths[] = {{"2.5", 2.5, "2.500m"}, {"0", 2.5, "2.500m"}, {"-1", 2.5, "2.500m"}, {"4", 4.0, "4.000m"}};
    for (const auto& c : widths) {
        EditZ(1, 1, c.text);
        EXPECT_DOUBLE_EQ(w->getStartWidth(), c.stored) << c.text;
        EXPECT_EQ(ze()->Grid().GetItemText(1, 1), c.shown) << c.text;
    }
    Press(dlg->CutFillTab());
    dlg->WindowProc(WM_COMMAND, CZoneEditorDlg::IdAdd, 0);
    ZoneCutFill* f = z->zonecutfill().first();
    EXPECT_DOUBLE_EQ(f->getCutSlope(), 0.0);
    EditZ(1, 2, "2");
    EditZ(1, 2, "-3");
    EditZ(1, 3, "0");
    // The 2 was stored and the -3 after it refused, so the cut slope keeps the last good value.
    EXPECT_DOUBLE_EQ(f->getCutSlope(), 2.0);
    EXPECT_DOUBLE_EQ(f->getFillSlope(), 0.0);
    EXPECT_EQ(ze()->Grid().GetItemText(1, 2), "2.000%");
}

TEST_F(ZoneEditor, StationsGoThroughTheEquations)
{
    // From internal station 1100 on, the display continues at 2000. The display station 2+050 is
    // therefore 1100 + 50 = 1150 internally, and that internal value is what the zone stores.
    AddEquation(1100.0, 1100.0, 2000.0);
    Zone* z = Left()->zone().first();
    CZoneEditorDlg* dlg = OpenOn(1);
    Press(dlg->CutFillTab());
    dlg->WindowProc(WM_COMMAND, CZoneEditorDlg::IdAdd, 0);
    ZoneCutFill* f = z->zonecutfill().first();
    EditZ(1, 0, "2+050");
    EXPECT_DOUBLE_EQ(f->getStaStart(), 1150.0);
    EXPECT_EQ(ze()->Grid().GetItemText(1, 0), "2+050.000");
    QStringList seen;
    QueueMessage(&seen);
    EditZ(1, 1, "x+y");
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen.first().startsWith("Station Error: "));
    // The refused text stores nothing, so the end station still reads as its initial 0.
    EXPECT_DOUBLE_EQ(f->getStaEnd(), 0.0);
    // The property list shows display stations too.
    Press(dlg->CutFillTab());
    // Row 5 is the zone's end station, 1200 internally and 100 past the equation, shown as 2000 +
    // 100.
    EXPECT_EQ(ze()->Grid().GetItemText(5, 1), "2+100.000");
}

TEST_F(ZoneEditor, CancelPutsTheZoneBackAndANonLinearTransitionIsKept)
{
    Zone* z = Left()->zone().first();
    auto* s = new ZoneSlope(z);
    s->setStaStart(1000);
    s->setStaEnd(1100);
    s->setStartVertType(1);
    s->setStartVertValue(-2.0);
    s->setEndVertType(1);
    s->setEndVertValue(-6.0);
    s->setTransition(1);
    z->zoneslope().append(s);
    const QByteArray before = TemplateXml();
    // The transition must be in the XML from the start, or finding it again at the end would not
    // show that editing kept it.
    ASSERT_TRUE(before.contains("transition=\"parabolic\""));
    CZoneEditorDlg* dlg = OpenOn(1);
    Press(dlg->SlopesTab());
    EditZ(1, 2, "-3");
    Press(dlg->WidthsTab());
    dlg->WindowProc(WM_COMMAND, CZoneEditorDlg::IdAdd, 0);
    Press(dlg->CutFillTab());
    dlg->WindowProc(WM_COMMAND, CZoneEditorDlg::IdAdd, 0);
    ASSERT_NE(TemplateXml(), before);
    dlg->WindowProc(WM_COMMAND, IDCANCEL, 0);
    // Cancel takes back the changed slope and also the rows added under the two other tabs, not
    // just those of the tab in view.
    EXPECT_EQ(TemplateXml(), before);
    EXPECT_TRUE(tool->IsWindowVisible());

    // Edited and kept, the transition stays parabolic in the file.
    dlg = OpenOn(1);
    Press(dlg->SlopesTab());
    EditZ(1, 2, "-3");
    dlg->WindowProc(WM_COMMAND, IDOK, 0);
    // The zone editor's OK returns to the template editor, whose own OK then keeps the result.
    tool->WindowProc(WM_COMMAND, IDOK, 0);
    const QString path = dir.filePath("template.xml");
    ASSERT_EQ(doc.SaveToFile(path, 1, 0, 0, 0, 1, 0), 1);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Reads the saved file itself, so the writing is tested along with the values in memory.
    const QByteArray file = f.readAll();
    EXPECT_TRUE(file.contains("transition=\"parabolic\"")) << file.toStdString();
    // There is no closing quote in the search text, so the number may be written with or without
    // decimals.
    EXPECT_TRUE(file.contains("startVertValue=\"-3")) << file.toStdString();
}

TEST_F(ZoneEditor, Screenshot)
{
    Zone* z = Left()->zone().first();
    // Two slopes that meet at 1100, each starting as a slope and ending as an offset, so the table
    // in the picture has rows with mixed kinds.
    for (double s0 : {1000.0, 1100.0}) {
        auto* s = new ZoneSlope(z);
        s->setStaStart(s0);
        s->setStaEnd(s0 + 100);
        s->setStartVertType(1);
        s->setStartVertValue(-2.0);
        s->setEndVertType(2);
        s->setEndVertValue(-0.2);
        z->zoneslope().append(s);
    }
    CZoneEditorDlg* dlg = OpenOn(1);
    Press(dlg->SlopesTab());
    dlgtest::Pump(50);
    const QImage shot = dlgtest::Shoot(dlg, "zone_editor_slopes");
    EXPECT_EQ(shot.size(), QSize(640, 480));
    EXPECT_EQ(dlgtest::LayoutFaults(dlg), QStringList());
    // Pressing the tab that is on goes back to the property list, which is the second picture.
    Press(dlg->SlopesTab());
    dlgtest::Pump(50);
    dlgtest::Shoot(dlg, "zone_editor_properties");
    EXPECT_EQ(dlgtest::LayoutFaults(dlg), QStringList());
}

} // namespace
