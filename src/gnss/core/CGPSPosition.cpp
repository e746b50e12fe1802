/*
 * Converts WGS84 positions to and from earth-centred XYZ, and to and from east, north, up offsets
 * about an origin. The static conversions do the arithmetic and touch no member; their locked
 * counterparts wait up to 200 ms for the conversion lock, then call them. Offsets go through XYZ,
 * turned by a product of two axis rotations, and the way back applies the inverse product. Outputs
 * are written after the checks pass, so a failed call leaves them unchanged.
 */
#include "gnss/core/CGPSPosition.h"

#include "platform/csmap/CsMap.h"

#include <GeographicLib/Geocentric.hpp>

#include <chrono>
#include <cmath>
#include <numbers>

namespace {
constexpr std::chrono::milliseconds kConvertWait(200);
constexpr double kDegToRad = std::numbers::pi / 180.0;

bool Finite3(double a, double b, double c)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}
} // namespace

CGPSPosition::CGPSPosition() = default;

CGPSPosition::~CGPSPosition()
{
    // The geoid model and job parameters are owned raw pointers; a copied object would release
    // them a second time, which the deleted copy constructor rules out.
    CSdeleteGeoidHeight(m_GeoidModel);
    FreeGeoidModels();
    CS_recvr();
    CS_free(m_JobParameters);
}

CGPSPosition::Result CGPSPosition::GeodeticToGeocentric(double lat, double lon, double h, double* x, double* y,
                                                        double* z)
{
    // A NaN latitude would slip past the > 90 comparison, so the finite test must stay beside it.
    // Exactly 90 and -90 are accepted.
    if (!x || !y || !z || !Finite3(lat, lon, h) || std::fabs(lat) > 90.0)
        return ConversionFailed;
    double X, Y, Z;
    GeographicLib::Geocentric::WGS84().Forward(lat, lon, h, X, Y, Z);
    if (!Finite3(X, Y, Z))
        return ConversionFailed;
    *x = X;
    *y = Y;
    *z = Z;
    return Converted;
}

CGPSPosition::Result CGPSPosition::GeocentricToGeodetic(double x, double y, double z, double* lat, double* lon,
                                                        double* h)
{
    if (!lat || !lon || !h || !Finite3(x, y, z))
        return ConversionFailed;
    double la, lo, he;
    GeographicLib::Geocentric::WGS84().Reverse(x, y, z, la, lo, he);
    if (!Finite3(la, lo, he))
        return ConversionFailed;
    *lat = la;
    *lon = lo;
    *h = he;
    return Converted;
}

CGPSPosition::Result CGPSPosition::LlhToXyz(double latitude, double longitude, double height, double* x, double* y,
                                            double* z)
{
    std::unique_lock<RecursiveTimedMutex> lock(m_ConvertMutex, kConvertWait);
    if (!lock.owns_lock())
        return ConversionFailed;
    return GeodeticToGeocentric(latitude, longitude, height, x, y, z);
}

CGPSPosition::Result CGPSPosition::XyzToLlh(double x, double y, double z, double* latitude, double* longitude,
                                            double* height)
{
    std::unique_lock<RecursiveTimedMutex> lock(m_ConvertMutex, kConvertWait);
    if (!lock.owns_lock())
        return ConversionFailed;
    return GeocentricToGeodetic(x, y, z, latitude, longitude, height);
}

double CGPSPosition::GetElevationScale(double latitude, double longitude, double height)
{
    double x = 0, y = 0, z = 0;
    // A lock timeout also ends here, so a result of 1.0 can mean "not computed" as well as height
    // zero.
    if (LlhToXyz(latitude, longitude, 0.0, &x, &y, &z) != 1)
        return 1.0;   // no scale rather than a division by zero
    // r is the distance from the earth's centre to the ellipsoid, not a radius of curvature. On
    // the equator r is 6378137, so a height of 1000 gives about 1.000157.
    const double r = std::sqrt(x * x + y * y + z * z);
    return (r + height) / r;
}

double CGPSPosition::Length2D(double a, double b)
{
    return std::sqrt(a * a + b * b);
}

// Turns the axes, not the vector: 90 degrees about z takes (1, 0, 0) to (0, -1, 0). Negating the
// angle gives the inverse, which PositionFromOffset relies on. An unknown axis letter gives the
// identity.
void CGPSPosition::MakeRotationMatrix(double angle, char axis, Matrix3& out)
{
    const double a = angle * kDegToRad;
    const double c = std::cos(a), s = std::sin(a);
    switch (axis) {
    case 'x': case 'X':
        out = Matrix3{{1, 0, 0, 0, c, s, 0, -s, c}};
        break;
    case 'y': case 'Y':
        out = Matrix3{{c, 0, -s, 0, 1, 0, s, 0, c}};
        break;
    case 'z': case 'Z':
        out = Matrix3{{c, s, 0, -s, c, 0, 0, 0, 1}};
        break;
    default:
        out = Matrix3{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        break;
    }
}

void CGPSPosition::MultiplyMatrix3(const Matrix3& a, const Matrix3& b, Matrix3& out)
{
    // Collected in a local so that out may be the same object as a or b.
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i * 3 + j] = a.m[i * 3] * b.m[j] + a.m[i * 3 + 1] * b.m[3 + j] + a.m[i * 3 + 2] * b.m[6 + j];
    out = r;
}

void CGPSPosition::MultiplyMatrixColumn(const Matrix3& m, const Matrix3& v, Matrix3& out)
{
    // The column sits at indexes 0, 3 and 6; reading it first lets out be v. The other two columns
    // of out keep their values.
    const double v0 = v.m[0], v1 = v.m[3], v2 = v.m[6];
    for (int i = 0; i < 3; ++i)
        out.m[i * 3] = m.m[i * 3] * v0 + m.m[i * 3 + 1] * v1 + m.m[i * 3 + 2] * v2;
}

CGPSPosition::Result CGPSPosition::LocalOffset(double originLatitude, double originLongitude, double latitude,
                                               double longitude, double height, double* east, double* north, double* up)
{
    double x0, y0, z0, x1, y1, z1;
    if (GeodeticToGeocentric(originLatitude, originLongitude, 0.0, &x0, &y0, &z0) != Converted)
        return ConversionFailed;
    Matrix3 rx, rz, m;
    // The z turn brings the x axis to east, then the x turn tilts z to up; swapping the factors
    // breaks this. At latitude 0, longitude 0 the product makes east = y, north = z and up = x.
    MakeRotationMatrix(90.0 - originLatitude, 'x', rx);
    MakeRotationMatrix(90.0 + originLongitude, 'z', rz);
    MultiplyMatrix3(rx, rz, m);
    if (GeodeticToGeocentric(latitude, longitude, height, &x1, &y1, &z1) != Converted)
        return ConversionFailed;
    Matrix3 d, r;
    d.m[0] = x1 - x0;
    d.m[3] = y1 - y0;
    d.m[6] = z1 - z0;
    MultiplyMatrixColumn(m, d, r);
    if (east)
        *east = r.m[0];
    if (north)
        *north = r.m[3];
    // The origin lies at height 0, so up includes the target's full ellipsoidal height. It is
    // measured from a flat tangent plane: a target at height 0 some 10 km away gives about -7.8 m.
    if (up)
        *up = r.m[6];
    return Converted;
}

CGPSPosition::Result CGPSPosition::PositionFromOffset(double originLatitude, double originLongitude, double east,
                                                      double north, double up, double* latitude, double* longitude,
                                                      double* height)
{
    double x0, y0, z0;
    if (GeodeticToGeocentric(originLatitude, originLongitude, 0.0, &x0, &y0, &z0) != Converted)
        return ConversionFailed;
    Matrix3 rz, rx, mt;
    // Both angles are negated and the order reversed from LocalOffset, which makes mt the inverse
    // of its matrix. Change the two methods together, or a round trip no longer returns the
    // starting position.
    MakeRotationMatrix(-90.0 - originLongitude, 'z', rz);
    MakeRotationMatrix(originLatitude - 90.0, 'x', rx);
    MultiplyMatrix3(rz, rx, mt);
    Matrix3 enu, d;
    enu.m[0] = east;
    enu.m[3] = north;
    enu.m[6] = up;
    MultiplyMatrixColumn(mt, enu, d);
    // Unlike in LocalOffset, all three output pointers are required here, since a null one makes
    // this last conversion fail.
    return GeocentricToGeodetic(x0 + d.m[0], y0 + d.m[3], z0 + d.m[6], latitude, longitude, height);
}

CGPSPosition::Result CGPSPosition::GetLocalOffset(double originLatitude, double originLongitude, double latitude,
                                                  double longitude, double height, double* east, double* north,
                                                  double* up)
{
    std::unique_lock<RecursiveTimedMutex> lock(m_ConvertMutex, kConvertWait);
    if (!lock.owns_lock())
        return ConversionFailed;
    return LocalOffset(originLatitude, originLongitude, latitude, longitude, height, east, north, up);
}

CGPSPosition::Result CGPSPosition::GetPositionFromOffset(double originLatitude, double originLongitude, double east,
                                                         double north, double up, double* latitude, double* longitude,
                                                         double* height)
{
    std::unique_lock<RecursiveTimedMutex> lock(m_ConvertMutex, kConvertWait);
    if (!lock.owns_lock())
        return ConversionFailed;
    return PositionFromOffset(originLatitude, originLongitude, east, north, up, latitude, longitude, height);
}
