/*
 * Holds one station orientation and derives from it the angle that turns circle readings into
 * azimuths. IDs become point references through the application's point finder, and the backsight
 * azimuth is computed from the two referenced points. IsSetUp refreshes that azimuth before it
 * answers 1; GetOrientationCorrection uses the stored azimuth without recomputing it.
 */
#include "ui/units/COrientate.h"

#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "ui/units/CSurveyUtility.h"
#include "ui/units/PointFinder.h"
#include "ui/units/PointGeometry.h"

namespace {

// The application, its unit object or the finder may be absent; each missing link gives null
// instead of a point.
CgPoint* findJobPoint(const QString& id)
{
    if (id.isEmpty())
        return nullptr;
    CQVBaseApp* app = QVGetBaseApp();
    auto* units = app ? dynamic_cast<CSurveyUtility*>(app->UtilBase()) : nullptr;
    IPointFinder* finder = units ? units->GetPointFinder() : nullptr;
    return finder ? finder->FindPoint(id) : nullptr;
}

int instrumentType()
{
    // Without an application the type is 0, which IsTotalStationKind refuses, so the ID tests then
    // answer 0.
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->GetInstrumentType() : 0;
}

int sameId(const CgPoint* p, const QString& id)
{
    return p && p->hasValue_Name() && p->getName() == id ? 1 : 0;
}

} // namespace

int IsTotalStationKind(int instrumentType)
{
    return instrumentType == 2 || instrumentType == 3 || instrumentType == 256 ? 1 : 0;
}

double ApplyJobAzimuthOrigin(double azimuth)
{
    CQVBaseApp* app = QVGetBaseApp();
    auto* units = app ? dynamic_cast<CSurveyUtility*>(app->UtilBase()) : nullptr;
    return units ? units->ApplyAzimuthOrigin(azimuth) : azimuth;
}

void COrientate::Clear()
{
    StationPoint = nullptr;
    BacksightPoint = nullptr;
    StationSet = 0;
    BacksightObserved = 0;
    HeightSet = 0;
}

void COrientate::SetStationPoint(const QString& id) { StationPoint = findJobPoint(id); }

void COrientate::SetBacksightPoint(const QString& id) { BacksightPoint = findJobPoint(id); }

Pnt* COrientate::GetStationPnt()
{
    if (!StationPoint)
        return nullptr;
    // Each call overwrites the same member, so a pointer from an earlier call shows the new
    // coordinates as well.
    StationPnt = StationPoint->getPnt();
    return &StationPnt;
}

Pnt* COrientate::GetBacksightPnt()
{
    if (!BacksightPoint)
        return nullptr;
    BacksightPnt = BacksightPoint->getPnt();
    return &BacksightPnt;
}

void COrientate::ComputeBacksightAzimuth()
{
    if (!StationPoint || !BacksightPoint)
        return;
    const double az = PointDirection(*StationPoint, *BacksightPoint);
    // Coincident points or a point without position give no direction; the
    // azimuth held so far is better than none.
    if (!defined(az))
        return;
    BacksightAzimuth = ApplyJobAzimuthOrigin(az);
}

double COrientate::GetOrientationCorrection() const
{
    if (!defined(BacksightAzimuth) || !defined(BacksightShot.GetHA()))
        return NOVALUE;
    // Azimuth 10 and reading 350 give -340, which normang brings to 20. A zenith angle above 180
    // marks face 2, where the circle is half a turn off: azimuth 30 and reading 210 give -180 +
    // 180 = 0.
    double c = BacksightAzimuth - BacksightShot.GetHA();
    if (defined(BacksightShot.GetZA()) && BacksightShot.GetZA() > 180.0)
        c += 180.0;
    return normang(c);
}

int COrientate::IsSetUp(int observationRequired)
{
    if (!StationPoint || StationSet != 1 || HeightSet != 1)
        return 0;
    if (observationRequired == 1 && BacksightObserved != 1)
        return 0;
    ComputeBacksightAzimuth();
    return 1;
}

int COrientate::IsStationPoint(const QString& id) const
{
    return IsTotalStationKind(instrumentType()) ? sameId(StationPoint, id) : 0;
}

int COrientate::IsBacksightPoint(const QString& id) const
{
    return IsTotalStationKind(instrumentType()) ? sameId(BacksightPoint, id) : 0;
}
