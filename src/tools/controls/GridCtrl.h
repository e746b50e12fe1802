#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/mfc/MoreControls.h"
#include "tools/controls/GridCell.h"

class CImageList;
class QTableView;

// Grid notifications, sent to the parent as WM_NOTIFY with an NM_GRIDVIEW
// (besides the framework's NM_CLICK and NM_DBLCLK).
constexpr UINT GVN_SELCHANGED = UINT(-101);
constexpr UINT GVN_BEGINLABELEDIT = UINT(-105);
constexpr UINT GVN_ENDLABELEDIT = UINT(-106);

struct NM_GRIDVIEW
{
    NMHDR hdr;
    int iRow = -1;
    int iColumn = -1;
};

struct CCellID
{
    int row = -1;
    int col = -1;
    CCellID() = default;
    CCellID(int r, int c) : row(r), col(c) {}
    bool IsValid() const { return row >= 0 && col >= 0; }
    bool operator==(const CCellID&) const = default;
};

// Inclusive cell range; an invalid range has negative bounds.
struct CCellRange
{
    int minRow = -1;
    int minCol = -1;
    int maxRow = -1;
    int maxCol = -1;
    CCellRange() = default;
    CCellRange(int r0, int c0, int r1, int c1) : minRow(r0), minCol(c0), maxRow(r1), maxCol(c1) {}
    bool IsValid() const { return minRow >= 0 && minCol >= 0 && maxRow >= minRow && maxCol >= minCol; }
    int Count() const { return IsValid() ? (maxRow - minRow + 1) * (maxCol - minCol + 1) : 0; }
    bool operator==(const CCellRange&) const = default;
};

// What a virtual grid asks its callback for: the cell's row and column,
// and the text, image and data to fill in.
struct GV_DISPINFO
{
    int row = 0;
    int col = 0;
    QString text;
    int image = -1;
    LPARAM data = 0;
};

// Order of two cells for sorting: negative, zero or positive.
using PFNGRIDCOMPARE = int (*)(const CGridCell* a, const CGridCell* b, LPARAM sortData);

// The grid: fixed (header) rows and columns, cells with text, image and
// data, list mode (a tap selects the whole row), in-place editing with
// edit and combo cells, sorting, and a virtual mode in which a callback
// serves the cells so that only the visible ones are ever asked for.
// Row and column numbers count the fixed ones: row 0 is the first header.
class CGridCtrl : public CWnd
{
public:
    CGridCtrl(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0);
    ~CGridCtrl() override;

    QString GetClassName() const override { return QStringLiteral("MFCGridCtrl"); }
    // Layout and widths given before the window existed apply to it.
    BOOL Create(CWnd* pParent, const CRect& rect, UINT nID = 0, const QString& text = QString()) override;

    // Size. Counts below the fixed counts are raised to them.
    BOOL SetRowCount(int rows);
    BOOL SetColumnCount(int cols);
    BOOL SetFixedRowCount(int rows);
    BOOL SetFixedColumnCount(int cols);
    int GetRowCount() const { return m_rows; }
    int GetColumnCount() const { return m_cols; }
    int GetFixedRowCount() const { return m_fixedRows; }
    int GetFixedColumnCount() const { return m_fixedCols; }
    // Inserts a row before the given one (-1: at the end); the text goes
    // into column 0. Returns the new row's number, -1 on failure.
    int InsertRow(const QString& heading, int before = -1);
    int InsertColumn(const QString& heading, UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE, int before = -1);
    BOOL DeleteRow(int row);
    BOOL DeleteColumn(int col);
    void DeleteNonFixedRows();
    void DeleteAllItems();

    // Cells. Out-of-range cells are ignored (setters return FALSE, getters
    // give empty values).
    BOOL SetItemText(int row, int col, const QString& text);
    // The text taken over: a long fill then reads its texts where they lie
    // rather than reaching for their owners' again.
    BOOL SetItemText(int row, int col, QString&& text);
    QString GetItemText(int row, int col) const;
    BOOL SetItemImage(int row, int col, int image);
    int GetItemImage(int row, int col) const;
    BOOL SetItemData(int row, int col, LPARAM data);
    LPARAM GetItemData(int row, int col) const;
    BOOL SetItemState(int row, int col, UINT state);
    UINT GetItemState(int row, int col) const;
    BOOL SetItemFormat(int row, int col, UINT format);
    UINT GetItemFormat(int row, int col) const;
    BOOL SetItemBkColour(int row, int col, COLORREF c = CLR_DEFAULT);
    BOOL SetItemFgColour(int row, int col, COLORREF c = CLR_DEFAULT);
    BOOL SetItemEditEx(int row, int col, UINT editFlags, int selectAll);
    CGridCell* GetCell(int row, int col) const;
    // Replaces the cell by one of the given kind, keeping text, image and
    // data; returns it (null out of range or in virtual mode).
    template <class Cell>
    Cell* SetCellType(int row, int col)
    {
        auto cell = std::make_unique<Cell>();
        Cell* raw = cell.get();
        return ReplaceCell(row, col, std::move(cell)) ? raw : nullptr;
    }

    void SetImageList(const CImageList* list);
    const CImageList* GetImageList() const { return m_imageList; }

    // Whole-row selection and clicks.
    void SetListMode(BOOL on = TRUE);
    BOOL GetListMode() const { return m_listMode; }
    void SetSingleRowSelection(BOOL on = TRUE);
    void SetEditable(BOOL on = TRUE);
    BOOL IsEditable() const { return m_editable; }
    BOOL SetCellReadOnly(int row, int col, BOOL readOnly = TRUE, COLORREF back = CLR_DEFAULT);
    bool IsCellEditable(int row, int col) const;
    // Alternating background colours of the data rows.
    void SetRowColors(COLORREF even, COLORREF odd);
    void SetFixedBkColor(COLORREF c) { m_fixedBk = c; Refresh(); }
    void SetGridBkColor(COLORREF c) { m_gridBk = c; Refresh(); }
    // A click on a header cell sorts by its column.
    void SetHeaderSort(BOOL on = TRUE) { m_headerSort = on != FALSE; }

    // Sizes in pixels.
    BOOL SetRowHeight(int row, int height);
    int GetRowHeight(int row) const;
    void SetDefaultRowHeight(int height);
    BOOL SetColumnWidth(int col, int width);
    int GetColumnWidth(int col) const;
    void AutoSizeColumns();
    // Widens every column in proportion so that they fill the grid's width.
    void ExpandColumnsToFit();
    // Gives the last column the rest of the width.
    void ExpandLastColumn();

    // Selection and focus cell.
    void SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, BOOL forceRepaint = TRUE, BOOL selectCells = TRUE);
    void SetSelectedRange(const CCellRange& range) { SetSelectedRange(range.minRow, range.minCol, range.maxRow, range.maxCol); }
    CCellRange GetSelectedRange() const;
    int GetSelectedCount() const;
    bool IsCellSelected(int row, int col) const;
    void SetFocusCell(int row, int col);
    CCellID GetFocusCell() const;
    void EnsureVisible(int row, int col);
    // Cells in view: first and last visible non-fixed rows and columns.
    CCellRange GetVisibleNonFixedCellRange() const;

    // Sorting of the non-fixed rows by one column. The selection and the
    // focus cell move with their rows.
    void SetCompareFunction(PFNGRIDCOMPARE fn) { m_compare = fn; }
    BOOL SortItems(int col, BOOL ascending, LPARAM data = 0);
    BOOL SortItems(PFNGRIDCOMPARE fn, int col, BOOL ascending, LPARAM data = 0);
    BOOL SortTextItems(int col, BOOL ascending) { return SortItems(pfnCellTextCompare, col, ascending); }
    int GetSortColumn() const { return m_sortColumn; }
    BOOL GetSortAscending() const { return m_sortAscending; }
    static int pfnCellTextCompare(const CGridCell* a, const CGridCell* b, LPARAM);
    static int pfnCellTextCaseCompare(const CGridCell* a, const CGridCell* b, LPARAM);
    static int pfnCellNumericCompare(const CGridCell* a, const CGridCell* b, LPARAM);
    static int pfnCellAlphaNumericCompare(const CGridCell* a, const CGridCell* b, LPARAM);

    // Virtual mode: no cells are kept; the callback fills each cell shown.
    using Callback = std::function<void(GV_DISPINFO& info)>;
    void SetVirtualMode(BOOL on = TRUE);
    BOOL GetVirtualMode() const { return m_virtual; }
    void SetCallbackFunc(Callback fn) { m_callback = std::move(fn); Refresh(); }

    // Repaints the cells (after a batch of changes).
    void Refresh();
    // Holds repaints back during long fills.
    void SetRedraw(BOOL allow);

    // In-place editing. The keypad writes the focus cell's text as if
    // typed; the markers say that it did and that the edit ended.
    BOOL EditCell(int row, int col);
    BOOL EndEditing();
    BOOL SetFocusCellText(const QString& text);
    void SetKeypadMarker(bool on) { m_keypadMarker = on; }
    bool GetKeypadMarker() const { return m_keypadMarker; }
    void SetEditEnded(bool on) { m_editEnded = on; }
    bool IsEditEnded() const { return m_editEnded; }

    QTableView* GetView() const;

    // Internal: the item model and delegate call these.
    void FillDisplay(int row, int col, GV_DISPINFO& info) const;
    void CommitEdit(int row, int col, const QString& text, int comboIndex);
    bool BeginEdit(int row, int col);
    void NotifyParent(UINT code, int row, int col);
    void OnViewClicked(int row, int col, bool doubleClick);
    const CGridCell* DisplayCell(int row, int col) const;
    COLORREF CellBack(int row, int col) const;
    int HeaderRows() const { return m_fixedRows > 0 ? 1 : 0; }
    int HeaderCols() const { return m_fixedCols > 0 ? 1 : 0; }

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The leading number of a cell's text, as the numeric comparison reads it.
    static double cellNumber(const CGridCell* c);
    bool InRange(int row, int col) const { return row >= 0 && row < m_rows && col >= 0 && col < m_cols; }
    bool ReplaceCell(int row, int col, std::unique_ptr<CGridCell> cell);
    void Reset();
    void CellChanged(int row, int col);
    void ApplyMode();
    void ApplyHeaders();

    using Row = std::vector<std::unique_ptr<CGridCell>>;
    int m_rows = 0;
    int m_cols = 0;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    std::vector<Row> m_cells; // empty in virtual mode
    // The rows DeleteNonFixedRows took, for SetRowCount to fill again.
    std::vector<Row> m_spare;
    std::vector<int> m_colWidths;
    int m_defaultRowHeight = 0;
    const CImageList* m_imageList = nullptr;
    bool m_listMode = false;
    bool m_singleRow = false;
    bool m_editable = true;
    bool m_virtual = false;
    bool m_headerSort = false;
    bool m_rowColours = false;
    COLORREF m_even = 0xFFFFFF;
    COLORREF m_odd = 0xFFFFFF;
    COLORREF m_fixedBk = CLR_DEFAULT;
    COLORREF m_gridBk = CLR_DEFAULT;
    PFNGRIDCOMPARE m_compare = nullptr;
    int m_sortColumn = -1;
    BOOL m_sortAscending = TRUE;
    Callback m_callback;
    bool m_keypadMarker = false;
    bool m_editEnded = false;
    mutable CGridCell m_scratch; // the cell a virtual grid shows
    class GridModel* m_model = nullptr;
};
