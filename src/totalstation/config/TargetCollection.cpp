/*
 * Keeps the targets by value in one vector with two current positions, and carries both between
 * the settings file, the profiles, the driver and the instrument. Read puts the built-in targets
 * in first and then passes each parsed element through AddTarget, so a stored entry updates its
 * built-in counterpart instead of doubling it. The current positions are loaded separately and may
 * be out of range until used; GetAt absorbs that, and CheckCurrentTargets fits them to a family.
 * Pointers handed out point into the vector, so they must not be kept across adding, removing or
 * reading targets.
 */
#include "totalstation/config/TargetCollection.h"

#include "tools/base/QVBaseApp.h"
#include "totalstation/T2.h"
#include "totalstation/config/ProgramDriver.h"
#include "totalstation/config/TargetSendHost.h"
#include "ui/settings/Profiles.h"
#include "ui/settings/XmlSupport.h"

#include <climits>
#include <cmath>
#include <memory>
#include <tinyxml.h>

namespace {

// Serves both as the key under which the store registers the collection and as the name of the
// element that Write creates.
constexpr const char* kSection = "TargetCollection";
constexpr const char* kTarget = "Target";

// Converting a double outside the int range is undefined in C++, so the value is clamped first:
// 3e9 gives INT_MAX, -1.9 gives -1 and NaN gives 0.
int truncToInt(double v)
{
    if (std::isnan(v))
        return 0;
    v = std::trunc(v);
    return v >= double(INT_MAX) ? INT_MAX : v <= double(INT_MIN) ? INT_MIN : static_cast<int>(v);
}

// Integer of an attribute: its leading digits, 0 when absent or not a number.
int intAttribute(const TiXmlElement* e, const char* name)
{
    const long long v = qvxml::LeadingInteger(e->Attribute(name));
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

void addValue(TiXmlElement* parent, const char* name, const std::string& text)
{
    // LinkEndChild hands ownership to the parent node, so neither the element nor its text is
    // deleted here.
    auto* e = new TiXmlElement(name);
    e->LinkEndChild(new TiXmlText(text.c_str()));
    parent->LinkEndChild(e);
}

// One Target element of the current layout into a fresh target; a key that is
// missing or refused keeps the empty target's value.
void readCurrent(const TiXmlElement* e, CTarget& t)
{
    // The family is an attribute, where the other values are child elements. A missing one gives
    // 0, the generic family.
    const int family = intAttribute(e, "Manufacturer");
    int i = 0;
    double d = 0.0;
    if (CSettingsXML::ReadInt(e, QStringLiteral("Type"), i))
        t.SetType(i);
    if (CSettingsXML::ReadDouble(e, QStringLiteral("Height"), d))
        t.SetHeight(d);
    if (CSettingsXML::ReadDouble(e, QStringLiteral("PrismConstant"), d))
        t.SetPrismConstant(d);
    if (CSettingsXML::ReadInt(e, QStringLiteral("Icon"), i))
        t.SetKind(i);
    // Older writers named the kind so; it wins over Icon.
    if (CSettingsXML::ReadInt(e, QStringLiteral("PrismDefine"), i))
        t.SetKind(i);
    if (CSettingsXML::ReadInt(e, QStringLiteral("Define"), i))
        t.SetDefine(i);
    // A family outside 0 to 6 is refused, which leaves the fresh target in family 0.
    t.SetManufacturer(family);
    // A valid index also goes to the driver, with send 0; -1 is only stored.
    if (CSettingsXML::ReadDouble(e, QStringLiteral("EdmMode"), d))
        t.SetEdmMode(truncToInt(d), 0, nullptr);
}

// One Target element of the legacy layout; false for a target of the old
// instrument list, which the built-in tables replace.
bool readLegacy(const TiXmlElement* e, CTarget& t)
{
    if (intAttribute(e, "IsTolvane") > 0)
        return false;
    t.SetManufacturer(0);
    QString type;
    // Any text other than RL or Tape, compared without regard to case, makes the target a prism.
    CSettingsXML::ReadString(e, QStringLiteral("Type"), type);
    if (type.compare(QLatin1String("RL"), Qt::CaseInsensitive) == 0)
        t.SetType(CTarget::Reflectorless);
    else if (type.compare(QLatin1String("Tape"), Qt::CaseInsensitive) == 0)
        t.SetType(CTarget::Tape);
    else
        t.SetType(CTarget::Prism);
    double d = 0.0;
    if (CSettingsXML::ReadDouble(e, QStringLiteral("PrismConstant"), d))
        t.SetPrismConstant(d);
    // In this layout the key holds the kind, so 3.0 becomes kind 3 and a value above 9 leaves kind
    // 4. Height, reflector code and EDM mode are not read and stay 0, 9 and -1.
    if (CSettingsXML::ReadDouble(e, QStringLiteral("PrismDefine"), d))
        t.SetKind(truncToInt(d));
    return true;
}

} // namespace

// Defined here rather than in the store: the store's library lies below this
// one and knows the collection only through its section.
CTargetCollection* CSettingsXML::GetTargetCollection()
{
    const QString name = QString::fromLatin1(kSection);
    // A section registered under this name but of another class fails the cast and is treated like
    // a missing one.
    if (auto* list = dynamic_cast<CTargetCollection*>(GetRegisteredSection(name)))
        return list;
    auto made = std::make_unique<CTargetCollection>(this);
    // The raw pointer is taken before the move, because made may no longer hold the object
    // afterwards. It is returned only if the store accepted the section.
    CTargetCollection* list = made.get();
    if (!AdoptSection(name, std::move(made)))
        return nullptr;
    return list;
}

CTargetCollection::CTargetCollection(CSettingsXML* owner) : CSettingsCollection(owner) {}

CTargetCollection::~CTargetCollection()
{
    RemoveAll();
}

CTargetCollection::CTargetCollection(const CTargetCollection& other) : CSettingsCollection(other.m_pOwner)
{
    *this = other;
}

CTargetCollection& CTargetCollection::operator=(const CTargetCollection& other)
{
    if (this == &other)
        return *this;
    // The owner is not assigned, so a dialog's copy written back leaves the list attached to its
    // own store.
    m_targets = other.m_targets;
    m_currentBacksight = other.m_currentBacksight;
    m_currentForesight = other.m_currentForesight;
    return *this;
}

CTargetCollection* CTargetCollection::GetProgramCollection()
{
    CQVBaseApp* app = QVGetBaseApp();
    CSettingsXML* store = app ? app->GetSettingsXml() : nullptr;
    return store ? store->GetTargetCollection() : nullptr;
}

CTarget* CTargetCollection::GetAt(int index)
{
    if (m_targets.empty())
        return nullptr;
    // The unsigned comparison catches negative positions too: in a list of 46, both -1 and 46 give
    // the first target. The caller's index itself is not corrected.
    if (static_cast<unsigned>(index) >= m_targets.size())
        index = 0;
    return &m_targets[static_cast<std::size_t>(index)];
}

const CTarget* CTargetCollection::GetAt(int index) const
{
    return const_cast<CTargetCollection*>(this)->GetAt(index);
}

int CTargetCollection::SetAt(const CTarget* target, int index)
{
    // Unlike GetAt, a bad index is refused here, as falling back would overwrite the first target.
    if (!target || static_cast<unsigned>(index) >= m_targets.size())
        return 0;
    m_targets[static_cast<std::size_t>(index)] = *target;
    return 1;
}

int CTargetCollection::RemoveAt(int index)
{
    if (static_cast<unsigned>(index) >= m_targets.size())
        return 0;
    m_targets.erase(m_targets.begin() + index);
    // Left alone, a current index would name the next target and silently
    // swap in its prism constant.
    for (int* current : {&m_currentForesight, &m_currentBacksight}) {
        // Removing entry 3 with foresight 5 and backsight 3 leaves foresight 4, still the same
        // target, and backsight 0.
        if (*current == index)
            *current = 0;
        else if (*current > index)
            --*current;
    }
    return 1;
}

int CTargetCollection::AddTarget(const CTarget* target)
{
    if (!target)
        return 0;
    // The search ignores case but the test after it does not, so a first match that differs only
    // in case leads to a new entry. Appending may move the whole vector and invalidate earlier
    // pointers.
    CTarget* existing = FindByName(target->GetName(), target->GetManufacturer());
    if (!existing || existing->GetName() != target->GetName()) {
        m_targets.push_back(*target);
        return 1;
    }
    // These two values are taken over even for built-in targets. The mode is compared first
    // because SetEdmMode also changes the driver's current mode.
    if (existing->GetHeight() != target->GetHeight())
        existing->SetHeight(target->GetHeight());
    if (existing->GetEdmMode() != target->GetEdmMode())
        existing->SetEdmMode(target->GetEdmMode(), 0, nullptr);
    // Only what the user may change is taken over whole.
    const int family = existing->GetManufacturer();
    // Family and code come from the listed entry, so an incoming target with code 4 cannot turn a
    // fixed entry of family 5 into a user slot.
    const int define = existing->GetDefine();
    const bool userSlot = family == 5 && define >= 4 && define <= 6;
    if (family == 0 || userSlot || (family == 6 && !FindByName(target->GetName(), 1)))
        *existing = *target;
    return 0;
}

CTarget* CTargetCollection::FindByName(const QString& name, int family)
{
    // The pointer refers to the stored entry, so changes made through it change the list.
    for (CTarget& t : m_targets)
        if (t.GetManufacturer() == family && t.GetName().compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

int CTargetCollection::FindNthTargetOfType(int n, int family) const
{
    int seen = 0;
    for (int i = 0; i < GetCount(); ++i) {
        const CTarget& t = m_targets[static_cast<std::size_t>(i)];
        // For family 2 and a list of a generic prism, a family 2 target, a user-defined one of
        // family 0 and another of family 2, n = 0, 1 and 2 give positions 1, 2 and 3. A negative n
        // never matches and gives -1.
        if (t.GetManufacturer() == family || (t.IsUserDefined() && t.GetManufacturer() != 5)) {
            if (seen == n)
                return i;
            ++seen;
        }
    }
    return -1;
}

int CTargetCollection::FindFirstOfFamily(int family) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const CTarget& t = m_targets[static_cast<std::size_t>(i)];
        if (t.GetManufacturer() == family)
            return i;
        if (family != 0 && family != 6 && t.IsUserDefined())
            return i;
    }
    // Position 0 may also be a real match, so the result does not tell the two cases apart. It
    // suits callers that need an index GetAt can resolve.
    return 0;
}

CTarget* CTargetCollection::GetCurrentTarget(int kind, int check)
{
    CTarget* t = GetAt(kind == Foresight ? m_currentForesight : m_currentBacksight);
    // The check may replace the stored target's EDM mode and, through SetEdmMode, the driver's as
    // well.
    if (t && check == 1)
        t->CheckEdmMode();
    return t;
}

int CTargetCollection::GetCurrentTargetKind(int kind)
{
    const CTarget* t = GetCurrentTarget(kind);
    return t ? t->GetKind() : 1;
}

int CTargetCollection::SetCurrentForesightIndex(int index)
{
    // The index is stored without a range test, since GetAt handles a bad one on reading.
    const int previous = m_currentForesight;
    m_currentForesight = index;
    return previous;
}

int CTargetCollection::SetCurrentBacksightIndex(int index)
{
    const int previous = m_currentBacksight;
    m_currentBacksight = index;
    return previous;
}

int CTargetCollection::SelectTargetOfType(int kind, int type, int family, double height)
{
    for (int i = 0; i < GetCount(); ++i) {
        CTarget& t = m_targets[static_cast<std::size_t>(i)];
        if (t.GetType() != type || t.GetManufacturer() != family)
            continue;
        if (kind == Foresight)
            m_currentForesight = i;
        else
            m_currentBacksight = i;
        t.SetHeight(height);
        // The type is already known to match, so the mode is searched for it. If none suits, the
        // target holds -1 and the driver's mode stays as it was.
        t.SetEdmMode(t.FindDefaultEdmMode(), 0, nullptr);
        return 1;
    }
    return 0;
}

bool CTargetCollection::suits(const CTarget& target, int family) const
{
    // User-defined targets of other families are offered to families 1 to 6, but family 0 accepts
    // only its own.
    if (family == 0)
        return target.GetManufacturer() == 0;
    return target.GetManufacturer() == family || target.IsUserDefined();
}

// 0 for an empty list; else makes the index name a target the family offers.
int CTargetCollection::fitCurrent(int& index, int family)
{
    // An out-of-range index is judged by the first target, which GetAt returns for it. The
    // reference lets a correction land directly in the member.
    const CTarget* t = GetAt(index);
    if (!t)
        return 0;
    if (!suits(*t, family))
        index = FindFirstOfFamily(family);
    return 1;
}

int CTargetCollection::CheckCurrentTargets(int family)
{
    if (!fitCurrent(m_currentForesight, family) || !fitCurrent(m_currentBacksight, family))
        return 0;
    // Both lookups are non-null here because fitCurrent has ruled out an empty list. The backsight
    // comes last, so if both receive a new valid mode, the backsight's is the one the driver ends
    // up with.
    GetAt(m_currentForesight)->CheckEdmMode();
    GetAt(m_currentBacksight)->CheckEdmMode();
    return 1;
}

void CTargetCollection::LoadCurrentIndexes(const CProfileT2* profile, int fromDefaults)
{
    if (fromDefaults == 1) {
        // Without a driver both positions stay unchanged; the profile is not used as a substitute.
        if (const T2* driver = programDriver()) {
            m_currentBacksight = driver->GetDefaultBacksightTargetIndex();
            m_currentForesight = driver->GetDefaultForesightTargetIndex();
        }
        return;
    }
    if (profile) {
        m_currentBacksight = profile->GetCurrentBacksightIndex();
        m_currentForesight = profile->GetCurrentForesightIndex();
    }
}

void CTargetCollection::StoreCurrentIndexes(CProfileT2* profile, int toDefaults) const
{
    if (toDefaults == 1) {
        // As in loading, a missing driver means that nothing is stored, even when a profile was
        // passed.
        if (T2* driver = programDriver()) {
            driver->SetDefaultBacksightTargetIndex(m_currentBacksight);
            driver->SetDefaultForesightTargetIndex(m_currentForesight);
        }
        return;
    }
    if (profile) {
        profile->SetCurrentBacksightIndex(m_currentBacksight);
        profile->SetCurrentForesightIndex(m_currentForesight);
    }
}

int CTargetCollection::GetKindImageId(int kind, int large)
{
    // Some kinds share a picture: 0 with 8, 3 with 9, 6 with 7, and an unknown kind with 1. Kind 3
    // gives 3344 small and 3360 large.
    int small;
    switch (kind) {
    case 0: small = 3342; break;
    case 1: small = 3346; break;
    case 2: small = 3345; break;
    case 3: small = 3344; break;
    case 4: small = 3348; break;
    case 5: small = 3343; break;
    case 6: small = 3347; break;
    case 7: small = 3347; break;
    case 8: small = 3342; break;
    case 9: small = 3344; break;
    default: small = 3346; break;
    }
    // Each large picture is numbered 16 above its small one.
    return large ? small + 16 : small;
}

int CTargetCollection::SetInstrumentTargetAndEdm()
{
    T2* driver = programDriver();
    // Both refusals come before the progress window opens, so a return of 0 leaves no window to
    // close.
    if (!driver || driver->IsConnected() != 1)
        return 0;
    const int type = driver->GetInstrumentType();
    if (type != 2 && type != 3 && type != 256)
        return 0;
    CTargetSendHost* host = GetTargetSendHost();
    CProgressWnd* progress = host->ShowProgress(4, QStringLiteral("Setting Target/EDM"), QString());
    // The separate EDM update that follows is skipped only if the model has a row with
    // EdmModeFromTarget set; a model without a row still gets it.
    host->ApplyCurrentTarget(1, progress);
    // The bar's send is all some models get.
    if (const T2ModelRecord* row = driver->GetModelRow(); !row || !row->EdmModeFromTarget)
        driver->UpdateEdmMode(progress);
    host->HideProgress();
    return 1;
}

int CTargetCollection::Write(TiXmlElement* parent) const
{
    // An empty list leaves no section element behind, not even an empty one.
    if (m_targets.empty() || !parent)
        return 0;
    auto* section = new TiXmlElement(kSection);
    parent->LinkEndChild(section);
    for (const CTarget& t : m_targets) {
        auto* e = new TiXmlElement(kTarget);
        // Linked before it is filled, so the tree owns the element from here on. The attribute and
        // key names below must match those in readCurrent, or the values are lost on the next
        // read.
        section->LinkEndChild(e);
        // Names are UTF-8 like every other text of the file.
        e->SetAttribute("Name", t.GetName().toUtf8().constData());
        e->SetAttribute("Manufacturer", std::to_string(t.GetManufacturer()).c_str());
        addValue(e, "Type", std::to_string(t.GetType()));
        addValue(e, "Height", qvxml::FormatFixed(t.GetHeight(), 6));
        addValue(e, "PrismConstant", qvxml::FormatFixed(t.GetPrismConstant(), 6));
        addValue(e, "Icon", std::to_string(t.GetKind()));
        addValue(e, "Define", std::to_string(t.GetDefine()));
        addValue(e, "EdmMode", std::to_string(t.GetEdmMode()));
    }
    return 1;
}

int CTargetCollection::Read(const TiXmlElement* element, double version)
{
    // The current positions are not reset here; they still refer to places in the rebuilt list
    // until LoadCurrentIndexes or a setter changes them.
    RemoveAll();
    AddBuiltInTargets();
    if (!element)
        return 1;
    for (const TiXmlElement* e = element->FirstChildElement(kTarget); e; e = e->NextSiblingElement(kTarget)) {
        // A fresh target per element: no value of one element may pass to the
        // next, and a nameless element adds nothing.
        CTarget t;
        QString name;
        CSettingsXML::GetAttribute(e, QStringLiteral("Name"), &name);
        // The duplicate test is off because AddTarget merges equal names. A name with a forbidden
        // character is refused like an empty one, and its element is skipped.
        if (!t.SetName(name, nullptr, 0, 1, 0))
            continue;
        if (version > 0.0)
            readCurrent(e, t);
        else if (!readLegacy(e, t))
            continue;
        // The list stores a copy, so the local target may go. For a fixed built-in entry only
        // height and EDM mode are taken, and the table's prism constant stays in force.
        AddTarget(&t);
    }
    return 1;
}
