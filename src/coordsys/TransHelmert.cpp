/*
 * Moves a WGS84 position by converting it to geocentric X, Y, Z, applying shift, rotation and
 * scale there, and converting back.
 */
#include "coordsys/TransHelmert.h"

#include <GeographicLib/Geocentric.hpp>

#include <cmath>

#include "coordsys/TransformDetail.h"

using transformdetail::allFinite;

namespace {

constexpr double kDegToRad = 0.017453292519943334;

}   // namespace

void CTransHelmert::Reset()
{
    Tx = Ty = Tz = Rx = Ry = Rz = Scale = 0;
}

void CTransHelmert::Copy(const CTransHelmert* source)
{
    if (source && source != this)
        *this = *source;
}

int CTransHelmert::Apply(double& latitude, double& longitude, double& height, int inverse) const
{
    if (!allFinite({latitude, longitude, height}) || std::fabs(latitude) > 90)
        return 2;
    const auto& earth = GeographicLib::Geocentric::WGS84();
    double x = 0, y = 0, z = 0;
    earth.Forward(latitude, longitude, height, x, y, z);
    // Negating all seven parameters undoes the forward move to first order, which suits small
    // rotations.
    const double sign = inverse == 1 ? -1.0 : 1.0;
    const double rx = sign * Rx * kDegToRad, ry = sign * Ry * kDegToRad, rz = sign * Rz * kDegToRad;
    const double k = 1 + sign * Scale;
    // The matrix uses the angles themselves in place of sines, so they must be small.
    const double x2 = sign * Tx + k * (x + rz * y - ry * z);
    const double y2 = sign * Ty + k * (-rz * x + y + rx * z);
    const double z2 = sign * Tz + k * (ry * x - rx * y + z);
    double lat = 0, lon = 0, h = 0;
    earth.Reverse(x2, y2, z2, lat, lon, h);
    if (!allFinite({lat, lon, h}))
        return 2;
    // Written only after the finite test, so result 2 leaves the caller's values alone.
    latitude = lat;
    longitude = lon;
    height = h;
    return 0;
}
