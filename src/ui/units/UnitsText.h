#pragma once

#include <QString>

// The user texts that unit formatting, typed entry and point look-ups show,
// by their text number: from the language module, else in English; empty for
// other numbers.
QString UnitsText(int id);
