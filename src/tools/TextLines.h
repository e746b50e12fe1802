#pragma once

#include <QFontMetrics>
#include <QStringList>

// A text as the lines it is drawn in: its own line breaks kept, and each
// line broken between words where it would run past width pixels. A single
// word longer than that stays whole on its own line.
QStringList BreakIntoLines(const QString& text, const QFontMetrics& metrics, int width);
