/*
 * Builds a dialog with a title, one button and a two-column grid, and fits the grid to the dialog
 * when a paint finds the layout out of date. InitGridDialog leaves the grid empty, ready for rows;
 * placing it waits for OnPaint, which then calls OnGridPlaced. Angle and Length look the unit
 * service up on each call, so their text follows the service present at that moment.
 */
#include "gnss/dialogs/GnssGridDialog.h"

#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogHost.h"

CSurveyUtilityBase* CGnssGridDialog::Units()
{
    CQVBaseApp* app = DlgBaseApp();
    return app ? app->UtilBase() : nullptr;
}

QString CGnssGridDialog::Angle(double degrees, int toUnit)
{
    if (CSurveyUtilityBase* u = Units())
        return u->FormatAngle(degrees, 0, UA_DecDeg, toUnit, -1);
    return QString::number(degrees, 'f', 8);
}

QString CGnssGridDialog::Length(double metres)
{
    if (CSurveyUtilityBase* u = Units())
        return u->FormatLength(metres, 0, UL_Metre, UL_Job, -1);
    return QString::number(metres, 'f', 3);
}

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
    // Read before the base paints, so the decision rests on the state at entry whatever the base's
    // painting does to it.
    const bool layout = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (!layout)
        return;
    const CRect client = GetClientRect();
    const int top = client.top + GetHeaderHeight();
    const int bottom = client.bottom - GetButtonBarHeight();
    // One pixel stays free on each side: a client 240 wide gives a grid 238 wide. A dialog too
    // short for its header and button bar gives height 0, not a negative one.
    m_grid.MoveWindow(client.left + 1, top + 1, client.Width() - 2, qMax(0, bottom - top - 2));
    m_grid.ExpandLastColumn();
    OnGridPlaced();
}
