/*
 * Fills the coordinate group, coordinate system and geoid combo boxes from the CS-Map dictionaries
 * and the mapping folder, and turns the entries back into keys, names and stored texts. Group
 * lookups go through GroupAt, which is called with rising indexes until it reports the end. Group
 * and system rows carry their CS-Map enumeration index as item data, and GetSystemByGroupIndex
 * takes a pair of those indexes back to a system key. FormatGeoidChoice and ParseGeoidChoice write
 * and read the same "number:text" form. Nothing is kept between calls; each one enumerates again.
 */
#include "gnss/core/CGPSPosition.h"

#include "coordsys/GeoCoordSys.h"
#include "gnss/core/PositionTexts.h"
#include "platform/csmap/CsMap.h"
#include "ui/dialogs/ComboEx.h"

#include <QDir>

namespace {

QByteArray Narrow(const QString& text)
{
    return text.toLatin1();
}

// Returns false once the index is past the last group, which is what ends the loops built on it.
// Either output may be null, and neither is touched on failure.
bool GroupAt(int index, QString* name, QString* description)
{
    char n[48] = {0}, d[64] = {0};
    if (CS_csGrpEnum(index, n, sizeof n, d, sizeof d) != 1)
        return false;
    if (name)
        *name = QString::fromLatin1(n);
    if (description)
        *description = QString::fromLatin1(d);
    return true;
}

// An index without a group gives an empty name, because GroupAt leaves the string as it was.
QString GroupName(int index)
{
    QString name;
    GroupAt(index, &name, nullptr);
    return name;
}

} // namespace

void CGPSPosition::FillGroupCombo(CComboEx* combo, const QString& selectedDescription, int excludeGeographic)
{
    if (!combo)
        return;
    combo->ResetContent();
    // Row 0 stays selected when no description matches.
    int selected = 0;
    QString name, description;
    for (int i = 0; GroupAt(i, &name, &description); ++i) {
        if (excludeGeographic != 0 && name == QLatin1String("LL"))
            continue;
        // The item data is the enumeration index, not the row. The two drift apart once "LL" is
        // skipped: if it sat at index 0, the first row would carry 1.
        combo->AddItem(description, i);
        if (!selectedDescription.isEmpty() && selectedDescription == description)
            selected = combo->GetCount() - 1;
    }
    combo->SetCurSel(selected);
}

void CGPSPosition::GetGroupDescription(int groupIndex, QString& description)
{
    if (!GroupAt(groupIndex, nullptr, &description))
        description.clear();
}

// Returns 1 with the group's name (wantName 1) or its description (any other value). The output is
// cleared first, so a failed lookup leaves it empty rather than stale.
int CGPSPosition::GetSystemGroup(const QString& key, QString* group, int wantName)
{
    if (!group)
        return 0;
    group->clear();
    if (key.isEmpty())
        return 0;
    CsCsdef* def = CS_csdef(Narrow(key).constData());
    if (!def)
        return 0;
    // The group is copied out before CS_free, since def must not be read afterwards.
    const QString systemGroup = QString::fromLatin1(def->group);
    CS_free(def);
    QString name, description;
    for (int i = 0; GroupAt(i, &name, &description); ++i) {
        if (name == systemGroup) {
            *group = wantName == 1 ? name : description;
            return 1;
        }
    }
    return 0;
}

// The key is left unchanged when the index is negative or has no system, so the caller has to
// preset it to notice a failure.
void CGPSPosition::GetSystemByGroupIndex(int groupIndex, int systemIndex, QString& key)
{
    if (systemIndex < 0)
        return;
    CsCsgrplst entry{};
    if (CS_csEnumByGroup(systemIndex, Narrow(GroupName(groupIndex)).constData(), &entry) > 0)
        key = QString::fromLatin1(entry.key_nm);
}

void CGPSPosition::FillSystemCombo(CComboEx* combo, int groupIndex, const QString& selectedKey,
                                   const QStringList* excluded)
{
    if (!combo)
        return;
    // Kept in a named variable because the loop goes on using its constData pointer.
    const QByteArray group = Narrow(GroupName(groupIndex));
    combo->ResetContent();
    int selected = 0;
    CsCsgrplst entry{};
    // The index also counts the systems filtered out below, so the stored item data still fits
    // GetSystemByGroupIndex.
    for (int i = 0; CS_csEnumByGroup(i, group.constData(), &entry) > 0; ++i) {
        const QByteArray unit(entry.unit);
        if (unit != "METER" && unit != "DEGREE")
            continue;
        const QString key = QString::fromLatin1(entry.key_nm);
        if ((excluded && excluded->contains(key)) || !CGeoCoordSys::Exists(key))
            continue;
        combo->AddItem(key, i);
        if (!selectedKey.isEmpty() && selectedKey == key)
            selected = combo->GetCount() - 1;
    }
    combo->SetCurSel(selected);
}

// CS-Map lists descriptions by group, so the system's group is found first and then searched for
// the key. The result is the description, a line break and the datum name; either part may be
// absent.
QString CGPSPosition::GetSystemDescription(const QString& key)
{
    QString group;
    if (GetSystemGroup(key, &group, 1) != 1)
        return QString();
    const QByteArray narrowGroup = Narrow(group);
    QString text;
    CsCsgrplst entry{};
    for (int i = 0; CS_csEnumByGroup(i, narrowGroup.constData(), &entry) == 1; ++i) {
        if (QString::fromLatin1(entry.key_nm) != key)
            continue;
        if (entry.descr[0])
            text += QString::fromLatin1(entry.descr) + QStringLiteral("\r\n");
        if (CsDtdef* datum = CS_dtdef(entry.dat_knm)) {
            text += QString::fromLatin1(datum->name);
            CS_free(datum);
        }
    }
    text.remove(QStringLiteral(", Meter"));
    return text;
}

int CGPSPosition::IsLatLongSystem(const QString& key)
{
    QString group;
    return GetSystemGroup(key, &group, 1) == 1 && group == QLatin1String("LL") ? 1 : 0;
}

// Falls back to 1.0 when the key is not found or its factor is not positive, so the result can be
// used as a divisor.
double CGPSPosition::MetresPerUnit(const QString& key)
{
    double scale = 1.0;
    if (CsCsprm* prm = CS_csloc(key.toLatin1().constData())) {
        if (prm->proj.toMetre > 0.0)
            scale = prm->proj.toMetre;
        CS_free(prm);
    }
    return scale;
}

// Returns 1 when the choice has a text of its own and 0 when a substitute was written. The prefix
// keeps the requested number even then. Choice 3 with "a.byn" and a prefix gives "3:a.byn".
int CGPSPosition::FormatGeoidChoice(int choice, const QString& fileName, const QString& systemKey, int withPrefix,
                                    QString& text)
{
    const QString wgs84 = PositionText(27030) + QStringLiteral(" (WGS84)");
    int result = 1;
    switch (choice) {
    case 0:
        text = wgs84;
        break;
    case 1: {
        const CsCsprm* prm = systemKey.isEmpty() ? nullptr : CSbcclu(Narrow(systemKey).constData());
        if (prm && prm->vrt_kind == cs_VRTKIND_GEOID) {
            text = PositionText(27030) + QStringLiteral(" (") + QString::fromLatin1(prm->vrt_name) + ')';
        } else {
            text = wgs84;
            result = 0;
        }
        break;
    }
    case 3:
        text = fileName;
        break;
    default:
        text = PositionText(16535);
        result = 0;
        break;
    }
    if (withPrefix == 1)
        text = QString::asprintf("%d:", choice) + text;
    return result;
}

// With a colon, the number before it decides; without one, the wording or the file extension does.
// An unrecognised text returns 0 but still sets the choice to 0.
int CGPSPosition::ParseGeoidChoice(const QString& text, int* choice, QString& fileName)
{
    int value = 0;
    fileName.clear();
    int known = 1;
    const int colon = text.indexOf(':');
    if (colon < 0) {
        const QString none = PositionText(27030), system = PositionText(19029);
        const QString upper = text.toUpper();
        // The empty check matters because contains() is true for an empty string, so a missing
        // text would match everything.
        if (!none.isEmpty() && text.contains(none)) {
            value = 0;
        } else if (!system.isEmpty() && text.contains(system)) {
            value = 1;
        } else if (upper.contains(QLatin1String(".BYN")) || upper.contains(QLatin1String(".BIN")) ||
                   upper.contains(QLatin1String(".GEO"))) {
            value = 3;
            fileName = text;
        } else {
            known = 0;
        }
    } else {
        bool ok = false;
        const int number = text.left(colon).trimmed().toInt(&ok, 10);
        if (ok && (number == 0 || number == 1)) {
            value = number;
        } else if (ok && number == 3) {
            value = 3;
            // Only the first colon separates, so "3:a:b" yields "a:b".
            fileName = text.mid(colon + 1);
        } else {
            known = 0;
        }
    }
    if (choice)
        *choice = value;
    return known;
}

void CGPSPosition::FillGeoidChoices(CComboEx* combo, int currentChoice, const QString& currentText,
                                    const QString& systemKey, int withoutSystemModel)
{
    if (!combo)
        return;
    combo->ResetContent();
    QString current = currentText;
    current.remove('\r');
    current.remove('\n');
    QString text;
    FormatGeoidChoice(0, QString(), systemKey, 0, text);
    combo->AddItem(text, 0);
    // The system's own model gets a row only if FormatGeoidChoice finds a geoid for it, not when
    // it substitutes the WGS84 text.
    if (withoutSystemModel == 0 && FormatGeoidChoice(1, QString(), systemKey, 0, text) == 1)
        combo->AddItem(text, 1);
    // Name filters match in any letter case unless told otherwise.
    QDir mapping(MappingFolder());
    mapping.setFilter(QDir::Files);
    mapping.setSorting(QDir::Unsorted);
    // One pass per pattern keeps the files grouped by extension. They all share the data value 3,
    // so a file can be told apart only by its row text.
    for (const char* pattern : {"*.byn", "*.bin", "*.geo"}) {
        mapping.setNameFilters({QString::fromLatin1(pattern)});
        for (const QString& name : mapping.entryList())
            combo->AddItem(name, 3);
    }
    if (currentChoice == 3) {
        const int count = combo->GetCount();
        int found = -1;
        // Searches rows 1 to count - 1 and row 0 last: with three rows the order is 1, 2, 0. Row 0
        // holds the WGS84 entry, so files are tried first.
        for (int k = 1; k <= count && found < 0; ++k) {
            const int i = k % count;
            if (combo->GetLBText(i) == current)
                found = i;
        }
        // A stored file that is gone selects nothing rather than another model.
        combo->SetCurSel(found);
    } else {
        combo->SelectByData(currentChoice, 1);
    }
}
