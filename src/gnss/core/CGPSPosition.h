#pragma once

#include <mutex>

// Nine doubles, row by row.
struct Matrix3
{
    double m[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
};

// Position conversion service. This holds the WGS84 geocentric and local
// topocentric conversions; results are 1 for success and 4 for a failure or
// when the conversion lock was not obtained within 200 ms.
//
// pending: the job coordinate-system conversions of this service (dictionaries,
// job system, geoid models, WGS84 to grid and back, convergence and scale)
// come with the position conversion work on the coordinate-system library.
class CGPSPosition
{
public:
    CGPSPosition();
    CGPSPosition(const CGPSPosition&) = delete;
    CGPSPosition& operator=(const CGPSPosition&) = delete;
    virtual ~CGPSPosition();

    int LlhToXyz(double latitude, double longitude, double height, double* x, double* y, double* z);
    int XyzToLlh(double x, double y, double z, double* latitude, double* longitude, double* height);

    double GetElevationScale(double latitude, double longitude, double height);
    static double Length2D(double a, double b);
    int GetLocalOffset(double originLatitude, double originLongitude, double latitude, double longitude,
                       double height, double* east, double* north, double* up);
    int GetPositionFromOffset(double originLatitude, double originLongitude, double east, double north, double up,
                              double* latitude, double* longitude, double* height);

    static void MakeRotationMatrix(double angle, char axis, Matrix3& out);
    static void MultiplyMatrix3(const Matrix3& a, const Matrix3& b, Matrix3& out);
    static void MultiplyMatrixColumn(const Matrix3& m, const Matrix3& v, Matrix3& out);

    // The same conversions without the service's lock; they touch no member,
    // so records may call them from any thread.
    static int GeodeticToGeocentric(double latitude, double longitude, double height, double* x, double* y, double* z);
    static int GeocentricToGeodetic(double x, double y, double z, double* latitude, double* longitude, double* height);
    static int LocalOffset(double originLatitude, double originLongitude, double latitude, double longitude,
                           double height, double* east, double* north, double* up);
    static int PositionFromOffset(double originLatitude, double originLongitude, double east, double north, double up,
                                  double* latitude, double* longitude, double* height);

    // The conversion lock ("ConvertMutex"): re-entrant for its owner.
    std::recursive_timed_mutex& ConvertMutex() { return m_ConvertMutex; }

private:
    std::recursive_timed_mutex m_ConvertMutex;
};
