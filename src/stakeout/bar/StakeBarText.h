#pragma once

#include <QString>

class AlignmentQV;
class Pnt;

// Text forms of the stake bar's reports and information: a value without a
// value shows as the placeholder, never as a number made from the marker.
namespace stakeText {
QString Length(double metres);
// Internal station shown as the alignment shows stations (no alignment: as is).
QString Station(const AlignmentQV* alignment, double internal);
// A slope ratio with four decimals.
QString Ratio(double value);
// The sum of two runs of decimal digits, as digits.
QString AddDigits(const QString& a, const QString& b);
// "Selected Alignment:" with the work-area alignment's name and the point's
// station and offset, lines ending "\r\r\n"; empty when there is none.
QString SelectedAlignmentBlock(const Pnt& point);
} // namespace stakeText
