#pragma once

#include <QString>

// The job's units as the scan pages show and read values; plain numbers
// (metres, decimal degrees) without a unit service.
namespace scanunits {

QString FormatMetres(double metres);
// Empty and unreadable texts give false and leave metres alone.
bool ReadMetres(const QString& text, double* metres);
QString FormatDegrees(double degrees);
// A text in the job's angle format, to decimal degrees.
bool ReadDegrees(const QString& text, double* degrees);

} // namespace scanunits
