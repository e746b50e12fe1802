#include "gnss/dialogs/GnssGridDialog.h"

void CGnssGridDialog::InitGridDialog(const QString& title, const QString& helpPage)
{
    SetTitle(title);
    SetHelpPage(helpPage);
    SetButtonLayout(5);
    SetLeftButton(GetDefaultLeftButtonText(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    m_grid.Create(this, CRect(), IdGrid);
    SetMainGrid(&m_grid);
    CXGDialog::OnInitDialog();
    ResetGrid();
}

void CGnssGridDialog::ResetGrid()
{
    m_grid.SetVirtualMode(FALSE);
    m_grid.DeleteAllItems();
    m_grid.SetRowCount(0);
    m_grid.SetColumnCount(2);
    m_grid.SetFixedRowCount(0);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetListMode(FALSE);
    m_grid.SetEditable(FALSE);
    m_grid.SetSelectedRange(-1, -1, -1, -1);
}

void CGnssGridDialog::OnPaint(CDC& dc)
{
    const bool layout = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (!layout)
        return;
    const CRect client = GetClientRect();
    const int top = client.top + GetHeaderHeight();
    const int bottom = client.bottom - GetButtonBarHeight();
    m_grid.MoveWindow(client.left + 1, top + 1, client.Width() - 2, qMax(0, bottom - top - 2));
    m_grid.ExpandLastColumn();
    OnGridPlaced();
}
