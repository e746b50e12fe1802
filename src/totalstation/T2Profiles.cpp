// The driver's instrument profiles: the stored lists with their selections,
// the current copies, their values, the tolerance check, automatic layout and
// the configuration menu.
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"

#include <QMutexLocker>

#include <cmath>

#include <tinyxml.h>

#include "menus/Menu1Dlg.h"
#include "ui/units/COrientate.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/SettingsXML.h"
#include "ui/units/CSurveyUtility.h"

namespace {

constexpr std::uint32_t kDemoModel = CProfileBase::DemoModel;

// A string resource that loads as empty yields the built-in English text, so menus and messages
// still show something when the resource is absent.
QString textOr(int id, const char* fallback)
{
    const QString t = CLoadStr(id);
    return t.isEmpty() ? QString::fromUtf8(fallback) : t;
}

// Removing entry i keeps a selection on the profile it named.
void shiftAfterRemoval(int& selected, int removed)
{
    // With entry 1 removed, a selection of 3 becomes 2 and a selection of 0 stays. A selection
    // equal to the removed index also stays, so it then names the entry that moved up, or lies one
    // past the end if the last entry went. It therefore still has to pass inList before use.
    if (selected > removed)
        --selected;
}

template <class List>
bool inList(const List& list, int index)
{
    // The size is cast to int so that both comparisons are signed. An empty list accepts no index,
    // not even 0.
    return index >= 0 && index < int(list.size());
}

// The laser device that measures points in space.
bool isThreeDLaser(std::uint32_t code)
{
    // A code with no laser device record gives a null pointer and counts as not 3D.
    const T2LaserDeviceRecord* device = T2LaserDeviceOf(code);
    return device && device->ThreeD;
}

} // namespace

T2ProgramServices& t2Services()
{
    // One instance serves the whole program. It is built on the first call, so callers during
    // start-up do not depend on the order of static initialisation.
    static T2ProgramServices services;
    return services;
}

// ---- the two sections of the settings store -----------------------------------

class T2::ProfileSection : public CSettingsSection
{
public:
    // The section keeps a reference to the driver and no profile data of its own, so it must not
    // be used after the driver is gone.
    ProfileSection(T2& driver, bool laser) : m_driver(driver), m_laser(laser) {}
    int WriteXml(TiXmlElement* parent) override
    {
        return m_laser ? m_driver.SaveLaserProfiles(parent) : m_driver.SaveTsProfiles(parent);
    }
    // The second argument is ignored, so the driver's load methods cannot tell which value the
    // store passed.
    int ReadXml(const TiXmlElement* element, double) override
    {
        return m_laser ? m_driver.LoadLaserProfiles(element) : m_driver.LoadTsProfiles(element);
    }

private:
    T2& m_driver;
    bool m_laser;
};

void T2::RegisterProfileSections(CSettingsXML& store)
{
    // The driver is registered with one store at a time. Moving to another store first takes the
    // sections out of the old one, which would otherwise keep pointers to them.
    if (m_profileStore && m_profileStore != &store)
        UnregisterProfileSections();
    // The two section objects are made once and reused by later registrations. The driver owns
    // them and the store is handed raw pointers, so they have to be unregistered before they are
    // destroyed.
    if (!m_tsSection) {
        m_tsSection = std::make_unique<ProfileSection>(*this, false);
        m_laserSection = std::make_unique<ProfileSection>(*this, true);
    }
    m_profileStore = &store;
    store.RegisterSection(QString::fromLatin1(CSettingsXML::SectionName(CSettingsXML::Farlo_Profiles)),
                          m_laserSection.get());
    store.RegisterSection(QString::fromLatin1(CSettingsXML::SectionName(CSettingsXML::TS_Profiles)),
                          m_tsSection.get());
}

void T2::UnregisterProfileSections()
{
    CSettingsXML* store = m_profileStore;
    if (!store)
        return;
    m_profileStore = nullptr;
    const QString ts = QString::fromLatin1(CSettingsXML::SectionName(CSettingsXML::TS_Profiles));
    const QString laser = QString::fromLatin1(CSettingsXML::SectionName(CSettingsXML::Farlo_Profiles));
    // A section is removed only while the store still holds this driver's own object under the
    // name. If something else has since registered under that name, it stays.
    if (store->GetRegisteredSection(ts) == m_tsSection.get())
        store->UnregisterSection(ts);
    if (store->GetRegisteredSection(laser) == m_laserSection.get())
        store->UnregisterSection(laser);
}

// ---- loading and saving ------------------------------------------------------------

int T2::LoadTsProfiles(const TiXmlElement* element)
{
    // A second load replaces the list rather than adding to it.
    m_lists.SelectedTs = m_lists.SelectedDemo = 0;
    if (element) {
        m_lists.ReadTSProfiles(element);
    } else {
        m_lists.TsProfiles().clear();
    }
    // This has to come before the range checks below. It can erase entries and append new ones,
    // and each append also moves one of the selections to the new entry.
    EnsureDemoProfile();
    auto& list = m_lists.TsProfiles();
    if (!list.empty()) {
        // A stored selection outside the list falls back to the first profile.
        if (!inList(list, m_lists.SelectedTs))
            m_lists.SelectedTs = 0;
        if (!inList(list, m_lists.SelectedDemo))
            m_lists.SelectedDemo = 0;
        SelectTsProfile(m_lists.SelectedTs);
    } else {
        AddTsProfile(QStringLiteral("Sample"));
        SelectModel(m_tsProfile->GetModel(), 0);
    }
    EnsureLaserProfiles();
    selectModelOfActiveKind();
    return 1;
}

void T2::selectModelOfActiveKind()
{
    // Adding the default laser profiles selects their models; the profile of
    // the instrument type in use decides which model the driver works with,
    // and a profile without a model leaves none chosen.
    const int type = GetInstrumentType();
    // Type 256 with no usable laser selection falls through to the total-station list instead of
    // returning without a profile.
    if (type == 256 && inList(m_lists.FarloProfiles(), m_lists.SelectedFarlo)) {
        SelectLaserProfile(m_lists.SelectedFarlo);
        return;
    }
    const int index = type == 3 ? m_lists.SelectedDemo : m_lists.SelectedTs;
    if (!inList(m_lists.TsProfiles(), index))
        return;
    SelectTsProfile(index);
    const unsigned code = m_tsProfile->GetModel();
    // SelectTsProfile skips the model choice for code 0, so the driver would go on with the model
    // chosen earlier. Choosing T2_NO_MODEL clears that, and code 0 is then written again so the
    // current copy ends without a model whatever the call stored in it.
    if (code == 0) {
        SelectModel(T2_NO_MODEL, 0);
        m_tsProfile->SetModel(code);
    }
}

void T2::EnsureDemoProfile()
{
    // The description is loaded once and then kept. AddTsProfile and FillTsProfileCombo recognise
    // the demo by this text, so it has to be set before either compares against it.
    if (m_demoDescription.isEmpty())
        m_demoDescription = textOr(16541, "Total Station Demo");
    auto& list = m_lists.TsProfiles();
    int demos = 0;
    // The index advances only past entries that stay, because an erase moves the next entry into
    // slot i.
    for (int i = 0; i < int(list.size());) {
        if (list[i]->GetModel() == kDemoModel)
            ++demos;
        // An entry that has the demo's name but no model is dropped and made anew below. With the
        // list A, demo without model, B and SelectedTs at 2, the erase leaves A, B with SelectedTs
        // at 1, and the new demo is appended at index 2. Left in place, the old entry would make
        // the name a duplicate and AddTsProfile would refuse the new one.
        if (list[i]->GetDescription() == m_demoDescription && list[i]->GetModel() == CProfileBase::NoModel) {
            list.erase(list.begin() + i);
            shiftAfterRemoval(m_lists.SelectedTs, i);
            shiftAfterRemoval(m_lists.SelectedDemo, i);
            continue;
        }
        ++i;
    }
    if (demos == 0)
        AddTsProfile(m_demoDescription);
    // From an empty list the demo goes in at index 0 and Sample at 1, so there is an ordinary
    // profile to select beside the demo.
    if (list.size() == 1)
        AddTsProfile(QStringLiteral("Sample"));
}

int T2::SaveTsProfiles(TiXmlElement* parent)
{
    RestoreHeldSearchMode();
    EnsureDemoProfile();
    // Invalid profiles leave the list itself, not only the file; the
    // selections keep naming the profiles they named.
    auto& list = m_lists.TsProfiles();
    for (int i = 0; i < int(list.size());) {
        if (list[i]->IsValid()) {
            ++i;
            continue;
        }
        list.erase(list.begin() + i);
        shiftAfterRemoval(m_lists.SelectedTs, i);
        shiftAfterRemoval(m_lists.SelectedDemo, i);
    }
    return m_lists.WriteTSProfiles(parent);
}

int T2::LoadLaserProfiles(const TiXmlElement* element)
{
    DeleteLaserProfiles();
    m_lists.SelectedFarlo = 0;
    // Without the section the total-station load puts the defaults in.
    if (!element)
        return 1;
    m_lists.ReadFarloProfiles(element);
    auto& list = m_lists.FarloProfiles();
    if (!list.empty()) {
        if (!inList(list, m_lists.SelectedFarlo))
            m_lists.SelectedFarlo = 0;
        SelectLaserProfile(m_lists.SelectedFarlo);
    } else {
        // A section that is there but holds no profiles gets this single entry. The two defaults
        // of EnsureLaserProfiles go in only when the list is still empty later.
        AddLaserProfile(QStringLiteral("Farlo Sample"));
    }
    return 1;
}

void T2::EnsureLaserProfiles()
{
    if (!m_lists.FarloProfiles().empty())
        return;
    m_lists.SelectedFarlo = 0;
    // Each add selects what it appended, so after both calls SelectedFarlo is 1, the second entry,
    // and that entry is the current copy.
    AddLaserProfile(QStringLiteral("3D Farlo"));
    AddLaserDeviceProfile(QStringLiteral("Farlo K472"));
}

int T2::SaveLaserProfiles(TiXmlElement* parent)
{
    // A null parent is refused before the list is touched, so a failed call adds no default
    // profiles.
    if (!parent)
        return 0;
    EnsureLaserProfiles();
    return m_lists.WriteFarloProfiles(parent);
}

int T2::SaveProfileSettings()
{
    // Edits are made on the current copy while the store writes the lists, so the copy has to go
    // back into its list entry before the save.
    SyncProfileWithList(0);
    if (m_lists.TsProfiles().empty()) {
        m_lists.SelectedTs = m_lists.SelectedDemo = 0;
        AddTsProfile(QStringLiteral("Sample"));
    }
    CSettingsXML* store = m_profileStore;
    // The registered store comes first, then the application's. With neither, nothing is written
    // and the result is 0.
    if (!store)
        if (CQVBaseApp* app = QVGetBaseApp())
            store = app->GetSettingsXml();
    return store ? store->Save() : 0;
}

// ---- list operations --------------------------------------------------------------

void T2::AddTsProfile(const QString& description)
{
    auto profile = std::make_unique<CProfileT2>();
    // Reset runs before the description and model are set, so its defaults cannot overwrite them.
    profile->Reset();
    profile->SetDescription(description);
    // A profile becomes the demo through its name: the demo description gives it the demo model.
    // While that description is not loaded yet, no profile is treated this way.
    if (!m_demoDescription.isEmpty() && profile->GetDescription() == m_demoDescription)
        profile->SetDemoModel();
    // A name already in the list adds nothing and leaves the selection as it was. The caller gets
    // no sign of it.
    if (!IsProfileNameUnique(*profile, 0))
        return;
    m_lists.TsProfiles().push_back(std::move(profile));
    SelectTsProfile(int(m_lists.TsProfiles().size()) - 1);
}

namespace {

std::unique_ptr<CProfileFarlo> newLaserProfile(const QString& description, unsigned model)
{
    auto profile = std::make_unique<CProfileFarlo>();
    profile->Reset();
    profile->SetDescription(description);
    profile->SetModel(model);
    return profile;
}

} // namespace

void T2::AddLaserProfile(const QString& description)
{
    // Names are not compared here, unlike in AddTsProfile, so two laser profiles may share a
    // description.
    m_lists.FarloProfiles().push_back(newLaserProfile(description, 0x20000002));
    SelectLaserProfile(int(m_lists.FarloProfiles().size()) - 1);
}

void T2::AddLaserDeviceProfile(const QString& description)
{
    auto profile = newLaserProfile(description, 0x20000008);
    profile->SetConnType(0);
    m_lists.FarloProfiles().push_back(std::move(profile));
    SelectLaserProfile(int(m_lists.FarloProfiles().size()) - 1);
}

void T2::SelectTsProfile(int index)
{
    auto& list = m_lists.TsProfiles();
    // An index outside the list leaves the current copy, the selections and the model unchanged,
    // which lets callers pass 0 for a list that may be empty.
    if (!inList(list, index))
        return;
    *m_tsProfile = *list[index];
    // The targets are loaded from the fresh copy, so this has to follow the assignment. The copy
    // is separate from the list entry, and later edits reach the entry only through
    // SyncProfileWithList.
    t2Services().LoadTargetIndexes(*m_tsProfile);
    // The profile's own model decides which selection moves, not the instrument type. Choosing an
    // ordinary profile thus leaves the demo selection alone, and the other way round.
    if (CProfileBase::IsDemoModel(m_tsProfile->GetModel()))
        m_lists.SelectedDemo = index;
    else
        m_lists.SelectedTs = index;
    const std::uint32_t code = m_tsProfile->GetModel();
    // The model is set up again only when it differs from the one in use. Code 0 keeps the present
    // model, and selectModelOfActiveKind deals with that case.
    if (code != 0 && code != m_model.ModelCode)
        SelectModel(code, 0);
}

void T2::SelectLaserProfile(int index)
{
    auto& list = m_lists.FarloProfiles();
    if (!inList(list, index))
        return;
    *m_laserProfile = *list[index];
    m_lists.SelectedFarlo = index;
    const std::uint32_t code = m_laserProfile->GetModel();
    // The comparison is with the laser's model code, which is kept apart from the total station's
    // in m_model.
    if (code != 0 && code != m_laser.ModelCode)
        SelectModel(code, 0);
}

void T2::DeleteTsProfile(int index)
{
    auto& list = m_lists.TsProfiles();
    if (!inList(list, index))
        return;
    list.erase(list.begin() + index);
    // If the last profile was deleted, this call returns at once and the current copy keeps its
    // values.
    SelectTsProfile(0);
}

void T2::DeleteLaserProfile(int index)
{
    auto& list = m_lists.FarloProfiles();
    if (!inList(list, index))
        return;
    list.erase(list.begin() + index);
    SelectLaserProfile(0);
}

void T2::DeleteAllProfiles()
{
    // Only the lists are emptied. The selections and both current copies keep their old values, so
    // a selection may now point outside its list.
    m_lists.TsProfiles().clear();
    DeleteLaserProfiles();
}

void T2::DeleteLaserProfiles()
{
    m_lists.FarloProfiles().clear();
}

// The first entry with the same description decides, and case counts. With copyIfFound 1 that
// entry is overwritten by the given profile, yet the result is still false, so false then means
// found and replaced. A profile that is itself in the list finds itself, or an earlier namesake,
// and so is not unique.
bool T2::IsProfileNameUnique(const CProfileT2& profile, int copyIfFound)
{
    for (auto& entry : m_lists.TsProfiles()) {
        if (entry->GetDescription() != profile.GetDescription())
            continue;
        if (copyIfFound == 1 && entry.get() != &profile)
            *entry = profile;
        return false;
    }
    return true;
}

void T2::SyncProfileWithList(int toCurrent)
{
    // Selecting a model of the other kind takes the model off the current
    // copy (so that the active profile follows the kind); the list entry
    // keeps its model then, or the next save would drop the profile.
    const auto sync = [toCurrent](CProfileBase& current, CProfileBase& entry, auto& typedCurrent, auto& typedEntry) {
        // The whole profile is assigned through the typed references, since assigning through the
        // base class would copy only the base part. The base references serve the model code.
        if (toCurrent == 1) {
            typedCurrent = typedEntry;
            return;
        }
        // The model has to be read before the assignment overwrites it. If the entry has 0x100004
        // and the current copy has no model, the entry takes all the copy's values and then gets
        // 0x100004 back.
        const unsigned kept = entry.GetModel();
        typedEntry = typedCurrent;
        if (current.GetModel() == CProfileBase::NoModel)
            entry.SetModel(kept);
    };
    if (GetInstrumentType() == 256) {
        auto& list = m_lists.FarloProfiles();
        if (inList(list, m_lists.SelectedFarlo))
            sync(*m_laserProfile, *list[m_lists.SelectedFarlo], *m_laserProfile, *list[m_lists.SelectedFarlo]);
        return;
    }
    auto& list = m_lists.TsProfiles();
    // The current copy's model picks the entry to match, just as SelectTsProfile picked the
    // selection to set.
    const int index = CProfileBase::IsDemoModel(m_tsProfile->GetModel()) ? m_lists.SelectedDemo : m_lists.SelectedTs;
    if (inList(list, index))
        sync(*m_tsProfile, *list[index], *m_tsProfile, *list[index]);
}

void T2::FillTsProfileCombo(CComboEx* combo, int kind)
{
    if (!combo)
        return;
    // Kind 3 appends the demo to whatever the combo already holds, while the other kinds start
    // from an empty one.
    if (kind != 3)
        combo->ResetContent();
    if (m_demoDescription.isEmpty())
        m_demoDescription = textOr(16541, "Total Station Demo");
    auto& list = m_lists.TsProfiles();
    for (int i = 0; i < int(list.size()); ++i) {
        const CProfileT2& p = *list[i];
        if (CProfileBase::IsDemoModel(p.GetModel())) {
            if (kind == 3 && p.GetDescription() == m_demoDescription) {
                combo->AddItem(p.GetDescription(), i);
                m_lists.SelectedDemo = i;
            }
        } else if (kind == 2) {
            // The item data is the list index, not the position in the combo. For a list of demo,
            // A, B the combo shows A and B with data 1 and 2, so its position 0 stands for profile
            // 1.
            combo->AddItem(p.GetDescription(), i);
        }
    }
    int& selected = kind == 3 ? m_lists.SelectedDemo : m_lists.SelectedTs;
    combo->SelectByData(selected, 1);
    // An empty combo has no selection to store back.
    const int data = combo->GetSelData();
    if (data != CB_ERR)
        selected = data;
}

void T2::FillLaserProfileCombo(CComboEx* combo)
{
    if (!combo)
        return;
    combo->ResetContent();
    auto& list = m_lists.FarloProfiles();
    for (int i = 0; i < int(list.size()); ++i)
        if (!CProfileBase::IsFarloModel(list[i]->GetModel()))
            combo->AddItem(list[i]->GetDescription(), i);
    combo->SelectByData(m_lists.SelectedFarlo, 1);
    const int data = combo->GetSelData();
    if (data != CB_ERR)
        m_lists.SelectedFarlo = data;
}

// ---- values of the current total-station profile ------------------------------

void T2::SetEdmTolerance(double value, int kind)
{
    CProfileT2& p = *m_tsProfile;
    // Kinds 4 to 6 are stored without sign, so -5 becomes 5. CheckTolerances compares them with
    // absolute differences, and a negative limit would be exceeded by every measurement. Kinds 1
    // to 3 are kept as given, and an unknown kind changes nothing.
    switch (kind) {
    case 1: p.EdmMin = value; break;
    case 2: p.EdmMax = value; break;
    case 3: p.EdmDistStdDev = value; break;
    case 4: p.ToleranceHorzAngle = std::fabs(value); break;
    case 5: p.ToleranceVertAngle = std::fabs(value); break;
    case 6: p.ToleranceDistance = std::fabs(value); break;
    default: break;
    }
}

double T2::GetEdmTolerance(int kind) const
{
    const CProfileT2& p = *m_tsProfile;
    switch (kind) {
    case 1: return p.EdmMin;
    case 2: return p.EdmMax;
    case 3: return p.EdmDistStdDev;
    case 4: return p.ToleranceHorzAngle;
    case 5: return p.ToleranceVertAngle;
    case 6: return p.ToleranceDistance;
    default: return 0.0;
    }
}

double T2::GetHzAngleTolerance() const
{
    // The value -1 means there is no profile. It cannot be mistaken for a limit set through
    // SetEdmTolerance, which stores none below zero.
    return m_tsProfile ? m_tsProfile->ToleranceHorzAngle : -1.0;
}

void T2::SetSearchSettings(const T2SearchSettings& s)
{
    *m_tsProfile->GetSearch() = s;
}

T2SearchSettings T2::GetSearchSettings() const
{
    return *m_tsProfile->GetSearch();
}

void T2::HoldSearchMode(int mode)
{
    T2SearchSettings* search = m_tsProfile->GetSearch();
    // Only the first hold saves the settings, so a second one cannot save a held mode as the
    // user's. With mode 1 in force, holding 64 and then 128 keeps 1 as the saved mode, and the
    // restore compares with 128 and brings back 1.
    if (m_searchHeld == 0)
        m_heldSearch = *search;
    m_searchHeld = 1;
    m_heldMode = mode;
    search->Mode = mode;
}

int T2::RestoreHeldSearchMode()
{
    if (m_searchHeld == 0)
        return 0;
    // The hold ends here whichever way the comparison goes, so a second call returns 0. The result
    // is 1 only when the saved settings, the whole block and not just the mode, were put back.
    m_searchHeld = 0;
    T2SearchSettings* search = m_tsProfile->GetSearch();
    // A mode the user chose since is the user's own.
    if (search->Mode != m_heldMode)
        return 0;
    *search = m_heldSearch;
    return 1;
}

bool T2::UsesSearchMode64Or128() const
{
    const int mode = GetSearchMode();
    return mode == 64 || mode == 128;
}

int T2::SetGuideLightLevel(int level)
{
    const T2CommandSlot* slot = level == 1   ? &m_model.GuideLightLowCommand
                                : level == 2 ? &m_model.GuideLightMediumCommand
                                : level == 3 ? &m_model.GuideLightHighCommand
                                             : nullptr;
    // An empty command slot means the model has no such level. That and any level outside 1 to 3
    // return 0 and leave the stored level alone. On success only the profile changes; nothing is
    // sent to the instrument here.
    if (!slot || slot->Length == 0)
        return 0;
    m_tsProfile->EGLLevel = level;
    return 1;
}

void T2::SetPrismOffset(double value, int kind)
{
    // The same lock covers the two prism offsets, the apply flag and the EDM mode index in the
    // accessors below. A kind other than 1 (foresight) or 2 (backsight) is ignored.
    QMutexLocker lock(&m_profileLock);
    if (kind == 1)
        m_tsProfile->PrismOffsetFS = value;
    else if (kind == 2)
        m_tsProfile->PrismOffsetBS = value;
}

void T2::SetApplyPrismOffset(int on)
{
    QMutexLocker lock(&m_profileLock);
    m_tsProfile->ApplyPrismOffset = on;
}

int T2::GetApplyPrismOffset() const
{
    QMutexLocker lock(&m_profileLock);
    return m_tsProfile->ApplyPrismOffset;
}

int T2::GetEdmModeIndex() const
{
    QMutexLocker lock(&m_profileLock);
    return m_tsProfile->EdmModeIndex;
}

void T2::setEdmModeIndex(int index)
{
    QMutexLocker lock(&m_profileLock);
    m_tsProfile->EdmModeIndex = index;
}

bool T2::IsTrackingEdmModeSelected() const
{
    // The mode numbers below are read as tracking modes for these models only. Index 3 on a model
    // not listed gives false.
    switch (m_tsProfile->GetModel()) {
    case 0x100004: case 0x100008: case 0x4000008: case 0x80010002: case 0x80020002:
        break;
    default:
        return false;
    }
    // GetEdmModeIndex takes m_profileLock itself, so a caller must not already hold that lock
    // unless it is recursive.
    switch (GetEdmModeIndex()) {
    case 3: case 4: case 8: case 9: case 13: case 14: return true;
    default: return false;
    }
}

// ---- checks -------------------------------------------------------------------------

int T2::CheckTolerances(const QString& title, double dHz, double dV, double dDist)
{
    const CProfileT2& p = *m_tsProfile;
    QString message;
    // A difference equal to the tolerance still passes: with a limit of 5, -5 is accepted and 5.1
    // is reported. The piece added after the text closes its bracket and puts the seconds mark
    // behind the number.
    if (std::fabs(dHz) > p.ToleranceHorzAngle)
        message += textOr(34907, "The horizontal angles differ by more than the tolerance (%1")
                       .arg(p.ToleranceHorzAngle)
                   + QStringLiteral("\").\n");
    if (std::fabs(dV) > p.ToleranceVertAngle)
        message += textOr(34908, "The vertical angles differ by more than the tolerance (%1")
                       .arg(p.ToleranceVertAngle)
                   + QStringLiteral("\").\n");
    CQVBaseApp* app = QVGetBaseApp();
    const auto* units = app ? dynamic_cast<const CSurveyUtility*>(app->UtilBase()) : nullptr;
    // The tolerance is stored in metres while dDist comes in the job's length unit, so the limit
    // is converted before the comparison. In a job in feet, 0.01 m becomes about 0.033. Without
    // the application's unit helper the limit is used as it is.
    const double distTolerance =
        units ? units->ConvertDistance(p.ToleranceDistance, UL_Metre, UL_Job) : p.ToleranceDistance;
    if (std::fabs(dDist) > distTolerance) {
        const QString shown = units ? units->FormatLength(p.ToleranceDistance, 0, UL_Metre, UL_Job, -1)
                                    : QString::number(p.ToleranceDistance, 'f', 3);
        message += textOr(34909, "The distances differ by more than the tolerance (%1).\n").arg(shown);
    }
    // With nothing exceeded the user is not asked. Otherwise all exceeded limits go into one
    // question, and only a yes gives 1.
    if (message.isEmpty())
        return 1;
    message += textOr(35511, "Accept the measurement?");
    CPrompt prompt(title, nullptr, 4);
    return prompt.AskYesNo(message) == 1 ? 1 : 0;
}

int T2::IsStationOriented()
{
    CQVBaseApp* app = QVGetBaseApp();
    CTraverseCtrlBase* controller = app ? app->GetTraverseCtrlBase() : nullptr;
    const COrientate* orientation = controller ? controller->GetOrientation() : nullptr;
    // With no application, controller or orientation the station counts as not set up.
    if (!orientation)
        return 0;
    // Asked on a copy: the check refreshes the backsight azimuth, and the
    // status thread asks too.
    COrientate copy = *orientation;
    // A laser meter has no backsight to observe.
    return copy.IsSetUp(CProfileBase::IsFarloModel(GetModelCode()) ? 0 : 1);
}

bool T2::CanAutoLocate(int laserDeviceOnly) const
{
    const int type = GetInstrumentType();
    if (type != 2 && type != 256)
        return false;
    const std::uint32_t code = GetModelCode();
    if (laserDeviceOnly == 1)
        return isThreeDLaser(code);
    const T2ModelRecord* row = T2ModelOf(code);
    // A model without a record gives a null row and cannot locate automatically, unless it is a 3D
    // laser, which needs no row.
    return isThreeDLaser(code) || (row && row->AutoLocate);
}

bool T2::IsLaserLayoutMode() const
{
    // A 3D laser device is in layout mode whatever the stored flag says, so switching the flag off
    // has no effect on the result for it.
    if (GetInstrumentType() == 256 && isThreeDLaser(GetModelCode()))
        return true;
    return m_laserLayout != 0;
}

void T2::SetLaserLayoutMode(int on)
{
    const int old = m_laserLayout;
    m_laserLayout = on;
    const bool laserDevice = GetInstrumentType() == 256 && isThreeDLaser(GetModelCode());
    // Other instruments imitate the laser device: the pointer and the reflectorless targets follow
    // the flag. Both calls are made even when the flag did not change, while the instrument bar is
    // redrawn only on a change.
    if (!laserDevice) {
        SetLaserPointer(on);
        t2Services().UseReflectorlessTargets(on);
    }
    if (old != on)
        t2Services().RedrawInstrumentBar();
}

// ---- configuration menu -----------------------------------------------------------

void T2::RunConfigurationMenu(CWnd* parent)
{
    const int type = GetInstrumentType();
    for (;;) {
        CMenu1Dlg menu(parent);
        menu.SetTitle(type == 256 ? textOr(15561, "Laser Meter Setup")
                                  : textOr(35001, "Instrument Setup"));
        menu.SetHelpPage(QStringLiteral("Total_Station_Configuration.htm"));
        menu.SetRightButton(menu.GetAltRightButtonText(), -1, -1);
        // Type 3 gets no port and no search page, type 256 gets the port page alone, and other
        // types get all five entries.
        if (type != 3)
            menu.AddItem(textOr(35003, "Make and Port"), ConfigMakePort, 2913);
        if (type != 256) {
            menu.AddItem(textOr(28849, "Target Manager"), ConfigTargets, 3346);
            menu.AddItem(textOr(35004, "EDM"), ConfigEdm, 2999);
            menu.AddItem(textOr(35005, "Tolerances"), ConfigTolerance, 2999);
            if (type != 3)
                menu.AddItem(textOr(35006, "Search"), ConfigSearch, 2995);
        }
        const int result = menu.RunMenu(0);
        if (result != CMenu1Dlg::ResultChosen)
            break;
        const int item = menu.GetChosenId();
        // The check relies on ConfigMakePort being the lowest and ConfigTargets the highest page
        // id. A page numbered outside that range would only bring the menu up again.
        if (item < ConfigMakePort || item > ConfigTargets)
            continue;
        // The state is taken before the page runs, so the menu closes only when the connection was
        // made on that page. With an instrument already connected, the menu comes back.
        const int wasConnected = IsConnected();
        const int pageResult = t2Services().RunConfigurationPage(item, parent);
        if (item == ConfigMakePort && !wasConnected && IsConnected())
            break;
        if (item == ConfigTargets && pageResult == IDOK)
            t2Services().ApplyCurrentTarget();
    }
    // Both ways out of the loop end here, so page edits to the current copy reach the list even
    // when the user just leaves the menu. Nothing is written to the settings store at this point.
    SyncProfileWithList(0);
}
