// The grid driven as its callers drive it: fill, sort, select, edit, and a
// virtual grid that must only be asked for the cells in view.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <set>
#include <typeinfo>

#include "ControlsTestSupport.h"
#include "tools/controls/GridCtrl.h"
#include "tools/controls/ResImage.h"

using namespace ctltest;

namespace {

// A list-mode grid with a header row and the given names in column 1,
// hosted by a recording parent.
struct GridFixture
{
    Recorder parent;
    CGridCtrl grid;

    explicit GridFixture(const QStringList& names, int fixedCols = 0)
    {
        App();
        parent.Create(nullptr, CRect(0, 0, 640, 480));
        grid.Create(&parent, CRect(0, 0, 400, 300), 1150);
        grid.SetColumnCount(3);
        grid.SetFixedColumnCount(fixedCols);
        // Row 0 becomes the header, so name i lands in row i + 1. An empty list leaves a grid with
        // the header alone.
        grid.SetRowCount(1 + int(names.size()));
        grid.SetFixedRowCount(1);
        grid.SetItemText(0, 1, "Name");
        for (int i = 0; i < names.size(); ++i) {
            grid.SetItemText(i + 1, 1, names[i]);
            // The offset of 100 makes the first name's data 100 and not 0, which is also what
            // GetItemData gives for a cell outside the grid.
            grid.SetItemData(i + 1, 1, LPARAM(100 + i)); // the name's original place
            grid.SetItemText(i + 1, 2, QString::number(i));
        }
    }
    // Reads the texts from top to bottom below the fixed rows, so a whole sort order can be
    // compared as one list.
    QStringList Column(int col) const
    {
        QStringList out;
        for (int r = grid.GetFixedRowCount(); r < grid.GetRowCount(); ++r)
            out << grid.GetItemText(r, col);
        return out;
    }
    // The match is exact and case counts, so "A9" does not find "a9". With equal names the topmost
    // row wins; -1 means the name is not there.
    int RowOf(const QString& name) const
    {
        for (int r = 1; r < grid.GetRowCount(); ++r) {
            if (grid.GetItemText(r, 1) == name)
                return r;
        }
        return -1;
    }
    // The view's model leaves out the header rows and columns, so grid indexes are shifted first:
    // with one fixed row and one fixed column, cell (2, 1) is model index (1, 0). The point is in
    // viewport coordinates and suits clicks sent to the viewport, but not header cells.
    QPoint CellCentre(int row, int col)
    {
        QTableView* v = grid.GetView();
        return v->visualRect(v->model()->index(row - grid.HeaderRows(), col - grid.HeaderCols())).center();
    }
};

// The texts have digits before and after a letter, one is empty, and "a9" and "A9" differ in case
// only. A text's position here is what the fixture stores as its data, less 100.
const QStringList kAwkward = {"a9", "10", "", "A9", "9A"};

} // namespace

TEST(GridCtrl, SortsWithEachCompareFunction)
{
    struct Case
    {
        const char* name;
        PFNGRIDCOMPARE fn;
        BOOL ascending;
        QStringList expected;
    };
    // As numbers the texts are worth 0, 10, 0, 0 and 9. Falling order is therefore not rising
    // order reversed: "a9", "" and "A9" tie at 0 and stand in that order in both lists.
    const Case cases[] = {
        // Ties keep their order: "a9" came before "A9".
        {"text, any case", CGridCtrl::pfnCellTextCaseCompare, TRUE, {"", "10", "9A", "a9", "A9"}},
        {"text, any case, down", CGridCtrl::pfnCellTextCaseCompare, FALSE, {"a9", "A9", "9A", "10", ""}},
        {"text", CGridCtrl::pfnCellTextCompare, TRUE, {"", "10", "9A", "A9", "a9"}},
        // Numbers read as the leading number, none as 0.
        {"numeric", CGridCtrl::pfnCellNumericCompare, TRUE, {"a9", "", "A9", "9A", "10"}},
        {"numeric, down", CGridCtrl::pfnCellNumericCompare, FALSE, {"10", "9A", "a9", "", "A9"}},
        // Point-name order: digit runs by value, then letters.
        {"alphanumeric", CGridCtrl::pfnCellAlphaNumericCompare, TRUE, {"", "9A", "10", "A9", "a9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new grid for each case, since ties depend on the order before the sort and an earlier
        // case would have changed it.
        GridFixture f(kAwkward);
        ASSERT_TRUE(f.grid.SortItems(c.fn, 1, c.ascending));
        EXPECT_EQ(f.Column(1), c.expected);
        // Whole rows move: each name keeps its own data and second column.
        for (int r = 1; r < f.grid.GetRowCount(); ++r) {
            // The data leads back to the starting place: "10" carries 101, so original is 1 and
            // its second column must still read "1".
            const int original = int(f.grid.GetItemData(r, 1)) - 100;
            EXPECT_EQ(f.grid.GetItemText(r, 1), kAwkward[original]);
            EXPECT_EQ(f.grid.GetItemText(r, 2), QString::number(original));
        }
        EXPECT_EQ(f.grid.GetItemText(0, 1), "Name") << "the header row stays";
        EXPECT_EQ(f.grid.GetSortColumn(), 1);
    }
}

// The numeric sort reads each cell's number once; the order is the one the
// comparison function gives when called for every pair, ties and texts that
// are no number (0, or not a number at all) included.
TEST(GridCtrl, NumericSortKeepsTheOrderOfItsComparison)
{
    // This is a different function from the one it calls, so a sort that recognises the numeric
    // comparison by its pointer has to treat it as an unknown one and call it for pairs.
    const PFNGRIDCOMPARE pairwise = [](const CGridCell* a, const CGridCell* b, LPARAM d) {
        return CGridCtrl::pfnCellNumericCompare(a, b, d);
    };
    QStringList texts;
    // 37 and 50 share no factor, so the values 0 to 49 come round six times in 300 steps, which
    // gives plenty of ties far apart from each other.
    for (int i = 0; i < 300; ++i)
        texts << QString::number((i * 37) % 50);
    texts << "" << "x" << " 7" << "7 " << "-0" << "0" << "1e3" << "nan" << "-inf" << "inf" << "2,5" << "2.5";
    // Lists already in order either way, with equal numbers written
    // differently, and one with a "nan" that no neighbour is before or after
    // but that the sort's merges still pass over.
    QStringList rising, falling, nanInside, nanInsideFalling;
    // Equal numbers come in threes with the middle one spelled differently: "0", "0.0", "0", "1",
    // "1.0", "1". A tie in the wrong order thus shows in the texts too.
    for (int i = 0; i < 200; ++i)
        rising << QString::number(i / 3) + (i % 3 == 1 ? ".0" : "");
    // The test looks at i before it is lowered, so the body runs from the last index down to 0 and
    // an empty list is skipped.
    for (qsizetype i = rising.size(); i-- > 0;)
        falling << rising[i];
    // 60 to 99, "nan", 0 to 59: each in order with its neighbours.
    for (int i = 0; i < 100; ++i)
        nanInside << QString::number(i < 40 ? 60 + i : i - 40);
    // A comparison with NaN is false both ways, so 99, "nan", 0 looks sorted pair by pair although
    // 0 belongs before 99. A check of neighbours alone would take the list as sorted and leave 0
    // to 59 at the end.
    nanInside.insert(40, "nan");
    for (qsizetype i = nanInside.size(); i-- > 0;)
        nanInsideFalling << nanInside[i];
    for (const QStringList& list : {texts, rising, falling, nanInside, nanInsideFalling}) {
        for (const BOOL ascending : {TRUE, FALSE}) {
            // Two grids with the same start, one for each way of sorting, so that neither sort
            // sees the other's result.
            GridFixture keyed(list), compared(list);
            ASSERT_TRUE(keyed.grid.SortItems(CGridCtrl::pfnCellNumericCompare, 1, ascending));
            ASSERT_TRUE(compared.grid.SortItems(pairwise, 1, ascending));
            EXPECT_EQ(keyed.Column(1), compared.Column(1)) << (ascending ? "up" : "down");
            // Equal texts look the same in the column, so the data is compared as well: it tells
            // which of the six rows reading "7" stands where.
            for (int r = 1; r < keyed.grid.GetRowCount(); ++r)
                ASSERT_EQ(keyed.grid.GetItemData(r, 1), compared.grid.GetItemData(r, 1)) << r;
        }
    }
}

// Rows emptied and filled again (a list shown anew) are as new rows are,
// whatever their cells held: text, image, data, state, format, colours,
// edit settings or another kind of cell; more rows than before and fewer.
TEST(GridCtrl, RowsFilledAgainAreAsNewOnes)
{
    const QStringList names{"a", "b", "c", "d"};
    // Four rows are used first. Filling 2 again leaves some of them out, 4 takes the same number,
    // and 7 needs three rows beyond those that held something.
    for (const int again : {2, 4, 7}) {
        // The second grid starts with its header alone. Its data rows are first made below and
        // serve as the measure for the reused ones.
        GridFixture used(names), fresh(QStringList{});
        for (int r = 1; r <= 4; ++r) {
            for (int c = 0; c < 3; ++c) {
                used.grid.SetItemImage(r, c, 3);
                used.grid.SetItemState(r, c, GVIS_SELECTED | GVIS_READONLY);
                used.grid.SetItemFormat(r, c, DT_RIGHT);
                used.grid.SetItemBkColour(r, c, 0x123456);
                used.grid.SetItemFgColour(r, c, 0x654321);
                used.grid.SetItemEditEx(r, c, 7, 0);
            }
        }
        // Row 2 exists again for all three counts, so a combo cell left behind at (2, 1) would be
        // met by the type check below.
        ASSERT_NE(used.grid.SetCellType<CGridCellCombo>(2, 1), nullptr);
        used.grid.DeleteNonFixedRows();
        ASSERT_EQ(used.grid.GetRowCount(), 1);
        used.grid.SetRowCount(1 + again);
        fresh.grid.SetRowCount(1 + again);
        for (int r = 1; r <= again; ++r) {
            for (int c = 0; c < 3; ++c) {
                const CGridCell* a = used.grid.GetCell(r, c);
                const CGridCell* b = fresh.grid.GetCell(r, c);
                // Checked before the pointers are followed. The ASSERT ends the test, whereas an
                // EXPECT would go on to dereference a null cell.
                ASSERT_TRUE(a && b);
                // Following the pointer makes typeid report the object's real class, so a leftover
                // CGridCellCombo is told from a plain CGridCell even though the pointer type is
                // the same.
                EXPECT_EQ(typeid(*a), typeid(CGridCell)) << r << "," << c;
                EXPECT_EQ(a->GetText(), b->GetText());
                EXPECT_EQ(a->GetImage(), b->GetImage());
                EXPECT_EQ(a->GetData(), b->GetData());
                EXPECT_EQ(a->GetState(), b->GetState());
                EXPECT_EQ(a->HasFormat(), b->HasFormat());
                EXPECT_EQ(a->GetFormat(), b->GetFormat());
                EXPECT_EQ(a->GetBackClr(), b->GetBackClr());
                EXPECT_EQ(a->GetTextClr(), b->GetTextClr());
                EXPECT_EQ(a->GetEditFlags(), b->GetEditFlags());
                EXPECT_EQ(a->GetEditSelectAll(), b->GetEditSelectAll());
                EXPECT_EQ(used.grid.IsCellEditable(r, c), fresh.grid.IsCellEditable(r, c));
            }
        }
        EXPECT_EQ(used.grid.GetItemText(0, 1), "Name") << "the header row stays";
    }
}

TEST(GridCtrl, SelectionAndFocusCellFollowTheirRowsThroughASort)
{
    GridFixture f(kAwkward);
    f.grid.SetListMode(TRUE);
    const int row = f.RowOf("A9");
    f.grid.SetSelectedRange(row, 0, row, 2);
    f.grid.SetFocusCell(row, 1);
    ASSERT_EQ(f.grid.GetSelectedRange(), CCellRange(row, 0, row, 2));

    // The order becomes "a9", "", "A9", "9A", "10", so "A9" goes from row 4 to row 3.
    ASSERT_TRUE(f.grid.SortItems(CGridCtrl::pfnCellNumericCompare, 1, TRUE));
    const int moved = f.RowOf("A9");
    EXPECT_NE(moved, row);
    EXPECT_EQ(f.grid.GetSelectedRange(), CCellRange(moved, 0, moved, 2));
    EXPECT_EQ(f.grid.GetFocusCell(), CCellID(moved, 1));
    EXPECT_TRUE(f.grid.GetItemState(moved, 2) & GVIS_SELECTED);
    // Row 4 now belongs to "9A". Its bit must be off, or the selection would have stayed with the
    // position as well as moved with the row.
    EXPECT_FALSE(f.grid.GetItemState(row, 2) & GVIS_SELECTED);
}

TEST(GridCtrl, SelectionRangesStayOffTheHeader)
{
    GridFixture f({"1", "2", "3", "4"});
    // A range that starts on the header selects only data cells.
    f.grid.SetSelectedRange(0, 1, 2, 2);
    EXPECT_EQ(f.grid.GetSelectedRange(), CCellRange(1, 1, 2, 2));
    // Both ends of a range count: rows 1 to 2 times columns 1 to 2 makes 4 cells, with nothing
    // counted for the header row that was cut off.
    EXPECT_EQ(f.grid.GetSelectedCount(), 4);
    // The header row alone: nothing selected.
    f.grid.SetSelectedRange(0, 1, 0, 2);
    // Cutting off the header leaves no rows, and the result is an invalid range, not one moved
    // down to row 1.
    EXPECT_FALSE(f.grid.GetSelectedRange().IsValid());
    // Beyond the last row the range is cut at it.
    f.grid.SetSelectedRange(3, 0, 99, 2);
    // Four names and a header give rows 0 to 4, so 99 becomes 4.
    EXPECT_EQ(f.grid.GetSelectedRange(), CCellRange(3, 0, 4, 2));
    // The selected state bit selects single cells.
    f.grid.SetSelectedRange(-1, -1, -1, -1);
    // The bit is added to the state just read, which keeps the cell's other flags. The range of -1
    // before it clears the old selection; otherwise rows 3 and 4 would still count in the result.
    f.grid.SetItemState(2, 1, f.grid.GetItemState(2, 1) | GVIS_SELECTED);
    EXPECT_EQ(f.grid.GetSelectedRange(), CCellRange(2, 1, 2, 1));
    EXPECT_TRUE(f.grid.IsCellSelected(2, 1));
    EXPECT_FALSE(f.grid.IsCellSelected(2, 2));
}

TEST(GridCtrl, OutOfRangeCellsAreIgnored)
{
    // Two rows and three columns, so row 5 and column 3 lie outside; column 3 is the first index
    // past the end.
    GridFixture f({"1"});
    EXPECT_FALSE(f.grid.SetItemText(5, 0, "x"));
    EXPECT_FALSE(f.grid.SetItemText(0, 3, "x"));
    EXPECT_FALSE(f.grid.SetItemImage(-1, 0, 2));
    EXPECT_EQ(f.grid.GetItemText(9, 9), QString());
    // A missing cell and a cell whose data is 0 give the same answer here, so the data cannot be
    // used to test whether a cell exists.
    EXPECT_EQ(f.grid.GetItemData(9, 9), 0);
    EXPECT_FALSE(f.grid.SortItems(CGridCtrl::pfnCellTextCompare, 7, TRUE));
    // Counts never drop below the fixed counts.
    f.grid.SetRowCount(0);
    EXPECT_EQ(f.grid.GetRowCount(), 1);
}

TEST(GridCtrl, VirtualGridIsAskedOnlyForCellsInView)
{
    App();
    // The same limits hold for both sizes, so the number of rows asked for has to follow from the
    // view's height and not from the row count.
    for (const int rows : {1000, 1000000}) {
        SCOPED_TRACE(rows);
        Recorder parent;
        parent.Create(nullptr, CRect(0, 0, 640, 480));
        CGridCtrl grid;
        grid.Create(&parent, CRect(0, 0, 300, 200), 1150);
        grid.SetVirtualMode(TRUE);
        grid.SetColumnCount(3);
        grid.SetRowCount(rows + 1);
        grid.SetFixedRowCount(1);
        std::set<int> asked;
        int beyond = 0;
        // The callback only notes what it is asked. Positions outside the grid are counted and
        // judged once, after both drawings; the text names its own row and column, so a wrong cell
        // would be seen.
        grid.SetCallbackFunc([&](GV_DISPINFO& info) {
            asked.insert(info.row);
            if (info.row >= grid.GetRowCount() || info.col >= grid.GetColumnCount() || info.row < 0 || info.col < 0)
                ++beyond;
            info.text = QString("P%1.%2").arg(info.row).arg(info.col);
        });
        parent.ShowWindow(SW_SHOW);
        // grab() draws the widget at once, so the callback has run when it returns and no event
        // loop is needed.
        grid.GetWidget()->grab();
        const CCellRange visible = grid.GetVisibleNonFixedCellRange();
        ASSERT_TRUE(visible.IsValid());
        EXPECT_EQ(visible.minRow, 1);
        EXPECT_LT(visible.maxRow, 20);
        // Row 0 is allowed besides the visible range because the header is drawn too and that
        // range covers data rows only.
        for (int r : asked)
            EXPECT_TRUE(r == 0 || (r >= visible.minRow && r <= visible.maxRow)) << "row " << r;

        // To the end and back: still only the rows in view, never beyond.
        asked.clear();
        // The grid has rows + 1 rows with the header, which makes rows the index of the last one.
        grid.EnsureVisible(rows, 1);
        grid.GetWidget()->grab();
        const CCellRange end = grid.GetVisibleNonFixedCellRange();
        EXPECT_EQ(end.maxRow, rows);
        // The + 2 is one for the inclusive range and one for the header: data rows 991 to 1000
        // would be 10 rows, 11 with row 0, and 1000 - 991 + 2 is 11.
        EXPECT_LE(asked.size(), size_t(end.maxRow - end.minRow + 2));
        for (int r : asked)
            EXPECT_TRUE(r == 0 || (r >= end.minRow && r <= end.maxRow)) << "row " << r;
        EXPECT_EQ(beyond, 0);
        // A direct question for a cell's text is answered by the callback too; for 1000 rows it is
        // "P1000.2".
        EXPECT_EQ(grid.GetItemText(rows, 2), QString("P%1.2").arg(rows));
        // Sorting is the callback's business.
        EXPECT_FALSE(grid.SortItems(CGridCtrl::pfnCellTextCompare, 1, TRUE));
    }
}

TEST(GridCtrl, ComboCellCommitsTheChosenOptionAndItsData)
{
    GridFixture f({"one", "two"});
    f.grid.SetEditable(TRUE);
    CGridCellCombo* combo = f.grid.SetCellType<CGridCellCombo>(1, 2);
    ASSERT_NE(combo, nullptr);
    // Index and data differ after the first option: "Easting" is option 2 with data 3. The checks
    // at the end can therefore tell the chosen index from the data stored in the cell.
    combo->AddOption("", 0);
    combo->AddOption("Northing", 2);
    combo->AddOption("Easting", 3);
    combo->SetStyle(CBS_DROPDOWNLIST);
    EXPECT_EQ(f.grid.GetItemText(1, 2), "0") << "the cell keeps its text";
    f.parent.ShowWindow(SW_SHOW);

    ASSERT_TRUE(f.grid.EditCell(1, 2));
    // The editor is looked up as a child of the view, so EditCell must have opened it already;
    // findChild gives null when there is none.
    auto* box = f.grid.GetView()->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isEditable()) << "a drop-down list takes no free text";
    EXPECT_EQ(box->count(), 3);
    box->setCurrentIndex(2);
    // Ending the edit is what the checks below rely on to bring the box's choice into the cell's
    // text and data.
    ASSERT_TRUE(f.grid.EndEditing());

    EXPECT_EQ(f.grid.GetItemText(1, 2), "Easting");
    EXPECT_EQ(f.grid.GetItemData(1, 2), 3);
    EXPECT_EQ(combo->GetCurSel(), 2);
    EXPECT_TRUE(f.grid.IsEditEnded());
    EXPECT_EQ(f.parent.Count(GVN_BEGINLABELEDIT), 1);
    // An ASSERT, because back() on the next line must not be called on an empty list.
    ASSERT_EQ(f.parent.Count(GVN_ENDLABELEDIT), 1);
    EXPECT_EQ(f.parent.notes.back(), (Recorder::Note{GVN_ENDLABELEDIT, 1, 2}));
}

TEST(GridCtrl, TextCellsEditInPlaceUnlessReadOnlyOrRefused)
{
    GridFixture f({"one", "two"});
    f.grid.SetEditable(TRUE);
    f.parent.ShowWindow(SW_SHOW);

    // A plain cell: the editor starts with the text and commits what is typed.
    ASSERT_TRUE(f.grid.EditCell(2, 1));
    auto* edit = f.grid.GetView()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "two");
    // This replaces the whole text in the editor; the cell is read only after EndEditing.
    edit->setText("2001");
    f.grid.EndEditing();
    EXPECT_EQ(f.grid.GetItemText(2, 1), "2001");

    // Read-only with its colour: no editor, no notification.
    f.parent.notes.clear();
    // The notes were emptied just before, since the first edit left its own; what is in the list
    // after this comes from the read-only cell.
    f.grid.SetCellReadOnly(1, 1, TRUE, RGB(230, 230, 230));
    EXPECT_FALSE(f.grid.IsCellEditable(1, 1));
    EXPECT_FALSE(f.grid.EditCell(1, 1));
    EXPECT_EQ(f.grid.CellBack(1, 1), RGB(230, 230, 230));
    EXPECT_TRUE(f.parent.notes.empty());

    // The parent refuses: the text stays.
    f.parent.vetoEdits = true;
    // The Recorder now answers GVN_BEGINLABELEDIT with -1. Both ways of changing a text, the
    // editor and SetFocusCellText, have to ask first and give up.
    EXPECT_FALSE(f.grid.EditCell(2, 1));
    EXPECT_FALSE(f.grid.SetFocusCellText("x"));
    EXPECT_EQ(f.grid.GetItemText(2, 1), "2001");
    f.parent.vetoEdits = false;

    // The keypad's text counts as typed.
    f.grid.SetFocusCell(2, 1);
    // No editor is opened by the test here, yet the parent gets the same closing notification as
    // after an edit in place, with the focus cell's row and column.
    ASSERT_TRUE(f.grid.SetFocusCellText("2002"));
    EXPECT_EQ(f.grid.GetItemText(2, 1), "2002");
    EXPECT_EQ(f.parent.notes.back(), (Recorder::Note{GVN_ENDLABELEDIT, 2, 1}));
    // Fixed cells never edit; a grid that is not editable edits nothing.
    EXPECT_FALSE(f.grid.IsCellEditable(0, 1));
    f.grid.SetEditable(FALSE);
    // The same cell took a text a moment ago, so only the grid's own switch can be the reason for
    // the refusal.
    EXPECT_FALSE(f.grid.EditCell(2, 1));
}

TEST(GridCtrl, ClicksAndDoubleClicksReachTheParent)
{
    GridFixture f({"one", "two", "three"}, 1);
    f.grid.SetEditable(FALSE);
    f.grid.SetListMode(TRUE);
    f.parent.ShowWindow(SW_SHOW);
    QTableView* v = f.grid.GetView();
    // Drawing once settles the layout before positions of cells and header sections are read from
    // it.
    v->grab();

    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, f.CellCentre(2, 1));
    ASSERT_FALSE(f.parent.notes.empty());
    EXPECT_EQ(f.parent.notes.back(), (Recorder::Note{NM_CLICK, 2, 1}));
    // List mode: the whole row is selected.
    EXPECT_EQ(f.grid.GetSelectedRange(), CCellRange(2, 1, 2, 2));

    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, f.CellCentre(3, 2));
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, f.CellCentre(3, 2));
    // Searched for in the whole list and not just at its end, because the clicks around a double
    // click leave notes of their own.
    EXPECT_NE(std::find(f.parent.notes.begin(), f.parent.notes.end(), Recorder::Note{NM_DBLCLK, 3, 2}), f.parent.notes.end());

    // The header row and the fixed column report row 0 and column 0.
    QHeaderView* top = v->horizontalHeader();
    // Header sections do not count the fixed column, so section 1 is grid column 2. The point lies
    // 5 pixels inside its left edge.
    QTest::mouseClick(top->viewport(), Qt::LeftButton, {}, QPoint(top->sectionViewportPosition(1) + 5, top->height() / 2));
    EXPECT_EQ(f.parent.notes.back(), (Recorder::Note{NM_CLICK, 0, 2}));
    QHeaderView* side = v->verticalHeader();
    // Likewise section 0 of the side header is grid row 1, the first row below the header.
    QTest::mouseClick(side->viewport(), Qt::LeftButton, {}, QPoint(side->width() / 2, side->sectionViewportPosition(0) + 3));
    EXPECT_EQ(f.parent.notes.back(), (Recorder::Note{NM_CLICK, 1, 0}));
}

TEST(GridCtrl, HeaderSortFlipsOnTheSameColumn)
{
    GridFixture f({"b", "c", "a"});
    f.grid.SetHeaderSort(TRUE);
    f.grid.SetCompareFunction(CGridCtrl::pfnCellTextCaseCompare);
    // The click is handed to the grid directly, so the window need not be shown. The first one on
    // a column sorts up, the second on the same column turns the order round.
    f.grid.OnViewClicked(0, 1, false);
    EXPECT_EQ(f.Column(1), (QStringList{"a", "b", "c"}));
    f.grid.OnViewClicked(0, 1, false);
    EXPECT_EQ(f.Column(1), (QStringList{"c", "b", "a"}));
    EXPECT_FALSE(f.grid.GetSortAscending());
}

TEST(GridCtrl, ColumnsExpandToTheGridWidth)
{
    GridFixture f({"1"});
    f.parent.ShowWindow(SW_SHOW);
    QTableView* v = f.grid.GetView();
    // Taken before the widths change. The columns have to add up to the viewport's width, which
    // leaves out the frame, not to the width the grid was created with.
    const int avail = v->viewport()->width();
    f.grid.SetColumnWidth(0, 20);
    f.grid.SetColumnWidth(1, 40);
    f.grid.SetColumnWidth(2, 40);
    // Only the last column gives way: with 380 pixels to fill, 20 and 40 stay and column 2 grows
    // from 40 to 320.
    f.grid.ExpandLastColumn();
    EXPECT_EQ(f.grid.GetColumnWidth(0), 20);
    EXPECT_EQ(f.grid.GetColumnWidth(1), 40);
    EXPECT_EQ(f.grid.GetColumnWidth(0) + f.grid.GetColumnWidth(1) + f.grid.GetColumnWidth(2), avail);

    // Back to widths of 20, 40 and 40, so that the spare room is now shared out by them: 380
    // pixels would give 76, 152 and 152.
    f.grid.SetColumnWidth(2, 40);
    f.grid.ExpandColumnsToFit();
    EXPECT_EQ(f.grid.GetColumnWidth(0) + f.grid.GetColumnWidth(1) + f.grid.GetColumnWidth(2), avail);
    // Whole pixels cannot always be shared evenly, so two equal columns may end one pixel apart
    // while the sum stays exact.
    EXPECT_NEAR(f.grid.GetColumnWidth(1), f.grid.GetColumnWidth(2), 1) << "in proportion";
    EXPECT_LT(f.grid.GetColumnWidth(0), f.grid.GetColumnWidth(1));
}

TEST(GridCtrl, RowColoursAlternateAndCellColoursWin)
{
    GridFixture f({"1", "2", "3"});
    // The first colour goes to the first row below the header and the two take turns from there:
    // rows 1 and 3 get the first, row 2 the second.
    f.grid.SetRowColors(RGB(255, 255, 255), RGB(245, 245, 255));
    EXPECT_EQ(f.grid.CellBack(1, 1), RGB(255, 255, 255));
    EXPECT_EQ(f.grid.CellBack(2, 1), RGB(245, 245, 255));
    EXPECT_EQ(f.grid.CellBack(3, 1), RGB(255, 255, 255));
    f.grid.SetItemBkColour(2, 1, RGB(1, 2, 3));
    EXPECT_EQ(f.grid.CellBack(2, 1), RGB(1, 2, 3));
    EXPECT_NE(f.grid.CellBack(0, 1), RGB(255, 255, 255)) << "the header keeps its own colour";
}

TEST(GridCtrl, ReportsItselfAsTheGridClass)
{
    // The grid is never created as a window; its class name has to be there without one.
    CGridCtrl grid;
    EXPECT_EQ(grid.GetClassName(), "MFCGridCtrl");
}

TEST(GridCtrl, ScreenshotOfAListWithImages)
{
    GridFixture f({}, 1);
    // A strip of four 16 x 16 images on white, the transparent colour.
    QImage strip(64, 16, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::darkYellow};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(colours[i]);
        p.setPen(Qt::black);
        // Circle i lies 2 pixels inside its own 16 pixel square, the last one starting at x = 50.
        // That leaves each square's corner white, which the transparency check reads.
        p.drawEllipse(i * 16 + 2, 2, 11, 11);
    }
    // Painting has to end before the strip is passed on, as an image should not be copied while a
    // painter is still active on it.
    p.end();
    CImageList images;
    ASSERT_TRUE(images.Create(strip, 16, RGB(255, 255, 255)));
    ASSERT_EQ(images.GetImageCount(), 4);
    EXPECT_EQ(images.Get(0).toImage().pixelColor(0, 0).alpha(), 0) << "white is transparent";

    f.parent.MoveWindow(0, 0, 640, 480);
    f.grid.MoveWindow(0, 0, 640, 480);
    f.grid.SetImageList(&images);
    f.grid.SetListMode(TRUE);
    f.grid.SetEditable(FALSE);
    f.grid.SetColumnCount(4);
    f.grid.SetItemText(0, 1, "Point");
    f.grid.SetItemText(0, 2, "Code");
    f.grid.SetItemText(0, 3, "Order");
    const char* names[] = {"1001", "1002", "CP7", "BM12", "1003", "STN2", "1010", "1011"};
    for (int i = 0; i < 8; ++i) {
        // Only the header exists at first, so the row appended in round i is row i + 1. The
        // settings below use the returned index.
        const int row = f.grid.InsertRow(QString());
        ASSERT_EQ(row, i + 1);
        f.grid.SetItemImage(row, 0, i % 4);
        f.grid.SetItemText(row, 1, names[i]);
        f.grid.SetItemText(row, 2, i % 2 ? "FENCE" : "KERB");
        f.grid.SetItemImage(row, 2, (i + 1) % 4);
        f.grid.SetItemText(row, 3, QString::number(i + 1));
        f.grid.SetItemFormat(row, 3, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
    f.grid.SetRowColors(RGB(255, 255, 255), RGB(245, 245, 255));
    f.grid.SetColumnWidth(0, 24);
    f.grid.SetColumnWidth(1, 200);
    f.grid.SetColumnWidth(2, 200);
    f.grid.SetColumnWidth(3, 10);
    f.parent.ShowWindow(SW_SHOW);
    // Done after the window is shown and the other widths are set, because the last column gets
    // what these leave: 24 + 200 + 200 are taken, and its own 10 is only a start.
    f.grid.ExpandLastColumn();
    f.grid.SetSelectedRange(3, 1, 3, 3);
    const QImage shot = f.parent.GetWidget()->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(640, 480));
    shot.save(ScreenshotFolder() + "/grid_list_images.png");
    // The images are drawn: a red pixel in the fixed column of the first row.
    QTableView* v = f.grid.GetView();
    // The side header begins where the top header ends, so its top is the first data row's top.
    // The grid sits at (0, 0) of its parent, which lets view positions be used in the parent's
    // picture.
    const QRect firstRow = v->verticalHeader()->geometry();
    // Row 1 has image 0, the red one. Strong red with little green leaves out white, which is high
    // in both, as well as the black outline.
    int red = 0;
    for (int y = firstRow.top(); y < firstRow.top() + 22; ++y)
        for (int x = 0; x < 24; ++x)
            red += shot.pixelColor(x, y).red() > 200 && shot.pixelColor(x, y).green() < 60 ? 1 : 0;
    EXPECT_GT(red, 10);
}

TEST(GridCtrl, CornerAboveTheFixedColumnShowsTheTopLeftCell)
{
    // The top-left fixed cell sits where the two headers meet; a virtual grid
    // names it through its callback, a plain one through the cell.
    App();
    // Builds a window and grid of its own on each call and returns the number of dark pixels in
    // the corner, so the named and the blank run share nothing but the layout.
    auto cornerInk = [](bool virtualMode, const QString& text) {
        Recorder parent;
        parent.Create(nullptr, CRect(0, 0, 640, 480));
        CGridCtrl grid;
        grid.Create(&parent, CRect(0, 0, 300, 200), 1150);
        grid.SetVirtualMode(virtualMode ? TRUE : FALSE);
        grid.SetColumnCount(3);
        grid.SetRowCount(5);
        grid.SetFixedRowCount(1);
        grid.SetFixedColumnCount(1);
        grid.SetColumnWidth(0, 90);
        if (virtualMode)
            grid.SetCallbackFunc([&](GV_DISPINFO& info) {
                // Only (0, 0) gets the text under test. The other cells are named as well, so
                // their ink must not fall into the rectangle counted below.
                info.text = info.row == 0 && info.col == 0 ? text : QString("c%1").arg(info.col);
            });
        else
            grid.SetItemText(0, 0, text);
        parent.ShowWindow(SW_SHOW);
        QTableView* v = grid.GetView();
        const QImage shot = v->grab().toImage();
        // The two headers meet inside the view's frame: the corner starts one frame width in and
        // is as wide as the side header and as high as the top one.
        const QRect corner(v->frameWidth(), v->frameWidth(), v->verticalHeader()->width(),
                           v->horizontalHeader()->height());
        // Three pixels are left off at the edges to keep border lines out of the count. Pixels
        // with a grey value below 110 count as ink.
        int ink = 0;
        for (int y = corner.top() + 3; y < corner.bottom() - 3; ++y)
            for (int x = corner.left() + 3; x < corner.right() - 3; ++x)
                ink += qGray(shot.pixel(x, y)) < 110;
        return ink;
    };
    for (const bool virtualMode : {true, false}) {
        SCOPED_TRACE(virtualMode);
        const int named = cornerInk(virtualMode, "Point ID");
        const int blank = cornerInk(virtualMode, QString());
        // Without a text the count must be exactly 0, which shows that what the named corner has
        // is its text and not lines or background.
        EXPECT_EQ(blank, 0);
        EXPECT_GT(named, 20);
    }
}

// A strip cuts into images of the width asked for, except a high-resolution
// strip of square images drawn at a whole multiple of it, which is cut by
// its height; the colour key is transparent either way.
TEST(ImageList, AHighResolutionStripIsCutIntoItsSquareImages)
{
    struct Case
    {
        const char* what;
        QSize strip;
        int cx;
        int count;
        QSize image;
    };
    // At 128 x 32 the height is twice 16 and the length holds four squares of 32, so it is cut by
    // height. At 48 x 32 the height fits but 48 / 32 is not whole, so three images 16 wide result.
    // At 80 x 40 two squares would fit, but 40 is no multiple of 16, so there are five.
    const Case cases[] = {
        {"the 16 pixel strip", {64, 16}, 16, 4, {16, 16}},
        {"twice the size", {128, 32}, 16, 4, {32, 32}},
        {"three times", {96, 48}, 16, 2, {48, 48}},
        {"taller images that are not square", {48, 32}, 16, 3, {16, 32}},
        {"a height that is no multiple", {80, 40}, 16, 5, {16, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage strip(c.strip, QImage::Format_RGB32);
        strip.fill(Qt::white);
        // one dark pixel in the middle of the first image's column
        strip.setPixel(c.image.width() / 2, c.strip.height() / 2, qRgb(10, 20, 30));
        CImageList list;
        ASSERT_TRUE(list.Create(strip, c.cx, RGB(255, 255, 255)));
        EXPECT_EQ(list.GetImageCount(), c.count);
        EXPECT_EQ(list.GetImageSize(), c.image);
        const QImage first = list.Get(0).toImage();
        EXPECT_EQ(qAlpha(first.pixel(0, 0)), 0) << "white is the colour key";
        // qRgb makes a fully opaque colour, so this checks that the dark pixel kept its alpha as
        // well as its place and colour.
        EXPECT_EQ(first.pixel(c.image.width() / 2, c.strip.height() / 2), qRgb(10, 20, 30));
        // Only square images are scaled to 16 here; those of 16 x 32 and 16 x 40 could not become
        // 16 x 16 without changing their shape.
        if (c.image.width() == c.image.height()) {
            list.ScaleTo(16);
            EXPECT_EQ(list.GetImageSize(), QSize(16, 16)) << "the screen's size, whatever the strip's";
        }
    }
}
