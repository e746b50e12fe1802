#pragma once

#include "tools/Pnt.h"
#include "tools/Shot.h"

// How the job reduces a measured shot to a point: the scale factor applied to
// horizontal distances, and the refraction-and-curvature correction with
// the earth radius in the job's length unit.
struct ShotReduction
{
    double scale = 1.0;
    int refraction = 0;
    double earthRadius = 6370000.0;
};

// The point observed by a shot (the reduction every stored shot goes
// through): z the zenith, HD = SD sin z, VD = SD cos z; with refraction
// HD -= SD cos z * SD sin z * 1.86 / 2R and VD += (SD sin z)^2 * 0.86 / 2R;
// the north azimuth is correction + circle reading (turned by 180 when
// fromSouth is 1, the job's azimuths-from-south setting); easting and
// northing are the station's plus scale * HD along it; the elevation is
// station + instrument height + VD - target height when the station has one.
// Returns 1, or 0 (out unchanged) when the station has no position or the
// shot has no angles or distance.
int shotcalc_pntFromShot(double correction, int fromSouth, const Pnt& station, double instHeight,
                         const Shot& shot, Pnt& out, const ShotReduction& red = ShotReduction());

// The inverse: the shot from the station to the target under an orientation
// given by the circle reading at the backsight and the backsight azimuth
// (taken as a north azimuth; a caller whose job counts azimuths from south
// turns the resulting circle reading by 180). The result is a face-1 shot:
// circle reading in [0, 360), zenith in (0, 180), slope distance, the target
// height. Without an elevation on either point the zenith is 90 and the
// slope distance the horizontal one.
// backsightCircle must be a face-1 reading; the overload that takes the
// backsight shot turns a face-2 reading (zenith above 180) itself, which is
// what the orientation correction does.
// Returns 1, or 0 (out unchanged) when a point has no position, the two
// coincide, or the backsight values are missing.
int shotcalc_shotToPnt(double backsightCircle, double backsightAzimuth, const Pnt& station, double instHeight,
                       double targetHeight, const Pnt& target, Shot& out,
                       const ShotReduction& red = ShotReduction());
int shotcalc_shotToPnt(const Shot& backsightShot, double backsightAzimuth, const Pnt& station, double instHeight,
                       double targetHeight, const Pnt& target, Shot& out,
                       const ShotReduction& red = ShotReduction());
