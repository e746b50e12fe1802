#pragma once

#include <QString>

// True when the text, blanks at both ends ignored, is one or more decimal
// digits and nothing else (no sign, no point).
bool str_isIntStr(const QString& text);

// The text with white space removed at both ends.
QString str_whitespaceChop(const QString& text);
