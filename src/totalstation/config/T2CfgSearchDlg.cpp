/*
 * Two settings pages let the user edit the driver's target search and its measuring tolerances.
 * Neither page keeps a working copy. On the search page an edit takes the whole T2SearchSettings
 * from the driver, changes the part concerned and hands the whole back; UpdateControls then
 * refills the page from the driver, so what is shown is what is stored. The tolerance page writes
 * one number at a time and puts the stored number back when the text can't be used. Since an edit
 * is stored as soon as it is made, closing a page has nothing left to save.
 */
#include "totalstation/config/T2CfgSearchDlg.h"

#include <QWidget>
#include <cmath>

#include "tools/Angles.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "totalstation/T2.h"
#include "totalstation/config/T2CfgPageLayout.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/ProfileRecords.h"

namespace {

constexpr int TextUnreadable = 25548;
constexpr int TextWait = 27613;

// Without an application object the portrait template is taken.
UINT SearchTemplate()
{
    CQVBaseApp* app = DlgBaseApp();
    return (app && app->IsLandscape()) ? CT2CfgSearchDlg::TemplateLandscape : CT2CfgSearchDlg::TemplatePortrait;
}

// Without a unit converter the number appears as plain decimal degrees, not in the job's unit.
QString JobAngle(double degrees)
{
    CSurveyUtilityBase* u = T2PageUnits();
    return u ? u->FormatAngle(degrees, 0, UA_DecDeg, UA_Job, -1) : QString::number(degrees);
}

// Returns a reference so that one mapping serves both filling the fields and storing an edit. The
// index order must stay that of m_fields and of the id arrays in OnInitDialog and WindowProc; an
// index other than 0, 1 or 2 ends up at the vertical centre.
double& WindowValue(T2SearchSettings& s, int n)
{
    switch (n) {
    case 0: return s.RangeHorz;
    case 1: return s.RangeVert;
    case 2: return s.CenterHorz;
    default: return s.CenterVert;
    }
}

void LayOut(CXGDialog& page, const std::vector<T2PageRow>& rows)
{
    const CRect client = page.GetClientRect();
    LayOutT2PageRows(page, client.top + page.GetHeaderHeight() + DlgScaleY(3), rows);
}

} // namespace

// The bit serves as the question to the driver, as the list entry's data and as the stored mode.
// The rows stand in display order, which is not numeric: 4096 comes before 2048. The two flags
// decide which fields can be edited: with mode 16 both range and centre, with 32 the range alone,
// with 4 neither.
const CT2CfgSearchDlg::Mode CT2CfgSearchDlg::Modes[11] = {
    {4, 25588, false, false},   {8, 25589, false, false},   {16, 25590, true, true},   {32, 25591, true, false},
    {64, 25592, false, false},  {128, 25593, false, false}, {256, 25594, true, true},  {512, 25595, true, false},
    {1024, 25596, false, false}, {4096, 25611, false, false}, {2048, 25610, false, false},
};

CT2CfgSearchDlg::CT2CfgSearchDlg(T2& driver, CWnd* pParent) : CXGDialog(SearchTemplate(), pParent), m_t2(driver) {}

CT2CfgSearchDlg::~CT2CfgSearchDlg() = default;

BOOL CT2CfgSearchDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(2);
    SetRightButton(GetAltRightButtonText(), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
    SetHelpPage(QStringLiteral("search_settings.htm"));
    // The controls start with empty rectangles; LayoutFields gives them their places at the first
    // paint, because m_relayout starts out true.
    m_mode.Create(this, CRect(), IdMode);
    const UINT ids[4] = {IdRangeHorz, IdRangeVert, IdCenterHorz, IdCenterVert};
    for (int i = 0; i < 4; ++i)
        m_fields[i].Create(this, CRect(), ids[i]);
    m_auto.Create(this, CRect(), IdAuto);
    m_auto.SetWindowText(QStringLiteral("Search automatically"));
    const UINT labelIds[5] = {IdModeLabel, IdRangeHorzLabel, IdRangeVertLabel, IdCenterHorzLabel, IdCenterVertLabel};
    const char* labelTexts[5] = {"Mode", "Range Hz", "Range V", "Centre Hz", "Centre V"};
    for (int i = 0; i < 5; ++i)
        m_labels[i].Create(this, CRect(), labelIds[i], QString::fromLatin1(labelTexts[i]));
    CXGDialog::OnInitDialog();
    m_centre.Initialize(this, IdCentreFromAim, 0, CLoadStr(TextAim), 0, 32, 1);
    m_window.Initialize(this, IdWindowFromAims, 0, CLoadStr(TextAim), 0, 32, 1);
    m_centre.SetWindowText(CLoadStr(TextAim));
    m_window.SetWindowText(CLoadStr(TextAim));
    for (CEditEx& e : m_fields)
        e.Init(CEditEx::StyleLimit256);
    UpdateControls();
    return TRUE;
}

// Rebuilds the mode list and refills the other controls from the driver's settings. It runs after
// each edit because the mode decides what else is enabled. It stores nothing itself.
void CT2CfgSearchDlg::UpdateControls()
{
    T2SearchSettings s = m_t2.GetSearchSettings();
    m_mode.ResetContent();
    m_mode.EnableWindow(TRUE);
    for (const Mode& m : Modes)
        if (m_t2.IsSearchModeSupported(m.bit))
            m_mode.AddItem(CLoadStr(m.text), m.bit);
    if (m_mode.GetCount() == 0) {
        m_mode.AddItem(CLoadStr(TextNoMode), 0);
        m_mode.SetCurSel(0);
        m_mode.EnableWindow(FALSE);
        // Changes the local copy alone, so the profile keeps its mode. With 0 no row of Modes
        // matches below, which disables the window fields, both aim buttons and the automatic
        // search box.
        s.Mode = 0;
    } else {
        // A stored mode the model lacks selects nothing.
        m_mode.SetCurSel(FindEntryByData(m_mode, s.Mode, 1));
    }
    for (int i = 0; i < 4; ++i)
        m_fields[i].SetWindowText(JobAngle(WindowValue(s, i)));
    bool range = false, centre = false;
    for (const Mode& m : Modes)
        if (m.bit == s.Mode) {
            range = m.range;
            centre = m.centre;
        }
    for (CWnd* w : std::initializer_list<CWnd*>{&m_fields[0], &m_fields[1], &m_window})
        w->EnableWindow(range ? TRUE : FALSE);
    for (CWnd* w : std::initializer_list<CWnd*>{&m_fields[2], &m_fields[3], &m_centre})
        w->EnableWindow(centre ? TRUE : FALSE);
    m_auto.SetCheck(s.Auto ? 1 : 0);
    m_auto.EnableWindow(s.Mode != 0 ? TRUE : FALSE);
    m_relayout = true;
    Invalidate();
}

// Reads the text in the job's angle unit and stores decimal degrees. The closing UpdateControls
// formats the field anew from the driver, so an accepted entry appears in the standard form and a
// refused one gives way to the old value. Without a unit converter ok stays false and nothing is
// stored.
void CT2CfgSearchDlg::OnAngleKillFocus(int n)
{
    T2SearchSettings s = m_t2.GetSearchSettings();
    bool ok = false;
    double degrees = 0.0;
    if (CSurveyUtilityBase* u = T2PageUnits())
        degrees = u->RecallDirection(m_fields[n].GetWindowText().trimmed(), UA_Job, UA_DecDeg, 1, nullptr, 0, 0, 0,
                                     &ok);
    // Unreadable text keeps the window as it was.
    if (ok) {
        WindowValue(s, n) = degrees;
        m_t2.SetSearchSettings(s);
    }
    UpdateControls();
}

// Writes the two outputs only when the measurement returned 1 and both angles are defined;
// otherwise they keep the caller's values.
bool CT2CfgSearchDlg::Aim(double* hz, double* v)
{
    Shot shot;
    // In the window with Cancel: a silent instrument must not hold the page
    // for the whole time-out.
    CProgressWnd* wait = m_t2.ShowProgress(1, 0, CLoadStr(TextAimTitle), CLoadStr(TextWait));
    const int read = m_t2.Measure(&shot, 2, wait);
    // Taken down before the failure prompt, so that the wait window doesn't stand beside it.
    m_t2.HideProgress();
    if (read == 1 && defined(shot.GetHA()) && defined(shot.GetZA())) {
        *hz = shot.GetHA();
        *v = shot.GetZA();
        return true;
    }
    CPrompt(CLoadStr(TextAimTitle), this).ShowMessage(CLoadStr(TextAimFailed));
    return false;
}

void CT2CfgSearchDlg::OnCentreFromAim()
{
    if (CPrompt(CLoadStr(TextAimTitle), this).AskYesNo(CLoadStr(TextAskCentre)) == 1) {
        double hz = 0, v = 0;
        if (Aim(&hz, &v)) {
            T2SearchSettings s = m_t2.GetSearchSettings();
            s.CenterHorz = hz;
            s.CenterVert = v;
            m_t2.SetSearchSettings(s);
        }
    }
    UpdateControls();
}

// Each prompt and aim runs only if the one before it succeeded, so the settings are written after
// two good aims or not at all. The order of the aims matters: first 20 and second 350 give a 30
// degree window, first 350 and second 20 give the remaining 330 degrees.
void CT2CfgSearchDlg::OnWindowFromAims()
{
    double h1 = 0, v1 = 0, h2 = 0, v2 = 0;
    if (CPrompt(CLoadStr(TextAimTitle), this).AskYesNo(CLoadStr(TextAskFirstAim)) == 1 && Aim(&h1, &v1)
        && CPrompt(CLoadStr(TextAimTitle), this).AskYesNo(CLoadStr(TextAskSecondAim)) == 1 && Aim(&h2, &v2)) {
        // The window spans the rising horizontal angles from the second aim
        // to the first.
        h1 = angles::unwrapFrom(h1, h2);
        T2SearchSettings s = m_t2.GetSearchSettings();
        s.RangeHorz = h1 - h2;
        // The mean is taken from the unwrapped angle and normalised afterwards. Aims at 20 and 350
        // give h1 = 380, a range of 30 and a mean of 365, stored as 5; the mean of the raw angles
        // would be 185, on the opposite side.
        s.CenterHorz = normang((h1 + h2) / 2.0);
        // Vertical angles need no unwrapping and their order doesn't matter: 80 and 95 give a
        // range of 15 and a centre of 87.5.
        s.RangeVert = std::fabs(v2 - v1);
        s.CenterVert = (v1 + v2) / 2.0;
        m_t2.SetSearchSettings(s);
    }
    UpdateControls();
}

LRESULT CT2CfgSearchDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        if (id == IdMode && code == CBN_SELCHANGE) {
            T2SearchSettings s = m_t2.GetSearchSettings();
            // The list is disabled when it holds nothing but the "no mode" entry, whose data 0
            // must not replace the stored mode.
            if (m_mode.GetCurSel() >= 0 && m_mode.IsWindowEnabled()) {
                s.Mode = m_mode.GetSelData();
                m_t2.SetSearchSettings(s);
            }
            UpdateControls();
            return 0;
        }
        if (code == EN_KILLFOCUS) {
            const UINT ids[4] = {IdRangeHorz, IdRangeVert, IdCenterHorz, IdCenterVert};
            for (int i = 0; i < 4; ++i)
                if (id == ids[i]) {
                    OnAngleKillFocus(i);
                    return 0;
                }
        }
        if (code == BN_CLICKED || code == 0) {
            if (id == IdAuto) {
                T2SearchSettings s = m_t2.GetSearchSettings();
                s.Auto = m_auto.GetCheck() ? 1 : 0;
                m_t2.SetSearchSettings(s);
                UpdateControls();
                return 0;
            }
            if (id == IdCentreFromAim) {
                OnCentreFromAim();
                return 0;
            }
            if (id == IdWindowFromAims) {
                OnWindowFromAims();
                return 0;
            }
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CT2CfgSearchDlg::OnPaint(CDC& dc)
{
    // Asked before the base class paints, since the answer could be different afterwards and the
    // fields are placed last.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        LayoutFields();
        m_relayout = false;
    }
}

// One aim button serves a pair of values, so it stands only in the horizontal row of its pair. The
// automatic search box has no label.
void CT2CfgSearchDlg::LayoutFields()
{
    const int w = DlgScaleX(40);
    LayOut(*this, {{&m_labels[0], &m_mode},
                   {&m_labels[1], &m_fields[0], &m_window, w},
                   {&m_labels[2], &m_fields[1]},
                   {&m_labels[3], &m_fields[2], &m_centre, w},
                   {&m_labels[4], &m_fields[3]},
                   {nullptr, &m_auto}});
}

// ---- tolerance page ------------------------------------------------------

CT2CfgToleranceDlg::CT2CfgToleranceDlg(T2& driver, CWnd* pParent) : CXGDialog(TemplateId, pParent), m_t2(driver) {}

CT2CfgToleranceDlg::~CT2CfgToleranceDlg() = default;

// Fields 0 and 1 show the driver's tolerances 4 and 5 with one decimal; field 2 shows tolerance 6,
// held in metres, in the job's length unit.
QString CT2CfgToleranceDlg::Shown(int n) const
{
    if (n < 2)
        return QString::asprintf("%.1f", m_t2.GetEdmTolerance(4 + n));
    CSurveyUtilityBase* u = T2PageUnits();
    const double metres = m_t2.GetEdmTolerance(6);
    return u ? u->FormatLength(metres, 0, UL_Metre, UL_Job, -1) : QString::number(metres);
}

BOOL CT2CfgToleranceDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(2);
    SetRightButton(GetAltRightButtonText(), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
    SetHelpPage(QStringLiteral("measurement_tolerance.htm"));
    const UINT ids[3] = {IdHorz, IdVert, IdDistance};
    const UINT labelIds[3] = {IdHorzLabel, IdVertLabel, IdDistanceLabel};
    const char* labelTexts[3] = {"Hz angle (\")", "V angle (\")", "Distance"};
    for (int i = 0; i < 3; ++i) {
        m_fields[i].Create(this, CRect(), ids[i]);
        m_labels[i].Create(this, CRect(), labelIds[i], QString::fromUtf8(labelTexts[i]));
    }
    CXGDialog::OnInitDialog();
    for (int i = 0; i < 3; ++i) {
        m_fields[i].Init(CEditEx::StyleLimit256);
        m_fields[i].SetWindowText(Shown(i));
    }
    return TRUE;
}

void CT2CfgToleranceDlg::OnKillFocus(int n)
{
    const QString text = m_fields[n].GetWindowText().trimmed();
    CSurveyUtilityBase* u = T2PageUnits();
    bool ok = false;
    double value = 0.0;
    if (n < 2) {
        value = u ? u->ParseNumber(text, &ok) : text.toDouble(&ok);
        // Empty text is put back below without a message.
        if (!ok && !text.isEmpty())
            CPrompt(GetTitle(), this).ShowMessage(CLoadStr(TextUnreadable));
    } else if (u) {
        value = u->RecallDistance(text, UL_Job, UL_Metre, 1, nullptr, 0, 0, &ok);
    }
    // A tolerance of 0 would turn every later observation away: unreadable
    // text keeps the stored one, and the field shows it again.
    if (!ok || !std::isfinite(value)) {
        m_fields[n].SetWindowText(Shown(n));
        return;
    }
    // Adding 4 turns the field index into the driver's index, the same mapping as in Shown: field
    // 2 stores tolerance 6.
    m_t2.SetEdmTolerance(value, 4 + n);
}

LRESULT CT2CfgToleranceDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS) {
        const UINT ids[3] = {IdHorz, IdVert, IdDistance};
        for (int i = 0; i < 3; ++i)
            if (LOWORD(wParam) == ids[i]) {
                OnKillFocus(i);
                return 0;
            }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

// No relayout flag is needed here, as this page's controls don't change after they are created.
void CT2CfgToleranceDlg::OnPaint(CDC& dc)
{
    const bool layout = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (layout)
        LayOut(*this, {{&m_labels[0], &m_fields[0]}, {&m_labels[1], &m_fields[1]}, {&m_labels[2], &m_fields[2]}});
}
