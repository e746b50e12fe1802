/*
 * Looks up message texts, with "[12]" standing in when text 12 is empty, and shows titled prompts,
 * where any answer but 1 counts as no.
 */
#include "job/points/db/PointMessages.h"

#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/Prompt.h"

QString PointText(int id)
{
    const QString t = CLoadStr(id);
    return t.isEmpty() ? QStringLiteral("[%1]").arg(id) : t;
}

void PointMessage(const QString& title, const QString& body)
{
    CPrompt prompt(title);
    prompt.ShowMessage(body);
}

bool PointAskYesNo(const QString& title, const QString& question)
{
    CPrompt prompt(title);
    return prompt.AskYesNo(question) == 1;
}
