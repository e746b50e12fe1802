#pragma once

#include <QString>

// Splits a point description of the form "code:note" at its first colon
// into the code and the note, each without blanks at its ends. 1 when the
// description held a colon; else 0, the whole text as the code and no note.
int fcode_brkDesc(const QString& description, QString& code, QString& note);
