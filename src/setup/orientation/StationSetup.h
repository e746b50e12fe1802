#pragma once

#include "ui/units/COrientate.h"
#include "tools/QvConst.h"
#include "tools/Shot.h"

class DuzStat;

// A station set-up being prepared or reviewed: the orientation, how the
// instrument circle is to be set, the checks of the backsight observation
// and the reciprocal traverse observation. Passed and copied by value.
class StationSetup
{
public:
    StationSetup() = default;
    StationSetup(const StationSetup&) = default;
    StationSetup& operator=(const StationSetup&) = default;
    ~StationSetup() = default;

    // Fills the check values from the backsight observation in Orientation,
    // and the reciprocal shot when the station is the last traverse
    // foresight of `last` (may be null). `scale` is the job's scale factor,
    // applied to the measured horizontal distance before it is compared
    // with the grid distance. A value that cannot be computed (no distance,
    // a point without elevation, a vertical sight) stays no value; nothing
    // becomes inf or NaN.
    void ComputeBacksightChecks(const DuzStat* last, double scale = 1.0);

    int OfferBacksightStore = 0;
    COrientate Orientation;
    // 0 the circle reads BacksightAzimuth at the backsight, 1 reads 0
    // there, 2 the circle is left and the orientation correction does it.
    int CircleMode = 2;
    double CalcHorzDist = NOVALUE;
    double HorzDistError = NOVALUE;
    double CalcBacksightElev = NOVALUE;
    double ElevError = NOVALUE;
    // Rise from the station's ground mark to the backsight's.
    double HeightDiff = NOVALUE;
    int ReciprocalValid = 0;
    int StoreReciprocal = 0;
    Shot ReciprocalShot;
};
