// One-point localization and the raw-file replay of the transformation's
// records; the entry points that open windows live beside the dialogs.

#include "coordsys/CtrlPnt.h"
#include "coordsys/TransControl.h"
#include "coordsys/Transform.h"
#include "coordsys/TransformServices.h"
#include "coordsys/TransformDetail.h"

#include <cmath>

using namespace transformdetail;

namespace {

constexpr int kTextLocalizationTitle = 20412;

// The pair of that local name, or null.
CCtrlPnt* pairNamed(CTransControl& pairs, const QString& name)
{
    for (int i = 0; i < pairs.GetCount(); ++i)
        if (pairs.GetAt(i)->DestId == name)
            return pairs.GetAt(i);
    return nullptr;
}

// The local side of a pair from the job point; false when there is none.
bool localSide(const QString& name, CCtrlPnt& pair)
{
    const auto& find = transformServices().jobPoint;
    QString desc;
    double n = 0, e = 0, z = 0;
    if (!find || !find(name, &desc, &n, &e, &z))
        return false;
    pair.DestId = name;
    pair.DestDesc = desc;
    pair.DestX = toMetres(e);
    pair.DestY = toMetres(n);
    pair.DestZ = toMetres(z);
    return true;
}

void applyUseMode(CCtrlPnt& pair, int useMode)
{
    switch (useMode) {
    case 1: pair.UseHorizontal = 0; pair.UseVertical = 0; break;
    case 2: pair.UseHorizontal = 0; pair.UseVertical = 1; break;
    case 3: pair.UseHorizontal = 1; pair.UseVertical = 0; break;
    case 4: pair.UseHorizontal = 1; pair.UseVertical = 1; break;
    default: break;
    }
}

}   // namespace

void CTransform::KeepReplayed()
{
    Method = 2;
    Similarity.Calculate = 0;
    Publish();
    // The records of a replay come one after another and are refused alike:
    // the user hears of it once, until a save goes through again.
    if (m_replaySaveRefused) {
        m_replaySaveRefused = !SaveSettings(QString());
        return;
    }
    const auto& project = transformServices().projectSettingsPath;
    m_replaySaveRefused = !SaveProjectSettingsTold(kTextLocalizationTitle) && project && !project().isEmpty();
}

CTransform* CTransform::SetMeasureCallback(double latitude, double longitude, double height)
{
    MeasuredPosition[0] = latitude;
    MeasuredPosition[1] = longitude;
    MeasuredPosition[2] = height;
    return this;
}

int CTransform::LocalizeOnePoint(const QString& id, const QString& desc, double east, double north, double elev,
                                 double latitude, double longitude, double height, int scaleFlag, int rotationFlag)
{
    CCtrlPnt pair;
    pair.DestId = id;
    pair.DestDesc = desc;
    pair.DestX = toMetres(east);
    pair.DestY = toMetres(north);
    pair.DestZ = toMetres(elev);
    pair.SourceX = longitude;
    pair.SourceY = latitude;
    pair.SourceZ = height;
    // Without a grid position the pair would put the origin at 0,0; the
    // job keeps the transformation it had.
    SourceGrid grid;
    if (sourceGrid(pair, grid) != 0)
        return -1;

    Reset(0, 0);
    ControlPoints.Add(&pair, 0);
    Similarity.Calculate = 1;
    Similarity.Solve(&ControlPoints);
    int result = 0;
    if (rotationFlag == 1) {
        const auto& gamma = transformServices().convergence;
        const double r = gamma ? gamma(latitude, longitude) : std::nan("");
        if (std::isfinite(r))
            Similarity.Rotation = r;
        else
            result = 1;
    }
    if (scaleFlag == 1) {
        ScaleFactors.Latitude = latitude;
        ScaleFactors.Longitude = longitude;
        ScaleFactors.Height = height;
        ScaleFactors.Method = 2;
        if (ScaleFactors.ComputeFactors() != 0)
            result = 1;
    }
    Method = 2;
    AllowPointAdjustment = 0;
    Publish();
    const bool saved = SaveProjectSettingsTold(kTextLocalizationTitle);
    WriteRawRecord();
    return saved ? result : -2;
}

void CTransform::SetSimilarityFromRaw(double originNorth, double originEast, double transNorth, double transEast,
                                      double rotation, double scale)
{
    if (LoadedFromFile == 1)
        return;
    Similarity.OriginY = originNorth;
    Similarity.OriginX = originEast;
    Similarity.TransY = transNorth;
    Similarity.TransX = transEast;
    Similarity.Rotation = rotation;
    Similarity.Scale = scale;
    KeepReplayed();
}

void CTransform::SetVerticalFromRaw(double shift, double slopeNorth, double slopeEast)
{
    if (LoadedFromFile == 1 || (shift == 0 && slopeNorth == 0 && slopeEast == 0))
        return;
    Similarity.TransZ = shift;
    Similarity.SlopeY = slopeNorth;
    Similarity.SlopeX = slopeEast;
    KeepReplayed();
}

void CTransform::SetControlFromLocalPoint(const QString& name, int useMode)
{
    if (LoadedFromFile == 1)
        return;
    CCtrlPnt* existing = pairNamed(ControlPoints, name);
    CCtrlPnt fresh;
    CCtrlPnt& pair = existing ? *existing : fresh;
    if (!localSide(name, pair))
        return;
    applyUseMode(pair, useMode);
    if (!existing)
        ControlPoints.Add(&fresh, 0);
    KeepReplayed();
}

void CTransform::SetControlFromGnssPoint(const QString& name, double north, double east, double elev)
{
    if (LoadedFromFile == 1)
        return;
    CCtrlPnt* existing = pairNamed(ControlPoints, name);
    CCtrlPnt fresh;
    CCtrlPnt& pair = existing ? *existing : fresh;
    if (!localSide(name, pair))
        return;
    const auto& convert = transformServices().gridToWgs;
    double lat = 0, lon = 0, h = 0;
    const int r = convert ? convert(north, east, elev, &lat, &lon, &h) : 4;
    if (r == 1 || r == 2) {
        pair.SourceY = lat;
        pair.SourceX = lon;
        pair.SourceZ = h;
    } else if (!existing) {
        // A new pair without its source would sit at latitude and
        // longitude 0 and spoil every later solve.
        return;
    }
    if (!existing)
        ControlPoints.Add(&fresh, 0);
    KeepReplayed();
}
