/*
 * Lets the user choose the target, height and EDM mode for foresight and backsight, plus one
 * temporary height. It works on a copy of the store's target collection; m_nEditMode says which
 * side the controls show, 1 for foresight and 0 for backsight. Events first copy the edit texts
 * into members, then the handlers act on those members, and RefreshControls rebuilds the screen
 * from them. Heights are kept in metres and prism constants in millimetres. OnOK passes the result
 * to the driver, copies the collection back to the store and sends the current target and EDM mode
 * on.
 */
#include "totalstation/config/TargetManager.h"

#include "menus/Menu1Dlg.h"
#include "tools/base/QVBaseApp.h"
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"
#include "totalstation/config/Target.h"
#include "totalstation/config/TargetCollection.h"
#include "totalstation/config/TargetDialogs.h"
#include "totalstation/config/TargetHeightDefaults.h"
#include "totalstation/config/TargetListDlg.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/settings/SettingsXML.h"

#include <algorithm>

namespace {

// More than any model's EDM-mode table.
constexpr int kMaxEdmModes = 64;

CSettingsXML* settingsStore()
{
    // Null without an application; callers then do without loading or saving.
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->GetSettingsXml() : nullptr;
}

bool offered(const CTarget& t, int family)
{
    // Family 5's instruments take only their own user slots.
    return t.GetManufacturer() == family
           || (family != 5 && t.GetManufacturer() == 0
               && CTarget::GetKindName(t.GetKind()) == QLatin1String("User Defined"));
}

int kindImage(const CTarget* t)
{
    // Without a target the picture of kind 1 is used, so a mode button still has an image.
    return CTargetCollection::GetKindImageId(t ? t->GetKind() : 1, 0);
}

} // namespace

// Just the value 1 starts on the backsight; anything else starts on the foresight. The working
// collection is empty until OnInitDialog copies the store's list into it.
CTargetManager::CTargetManager(CWnd* pParent, int startOnBacksight)
    : CXGDialog(DlgIsHD() ? TemplateHd : TemplateId, pParent), m_nEditMode(startOnBacksight == 1 ? 0 : 1),
      m_pWorking(std::make_unique<CTargetCollection>())
{
}

CTargetManager::~CTargetManager() = default;

CBtn& CTargetManager::Button(UINT id)
{
    switch (id) {
    case IdBacksight: return m_btnBacksight;
    case IdForesight: return m_btnForesight;
    case IdDefaultHeight: return m_btnDefaultHeight;
    case IdDefaultTempHeight: return m_btnDefaultTempHeight;
    case IdHeightDefaults: return m_btnHeightDefaults;
    case IdUseTempHeight: return m_btnUseTempHeight;
    case IdTargetMenu: return m_btnTargetMenu;
    // An id not listed above also ends here, so the function returns a valid reference for any
    // input.
    default: return m_btnEdmMenu;
    }
}

CTarget* CTargetManager::CurrentTarget()
{
    // The result points into the working collection and depends on the edit mode, so fetch it
    // again after a mode switch or after the target list has run.
    return m_pWorking->GetAt(CurrentIndex());
}

void CTargetManager::SetCurrentIndex(int index)
{
    (m_nEditMode == 1 ? m_nForesightIndex : m_nBacksightIndex) = index;
}

BOOL CTargetManager::OnInitDialog()
{
    T2* driver = targetdlg::Driver();
    const int family = targetdlg::TargetFamily();
    // The whole collection is copied, so leaving without OK drops changes made here to heights and
    // EDM modes.
    if (CSettingsXML* store = settingsStore())
        *m_pWorking = *store->GetTargetCollection();
    // Slot 3 holds the temporary height. The same number as a target selection means that this
    // height is in use.
    m_dTempHeight = driver ? driver->GetTargetHeight(3) : 0.0;

    SetTitle(CLoadStr(TextTitle));
    if (family == 1 || family == 5 || family == 6)
        SetHelpPage(QStringLiteral("screen_target_manager_Tolvane.htm"));
    else if (family >= 2 && family <= 4)
        SetHelpPage(QStringLiteral("screen_target_manager_Pellago.htm"));
    else
        SetHelpPage(QStringLiteral("screen_target_manager.htm"));
    SetButtonLayout(1);

    m_heightLabel.Create(this, CRect(), IdHeightLabel, CLoadStr(TextHeightError));
    m_editHeight.Create(this, CRect(), IdHeight);
    m_editTempHeight.Create(this, CRect(), IdTempHeight);
    m_constant.Create(this, CRect(), IdConstant, QString());
    CXGDialog::OnInitDialog();

    const struct
    {
        CBtn* button;
        UINT id;
        int text;
        int toggle;
    } buttons[] = {{&m_btnBacksight, IdBacksight, TextBacksight, 1},
                   {&m_btnForesight, IdForesight, TextForesight, 1},
                   {&m_btnDefaultHeight, IdDefaultHeight, TextDefaultPrismHeight, 0},
                   {&m_btnDefaultTempHeight, IdDefaultTempHeight, TextDefaultTempHeight, 0},
                   {&m_btnHeightDefaults, IdHeightDefaults, TextHeightDefaults, 0},
                   {&m_btnTargetMenu, IdTargetMenu, TextTargetList, 0},
                   {&m_btnEdmMenu, IdEdmMenu, 0, 0},
                   {&m_btnUseTempHeight, IdUseTempHeight, TextUseTempHeight, 1}};
    for (const auto& b : buttons)
        b.button->Initialize(this, b.id, 0, b.text ? CLoadStr(b.text) : QString(), b.toggle, 32);
    // The mode buttons show their kind pictures beside the caption.
    m_btnBacksight.SetWindowText(CLoadStr(TextBacksight));
    m_btnForesight.SetWindowText(CLoadStr(TextForesight));
    m_btnDefaultHeight.SetWindowText(CLoadStr(TextDefaultPrismHeight));
    m_btnDefaultTempHeight.SetWindowText(CLoadStr(TextDefaultTempHeight));
    m_btnHeightDefaults.SetWindowText(CLoadStr(TextHeightDefaults));
    m_btnTargetMenu.SetWindowText(CLoadStr(TextTargetList));
    m_btnEdmMenu.SetWindowText(QStringLiteral("EMD Mode"));
    m_btnUseTempHeight.SetWindowText(CLoadStr(TextTempHeightCaption));
    m_editHeight.Init(0);
    m_editTempHeight.Init(0);

    ShowMode();
    // The collection checks its current targets against the family first; the dialog's two indexes
    // are read afterwards so that they get the checked values.
    m_pWorking->CheckCurrentTargets(family);
    m_nForesightIndex = m_pWorking->GetCurrentForesightIndex();
    m_nBacksightIndex = m_pWorking->GetCurrentBacksightIndex();
    for (int kind : {CTargetCollection::Foresight, CTargetCollection::Backsight})
        if (CTarget* t = m_pWorking->GetCurrentTarget(kind, 1))
            t->CheckEdmMode();
    // Two flags are set: one follows the toggle button, the other remembers the state at opening
    // so that Apply knows whether there is a selection to restore.
    if (driver && driver->GetTargetSelection() == 3)
        m_bUseTempHeight = m_bTempHeightWasOn = 1;
    // On a laser device FillTargetEntries fixes the target for both sides, so the target menu is
    // closed to the user.
    if (driver && driver->IsLaserDevice())
        m_btnTargetMenu.EnableWindow(FALSE);
    // Runs last because it reads the indexes and the temporary height flag set above.
    RefreshControls();
    return FALSE;
}

// Brings the two edit texts into members. It must run before anything that ends in WriteControls,
// which would otherwise put older text over what the user has just typed. It reports success
// without checking the texts; ValidateHeights does that.
int CTargetManager::ReadControls()
{
    m_strHeight = m_editHeight.GetWindowText();
    m_strTempHeight = m_editTempHeight.GetWindowText();
    return 1;
}

void CTargetManager::WriteControls()
{
    m_editHeight.SetWindowText(m_strHeight);
    m_editTempHeight.SetWindowText(m_strTempHeight);
    // The check mark follows m_bUseTempHeight, so a click that was refused is undone on screen by
    // the next write.
    m_btnUseTempHeight.SetCheck(m_bUseTempHeight ? 1 : 0);
}

void CTargetManager::ShowMode()
{
    // The temporary height row belongs to the foresight side and is hidden while the backsight is
    // edited. Its text is still kept and checked then.
    const int show = m_nEditMode == 1 ? SW_SHOW : SW_HIDE;
    m_editTempHeight.ShowWindow(show);
    m_btnUseTempHeight.ShowWindow(show);
    m_btnDefaultTempHeight.ShowWindow(show);
    m_btnForesight.SetCheck(m_nEditMode == 1 ? 1 : 0);
    m_btnBacksight.SetCheck(m_nEditMode == 1 ? 0 : 1);
}

void CTargetManager::RefreshControls()
{
    // The order matters. FillTargetEntries may move the current indexes, sets the shown target
    // that UpdateConstantText reads, and clears the EDM entries that FillEdmEntries builds again.
    // The current target is therefore fetched after it.
    FillTargetEntries();
    UpdateConstantText();
    CTarget* t = CurrentTarget();
    FillEdmEntries(t);
    // The flag means that the text may be rebuilt from the stored height. The focus handler clears
    // it when the text could not be read, so that the typed text survives the refresh.
    if (m_bHeightDirty)
        m_strHeight = t ? targetdlg::FormatHeight(t->GetHeight()) : QString();
    if (m_bTempHeightDirty)
        m_strTempHeight = targetdlg::FormatHeight(m_dTempHeight);
    // The tooltip names the default that OnDefaultHeight would use for this target's type.
    m_btnDefaultHeight.SetTooltipText(
        CLoadStr(t && t->GetType() != CTarget::Prism ? TextDefaultReflectorlessHeight : TextDefaultPrismHeight));
    m_editTempHeight.EnableWindow(m_bUseTempHeight ? TRUE : FALSE);
    m_btnDefaultTempHeight.EnableWindow(m_bUseTempHeight ? TRUE : FALSE);
    WriteControls();
}

// Gives the text of the first entry with this value, or an empty string, which FillEdmEntries
// takes as a sign that the mode is not in its list.
QString CTargetManager::EntryText(const std::vector<TargetEntry>& entries, int value) const
{
    for (const TargetEntry& e : entries)
        if (e.value == value)
            return e.text;
    return QString();
}

// Collects the targets the family offers and decides which one the menu button names. With an
// empty collection it returns before clearing anything, so the earlier entries stay.
void CTargetManager::FillTargetEntries()
{
    if (m_pWorking->GetCount() == 0)
        return;
    const int family = targetdlg::TargetFamily();
    T2* driver = targetdlg::Driver();
    m_entries.clear();
    m_edmEntries.clear();
    m_entryImages.clear();
    for (int i = 0; i < m_pWorking->GetCount(); ++i) {
        const CTarget* t = m_pWorking->GetAt(i);
        if (!offered(*t, family))
            continue;
        // The entry value is the index in the working collection, not the position in the menu.
        // m_entryImages is filled in step, because OnTargetMenu reads both lists with one counter.
        m_entries.push_back({t->GetName(), i});
        m_entryImages.push_back(CTargetCollection::GetKindImageId(t->GetKind(), 0));
    }
    if (driver && driver->IsLaserDevice()) {
        // A laser device uses the target with this exact name for both sides; if there is none,
        // index 0 is used.
        int reflectorless = 0;
        for (int i = 0; i < m_pWorking->GetCount(); ++i) {
            if (m_pWorking->GetAt(i)->GetName() == QLatin1String("Default Reflectorless")) {
                reflectorless = i;
                break;
            }
        }
        m_nForesightIndex = m_nBacksightIndex = reflectorless;
    }
    const int current = CurrentIndex();
    // The current target is shown if it is offered, otherwise the first offered one. With entries
    // 1, 3 and 6 a current index of 3 shows 3, while 4 shows 1. The current index itself is not
    // changed here.
    m_nShownTarget = m_entries.empty() ? current : m_entries.front().value;
    for (const TargetEntry& e : m_entries)
        if (e.value == current)
            m_nShownTarget = current;
    m_btnTargetMenu.SetWindowText(EntryText(m_entries, m_nShownTarget));
    WriteControls();
    m_btnBacksight.SetImage(kindImage(m_pWorking->GetAt(m_nBacksightIndex)));
    m_btnForesight.SetImage(kindImage(m_pWorking->GetAt(m_nForesightIndex)));
}

void CTargetManager::UpdateConstantText()
{
    const int family = targetdlg::TargetFamily();
    const int label = (family == 1 || family == 5)                 ? TextConstantTolvane
                      : (family >= 2 && family <= 4)               ? TextConstantPellago
                                                                   : TextConstantOther;
    if (m_pWorking->GetCount() == 0) {
        m_constant.SetWindowText(CLoadStr(label));
        return;
    }
    // This is the shown target, which can differ from the current one when the family does not
    // offer the latter. The image set below then matches the name on the menu button.
    const CTarget* shown = m_pWorking->GetAt(m_nShownTarget);
    m_constant.SetWindowText(CLoadStr(label) + targetdlg::FormatMillimetres(shown->GetPrismConstant()));
    (m_nEditMode == 1 ? m_btnForesight : m_btnBacksight).SetImage(kindImage(shown));
}

// Lists the driver's EDM modes that suit the target's type and shows the target's own mode.
// Reading stops at the first mode without a name, so the driver's names must follow one another
// without a gap, and at most kMaxEdmModes are asked for.
void CTargetManager::FillEdmEntries(CTarget* t)
{
    T2* driver = targetdlg::Driver();
    m_edmEntries.clear();
    if (t && driver) {
        for (int i = 0; i < kMaxEdmModes; ++i) {
            const QString name = driver->GetEdmModeName(i);
            if (name.isEmpty())
                break;
            const bool r = driver->IsReflectorlessEdmMode(i) != 0;
            const bool g = driver->IsTapeEdmMode(i) != 0;
            // A prism takes modes that are neither reflectorless nor tape, a tape target takes
            // tape modes, and other types take reflectorless ones. A mode with both flags unset is
            // thus offered for prisms alone.
            const bool suits = t->GetType() == CTarget::Prism ? (!r && !g)
                               : t->GetType() == CTarget::Tape ? g
                                                                : r;
            if (suits) {
                m_edmEntries.push_back({name, i});
                m_nShownEdmMode = i;
            }
        }
    }
    // Enabled again first, since an earlier call may have found no modes and disabled it.
    m_btnEdmMenu.EnableWindow(TRUE);
    if (m_edmEntries.empty()) {
        m_edmEntries.push_back({QStringLiteral("Standard"), 0});
        m_nShownEdmMode = 0;
        m_btnEdmMenu.SetWindowText(QStringLiteral("Standard"));
        m_btnEdmMenu.EnableWindow(FALSE);
    } else {
        // Entries exist here just when both t and driver were set, so neither needs another test.
        // The target's mode is checked before it is read, so the button shows the mode after that
        // check.
        t->CheckEdmMode();
        m_nShownEdmMode = t->GetEdmMode();
        const QString name = EntryText(m_edmEntries, m_nShownEdmMode);
        // If the mode is not among the suitable ones, its name comes straight from the driver
        // instead of leaving the button blank.
        m_btnEdmMenu.SetWindowText(name.isEmpty() ? driver->GetEdmModeName(m_nShownEdmMode) : name);
    }
    WriteControls();
}

// Checks the texts last taken by ReadControls and stores the heights they give. The first bad one
// is reported and its field gets the focus. The edited target's height is stored before the
// temporary one is checked, so it is kept even if the second text is refused.
int CTargetManager::ValidateHeights()
{
    double value = 0.0;
    QString reason;
    if (!targetdlg::RecallHeight(m_strHeight, &value, &reason)) {
        targetdlg::RefuseEntry(CLoadStr(TextHeightError), reason, m_editHeight);
        return 0;
    }
    if (CTarget* t = CurrentTarget())
        t->SetHeight(value);
    if (!targetdlg::RecallHeight(m_strTempHeight, &value, &reason)) {
        targetdlg::RefuseEntry(CLoadStr(TextTempHeightError), reason, m_editTempHeight);
        return 0;
    }
    m_dTempHeight = value;
    return 1;
}

void CTargetManager::OnTargetMenu()
{
    if (!ValidateHeights()) {
        // After a refusal the button and the shown target go back to the current one, so no choice
        // is left half made.
        if (CTarget* t = CurrentTarget())
            m_btnTargetMenu.SetWindowText(t->GetName());
        m_nShownTarget = CurrentIndex();
        return;
    }
    CMenu1Dlg menu(this);
    menu.SetTitle(CLoadStr(TextTitle));
    menu.SetButtonLayout(1);
    menu.SetLeftButton(CLoadStr(TextTargetList), ImageTargetList, ImageTargetList);
    menu.SetRightButton(CLoadStr(TextCancel), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
    // A long target list shrinks its buttons rather than scroll.
    menu.SetShrinkToFit(1);
    // The menu id is the collection index, so the chosen id can be used below as the shown target
    // without translation.
    for (size_t n = 0; n < m_entries.size(); ++n)
        menu.AddItem(m_entries[n].text, m_entries[n].value, m_entryImages[n]);
    // The menu's left button, captioned as the target list, ends it with ResultOk and opens the
    // list dialog. After a cancel m_nShownTarget keeps its value.
    const int result = menu.RunMenu(1);
    if (result == CMenu1Dlg::ResultOk)
        OpenTargetList();
    else if (result == CMenu1Dlg::ResultChosen && menu.GetChosenId() >= 0)
        m_nShownTarget = menu.GetChosenId();
    m_btnTargetMenu.SetWindowText(EntryText(m_entries, m_nShownTarget));
    WriteControls();
    // The shown target becomes the current one even after a cancel. This matters when the earlier
    // current target is not offered: the first offered one then takes its place.
    SetCurrentIndex(m_nShownTarget);
    // Another target has its own height, so the text must be rebuilt even if the old one was
    // marked as unreadable.
    m_bHeightDirty = 1;
    RefreshControls();
}

void CTargetManager::OpenTargetList()
{
    if (!ValidateHeights())
        return;
    // The list's deletions move the copy's current indexes with their
    // targets; the dialog's own indexes follow them.
    m_pWorking->SetCurrentForesightIndex(m_nForesightIndex);
    m_pWorking->SetCurrentBacksightIndex(m_nBacksightIndex);
    CTargetListDlg list(this);
    // The list dialog changes the working copy directly. As that copy is not the store's
    // collection, OK there merges the targets into the store by itself, before this dialog is
    // closed.
    list.SetContext(m_pWorking.get(), CurrentIndex(), targetdlg::TargetFamily());
    // The result is not needed: additions, edits and deletions are already in the working copy,
    // even if the list was left by Cancel. The indexes are therefore read back in both cases.
    list.DoModal();
    m_nForesightIndex = m_pWorking->GetCurrentForesightIndex();
    m_nBacksightIndex = m_pWorking->GetCurrentBacksightIndex();
    m_bHeightDirty = 1;
    RefreshControls();
}

void CTargetManager::OnEdmMenu()
{
    CTarget* t = CurrentTarget();
    if (!ValidateHeights()) {
        m_nShownEdmMode = t ? t->GetEdmMode() : 0;
        m_btnEdmMenu.SetWindowText(EntryText(m_edmEntries, m_nShownEdmMode));
        return;
    }
    CMenu1Dlg menu(this);
    menu.SetTitle(CLoadStr(TextTitle));
    menu.SetButtonLayout(2);
    menu.SetRightButton(CLoadStr(TextCancel), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
    // The id is the driver's mode number, not the menu position: if modes 2 and 5 suit, the second
    // item returns 5.
    for (const TargetEntry& e : m_edmEntries)
        menu.AddItem(e.text, e.value, 0);
    if (menu.RunMenu(1) == CMenu1Dlg::ResultChosen && menu.GetChosenId() >= 0)
        m_nShownEdmMode = menu.GetChosenId();
    m_btnEdmMenu.SetWindowText(EntryText(m_edmEntries, m_nShownEdmMode));
    WriteControls();
    // The mode goes into the working target. RefreshControls then checks it and shows the mode
    // that results.
    if (t)
        t->SetEdmMode(m_nShownEdmMode, 0, nullptr);
    RefreshControls();
}

void CTargetManager::OnForesight()
{
    // The heights must be stored before the mode changes, because ValidateHeights writes to the
    // current target and that follows m_nEditMode. Switching first would give the backsight's
    // height to the foresight target. On a refusal ShowMode sets the two toggle buttons back to
    // the side still being edited.
    if (!ValidateHeights()) {
        ShowMode();
        return;
    }
    m_nEditMode = 1;
    m_bHeightDirty = 1;
    ShowMode();
    RefreshControls();
}

void CTargetManager::OnBacksight()
{
    // The same order as in OnForesight: the foresight height is stored while the foresight is
    // still the edited side.
    if (!ValidateHeights()) {
        ShowMode();
        return;
    }
    m_nEditMode = 0;
    m_bHeightDirty = 1;
    ShowMode();
    RefreshControls();
}

void CTargetManager::OnHeightKillFocus()
{
    double value = 0.0;
    // Leaving the field shows no message. An unreadable text stays as typed with the flag cleared,
    // and ValidateHeights reports it at the next action that needs the height. A readable one is
    // stored and comes back in the standard format.
    if (!targetdlg::RecallHeight(m_strHeight, &value, nullptr)) {
        m_bHeightDirty = 0;
        return;
    }
    if (CTarget* t = CurrentTarget())
        t->SetHeight(value);
    m_bHeightDirty = 1;
    RefreshControls();
}

void CTargetManager::OnTempHeightKillFocus()
{
    double value = 0.0;
    // Works like the height field, but the value belongs to the dialog and not to a target, so
    // switching sides does not change it.
    if (!targetdlg::RecallHeight(m_strTempHeight, &value, nullptr)) {
        m_bTempHeightDirty = 0;
        return;
    }
    m_dTempHeight = value;
    m_bTempHeightDirty = 1;
    RefreshControls();
}

void CTargetManager::OnDefaultHeight()
{
    // The typed height is not checked first, because the default replaces it. Setting the flag
    // lets the refresh overwrite even an unreadable text.
    const T2* driver = targetdlg::Driver();
    if (CTarget* t = CurrentTarget(); t && driver)
        t->SetHeight(t->GetType() != CTarget::Prism ? driver->GetDefaultReflectorlessHeight()
                                                    : driver->GetDefaultPrismHeight());
    m_bHeightDirty = 1;
    RefreshControls();
}

void CTargetManager::OnDefaultTempHeight()
{
    // Without a driver the present value stays and is just formatted again.
    if (const T2* driver = targetdlg::Driver())
        m_dTempHeight = driver->GetDefaultTempHeight();
    m_bTempHeightDirty = 1;
    RefreshControls();
}

void CTargetManager::OnUseTempHeight()
{
    // The click may already have changed the button, so after a refusal the check mark is put back
    // to the stored state.
    if (!ValidateHeights()) {
        m_btnUseTempHeight.SetCheck(m_bUseTempHeight ? 1 : 0);
        return;
    }
    m_bUseTempHeight = m_bUseTempHeight ? 0 : 1;
    RefreshControls();
}

void CTargetManager::OnHeightDefaults()
{
    // The defaults dialog writes to the driver alone. The heights of the working targets stay
    // until one of the default buttons is pressed.
    if (ValidateHeights()) {
        CTargetHeightDefaults defaults(this);
        defaults.DoModal();
    }
    RefreshControls();
}

void CTargetManager::Apply()
{
    T2* driver = targetdlg::Driver();
    // The dialog's indexes are written into the working collection first: GetCurrentTarget below
    // depends on them, and OnOK copies them to the store with the collection. This happens even
    // without a driver.
    m_pWorking->SetCurrentForesightIndex(m_nForesightIndex);
    m_pWorking->SetCurrentBacksightIndex(m_nBacksightIndex);
    if (!driver)
        return;
    // The temporary height is handed over whether or not it is in use. The selection is restored
    // just when it was on at opening and is off now; if it was off throughout, the driver's
    // selection is left alone.
    driver->SetTargetHeight(m_dTempHeight, 3);
    if (m_bUseTempHeight)
        driver->SetTargetSelection(3);
    else if (m_bTempHeightWasOn)
        driver->RestoreTargetSelection();
    // The target holds millimetres and the driver gets metres, so a constant of -17.5 becomes
    // -0.0175. Slot 2 is the backsight and slot 1 the foresight.
    if (const CTarget* bs = m_pWorking->GetCurrentTarget(CTargetCollection::Backsight))
        driver->SetPrismOffset(bs->GetPrismConstant() / 1000.0, 2);
    if (const CTarget* fs = m_pWorking->GetCurrentTarget(CTargetCollection::Foresight))
        driver->SetPrismOffset(fs->GetPrismConstant() / 1000.0, 1);
    t2Services().SaveSettings();
}

void CTargetManager::OnOK()
{
    if (!ReadControls())
        return;
    // With an empty collection nothing is checked, applied or stored, and the dialog simply
    // closes.
    if (m_pWorking->GetCount() > 0) {
        if (!ValidateHeights())
            return;
        // Apply comes before the copy to the store, because it puts the current indexes into the
        // working collection.
        Apply();
        CSettingsXML* store = settingsStore();
        CTargetCollection* own = store ? store->GetTargetCollection() : nullptr;
        if (own) {
            *own = *m_pWorking;
            store->SaveToFile(CSettingsXML::DefaultPath());
            T2* driver = targetdlg::Driver();
            CQVBaseApp* app = QVGetBaseApp();
            const int demo = app && app->GetInstrumentType() == 3 ? 1 : 0;
            own->StoreCurrentIndexes(driver ? driver->GetTsProfile() : nullptr, demo);
            // Runs on the store's collection after it has taken the new targets and current
            // indexes, so what it sets is the accepted choice.
            own->SetInstrumentTargetAndEdm();
        }
    }
    CXGDialog::OnOK();
}

BOOL CTargetManager::OnCommand(UINT id)
{
    // This first switch filters the dialog's own buttons. Other ids, such as those of OK and
    // Cancel, go to the base class without reading the fields here.
    switch (id) {
    case IdBacksight:
    case IdForesight:
    case IdDefaultHeight:
    case IdDefaultTempHeight:
    case IdUseTempHeight:
    case IdHeightDefaults:
    case IdTargetMenu:
    case IdEdmMenu:
        break;
    default:
        return CXGDialog::OnCommand(id);
    }
    // The fields are read before any handler runs, so the handlers work with what is on screen at
    // the click.
    if (!ReadControls())
        return TRUE;
    switch (id) {
    case IdBacksight: OnBacksight(); break;
    case IdForesight: OnForesight(); break;
    case IdDefaultHeight: OnDefaultHeight(); break;
    case IdDefaultTempHeight: OnDefaultTempHeight(); break;
    case IdUseTempHeight: OnUseTempHeight(); break;
    case IdHeightDefaults: OnHeightDefaults(); break;
    case IdTargetMenu: OnTargetMenu(); break;
    // Just IdEdmMenu can reach this default, since the first switch has turned away unknown ids. A
    // new button must be added to both switches.
    default: OnEdmMenu(); break;
    }
    return TRUE;
}

LRESULT CTargetManager::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The field texts are read first because the focus handlers work on the members. Until the
    // dialog is initialised, focus changes are passed on unread.
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS && IsInitialised()) {
        if (LOWORD(wParam) == IdHeight && ReadControls())
            OnHeightKillFocus();
        else if (LOWORD(wParam) == IdTempHeight && ReadControls())
            OnTempHeightKillFocus();
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CTargetManager::OnPaint(CDC& dc)
{
    // Read before the base class paints, so that the layout below does not depend on what that
    // call does to the flag.
    const bool layout = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (layout)
        Layout();
}

void CTargetManager::Layout()
{
    CRect base = GetClientRect();
    // The base layout runs first; the left and right buttons it manages are then moved to the
    // places chosen here.
    LayoutControls(base);
    const CRect client = GetClientRect();
    const int width = client.Width();
    const int half = width / 2;
    const int top = client.top + GetHeaderHeight() + DlgScaleY(2);
    const int modeH = DlgScaleY(40);
    m_btnBacksight.MoveWindow(client.left + DlgScaleX(2), top, half - DlgScaleX(4), modeH);
    m_btnForesight.MoveWindow(half + DlgScaleX(2), top, half - DlgScaleX(4), modeH);

    const int barH = DlgScaleY(32);
    const int barY = client.bottom - DlgScaleY(1) - barH;
    const int w = width / 3 - DlgScaleX(1);
    if (CWnd* ok = GetLeftButton())
        ok->MoveWindow(client.left + DlgScaleX(1), barY, w, barH);
    const int middle = client.left + DlgScaleX(2) + w;
    m_btnHeightDefaults.MoveWindow(middle, barY, w, barH);
    const int right = middle + DlgScaleX(1) + w;
    // Cancel takes what is left of the bar, so rounding leaves no hole at the edge. At a scale of
    // 1 and a width of 320, w is 105, the middle button starts at 107 and Cancel at 213 with a
    // width of 106.
    if (CWnd* cancel = GetRightButton())
        cancel->MoveWindow(right, barY, client.right - DlgScaleX(1) - right, barH);

    // The rows between the mode buttons and the bottom bar.
    const int gap = DlgScaleY(3);
    const int left = client.left + DlgScaleX(2);
    const int inner = width - DlgScaleX(4);
    int y = top + modeH + gap;
    const int rows = 5;
    // The free height is shared by five rows, each followed by a gap: 215 with a gap of 3 gives
    // 215 / 5 - 3 = 40. The lower limit of 20 keeps the rows usable on a low screen, where they
    // may then reach into the bottom bar.
    const int rowH = std::max(DlgScaleY(20), (barY - gap - y) / rows - gap);
    m_btnTargetMenu.MoveWindow(left, y, inner, rowH);
    y += rowH + gap;
    targetdlg::PlaceLabel(m_constant, left, y, inner, rowH);
    y += rowH + gap;
    m_btnEdmMenu.MoveWindow(left, y, inner, rowH);
    y += rowH + gap;
    // Both height rows share these columns, so their fields and buttons line up. With inner at 320
    // and a scale of 1 the label column is 120, the field 80 and the button gets the remaining 116
    // after a space of 4.
    const int labelW = inner * 3 / 8;
    const int editW = inner / 4;
    const int buttonX = left + labelW + editW + DlgScaleX(4);
    targetdlg::PlaceLabel(m_heightLabel, left, y, labelW - DlgScaleX(2), rowH);
    m_editHeight.MoveWindow(left + labelW, y, editW, rowH);
    m_btnDefaultHeight.MoveWindow(buttonX, y, left + inner - buttonX, rowH);
    y += rowH + gap;
    m_btnUseTempHeight.MoveWindow(left, y, labelW - DlgScaleX(2), rowH);
    m_editTempHeight.MoveWindow(left + labelW, y, editW, rowH);
    m_btnDefaultTempHeight.MoveWindow(buttonX, y, left + inner - buttonX, rowH);
}
