#pragma once

#include <QString>

#include "platform/mfc/MoreControls.h"

// Item states and the search flag of GetNextItem.
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr UINT LVNI_SELECTED = 0x0002;
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;

// The record of NM_CLICK and NM_DBLCLK from a list: the item under the
// click, -1 when the click hit no item.
struct NMITEMACTIVATE
{
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
};

// A report-style list: columns with headings and widths, rows of texts,
// one selected row. Clicks send NM_CLICK and NM_DBLCLK to the parent once
// the selection has moved.
class CListCtrl : public CWnd
{
public:
    int InsertColumn(int column, const QString& heading, int format = LVCFMT_LEFT, int width = -1);
    int GetColumnCount() const;
    QString GetColumnHeading(int column) const;
    int GetColumnWidth(int column) const;
    // A list without a heading row (the no-column-header style).
    void SetHeaderVisible(bool visible);

    // Rows; texts of a row beyond the first column are set per sub-item.
    int InsertItem(int index, const QString& text);
    BOOL SetItemText(int item, int subItem, const QString& text);
    QString GetItemText(int item, int subItem) const;
    int GetItemCount() const;
    BOOL DeleteAllItems();

    // With LVNI_SELECTED, the first selected row after start (-1: from the
    // top); -1 when none.
    int GetNextItem(int start, UINT flags) const;
    BOOL SetItemState(int item, UINT state, UINT mask);
    BOOL EnsureVisible(int item, BOOL partialOk = FALSE);

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    friend class ListWidget;
    void NotifyParent(UINT code, int item, int subItem);
};
