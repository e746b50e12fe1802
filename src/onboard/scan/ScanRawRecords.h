#pragma once

#include <QString>

class CScanParameters;
class CTDSRaw;

// The records of a complete scan in the job's raw file: the SC record that
// names the instrument's scan data file, then the "--scan_" lines with the
// set-up (station and backsight of the controller's orientation), the times,
// mode and rate, the distance filter and the directions of the scan area.
// The LandXML conversion reads them back, so their fields and number forms
// are fixed. Resolutions are written in the job's angle unit, the distance
// limits in its length unit, the directions in radians.
//
// 1 when every line reached the file. 0 when nothing was written: the scan
// is not complete (error stays empty), there is no raw file, or a line was
// refused; a line longer than a record may be is refused before anything is
// written, never cut. A file that cannot be written is told by the raw
// writer as for any record; error says why in every case of refusal.
int WriteScanDefinition(CTDSRaw& raw, const CScanParameters& scan, QString* error = nullptr);
