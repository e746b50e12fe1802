#pragma once

#include <QString>

class CSurveyUtilityBase;
class Object;

// Texts the road screens share: the element type names of the alignment
// editor's rows and add menu, and the job's number formats.
namespace roadtext {

enum : int {
    TypeLine = 91920,
    TypeCurve = 91921,
    TypeSpiral = 91922,
    TypeChain = 91923,
    TypeEquation = 91924,
    TypeSCS = 91925,
};

// The program's unit service; null while there is none.
CSurveyUtilityBase* Units();
// The row text of an element or station equation; empty for other objects.
QString TypeText(const Object* o);
// A length or coordinate, a station and a direction as the job shows them.
QString Length(double v);
// A length with four decimals whatever the length precision, with its unit
// as every other length of the screens.
QString FourDecimalLength(double v);
QString Station(double v);
QString Direction(double v);
// A typed length through the unit service; false (and 0) for a text it
// cannot read, after its own message.
bool ReadDistance(const QString& text, double* value);
// A typed number, a trailing percent sign allowed; 0 when unreadable.
double ReadNumber(const QString& text);
// The "Station Error" message with the conversion's reason.
void ShowStationError(const QString& error);
// A plain angle (no bearing form).
QString Angle(double v);

} // namespace roadtext
