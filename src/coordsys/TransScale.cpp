/*
 * Derives an elevation factor and a grid factor from the stored position; Apply multiplies plane
 * coordinates by both.
 */
#include "coordsys/TransScale.h"

#include <GeographicLib/Geocentric.hpp>

#include <cmath>

#include "coordsys/TransformDetail.h"
#include "coordsys/TransformServices.h"

using transformdetail::allFinite;

void CTransScale::Copy(const CTransScale* source)
{
    if (source && source != this)
        *this = *source;
}

int CTransScale::ComputeFactors()
{
    const auto& earth = GeographicLib::Geocentric::WGS84();
    double x = 0, y = 0, z = 0;
    if (!allFinite({Latitude, Longitude, Height}) || std::fabs(Latitude) > 90)
        return -1;
    earth.Forward(Latitude, Longitude, 0.0, x, y, z);
    const double r = std::sqrt(x * x + y * y + z * z);
    // Without a point-scale service k is 1 and only the height has an effect.
    const auto& ps = transformServices().pointScale;
    const double k = ps ? ps(Latitude, Longitude) : 1.0;
    // With r 6,370,000 and Height 637 this gives 1.0001.
    const double elev = (r + Height) / r;
    // A failed conversion keeps the factors the job already works with.
    if (!allFinite({r, k, elev}) || r <= 0 || k <= 0)
        return -1;
    ScaleElev = elev;
    // The point scale is inverted: 0.9996 gives about 1.0004.
    ScaleGrid = 1.0 / k;
    return 0;
}

int CTransScale::Apply(double& x, double& y) const
{
    x *= ScaleElev;
    y *= ScaleElev;
    x *= ScaleGrid;
    y *= ScaleGrid;
    return 0;
}
