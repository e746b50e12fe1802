/*
 * Wraps text greedily, adding words to a line while its measured width still fits.
 */
#include "tools/TextLines.h"

QStringList BreakIntoLines(const QString& text, const QFontMetrics& metrics, int width)
{
    QStringList out;
    for (const QString& given : text.split(QLatin1Char('\n'))) {
        QString line;
        // Runs of spaces collapse to one.
        for (const QString& word : given.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
                out.append(line);
                line = word;
            } else {
                line = longer;
            }
        }
        // Also runs when the line has no words, so blank lines are kept.
        out.append(line);
    }
    return out;
}
