#include "tools/SlopeStake.h"

#include <cmath>

#include "tools/SurveyGeom.h"

namespace {

struct SlopeState
{
    int active = 0;
    int side = 1;
    Pnt hinge;
    double azimuth = 0.0;
    double cutRatio = 1.0;
    double fillRatio = 1.0;
    // Last result.
    int hasCatch = 0;
    int usingCut = 0;
    double catchE = NOVALUE, catchN = NOVALUE, catchZ = NOVALUE;
    double catchOffset = NOVALUE;
    double cutFill = NOVALUE;
};

SlopeState& state()
{
    static SlopeState s;
    return s;
}

void clearResult(SlopeState& s)
{
    s.hasCatch = 0;
    s.usingCut = 0;
    s.catchE = s.catchN = s.catchZ = NOVALUE;
    s.catchOffset = NOVALUE;
    s.cutFill = NOVALUE;
}

} // namespace

int slopestk_activate(int side, const Pnt& hinge, double azimuth, double cutRatio, double fillRatio)
{
    if (!crds_xyDefined(hinge) || !defined(hinge.GetZ()) || !defined(azimuth) || !defined(cutRatio)
        || !defined(fillRatio) || cutRatio <= 0.0 || fillRatio <= 0.0) {
        return 0;
    }
    SlopeState& s = state();
    s.active = 1;
    s.side = side < 0 ? -1 : 1;
    s.hinge = hinge;
    s.azimuth = normang(azimuth);
    s.cutRatio = cutRatio;
    s.fillRatio = fillRatio;
    clearResult(s);
    return 1;
}

void slopestk_done()
{
    SlopeState& s = state();
    s.active = 0;
    clearResult(s);
}

int slopestk_isActive() { return state().active; }

int slopestk_getSide() { return state().side; }

int slopestk_pnt(const Pnt& position)
{
    SlopeState& s = state();
    if (!s.active || !crds_xyDefined(position) || !defined(position.GetZ()))
        return 0;
    const double rise = position.GetZ() - s.hinge.GetZ();
    const bool cut = rise >= 0.0;
    const double ratio = cut ? s.cutRatio : s.fillRatio;
    const double offset = std::fabs(rise) / ratio;
    Pnt c = s.hinge;
    if (!dcalc_trav(s.hinge, s.azimuth, offset, c, 1))
        return 0;
    // The position's distance out from the hinge, measured along the slope's
    // direction; a position behind the hinge counts negative.
    const double u = std::sin(s.azimuth * M_PI / 180.0), v = std::cos(s.azimuth * M_PI / 180.0);
    const double out = (position.GetX() - s.hinge.GetX()) * u + (position.GetY() - s.hinge.GetY()) * v;
    const double slopeZ = s.hinge.GetZ() + (cut ? 1.0 : -1.0) * ratio * out;
    const double cutFill = slopeZ - position.GetZ();
    if (!std::isfinite(cutFill))
        return 0;
    s.hasCatch = 1;
    s.usingCut = cut ? 1 : 0;
    s.catchE = c.GetX();
    s.catchN = c.GetY();
    s.catchZ = position.GetZ();
    s.catchOffset = offset;
    s.cutFill = cutFill;
    return 1;
}

int slopestk_getCalcdCatchPnt(Pnt& out)
{
    const SlopeState& s = state();
    if (!s.hasCatch)
        return 0;
    out.SetXYZ(s.catchE, s.catchN, s.catchZ);
    out.SetDefined(1);
    return 1;
}

int slopestk_getUsingCutSlope() { return state().usingCut; }

double slopestk_getCutFillToSlope() { return state().cutFill; }

double slopestk_getCatchOffset() { return state().catchOffset; }
