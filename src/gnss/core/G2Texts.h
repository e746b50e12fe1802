#pragma once

#include <QString>

// Texts of the GNSS manager by number, from the language module with English
// fall-backs (tests and a module without them). Arguments are %1, %2.
QString G2Text(int id);
