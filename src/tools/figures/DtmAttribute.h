#pragma once

#include <QString>

// How a chain takes part in a surface, by the values the figure writers use.
namespace DtmAttribute {
enum Value { Null = 0, Breakline = 11, Ignore = 12 };
// The LandXML word of a value; "null" for values it does not know.
QString ToString(int value);
// The value of a LandXML word, as ToString writes it (case as written);
// false for a word it does not know, value then untouched.
bool FromString(const QString& word, int& value);
} // namespace DtmAttribute
