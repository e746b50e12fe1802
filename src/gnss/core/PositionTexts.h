#pragma once

#include <QString>

// Texts of the conversion service by number, from the language module with
// English fall-backs (tests and a module without them).
QString PositionText(int id);
