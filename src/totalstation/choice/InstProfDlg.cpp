/*
 * Lets the user pick an instrument kind and a profile, manage the profiles and connect. The
 * current instrument type drives the dialog: FillProfiles rebuilds the list and button states from
 * it, while OnKindChanged and OnProfileChanged drop live links before they switch kind or profile.
 * ToggleConnection connects through ConnectInstrument or disconnects, and SaveAndClose leaves
 * without connecting. Host hooks take precedence over the application object and may be unset.
 */
#include "totalstation/choice/InstProfDlg.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/core/G2.h"
#include "ui/units/COrientate.h"
#include "tools/base/QVBaseApp.h"
#include "totalstation/T2.h"
#include "totalstation/choice/InstrumentChoiceHost.h"
#include "tools/base/CommandKeys.h"
#include "platform/mfc/MoreControls.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/ProfileRecords.h"

namespace {

constexpr UINT kKeyEscape = 27;

// Each row holds the type code, the radio button's id, its position in the group and the name.
// Types 3 and 32 share position 4, so a position alone does not give the type; m_nDemoKind settles
// it. The positions must follow the order of kRadioIds.
constexpr InstrumentKind kKinds[] = {
    {1, 0, -1, "???"},
    {2, CInstProfDlg::IdTotalStation, 0, "Total Station"},
    {16, CInstProfDlg::IdReference, 1, "GNSS Reference"},
    {4, CInstProfDlg::IdRover, 2, "GNSS Rover"},
    {256, CInstProfDlg::IdLaser, 3, "Farlo"},
    {3, CInstProfDlg::IdDemo, 4, "Total Station Demo"},
    {32, CInstProfDlg::IdDemo, 4, "GNSS Rover Demo"},
    {64, CInstProfDlg::IdNone, 5, "???"},
};

// Radio buttons in group order.
constexpr UINT kRadioIds[CInstProfDlg::KindCount] = {CInstProfDlg::IdTotalStation, CInstProfDlg::IdReference,
                                                     CInstProfDlg::IdRover,        CInstProfDlg::IdLaser,
                                                     CInstProfDlg::IdDemo,         CInstProfDlg::IdNone};

// Connecting pumps messages while the drivers wait, so a second press could
// start another connect inside the first.
bool g_toggling = false;

InstrumentChoiceHost& host()
{
    return instrumentChoiceHost();
}

// Runs a hook without arguments and skips one that is not set.
void call(const std::function<void()>& f)
{
    if (f)
        f();
}

// The hook comes first, then the application object; with neither, the type is 64, the kind of the
// "None" button.
int instrumentType()
{
    if (host().instrumentType)
        return host().instrumentType();
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->GetInstrumentType() : 64;
}

void setInstrumentType(int type)
{
    if (host().setInstrumentType)
        host().setInstrumentType(type);
}

T2* driver()
{
    if (host().driver)
        return host().driver();
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->GetT2() : nullptr;
}

G2* gnss()
{
    return host().gnss ? host().gnss() : nullptr;
}

// Only the value 1 counts as connected; any other state of the link is treated as not connected.
int isTotalStationConnected()
{
    T2* t2 = driver();
    return t2 && t2->IsConnected() == 1 ? 1 : 0;
}

int isReceiverOnline()
{
    G2* g2 = gnss();
    return g2 && g2->IsReceiverOnline() ? 1 : 0;
}

void disconnectTotalStation()
{
    if (T2* t2 = driver())
        t2->Disconnect(nullptr);
}

void disconnectReceiver()
{
    if (G2* g2 = gnss())
        g2->Disconnect(1, 0);
}

// The driver's demonstration profile, -1 when there is none.
int demoProfileIndex(T2& t2)
{
    // A demo-model profile with the demo's own description wins, otherwise the first demo-model
    // profile. With demo models at 2 and 5, a matching description at 5 gives 5, and no match
    // gives 2.
    const auto& list = t2.TsProfiles();
    int any = -1;
    for (int i = 0; i < int(list.size()); ++i) {
        if (!CProfileBase::IsDemoModel(list[size_t(i)]->GetModel()))
            continue;
        if (list[size_t(i)]->GetDescription() == t2.GetDemoDescription())
            return i;
        if (any < 0)
            any = i;
    }
    return any;
}

} // namespace

// A radio button of the kind group. The group is kept by the dialog: it may
// show no kind at all, which an exclusive group cannot.
class CKindRadio : public CRadioButton
{
};

// The pointer leads into the static table and stays valid; an unknown type gives null, which
// callers must test.
const InstrumentKind* FindInstrumentKind(int type)
{
    for (const InstrumentKind& k : kKinds)
        if (k.type == type)
            return &k;
    return nullptr;
}

// Builds the log line for a type. Types without a case return an empty text, and a missing driver
// leaves the profile and model blank.
QString BuildInstrumentSelectionNote(int type, T2* t2, G2* g2)
{
    QString kind, profile, model;
    switch (type) {
    case 2:
    case 256:
        kind = type == 2 ? QStringLiteral("Total Station") : QStringLiteral("Farlo");
        if (t2) {
            profile = t2->GetProfileDescription();
            model = T2::GetModelName(t2->GetModelCode());
        }
        break;
    case 3:
        kind = QStringLiteral("Total Station");
        profile = QStringLiteral("None");
        model = QStringLiteral("Total Station Demo");
        break;
    case 4:
    case 16:
    case 32:
        kind = type == 32 ? QStringLiteral("GNSS Rover Demo") : QStringLiteral("GNSS");
        if (g2) {
            profile = g2->GetConfig().WorkingProfile.Description;
            model = g2->GetConfig().GetCurrentModel().Name;
        }
        break;
    default: return QString();
    }
    // The three texts go into one arg call, so a "%1" inside a profile name is not replaced a
    // second time.
    return QStringLiteral("Instrument Selected: Type=%1,Profile=%2,Model=%3").arg(kind, profile, model);
}

CInstProfDlg::CInstProfDlg(CWnd* pParent)
    : CXGDialog(host().isHighResolution && host().isHighResolution() ? TemplateIdHD : TemplateId, pParent)
{
    for (auto& radio : m_radios)
        radio = std::make_unique<CKindRadio>();
}

CInstProfDlg::~CInstProfDlg() = default;

bool CInstProfDlg::IsToggling()
{
    return g_toggling;
}

CWnd& CInstProfDlg::KindRadio(int position)
{
    return *m_radios[size_t(position)];
}

// Returns the position of the first checked button, or -1 when none is checked, which is a valid
// state here.
int CInstProfDlg::GetCheckedKind() const
{
    for (int i = 0; i < KindCount; ++i)
        if (m_radios[size_t(i)]->GetCheck())
            return i;
    return -1;
}

BOOL CInstProfDlg::OnInitDialog()
{
    const int type = instrumentType();
    // Remembers which demo was in use, so that pressing the demo button later returns to the same
    // one.
    if (type == 32)
        m_nDemoKind = 0;
    else if (type == 3)
        m_nDemoKind = 1;
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(1);
    SetLeftButton(QString(), ImageLeft, -1);
    SetRightButton(CLoadStr(TextConnect), ImageRight, -1);
    SetHelpPage(QStringLiteral("Select_Instrument.htm"));
    m_bAutoReconnect = host().autoReconnect ? host().autoReconnect() : 0;

    for (int i = 0; i < KindCount; ++i) {
        m_radios[size_t(i)]->Create(this, CRect(), kRadioIds[i]);
        m_radios[size_t(i)]->SetWindowText(CLoadStr(TextKindFirst + i));
    }
    m_list.Create(this, CRect(), IdList);
    m_nameEdit.Create(this, CRect(), IdName);
    m_autoBox.Create(this, CRect(), IdAutoReconnect);
    m_autoBox.SetWindowText(CLoadStr(TextAutoReconnect));

    CXGDialog::OnInitDialog();

    const struct
    {
        CBtn* button;
        UINT id;
        int text;
    } buttons[] = {{&m_new, IdNew, TextNew}, {&m_delete, IdDelete, TextDelete}, {&m_edit, IdEdit, TextEdit},
                   {&m_create, IdCreate, TextNew}};
    for (const auto& b : buttons) {
        b.button->Initialize(this, b.id, 0, QString(), 0, 32);
        b.button->SetWindowText(CLoadStr(b.text));
    }
    for (CWnd* w : {static_cast<CWnd*>(GetLeftButton()), static_cast<CWnd*>(GetRightButton()),
                    static_cast<CWnd*>(&m_new), static_cast<CWnd*>(&m_delete), static_cast<CWnd*>(&m_edit)})
        if (w)
            w->EnableWindow(TRUE);
    m_create.ShowWindow(SW_HIDE);
    m_nameEdit.ShowWindow(SW_HIDE);
    m_list.ShowWindow(SW_SHOW);
    m_nameEdit.Init(0);

    // Comes before FillProfiles, which lists the laser profiles when the type is 256.
    if (T2* t2 = driver())
        t2->EnsureLaserProfiles();
    // The 0 marks this as no user change, so opening the dialog does not drop a live total station
    // link.
    FillProfiles(0);
    if (CBottomButton* left = GetLeftButton())
        left->SetFocus();
    // FALSE because the focus has been set here; TRUE would let the dialog code place it on its
    // own first control.
    return FALSE;
}

// Copies the controls into the members; WriteControls is the reverse. OnKindChanged needs this
// before it looks at m_nKindIndex.
void CInstProfDlg::ReadControls()
{
    m_nKindIndex = GetCheckedKind();
    m_bAutoReconnect = m_autoBox.GetCheck();
    m_strNewName = m_nameEdit.GetWindowText();
}

void CInstProfDlg::WriteControls()
{
    for (int i = 0; i < KindCount; ++i)
        m_radios[size_t(i)]->SetCheck(i == m_nKindIndex ? 1 : 0);
    m_autoBox.SetCheck(m_bAutoReconnect);
    m_nameEdit.SetWindowText(m_strNewName);
}

// Rebuilds the list, the kind selection and the button states from the instrument type. The
// argument is 1 when the user caused the change, and it decides whether OnProfileChanged may drop
// a live total station link.
void CInstProfDlg::FillProfiles(int userChange)
{
    m_bUserChange = userChange;
    const int type = instrumentType();
    T2* t2 = driver();
    G2* g2 = gnss();
    bool newDelete = true;
    bool editList = true;
    switch (type) {
    case 1:
        m_nKindIndex = -1;
        // Type 1 stands for no kind chosen: position -1 leaves each radio button unchecked, and
        // New, Delete, Edit and the list are disabled.
        m_list.ResetContent();
        newDelete = editList = false;
        break;
    case 2:
    case 256:
        m_nKindIndex = type == 2 ? 0 : 3;
        if (t2) {
            if (type == 2)
                t2->FillTsProfileCombo(&m_list, 2);
            else
                t2->FillLaserProfileCombo(&m_list);
        } else {
            m_list.ResetContent();
        }
        // A selection the list no longer holds (a deleted profile) would
        // leave the working profile on one the list does not show.
        if (m_list.GetCount() > 0 && m_list.GetCurSel() < 0)
            m_list.SetCurSel(0);
        // Called directly so that the entry now selected also becomes the working profile.
        OnProfileChanged();
        break;
    case 3:
    case 32:
        m_nKindIndex = 4;
        m_nDemoKind = type == 3 ? 1 : 0;
        m_list.ResetContent();
        // The item data here is the type code itself, not a profile position, and OnProfileChanged
        // tells the demos apart by it.
        m_list.AddItem(CLoadStr(TextGnssDemo), 32);
        m_list.AddItem(CLoadStr(TextTotalStationDemo), 3);
        m_list.SelectByData(type, 1);
        OnProfileChanged();
        newDelete = false;
        break;
    case 4:
    case 16:
        // The list is filled without calling OnProfileChanged, which would disconnect the receiver
        // whatever m_bUserChange says.
        m_nKindIndex = type == 4 ? 2 : 1;
        if (g2)
            g2->GetConfig().FillProfileCombo(&m_list, type);
        else
            m_list.ResetContent();
        break;
    case 64:
        m_nKindIndex = 5;
        m_list.ResetContent();
        newDelete = editList = false;
        break;
    default: break;
    }
    // New and Delete need administrator mode, while Edit does not. Delete, Edit and the list also
    // need at least one entry.
    const bool admin = host().adminMode && host().adminMode() == 1;
    const bool filled = m_list.GetCount() > 0;
    m_new.EnableWindow(newDelete && admin);
    m_delete.EnableWindow(newDelete && admin && filled);
    m_edit.EnableWindow(editList && filled);
    m_list.EnableWindow(editList && filled);
    UpdateConnectButton();
    // Back to 1 once the list is filled, because a selection change arriving later comes from the
    // user.
    m_bUserChange = 1;
    WriteControls();
}

// Asks the link that belongs to the current type, so a live link of another kind does not count.
// Kinds without a link give 0.
int CInstProfDlg::IsInstrumentConnected()
{
    switch (instrumentType()) {
    case 2:
    case 256: return isTotalStationConnected();
    case 3:
        // Runs on each query for the total station demo, including the one UpdateConnectButton
        // makes for the button text.
        call(host().loadTargetDefaults);
        return isTotalStationConnected();
    case 4:
    case 16:
    case 32: return isReceiverOnline();
    default: return 0;
    }
}

void CInstProfDlg::UpdateConnectButton()
{
    const int type = instrumentType();
    SetRightButton(CLoadStr(IsInstrumentConnected() == 1 ? TextDisconnect : TextConnect), -1, -1);
    RefreshButtons();
    // A total station or laser needs a profile to connect, and type 1 has nothing to connect. Type
    // 64 stays enabled, since ConnectInstrument accepts it and the dialog can close with it.
    bool enabled = true;
    if (type == 2 || type == 256)
        enabled = m_list.GetCount() > 0;
    else if (type == 1)
        enabled = false;
    if (CBottomButton* right = GetRightButton())
        right->EnableWindow(enabled);
}

// Switches the kind in a fixed order: radio buttons, members, links, type, list.
void CInstProfDlg::OnKindChanged(UINT id)
{
    // The buttons do not exclude each other, so the others are cleared by hand.
    for (int i = 0; i < KindCount; ++i)
        m_radios[size_t(i)]->SetCheck(kRadioIds[i] == id ? 1 : 0);
    ReadControls();
    // Both links are taken down before the type changes, because IsInstrumentConnected looks only
    // at the link of the current type and would no longer see the old one.
    if (isTotalStationConnected())
        disconnectTotalStation();
    if (isReceiverOnline())
        disconnectReceiver();
    int type = 64;
    switch (m_nKindIndex) {
    case 0: type = 2; break;
    case 1: type = 16; break;
    case 2: type = 4; break;
    case 3: type = 256; break;
    case 4: type = m_nDemoKind == 1 ? 3 : 32; break;
    default: break;
    }
    setInstrumentType(type);
    FillProfiles(1);
}

// Makes the selected entry the working one. The receiver link is dropped in any case, the total
// station link only for a user change.
void CInstProfDlg::OnProfileChanged()
{
    if (isTotalStationConnected() && m_bUserChange == 1)
        disconnectTotalStation();
    if (isReceiverOnline())
        disconnectReceiver();
    const int value = m_list.GetSelData();
    G2* g2 = gnss();
    // Settles the type first, because the switch below reads it again to choose the profile call.
    // Anything but the value 3, an empty selection included, ends up as type 32.
    if (m_nKindIndex == 4) {
        if (value == 3) {
            setInstrumentType(3);
            m_nDemoKind = 1;
        } else {
            setInstrumentType(32);
            if (g2)
                g2->GetConfig().LoadSelectedProfile(32);
            m_nDemoKind = 0;
        }
    }
    T2* t2 = driver();
    // The demo entries carry kind codes, not list positions: the demos
    // keep their own profiles.
    switch (instrumentType()) {
    case 2:
        // CB_ERR means nothing is selected; the working profile then stays as it is.
        if (t2 && value != CB_ERR)
            t2->SelectTsProfile(value);
        break;
    case 3:
        if (t2) {
            const int demo = demoProfileIndex(*t2);
            // Without a demonstration profile the current selection is kept.
            if (demo >= 0)
                t2->SelectTsProfile(demo);
        }
        break;
    case 4:
    case 16:
        if (g2 && value != CB_ERR)
            g2->GetConfig().LoadProfile(value);
        break;
    case 256:
        if (t2 && value != CB_ERR)
            t2->SelectLaserProfile(value);
        break;
    default: break;
    }
    UpdateConnectButton();
}

// Compares whole names without regard to case, so "rover" clashes with "Rover". It looks at the
// entries of the list, that is, at the current kind only.
bool CInstProfDlg::IsNameTaken(const QString& name) const
{
    for (int i = 0; i < m_list.GetCount(); ++i)
        if (m_list.GetLBText(i).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void CInstProfDlg::Message(int textId)
{
    CPrompt(GetTitle(), this, 4).ShowMessage(CLoadStr(textId));
}

void CInstProfDlg::OnNewProfile()
{
    const int type = instrumentType();
    // Repeats until a name passes or the prompt is cancelled. The prompt is built anew each round,
    // so a rejected name is not offered again.
    for (;;) {
        CPrompt prompt(CLoadStr(TextNewTitle), this, 4);
        if (prompt.AskText(CLoadStr(TextNewQuestion), CLoadStr(TextNewInitial), 0) != 1)
            return;
        const QString name = prompt.GetInputText();
        // The whole name: "Rover 2" beside "Rover" is a new name.
        if (IsNameTaken(name)) {
            Message(TextNameTaken);
            continue;
        }
        // The driver keeps profile names in a field of fixed length; a cut
        // name could repeat another one.
        if ((type == 2 || type == 256) && name.size() > MaxDriverProfileName) {
            CPrompt(GetTitle(), this, 4).ShowMessage(CLoadStr(TextNameTooLong).arg(MaxDriverProfileName));
            continue;
        }
        // CreateProfile takes the name from this member, so it must be set before the call. An
        // empty name gets this far and is reported there.
        m_strNewName = name;
        CreateProfile();
        return;
    }
}

// Adds the profile to the store that belongs to the type, then returns the dialog to its normal
// state. An empty name adds nothing, but the steps after it still run.
void CInstProfDlg::CreateProfile()
{
    const int type = instrumentType();
    if (m_strNewName.isEmpty()) {
        Message(TextEmptyName);
    } else if (type == 2) {
        if (T2* t2 = driver())
            t2->AddTsProfile(m_strNewName);
    } else if (IsGnssKind(type)) {
        if (G2* g2 = gnss())
            g2->GetConfig().AddProfile(m_strNewName, type);
    } else if (type == 256) {
        if (T2* t2 = driver())
            t2->AddLaserProfile(m_strNewName);
    }
    call(host().saveSettingsXml);
    // Enables everything first; FillProfiles at the end then disables what the type, the
    // administrator mode or an empty list does not allow. In the other order those limits would be
    // lost.
    for (CWnd* w : {static_cast<CWnd*>(GetLeftButton()), static_cast<CWnd*>(GetRightButton()),
                    static_cast<CWnd*>(&m_new), static_cast<CWnd*>(&m_delete), static_cast<CWnd*>(&m_edit)})
        if (w)
            w->EnableWindow(TRUE);
    for (auto& radio : m_radios)
        radio->EnableWindow(TRUE);
    m_create.ShowWindow(SW_HIDE);
    m_nameEdit.ShowWindow(SW_HIDE);
    m_list.ShowWindow(SW_SHOW);
    FillProfiles(0);
}

void CInstProfDlg::OnDeleteProfile()
{
    // The last profile of a kind cannot be deleted, so the list does not run empty this way.
    if (m_list.GetCount() == 1) {
        Message(TextLastProfile);
        return;
    }
    CPrompt ask(GetTitle(), this);
    if (ask.AskYesNo(CLoadStr(TextDeleteQuestion)) != 1)
        return;
    // The item data identifies the profile for the driver, which the position in the list need not
    // do.
    const int value = m_list.GetSelData();
    if (value == CB_ERR)
        return;
    T2* t2 = driver();
    G2* g2 = gnss();
    switch (instrumentType()) {
    case 2:
        if (t2)
            t2->DeleteTsProfile(value);
        break;
    case 4:
    case 16:
        if (g2)
            g2->GetConfig().DeleteProfile(value);
        break;
    case 256:
        if (t2)
            t2->DeleteLaserProfile(value);
        break;
    default: break;
    }
    call(host().saveSettingsXml);
    // Passed as a user change: for a total station or laser another entry may become the working
    // profile, so a live link is dropped.
    FillProfiles(1);
}

// Opens the configuration menu of the current kind and looks at the link afterwards: when
// connected the dialog closes, otherwise the list is rebuilt, as names may have changed.
void CInstProfDlg::OnEditProfile()
{
    const int type = instrumentType();
    int connected = 0;
    if (IsTotalStationKind(type) == 1) {
        if (T2* t2 = driver()) {
            t2->RunConfigurationMenu(this);
            connected = t2->IsConnected();
        }
    } else if (IsGnssKind(type)) {
        // Dropped before the menu opens, so a receiver found online afterwards was connected from
        // within it.
        disconnectReceiver();
        if (host().showGnssConfigurationMenu)
            host().showGnssConfigurationMenu(this);
        connected = isReceiverOnline();
    } else {
        FillProfiles(0);
        return;
    }
    // A page that connected the instrument ends the choice.
    if (connected == 1)
        SaveAndClose();
    else
        FillProfiles(0);
}

void CInstProfDlg::SaveAndClose()
{
    call(host().saveSettingsXml);
    call(host().saveSettings);
    RefreshInstrumentBar();
    call(host().logInstrumentSelection);
    // IDCANCEL marks a close without connecting from this dialog's own button; ToggleConnection
    // ends with IDOK after a successful connect.
    EndDialog(IDCANCEL);
}

void CInstProfDlg::OnOK()
{
    // Handed to the host before SaveAndClose, so the new tick is in place when the settings are
    // saved.
    if (host().setAutoReconnect)
        host().setAutoReconnect(m_autoBox.GetCheck());
    SaveAndClose();
    if (host().setupState && host().setupState() != 0)
        call(host().setSetupResumeOnClose);
}

// Connects or disconnects rather than cancelling. The base class is not called, so the dialog
// stays open unless ToggleConnection ends it.
void CInstProfDlg::OnCancel()
{
    if (host().setAutoReconnect)
        host().setAutoReconnect(m_autoBox.GetCheck());
    if (host().resumeStationSetup)
        host().resumeStationSetup(0, 0, 0);
    ToggleConnection();
}

void CInstProfDlg::ToggleConnection()
{
    if (g_toggling)
        return;
    // There is no return between this line and the reset at the end. One added in between would
    // have to clear the flag, or the connect button would stop working for good.
    g_toggling = true;
    call(host().saveSettings);
    if (IsInstrumentConnected() == 1) {
        // Both links are dropped, not just the one of the current type; the one that is down is
        // asked too.
        disconnectTotalStation();
        disconnectReceiver();
        FillProfiles(1);
    } else if (ConnectInstrument(this, 1) == 1) {
        call(host().logInstrumentSelection);
        EndDialog(IDOK);
    } else {
        // A failed connect leaves the dialog open for another try or another profile.
        UpdateConnectButton();
    }
    // Runs after connecting, disconnecting and failing alike, even when EndDialog has already been
    // called.
    call(host().drawSetup);
    call(host().redrawView);
    g_toggling = false;
}

// Returns 1 when the dialog may close as connected. With connect other than 1 it takes both links
// down and returns 0.
int CInstProfDlg::ConnectInstrument(CWnd* parent, int connect)
{
    if (connect != 1) {
        disconnectTotalStation();
        disconnectReceiver();
        return 0;
    }
    const int type = instrumentType();
    if (host().showOrientationForInstrument)
        host().showOrientationForInstrument(type);
    T2* t2 = driver();
    int result = 0;
    switch (type) {
    case 1:
    // These kinds have no device, so they count as connected at once and the caller closes the
    // dialog.
    case 64: RefreshInstrumentBar(); return 1;
    case 2:
    case 256: result = t2 ? t2->Connect(nullptr, parent) : 0; break;
    case 3:
        if (t2) {
            // The demo model has to be selected before Connect, which takes no model argument.
            t2->SelectModel(1, 0);
            result = t2->Connect(nullptr, parent);
        }
        break;
    case 4:
    case 16:
    case 32:
        if (G2* g2 = gnss()) {
            // Starts from a closed link, then loads the profile, then connects, so the new link
            // uses the profile just loaded.
            g2->Disconnect(1, 0);
            g2->GetConfig().LoadSelectedProfile(type);
            result = g2->Connect(parent);
        }
        RefreshInstrumentBar();
        // Returns here, so the initial setup further down is offered for total station kinds
        // alone.
        return result;
    default: RefreshInstrumentBar(); return 0;
    }
    // Only a link that came up has a station to set up; a failed connect
    // has told why already.
    if (result == 1)
        call(host().offerInitialSetup);
    RefreshInstrumentBar();
    return result;
}

// The instrument bar is refreshed only for total station and GNSS kinds, the toolbars for any
// type.
void CInstProfDlg::RefreshInstrumentBar()
{
    const int type = instrumentType();
    if (IsTotalStationKind(type) == 1 || IsGnssKind(type))
        call(host().refreshInstrumentBar);
    call(host().updateToolbars);
}

BOOL CInstProfDlg::OnCommand(UINT id)
{
    switch (id) {
    case IdNew: OnNewProfile(); return TRUE;
    case IdDelete: OnDeleteProfile(); return TRUE;
    case IdCreate: CreateProfile(); return TRUE;
    case IdEdit: OnEditProfile(); return TRUE;
    // ReadControls takes over the kind and the name along with the tick.
    case IdAutoReconnect: ReadControls(); return TRUE;
    default: break;
    }
    // The radio buttons are looked up in the table, so a new kind needs no case here. Other ids go
    // to the base class.
    for (const UINT radio : kRadioIds) {
        if (radio == id) {
            OnKindChanged(id);
            return TRUE;
        }
    }
    return CXGDialog::OnCommand(id);
}

LRESULT CInstProfDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The list's selection change is caught here because OnCommand receives the id without the
    // notification code.
    if (message == WM_COMMAND && LOWORD(wParam) == IdList && HIWORD(wParam) == CBN_SELCHANGE) {
        OnProfileChanged();
        return 0;
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

BOOL CInstProfDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_HOTKEY) {
        const int key = int(pMsg->wParam);
        const CCommandKeys* map = DlgKeyMap();
        // The cancel keys close as the left button does: connecting is the
        // right button's alone, never a key's.
        if (key == int(kKeyEscape) || (map && map->IsCommandKey(CCommandKeys::CommandNegative, key))) {
            // Posted rather than called, so the dialog closes after this key message has been
            // dealt with.
            PostMessage(WM_COMMAND, IDOK, 0);
            return TRUE;
        }
    }
    return CXGDialog::PreTranslateMessage(pMsg);
}

void CInstProfDlg::OnPaint(CDC& dc)
{
    const bool layout = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (layout)
        LayoutChoice();
}

void CInstProfDlg::LayoutChoice()
{
    CRect free = GetClientRect();
    LayoutControls(free);
    // The one-column list of kinds is for a high-resolution screen tall
    // enough to hold it above the profile rows; a landscape one keeps the
    // two columns, or the profile buttons would go under the bottom row.
    const bool hd = GetTemplateId() == TemplateIdHD && free.bottom >= DlgScaleY(47 + KindCount * 20 + 92);
    const int step = DlgScaleY(20);
    const int radioH = DlgScaleY(18);
    int bottomOfRadios = 0;
    // The second column starts past the first column's longest name
    // ("GNSS Reference").
    int secondX = DlgScaleX(130);
    // Measures the first three buttons, which form the first column, and widens it when a
    // translated name needs more than the default.
    for (int i = 0; i < KindCount && i < 3; ++i)
        if (QWidget* w = m_radios[size_t(i)]->GetWidget())
            secondX = std::max(secondX, DlgScaleX(12) + w->sizeHint().width() + DlgScaleX(6));
    for (int i = 0; i < KindCount; ++i) {
        int x, y, w;
        if (hd) {
            x = DlgScaleX(12);
            y = DlgScaleY(47) + i * step;
            w = free.Width() - 2 * DlgScaleX(12);
        } else {
            // Three buttons to a column: position 4 goes to the second column, second row, at 45 +
            // 20 = 65 units from the top.
            const int column = i / 3;
            x = column == 0 ? DlgScaleX(12) : secondX;
            y = DlgScaleY(45) + (i % 3) * step;
            w = column == 0 ? secondX - DlgScaleX(14) : free.right - secondX - DlgScaleX(4);
        }
        m_radios[size_t(i)]->MoveWindow(x, y, w, radioH);
        bottomOfRadios = std::max(bottomOfRadios, y + radioH);
    }
    const int gap = DlgScaleX(4);
    const int line = DlgScaleY(22);
    int y = bottomOfRadios + DlgScaleY(8);
    // The list and the name box share one place, as only one of them is shown at a time. The 120
    // covers the opened list; the row itself moves y on by 22 only.
    m_list.PlaceWindow(free.left + gap, y, free.Width() - 2 * gap, DlgScaleY(120));
    m_nameEdit.MoveWindow(free.left + gap, y, free.Width() - 2 * gap, line);
    y += line + DlgScaleY(6);
    const int h = DlgScaleY(30);
    // A third of the width less one unit, which is the gap added after each button.
    const int w = (free.Width() - 2 * gap) / 3 - DlgScaleX(1);
    int x = free.left + gap;
    for (CBtn* b : {&m_new, &m_delete, &m_edit}) {
        b->MoveWindow(x, y, w, h);
        x += w + DlgScaleX(1);
    }
    // Takes the place of the New button, which it stands in for while the name box is shown.
    m_create.MoveWindow(free.left + gap, y, w, h);
    // Sits 24 units above the bottom, or lower when the buttons reach that far, so it never covers
    // them.
    m_autoBox.MoveWindow(free.left + gap, std::max(y + h + DlgScaleY(6), free.bottom - DlgScaleY(24)),
                         free.Width() - 2 * gap, DlgScaleY(20));
}
