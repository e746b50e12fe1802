/*
 * Lets the user pick a predefined coordinate system from a group list and a system list that
 * depends on it, with the description of the choice below. The chosen group and key live in
 * m_groupText and m_key; the handlers change these and then call Refresh, which rebuilds both
 * lists from them and reads the key back. DoModal needs usable dictionaries before it shows the
 * window, as the lists are filled from them. Some groups bring up a datum warning first.
 */
#include "coordsys/dialogs/GeoPredefDlg.h"

#include "coordsys/GeoCoordSys.h"
#include "coordsys/dialogs/CoordSysDlgServices.h"
#include "gnss/core/CGPSPosition.h"
#include "platform/mfc/WaitCursor.h"
#include "platform/csmap/CsMap.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

#include <QLabel>

namespace {

// Without an application object the upright template is used.
UINT templateFor()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app && app->IsLandscape() ? CGeoPredefDlg::TemplateIdLandscape : CGeoPredefDlg::TemplateId;
}

// A negative index or a failed lookup gives an empty name, which matches none of the groups that
// carry a warning.
QString groupName(int index)
{
    char name[48] = {0};
    char description[64] = {0};
    if (index < 0 || CS_csGrpEnum(index, name, sizeof name, description, sizeof description) != 1)
        return QString();
    return QString::fromLatin1(name);
}

} // namespace

CGeoPredefDlg::CGeoPredefDlg(CWnd* pParent) : CXGDialog(templateFor(), pParent) {}

CGeoPredefDlg::~CGeoPredefDlg() = default;

// Only the pointer is kept, so the caller's list must outlive the dialog's use of it; Refresh
// hands it on at each fill.
int CGeoPredefDlg::SetExcludedSystems(const QStringList* keys)
{
    m_excluded = keys;
    return 1;
}

int CGeoPredefDlg::DoModal()
{
    // Unusable dictionaries end the run as cancelled before anything shows;
    // the opening routine has reported why.
    const QString title = CLoadStr(TextTitle);
    const CoordSysDlgServices& s = coordSysDlgServices();
    const int usable = s.openDictionaries ? s.openDictionaries(title) : CGPSPosition().OpenDictionaries(title);
    if (usable != 1)
        return IDCANCEL;
    return CXGDialog::DoModal();
}

BOOL CGeoPredefDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(1);
    // As in a template: the height covers the box and its dropped list.
    const CRect withList(0, 0, DlgScaleX(200), DlgScaleY(24) + DlgScaleY(180));
    m_groups.Create(this, withList, IdGroups);
    m_systems.Create(this, withList, IdSystems);
    m_descriptionLabel.Create(this, CRect(), IdDescription, QString());
    if (auto* label = qobject_cast<QLabel*>(m_descriptionLabel.GetWidget())) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    CXGDialog::OnInitDialog();

    const CoordSysDlgServices& s = coordSysDlgServices();
    // The job's own system is preselected, and the program default only when the job has none.
    // Both may be empty, and the dialog then opens without a system chosen.
    m_key = s.jobCoordSysName ? s.jobCoordSysName() : QString();
    if (m_key.isEmpty() && s.defaultCoordSysName)
        m_key = s.defaultCoordSysName();
    {
        CWaitCursor wait;
        // The group has to be known before Refresh, which selects by m_groupText.
        CGPSPosition::GetSystemGroup(m_key, &m_groupText, 0);
        Refresh();
    }
    m_groups.SetFocus();
    // FALSE keeps the focus just set on the group list.
    return FALSE;
}

// Rebuilds everything shown from m_groupText and m_key. The groups come first, because the
// selected group's data decides which systems are listed.
void CGeoPredefDlg::Refresh()
{
    CGPSPosition::FillGroupCombo(&m_groups, m_groupText, 1);
    // A key the library cannot locate leaves no group chosen, and so no
    // systems, until the user picks a group.
    if (m_groupText.isEmpty())
        m_groups.SetCurSel(-1);
    if (m_groups.GetCurSel() >= 0) {
        CGPSPosition::FillSystemCombo(&m_systems, m_groups.GetSelData(), m_key, m_excluded);
        // With no key to look for, no system may appear chosen, or the line below would take it as
        // the user's choice.
        if (m_key.isEmpty())
            m_systems.SetCurSel(-1);
    } else {
        m_systems.ResetContent();
    }
    // The key is read back from the list, so key, selection and description agree; with nothing
    // selected it becomes empty.
    m_key = m_systems.GetCurSel() >= 0 ? m_systems.GetSelText() : QString();
    m_description.clear();
    if (!m_key.isEmpty()) {
        CGeoCoordSys system;
        if (system.SetKeyName(m_key) && system.Exists())
            m_description = system.GetDescriptionText();
    }
    DataExchange();
}

void CGeoPredefDlg::DataExchange()
{
    m_descriptionLabel.SetWindowText(m_description);
}

// Shows the datum warning where the group calls for one, then refills the lists for the new group.
// With nothing selected the group is -1 and no warning appears.
void CGeoPredefDlg::OnGroupChanged()
{
    const int group = m_groups.GetCurSel() >= 0 ? m_groups.GetSelData() : -1;
    const CoordSysDlgServices& s = coordSysDlgServices();
    // The program's setting decides when it is supplied; otherwise the dialog's own flag does.
    const int warn = s.datumWarning ? s.datumWarning() : m_datumWarning;
    if (warn == 1) {
        const QString name = groupName(group);
        int first = 0;
        if (name == QLatin1String("CANADA_GNSS"))
            first = TextWarningCanada;
        else if (name == QLatin1String("HARN_GNSS") || name == QLatin1String("NAD83_GNSS")
                 || name == QLatin1String("UTMHARN_GNSS") || name == QLatin1String("UTMNAD83_GNSS"))
            first = TextWarningNad83;
        if (first != 0) {
            CPrompt prompt(CLoadStr(TextWarningCaption), this);
            // The warning's own check box switches it off.
            prompt.ShowMessage(CLoadStr(first) + QStringLiteral("\r\n\r\n") + CLoadStr(TextWarningCommon),
                               CLoadStr(TextDoNotShowAgain), QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
            if (prompt.GetCheck() == 1) {
                // Both are changed, so the choice also holds within this dialog when there is no
                // program setting to store it.
                m_datumWarning = 0;
                if (s.setDatumWarning)
                    s.setDatumWarning(0);
            }
        }
    }
    // This must precede Refresh, which would otherwise select the former group again.
    CGPSPosition::GetGroupDescription(group, m_groupText);
    CWaitCursor wait;
    Refresh();
    if (m_systems.GetCurSel() >= 0) {
        // Refresh left the list's text in m_key; here the key is looked up by group and system
        // index instead.
        CGPSPosition::GetSystemByGroupIndex(group, m_systems.GetSelData(), m_key);
    }
}

// Takes the selected text as the key before Refresh, which searches for m_key while refilling and
// then updates the description.
void CGeoPredefDlg::OnSystemChanged()
{
    m_key = m_systems.GetCurSel() >= 0 ? m_systems.GetSelText() : QString();
    Refresh();
}

// Only selection changes of the two lists are handled here; other messages, and other
// notifications of these lists, go to the base class.
LRESULT CGeoPredefDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
        if (LOWORD(wParam) == IdGroups) {
            OnGroupChanged();
            return 0;
        }
        if (LOWORD(wParam) == IdSystems) {
            OnSystemChanged();
            return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CGeoPredefDlg::OnPaint(CDC& dc)
{
    // Asked before the base class paints, so that the answer describes the state in which this
    // paint began.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (!base && !m_layoutPending)
        return;
    m_layoutPending = false;
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(6);
    const int width = client.Width() - 2 * gap;
    int y = client.top + GetHeaderHeight() + gap;
    m_groups.SetWindowPos(client.left + gap, y, width, 0);
    // Each control starts below the actual bottom edge of the one above, since the lists are
    // placed with a height of 0 and their real height is only known afterwards.
    y = m_groups.GetWindowRect().bottom + gap;
    m_systems.SetWindowPos(client.left + gap, y, width, 0);
    y = m_systems.GetWindowRect().bottom + gap;
    const int line = DlgScaleY(24);
    const int bottom = client.bottom - GetButtonBarHeight() - gap;
    // The description takes the space left above the buttons, but at least one line: with 10 left
    // and a line of 24 it gets 24, and a negative rest cannot reach MoveWindow.
    m_descriptionLabel.MoveWindow(client.left + gap, y, width, qMax(line, bottom - y));
}
