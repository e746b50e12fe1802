#pragma once

#include <QString>

// Texts of the linework by number from the language module; "[id]" when the
// module lacks one, so that a message never shows empty.
QString FigureText(int id);
// The text, or empty when the module lacks it.
QString FigureTextOrEmpty(int id);
