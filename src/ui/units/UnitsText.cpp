/*
 * Looks a text up in the language module first and falls back to a built-in English table, so the
 * callers get wording even when no module is loaded.
 */
#include "ui/units/UnitsText.h"

#include "tools/base/QVBaseApp.h"

namespace {

// The English wording, for a run without a language module (tools and unit
// tests); the module's table units.txt holds the same texts.
QString englishText(int id)
{
    switch (id) {
    // The %s stays in the returned text; nothing here fills it in.
    case 15591: return QStringLiteral("The bearing \"%s\" could not be read. Enter a quadrant digit and an angle (for example 245.3015) or a bearing such as N45E.");
    // This text and the next end in a colon and a space, leaving room for something to follow.
    case 15592: return QStringLiteral("The station could not be read: ");
    case 15593: return QStringLiteral("The entry could not be read: ");
    case 15594: return QStringLiteral("Distance Entry");
    case 15595: return QStringLiteral("Direction Entry");
    case 25053: return QStringLiteral("NE");
    case 25054: return QStringLiteral("SE");
    case 25055: return QStringLiteral("SW");
    case 25056: return QStringLiteral("NW");
    case 25057: return QStringLiteral("N");
    case 25058: return QStringLiteral("S");
    case 25059: return QStringLiteral("E");
    case 25060: return QStringLiteral("W");
    case 25072: return QStringLiteral("Point Not Found");
    case 25073: return QStringLiteral("The point does not exist in the job.");
    default: return QString();
    }
}

} // namespace

QString UnitsText(int id)
{
    const QString text = CLoadStr(id);
    // An empty module text counts as missing, so a blank translation also shows in English.
    return text.isEmpty() ? englishText(id) : text;
}
