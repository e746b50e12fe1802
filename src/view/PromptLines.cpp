#include "view/PromptLines.h"

QStringList WrapPromptLines(const QString& text, const QFontMetrics& metrics, int windowWidth, int margin)
{
    const int room = windowWidth - 2 * margin;
    QStringList out;
    for (const QString& given : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : given.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (!line.isEmpty() && metrics.horizontalAdvance(longer) > room) {
                out.append(line);
                line = word;
            } else {
                line = longer;
            }
        }
        out.append(line);
    }
    return out;
}
