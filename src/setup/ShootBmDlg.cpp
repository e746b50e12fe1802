/*
 * Works out the occupied station's elevation from one shot to a benchmark and, once confirmed,
 * stores it in the job. BenchmarkModeDialog keeps point, shot and instrument height between runs
 * and lends them by reference to a new CDlgShootBm, so edits reach it at once, even if the dialog
 * is then cancelled. A source button or a field losing focus changes an input and calls Recompute,
 * which derives benchmark, station elevation, texts and button states. OnOK stores the elevation
 * that the last Recompute left in m_station.
 */
#include "setup/ShootBmDlg.h"

#include <QWidget>
#include <algorithm>

#include "job/TDSRaw.h"
#include "job/points/CSvPnts.h"
#include "setup/SetupCommon.h"
#include "setup/TraverseCtrl.h"
#include "setup/TraverseHost.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "tools/lx/CgPoint.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

constexpr int kTextTitle = 21678;
constexpr int kTextOk = 21679;
constexpr int kTextPick = 21680;
constexpr int kAskConfirm = 21681;
// Labels: point, benchmark elevation, target height, instrument height,
// new, current and change of the station elevation.
constexpr int kLabels[7] = {21682, 21683, 21684, 21685, 21686, 21687, 21688};
constexpr int kTextTyped = 21689;
constexpr int kTextFromPoint = 21690;
constexpr int kImagePick = 633;
constexpr const char* kHelp = "measure_benchmark.htm";

using setupcommon::lengthText;
using setupcommon::parseLength;
using setupcommon::placeLabel;
using setupcommon::units;

TraverseCtrlHost& host() { return traverseHost(); }

// Looked up at every use instead of kept, and null while no traverse controller is current, so
// each caller tests the result.
COrientate* orientation()
{
    TraverseCtrl* ctrl = TraverseCtrl::Current();
    return ctrl ? &ctrl->GetCurrentOrientation() : nullptr;
}

} // namespace

CDlgShootBm::CDlgShootBm(Pnt& point, int& pointSet, Shot& shot, double& instrumentHeight, CWnd* parent)
    : CXGDialog(Template, parent), m_point(point), m_pointSet(pointSet), m_shot(shot), m_height(instrumentHeight)
{
    SetTitle(CLoadStr(kTextTitle));
}

CDlgShootBm::~CDlgShootBm() = default;

// Benchmark 100.000, target height 1.500, vertical distance 2.000 and instrument height 1.600 give
// 100.000 + 1.500 - 2.000 - 1.600 = 97.900. An undefined target height counts as zero; an
// undefined benchmark makes the result NOVALUE, which blanks the result texts and blocks
// CanConfirm.
double CDlgShootBm::StationElevation(double benchmark, const Shot& shot, double instrumentHeight)
{
    const double v = vdist(shot);
    if (!defined(v) || !defined(benchmark))
        return NOVALUE;
    const double target = defined(shot.GetTH()) ? shot.GetTH() : 0.0;
    return benchmark + target - v - instrumentHeight;
}

// NOVALUE stands alike for no controller, no station and a station without elevation; Recompute
// then leaves the current value and the change empty.
double CDlgShootBm::currentElevation() const
{
    COrientate* o = orientation();
    const Pnt* station = o ? o->GetStationPnt() : nullptr;
    return station && station->HasZ() ? station->GetZ() : NOVALUE;
}

int CDlgShootBm::CanConfirm() const
{
    // A job point that was found but has no elevation can't serve as a benchmark.
    if (m_source == 0 && !(m_pointSet == 1 && m_point.HasZ()))
        return 0;
    COrientate* o = orientation();
    return defined(m_station) && o && o->GetStationPnt() ? 1 : 0;
}

BOOL CDlgShootBm::OnInitDialog()
{
    SetHelpPage(QString::fromLatin1(kHelp));
    SetButtonLayout(1);
    SetLeftButton(CLoadStr(kTextOk), -1, -1);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    for (int i = 0; i < 7; ++i)
        m_labels[i].Create(this, CRect(), 0, CLoadStr(kLabels[i]));
    m_typed.Create(this, CRect(), IdSourceTyped, CLoadStr(kTextTyped));
    m_fromPoint.Create(this, CRect(), IdSourcePoint, CLoadStr(kTextFromPoint));
    m_idEdit.Create(this, CRect(), IdPointId);
    m_elevEdit.Create(this, CRect(), IdElevation);
    m_thEdit.Create(this, CRect(), IdTargetHeight);
    m_ihEdit.Create(this, CRect(), IdInstrumentHeight);
    m_newValue.Create(this, CRect(), IdNewElevation);
    m_currentValue.Create(this, CRect(), IdCurrentElevation);
    m_changeValue.Create(this, CRect(), IdChange);
    CXGDialog::OnInitDialog();
    m_typed.SetWindowText(CLoadStr(kTextTyped));
    m_fromPoint.SetWindowText(CLoadStr(kTextFromPoint));
    for (CEditEx* e : {&m_idEdit, &m_elevEdit, &m_thEdit, &m_ihEdit})
        e->Init(CEditEx::StyleLimit256);
    m_pick.Initialize(this, IdPick, kImagePick, CLoadStr(kTextPick), 0, 32, 1);
    m_pick.SetWindowText(CLoadStr(kTextPick));
    // A point found before (typed or picked) makes it the source.
    if (m_pointSet == 1)
        m_source = 0;
    Recompute();
    layout();
    return TRUE;
}

void CDlgShootBm::Recompute()
{
    const bool typed = m_source == 1;
    // The point's elevation replaces m_benchmark, so a typed value is lost on switching to the
    // point, while switching to typing starts from the point's elevation.
    if (!typed)
        m_benchmark = m_pointSet == 1 && m_point.HasZ() ? m_point.GetZ() : 0.0;
    m_station = StationElevation(m_benchmark, m_shot, m_height);
    const double current = currentElevation();
    const bool show = (typed || m_pointSet == 1) && defined(m_station);
    m_newText = show ? lengthText(m_station) : QString();
    m_currentText = show && defined(current) ? lengthText(current) : QString();
    m_changeText = show && defined(current) ? lengthText(m_station - current) : QString();
    // Figures and texts are ready by now even without a window; the lines below touch controls and
    // need one.
    if (!GetSafeHwnd())
        return;
    m_pick.EnableWindow(typed ? FALSE : TRUE);
    m_idEdit.EnableWindow(typed ? FALSE : TRUE);
    m_elevEdit.EnableWindow(typed ? TRUE : FALSE);
    m_typed.SetCheck(typed ? 1 : 0);
    m_fromPoint.SetCheck(typed ? 0 : 1);
    m_idEdit.SetWindowText(typed ? QString() : m_point.GetIdTxt());
    const bool haveBenchmark = typed || (m_pointSet == 1 && m_point.HasZ());
    m_elevEdit.SetWindowText(haveBenchmark ? lengthText(m_benchmark) : QString());
    m_ihEdit.SetWindowText(lengthText(m_height));
    m_thEdit.SetWindowText(lengthText(defined(m_shot.GetTH()) ? m_shot.GetTH() : 0.0));
    m_newValue.SetWindowText(m_newText);
    m_currentValue.SetWindowText(m_currentText);
    m_changeValue.SetWindowText(m_changeText);
    if (CBottomButton* left = GetLeftButton())
        left->EnableWindow(CanConfirm() ? TRUE : FALSE);
}

void CDlgShootBm::OnSourceElevation()
{
    m_source = 1;
    Recompute();
}

void CDlgShootBm::OnSourcePoint()
{
    m_source = 0;
    Recompute();
}

void CDlgShootBm::OnPickPoint() { EndDialog(ResultPick); }

void CDlgShootBm::OnKillFocus(UINT id)
{
    switch (id) {
    case IdInstrumentHeight: m_height = parseLength(m_ihEdit.GetWindowText()); break;
    case IdTargetHeight: m_shot.SetTH(parseLength(m_thEdit.GetWindowText())); break;
    case IdElevation:
        // With a point as source this field only displays the point's elevation, so its text isn't
        // read back.
        if (m_source == 1)
            m_benchmark = parseLength(m_elevEdit.GetWindowText());
        break;
    case IdPointId: {
        // In typed mode Recompute blanks the ID field; reading that empty text would drop the
        // point found earlier.
        if (m_source != 0)
            return;
        const QString id = m_idEdit.GetWindowText().trimmed();
        CSvPnts* points = host().pointStore ? host().pointStore() : nullptr;
        CgPoint* found = !id.isEmpty() && points ? points->FindPoint(id) : nullptr;
        // Found, not a number field, makes the point set: IDs need not be numeric.
        if (found) {
            m_point = found->getPnt();
            m_point.SetIdTxt(id);
            m_pointSet = 1;
        } else {
            // A failed lookup also discards the earlier point, whose elevation would otherwise
            // stay in use under an ID that wasn't found.
            m_point.InitPnt();
            m_pointSet = 0;
            if (id.isEmpty())
                m_benchmark = 0.0;
        }
        break;
    }
    default: return;
    }
    Recompute();
}

void CDlgShootBm::OnOK()
{
    if (!CanConfirm())
        return;
    CPrompt question(GetTitle(), this, 4);
    if (question.AskYesNo(CLoadStr(kAskConfirm)) != 1)
        return;
    COrientate* o = orientation();
    CSvPnts* points = host().pointStore ? host().pointStore() : nullptr;
    Pnt* station = o ? o->GetStationPnt() : nullptr;
    if (!station || !points)
        return;
    // The new elevation goes into a copy, so this code leaves the orientation's station alone if
    // the job refuses the point.
    Pnt updated = *station;
    updated.SetZ(m_station);
    // Unless the job accepts the point, the dialog stays open and nothing goes to the raw file,
    // which keeps the two in step.
    if (points->AddPoint(&updated, 1, 1, 0, 0, 0, 1, 0, 0, 1, 0) != 1)
        return;
    // The orientation refreshes its copy from the job point.
    station = o->GetStationPnt();
    if (CTDSRaw* raw = host().rawFile ? host().rawFile() : nullptr) {
        raw->WriteLSRecord(m_height, m_shot.GetTH(), 0);
        raw->WriteRERecord(station ? *station : updated, m_shot, m_benchmark);
        raw->WriteSPRecord(station ? *station : updated);
    }
    EndDialog(IDOK);
}

BOOL CDlgShootBm::OnCommand(UINT id)
{
    switch (id) {
    case IdSourceTyped: OnSourceElevation(); return TRUE;
    case IdSourcePoint: OnSourcePoint(); return TRUE;
    case IdPick: OnPickPoint(); return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

LRESULT CDlgShootBm::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Win32 passes the notification code in the high word of wParam and the control ID in the low
    // word. Focus changes before initialisation are ignored, so half-built fields aren't read into
    // the caller's values.
    if (message == WM_COMMAND && IsInitialised() && HIWORD(wParam) == EN_KILLFOCUS)
        OnKillFocus(LOWORD(wParam));
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CDlgShootBm::OnPaint(CDC& dc)
{
    // Read before the base class paints and acted on afterwards, so the base paint can't affect
    // the decision.
    const bool relayout = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (relayout)
        layout();
}

void CDlgShootBm::layout()
{
    // Eight rows: source buttons, point, three editable fields, three results. The offsets 1 and 4
    // into m_labels below depend on the order of kLabels.
    setupcommon::FormRows f(*this, 8);
    const int buttonW = std::min(DlgScaleX(70), f.fieldW / 3);
    m_typed.MoveWindow(f.left, f.top, f.width / 2 - f.gap, f.row);
    m_fromPoint.MoveWindow(f.left + f.width / 2, f.top, f.width / 2, f.row);
    f.next();
    placeLabel(m_labels[0], f.left, f.top, f.labelW, f.row);
    m_idEdit.MoveWindow(f.fieldLeft, f.top, f.fieldW - buttonW - f.gap, f.row);
    m_pick.MoveWindow(f.fieldLeft + f.fieldW - buttonW, f.top, buttonW, f.row);
    f.next();
    CEditEx* edits[3] = {&m_elevEdit, &m_thEdit, &m_ihEdit};
    for (int i = 0; i < 3; ++i)
        f.labelled(m_labels[1 + i], *edits[i]);
    CStaticEx* values[3] = {&m_newValue, &m_currentValue, &m_changeValue};
    for (int i = 0; i < 3; ++i) {
        placeLabel(m_labels[4 + i], f.left, f.top, f.labelW, f.row);
        placeLabel(*values[i], f.fieldLeft, f.top, f.fieldW, f.row);
        f.next();
    }
}

// ---- the controller's side ----

void BenchmarkModeDialog::SetBenchmark(const Pnt* point, double height, const Shot& shot)
{
    // A null point means that no benchmark is set; the stored point is then reset so that nothing
    // stays from an earlier run.
    m_pointSet = point ? 1 : 0;
    if (point)
        m_point = *point;
    else
        m_point.InitPnt();
    m_height = height;
    m_shot = shot;
}

// Null outputs are skipped. With no point set the caller gets a default Pnt, and the return value
// is 1 in either case.
int BenchmarkModeDialog::GetBenchmark(Pnt* point, double* height, Shot* shot) const
{
    if (point)
        *point = m_pointSet == 1 ? m_point : Pnt();
    if (height)
        *height = m_height;
    if (shot)
        *shot = m_shot;
    return 1;
}

int BenchmarkModeDialog::DoModal()
{
    CWnd* parent = traverseHost().parentWindow ? traverseHost().parentWindow() : nullptr;
    // The dialog works directly on these members, so entries outlive it whatever the result,
    // including a run left to pick a point.
    CDlgShootBm dlg(m_point, m_pointSet, m_shot, m_height, parent);
    return dlg.DoModal();
}
