/*
 * Passes each conversion step on to the message set it refers to and turns the set's result codes
 * into the interface's success values. It holds only a reference, so the set must outlive it.
 */
#include "gnss/core/RtcmMessageSetSource.h"

bool RtcmMessageSetSource::ApplyDatum(double& latitude, double& longitude, double& height)
{
    return m_Set.ApplyDatumShift(latitude, longitude, height) == 1;
}

bool RtcmMessageSetSource::ApplyGeographicShift(double& latitude, double& longitude)
{
    return m_Set.ApplyEllipsoidalResiduals(latitude, longitude) == 1;
}

bool RtcmMessageSetSource::Project(double latitude, double longitude, double& northing, double& easting)
{
    return m_Set.ApplyProjection(latitude, longitude, northing, easting) == 1;
}

bool RtcmMessageSetSource::ApplyPlaneShift(double& northing, double& easting)
{
    // Any nonzero result counts as success here, while the other steps ask for exactly 1.
    return m_Set.ApplyPlaneResiduals(northing, easting) != 0;
}

int RtcmMessageSetSource::GeographicUndulation(double latitude, double longitude, double& n)
{
    return m_Set.GetEllipsoidalHeightResidual(latitude, longitude, n) == 1 ? 1 : -1;
}

int RtcmMessageSetSource::PlaneUndulation(double northing, double easting, double& n)
{
    return m_Set.GetPlaneHeightResidual(northing, easting, n) == 1 ? 1 : -1;
}
