#pragma once

#include <QString>

#include "ui/units/COrientate.h"

// A set-up on the station with its backsight observed along north at
// circle 0, so that a shot's circle reading is its azimuth.
inline void OrientNorth(COrientate& o, const QString& station, double instrumentHeight)
{
    o.SetStationPoint(station);
    o.StationSet = 1;
    o.HeightSet = 1;
    o.BacksightObserved = 1;
    o.BacksightAzimuth = 0.0;
    o.BacksightShot = Shot(0.0, 90.0, 10.0, 0.0);
    o.InstrumentHeight = instrumentHeight;
}
