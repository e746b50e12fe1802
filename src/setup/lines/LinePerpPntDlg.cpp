/*
 * Collects two line points and a third point, which comes from a shot, a typed job point or a map
 * pick, and computes where the perpendicular from the third meets the line. A usable shot moves
 * the current slot on, while a stored point goes straight into slot 3 and empties that slot's
 * shot. Whether slot 3 has a complete shot is therefore what tells the two sources apart for the
 * point field, the middle button and the computation.
 */
#include "setup/lines/LinePerpPntDlg.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

#include "job/TDSRaw.h"
#include "job/points/CSvPnts.h"
#include "setup/SetupCommon.h"
#include "setup/TraverseHost.h"
#include "tools/Cogo.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "tools/lx/CgPoint.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/COrientate.h"

using namespace setupcommon;

namespace {
const CLineModeDlg::Texts kPerpTexts = {22930, 22931, 22932, 22935, {22941, 22942, 22943, 0}, 22944,
                                        {22945, 22946, 22947, 0}, 22948, 22951, "Line_-_Perpendicular_Point.htm"};
constexpr int kPointOfLine = 22949;
constexpr int kThirdPoint = 22950;
constexpr int kPickText = 22934;
constexpr int kPickImage = 633;
constexpr int kPointIdLabel = 22933;
} // namespace

CLinePerpPntDlg::CLinePerpPntDlg(CWnd* parent) : CLineModeDlg(Template, 3, kPerpTexts, parent)
{
    m_current = 0;
    m_advanceOnRefresh = false;
}

bool CLinePerpPntDlg::IsSlotComplete(int index) const
{
    const Shot& s = m_slot[size_t(index)].shot;
    return s.HasAngles() && s.HasDistance();
}

// Usable shots go round the slots 0, 1, 2, 0, so a fourth one replaces the first line point. An
// unusable shot does not advance, and the same slot is measured again. When both a shot and a
// stored point are given, the shot wins.
void CLinePerpPntDlg::SetShot(const Shot* shot, const Pnt* stored, int clear)
{
    if (clear)
        ClearSlots(0);
    if (shot) {
        // Here the shot, not the opening, moves the slot on.
        if (TakeShot(*shot))
            m_current = m_current == 2 ? 0 : m_current + 1;
    } else if (stored) {
        m_slot[2].point = *stored;
        // An older measured shot left here would keep the slot complete, and HasStoredThird would
        // not see the new point.
        EmptySlotShot(2);
    }
}

bool CLinePerpPntDlg::HasStoredThird() const
{
    const Pnt& third = m_slot[2].point;
    // A measured third point may carry an id as well, so the missing shot has to be checked along
    // with the id.
    return !IsSlotComplete(2) && !third.GetIdTxt().isEmpty() && third.HasXY();
}

bool CLinePerpPntDlg::CanCompute() const
{
    // A stored third point and a complete third shot exclude each other, so the third point is
    // counted once: two line shots and a stored point give 1 + 2 = 3.
    int set = HasStoredThird() ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        set += IsSlotComplete(i) ? 1 : 0;
    return set == 3;
}

void CLinePerpPntDlg::RefreshGrid()
{
    FillGridRows();
    SelectCurrentRow();
    m_shownId = HasStoredThird() ? m_slot[2].point.GetIdTxt() : QString();
    if (m_pointId.IsCreated())
        m_pointId.SetWindowText(m_shownId);
    if (CBottomButton* middle = GetMiddleButton())
        middle->EnableWindow(CanCompute());
}

void CLinePerpPntDlg::OnPointIdKillFocus()
{
    if (!m_pointId.IsCreated())
        return;
    const QString id = m_pointId.GetWindowText().trimmed();
    // Only a changed entry replaces slot 3: a measured third point is not
    // lost to a field merely passed through.
    if (id == m_shownId)
        return;
    TraverseCtrlHost& h = traverseHost();
    CSvPnts* points = h.pointStore ? h.pointStore() : nullptr;
    // An emptied field, an unknown id or a missing store leaves found null. Slot 3 then loses both
    // its point and its shot, and the refresh blanks the field.
    CgPoint* found = points && !id.isEmpty() ? points->FindPoint(id) : nullptr;
    if (found)
        m_slot[2].point = found->getPnt();
    else
        m_slot[2].point.InitPnt();
    EmptySlotShot(2);
    RefreshGrid();
}

void CLinePerpPntDlg::OnPickPoint()
{
    DrawSketch();
    // The end code makes CLineModes::run ask for the map pick; the slots wait in this object for
    // the next run.
    EndDialog(EndPick);
}

BOOL CLinePerpPntDlg::OnInitDialog()
{
    CLineModeDlg::OnInitDialog();
    m_pointLabel.Create(this, CRect(), 0, CLoadStr(kPointIdLabel));
    m_pointId.Create(this, CRect(), IdPointId);
    m_pointId.Init(CEditEx::StyleLimit256);
    m_pick.Initialize(this, IdPick, kPickImage, CLoadStr(kPickText), 0, 32, 1);
    m_pick.SetWindowText(CLoadStr(kPickText));
    // Now that the field exists, this puts the id of a stored third point into it.
    RefreshGrid();
    return TRUE;
}

BOOL CLinePerpPntDlg::OnCommand(UINT id)
{
    if (id == IdPick) {
        OnPickPoint();
        return TRUE;
    }
    // Takes over a typed id before the point is computed. If the loss of focus has already done
    // so, the id equals m_shownId and nothing happens.
    if (id == XGDlg::IdMiddle)
        OnPointIdKillFocus();
    return CLineModeDlg::OnCommand(id);
}

LRESULT CLinePerpPntDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS && LOWORD(wParam) == IdPointId && IsInitialised())
        OnPointIdKillFocus();
    return CLineModeDlg::WindowProc(message, wParam, lParam);
}

BOOL CLinePerpPntDlg::DestroyWindow()
{
    m_pointLabel.DestroyWindow();
    m_pointId.DestroyWindow();
    m_pick.DestroyWindow();
    return CLineModeDlg::DestroyWindow();
}

void CLinePerpPntDlg::LayoutExtra(const CRect& area, int top)
{
    // With a width of 320 and a gap of 4, width is 312, the label gets 78 and the button 104. The
    // edit field takes 312 - 78 - 104 - 8 = 122 from 86 to 208, and the button starts at 212.
    const int gap = DlgScaleX(4);
    const int row = DlgScaleY(26);
    const int width = area.Width() - 2 * gap;
    const int labelW = width / 4;
    const int pickW = width / 3;
    m_pointLabel.MoveWindow(area.left + gap, top + DlgScaleY(4), labelW, row - DlgScaleY(4));
    m_pointId.MoveWindow(area.left + 2 * gap + labelW, top, width - labelW - pickW - 2 * gap, row);
    m_pick.MoveWindow(area.right - gap - pickW, top, pickW, row);
}

bool CLinePerpPntDlg::ComputePoint(Pnt& out)
{
    const Pnt& p1 = m_slot[0].point;
    const Pnt& p2 = m_slot[1].point;
    const Pnt& p3 = m_slot[2].point;
    const double a = azm(p1, p2);
    Pnt second;
    // The foot is where the line through p1 at azimuth a meets the one through p3 at a + 90. For a
    // line from (0, 0) north to (0, 10) and a third point at (3, 4), a is 0 and they meet at (0,
    // 4).
    if (a == NOVALUE || !p3.HasXY() || intersect(p1, p3, 1, out, second, a, normang(a + 90.0)) != 1) {
        ShowFailure();
        return false;
    }
    // The height comes from the line alone, not from the third point: a foot halfway between
    // elevations 10 and 12 gets 11.
    out.SetZ(LineElevationAt(p1, p2, out));
    return true;
}

void CLinePerpPntDlg::WriteSlotNotes(CTDSRaw& raw)
{
    for (int i = 0; i < 3; ++i) {
        const QString label = i < 2 ? FilledText(kPointOfLine, QString::number(i + 1)) : CLoadStr(kThirdPoint);
        const LineSlot& slot = m_slot[size_t(i)];
        // When CanCompute holds, only slot 3 can lack a distance; it is then a stored point and is
        // noted by its coordinates instead of a shot.
        if (slot.shot.HasDistance()) {
            raw.WriteNote(ShotNote(i, label));
            continue;
        }
        const Pnt& p = slot.point;
        // A missing coordinate leaves its field empty, so the NOVALUE number does not get into the
        // raw file.
        const auto value = [](double v) { return v == NOVALUE ? QString() : QString::number(v, 'f', 4); };
        raw.WriteNote(QStringLiteral("SP,PN") + p.GetIdTxt() + QStringLiteral(",N ") + value(p.GetY())
                      + QStringLiteral(",E ") + value(p.GetX()) + QStringLiteral(",EL") + value(p.GetZ())
                      + QStringLiteral(",--") + label);
    }
}
