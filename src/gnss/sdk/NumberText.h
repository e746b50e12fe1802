#pragma once

#include <string>

// The text of the bencode form's double and float atoms, the same in every
// locale: a decimal comma would make text that no peer reads.
namespace sdknumber {

// "%0.22E" as the C locale writes it: 22 digits after the point, an upper
// case exponent of at least two digits; INF and NAN for the others.
std::string ExponentText(double value);

// "%lE" and "%E" scanning as the C locale does: leading blanks, a sign, a
// decimal or hexadecimal number, INF or NAN; the longest prefix that fits.
// Text that does not scan gives 0.
double ScanDouble(const std::string& text);
float ScanFloat(const std::string& text);

} // namespace sdknumber
