/*
 * Runs the entry of a station set-up as a loop around m_setup. When a field loses focus,
 * WindowProc calls its handler, which pulls the window texts into strings, writes the parsed value
 * to m_setup.Orientation and calls RefreshFields to rebuild the texts from it. The texts are
 * therefore a view of m_setup, and a value not yet stored there is lost at the next refresh. OnOK
 * checks the two points, destroys the window and passes control to the current TraverseCtrl.
 * SetSetup and MultiSetFollows have to be in place before OnInitDialog, which already shows them.
 */
#include "setup/OrientateSetupDlg.h"

#include "ui/settings/ProfileRecords.h"
#include "ui/settings/Profiles.h"

#include <algorithm>

#include "setup/SetupCommon.h"
#include "setup/TraverseCtrl.h"
#include "setup/TraverseHost.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "totalstation/T2.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"
#include "ui/units/PointGeometry.h"
#include "view/NDCView.h"

namespace {

// Picks the dialog template before the base class is constructed. With no application object the
// landscape template is used.
UINT setupTemplate()
{
    CQVBaseApp* app = DlgBaseApp();
    return (!app || app->IsLandscape()) ? COrientateSetupDlg::TemplateLandscape : COrientateSetupDlg::TemplatePortrait;
}

using setupcommon::driver;
using setupcommon::units;

// Gives an empty string for a null point and for a point without a name, so callers can show the
// result directly.
QString idOf(const CgPoint* p) { return p && p->hasValue_Name() ? p->getName() : QString(); }

// Labels of the six fields, in field order.
constexpr int kLabelTexts[6] = {28740, 28741, 28742, 28743, 28744, 28745};
constexpr int kTextByPoint = 28746;
constexpr int kTextByAzimuth = 28747;
constexpr int kTextTarget = 28748;

// Captions draw from their top: the box is as tall as the text.
void placeLabel(CStaticEx& label, int left, int top, int width, int row)
{
    // The box is never taller than the row, and the spare height is split above and below. In a
    // row of 24 a text of 14 gives a box of 16, placed 4 below the top of the row.
    const int height = std::min(row, int(label.GetTextExtent().cy) + 2);
    label.MoveWindow(left, top + (row - height) / 2, width, height);
}

} // namespace

COrientateSetupDlg::COrientateSetupDlg(CWnd* pParent) : CXGDialog(setupTemplate(), pParent) {}

COrientateSetupDlg::~COrientateSetupDlg() = default;

// Creates the windows before RefreshFields writes into them. The edits and labels are created
// ahead of the base call, the buttons are initialised after it.
BOOL COrientateSetupDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetHelpPage(QStringLiteral("Setup_Occupy_Point.htm"));
    // The caption is chosen once, here, so setting MultiSetFollows later would change what OnOK
    // does but not what the button says.
    SetLeftButton(MultiSetFollows == 1 ? CLoadStr(TextStartSets) : GetDefaultLeftButtonText(), -1, -1);
    for (int i = 0; i < 6; ++i)
        m_labels[i].Create(this, CRect(), 0, CLoadStr(kLabelTexts[i]));
    m_station.Create(this, CRect(), IdStation);
    m_backsight.Create(this, CRect(), IdBacksight);
    m_azimuth.Create(this, CRect(), IdAzimuth);
    m_distance.Create(this, CRect(), IdDistance);
    m_height.Create(this, CRect(), IdHeight);
    m_targetHeight.Create(this, CRect(), IdTargetHeight);
    CXGDialog::OnInitDialog();
    m_byPoint.Initialize(this, IdByPoint, 0, CLoadStr(kTextByPoint), 1, 32, 1);
    m_byPoint.SetWindowText(CLoadStr(kTextByPoint));
    m_byAzimuth.Initialize(this, IdByAzimuth, 0, CLoadStr(kTextByAzimuth), 1, 32, 1);
    m_byAzimuth.SetWindowText(CLoadStr(kTextByAzimuth));
    RefreshFields();
    m_station.Init(CEditEx::StylePoint | CEditEx::StylePointAny | CEditEx::StyleLimit256);
    m_backsight.Init(CEditEx::StylePoint | CEditEx::StylePointAny | CEditEx::StyleLimit256);
    m_height.Init(CEditEx::StyleLimit256);
    // Distance and target height are results: one comes from the two points, the other from the
    // instrument driver.
    m_distance.SetReadOnly(TRUE);
    m_targetHeight.SetReadOnly(TRUE);
    m_target.Initialize(this, IdTarget, 0, QString(), 0, 32, 1);
    m_target.SetWindowText(CLoadStr(kTextTarget));
    m_station.SetFocus();
    m_station.SetSel(0, -1);
    if (T2* t = driver())
        t->SetTargetSelection(2);
    m_relayout = true;
    // FALSE tells the framework that the focus has been placed by hand, so it stays on the station
    // field with its text selected for overtyping.
    return FALSE;
}

// Moves all six texts at once between the windows and the strings, to the strings when save is
// true. It parses nothing and leaves m_setup alone; the handlers do that after a save.
void COrientateSetupDlg::DoDataExchange(bool save)
{
    if (save) {
        m_stationText = m_station.GetWindowText();
        m_backsightText = m_backsight.GetWindowText();
        m_azimuthText = m_azimuth.GetWindowText();
        m_distanceText = m_distance.GetWindowText();
        m_heightText = m_height.GetWindowText();
        m_targetHeightText = m_targetHeight.GetWindowText();
        return;
    }
    m_station.SetWindowText(m_stationText);
    m_backsight.SetWindowText(m_backsightText);
    m_azimuth.SetWindowText(m_azimuthText);
    m_distance.SetWindowText(m_distanceText);
    m_height.SetWindowText(m_heightText);
    m_targetHeight.SetWindowText(m_targetHeightText);
}

// Rebuilds the six texts, the two method buttons and the map drawing from m_setup. It also
// computes the backsight azimuth when both points are known, and because o is a reference that
// result stays in the set-up.
void COrientateSetupDlg::RefreshFields()
{
    NDCRedrawGuard guard;
    COrientate& o = m_setup.Orientation;
    if (TraverseCtrl* ctrl = TraverseCtrl::Current())
        ctrl->DrawSetup(&o);
    m_stationText = idOf(o.StationPoint);
    m_backsightText = idOf(o.BacksightPoint);
    // This one field decides the orientation method: 1 means a typed azimuth, any other value
    // means a backsight point. The checks, the enabled backsight field and the read-only azimuth
    // all follow from it.
    const int byAzimuth = m_setup.OfferBacksightStore == 1;
    m_byPoint.SetCheck(byAzimuth ? 0 : 1);
    m_byAzimuth.SetCheck(byAzimuth ? 1 : 0);
    m_backsight.EnableWindow(byAzimuth ? FALSE : TRUE);
    m_azimuth.Init(byAzimuth ? CEditEx::StyleLimit256 : 0);
    m_azimuth.SetReadOnly(byAzimuth ? FALSE : TRUE);
    // Without a unit helper the two formatters fall back to the plain number, so the dialog still
    // shows values.
    CSurveyUtility* u = units();
    auto direction = [u](double v) { return u ? u->FormatAngle(v, 1, UA_DecDeg, UA_Job, -1) : QString::number(v); };
    auto length = [u](double v, int from) { return u ? u->FormatLength(v, 0, from, UL_Job, -1) : QString::number(v); };
    if (!byAzimuth) {
        // A direction needs two different points. If one is missing both texts are emptied; if
        // both fields name the same point nothing is computed and the texts stay as they were, and
        // OnOK refuses that pair.
        if (o.StationPoint && o.BacksightPoint && o.StationPoint != o.BacksightPoint) {
            // Kept in the job's direction convention, as every azimuth of
            // a set-up; the text shows it as the job shows directions.
            o.ComputeBacksightAzimuth();
            o.StationSet = 1;
            m_azimuthText = direction(o.BacksightAzimuth);
            m_distanceText = length(PointDistance(*o.StationPoint, *o.BacksightPoint, 0), UL_Job);
        } else if (!o.StationPoint || !o.BacksightPoint) {
            m_azimuthText.clear();
            m_distanceText.clear();
        }
    } else {
        // A typed azimuth has no backsight point to measure to, so there is no distance to show.
        m_azimuthText = direction(o.BacksightAzimuth);
        m_distanceText.clear();
    }
    m_heightText = length(o.InstrumentHeight, UL_Job);
    T2* t = driver();
    // The driver gives the target height in metres while the instrument height above is already in
    // job units, hence the different source unit.
    m_targetHeightText = t ? length(t->GetTargetHeight(2), UL_Metre) : QString();
    DoDataExchange(false);
}

// Turns a typed name into a point of the set-up. The text parameter refers to one of the member
// strings, so the exchange on the first line fills it before it is tested. An empty text keeps the
// present point, and the refresh writes its name back into the field.
void COrientateSetupDlg::resolve(CEditEx& edit, QString& text, CgPointRef& point, int unknownText)
{
    DoDataExchange(true);
    if (!text.isEmpty()) {
        CSurveyUtility* u = units();
        // The lookup works on a local pointer, and the kept point is replaced after a success
        // alone.
        CgPoint* found = point;
        if (u && u->ResolvePoint(text, &found, 0)) {
            point = found;
        } else {
            // The kept point shows again, selected for the next try.
            CPrompt prompt(GetTitle(), this, 4);
            prompt.ShowMessage(CLoadStr(unknownText));
            RefreshFields();
            edit.SetFocus();
            edit.SetSel(0, -1);
            return;
        }
    }
    RefreshFields();
}

void COrientateSetupDlg::OnKillFocusStationId()
{
    resolve(m_station, m_stationText, m_setup.Orientation.StationPoint, TextUnknownStation);
}

void COrientateSetupDlg::OnKillFocusBacksightId()
{
    resolve(m_backsight, m_backsightText, m_setup.Orientation.BacksightPoint, TextUnknownBacksight);
}

// Stores the typed azimuth and marks the station as set. The refresh then shows the value again in
// the job's angle format.
void COrientateSetupDlg::OnKillFocusAzimuth()
{
    DoDataExchange(true);
    m_setup.Orientation.BacksightAzimuth = setupcommon::parseDirection(m_azimuthText);
    m_setup.Orientation.StationSet = 1;
    RefreshFields();
}

// Text that can't be read as a length counts as a height of 0, and the height is marked as set in
// that case too.
void COrientateSetupDlg::OnKillFocusInstrumentHeight()
{
    DoDataExchange(true);
    CSurveyUtility* u = units();
    bool ok = false;
    double h = u ? u->RecallDistance(m_heightText, UL_Job, UL_Job, 1, nullptr, 0, 0, &ok) : 0.0;
    if (!ok || !defined(h))
        h = 0.0;
    m_setup.Orientation.InstrumentHeight = h;
    m_setup.Orientation.HeightSet = 1;
    RefreshFields();
}

// Returns to orientation by point. The typed azimuth stays in the set-up until both points are
// known and RefreshFields computes a new one over it.
void COrientateSetupDlg::OnByPoint()
{
    m_setup.OfferBacksightStore = 0;
    RefreshFields();
}

// Drops the backsight point, so it has to be entered again after a change back. An azimuth
// computed from it remains and appears as the starting value for typing.
void COrientateSetupDlg::OnByAzimuth()
{
    m_setup.OfferBacksightStore = 1;
    m_setup.Orientation.BacksightPoint = nullptr;
    RefreshFields();
}

// Opens the target height editing that suits the driver's mode, then refreshes because the height
// shown is read from the driver.
void COrientateSetupDlg::OnTarget()
{
    DoDataExchange(true);
    T2* t = driver();
    if (t && t->IsLaserLayoutMode()) {
        // The layout target heights; a build without the automatic layout
        // has no dialog for them (no hook), and only the fields refresh.
        TraverseCtrlHost& host = traverseHost();
        CProfileBase* profile = t->GetActiveProfile();
        if (CTH_Data* heights = profile ? profile->GetTargetHeights() : nullptr; heights && host.editLayoutTargetHeight)
            host.editLayoutTargetHeight(*heights);
    } else {
        TraverseCtrlHost& host = traverseHost();
        if (host.runTargetManager)
            host.runTargetManager(1);
        // Selects target 2 again after the manager has run, before RefreshFields reads the height
        // with that same number.
        if (t)
            t->SetTargetSelection(2);
    }
    RefreshFields();
}

// Checks the entries, then closes the window and starts the next step. A refused entry shows its
// message and leaves the dialog open.
void COrientateSetupDlg::OnOK()
{
    const COrientate& o = m_setup.Orientation;
    int text = 0;
    // Two missing points also compare as equal, so an empty form gets the message for equal
    // points. The message for a missing station appears when a backsight is given without one.
    // With a typed azimuth the missing backsight is accepted.
    if (o.StationPoint == o.BacksightPoint)
        text = TextSamePoints;
    else if (!o.StationPoint)
        text = TextNoStation;
    else if (m_setup.OfferBacksightStore != 1 && !o.BacksightPoint)
        text = TextNoBacksight;
    TraverseCtrlHost& host = traverseHost();
    TraverseCtrl* ctrl = TraverseCtrl::Current();
    if (ctrl && ctrl->GetUseAssistantOnOpen() && host.setAssistantDone)
        host.setAssistantDone();
    if (text) {
        CPrompt prompt(GetTitle(), this, 4);
        prompt.ShowMessage(CLoadStr(text));
        return;
    }
    // This ends the window but must not end the object: MultiSetFollows is read below, and the
    // controller still needs the set-up.
    DestroyWindow();
    if (!ctrl)
        return;
    if (MultiSetFollows == 1) {
        // The sets start here; their own dialogs measure the backsight.
        ctrl->RunMultiSet(1);
        return;
    }
    if (host.pointToolVisible && host.pointToolVisible() && host.leavePointTool)
        host.leavePointTool();
    // The controller takes the set-up and deletes this dialog later.
    ctrl->RunStationSetup(TraverseCtrl::StepSetupOk);
}

// Closes the window and tells the controller that the set-up was cancelled.
void COrientateSetupDlg::OnCancel()
{
    DestroyWindow();
    TraverseCtrl* ctrl = TraverseCtrl::Current();
    TraverseCtrlHost& host = traverseHost();
    // Read before the controller runs its cancel step, so the answer is the one that held while
    // the dialog was open. After that step only locals and the host are used, no member of this
    // dialog.
    const int assistant = ctrl && ctrl->GetUseAssistantOnOpen();
    if (ctrl)
        ctrl->RunStationSetup(TraverseCtrl::StepCancel);
    if (host.restoreBarMode)
        host.restoreBarMode();
    if (assistant && host.setAssistantDone)
        host.setAssistantDone();
}

BOOL COrientateSetupDlg::OnCommand(UINT id)
{
    switch (id) {
    case IdByPoint: OnByPoint(); return TRUE;
    case IdByAzimuth: OnByAzimuth(); return TRUE;
    case IdTarget: OnTarget(); return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

// Sends the loss of focus of an editable field to its handler and then passes the message to the
// base in every case. The test for initialisation keeps focus changes during creation from reading
// fields that are not filled yet.
LRESULT COrientateSetupDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS && IsInitialised()) {
        switch (LOWORD(wParam)) {
        case IdStation: OnKillFocusStationId(); break;
        case IdBacksight: OnKillFocusBacksightId(); break;
        case IdAzimuth:
            // In point mode the azimuth text is output. Parsing it back would replace the computed
            // azimuth with its rounded display value.
            if (m_setup.OfferBacksightStore == 1)
                OnKillFocusAzimuth();
            break;
        case IdHeight: OnKillFocusInstrumentHeight(); break;
        default: break;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

// Places the controls when the base asks for it, and once after OnInitDialog through m_relayout.
void COrientateSetupDlg::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        layout();
        m_relayout = false;
    }
}

void COrientateSetupDlg::layout()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int vgap = DlgScaleY(2);
    const int left = client.left + gap;
    const int width = client.Width() - 2 * gap;
    int top = client.top + GetHeaderHeight() + vgap;
    // Seven rows between the header and the buttons, as tall as they fit.
    const int rows = 7;
    const int avail = client.bottom - GetButtonBarHeight() - top;
    // With 140 available, a gap of 2 and a preferred height of 24, each row gets 140 / 7 - 2 = 18.
    // The lower limit of 1 keeps the height positive in a very short window.
    const int row = std::max(1, std::min(DlgScaleY(24), avail / rows - vgap));
    const int labelW = std::min(DlgScaleX(110), width * 2 / 5);
    // The order has to match the label texts, since one index places a label and its field. The
    // method buttons take the seventh row.
    CEditEx* fields[6] = {&m_station, &m_backsight, &m_azimuth, &m_distance, &m_height, &m_targetHeight};
    const int half = (width - gap) / 2;
    const int buttonW = std::min(DlgScaleX(70), width / 4);
    for (int i = 0; i < 6; ++i) {
        if (i == 1) {
            // The orientation method sits between station and backsight.
            m_byPoint.MoveWindow(left, top, half, row);
            m_byAzimuth.MoveWindow(left + half + gap, top, half, row);
            top += row + vgap;
        }
        // The last field gives up room for the target button. With a width of 300, label 110, gap
        // 4 and button 70 it gets 112, the others 186.
        const int fieldW = i == 5 ? width - labelW - 2 * gap - buttonW : width - labelW - gap;
        placeLabel(m_labels[i], left, top, labelW, row);
        fields[i]->MoveWindow(left + labelW + gap, top, fieldW, row);
        if (i == 5)
            m_target.MoveWindow(left + labelW + 2 * gap + fieldW, top, buttonW, row);
        top += row + vgap;
    }
}
