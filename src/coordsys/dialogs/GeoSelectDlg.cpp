/*
 * Lets the user pick a coordinate system and a vertical reference, then carries the choice into
 * the program and the job. Setup fills the members, DoModal opens the dictionaries before the
 * dialog appears, and changes of the system run through Refresh, which rebuilds the boxes and the
 * description from m_list and m_key. Pressing OK only closes the dialog with the choice held in
 * members; the job's settings change when ApplySelection is called. Along the way m_changed
 * records whether the parameter notes are due, and m_removed which names may have to be deleted.
 */
#include "coordsys/dialogs/GeoSelectDlg.h"

#include "coordsys/GeoCoordSys.h"
#include "coordsys/GeocsField.h"
#include "coordsys/Transform.h"
#include "coordsys/TransformRawValues.h"
#include "coordsys/UserSystemsBackup.h"
#include "coordsys/dialogs/CoordSysDlgServices.h"
#include "coordsys/dialogs/GeocsDetailsDlg.h"
#include "coordsys/dialogs/GeocsListDlg.h"
#include "gnss/core/CGPSPosition.h"
#include "platform/mfc/WaitCursor.h"
#include "job/TDSRaw.h"
#include "platform/csmap/CsMap.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

#include <QLabel>

namespace {

const QString kRtcmEntry = QStringLiteral("RTCM: Transformation");

// Evaluated while the constructor hands the template to the base class, so the orientation at that
// moment counts. Without an application object the upright template is taken.
UINT templateFor()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app && app->IsLandscape() ? CGeoSelectDlg::TemplateIdLandscape : CGeoSelectDlg::TemplateId;
}

// Case is ignored, so two spellings of one name count as the same system. The deletions in
// ApplySelection rely on this: a name still on the list in another spelling must not be deleted.
bool holdsName(const QStringList& names, const QString& name)
{
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The job's raw file, or null while no job has one.
CTDSRaw* jobRawFile()
{
    const CoordSysDlgServices& s = coordSysDlgServices();
    CTDSRaw* raw = s.rawFile ? s.rawFile() : nullptr;
    // A raw file object with an empty path counts as no file, so callers need only the null check.
    return raw && !raw->GetPath().isEmpty() ? raw : nullptr;
}

// One note line: label=value items of a parameter list, comma separated.
QString parameterLine(const QList<int>& ids, const QStringList& labels, const QList<double>& values,
                      const QList<int>& kinds)
{
    QStringList items;
    // The ids set the number of items. Where a companion list is shorter, the label becomes empty,
    // the kind becomes -1, and no value is set.
    for (qsizetype i = 0; i < ids.size(); ++i) {
        CGeocsField field;
        field.Init(ids[i], i < labels.size() ? labels[i] : QString(), i < kinds.size() ? kinds[i] : -1);
        if (i < values.size())
            field.SetValue(values[i]);
        items << field.GetLabel() + QLatin1Char('=') + field.FormatValue();
    }
    return items.join(QLatin1Char(','));
}

} // namespace

// The two buttons exist as objects from here on but get their windows only in OnInitDialog, which
// is why Refresh asks IsCreated before enabling one.
CGeoSelectDlg::CGeoSelectDlg(CWnd* pParent)
    : CXGDialog(templateFor(), pParent), m_details(std::make_unique<CBtn>()), m_editList(std::make_unique<CBtn>())
{
}

CGeoSelectDlg::~CGeoSelectDlg() = default;

void CGeoSelectDlg::Setup(int mode, const QString& message, const QStringList* list, const QString& key,
                          int verticalMode, const QString& verticalModel)
{
    const CoordSysDlgServices& s = coordSysDlgServices();
    m_mode = mode;
    m_message = message;
    // Only a null list falls back to the program's list; an empty list that is passed in stays
    // empty. Either way the dialog works on its own copy.
    m_list = list ? *list : (s.coordSysList ? s.coordSysList() : QStringList());
    // The match is exact, case included, and only the last occurrence is taken out.
    const qsizetype rtcm = m_list.lastIndexOf(kRtcmEntry);
    if (rtcm >= 0)
        m_list.removeAt(rtcm);
    m_key = key;
    m_verticalMode = verticalMode;
    m_verticalModel = verticalModel;
}

int CGeoSelectDlg::DoModal()
{
    const QString title = CLoadStr(TextTitle);
    // The message comes before the dictionaries are opened, so in forced mode it appears even when
    // the dialog itself then does not.
    if (m_mode == ModeForced)
        CPrompt(title, this).ShowMessage(m_message, QString(), QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    // Unusable dictionaries end the run as cancelled with nothing changed;
    // the opening routine has said why.
    const CoordSysDlgServices& s = coordSysDlgServices();
    const int usable = s.openDictionaries ? s.openDictionaries(title) : CGPSPosition().OpenDictionaries(title);
    if (usable != 1)
        return IDCANCEL;
    return CXGDialog::DoModal();
}

BOOL CGeoSelectDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetHelpPage(QStringLiteral("Coordinate_System.htm"));
    if (m_mode == ModeForced) {
        SetButtonLayout(1);
        // In forced mode the right button carries the default's label, and OnCancel runs the same
        // OnSetDefault that the middle button runs in normal mode.
        SetRightButton(CLoadStr(TextSetDefault), 0, 0);
    } else {
        SetButtonLayout(3);
        SetMiddleButton(CLoadStr(TextSetDefault), -1, -1);
    }
    // As in a template: the height covers the box and its dropped list.
    const CRect withList(0, 0, DlgScaleX(200), DlgScaleY(24) + DlgScaleY(180));
    m_systems.Create(this, withList, IdSystems);
    m_vertical.Create(this, withList, IdVertical);
    m_descriptionLabel.Create(this, CRect(), IdDescription, QString());
    if (auto* label = qobject_cast<QLabel*>(m_descriptionLabel.GetWidget())) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    CXGDialog::OnInitDialog();
    m_details->Initialize(this, IdDetails, 0, QString(), 0, 32, 1);
    m_details->SetWindowText(QStringLiteral("Details"));
    m_editList->Initialize(this, IdEditList, 0, QString(), 0, 32, 1);
    m_editList->SetWindowText(QStringLiteral("Edit List"));

    // Without a key the program's defaults are taken as a whole: the vertical values given to
    // Setup are replaced too, so that a default system is not paired with another system's geoid.
    if (m_key.isEmpty()) {
        const CoordSysDlgServices& s = coordSysDlgServices();
        m_key = s.defaultCoordSysName ? s.defaultCoordSysName() : QString();
        m_verticalMode = s.defaultVerticalMode ? s.defaultVerticalMode() : 0;
        m_verticalModel = s.defaultVerticalModel ? s.defaultVerticalModel() : QString();
    }
    {
        CWaitCursor wait;
        Refresh();
    }
    m_layoutPending = true;
    m_systems.SetFocus();
    // By the dialog convention FALSE says that the focus has been set here, so the framework
    // leaves it on the system box.
    return FALSE;
}

// Brings the controls in line with m_list and m_key, and may itself correct m_key and the vertical
// members to what the boxes can show.
void CGeoSelectDlg::Refresh()
{
    m_systems.ResetContent();
    int exact = -1, other = -1;
    for (int i = 0; i < m_list.size(); ++i) {
        m_systems.AddItem(m_list[i], i);
        // An exact match wins over one that differs only in case. With the key "utm32" and the
        // list "UTM32", "utm32", other becomes 0 and exact becomes 1, so the second entry is
        // selected; with "UTM32" alone, entry 0 is.
        if (exact < 0 && m_list[i] == m_key)
            exact = i;
        if (other < 0 && m_list[i].compare(m_key, Qt::CaseInsensitive) == 0)
            other = i;
    }
    // An empty key selects nothing. A match found by ignoring case also changes m_key below to the
    // spelling of the list.
    m_systems.SetCurSel(m_key.isEmpty() ? -1 : (exact >= 0 ? exact : other));
    // What the box shows is the key: one not in the list becomes empty.
    m_key = m_systems.GetCurSel() >= 0 ? m_systems.GetSelText() : QString();
    if (m_details->IsCreated())
        m_details->EnableWindow(m_systems.GetCurSel() >= 0 ? TRUE : FALSE);
    m_description.clear();
    if (!m_key.isEmpty()) {
        // A listed name that the dictionaries do not hold stays selected and just has an empty
        // description.
        CGeoCoordSys system;
        if (system.SetKeyName(m_key) && system.Exists())
            m_description = system.GetDescriptionText();
    }
    DataExchange();
    // The system's name goes into this call, so the vertical box is refilled whenever the system
    // may have changed.
    CGPSPosition::FillGeoidChoices(&m_vertical, m_verticalMode, m_verticalModel, m_key, 0);
    // If the current vertical choice is not among the entries, the first one replaces it. The
    // direct call makes the members follow the box and sets m_changed if they differ.
    if (m_vertical.GetCurSel() < 0) {
        m_vertical.SetCurSel(0);
        OnVerticalChanged();
    }
}

void CGeoSelectDlg::DataExchange()
{
    m_descriptionLabel.SetWindowText(m_description);
}

void CGeoSelectDlg::OnSystemChanged()
{
    const QString old = m_key;
    m_key = m_systems.GetCurSel() >= 0 ? m_systems.GetSelText() : QString();
    // Picking the same entry again does not count as a change, although the controls are still
    // rebuilt.
    if (m_key != old)
        m_changed = 1;
    Refresh();
}

void CGeoSelectDlg::OnVerticalChanged()
{
    const int oldMode = m_verticalMode;
    const QString oldModel = m_verticalModel;
    // No selection counts as mode 0. Mode 3 alone carries a model name; the other modes clear it,
    // so going from mode 3 to mode 0 leaves no old name behind.
    m_verticalMode = m_vertical.GetCurSel() >= 0 ? m_vertical.GetSelData() : 0;
    m_verticalModel = m_verticalMode == 3 ? m_vertical.GetSelText() : QString();
    if (m_verticalMode != oldMode || m_verticalModel != oldModel)
        m_changed = 1;
}

void CGeoSelectDlg::OnSetDefault()
{
    // Works on the program's defaults only: the job stays as it is and the dialog stays open.
    const CoordSysDlgServices& s = coordSysDlgServices();
    if (s.setDefaultCoordSysName)
        s.setDefaultCoordSysName(m_key);
    if (s.setDefaultVerticalDatum)
        s.setDefaultVerticalDatum(m_verticalMode, m_verticalModel);
    if (s.saveSettings)
        s.saveSettings();
    CPrompt(CLoadStr(TextTitle), this)
        .ShowMessage(CLoadStr(TextDefaultStored), QString(), QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
}

void CGeoSelectDlg::OnDetails()
{
    if (m_key.isEmpty())
        return;
    CGeoCoordSys system;
    system.SetKeyName(m_key);
    CGeocsDetailsDlg details(this);
    // With both views at 1 the details dialog is read-only, even for a user-defined system: its
    // IsEditable needs view A or view B to be 0.
    details.Setup(&system, 1, 1);
    details.DoModal();
    // The destructor of the details dialog does not free this object, so the caller must. Deleting
    // null does nothing.
    delete details.GetNewSystem();
}

void CGeoSelectDlg::OnEditList()
{
    CGeocsListDlg list(this);
    list.Setup(m_list, m_key);
    if (list.DoModal() != IDOK)
        return;
    // Either kind of stored definition makes ApplySelection rewrite the backup, even when nothing
    // was removed.
    if (list.IsNewSystemStored() == 1 || list.IsDefinitionStored() == 1)
        m_newSystemStored = 1;
    // A stored definition changes what the parameter notes say.
    if (list.IsDefinitionStored() == 1)
        m_changed = 1;
    QString key;
    list.GetResult(m_list, m_removed, key);
    // A system put back on the list after an earlier removal stays.
    for (qsizetype i = m_removed.size() - 1; i >= 0; --i)
        if (holdsName(m_list, m_removed[i]))
            m_removed.removeAt(i);
    if (key != m_key)
        m_changed = 1;
    m_key = key;
    Refresh();
}

void CGeoSelectDlg::OnOK()
{
    // Refresh empties m_key when the name is not on the list, so this also stops a preset name
    // that the box could not show.
    if (m_key.isEmpty()) {
        CPrompt(CLoadStr(TextNoKeyTitle), this)
            .ShowMessage(CLoadStr(TextNoKey), QString(), QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
        return;
    }
    CXGDialog::OnOK();
}

void CGeoSelectDlg::OnCancel()
{
    // A forced choice cannot be left: cancelling stores the default instead.
    if (m_mode == ModeForced) {
        // The dialog stays open after this, so a forced run ends through OnOK, which insists on a
        // key.
        OnSetDefault();
        return;
    }
    CXGDialog::OnCancel();
}

BOOL CGeoSelectDlg::OnCommand(UINT id)
{
    switch (id) {
    case XGDlg::IdMiddle:
        OnSetDefault();
        return TRUE;
    case IdDetails:
        OnDetails();
        return TRUE;
    case IdEditList:
        OnEditList();
        return TRUE;
    default:
        return CXGDialog::OnCommand(id);
    }
}

LRESULT CGeoSelectDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // For a control's WM_COMMAND the high word holds the notification code and the low word the
    // control's id. The two changes handled here do not reach the base class.
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
        if (LOWORD(wParam) == IdSystems) {
            OnSystemChanged();
            return 0;
        }
        if (LOWORD(wParam) == IdVertical) {
            OnVerticalChanged();
            return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

int CGeoSelectDlg::GetResult(QStringList* list, QString* key, int* verticalMode, QString* verticalModel) const
{
    if (!list || !key || !verticalMode || !verticalModel)
        return 0;
    *list = m_list;
    *key = m_key;
    *verticalMode = m_verticalMode;
    *verticalModel = m_verticalModel;
    return 1;
}

// The steps run in a fixed order and a failed one does not stop the rest: it adds a line to
// problems, and the lines are shown together at the end.
int CGeoSelectDlg::ApplySelection()
{
    const CoordSysDlgServices& s = coordSysDlgServices();
    QStringList problems;
    // A local transformation was solved on the old grid: on another one its
    // parameters mean nothing, so the user decides whether it stays.
    CTransform* transformation = s.transform ? s.transform() : nullptr;
    // Must be read before setCoordSysKey below replaces the job's system. An empty name means
    // there was no old grid, so no question is asked.
    const QString before = s.jobCoordSysName ? s.jobCoordSysName() : QString();
    if (transformation && transformation->IsActive() && !before.isEmpty()
        && before.compare(m_key, Qt::CaseInsensitive) != 0) {
        CPrompt ask(CLoadStr(TextTitle), this);
        // Any answer other than yes resets the transformation.
        if (ask.AskYesNo(CLoadStr(TextKeepTransformation).arg(before, m_key), 0) != 1)
            transformation->Reset(0, 1);
    }
    {
        // The block ends the wait cursor before the closing message appears.
        CWaitCursor wait;
        if (s.setCoordSysList)
            s.setCoordSysList(m_list);

        // Only user-defined systems are ever deleted; a library system that
        // was removed leaves the list only.
        for (const QString& name : m_removed) {
            if (holdsName(m_list, name))
                continue;
            CGeoCoordSys system;
            system.SetKeyName(name);
            if (!system.Exists() || !system.IsUserDefined())
                continue;
            QString error;
            if (system.Delete(&error) != 1)
                problems << CLoadStr(TextNotDeleted).arg(name, error);
        }

        // The system and the vertical choice have to be stored before loadJobSystem, which sets
        // the conversion up for the job.
        if (s.setCoordSysKey)
            s.setCoordSysKey(m_key);
        if (s.setVerticalDatum)
            s.setVerticalDatum(m_verticalMode, m_verticalModel);

        QString reason;
        // A missing service counts as a failure here, with an empty reason, whereas the setters
        // above are simply skipped when absent.
        if (!s.loadJobSystem || s.loadJobSystem(reason) != 1)
            problems << CLoadStr(TextNoConversion).arg(reason);

        // Having no raw file is not a problem: the logging is left out without a message.
        if (CTDSRaw* raw = jobRawFile()) {
            QString group;
            CGPSPosition::GetSystemGroup(m_key, &group, 0);
            QString geoid;
            CGPSPosition::FormatGeoidChoice(m_verticalMode, m_verticalModel, m_key, 1, geoid);
            CTransform* transform = s.transform ? s.transform() : nullptr;
            const RawTransformValues plane = transform ? TransformRawValues(*transform) : RawTransformValues();
            int written = raw->WriteCSRecord(group, m_key);
            // The operator &= does not short-circuit, so this record and the notes are attempted
            // even if an earlier write failed.
            written &= raw->WriteVerticalAdjustmentRecord(plane, geoid);
            // m_changed starts at 1, so the first call writes the notes even if the user altered
            // nothing. WriteParameterNotes clears it, so another call writes them again only after
            // a new change.
            if (m_changed)
                written &= WriteParameterNotes();
            if (!written)
                problems << CLoadStr(TextRawNotWritten);
        }

        if (!s.saveSettings || s.saveSettings() != 1)
            problems << CLoadStr(TextSettingsNotSaved);

        // Makes CS-MAP release the resources it holds, before the user systems are backed up.
        CS_recvr();

        if (!m_removed.isEmpty() || m_newSystemStored) {
            const int backedUp = s.backupUserSystems ? s.backupUserSystems() : BackupUserCoordSystems();
            if (backedUp < 0)
                problems << CLoadStr(TextBackupNotWritten);
        }
    }
    // A result of 0 means that at least one step failed, not that nothing was applied.
    if (problems.isEmpty())
        return 1;
    CPrompt(CLoadStr(TextTitle), this)
        .ShowMessage(CLoadStr(TextApplyProblems) + QStringLiteral("\r\n") + problems.join(QStringLiteral("\r\n")),
                     QString(), QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    return 0;
}

int CGeoSelectDlg::WriteParameterNotes()
{
    m_changed = 0;
    CTDSRaw* raw = jobRawFile();
    if (!raw)
        return 0;
    CGeoCoordSys system;
    system.SetKeyName(m_key);
    const int projection = system.GetProjectionCode();
    const int technique = system.GetDatumTechnique();

    QList<int> ids, kinds;
    QStringList labels;
    QList<double> values;
    int written = 1;
    system.GetProjectionParameters(&system, projection, ids, labels, values, kinds);
    written &= raw->WriteNote(QStringLiteral("Projection Parameters: ") + parameterLine(ids, labels, values, kinds));
    // The lists are shared by the three groups and emptied in between, so no entry of one group
    // can show up in the next note.
    ids.clear(), kinds.clear(), labels.clear(), values.clear();
    system.GetDatumParameters(&system, technique, ids, labels, values, kinds);
    written &= raw->WriteNote(QStringLiteral("Datum Parameters: ") + parameterLine(ids, labels, values, kinds));
    ids.clear(), kinds.clear(), labels.clear(), values.clear();
    system.GetEllipsoidParameters(&system, ids, labels, values, kinds);
    written &= raw->WriteNote(QStringLiteral("Ellipsoid Parameters: ") + parameterLine(ids, labels, values, kinds));
    return written;
}

void CGeoSelectDlg::OnPaint(CDC& dc)
{
    // Asked before the base class paints, since painting may settle the base's own request.
    // m_layoutPending brings about the first layout after OnInitDialog.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (!base && !m_layoutPending)
        return;
    m_layoutPending = false;
    Layout();
}

void CGeoSelectDlg::Layout()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int width = client.Width() - 2 * gap;
    int y = client.top + GetHeaderHeight() + gap;
    m_systems.SetWindowPos(client.left + gap, y, width, 0);
    // The next control starts at the real bottom edge of the box, because the height passed above
    // is 0 and the box determines its own.
    y = m_systems.GetWindowRect().bottom + gap;
    m_vertical.SetWindowPos(client.left + gap, y, width, 0);
    y = m_vertical.GetWindowRect().bottom + gap;
    const int buttonH = DlgScaleY(28);
    const int bottom = client.bottom - GetButtonBarHeight() - gap;
    const int buttonY = bottom - buttonH;
    // The description takes the room between the vertical box and the buttons, but at least
    // DlgScaleY(24), even if it then overlaps the buttons.
    m_descriptionLabel.MoveWindow(client.left + gap, y, width, qMax(DlgScaleY(24), buttonY - gap - y));
    // With a width of 200 and a gap of 4 each button is 98 wide. The second starts 106 from the
    // left edge and ends at 204, level with the boxes above.
    const int each = (width - gap) / 2;
    m_details->MoveWindow(client.left + gap, buttonY, each, buttonH);
    m_editList->MoveWindow(client.left + 2 * gap + each, buttonY, each, buttonH);
}
