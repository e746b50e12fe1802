#pragma once

#include <QList>
#include <QString>
#include <cstdint>

#include "tools/Pnt.h"

class CSurveyUtility;

// One offset of a point pattern: x across the direction (to the right), y
// along it, both in the job's length unit. The flags tell the editor which
// values were entered; an entry read from a file has neither set.
struct Pattern
{
    double x = 0;
    double y = 0;
    std::int32_t xSet = 0;
    std::int32_t ySet = 0;

    bool IsComplete() const { return xSet == 1 && ySet == 1; }
};

using PatternList = QList<Pattern>;

// "*.pattern" files: a header line, then one "x,y" line an entry. The header
// names the length unit the values were written in ("unit=" and the unit
// family: 1 metres, 2 international feet, 4 US survey feet); readers skip the
// header whatever it holds, so files without a unit still read, in the job's
// unit.
namespace patternfile {

// Empties the list, then appends an entry per line that gives two numbers
// (commas count as spaces). A missing or unreadable file, or an empty path,
// leaves the list empty. With units, values of a file in another unit are
// converted to the job's.
int Read(const QString& path, PatternList& list, const CSurveyUtility* units);
// Writes the complete entries; unitFamily goes into the header (0: none).
// False when the file cannot be written, the reason in *error; the file
// there before is then left whole.
bool Write(const QString& path, const PatternList& list, int unitFamily, QString* error = nullptr);
// The header's unit family, 0 when the line names none.
int HeaderUnit(const QByteArray& header);
// Two leading numbers of a line, commas taken as blanks.
bool ParseLine(const QByteArray& line, double* x, double* y);

// The entry laid out about the base point turned by the direction
// (azimuth, decimal degrees): y runs along the direction, x square to its
// right; the elevation is the base point's.
Pnt Layout(const Pnt& base, const Pattern& entry, double directionDeg);

} // namespace patternfile
