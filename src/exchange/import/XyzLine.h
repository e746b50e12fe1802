#pragma once
// One line of an ASCII coordinate file read into its values, in one of the
// four column layouts. No widgets and no job: the import dialog stores what
// this gives.

#include <QChar>
#include <QString>

#include "tools/QvConst.h"

struct XyzLine
{
    enum IdKind { IdGiven = 0, IdBlank = 1, IdNotAscii = 2 };

    int fields = 0; // fields read (after the layout's maximum was applied)
    // A coordinate of layouts 2 and 3 that is not a number, a quote that
    // never closes, or a NUL byte in the line.
    bool bad = false;
    int idKind = IdGiven;
    QString id;
    // Grid values in the job's length unit; NOVALUE when the line gave none.
    double northing = NOVALUE;
    double easting = NOVALUE;
    double elevation = NOVALUE;
    QString description;
    QString note;
    // WGS84 decimal degrees and ellipsoidal height (job length unit);
    // NOVALUE when absent. Precisions in the job length unit, 0 when absent.
    double latitude = NOVALUE;
    double longitude = NOVALUE;
    double height = NOVALUE;
    double precisionNorth = 0.0;
    double precisionEast = 0.0;
    double precisionVertical = 0.0;

    bool HasGrid() const { return northing != NOVALUE && easting != NOVALUE; }
    bool HasWgs() const { return latitude != NOVALUE && longitude != NOVALUE && height != NOVALUE; }
};

// Layouts: 0 header line and up to 12 fields, 1 the same without header,
// 2 header line and up to 5 fields, 3 the same without header. Layouts 0
// and 1 keep empty comma fields in place; 2 and 3 merge them and take the
// description as the rest of the line.
namespace XyzLayout {
inline bool HasHeader(int layout) { return layout == 0 || layout == 2; }
inline bool IsExtended(int layout) { return layout == 0 || layout == 1; }
inline int MaxFields(int layout) { return IsExtended(layout) ? 12 : 5; }
} // namespace XyzLayout

// A field of digits, signs, points and blanks that reads as a number. A
// field of blanks only is no value (not 0) and gives false, as does an
// exponent form.
bool XyzFieldNumber(const QString& field, double* value);

// Reads the line. A field that starts with a double quote is read to its
// closing quote, delimiters and doubled quotes inside it included; a line
// without quotes reads as it always did. coordinateOrder 1 or 4 puts the northing in field 2,
// anything else the easting. The ID of a blank or non-ASCII field is left
// empty for the caller to make one (idKind says which).
XyzLine ReadXyzLine(const QString& line, int layout, QChar delimiter, int coordinateOrder);
