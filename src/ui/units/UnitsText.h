#pragma once

#include <QString>

// English wording of the user texts that unit formatting, typed entry and
// point look-ups show, by their text number; empty for other numbers.
QString UnitsText(int id);
