#pragma once
// The conversion service's view of a driver's received transformation
// messages.

#include "coordsys/RTCMTransformation.h"
#include "gnss/core/CGPSPosition.h"

class RtcmMessageSetSource : public RtcmTransformationSource
{
public:
    explicit RtcmMessageSetSource(CRTCMTransformaitonMessages& set) : m_Set(set) {}

    bool ApplyDatum(double& latitude, double& longitude, double& height) override;
    bool ApplyGeographicShift(double& latitude, double& longitude) override;
    bool Project(double latitude, double longitude, double& northing, double& easting) override;
    bool ApplyPlaneShift(double& northing, double& easting) override;
    // A grid without a height part counts as a failure: the conversion fails
    // only when neither grid gives a height.
    int GeographicUndulation(double latitude, double longitude, double& n) override;
    int PlaneUndulation(double northing, double easting, double& n) override;

private:
    CRTCMTransformaitonMessages& m_Set;
};
