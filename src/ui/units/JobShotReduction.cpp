/*
 * Reads the unit service on every call and keeps nothing, so a change of units needs a new call.
 */
#include "ui/units/JobShotReduction.h"

#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"

ShotReduction JobShotReduction(const CSurveyUtility& units)
{
    ShotReduction r;
    r.scale = units.GetScale(0);
    r.refraction = units.GetRefractionCurvature(0) ? 1 : 0;
    r.earthRadius = units.ConvertDistance(6370000.0, UL_Metre, UL_Job);
    return r;
}
