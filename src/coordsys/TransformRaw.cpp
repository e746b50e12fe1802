// The transformation's log in the job's raw file.

#include "coordsys/CtrlPnt.h"
#include "coordsys/TransHelmert.h"
#include "coordsys/TransScale.h"
#include "coordsys/TransSimilarity.h"
#include "coordsys/Transform.h"
#include "coordsys/TransformServices.h"
#include "coordsys/TransformDetail.h"
#include "coordsys/TransformRawValues.h"

#include "job/RawValues.h"
#include "job/TDSRaw.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"

#include <cmath>

using namespace transformdetail;

// Copies the plane in the similarity's own terms, Y as north and X as east, with TransZ as the
// vertical constant. The similarity is read whatever the method is, so with method 3 the result
// still holds similarity values beside v.method = 3.
RawTransformValues TransformRawValues(const CTransform& t)
{
    const CTransSimilarity& s = t.Similarity;
    RawTransformValues v;
    v.method = t.Method;
    v.originNorth = s.OriginY;
    v.originEast = s.OriginX;
    v.translationNorth = s.TransY;
    v.translationEast = s.TransX;
    v.rotation = s.Rotation;
    v.scale = s.Scale;
    v.verticalConstant = s.TransZ;
    v.slopeNorth = s.SlopeY;
    v.slopeEast = s.SlopeX;
    return v;
}

namespace {

// Only exactly 1 reads as Yes; 0 and other values read as No.
QString yesNo(int v)
{
    return v == 1 ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Fixed notation with a decimal point whatever the user's locale: a scale of 1 with 13 decimals
// gives 1.0000000000000.
QString fixed(double v, int decimals)
{
    return QString::asprintf("%.*f", decimals, v);
}

// The misfit of one control pair in metres, transformed minus local. It starts invalid, so a pair
// that fails at some step is logged as such and not as a zero misfit; hasZ tells apart a pair that
// fits in plan but has no height.
struct Residual
{
    bool valid = false;
    double x = 0, y = 0, z = 0;
    bool hasZ = false;
};

}   // namespace

// Logs the current state without changing it: a heading, the method's parameters, one note per
// control pair, the scale factors, then the HA and VA records. Without a raw file or its unit
// utility nothing is written, not even the heading.
void CTransform::WriteRawRecord() const
{
    const auto& rawService = transformServices().rawFile;
    CTDSRaw* raw = rawService ? rawService() : nullptr;
    if (!raw)
        return;
    const CSurveyUtility* u = raw->Utility();
    if (!u)
        return;
    // Stored lengths are in metres. The similarity, control and scale notes show them in the job
    // unit, while the Helmert shifts stay in metres through metreLength.
    auto jobLength = [u](double metres) { return u->FormatLength(metres, 0, UL_Metre, UL_Job, -1); };
    auto metreLength = [u](double metres) { return u->FormatLength(metres, 0, UL_Metre, UL_Metre, -1); };
    auto degrees = [u](double v) { return u->FormatAngle(v, 0, UA_DecDeg, UA_DecDeg, 6); };
    auto latitude = [u](double v) { return u->FormatAngle(v, 0, UA_DecDeg, UA_DmsPrefix1, -1); };
    auto longitude = [u](double v) { return u->FormatAngle(v, 0, UA_DecDeg, UA_DmsPrefix2, -1); };

    raw->WriteNote(QStringLiteral("Local Transformation"));

    const CTransSimilarity& s = Similarity;
    if (Method == 2) {
        raw->WriteNote(QStringLiteral("  Similarity: Calculate=") + yesNo(s.Calculate) + ",CalcScale=" +
                       yesNo(s.CalculateScale) + ",CalcSlope=" + yesNo(s.CalculateSlope) +
                       ",OriginX=" + jobLength(s.OriginX) + ",OriginY=" + jobLength(s.OriginY) +
                       ",TransX=" + jobLength(s.TransX) + ",TransY=" + jobLength(s.TransY) +
                       ",Rotation=" + degrees(s.Rotation) + ",Scale=" + fixed(s.Scale, 13) +
                       ",TransZ=" + jobLength(s.TransZ) + ",SlopeX=" + fixed(s.SlopeX, 6) +
                       ",SlopeY=" + fixed(s.SlopeY, 6));
    } else if (Method == 3) {
        const CTransHelmert& h = Helmert;
        raw->WriteNote(QStringLiteral("  Helmert: Tx=") + metreLength(h.Tx) + ",Ty=" + metreLength(h.Ty) +
                       ",Tz=" + metreLength(h.Tz) + ",Rx=" + degrees(h.Rx) + ",Ry=" + degrees(h.Ry) +
                       ",Rz=" + degrees(h.Rz) + ",Scale=" + fixed(h.Scale, 13));
    } else {
        // Methods other than 2 and 3 end here, yet the control, scale, HA and VA entries below are
        // still written.
        raw->WriteNote(QStringLiteral("  Transformation not applied"));
    }

    // Residuals use the similarity alone: the scale factors act on ground
    // distances, not on the fit.
    CTransScale neutral;
    for (int i = 0; i < ControlPoints.GetCount(); ++i) {
        const CCtrlPnt* p = ControlPoints.GetAt(i);
        Residual r;
        SourceGrid g;
        if (sourceGrid(*p, g) == 0) {
            // TransformPoint works in place and in the job unit, so the grid position in metres
            // goes in through toJob and its result comes back through toMetres.
            double x = toJob(g.e), y = toJob(g.n);
            // The no-value marker must reach TransformPoint unconverted, as a unit conversion
            // could turn it into an ordinary height. A height that is not finite is replaced by
            // the marker too.
            const bool hasZ = g.z != kTransformNoValue && std::isfinite(g.z);
            double z = hasZ ? toJob(g.z) : kTransformNoValue;
            if (TransformPoint(x, y, z, &Similarity, &neutral) == 0) {
                r.valid = true;
                // A transformed east of 100.02 m against a local 100.00 m gives +0.02, so a
                // positive residual lies east of the local point.
                r.x = toMetres(x) - p->DestX;
                r.y = toMetres(y) - p->DestY;
                // The height is tested again because the call may have changed z.
                r.hasZ = hasZ && z != kTransformNoValue;
                if (r.hasZ)
                    r.z = toMetres(z) - p->DestZ;
            }
        }
        const QString invalid = QStringLiteral("Invalid");
        QString rx = r.valid ? jobLength(r.x) : invalid;
        QString ry = r.valid ? jobLength(r.y) : invalid;
        QString rz = r.valid && r.hasZ ? jobLength(r.z) : invalid;
        // The pair is logged even when its residuals are Invalid, so the raw file still shows
        // which points were in the set. Latitude is held in SourceY and longitude in SourceX.
        raw->WriteNote(QStringLiteral("  Control: ID=") + p->DestId + ",Horz=" + yesNo(p->UseHorizontal) +
                       ",Vert=" + yesNo(p->UseVertical) + ",ResidualX=" + rx + ",ResidualY=" + ry +
                       ",ResidualZ=" + rz + ",LocalX=" + jobLength(p->DestX) + ",LocalY=" + jobLength(p->DestY) +
                       ",LocalZ=" + jobLength(p->DestZ) + ",Lat=" + latitude(p->SourceY) +
                       ",Lon=" + longitude(p->SourceX) + ",Hgt=" + jobLength(p->SourceZ));
    }

    const CTransScale& f = ScaleFactors;
    // Combined is the product of the two factors: 0.9996 and 0.9999 give 0.9995000400000.
    raw->WriteNote(QStringLiteral("  Scale: Grid=") + fixed(f.ScaleGrid, 13) + ",Elev=" + fixed(f.ScaleElev, 13) +
                   ",Combined=" + fixed(f.ScaleGrid * f.ScaleElev, 13) + ",Lat=" + latitude(f.Latitude) +
                   ",Lon=" + longitude(f.Longitude) + ",Hgt=" + jobLength(f.Height));

    const RawTransformValues v = TransformRawValues(*this);
    raw->WriteHARecord(v);
    const auto& geoid = transformServices().geoidChoice;
    raw->WriteVerticalAdjustmentRecord(v, geoid ? geoid() : QString());
}
