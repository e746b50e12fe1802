#pragma once

#include <QString>

#include <cstdarg>
#include <string>

// printf and scanf of the raw file's numbers in the "C" locale: the program
// runs under the user's locale, whose decimal comma must never reach a record.
namespace rawfmt {

std::string vformat(const char* format, va_list ap);
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "%lf" and "%d": leading blanks skipped; false when the text does not start
// with a number.
bool scanDouble(QStringView text, double& out);
bool scanInt(QStringView text, int& out);

// Appends "%.4f" of the value, the same characters printf gives: records
// with coordinates are written by the ten thousand in a re-adjustment.
void appendFixed4(QByteArray& out, double value);
// The same into `out` (at least 24 bytes) for values below 10^11 that lie
// on no half of the last place; 0, and nothing written, for the others.
int writeFixed4(char* out, double value);

} // namespace rawfmt
