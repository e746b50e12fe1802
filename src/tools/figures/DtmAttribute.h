#pragma once

#include <QString>

// How a chain takes part in a surface, by the values the figure writers use.
namespace DtmAttribute {
enum Value { Null = 0, Breakline = 11, Ignore = 12 };
// The LandXML word of a value; "null" for values it does not know.
QString ToString(int value);
} // namespace DtmAttribute
