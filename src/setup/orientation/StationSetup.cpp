#include "setup/orientation/StationSetup.h"

#include <cmath>

#include "tools/DuzStat.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "tools/lx/CgPoint.h"
#include "ui/units/PointGeometry.h"

namespace {

// Below this |sin z| a sight counts as vertical: the horizontal distance
// tells nothing about the height.
constexpr double kVertical = 1e-12;

} // namespace

void StationSetup::ComputeBacksightChecks(const DuzStat* last, double scale)
{
    CalcHorzDist = HorzDistError = CalcBacksightElev = ElevError = HeightDiff = NOVALUE;
    COrientate& o = Orientation;
    if (!o.StationPoint)
        return;
    const Shot& bs = o.BacksightShot;
    const double th = bs.GetTH();
    const double hi = o.InstrumentHeight;

    if (o.BacksightPoint) {
        const double h = PointDistance(*o.StationPoint, *o.BacksightPoint, 0);
        if (bs.HasDistance()) {
            const double measured = hdist(bs);
            CalcHorzDist = h;
            if (defined(h) && defined(measured) && defined(scale))
                HorzDistError = measured * scale - h;
            const double v = vdist(bs);
            if (defined(v) && defined(th) && defined(hi))
                HeightDiff = hi + v - th;
        } else if (defined(bs.GetZA()) && defined(h) && defined(th) && defined(hi)) {
            // Angles only: the rise over the known distance. A face-2 zenith
            // is taken as its face-1 value so that the sign holds.
            double z = bs.GetZA();
            if (z > 180.0)
                z = 360.0 - z;
            const double s = std::sin(z * M_PI / 180.0);
            if (std::fabs(s) > kVertical)
                HeightDiff = h * std::cos(z * M_PI / 180.0) / s + hi - th;
        }
        if (defined(HeightDiff)) {
            const Pnt st = o.StationPoint->getPnt();
            const Pnt bp = o.BacksightPoint->getPnt();
            if (defined(st.GetZ())) {
                CalcBacksightElev = HeightDiff + st.GetZ();
                if (defined(bp.GetZ()))
                    ElevError = CalcBacksightElev - bp.GetZ();
            }
        }
    }

    // Reciprocal observation: the instrument stands on the previous set-up's
    // traverse foresight, looking back at that set-up's station.
    if (!last || !o.BacksightPoint || !o.StationPoint->hasValue_Name()
        || o.StationPoint->getName() != last->curForesight.GetIdTxt() || last->curForesight.GetIdTxt().isEmpty()) {
        return;
    }
    const double h = PointDistance(*o.StationPoint, *o.BacksightPoint, 0);
    const double prevTh = last->curForesightShot.GetTH();
    const double prevHi = last->TravInstHeight;
    if (!defined(h) || !defined(prevTh) || !defined(prevHi) || !defined(HeightDiff) || !defined(ElevError))
        return;
    const double v = (prevTh - prevHi) - (HeightDiff - ElevError / 2.0);
    double sd = 0.0, zenith = 0.0;
    // atan2 gives the same angle as atan(H/V) (plus 180 when negative) and
    // stays finite at V = 0; H = V = 0 has no direction at all.
    if (!tscalc_zenithAndSlopeFromHV(&sd, &zenith, h, v))
        return;
    ReciprocalValid = 1;
    ReciprocalShot.SetSD(sd);
    ReciprocalShot.SetZA(zenith);
    ReciprocalShot.SetHA(last->curForesightShot.GetHA());
    ReciprocalShot.SetTH(prevTh);
}
