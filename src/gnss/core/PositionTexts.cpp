/*
 * Looks a text up by number in the language module first and falls back to the built-in English
 * one; a number known to neither gives an empty string.
 */
#include "gnss/core/PositionTexts.h"

#include "tools/base/QVBaseApp.h"

namespace {

QString englishText(int id)
{
    switch (id) {
    case 16535: return QStringLiteral("Unknown");
    case 19029: return QStringLiteral("System model");
    // The placeholders stay in the returned text for the caller to fill: one here, four in 27065.
    // Numbers and order of the placeholders must survive a rewording.
    case 21198: return QStringLiteral("The geoid file %1 could not be loaded.");
    case 21199: return QStringLiteral("The geoid file %1 was not found in the Mapping folder.");
    case 21200: return QStringLiteral("The coordinate system %1 is not valid.");
    case 26557: return QStringLiteral("The job has no coordinate system.");
    case 27030: return QStringLiteral("Datum");
    case 27037: return QStringLiteral("The geoid height could not be calculated.");
    case 27039: return QStringLiteral("The position could not be converted: %1");
    case 27065:
        return QStringLiteral("The coordinate-system files %1, %2 and %3 could not be opened in %4.");
    case 35599: return QStringLiteral(" Define the localization first.");
    default: break;
    }
    return QString();
}

} // namespace

QString PositionText(int id)
{
    const QString text = CLoadStr(id);
    return text.isEmpty() ? englishText(id) : text;
}
