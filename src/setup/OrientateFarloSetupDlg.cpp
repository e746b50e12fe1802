/*
 * Runs a modeless form whose edits collect in m_setup.Orientation and become the controller's
 * current orientation in OnOK. WindowProc turns an edit's loss of focus into a handler that parses
 * the text, stores the value and calls RefreshFields, which rewrites the fields from what is
 * stored. The azimuth buttons store their angle directly and refresh the same way. OnOK closes the
 * window first, then fills the controller, measures on a laser model and hands control back
 * through RunStationSetup. Keeping an existing set-up ends the dialog while it is still opening,
 * and ShowModeless then hides it.
 */
#include "setup/OrientateFarloSetupDlg.h"

#include <algorithm>

#include "job/TDSRaw.h"
#include "setup/SetupCommon.h"
#include "setup/TraverseCtrl.h"
#include "setup/TraverseHost.h"
#include "tools/HiDpi.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "totalstation/T2.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCView.h"

namespace {

using setupcommon::driver;
using setupcommon::parseDirection;
using setupcommon::units;

// Runs before the base class is constructed, so it can use no member. With no application object
// it falls back to landscape.
UINT laserTemplate()
{
    CQVBaseApp* app = DlgBaseApp();
    return (!app || app->IsLandscape()) ? COrientateFarloSetupDlg::TemplateLandscape
                                        : COrientateFarloSetupDlg::TemplatePortrait;
}

// Labels 821, 3263, 823, 825, 3276; the first two head their groups.
constexpr UINT kLabelIds[5] = {821, 3263, 823, 825, 3276};
// Parallel to kLabelIds and to m_labels: 0 and 1 are the headings, 2 labels the station, 3 the
// azimuth and 4 the height. layout() relies on this order.
constexpr int kLabelTexts[5] = {16584, 15101, 16001, 16585, 16586};
constexpr UINT kButtonIds[4] = {COrientateFarloSetupDlg::IdAzimuth0, COrientateFarloSetupDlg::IdAzimuth90,
                                COrientateFarloSetupDlg::IdAzimuth180, COrientateFarloSetupDlg::IdAzimuth270};
// Used for the captions alone. The angle a click stores is written in the header's OnAzimuth
// handlers, so a change here needs the same change there.
constexpr double kButtonAzimuths[4] = {0.0, 90.0, 180.0, 270.0};
constexpr int kTextWait = 27613;
constexpr int kTextMeasureFailed = 28470;
// Station and azimuth edits: pickable point names; the azimuth a plain entry.
constexpr UINT kStationFlags = 312;
constexpr UINT kAzimuthFlags = 256;

QString idOf(const CgPoint* p) { return p && p->hasValue_Name() ? p->getName() : QString(); }

} // namespace

COrientateFarloSetupDlg::COrientateFarloSetupDlg(CWnd* pParent) : CXGDialog(laserTemplate(), pParent) {}

COrientateFarloSetupDlg::~COrientateFarloSetupDlg() = default;

// The base call runs the opening, in which OnInitDialog may already have ended the dialog. The
// flag is therefore tested after it, and the base's result is returned either way.
int COrientateFarloSetupDlg::ShowModeless(int show)
{
    const int shown = CXGDialog::ShowModeless(show);
    // Kept the set-up in force on opening: never shown.
    if (m_endedOnOpening)
        HideModeless();
    return shown;
}

BOOL COrientateFarloSetupDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetHelpPage(QStringLiteral("quicksetup.htm"));
    SetLeftButton(CLoadStr(TextLeft), -1, -1);
    // Orientation by azimuth, always starting from north.
    m_setup.OfferBacksightStore = 1;
    // Whatever azimuth and backsight point SetSetup brought in are dropped here; its station and
    // height are kept. StationSet is raised beside each write of the azimuth in this code.
    m_setup.Orientation.BacksightAzimuth = 0.0;
    m_setup.Orientation.StationSet = 1;
    m_setup.Orientation.BacksightPoint = nullptr;
    if (!m_labelFont) {
        m_labelFont = std::make_unique<QFont>(QStringLiteral("Tahoma"));
        CQVBaseApp* app = DlgBaseApp();
        const CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
        // Tenths of a point, scaled for the screen.
        const int tenths = dpi ? dpi->ScaleY(90) : 90;
        // ScaleY(90) giving 180 makes an 18 point font; without scaling, 90 makes 9 points. The
        // floor of 1 keeps the size positive, which Qt requires.
        m_labelFont->setPointSizeF(std::max(1, tenths) / 10.0);
        m_labelFont->setBold(true);
    }
    for (int i = 0; i < 5; ++i) {
        m_labels[i].Create(this, CRect(), kLabelIds[i], CLoadStr(kLabelTexts[i]));
        if (i < 2 && m_labels[i].GetWidget())
            m_labels[i].GetWidget()->setFont(*m_labelFont);
    }
    m_station.Create(this, CRect(), IdStation);
    m_azimuth.Create(this, CRect(), IdAzimuth);
    m_height.Create(this, CRect(), IdHeight);
    CXGDialog::OnInitDialog();
    CSurveyUtility* u = units();
    for (int i = 0; i < 4; ++i) {
        // The stored azimuths are decimal degrees and the captions are in the job's unit, so 90
        // would read 100 in a job that uses gons.
        const QString text = u ? u->FormatAngle(kButtonAzimuths[i], 1, UA_DecDeg, UA_Job, 0)
                               : QString::number(kButtonAzimuths[i]);
        m_buttons[i].Initialize(this, kButtonIds[i], 0, text, 0, 32, 1);
        m_buttons[i].SetWindowText(text);
    }

    TraverseCtrl* ctrl = TraverseCtrl::Current();
    // Asks once, on the first opening, and only if an orientation is already in force. Any answer
    // but yes leaves that orientation untouched and returns before the fields are filled.
    if (ctrl && m_firstShow == 1 && ctrl->GetCurrentOrientation().IsSetUp(1)) {
        CPrompt question(GetTitle(), this, 4);
        if (question.AskYesNo(CLoadStr(TextReplace)) != 1) {
            m_firstShow = 0;
            setupcommon::restoreBar();
            m_endedOnOpening = true;
            EndDialog(2);
            return FALSE;
        }
    }
    m_firstShow = 0;

    RefreshFields();
    m_station.Init(kStationFlags);
    m_azimuth.Init(kAzimuthFlags);
    m_height.Init(CEditEx::StyleLimit256);
    m_station.SetFocus();
    m_station.SetSel(0, -1);
    if (T2* t = driver())
        t->SetTargetSelection(2);
    m_relayout = true;
    // FALSE tells the dialog manager that the focus has been placed here, so it stays on the
    // station edit.
    return FALSE;
}

// Moves text only, between the controls and the three strings. Parsing is left to the focus
// handlers and OnOK, so saving changes nothing in m_setup.
void COrientateFarloSetupDlg::DoDataExchange(bool save)
{
    if (save) {
        m_stationText = m_station.GetWindowText();
        m_heightText = m_height.GetWindowText();
        m_azimuthText = m_azimuth.GetWindowText();
        return;
    }
    m_station.SetWindowText(m_stationText);
    m_height.SetWindowText(m_heightText);
    m_azimuth.SetWindowText(m_azimuthText);
}

// Shows what is stored, not what was typed: text that was not parsed into m_setup beforehand is
// overwritten. It also has the controller draw the edited orientation, so the view follows each
// change.
void COrientateFarloSetupDlg::RefreshFields()
{
    NDCRedrawGuard guard;
    COrientate& o = m_setup.Orientation;
    if (TraverseCtrl* ctrl = TraverseCtrl::Current())
        ctrl->DrawSetup(&o);
    m_stationText = idOf(o.StationPoint);
    CSurveyUtility* u = units();
    // With any other value the azimuth text stays as it was. OnInitDialog sets 1, so the field
    // normally follows the stored azimuth.
    if (m_setup.OfferBacksightStore == 1)
        m_azimuthText = u ? u->FormatAngle(o.BacksightAzimuth, 1, UA_DecDeg, UA_Job, -1)
                          : QString::number(o.BacksightAzimuth);
    m_heightText = u ? u->FormatLength(o.InstrumentHeight, 0, UL_Job, UL_Job, -1) : QString::number(o.InstrumentHeight);
    DoDataExchange(false);
}

// An empty field does not clear the station: the refresh puts the stored name back. An unknown
// name leaves the stored station in place, restores its name and returns the focus for another
// try.
void COrientateFarloSetupDlg::OnKillFocusStationId()
{
    DoDataExchange(true);
    if (!m_stationText.isEmpty()) {
        CSurveyUtility* u = units();
        CgPoint* found = m_setup.Orientation.StationPoint;
        if (u && u->ResolvePoint(m_stationText, &found, 0)) {
            m_setup.Orientation.StationPoint = found;
        } else {
            CPrompt prompt(GetTitle(), this, 4);
            prompt.ShowMessage(CLoadStr(TextUnknownStation));
            RefreshFields();
            m_station.SetFocus();
            m_station.SetSel(0, -1);
            return;
        }
    }
    RefreshFields();
}

void COrientateFarloSetupDlg::OnKillFocusInstrumentHeight()
{
    DoDataExchange(true);
    // The height is kept in the job's length unit; OnOK converts it for the driver. The refresh
    // then shows the value as it was understood.
    m_setup.Orientation.InstrumentHeight = setupcommon::parseLength(m_heightText);
    m_setup.Orientation.HeightSet = 1;
    RefreshFields();
}

void COrientateFarloSetupDlg::OnKillFocusAzimuth()
{
    DoDataExchange(true);
    m_setup.Orientation.BacksightAzimuth = parseDirection(m_azimuthText);
    m_setup.Orientation.StationSet = 1;
    RefreshFields();
}

void COrientateFarloSetupDlg::setAzimuth(double degrees)
{
    m_setup.Orientation.BacksightAzimuth = degrees;
    m_setup.Orientation.StationSet = 1;
    RefreshFields();
}

// Without a station the dialog stays open. Past that check the window is destroyed before the
// controller is changed and the measurement starts, so later messages cannot count on it as
// parent.
void COrientateFarloSetupDlg::OnOK()
{
    TraverseCtrl* ctrl = TraverseCtrl::Current();
    TraverseCtrlHost& host = traverseHost();
    if (ctrl && ctrl->GetUseAssistantOnOpen() && host.setAssistantDone)
        host.setAssistantDone();
    COrientate& edited = m_setup.Orientation;
    if (!edited.StationPoint) {
        CPrompt prompt(GetTitle(), this, 4);
        prompt.ShowMessage(CLoadStr(TextNoStation));
        return;
    }
    // The edits must be read before DestroyWindow takes them away; the azimuth is parsed below
    // from the saved text.
    DoDataExchange(true);
    m_labelFont.reset();
    DestroyWindow();
    if (!ctrl)
        return;

    // The azimuth as the field shows it, rounded to the display precision.
    const double azimuth = parseDirection(m_azimuthText);
    const Pnt stationCopy = edited.StationPoint->getPnt();
    const QString stationId = idOf(edited.StationPoint);
    // The height typed in this dialog: the orientation and the driver both
    // take it.
    const double height = edited.InstrumentHeight;
    edited.BacksightAzimuth = azimuth;
    edited.StationSet = 1;
    edited.HeightSet = 1;
    T2* t = driver();
    CSurveyUtility* u = units();
    // The driver takes metres. A height of 5 in a job in international feet is passed as 1.524,
    // while the orientation keeps 5.
    if (t)
        t->SetTargetHeight(u ? u->ConvertDistance(height, UL_Job, UL_Metre) : height, 4);

    COrientate& current = ctrl->GetCurrentOrientation();
    // Clearing first keeps anything of the former set-up, such as its backsight, from mixing with
    // the new one. The station is then set by name, not by the pointer the dialog holds.
    current.Clear();
    current.SetStationPoint(stationId);
    current.BacksightAzimuth = azimuth;
    current.StationSet = 1;
    current.InstrumentHeight = height;
    current.HeightSet = 1;

    // The station went from the job while the dialog was open: the raw file
    // keeps its coordinates.
    CgPoint* resolved = nullptr;
    // Writes the record when the name no longer resolves, or when there is no unit helper to
    // resolve it with. A station without an ID is skipped.
    if (!stationCopy.GetIdTxt().isEmpty() && !(u && u->ResolvePoint(stationCopy.GetIdTxt(), &resolved, 0)))
        if (CTDSRaw* raw = host.rawFile ? host.rawFile() : nullptr)
            raw->WriteSPRecord(stationCopy);

    if (t && t->IsLaserModel()) {
        t->SetDefaultMeasureKind(1);
        CProgressWnd* wait = t->ShowProgress(1, 0, GetTitle(), CLoadStr(kTextWait));
        Shot shot;
        int error = 0;
        const int measured = t->Measure(&shot, 0, wait, &error);
        // The wait window goes before the result is judged, so it cannot stand over an error
        // message.
        t->HideProgress();
        if (measured == 1) {
            // The other settings come from the dialog's record, but the orientation is the one
            // just put in force, so the shot is processed against that.
            StationSetup setup = m_setup;
            setup.Orientation = current;
            ctrl->RunStationSetup(TraverseCtrl::StepLaserShot, &setup, &shot);
        } else {
            // A failed or lost measurement: the orientation stands without
            // a backsight observation. A link gone leaves the driver no error
            // of its own to tell.
            if (!t->ShowLastError(error, GetTitle())) {
                CPrompt prompt(GetTitle(), nullptr, 4);
                prompt.ShowMessage(CLoadStr(kTextMeasureFailed));
            }
        }
    }
    // Reached after a good shot, a failed one, or no measurement at all on other models, so the
    // flow goes on in each case. Nothing of the dialog is used after it.
    ctrl->RunStationSetup(TraverseCtrl::StepLaserDone);
}

void COrientateFarloSetupDlg::OnCancel()
{
    TraverseCtrlHost& host = traverseHost();
    if (host.clearAssistantDone)
        host.clearAssistantDone();
    setupcommon::restoreBar();
    CXGDialog::OnCancel();
}

BOOL COrientateFarloSetupDlg::OnCommand(UINT id)
{
    switch (id) {
    case IdAzimuth0: OnAzimuth0(); return TRUE;
    case IdAzimuth180: OnAzimuth180(); return TRUE;
    case IdAzimuth270: OnAzimuth270(); return TRUE;
    case IdAzimuth90: OnAzimuth90(); return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

LRESULT COrientateFarloSetupDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Focus changes before the dialog is initialised are ignored, since the handlers would parse
    // fields not yet filled. The message still goes on to the base class afterwards.
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS && IsInitialised()) {
        switch (LOWORD(wParam)) {
        case IdStation: OnKillFocusStationId(); break;
        case IdHeight: OnKillFocusInstrumentHeight(); break;
        case IdAzimuth: OnKillFocusAzimuth(); break;
        default: break;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void COrientateFarloSetupDlg::OnPaint(CDC& dc)
{
    // Asked before the base paints, because painting may settle the base's own layout request and
    // the controls here would then not be moved.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        layout();
        m_relayout = false;
    }
}

void COrientateFarloSetupDlg::layout()
{
    // Group heading, station; group heading, azimuth, its four buttons,
    // height.
    setupcommon::FormRows rows(*this, 6);
    setupcommon::placeLabel(m_labels[0], rows.left, rows.top, rows.width, rows.row);
    rows.next();
    rows.labelled(m_labels[2], m_station);
    setupcommon::placeLabel(m_labels[1], rows.left, rows.top, rows.width, rows.row);
    rows.next();
    rows.labelled(m_labels[3], m_azimuth);
    // Four buttons share the field's width with three gaps: width 212 and gap 4 give 50 each, at
    // offsets 0, 54, 108 and 162. Division remainders stay unused at the right.
    const int buttonW = (rows.fieldW - 3 * rows.gap) / 4;
    for (int i = 0; i < 4; ++i)
        m_buttons[i].MoveWindow(rows.fieldLeft + i * (buttonW + rows.gap), rows.top, buttonW, rows.row);
    rows.next();
    rows.labelled(m_labels[4], m_height);
}
