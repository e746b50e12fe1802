// The popup menu's entries and placement, and the grid chooser.
#include <QApplication>
#include <QFontMetrics>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "MenuTestSupport.h"
#include "menus/MenuPopup.h"
#include "menus/SmartMenu.h"
#include "platform/mfc/MoreControls.h"
#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/BottomButton.h"

using namespace menutest;

namespace {

class Popup : public MenuTest
{
};

// The title counts towards n: Entries(3, true) gives the title, "100 : Fence corner" and "101 :
// Fence corner".
QStringList Entries(int n, bool title)
{
    QStringList list;
    if (title)
        list << "Multiple Points";
    for (int i = 0; list.size() < n; ++i)
        list << QString("10%1 : Fence corner").arg(i);
    return list;
}

// Build cuts the list to 16 entries, title included, and adds a separator after a title. The
// separator is a menu item but counts neither as an entry nor towards the height.
TEST_F(Popup, BuildKeepsSixteenEntriesWithTitleSeparatorCommandsAndMark)
{
    struct Case
    {
        int entries;
        int title, marked;
        int choices;
    };
    // With 20 entries and a title, 16 are kept: the title and 15 choices, which with the separator
    // make 17 menu items. Without a title all 16 are choices. A title alone leaves no choice, and
    // an empty list still builds, with no items.
    const Case cases[] = {{20, 1, -1, 15}, {20, 0, 3, 16}, {3, 1, 0, 2}, {1, 1, -1, 0}, {0, 0, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries << " entries, title " << c.title);
        CMenuPopup popup;
        const QStringList list = Entries(c.entries, c.title);
        ASSERT_EQ(popup.Build(list, c.title, c.marked), 1);
        const CMenuOD& menu = popup.GetMenu();
        const int shown = qMin(c.entries, 16);
        ASSERT_EQ(menu.GetMenuItemCount(), shown + (c.title && shown > 0 ? 1 : 0));
        int pos = 0;
        if (c.title && shown > 0) {
            // The title carries command 0, the value a dismissed menu also gives, so Track can
            // treat both as no choice.
            EXPECT_EQ(menu.GetMenuItemID(0), 0u);
            EXPECT_EQ(menu.GetMenuString(0), "Multiple Points");
            EXPECT_TRUE(menu.IsSeparator(1));
            pos = 2;
        }
        // k counts choices without the title, and so does the mark: with three entries, a title
        // and mark 0, the check sits at position 2, on list[1]. A mark of -1 equals no k, so
        // nothing may be checked.
        for (int k = 0; k < c.choices; ++k, ++pos) {
            EXPECT_EQ(menu.GetMenuItemID(pos), 2413u + unsigned(k));
            EXPECT_EQ(menu.GetMenuString(pos), list[k + c.title]);
            EXPECT_EQ(menu.IsChecked(pos), k == c.marked);
        }
        // Width: the widest text plus 12; height: one text line per entry.
        const QFontMetrics fm(menu.GetFont());
        // The title takes part in the width like any other entry. For an empty list this stays 0,
        // so the popup is 12 wide and 0 high.
        int widest = 0;
        for (int i = 0; i < shown; ++i)
            widest = qMax(widest, fm.horizontalAdvance(list[i]));
        EXPECT_EQ(popup.GetWidth(), widest + 12);
        EXPECT_EQ(popup.GetHeight(), shown * fm.height());
    }
}

// The expected points show that x is the popup's left edge while y is its vertical middle. A popup
// 60 high asked for at y = 230 in a height of 240 moves to 210, so that its lower 30 end at the
// bottom; at y = 10 it moves to 30.
TEST_F(Popup, PlacementInsideTheReferenceRectangle)
{
    struct Case
    {
        const char* name;
        CRect ref;
        int x, y, w, h;
        CPoint expected;
    };
    const CRect ref(0, 0, 320, 240);
    // A negative x gives (320 - 100) / 2 = 110 and a negative y the middle line, 120. For height
    // 61 the lower half is rounded up to 31, hence 209. In the offset rectangle the limits are its
    // own edges: 300 - 40 = 260 and 50 + 10 = 60.
    const Case cases[] = {
        {"inside, unchanged", ref, 50, 100, 100, 60, CPoint(50, 100)},
        {"x below 0 centres", ref, -1, 100, 100, 60, CPoint(110, 100)},
        {"right edge", ref, 250, 100, 100, 60, CPoint(220, 100)},
        {"y below 0 centres", ref, 50, -5, 100, 60, CPoint(50, 120)},
        {"near the bottom: lower half ends at the bottom", ref, 50, 230, 100, 60, CPoint(50, 210)},
        {"near the bottom, odd height", ref, 50, 230, 100, 61, CPoint(50, 209)},
        {"near the top: upper half starts at the top", ref, 50, 10, 100, 60, CPoint(50, 30)},
        {"offset owner window", CRect(100, 50, 300, 250), 280, 55, 40, 20, CPoint(260, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CPoint p = CMenuPopup::Place(c.ref, c.x, c.y, c.w, c.h);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
    }
}

// Commands start at 2413, so the answer 2415 is choice 2, counted without the title. Command 0 and
// a command beyond the entries, such as 2453 with five of them, both give -1.
TEST_F(Popup, TrackGivesTheChoiceWithoutTheTitleOrMinusOne)
{
    struct Case
    {
        const char* name;
        int title;
        int answer; // the command the menu returns
        int expected;
    };
    const Case cases[] = {
        {"third point", 1, 2413 + 2, 2},
        {"title", 1, 0, -1},
        {"dismissed", 1, 0, -1},
        {"first entry without a title", 0, 2413, 0},
        {"a command past the entries", 0, 2413 + 40, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMenuPopup popup;
        ASSERT_EQ(popup.Build(Entries(5, c.title), c.title, -1), 1);
        // Stays empty unless the queued answer runs, so the check after Track also proves that the
        // menu was really asked.
        QString asked;
        ModalScript::QueueAnswer([&](CDialog* dlg, const QString& text) {
            // The popup is no dialog, so the script gets a null pointer and has the entries' text
            // to go by.
            EXPECT_EQ(dlg, nullptr);
            asked = text;
            return c.answer;
        });
        EXPECT_EQ(popup.Track(10, 10, nullptr), c.expected);
        EXPECT_TRUE(asked.contains("Fence corner"));
    }
}

// ---------------------------------------------------------------- grid chooser

class GridChooser : public MenuTest
{
protected:
    // Row 0 is the header, so row r holds ID 1000 + r. Row 7 gets a wide text that decides the
    // width of column 2; with fewer than seven rows no such text exists.
    static void Fill(CGridCtrl& grid, int rows)
    {
        grid.SetColumnCount(3);
        grid.SetFixedRowCount(1);
        grid.SetRowCount(rows + 1);
        grid.SetItemText(0, 0, "ID");
        grid.SetItemText(0, 1, "Northing");
        grid.SetItemText(0, 2, "Easting");
        for (int r = 1; r <= rows; ++r) {
            grid.SetItemText(r, 0, QString::number(1000 + r));
            grid.SetItemText(r, 1, QString::number(5000.0 + r * 1.25, 'f', 3));
            grid.SetItemText(r, 2, r == 7 ? "WWWWWWWWWWWW" : QString::number(2000.0 + r, 'f', 3));
        }
    }
};

TEST_F(GridChooser, AutoSizedColumnsSelectedRowAndResults)
{
    CGridCtrl grid;
    Fill(grid, 60);
    CSmartMenu chooser;
    chooser.SetGrid(nullptr, &grid, "Choose Point");
    chooser.m_bAutoSizeColumns = 1;
    chooser.m_bExpandColumns = 0;
    chooser.m_nSelectedRow = 40;
    // The checks run while the chooser is open, because the grid's parent, widths and selection
    // are set up by Run.
    ModalScript::QueueAnswer([&](CDialog* dlg, const QString& text) {
        EXPECT_EQ(dlg, &chooser);
        EXPECT_EQ(text, "Choose Point");
        EXPECT_EQ(chooser.GetButtonLayout(), 1);
        EXPECT_EQ(grid.GetParent(), &chooser);
        EXPECT_EQ(chooser.GetDlgItem(XGDlg::IdMainGrid), &grid);
        // Each column is as wide as its widest text plus the margin.
        const QFontMetrics fm(grid.GetView()->font());
        EXPECT_EQ(grid.GetColumnWidth(2), fm.horizontalAdvance("WWWWWWWWWWWW") + DlgScaleX(24));
        // The IDs run from 1001 to 1060; this expects that none of them is wider than 1060 in the
        // view's font.
        EXPECT_EQ(grid.GetColumnWidth(0), fm.horizontalAdvance("1060") + DlgScaleX(24));
        const CCellRange sel = grid.GetSelectedRange();
        EXPECT_EQ(sel.minRow, 40);
        EXPECT_EQ(sel.maxRow, 40);
        EXPECT_EQ(sel.minCol, 0);
        EXPECT_EQ(sel.maxCol, 2);
        // The selected row was scrolled into view.
        const CCellRange visible = grid.GetVisibleNonFixedCellRange();
        EXPECT_LE(visible.minRow, 40);
        EXPECT_GE(visible.maxRow, 40);
        // Moves the selection as a user would. On OK the chooser reads it back, so m_nSelectedRow
        // changes from 40 to 12.
        grid.SetSelectedRange(12, 0, 12, 2);
        return IDOK;
    });
    EXPECT_EQ(chooser.Run(), 1);
    EXPECT_EQ(chooser.m_nSelectedRow, 12);
    EXPECT_EQ(grid.GetItemText(12, 0), "1012");
    // The same chooser and grid must be able to run a second time.
    ModalScript::QueueAnswer(IDCANCEL);
    EXPECT_EQ(chooser.Run(), 2);
}

TEST_F(GridChooser, ExpandedColumnsFillTheGridAndDigitsOnlyBeep)
{
    CGridCtrl grid;
    Fill(grid, 5);
    int clicks = 0;
    CSmartMenu chooser;
    // The non-null first argument is the sound context for the click tested below. Neither column
    // flag is set here, so the chooser's defaults decide the widths.
    chooser.SetGrid(&clicks, &grid, "Choose Point");
    ModalScript::QueueAnswer([&](CDialog*, const QString&) {
        chooser.GetWidget()->grab(); // the first paint places the grid
        QTableView* view = grid.GetView();
        int total = 0;
        for (int c = 0; c < 3; ++c)
            total += grid.GetColumnWidth(c);
        // Allows three pixels for three columns, since whole-pixel widths need not add up to the
        // viewport exactly.
        EXPECT_GE(total, view->viewport()->width() - 3);
        const CCellRange before = grid.GetSelectedRange();
        for (UINT key : {UINT('0'), UINT('5'), UINT('9')}) {
            MSG msg{grid.GetSafeHwnd(), WM_KEYDOWN, key, 0};
            // True means that the message was consumed, so the digit does not reach the grid and
            // the selection stays.
            EXPECT_TRUE(chooser.PreTranslateMessage(&msg));
        }
        EXPECT_EQ(grid.GetSelectedRange(), before);
        // Compares the whole list, so opening the chooser must not have made a sound either.
        EXPECT_EQ(App().sounds, (std::vector<int>{6, 6, 6}));
        // A click in the grid clicks with a sound context.
        NMHDR hdr;
        hdr.idFrom = XGDlg::IdMainGrid;
        hdr.code = NM_CLICK;
        chooser.SendMessage(WM_NOTIFY, XGDlg::IdMainGrid, LPARAM(&hdr));
        // The three beeps above plus one for the click.
        EXPECT_EQ(App().sounds.size(), 4u);
        return IDCANCEL;
    });
    EXPECT_EQ(chooser.Run(), 2);
}

// Row 3 is asked for in a grid without rows. The run must still end with OK and report -1 as the
// selected row, and columns without text measure just the margin, 0 + 24.
TEST_F(GridChooser, NoRowsAndNoGridNeitherHangNorCrash)
{
    CGridCtrl empty;
    empty.SetColumnCount(2);
    CSmartMenu chooser;
    chooser.SetGrid(nullptr, &empty, "Nothing");
    chooser.m_bAutoSizeColumns = 1;
    chooser.m_nSelectedRow = 3;
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        d->GetWidget()->grab();
        return IDOK;
    });
    EXPECT_EQ(chooser.Run(), 1);
    EXPECT_EQ(chooser.m_nSelectedRow, -1);
    EXPECT_TRUE(CSmartMenu::MeasureColumns(empty, 24) == (std::vector<int>{24, 24}));

    // No SetGrid call at all: the chooser must open and close without a grid.
    CSmartMenu bare;
    ModalScript::QueueAnswer(IDCANCEL);
    EXPECT_EQ(bare.Run(), 2);
}

} // namespace
