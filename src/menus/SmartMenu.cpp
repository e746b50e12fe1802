/*
 * Shows a caller's grid as a modal chooser and keeps the selected row after the dialog has closed.
 * SetGrid has to come before Run, since OnInitDialog registers the grid, sizes its columns and
 * restores the selection. Positioning waits: OnInitDialog and OnSize only raise
 * m_placementPending, and the next OnPaint places the grid. OnOK saves the row while the grid's
 * window still exists, and DestroyWindow takes that window down ahead of the dialog's.
 */
#include "menus/SmartMenu.h"

#include <QFontMetrics>
#include <QHash>
#include <QTableView>

#include "platform/mfc/DC.h"
#include "platform/mfc/MoreControls.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/DialogHost.h"

CSmartMenu::CSmartMenu(CWnd* pParent) : CXGDialog(TemplateId, pParent) {}

CSmartMenu::~CSmartMenu()
{
    // Named with its class because virtual calls in a destructor do not reach further derived
    // classes. It runs while the members are still alive.
    CSmartMenu::DestroyWindow();
}

// The grid is not owned here but is touched as late as the destructor, so it must outlive the
// dialog. soundContext is only tested for null.
void CSmartMenu::SetGrid(void* soundContext, CGridCtrl* grid, const QString& title)
{
    m_pSound = soundContext;
    m_pGrid = grid;
    SetTitle(title);
}

int CSmartMenu::Run()
{
    return DoModal();
}

std::vector<int> CSmartMenu::MeasureColumns(const CGridCtrl& grid, int margin)
{
    const int rows = grid.GetRowCount();
    const int cols = grid.GetColumnCount();
    std::vector<int> widths(size_t(cols > 0 ? cols : 0), margin);
    QTableView* view = grid.GetView();
    const QFontMetrics fm(view ? view->font() : QFont());
    // Shaping every text of a long list costs far more than the list is
    // worth: the texts are summed from a table of character advances, and
    // only the widest of them are shaped for their exact width.
    int advance[256];
    for (int ch = 0; ch < 256; ++ch)
        advance[ch] = fm.horizontalAdvance(QChar(ch));
    constexpr int kExactTexts = 64;
    std::vector<int> top;
    for (int c = 0; c < cols; ++c) {
        // Starting at -1 lets the first row in even when its text is empty. With no rows the list
        // stays empty and the width is just the margin.
        int widest = -1;
        top.clear();
        for (int r = 0; r < rows; ++r) {
            const QString text = grid.GetItemText(r, c);
            int w = 0;
            for (const QChar ch : text) {
                const char16_t u = ch.unicode();
                w += u < 256 ? advance[u] : fm.horizontalAdvance(ch);
            }
            // A wider sum restarts the list, and an equal one joins it up to 64 rows. Sums 40, 55,
            // 55, 30 leave rows 1 and 2, and only those two are measured exactly.
            if (w > widest) {
                widest = w;
                top.assign(1, r);
            } else if (w == widest && int(top.size()) < kExactTexts) {
                top.push_back(r);
            }
        }
        int exact = 0;
        for (int r : top)
            exact = qMax(exact, fm.horizontalAdvance(grid.GetItemText(r, c)));
        widths[size_t(c)] = qMax(exact, 0) + margin;
    }
    return widths;
}

BOOL CSmartMenu::OnInitDialog()
{
    SetButtonLayout(1);
    if (m_pGrid)
        SetMainGrid(m_pGrid);
    CXGDialog::OnInitDialog();
    if (m_pGrid && m_pGrid->IsCreated()) {
        m_pGrid->ShowWindow(SW_SHOW);
        if (m_bAutoSizeColumns == 1 && m_pGrid->GetRowCount() > 0) {
            const std::vector<int> widths = MeasureColumns(*m_pGrid, DlgScaleX(24));
            for (size_t c = 0; c < widths.size(); ++c)
                m_pGrid->SetColumnWidth(int(c), widths[c]);
            m_pGrid->Refresh();
        }
        const int cols = m_pGrid->GetColumnCount();
        // The row was set by the caller or by an earlier run, so it is checked against the present
        // row count first.
        if (m_nSelectedRow >= 0 && m_nSelectedRow < m_pGrid->GetRowCount() && cols > 0) {
            m_pGrid->SetSelectedRange(m_nSelectedRow, 0, m_nSelectedRow, cols - 1);
            m_pGrid->EnsureVisible(m_nSelectedRow, 0);
        }
    }
    m_placementPending = true;
    BringToFront(GetWidget());
    // FALSE tells the dialog manager not to move the focus to its default control.
    return FALSE;
}

void CSmartMenu::OnOK()
{
    if (m_pGrid && m_pGrid->IsCreated()) {
        // Read before the base class closes the dialog, because the selection is taken only from a
        // created grid.
        const CCellRange sel = m_pGrid->GetSelectedRange();
        m_nSelectedRow = sel.IsValid() ? sel.minRow : -1;
    }
    CXGDialog::OnOK();
}

BOOL CSmartMenu::DestroyWindow()
{
    // The caller's grid leaves while the dialog still knows it as a control.
    if (m_pGrid && m_pGrid->IsCreated())
        m_pGrid->DestroyWindow();
    return CXGDialog::DestroyWindow();
}

void CSmartMenu::PlaceGrid()
{
    if (!m_placementPending || !m_pGrid || !m_pGrid->IsCreated())
        return;
    // Cleared first, so that later paints leave the grid alone until the next size change.
    m_placementPending = false;
    CRect r = GetClientRect();
    LayoutControls(r);
    m_pGrid->MoveWindow(r.left + DlgScaleX(1), r.top + DlgScaleY(2), r.Width() - DlgScaleX(2),
                        r.Height() - DlgScaleY(4));
    // Follows the move because the columns are fitted to the grid's new width. The row is then
    // brought into view again, since a resize can push it out.
    if (m_bExpandColumns)
        m_pGrid->ExpandColumnsToFit();
    if (m_nSelectedRow >= 0 && m_nSelectedRow < m_pGrid->GetRowCount())
        m_pGrid->EnsureVisible(m_nSelectedRow, 0);
}

void CSmartMenu::OnPaint(CDC& dc)
{
    CXGDialog::OnPaint(dc);
    PlaceGrid();
}

void CSmartMenu::OnSize(UINT type, int cx, int cy)
{
    m_placementPending = true;
    CXGDialog::OnSize(type, cx, cy);
}

BOOL CSmartMenu::PreTranslateMessage(MSG* pMsg)
{
    // Key-down messages carry virtual key codes, which equal the characters '0' to '9' for the
    // main digit row; the numeric pad has other codes. TRUE stops the message here, so the grid
    // never sees the digit.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam >= '0' && pMsg->wParam <= '9') {
        // A chooser is not typed into: a digit only beeps.
        if (CQVBaseApp* app = QVGetBaseApp())
            app->PlayAppSound(SoundClick);
        return TRUE;
    }
    return CXGDialog::PreTranslateMessage(pMsg);
}

LRESULT CSmartMenu::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam != 0) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        // Only the sound depends on m_pSound. The notification goes on to the base class in every
        // case.
        if (hdr->idFrom == XGDlg::IdMainGrid && hdr->code == NM_CLICK && m_pSound) {
            if (CQVBaseApp* app = QVGetBaseApp())
                app->PlayAppSound(SoundClick);
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}
