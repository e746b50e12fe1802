/*
 * Combines an angles-only sight with a measured shot into one observation, shows the resulting
 * distance or height difference, and stores the point. OnSight and OnMeasure choose a slot and end
 * the dialog so that the shot can be taken; SetShot then fills that slot, and the next showing
 * rebuilds the controls around the kept slots. CombinedShot does the geometry, and ComputeResult
 * runs its outcome through the driver to get points. Refresh and OnStore rely on both, so what is
 * shown and what is stored come from the same calculation.
 */
#include "setup/AngleOffsetDlg.h"

#include <cmath>

#include "setup/SetupCommon.h"
#include "setup/TraverseCtrl.h"
#include "tools/DuzStat.h"
#include "tools/SurveyGeom.h"
#include "totalstation/T2.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"

namespace {

// The two-element tables here are indexed by m_mode, which SetShot holds to 0 or 1.
constexpr int kTitle[2] = {20287, 20288};
constexpr int kTextSight = 20289;
constexpr int kTextMeasure = 20290;
constexpr int kTextStore = 20291;
constexpr int kRowTexts = 20293; // to 20297
constexpr int kColumnObject[2] = {20298, 20299};
constexpr int kColumnReflector = 20300;
constexpr int kTextIncomplete = 20301;
constexpr int kPromptSight[2] = {20303, 20304};
constexpr int kPromptMeasure = 20305;
constexpr int kTextResult[2] = {20306, 20307};
constexpr const char* kHelp[2] = {"Measurement_Mode_Angle_Offset.htm", "Measurement_Mode_Remote_Height.htm"};
constexpr double kRadPerDeg = 0.01745329251994;
// Below this the sight is vertical and meets no height above the reflector.
constexpr double kMinimumSine = 1e-9;

using setupcommon::angleText;
using setupcommon::lengthText;
using setupcommon::setPrompt;

// Does nothing while the host has no handler set.
void setBarContent(int content)
{
    if (traverseHost().setAngleOffsetContent)
        traverseHost().setAngleOffsetContent(content);
}

} // namespace

CAngleOffsetDlg::CAngleOffsetDlg(CWnd* parent) : CLayoutDialog(Template, parent)
{
    SetShot(nullptr, 0, 1);
}

// Any mode but 1 counts as 0. Clearing wins over a given shot and leaves the current slot as it
// was; a null shot without clear changes the mode alone.
void CAngleOffsetDlg::SetShot(const Shot* shot, int mode, int clear)
{
    m_mode = mode == 1 ? 1 : 0;
    if (clear) {
        // Undefined angles are enough to make a slot incomplete. Target and slot heights stay
        // behind, but Refresh blanks the column of an incomplete slot, so they don't show.
        for (Shot& s : m_slots) {
            s.SetHA(NOVALUE);
            s.SetZA(NOVALUE);
            s.SetSD(NOVALUE);
        }
        m_resultText.clear();
        return;
    }
    if (!shot)
        return;
    m_slots[m_currentSlot] = *shot;
    T2* t = setupcommon::driver();
    CSurveyUtility* u = setupcommon::units();
    // The height is read together with the shot, so a later change in the driver doesn't alter a
    // filled slot. It is 0 without a driver and stays in metres without a unit converter.
    const double metres = t ? t->GetTargetHeight(4) : 0.0;
    m_slotHeights[m_currentSlot] = u ? u->ConvertDistance(metres, UL_Metre, UL_Job) : metres;
}

// Angles alone complete a slot, since the sight has no use for a distance; CombinedShot asks for
// the reflector's distance itself.
bool CAngleOffsetDlg::complete(int slot) const
{
    return defined(m_slots[slot].GetHA()) && defined(m_slots[slot].GetZA());
}

// Starts from a copy of the reflector's shot and replaces just what the sight determines. Use out
// only when 1 is returned.
int CAngleOffsetDlg::CombinedShot(Shot& out) const
{
    if (!complete(0) || !complete(1) || !defined(m_slots[1].GetSD()))
        return 0;
    const Shot& sight = m_slots[0];
    out = m_slots[1];
    if (m_mode == 0) {
        out.SetHA(sight.GetHA());
        // The reflector's distance is projected onto the sight's direction; its zenith angle
        // stays, so horizontal and vertical parts shrink alike. With 100 measured at 40 degrees
        // and a sight at 10, the result is 100 * cos 30 = 86.60.
        out.SetSD(m_slots[1].GetSD() * std::cos(std::fabs(difazm(sight.GetHA(), m_slots[1].GetHA())) * kRadPerDeg));
        return 1;
    }
    // The sines' sizes: a sight and a reflector shot in different faces
    // keep the reflector's horizontal distance too.
    const double s0 = std::fabs(std::sin(sight.GetZA() * kRadPerDeg));
    const double s1 = std::fabs(std::sin(m_slots[1].GetZA() * kRadPerDeg));
    // Written as a negation so that a NaN sine is refused too.
    if (!(s0 > kMinimumSine))
        return 0;
    out.SetZA(sight.GetZA());
    // SD * s1 is the reflector's horizontal distance, and dividing by s0 gives the slope distance
    // to the object above or below it. For SD 100 at zenith 90 and a sight at 60, that is 100 /
    // 0.8660 = 115.47, which puts the object 57.74 above the instrument's axis.
    out.SetSD(m_slots[1].GetSD() * s1 / s0);
    // The sight meets the object itself, so the reflector's target height must not be carried
    // over.
    out.SetTH(0.0);
    return 1;
}

int CAngleOffsetDlg::ComputeResult(double& value) const
{
    Shot combined;
    T2* t = setupcommon::driver();
    if (!t || CombinedShot(combined) != 1)
        return 0;
    Pnt object, reflector;
    if (t->ComputePointFromShot(combined, &object) != 1 || t->ComputePointFromShot(m_slots[1], &reflector) != 1)
        return 0;
    if (m_mode == 0) {
        value = dist(object, reflector, 1);
        return defined(value) ? 1 : 0;
    }
    if (!object.HasZ() || !reflector.HasZ())
        return 0;
    // Positive when the object is higher than the reflector's point.
    value = object.GetZ() - reflector.GetZ();
    return 1;
}

// Works without a window too: the result text is brought up to date in either case, and just the
// writes to controls need a handle.
void CAngleOffsetDlg::Refresh()
{
    const bool both = complete(0) && complete(1);
    if (GetSafeHwnd()) {
        for (int slot = 0; slot < 2; ++slot) {
            const int col = slot + 1;
            const Shot& s = m_slots[slot];
            if (!complete(slot)) {
                for (int row = 1; row <= 5; ++row)
                    m_grid.SetItemText(row, col, QString());
                continue;
            }
            m_grid.SetItemText(1, col, angleText(s.GetHA(), 0));
            m_grid.SetItemText(2, col, angleText(s.GetZA(), 0));
            // The sight's column shows dashes for distance and target height even if its shot
            // carries them, because neither enters the calculation.
            const QString none = QStringLiteral("--");
            m_grid.SetItemText(3, col, slot == 1 && defined(s.GetSD()) ? lengthText(s.GetSD()) : none);
            m_grid.SetItemText(4, col, slot == 1 && defined(s.GetTH()) ? lengthText(s.GetTH()) : none);
            m_grid.SetItemText(5, col, lengthText(m_slotHeights[slot]));
        }
    }
    double value = 0.0;
    const bool result = both && ComputeResult(value) == 1;
    // The texts are formats of our own: the value goes in as an argument.
    m_resultText = result ? CLoadStr(kTextResult[m_mode]).arg(lengthText(value)) : CLoadStr(kTextIncomplete);
    if (GetSafeHwnd()) {
        // No store without a point to store.
        m_store.EnableWindow(result ? TRUE : FALSE);
        m_result.SetWindowText(m_resultText);
    }
}

BOOL CAngleOffsetDlg::OnInitDialog()
{
    // Shown again after every shot: the last showing's controls may remain.
    for (CWnd* w : std::initializer_list<CWnd*>{&m_grid, &m_result, &m_sight, &m_measure, &m_store})
        if (w->GetWidget())
            w->DestroyWindow();
    SetTitle(CLoadStr(kTitle[m_mode]));
    SetHelpPage(QString::fromLatin1(kHelp[m_mode]));
    // The right button alone; Sight, Measure and Store share its row.
    SetButtonLayout(2);
    CQVBaseApp* app = QVGetBaseApp();
    if (app && app->GetScreenHeight() >= app->GetScreenWidth())
        SetRightButton(GetDefaultRightButtonText(), -1, -1);
    m_grid.Create(this, CRect(), IdGrid);
    m_grid.SetListMode(FALSE);
    m_result.Create(this, CRect(), IdResult);
    m_result.SetReadOnly(TRUE);
    CXGDialog::OnInitDialog();
    m_sight.Initialize(this, IdSight, 0, CLoadStr(kTextSight), 0, 32, 1);
    m_sight.SetWindowText(CLoadStr(kTextSight));
    m_measure.Initialize(this, IdMeasure, 0, CLoadStr(kTextMeasure), 0, 32, 1);
    m_measure.SetWindowText(CLoadStr(kTextMeasure));
    m_store.Initialize(this, IdStore, 0, CLoadStr(kTextStore), 0, 32, 1);
    m_store.SetWindowText(CLoadStr(kTextStore));
    for (int row = 1; row <= 5; ++row)
        m_grid.SetItemText(row, 0, CLoadStr(kRowTexts + row - 1));
    m_grid.SetItemText(0, 1, CLoadStr(kColumnObject[m_mode]));
    m_grid.SetItemText(0, 2, CLoadStr(kColumnReflector));
    // The slots outlive the controls, so this brings back the shots taken between two showings.
    Refresh();
    setPrompt(QString());
    requestLayout();
    return TRUE;
}

BOOL CAngleOffsetDlg::OnCommand(UINT id)
{
    switch (id) {
    case IdSight: OnSight(); return TRUE;
    case IdMeasure: OnMeasure(); return TRUE;
    case IdStore: OnStore(); return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

void CAngleOffsetDlg::OnSight()
{
    // Must be set before the dialog ends: the next SetShot writes to whichever slot is current.
    m_currentSlot = 0;
    setBarContent(16);
    setPrompt(CLoadStr(kPromptSight[m_mode]));
    EndDialog(IDOK);
}

void CAngleOffsetDlg::OnMeasure()
{
    m_currentSlot = 1;
    setBarContent(23);
    setPrompt(CLoadStr(kPromptMeasure));
    EndDialog(IDOK);
}

void CAngleOffsetDlg::OnStore()
{
    Shot combined;
    double value = 0.0;
    TraverseCtrl* ctrl = TraverseCtrl::Current();
    // The same conditions that enable the Store button, tested again so that a direct call without
    // a result stores nothing.
    if (!ctrl || CombinedShot(combined) != 1 || ComputeResult(value) != 1)
        return;
    // Records the measured shot and the one angle the sight replaces, before StoreShot runs.
    if (DuzStat* state = ctrl->GetDuzStat()) {
        state->OffsetShot = m_slots[1];
        if (m_mode == 0)
            state->OffsetHorizontalAngle = m_slots[0].GetHA();
        else
            state->OffsetZenith = m_slots[0].GetZA();
    }
    const int kind = m_mode == 0 ? MK_AngleOffsetHorizontal : MK_AngleOffsetVertical;
    // A failed store keeps both slots, so the user can try again without new shots.
    if (ctrl->StoreShot(combined, kind) != 1)
        return;
    SetShot(nullptr, m_mode, 1);
    Refresh();
}

void CAngleOffsetDlg::layout()
{
    if (!GetSafeHwnd())
        return;
    const CRect client = GetClientRect();
    const int top = client.top + GetHeaderHeight() + 1;
    const int width = client.Width() - 2;
    int rows = 0;
    for (int r = 0; r < m_grid.GetRowCount(); ++r)
        rows += m_grid.GetRowHeight(r);
    m_grid.MoveWindow(client.left + 1, top, width, rows + 4);
    const int first = DlgScaleX(40);
    const int firstWide = std::max(first, width / 4);
    m_grid.SetColumnWidth(0, firstWide);
    // The second column takes the odd pixel: a rest of 101 is split into 50 and 51.
    const int rest = width - firstWide - 4;
    m_grid.SetColumnWidth(1, rest / 2);
    m_grid.SetColumnWidth(2, rest - rest / 2);
    const int bar = GetButtonBarHeight();
    const int bottom = client.bottom - bar;
    const int margin = DlgScaleX(10);
    const int resultTop = top + rows + 4 + margin;
    m_result.MoveWindow(client.left + margin, resultTop, client.Width() - 2 * margin,
                        std::max(1, bottom - resultTop - margin));
    // Sight, Measure and Store take three quarters of the bottom row; the
    // dialog base's right button the last.
    const int quarter = client.Width() / 4;
    m_sight.MoveWindow(client.left, bottom, quarter, bar);
    m_measure.MoveWindow(client.left + quarter, bottom, quarter, bar);
    m_store.MoveWindow(client.left + 2 * quarter, bottom, quarter, bar);
    for (CBtn* b : {&m_sight, &m_measure, &m_store})
        b->ShowWindow(SW_SHOW);
    // Takes what the integer division leaves over: at a client width of 322 the others get 80 each
    // and this one 82.
    if (CBottomButton* right = GetRightButton())
        right->MoveWindow(client.left + 3 * quarter, bottom, client.Width() - 3 * quarter, bar);
}
