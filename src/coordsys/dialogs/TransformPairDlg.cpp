/*
 * Turns window messages into moves between a list of pairs and the editor of one pair. WindowProc
 * routes button commands, tree notifications and grid clicks to handlers, which change m_selected
 * or m_edited and then call the derived dialog's SetState, FillGrid or Solve. m_selected points at
 * a pair kept in the grid's item data, while m_edited is a separate buffer, so an edit reaches the
 * chosen pair through AcceptEditedPair. Layout is put off until painting, and WaitForLayout lets a
 * derived dialog hold back its filling until LayoutDone has run.
 */
#include "coordsys/dialogs/TransformPairDlg.h"

#include "coordsys/CtrlPnt.h"

#include "tools/base/QVBaseApp.h"
#include "tools/controls/GridCtrl.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/OptionTreeItemCheckBox.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"

#include <QCoreApplication>
#include <QElapsedTimer>

CTransformPairDlg::~CTransformPairDlg()
{
    m_tree.DestroyWindow();
}

LRESULT CTransformPairDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case IdAdd: OnAdd(); return 0;
        case IdEdit: OnEdit(); return 0;
        case IdDelete: OnDelete(); return 0;
        default: break;
        }
    }
    if (message == WM_NOTIFY && lParam) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (hdr->idFrom == IdTree) {
            const auto* note = reinterpret_cast<const NMOPTIONTREE*>(lParam);
            if (int(hdr->code) == OTN_ITEMCHANGED) {
                OnItemChanged(note->otiItem);
                return 0;
            }
            if (int(hdr->code) == OTN_CLICK) {
                OnItemClicked(note->otiItem);
                return 0;
            }
        } else if (hdr->idFrom == XGDlg::IdMainGrid && (hdr->code == NM_CLICK || hdr->code == NM_DBLCLK)) {
            const auto* grid = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
            if (hdr->code == NM_CLICK)
                OnGridClick(grid->iRow);
            else
                OnGridDoubleClick(grid->iRow);
            return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CTransformPairDlg::OnPaint(CDC& dc)
{
    // The flag is read before the base class paints, so Layout still runs if that paint clears it.
    const bool needed = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (needed || !m_laidOut)
        Layout();
}

void CTransformPairDlg::OnSize(UINT type, int cx, int cy)
{
    CXGDialog::OnSize(type, cx, cy);
    // A turned screen lays the rows of buttons and the grid out again.
    SetLayoutNeeded(true);
    Invalidate();
}

void CTransformPairDlg::LayoutDone()
{
    SetLayoutNeeded(false);
    m_laidOut = true;
    m_layoutSignal = true;
}

void CTransformPairDlg::WaitForLayout()
{
    // The grid is filled into a laid-out window; the first paint may need a
    // few turns of the event loop. A layout that never comes is not waited
    // for longer than the limit.
    QElapsedTimer waited;
    waited.start();
    while (!m_layoutSignal && waited.elapsed() < m_layoutWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The signal is used up here, so a later call waits for a fresh LayoutDone; m_laidOut stays
    // set.
    m_layoutSignal = false;
}

void CTransformPairDlg::LayoutButtonRow(const CRect& area, int top, int height, CBtn& first, CBtn& second,
                                        CBtn& third)
{
    const int gap = DlgScaleX(1);
    // With a 240 wide area at left 0 and a gap of 1, width is 239 / 3 - 1 = 78: the buttons start
    // at 1, 80 and 159, and the third is 80 wide, taking up what the division drops.
    const int width = (area.Width() - 1) / 3 - 1;
    first.MoveWindow(area.left + gap, top, width, height);
    second.MoveWindow(area.left + gap + width + gap, top, width, height);
    const int thirdLeft = area.left + 2 * (gap + width) + gap;
    third.MoveWindow(thirdLeft, top, area.right - gap - thirdLeft, height);
}

void CTransformPairDlg::OnAdd()
{
    m_edited.Reset();
    SetState(AddPair);
}

void CTransformPairDlg::OnEdit()
{
    if (!m_selected)
        return;
    m_edited.Copy(m_selected);
    SetState(EditPair);
}

void CTransformPairDlg::OnDelete()
{
    if (!m_selected || Ask(DeleteQuestion()) != 1)
        return;
    m_listChanged = 1;
    m_pairs.Remove(m_selected);
    // The pointer must not outlive the removed pair. It is cleared before FillGrid and
    // UpdateButtons, so both run with nothing chosen.
    m_selected = nullptr;
    Solve();
    FillGrid();
    UpdateButtons();
}

void CTransformPairDlg::OnGridClick(int row)
{
    // Row 0 is the header made by SetUpGrid, so the data rows run from 1 to GetRowCount() - 1.
    if (row <= 0 || row >= m_grid.GetRowCount())
        return;
    m_selected = reinterpret_cast<CCtrlPnt*>(m_grid.GetItemData(row, 0));
    m_grid.SetSelectedRange(row, 0, row, m_grid.GetColumnCount() - 1);
    UpdateButtons();
}

void CTransformPairDlg::OnGridDoubleClick(int row)
{
    if (row <= 0 || row >= m_grid.GetRowCount())
        return;
    auto* pair = reinterpret_cast<CCtrlPnt*>(m_grid.GetItemData(row, 0));
    if (!pair)
        return;
    m_selected = pair;
    m_edited.Copy(pair);
    SetState(EditPair);
}

void CTransformPairDlg::AcceptEditedPair()
{
    m_listChanged = 1;
    // ReadPair fills m_edited from the editor, so it must come before the copy; the other order
    // would store the values from before the edit.
    ReadPair();
    if (m_selected)
        m_selected->Copy(&m_edited);
    SetState(List);
}

void CTransformPairDlg::OnCancel()
{
    if (m_state == List) {
        if (m_listChanged && Ask(AskCancel) != 1)
            return;
        OnLeaveList();
        Close();
        return;
    }
    if (m_editorModified && Ask(AskCancel) != 1)
        return;
    // The chosen pair needs no undoing here, because the editor's values go into m_edited first.
    m_edited.Reset();
    SetState(List);
}

// Returns 1 for yes, the one answer on which the callers here go ahead.
int CTransformPairDlg::Ask(const QString& text)
{
    return CPrompt(GetTitle(), this, 4, 0).AskYesNo(text, 1);
}

CSurveyUtility* CTransformPairDlg::Units() const
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? dynamic_cast<CSurveyUtility*>(app->UtilBase()) : nullptr;
}

// Without a survey utility the metres pass through unchanged; ToMetres does the same, so a value
// still survives the round trip.
double CTransformPairDlg::ToJob(double metres) const
{
    CSurveyUtility* units = Units();
    return units ? units->ConvertDistance(metres, UL_Metre, UL_Job) : metres;
}

double CTransformPairDlg::ToMetres(double job) const
{
    CSurveyUtility* units = Units();
    return units ? units->ConvertDistance(job, UL_Job, UL_Metre) : job;
}

void CTransformPairDlg::SetUpGrid(int columns)
{
    m_grid.SetColumnCount(columns);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetListMode(TRUE);
    m_grid.SetSingleRowSelection(TRUE);
    m_grid.SetRowCount(1);
    m_grid.SetFixedRowCount(1);
}

BOOL CTransformPairDlg::CreateEditor()
{
    CRect area = GetClientRect();
    area.DeflateRect(20, 20);
    if (!m_tree.Create(0, area, this, 24, IdTree)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_tree.SetNotify(TRUE, this);
    BuildEditor();
    m_tree.ShowWindow(SW_HIDE);
    return TRUE;
}

COptionTreeItemCheckBox* CTransformPairDlg::AddCheckItem(COptionTreeItem* parent, const QString& label)
{
    auto* item = static_cast<COptionTreeItemCheckBox*>(m_tree.InsertItem(new COptionTreeItemCheckBox(), parent, label));
    item->CreateCheckBoxItem(TRUE, OT_CHECKBOX_SHOWCHECK);
    return item;
}
