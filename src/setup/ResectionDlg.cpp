/*
 * Shows a resection in a modal grid and solves it again after a click on a check cell. Run keeps a
 * pointer to the caller's resection, OnInitDialog builds the label and grid, and FillGrid solves
 * and then writes status, flags and residuals. The observations hold the real state: a click
 * changes a flag there, and FillGrid copies it back to the cells. A data row carries its
 * observation's address as item data and the observation remembers its row, so InitGrid must reset
 * those rows before FillGrid works on an emptied grid.
 */
#include "setup/ResectionDlg.h"

#include "setup/SetupCommon.h"
#include "setup/resection/Resection.h"
#include "tools/HiDpi.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/units/CSurveyUtility.h"

namespace {

constexpr int kTextTitle = 15059;
constexpr int kTextSolved = 15067;
constexpr int kTextNotSolved = 15068;
constexpr int kHeaderTexts[CResectionDlg::ColCount] = {15060, 15061, 15062, 15063, 15064, 15065, 15066};
constexpr int kWidths[CResectionDlg::ColCount] = {50, 55, 50, 50, 80, 80, 80};

int scaled(int v)
{
    // Without an application object or its scaling service the widths are used unscaled.
    const CHiDpi* hiDpi = QVGetBaseApp() ? QVGetBaseApp()->GetHiDpi() : nullptr;
    return hiDpi ? hiDpi->ScaleX(v) : v;
}

} // namespace

CResectionDlg::CResectionDlg(CWnd* pParent) : CLayoutDialog(Template, pParent) {}

CResectionDlg::~CResectionDlg() = default;

int CResectionDlg::Run(CResection* resection)
{
    m_resection = resection;
    relayoutOnNextPaint();
    return DoModal();
}

BOOL CResectionDlg::OnInitDialog()
{
    SetTitle(CLoadStr(kTextTitle));
    SetHelpPage(QStringLiteral("measurement-mode-reference-point.htm"));
    SetButtonLayout(2);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    m_statusLabel = std::make_unique<CStaticEx>();
    m_grid = std::make_unique<CGridCtrl>();
    m_statusLabel->Create(this, CRect(), IdStatus);
    m_grid->Create(this, CRect(), IdGrid);
    // The check columns change by the dialog's own click handling, so the
    // cells never toggle themselves.
    m_grid->SetEditable(FALSE);
    SetMainGrid(m_grid.get());
    m_bGridAutoFit = 0;
    CXGDialog::OnInitDialog();
    m_statusLabel->ShowWindow(SW_SHOW);
    m_grid->ShowWindow(SW_SHOW);
    InitGrid();
    FillGrid();
    layout();
    return TRUE;
}

void CResectionDlg::InitGrid()
{
    if (!m_grid)
        return;
    m_grid->DeleteAllItems();
    m_grid->SetColumnCount(ColCount);
    // Row 0 is the header and data rows start at 1, which is why OnGridClick turns away row 0.
    m_grid->SetRowCount(1);
    m_grid->SetFixedRowCount(1);
    for (int c = 0; c < ColCount; ++c) {
        m_grid->SetItemText(0, c, CLoadStr(kHeaderTexts[c]));
        m_grid->SetColumnWidth(c, scaled(kWidths[c]));
    }
    m_grid->SetListMode(FALSE);
    // The grid was just emptied, so row numbers still held by the observations would point at rows
    // that are gone.
    if (m_resection)
        m_resection->ResetRows();
}

void CResectionDlg::FillGrid()
{
    if (!m_resection || !m_grid)
        return;
    CSurveyUtility* u = setupcommon::units();
    // Solving first makes the status and residuals belong to the same flags the check cells are
    // about to show.
    m_resection->Solve();
    const bool solved = m_resection->GetResult() == 1;
    m_status = CLoadStr(solved ? kTextSolved : kTextNotSolved).arg(m_resection->GetMessage());
    m_statusLabel->SetWindowText(m_status);
    m_statusLabel->SetTextColor(solved ? RGB(0, 128, 0) : RGB(255, 0, 0));

    for (ResectionObs* o = m_resection->GetFirst(); o; o = m_resection->GetNext()) {
        // A row is inserted once and its number kept in the observation, so a refill after a click
        // rewrites that row instead of adding another.
        if (o->Row < 0)
            o->Row = m_grid->InsertRow(QString());
        const int r = o->Row;
        m_grid->SetItemData(r, ColName, LPARAM(o));
        m_grid->SetItemText(r, ColName, o->Name);
        const int flags[3] = {o->Backsight, o->UseForPosition, o->UseForHeight};
        for (int c = ColBacksight; c <= ColHeight; ++c) {
            auto* check = dynamic_cast<CGridCellCheck*>(m_grid->GetCell(r, c));
            if (!check)
                check = m_grid->SetCellType<CGridCellCheck>(r, c);
            // The offset maps a column to its flag: ColPosition is 2, and 2 - 1 = 1 picks
            // UseForPosition.
            if (check)
                check->SetCheck(flags[c - ColBacksight] == 1);
        }
        // Texts stay empty after a failed solve or for an undefined residual, which also wipes
        // what an earlier solve left in the cells.
        QString texts[3];
        if (solved) {
            if (defined(o->AngleResidual))
                texts[0] = u ? u->FormatAngle(CSurveyUtility::NormalizeAngleSigned(o->AngleResidual, UA_DecDeg), 0,
                                              UA_DecDeg, UA_Job, -1)
                             : QString::number(o->AngleResidual);
            if (defined(o->DistanceResidual))
                texts[1] = setupcommon::lengthText(o->DistanceResidual);
            if (defined(o->HeightResidual))
                texts[2] = setupcommon::lengthText(o->HeightResidual);
        }
        for (int i = 0; i < 3; ++i)
            m_grid->SetItemText(r, ColAngleRes + i, texts[i]);
    }
    m_grid->Refresh();
}

void CResectionDlg::OnGridClick(int row, int col)
{
    if (!m_resection || !m_grid || row < 1 || row >= m_grid->GetRowCount() || col < ColBacksight || col > ColHeight)
        return;
    auto* o = reinterpret_cast<ResectionObs*>(m_grid->GetItemData(row, ColName));
    bool known = false;
    // The item data is a bare address, so it is looked for in the resection's own list before it
    // is dereferenced; a row with no match is ignored.
    for (ResectionObs* it = m_resection->GetFirst(); it && !known; it = m_resection->GetNext())
        known = it == o;
    if (!known)
        return;
    auto* check = dynamic_cast<CGridCellCheck*>(m_grid->GetCell(row, col));
    const int on = check && check->GetCheck() ? 0 : 1; // the click's new state
    switch (col) {
    case ColBacksight:
        // Clearing comes before setting, so the new mark replaces the old one. A click on the
        // marked row gives on = 0 and leaves that row unmarked.
        m_resection->ClearBacksight();
        o->Backsight = on;
        break;
    case ColPosition: o->UseForPosition = on; break;
    default: o->UseForHeight = on; break;
    }
    FillGrid();
}

LRESULT CResectionDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam != 0) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (hdr->idFrom == IdGrid && hdr->code == NM_CLICK) {
            const auto* gv = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
            OnGridClick(gv->iRow, gv->iColumn);
            return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CResectionDlg::OnSize(UINT type, int cx, int cy)
{
    CXGDialog::OnSize(type, cx, cy);
    // Sizes that arrive before initialisation are skipped; OnInitDialog calls layout itself once
    // the children are filled.
    if (IsInitialised())
        layout();
}

void CResectionDlg::layout()
{
    if (!m_grid)
        return;
    const CRect client = GetClientRect();
    const int top = client.top + GetHeaderHeight() + DlgScaleY(10);
    const int textH = DlgScaleY(30);
    m_statusLabel->MoveWindow(client.left + DlgScaleX(5), top, client.Width() - DlgScaleX(6), textH);
    const int gridTop = top + textH + DlgScaleY(1);
    const int bottom = client.bottom - GetButtonBarHeight() - DlgScaleY(1);
    // The height is held at 1 or more, since a very low window can put the bottom above the grid's
    // top.
    m_grid->MoveWindow(client.left + DlgScaleX(1), gridTop, client.Width() - DlgScaleX(2), std::max(1, bottom - gridTop));
}
