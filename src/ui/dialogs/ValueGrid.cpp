/*
 * Sets up a two-column grid for editing values and passes its notices to callbacks. BuildValueGrid
 * comes first, as it deletes all cells; cell states and drop-downs are set afterwards.
 * RouteValueGrid hooks the dialog's notify message.
 */
#include "ui/dialogs/ValueGrid.h"

#include "tools/controls/GridCell.h"
#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/XGDialog.h"

void BuildValueGrid(CGridCtrl& grid, int rows, int labelWidth)
{
    grid.DeleteAllItems();
    grid.SetColumnCount(2);
    grid.SetRowCount(rows);
    grid.SetFixedRowCount(0);
    grid.SetFixedColumnCount(1);
    grid.SetColumnWidth(0, labelWidth);
    grid.SetDefaultRowHeight(DlgScaleY(18));
    for (int row = 0; row < rows; ++row)
        grid.SetRowHeight(row, DlgScaleY(18));
    grid.SetListMode(FALSE);
    grid.SetHeaderSort(FALSE);
    grid.SetEditable(TRUE);
}

void SetValueCellReadOnly(CGridCtrl& grid, int row, int col, bool readOnly)
{
    // Sets the whole item state, so making a cell editable clears its other state bits too.
    grid.SetItemState(row, col, readOnly ? GVIS_READONLY : 0);
    grid.SetItemBkColour(row, col, readOnly ? RGB(230, 230, 230) : CLR_DEFAULT);
}

void SetValueChoice(CGridCtrl& grid, int row, const QStringList& options, const QString& shown)
{
    // Nothing happens if the cell cannot be made a combo cell.
    if (auto* cell = grid.SetCellType<CGridCellCombo>(row, 1)) {
        cell->SetOptions(options);
        cell->SetStyle(CBS_DROPDOWNLIST);
        cell->SetText(shown);
    }
}

void RouteValueGrid(CWnd& dialog, CGridCtrl& grid, const bool* filling, std::function<void(int, int)> click,
                    std::function<void(int, const QString&)> endEdit)
{
    // The handler keeps a reference to the grid and the bare flag pointer, so both must live as
    // long as the mapping.
    dialog.MapMessage(WM_NOTIFY, [&grid, filling, click = std::move(click), endEdit = std::move(endEdit)](
                                     WPARAM, LPARAM lParam) -> LRESULT {
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        if (!nm || nm->hdr.idFrom != XGDlg::IdMainGrid)
            return 0;
        if (nm->hdr.code == NM_CLICK)
            click(nm->iRow, nm->iColumn);
        else if (nm->hdr.code == GVN_ENDLABELEDIT && nm->iColumn == 1 && !(filling && *filling))
            endEdit(nm->iRow, grid.GetItemText(nm->iRow, 1));
        return 0;
    });
}
