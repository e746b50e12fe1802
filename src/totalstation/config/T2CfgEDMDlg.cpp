/*
 * Shows and edits the distance-measurement values of the driver it is given, keeping no copy of
 * its own. WindowProc turns selection changes, clicks and focus losses into writes to the driver,
 * so nothing is left to save on closing. Except after a guide-light choice, UpdateControls then
 * reads everything back, so a refused entry gives way to the value in force. The controls are
 * created without positions; UpdateControls asks for a layout and the next OnPaint places them.
 */
#include "totalstation/config/T2CfgEDMDlg.h"

#include <QWidget>

#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "totalstation/T2.h"
#include "totalstation/config/T2CfgPageLayout.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

UINT EdmTemplate()
{
    CQVBaseApp* app = DlgBaseApp();
    return (app && app->IsLandscape()) ? CT2CfgEDMDlg::TemplateLandscape : CT2CfgEDMDlg::TemplatePortrait;
}

// Without a units object the plain metre value is shown, and a negative number of decimals, such
// as the -1 used for the deviation, is raised to 0.
QString JobLength(double metres, int decimals)
{
    CSurveyUtilityBase* u = T2PageUnits();
    return u ? u->FormatLength(metres, 0, UL_Metre, UL_Job, decimals) : QString::number(metres, 'f', qMax(decimals, 0));
}

} // namespace

CT2CfgEDMDlg::CT2CfgEDMDlg(T2& driver, CWnd* pParent) : CXGDialog(EdmTemplate(), pParent), m_t2(driver) {}

CT2CfgEDMDlg::~CT2CfgEDMDlg() = default;

BOOL CT2CfgEDMDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(2);
    SetRightButton(GetAltRightButtonText(), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
    SetHelpPage(QStringLiteral("edm_settings.htm"));
    m_guideLight.Create(this, CRect(), IdGuideLight);
    m_timeout.Create(this, CRect(), IdTimeout);
    m_modelTimeout.Create(this, CRect(), IdModelTimeout);
    m_modelTimeout.SetWindowText(QStringLiteral("Instrument time-out"));
    m_minimum.Create(this, CRect(), IdMinimum);
    m_maximum.Create(this, CRect(), IdMaximum);
    m_stdDev.Create(this, CRect(), IdStdDev);
    // The order is fixed: UpdateControls and LayoutFields reach these labels by index, for example
    // 4 for the deviation caption.
    const UINT labelIds[6] = {IdGuideLightLabel, IdTimeoutLabel, IdMinimumLabel,
                              IdMaximumLabel,    IdStdDevLabel,  IdStdDevUnitLabel};
    const char* labelTexts[6] = {"Guide light", "Time-out (s)", "Minimum distance",
                                 "Maximum distance", "Std. deviation", ""};
    for (int i = 0; i < 6; ++i)
        m_labels[i].Create(this, CRect(), labelIds[i], QString::fromLatin1(labelTexts[i]));
    CXGDialog::OnInitDialog();
    for (CEditEx* e : {&m_timeout, &m_minimum, &m_maximum, &m_stdDev})
        e->Init(CEditEx::StyleLimit256);
    UpdateControls();
    return TRUE;
}

void CT2CfgEDMDlg::UpdateControls()
{
    // 1. guide light: probing each level leaves the profile's level one the
    // model offers (the highest when its own is not)
    const bool light = m_t2.HasGuideLight() != 0;
    m_guideLight.ShowWindow(light ? SW_SHOW : SW_HIDE);
    m_labels[0].ShowWindow(light ? SW_SHOW : SW_HIDE);
    if (light) {
        // Trying a level also sets it, so the profile's level is remembered here and set again
        // after the loop. Only levels the driver accepts with 1 enter the list.
        const int kept = m_t2.GetGuideLightLevel();
        m_guideLight.ResetContent();
        for (int level = 1; level <= 3; ++level)
            if (m_t2.SetGuideLightLevel(level) == 1)
                m_guideLight.AddItem(CLoadStr(TextLevel[level - 1]), level);
        m_t2.SetGuideLightLevel(kept);
        m_guideLight.SelectByData(m_t2.GetGuideLightLevel(), 1);
    }

    // 2. time-out
    const int timeout = m_t2.GetEdmTimeout();
    // A negative time-out means that the instrument model's own applies: the field then shows that
    // value but is disabled, and the box is ticked.
    if (timeout < 0) {
        m_timeout.EnableWindow(FALSE);
        m_timeout.SetWindowText(QString::asprintf("%d", m_t2.GetDistanceTimeout()));
        m_modelTimeout.SetCheck(1);
    } else {
        m_timeout.EnableWindow(TRUE);
        m_timeout.SetWindowText(QString::asprintf("%d", timeout));
        m_modelTimeout.SetCheck(0);
    }

    // 3.-4. distances in the job's unit
    m_minimum.SetWindowText(JobLength(m_t2.GetEdmTolerance(1), 0));
    m_maximum.SetWindowText(JobLength(m_t2.GetEdmTolerance(2), 0));
    const bool stdDev = m_t2.GetModelCode() == StdDevModel;
    if (stdDev)
        m_stdDev.SetWindowText(JobLength(m_t2.GetEdmTolerance(3), -1));
    // The caption carries the unit; the template's second caption stays empty.
    m_labels[5].ShowWindow(SW_HIDE);
    for (CWnd* w : std::initializer_list<CWnd*>{&m_stdDev, &m_labels[4]}) {
        w->ShowWindow(stdDev ? SW_SHOW : SW_HIDE);
        w->EnableWindow(stdDev ? TRUE : FALSE);
    }
    m_relayout = true;
    Invalidate();
}

// The kind is the driver's number for the value: 1 minimum, 2 maximum, 3 deviation. A readable
// entry is converted from the job's unit to metres and stored; stored or not, the closing
// UpdateControls shows what the driver holds.
void CT2CfgEDMDlg::OnDistanceKillFocus(CEditEx& edit, int kind)
{
    const QString text = edit.GetWindowText().trimmed();
    CSurveyUtilityBase* u = T2PageUnits();
    bool ok = false;
    double metres = 0.0;
    if (u)
        metres = u->RecallDistance(text, UL_Job, UL_Metre, 1, nullptr, 0, 0, &ok);
    // An emptied minimum or deviation means none; any other unreadable text
    // keeps the stored value, as 0 would turn every later distance away.
    if (!ok && text.isEmpty() && kind != 2) {
        metres = 0.0;
        ok = true;
    }
    // A minimum above the maximum would turn every distance away; the
    // crossing entry is refused and both limits keep what they hold.
    const bool crossed = ok && ((kind == 1 && metres > m_t2.GetEdmTolerance(2))
                                || (kind == 2 && metres < m_t2.GetEdmTolerance(1)));
    // Equal limits pass, as both comparisons are strict: with a maximum of 500 m a minimum of 500
    // m is stored and 501 m refused. The deviation is not compared with either limit.
    if (crossed) {
        CPrompt(GetTitle(), this, 4)
            .ShowMessage(QStringLiteral("The minimum distance cannot be greater than the maximum distance."));
        ok = false;
    }
    if (ok)
        m_t2.SetEdmTolerance(metres, kind);
    UpdateControls();
}

LRESULT CT2CfgEDMDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        if (id == IdGuideLight && code == CBN_SELCHANGE) {
            if (m_guideLight.GetCurSel() >= 0)
                m_t2.SetGuideLightLevel(m_guideLight.GetSelData());
            return 0;
        }
        if (id == IdModelTimeout && (code == BN_CLICKED || code == 0)) {
            // Ticking the box stores -1. Clearing it starts from the model's own time-out, so the
            // field opens with the number it was already showing.
            m_t2.SetEdmTimeout(m_modelTimeout.GetCheck() ? -1 : m_t2.GetDistanceTimeout());
            UpdateControls();
            return 0;
        }
        if (code == EN_KILLFOCUS) {
            switch (id) {
            case IdTimeout:
                // While the model's time-out is in force the disabled field only displays it;
                // storing it here would turn it into a value of the profile's own.
                if (m_timeout.IsWindowEnabled()) {
                    m_t2.SetEdmTimeout(m_timeout.GetWindowText().trimmed().toInt());
                    UpdateControls();
                }
                return 0;
            case IdMinimum: OnDistanceKillFocus(m_minimum, 1); return 0;
            case IdMaximum: OnDistanceKillFocus(m_maximum, 2); return 0;
            case IdStdDev: OnDistanceKillFocus(m_stdDev, 3); return 0;
            default: break;
            }
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CT2CfgEDMDlg::OnPaint(CDC& dc)
{
    // Read before the base class paints, so that its handling of the flag cannot hide the need to
    // place the fields.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        LayoutFields();
        m_relayout = false;
    }
}

void CT2CfgEDMDlg::LayoutFields()
{
    const CRect client = GetClientRect();
    const int vgap = DlgScaleY(3);
    int y = client.top + GetHeaderHeight() + vgap;
    y = LayOutT2PageRows(*this, y, {{&m_labels[0], &m_guideLight}, {&m_labels[1], &m_timeout}});
    // The y returned by one call is where the next rows start; the tick box carries its own text,
    // hence the null in place of a label.
    y = LayOutT2PageRows(*this, y, {{nullptr, &m_modelTimeout}});
    LayOutT2PageRows(*this, y,
                     {{&m_labels[2], &m_minimum}, {&m_labels[3], &m_maximum}, {&m_labels[4], &m_stdDev}});
}
