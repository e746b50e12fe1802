#include "tools/ShotCalc.h"

#include <cmath>

#include "tools/SurveyGeom.h"

namespace {

constexpr double kDeg = M_PI / 180.0;

double orZero(double v) { return defined(v) ? v : 0.0; }

bool usable(const ShotReduction& r)
{
    return defined(r.scale) && r.scale > 0.0 && (!r.refraction || (defined(r.earthRadius) && r.earthRadius > 0.0));
}

} // namespace

int shotcalc_pntFromShot(double correction, int fromSouth, const Pnt& station, double instHeight,
                         const Shot& shot, Pnt& out, const ShotReduction& red)
{
    if (!crds_xyDefined(station) || !defined(correction) || !defined(shot.GetHA()) || !defined(shot.GetZA())
        || !defined(shot.GetSD()) || !usable(red)) {
        return 0;
    }
    const double z = shot.GetZA() * kDeg;
    const double sd = shot.GetSD();
    double hd = sd * std::sin(z);
    double vd = sd * std::cos(z);
    if (red.refraction) {
        const double r2 = 2.0 * red.earthRadius;
        hd -= sd * std::cos(z) * 1.86 / r2 * sd * std::sin(z);
        vd += sd * std::sin(z) * 0.86 / r2 * sd * std::sin(z);
    }
    double az = correction + shot.GetHA();
    if (fromSouth == 1)
        az += 180.0;
    az = normang(az) * kDeg;
    out.SetX(station.GetX() + red.scale * std::sin(az) * hd);
    out.SetY(station.GetY() + red.scale * std::cos(az) * hd);
    if (defined(station.GetZ()))
        out.SetZ(station.GetZ() + orZero(instHeight) + vd - orZero(shot.GetTH()));
    out.SetDefined(1);
    return 1;
}

int shotcalc_shotToPnt(double backsightCircle, double backsightAzimuth, const Pnt& station, double instHeight,
                       double targetHeight, const Pnt& target, Shot& out, const ShotReduction& red)
{
    if (!defined(backsightCircle) || !defined(backsightAzimuth) || !usable(red))
        return 0;
    const double az = azm(station, target);
    if (!defined(az))
        return 0;
    const double grid = dist(station, target, 1);
    if (!defined(grid))
        return 0;
    const double hdTarget = grid / red.scale;

    double h = hdTarget, v = 0.0;
    if (defined(station.GetZ()) && defined(target.GetZ())) {
        const double vdTarget = target.GetZ() - station.GetZ() - orZero(instHeight) + orZero(targetHeight);
        v = vdTarget;
        if (red.refraction) {
            // The correction is a few parts per million, so substituting
            // back converges in a handful of steps.
            const double c1 = 1.86 / (2.0 * red.earthRadius), c2 = 0.86 / (2.0 * red.earthRadius);
            for (int i = 0; i < 50; ++i) {
                const double vNext = vdTarget - h * h * c2;
                const double hNext = hdTarget / (1.0 - vNext * c1);
                const bool done = std::fabs(hNext - h) <= 1e-13 * (1.0 + hdTarget)
                                  && std::fabs(vNext - v) <= 1e-13 * (1.0 + std::fabs(vdTarget));
                h = hNext;
                v = vNext;
                if (done)
                    break;
            }
        }
    }
    double sd = 0.0, zenith = 0.0;
    if (!std::isfinite(h) || !std::isfinite(v) || !tscalc_zenithAndSlopeFromHV(&sd, &zenith, h, v))
        return 0;
    out.SetHA(normang(az - backsightAzimuth + backsightCircle));
    out.SetZA(zenith);
    out.SetSD(sd);
    out.SetTH(targetHeight);
    return 1;
}

int shotcalc_shotToPnt(const Shot& backsightShot, double backsightAzimuth, const Pnt& station, double instHeight,
                       double targetHeight, const Pnt& target, Shot& out, const ShotReduction& red)
{
    double circle = backsightShot.GetHA();
    if (defined(backsightShot.GetZA()) && backsightShot.GetZA() > 180.0)
        circle = rvrs_azm(circle);
    return shotcalc_shotToPnt(circle, backsightAzimuth, station, instHeight, targetHeight, target, out, red);
}
