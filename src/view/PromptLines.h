#pragma once

#include <QFontMetrics>
#include <QStringList>

// The map's prompt as the lines it is drawn in: its own line breaks kept,
// and each line broken between words where it would run past a window of
// windowWidth pixels less the margin on either side. A single word longer
// than that stays whole on its own line.
QStringList WrapPromptLines(const QString& text, const QFontMetrics& metrics, int windowWidth, int margin);
