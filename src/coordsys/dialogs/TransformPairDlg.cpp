#include "coordsys/dialogs/TransformPairDlg.h"

#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/DialogHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>

LRESULT CTransformPairDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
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
    m_layoutSignal = false;
}

void CTransformPairDlg::LayoutButtonRow(const CRect& area, int top, int height, CBtn& first, CBtn& second,
                                        CBtn& third)
{
    const int gap = DlgScaleX(1);
    const int width = (area.Width() - 1) / 3 - 1;
    first.MoveWindow(area.left + gap, top, width, height);
    second.MoveWindow(area.left + gap + width + gap, top, width, height);
    const int thirdLeft = area.left + 2 * (gap + width) + gap;
    third.MoveWindow(thirdLeft, top, area.right - gap - thirdLeft, height);
}
