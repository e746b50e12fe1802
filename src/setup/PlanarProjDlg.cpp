/*
 * Edits the two plane points directly in the current station state, so a change is in that record
 * as soon as a field loses focus, not at OK. A typed name is looked up among the job points, and
 * LoadNames then shows what the record really holds. A pick button ends the dialog with its own
 * result code, leaving the map pick to the caller, and the line it draws stays on the map until
 * clearLines runs.
 */
#include "setup/PlanarProjDlg.h"

#include <algorithm>

#include "job/points/CSvPnts.h"
#include "platform/mfc/MoreControls.h"
#include "setup/SetupCommon.h"
#include "setup/TraverseCtrl.h"
#include "tools/DuzStat.h"
#include "tools/Pnt.h"
#include "tools/lx/CgPoint.h"
#include "ui/dialogs/DialogHost.h"
#include "view/NDCModel.h"

namespace {

constexpr int kTitle = 23743;
constexpr int kLabels[2] = {23744, 23745};
constexpr int kPickTexts[2] = {23746, 23747};
constexpr int kPickImage = 633;
constexpr const char* kHelp = "measurement_mode_planar_projection.htm";
constexpr int kLineColour = 5;
constexpr int kDashed = 1;
constexpr int kLineGroup = 0;

// Gives null when the host has no map view hook, so callers test the view before drawing.
NDCView* mapView() { return traverseHost().mapView ? traverseHost().mapView() : nullptr; }

DuzStat* stationState() { return TraverseCtrl::CurrentStationState(); }

} // namespace

// The state is fetched once, at construction, and may be null. It has to outlive the dialog, which
// writes through this pointer.
CPlanarProjDlg::CPlanarProjDlg(CWnd* parent) : CLayoutDialog(Template, parent), m_state(stationState()) {}

BOOL CPlanarProjDlg::OnInitDialog()
{
    SetTitle(CLoadStr(kTitle));
    SetHelpPage(QString::fromLatin1(kHelp));
    for (int i = 0; i < 2; ++i) {
        m_label[i].Create(this, CRect(), 0, CLoadStr(kLabels[i]));
        m_edit[i].Create(this, CRect(), i == 0 ? IdPoint1 : IdPoint2);
    }
    CXGDialog::OnInitDialog();
    for (int i = 0; i < 2; ++i) {
        m_pick[i].Initialize(this, i == 0 ? IdPick1 : IdPick2, kPickImage, CLoadStr(kPickTexts[i]), 0, 32, 1);
        m_pick[i].SetWindowText(CLoadStr(kPickTexts[i]));
        m_edit[i].Init(CEditEx::StyleLimit256);
    }
    // Comes after the edits are created, because LoadNames skips fields that have no window.
    LoadNames();
    requestLayout();
    return TRUE;
}

// Shows the names of the stored points. A point without coordinates counts as not set and shows an
// empty field, which is how an unknown typed name disappears after the lookup.
void CPlanarProjDlg::LoadNames()
{
    const Pnt* pts[2] = {m_state ? &m_state->planePoint1 : nullptr, m_state ? &m_state->planePoint2 : nullptr};
    for (int i = 0; i < 2; ++i) {
        m_name[i] = pts[i] && pts[i]->HasXY() ? pts[i]->GetIdTxt() : QString();
        // The names are kept even without a window, so PointName can be used before the dialog is
        // shown.
        if (m_edit[i].GetSafeHwnd())
            m_edit[i].SetWindowText(m_name[i]);
    }
}

void CPlanarProjDlg::LookUpPoint(const QString& name, Pnt& point)
{
    // Blanks around the name are ignored: " 12 " looks for point 12, and a name of blanks alone
    // counts as empty.
    const QString id = name.trimmed();
    CSvPnts* points = traverseHost().pointStore ? traverseHost().pointStore() : nullptr;
    CgPoint* found = id.isEmpty() || !points ? nullptr : points->FindPoint(id);
    if (found)
        point = found->getPnt();
    else
        point.InitPnt();
}

// Looks up the typed name and writes the result to the record. Any id other than IdPoint1 means
// the second point; WindowProc passes just these two.
void CPlanarProjDlg::OnKillFocusPoint(UINT id)
{
    if (!m_state)
        return;
    const int i = id == IdPoint1 ? 0 : 1;
    LookUpPoint(m_edit[i].GetWindowText(), i == 0 ? m_state->planePoint1 : m_state->planePoint2);
    LoadNames();
}

// Removes the construction lines of this dialog's group and updates the view.
void CPlanarProjDlg::clearLines()
{
    if (NDCView* view = mapView()) {
        if (NDCModel* model = view->GetNdcModel())
            model->ClearConstructionLines(kLineGroup);
        view->SafeUpdate(0);
    }
}

// Draws the present plane line for orientation during the pick, provided both points have
// coordinates. The old line is cleared first so that repeated picks don't pile up lines.
void CPlanarProjDlg::OnPick(UINT id)
{
    clearLines();
    if (m_state && m_state->planePoint1.HasXY() && m_state->planePoint2.HasXY())
        if (NDCView* view = mapView())
            if (NDCModel* model = view->GetNdcModel())
                model->DrawConstructionLine(&m_state->planePoint1, &m_state->planePoint2, kLineColour, kDashed,
                                            kLineGroup);
    // Comes last, since it ends the dialog; the caller tells from the result, 3 or 4, which point
    // to pick.
    EndDialog(id == IdPick1 ? ResultPickFirst : ResultPickSecond);
}

void CPlanarProjDlg::OnOK()
{
    // Removes a line left by the pick of an earlier run.
    clearLines();
    CXGDialog::OnOK();
}

BOOL CPlanarProjDlg::OnCommand(UINT id)
{
    if (id == IdPick1 || id == IdPick2) {
        OnPick(id);
        return TRUE;
    }
    return CXGDialog::OnCommand(id);
}

// Looks up a point when its field loses focus. Messages before the end of initialisation are left
// to the base.
LRESULT CPlanarProjDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && IsInitialised() && HIWORD(wParam) == EN_KILLFOCUS
        && (LOWORD(wParam) == IdPoint1 || LOWORD(wParam) == IdPoint2))
        OnKillFocusPoint(LOWORD(wParam));
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CPlanarProjDlg::layout()
{
    // There is nothing to place before the window exists.
    if (!GetSafeHwnd())
        return;
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int vgap = DlgScaleY(4);
    const int left = client.left + gap;
    const int width = client.Width() - 2 * gap;
    const int row = DlgScaleY(24);
    const int labelW = std::min(DlgScaleX(120), width * 2 / 5);
    const int pickW = std::min(DlgScaleX(120), width / 3);
    // The edit takes what label and button leave. With a width of 300 and a gap of 4, the label
    // gets 120, the button 100 and the edit 72.
    const int editW = width - labelW - pickW - 2 * gap;
    int top = client.top + GetHeaderHeight() + vgap;
    for (int i = 0; i < 2; ++i) {
        // Labels draw from their top: one text line, centred in the row.
        const int text = std::min(row, int(m_label[i].GetTextExtent(QStringLiteral("Ag")).cy) + 2);
        m_label[i].MoveWindow(left, top + (row - text) / 2, labelW, text);
        m_edit[i].MoveWindow(left + labelW + gap, top, editW, row);
        m_pick[i].MoveWindow(left + width - pickW, top, pickW, row);
        top += row + vgap;
    }
}
