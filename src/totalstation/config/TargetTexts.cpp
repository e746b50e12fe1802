/*
 * Looks a text up in the language module first and falls back to fixed English wording when that
 * comes back empty.
 */
#include "totalstation/config/TargetTexts.h"

#include "tools/base/QVBaseApp.h"

namespace {

// For a run without a language module; targets.txt holds the same wording.
QString englishText(int id)
{
    switch (id) {
    case TextTargetNameEmpty: return QStringLiteral("Enter a name for the target.");
    // The %1 is returned unfilled, in either language; the caller puts the value in with arg().
    case TextTargetNameTooLong: return QStringLiteral("The name can have at most %1 characters.");
    case TextTargetNameBadChar:
        return QStringLiteral("The name cannot contain any of these characters: , . * ? \\ / : \" ' < > |");
    case TextTargetNameTaken: return QStringLiteral("A target named \"%1\" already exists.");
    default: return QString();
    }
}

} // namespace

QString TargetText(int id)
{
    const QString text = CLoadStr(id);
    return text.isEmpty() ? englishText(id) : text;
}
