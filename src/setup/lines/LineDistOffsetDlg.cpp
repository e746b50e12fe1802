#include "setup/lines/LineDistOffsetDlg.h"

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
const CLineModeDlg::Texts kDistOffsetTexts = {22802, 22803, 22804, 22809, {22815, 22816, 0, 0}, 22823,
                                              {22824, 22825, 0, 0}, 22826, 0, "Line_-_Distance_Offset.htm"};
constexpr int kDistNoStation = 22830;
// Per offset L, W, H: edit, sign button, labels for +1 and -1, label before
// the first refresh, note text.
constexpr UINT kEdit[3] = {CLineDistOffsetDlg::IdEditL, CLineDistOffsetDlg::IdEditW, CLineDistOffsetDlg::IdEditH};
constexpr UINT kSign[3] = {CLineDistOffsetDlg::IdSignL, CLineDistOffsetDlg::IdSignW, CLineDistOffsetDlg::IdSignH};
constexpr int kPlus[3] = {22817, 22819, 22821};
constexpr int kMinus[3] = {22818, 22820, 22822};
constexpr int kFirst[3] = {22806, 22807, 22808};
constexpr int kNote[3] = {22827, 22828, 22829};
} // namespace

CLineDistOffsetDlg::CLineDistOffsetDlg(CWnd* parent) : CLineModeDlg(Template, 2, kDistOffsetTexts, parent) {}

void CLineDistOffsetDlg::EmptySlotShot(int index)
{
    m_slot[size_t(index)].shot.SetSD(NOVALUE);
}

void CLineDistOffsetDlg::SetShot(const Shot* shot, int clear)
{
    if (clear) {
        m_offset = {0, 0, 0};
        m_sign = {1, 1, 1};
    }
    CLineModeDlg::SetShot(shot, clear);
}

BOOL CLineDistOffsetDlg::OnInitDialog()
{
    m_signsShown = false;
    CLineModeDlg::OnInitDialog();
    for (int i = 0; i < 3; ++i) {
        m_edit[size_t(i)].Create(this, CRect(), kEdit[i]);
        m_edit[size_t(i)].Init(CEditEx::StyleLimit256);
        m_button[size_t(i)].Initialize(this, kSign[i], 0, QString(), 0, 32, 1);
        m_button[size_t(i)].SetWindowText(CLoadStr(kFirst[i]));
    }
    RefreshGrid(0);
    return TRUE;
}

void CLineDistOffsetDlg::RefreshGrid(int mode)
{
    for (int i = 0; i < 3; ++i) {
        m_shown[size_t(i)] = lengthText(m_offset[size_t(i)]);
        if (m_button[size_t(i)].IsCreated())
            m_button[size_t(i)].SetWindowText(CLoadStr(m_sign[size_t(i)] > 0 ? kPlus[i] : kMinus[i]));
        if (m_edit[size_t(i)].IsCreated())
            m_edit[size_t(i)].SetWindowText(m_shown[size_t(i)]);
    }
    m_signsShown = true;
    if (mode == 1)
        CLineModeDlg::RefreshGrid();
}

void CLineDistOffsetDlg::ReadEdit(int i)
{
    const QString text = m_edit[size_t(i)].GetWindowText();
    // Left as shown: the full value stays rather than the rounded text's.
    if (text == m_shown[size_t(i)])
        return;
    CSurveyUtility* u = units();
    bool ok = false;
    const double v = u ? u->RecallDistance(text, UL_Job, UL_Job, 1, nullptr, 0, 1, &ok) : text.toDouble(&ok);
    if (ok && v != NOVALUE)
        m_offset[size_t(i)] = std::fabs(v);
}

BOOL CLineDistOffsetDlg::OnCommand(UINT id)
{
    for (int i = 0; i < 3; ++i) {
        if (id == kSign[i]) {
            // Offsets being typed are kept when a sign changes.
            for (int j = 0; j < 3; ++j)
                ReadEdit(j);
            m_sign[size_t(i)] = -m_sign[size_t(i)];
            RefreshGrid(0);
            return TRUE;
        }
    }
    if (id == XGDlg::IdMiddle)
        for (int j = 0; j < 3; ++j)
            ReadEdit(j);
    return CLineModeDlg::OnCommand(id);
}

LRESULT CLineDistOffsetDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS && IsInitialised()) {
        for (int i = 0; i < 3; ++i) {
            if (LOWORD(wParam) == kEdit[i]) {
                ReadEdit(i);
                RefreshGrid(0);
            }
        }
    }
    return CLineModeDlg::WindowProc(message, wParam, lParam);
}

BOOL CLineDistOffsetDlg::DestroyWindow()
{
    for (int i = 0; i < 3; ++i) {
        m_edit[size_t(i)].DestroyWindow();
        m_button[size_t(i)].DestroyWindow();
    }
    return CLineModeDlg::DestroyWindow();
}

void CLineDistOffsetDlg::LayoutExtra(const CRect& area, int top)
{
    const int gap = DlgScaleX(4);
    const int width = area.Width() - 2 * gap;
    const int buttonW = width / 2;
    const int row = std::max(1, std::min(DlgScaleY(24), (int(area.bottom) - top) / 3 - DlgScaleY(3)));
    // Vertical first, then across, then along: the order the controls have
    // on the sketch of a wall.
    for (int i = 0; i < 3; ++i) {
        const int y = top + i * (row + DlgScaleY(3));
        m_button[size_t(i)].MoveWindow(area.left + gap, y, buttonW, row);
        m_edit[size_t(i)].MoveWindow(area.left + 2 * gap + buttonW, y, width - buttonW - gap, row);
    }
}

int CLineDistOffsetDlg::ComputeOffsetPoint(Pnt& out, COrientate& orientation)
{
    const Pnt* station = orientation.StationSet ? orientation.GetStationPnt() : nullptr;
    if (!station || !station->HasXY())
        return 0;
    const bool swap = difazm(m_slot[0].shot.GetHA(), m_slot[1].shot.GetHA()) < 0;
    const Pnt& a = swap ? m_slot[1].point : m_slot[0].point;
    const Pnt& b = swap ? m_slot[0].point : m_slot[1].point;
    const double az = azm(a, b);
    const double zen = CCogo::ComputeVerticalAngle(a, b);
    if (az == NOVALUE || zen == NOVALUE)
        return 0;
    Pnt q, r;
    if (!CCogo::Traverse3D(m_slot[0].point, az, zen, m_sign[0] * m_offset[0], &q))
        return 0;
    const int left = CCogo::IsLeft(a.GetX(), a.GetY(), b.GetX(), b.GetY(), station->GetX(), station->GetY());
    const double square = (left == 0 && m_sign[1] > 0) || (left == 1 && m_sign[1] < 0) ? az - 90.0 : az + 90.0;
    if (!CCogo::Traverse3D(q, normang(square), 90.0, m_offset[1], &r))
        return 0;
    out.SetX(r.GetX());
    out.SetY(r.GetY());
    out.SetZ(r.HasZ() ? r.GetZ() + m_sign[2] * m_offset[2] : NOVALUE);
    out.SetDefined(1);
    return 1;
}

bool CLineDistOffsetDlg::ComputePoint(Pnt& out)
{
    COrientate* o = Orientation();
    if (!o || !StationPoint()) {
        CPrompt(GetTitle(), this, 4).ShowNotice(CLoadStr(kDistNoStation));
        return false;
    }
    return ComputeOffsetPoint(out, *o) == 1;
}

void CLineDistOffsetDlg::WriteSlotNotes(CTDSRaw& raw)
{
    CLineModeDlg::WriteSlotNotes(raw);
    for (int i = 0; i < 3; ++i)
        raw.WriteNote(FilledText(kNote[i], QString::number(m_sign[size_t(i)] * m_offset[size_t(i)], 'f', 4)));
}
