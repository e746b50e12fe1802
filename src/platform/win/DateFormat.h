#pragma once

#include <QString>

// The date in the user's short date format: the LC_TIME locale of the
// environment (LC_ALL, LC_TIME, LANG), read at each call. False, out
// untouched, when that locale cannot be had or the date gives no text.
bool FormatShortDate(int year, int month, int day, QString* out);
