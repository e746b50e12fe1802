/*
 * Checks and stores the values of one reflector and fits its EDM mode to the connected model. The
 * setters for type, kind and family return 0 and keep the old value when refused, and SetName
 * stores nothing until every test has passed. The type decides which EDM modes suit, so it has to
 * be set before CheckEdmMode or FindDefaultEdmMode is called. SetEdmMode reaches beyond the
 * object: a valid index also becomes the driver's current mode, so checking a target can change
 * the driver.
 */
#include "totalstation/config/Target.h"

#include "totalstation/T2.h"
#include "totalstation/config/ProgramDriver.h"
#include "totalstation/config/TargetCollection.h"
#include "totalstation/config/TargetTexts.h"

namespace {

// Compared as unsigned, so negative values are out of range too; the field
// keeps its value then.
int setInRange(int& field, int value, unsigned last)
{
    // With last 6, a value of -1 converts to 4294967295 and is refused, while 0 to 6 pass.
    if (static_cast<unsigned>(value) > last)
        return 0;
    field = value;
    return 1;
}

} // namespace

CTarget::CTarget() = default;

CTarget::CTarget(const QString& name, int type, int kind, int define, double prismConstant, int family)
    : m_name(name), m_define(define), m_prismConstant(prismConstant)
{
    // The results are dropped on purpose of the defaults: a refused type, kind or family leaves
    // Prism, 4 or 0 from the member initialisers.
    SetType(type);
    SetKind(kind);
    SetManufacturer(family);
}

CTarget::~CTarget() = default;

int CTarget::SetName(const QString& name, QString* error, int checkDuplicate, int isNew, int maxLength,
                     const CTargetCollection* list)
{
    const QString trimmed = name.trimmed();
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return 0;
    };
    if (trimmed.isEmpty())
        return fail(TargetText(TextTargetNameEmpty));
    // Characters, not UTF-16 units: a name of 16 accented letters fits 16.
    if (maxLength != 0 && trimmed.toUcs4().size() > maxLength)
        return fail(TargetText(TextTargetNameTooLong).arg(maxLength));
    for (const char* c = ForbiddenNameChars; *c; ++c)
        if (trimmed.contains(QLatin1Char(*c)))
            return fail(TargetText(TextTargetNameBadChar));
    // Only the value 1 in both arguments turns the search on. The comparison is exact, so a name
    // differing only in case is accepted.
    if (checkDuplicate == 1 && isNew == 1) {
        // The list the target is meant for: a dialog's working copy holds
        // names the program's list does not (yet), and the other way round.
        if (!list)
            list = CTargetCollection::GetProgramCollection();
        if (list)
            for (int i = 0; i < list->GetCount(); ++i)
                if (list->GetAt(i)->GetName() == trimmed)
                    return fail(TargetText(TextTargetNameTaken).arg(trimmed));
    }
    m_name = trimmed;
    return 1;
}

int CTarget::SetManufacturer(int family)
{
    return setInRange(m_manufacturer, family, 6);
}

int CTarget::SetType(int type)
{
    return setInRange(m_type, type, 2);
}

int CTarget::SetKind(int kind)
{
    return setInRange(m_icon, kind, 9);
}

void CTarget::SetEdmMode(int mode, int send, CProgressWnd* progress)
{
    // Stored before the index test, so -1 clears the target's own mode while the driver keeps its
    // current one.
    m_edmMode = mode;
    // No mode chosen is no reason to change the driver's.
    if (!T2::IsValidEdmIndex(mode))
        return;
    if (T2* driver = programDriver())
        driver->SetEdmMode(mode, send, progress);
}

int CTarget::FindDefaultEdmMode() const
{
    return FindDefaultEdmMode(programDriver());
}

int CTarget::FindDefaultEdmMode(T2* driver) const
{
    if (!driver)
        return NoEdmMode;
    // The list ends at the first index that is invalid or has an empty name. If modes 0, 1 and 2
    // are prism, reflectorless and tape, a tape target gets 2.
    for (int n = 0; T2::IsValidEdmIndex(n) && !driver->GetEdmModeName(n).isEmpty(); ++n) {
        const bool reflectorless = driver->IsReflectorlessEdmMode(n) != 0;
        const bool tape = driver->IsTapeEdmMode(n) != 0;
        switch (m_type) {
        case Prism:
            if (!reflectorless && !tape)
                return n;
            break;
        case Tape:
            if (tape)
                return n;
            break;
        default:
            if (reflectorless)
                return n;
            break;
        }
    }
    // Past the list would name an entry the model does not have.
    return NoEdmMode;
}

int CTarget::CheckEdmMode()
{
    T2* driver = programDriver();
    if (T2::IsValidEdmIndex(m_edmMode)) {
        // Without a driver the flag counts as false: a prism keeps its valid index, and the other
        // types go on to the search, which then yields -1.
        const bool reflectorless = driver && driver->IsReflectorlessEdmMode(m_edmMode) != 0;
        if (reflectorless == (m_type != Prism))
            return 1;
    }
    SetEdmMode(FindDefaultEdmMode(driver), 0, nullptr);
    return 1;
}

int CTarget::IsUserDefined() const
{
    // Only kind 4 has this name, so the text in GetKindName must stay the same as here; the
    // collection decides with it which targets a family is offered.
    return GetKindName(m_icon) == QLatin1String("User Defined") ? 1 : 0;
}

int CTarget::IsBuiltIn() const
{
    switch (m_manufacturer) {
    case 1:
    case 2:
    case 3:
    case 4:
        return 1;
    // Codes 4 to 6 of this family stay editable unless the name test at the end matches.
    case 5:
        // The instrument's three user reflector slots.
        if (m_define < 4 || m_define > 6)
            return 1;
        break;
    case 6:
        if (m_define == 0 || m_define == 1 || m_define == 2 || m_define == 3 || m_define == 7
            || m_define == ReflectorlessDefine)
            return 1;
        break;
    default:
        break;
    }
    // Reached by family 0 and by the codes left over from families 5 and 6. Either name makes a
    // target built in, whatever its family.
    return m_name == QLatin1String("Default Prism") || m_name == QLatin1String("Default Reflectorless") ? 1 : 0;
}

int CTarget::GetReflectorTypeCode() const
{
    switch (m_type) {
    case Prism: return 1;
    case Tape: return 2;
    default: return 0;
    }
}

QString CTarget::GetTypeName(int type)
{
    switch (type) {
    case Reflectorless: return QStringLiteral("RL");
    case Tape: return QStringLiteral("Tape");
    default: return QStringLiteral("Prism");
    }
}

QString CTarget::GetKindName(int kind)
{
    switch (kind) {
    case 0: return QStringLiteral("360");
    case 1: return QStringLiteral("Circular");
    case 2: return QStringLiteral("Reflectorless");
    case 3: return QStringLiteral("Mini");
    case 4: return QStringLiteral("User Defined");
    case 5: return QStringLiteral("360 Mini");
    case 6: return QStringLiteral("Reflective Tape");
    case 7: return QStringLiteral("RVX Tape");
    case 8: return QStringLiteral("VRK604");
    case 9: return QStringLiteral("Mini Zero");
    default: return QStringLiteral("Undefined");
    }
}
