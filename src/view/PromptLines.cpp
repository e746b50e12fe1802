/*
 * Takes the margin off both sides before breaking the text into lines.
 */
#include "view/PromptLines.h"

#include "tools/TextLines.h"

QStringList WrapPromptLines(const QString& text, const QFontMetrics& metrics, int windowWidth, int margin)
{
    return BreakIntoLines(text, metrics, windowWidth - 2 * margin);
}
