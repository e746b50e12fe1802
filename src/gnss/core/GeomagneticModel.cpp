#include "gnss/core/GeomagneticModel.h"

#include <cmath>
#include <limits>

#include "tools/Angles.h"

namespace {

// IGRF-12: main field 2015.0 and secular variation 2015-2020; for each
// degree n, order m from 0 to n, g then h.
constexpr GeomagneticModel::Coefficient kIgrf12[GeomagneticModel::kCoefficientCount] = {
    {1, 0, -29442.0, 10.3},
    {1, 1, -1501.0, 18.1},
    {1, 1, 4797.1, -26.6},
    {2, 0, -2445.1, -8.7},
    {2, 1, 3012.9, -3.3},
    {2, 1, -2845.6, -27.4},
    {2, 2, 1676.7, 2.1},
    {2, 2, -641.9, -14.1},
    {3, 0, 1350.7, 3.4},
    {3, 1, -2352.3, -5.5},
    {3, 1, -115.3, 8.2},
    {3, 2, 1225.6, -0.7},
    {3, 2, 244.9, -0.4},
    {3, 3, 582.0, -10.1},
    {3, 3, -538.4, 1.8},
    {4, 0, 907.6, -0.7},
    {4, 1, 813.7, 0.2},
    {4, 1, 283.3, -1.3},
    {4, 2, 120.4, -9.1},
    {4, 2, -188.7, 5.3},
    {4, 3, -334.9, 4.1},
    {4, 3, 180.9, 2.9},
    {4, 4, 70.4, -4.3},
    {4, 4, -329.5, -5.2},
    {5, 0, -232.6, -0.2},
    {5, 1, 360.1, 0.5},
    {5, 1, 47.3, 0.6},
    {5, 2, 192.4, -1.3},
    {5, 2, 197.0, 1.7},
    {5, 3, -140.9, -0.1},
    {5, 3, -119.3, -1.2},
    {5, 4, -157.5, 1.4},
    {5, 4, 16.0, 3.4},
    {5, 5, 4.1, 3.9},
    {5, 5, 100.2, 0.0},
    {6, 0, 70.0, -0.3},
    {6, 1, 67.7, -0.1},
    {6, 1, -20.8, 0.0},
    {6, 2, 72.7, -0.7},
    {6, 2, 33.2, -2.1},
    {6, 3, -129.9, 2.1},
    {6, 3, 58.9, -0.7},
    {6, 4, -28.9, -1.2},
    {6, 4, -66.7, 0.2},
    {6, 5, 13.2, 0.3},
    {6, 5, 7.3, 0.9},
    {6, 6, -70.9, 1.6},
    {6, 6, 62.6, 1.0},
    {7, 0, 81.6, 0.3},
    {7, 1, -76.1, -0.2},
    {7, 1, -54.1, 0.8},
    {7, 2, -6.8, -0.5},
    {7, 2, -19.5, 0.4},
    {7, 3, 51.8, 1.3},
    {7, 3, 5.7, -0.2},
    {7, 4, 15.0, 0.1},
    {7, 4, 24.4, -0.3},
    {7, 5, 9.4, -0.6},
    {7, 5, 3.4, -0.6},
    {7, 6, -2.8, -0.8},
    {7, 6, -27.4, 0.1},
    {7, 7, 6.8, 0.2},
    {7, 7, -2.2, -0.2},
    {8, 0, 24.2, 0.2},
    {8, 1, 8.8, 0.0},
    {8, 1, 10.1, -0.3},
    {8, 2, -16.9, -0.6},
    {8, 2, -18.3, 0.3},
    {8, 3, -3.2, 0.5},
    {8, 3, 13.3, 0.1},
    {8, 4, -20.6, -0.2},
    {8, 4, -14.6, 0.5},
    {8, 5, 13.4, 0.4},
    {8, 5, 16.2, -0.2},
    {8, 6, 11.7, 0.1},
    {8, 6, 5.7, -0.3},
    {8, 7, -15.9, -0.4},
    {8, 7, -9.1, 0.3},
    {8, 8, -2.0, 0.3},
    {8, 8, 2.1, 0.0},
    {9, 0, 5.4, 0.0},
    {9, 1, 8.8, 0.0},
    {9, 1, -21.6, 0.0},
    {9, 2, 3.1, 0.0},
    {9, 2, 10.8, 0.0},
    {9, 3, -3.3, 0.0},
    {9, 3, 11.8, 0.0},
    {9, 4, 0.7, 0.0},
    {9, 4, -6.8, 0.0},
    {9, 5, -13.3, 0.0},
    {9, 5, -6.9, 0.0},
    {9, 6, -0.1, 0.0},
    {9, 6, 7.8, 0.0},
    {9, 7, 8.7, 0.0},
    {9, 7, 1.0, 0.0},
    {9, 8, -9.1, 0.0},
    {9, 8, -4.0, 0.0},
    {9, 9, -10.5, 0.0},
    {9, 9, 8.4, 0.0},
    {10, 0, -1.9, 0.0},
    {10, 1, -6.3, 0.0},
    {10, 1, 3.2, 0.0},
    {10, 2, 0.1, 0.0},
    {10, 2, -0.4, 0.0},
    {10, 3, 0.5, 0.0},
    {10, 3, 4.6, 0.0},
    {10, 4, -0.5, 0.0},
    {10, 4, 4.4, 0.0},
    {10, 5, 1.8, 0.0},
    {10, 5, -7.9, 0.0},
    {10, 6, -0.7, 0.0},
    {10, 6, -0.6, 0.0},
    {10, 7, 2.1, 0.0},
    {10, 7, -4.2, 0.0},
    {10, 8, 2.4, 0.0},
    {10, 8, -2.8, 0.0},
    {10, 9, -1.8, 0.0},
    {10, 9, -1.2, 0.0},
    {10, 10, -3.6, 0.0},
    {10, 10, -8.7, 0.0},
    {11, 0, 3.1, 0.0},
    {11, 1, -1.5, 0.0},
    {11, 1, -0.1, 0.0},
    {11, 2, -2.3, 0.0},
    {11, 2, 2.0, 0.0},
    {11, 3, 2.0, 0.0},
    {11, 3, -0.7, 0.0},
    {11, 4, -0.8, 0.0},
    {11, 4, -1.1, 0.0},
    {11, 5, 0.6, 0.0},
    {11, 5, 0.8, 0.0},
    {11, 6, -0.7, 0.0},
    {11, 6, -0.2, 0.0},
    {11, 7, 0.2, 0.0},
    {11, 7, -2.2, 0.0},
    {11, 8, 1.7, 0.0},
    {11, 8, -1.4, 0.0},
    {11, 9, -0.2, 0.0},
    {11, 9, -2.5, 0.0},
    {11, 10, 0.4, 0.0},
    {11, 10, -2.0, 0.0},
    {11, 11, 3.5, 0.0},
    {11, 11, -2.4, 0.0},
    {12, 0, -1.9, 0.0},
    {12, 1, -0.2, 0.0},
    {12, 1, -1.1, 0.0},
    {12, 2, 0.4, 0.0},
    {12, 2, 0.4, 0.0},
    {12, 3, 1.2, 0.0},
    {12, 3, 1.9, 0.0},
    {12, 4, -0.8, 0.0},
    {12, 4, -2.2, 0.0},
    {12, 5, 0.9, 0.0},
    {12, 5, 0.3, 0.0},
    {12, 6, 0.1, 0.0},
    {12, 6, 0.7, 0.0},
    {12, 7, 0.5, 0.0},
    {12, 7, -0.1, 0.0},
    {12, 8, -0.3, 0.0},
    {12, 8, 0.3, 0.0},
    {12, 9, -0.4, 0.0},
    {12, 9, 0.2, 0.0},
    {12, 10, 0.2, 0.0},
    {12, 10, -0.9, 0.0},
    {12, 11, -0.9, 0.0},
    {12, 11, -0.1, 0.0},
    {12, 12, 0.0, 0.0},
    {12, 12, 0.7, 0.0},
    {13, 0, 0.0, 0.0},
    {13, 1, -0.9, 0.0},
    {13, 1, -0.9, 0.0},
    {13, 2, 0.4, 0.0},
    {13, 2, 0.4, 0.0},
    {13, 3, 0.5, 0.0},
    {13, 3, 1.6, 0.0},
    {13, 4, -0.5, 0.0},
    {13, 4, -0.5, 0.0},
    {13, 5, 1.0, 0.0},
    {13, 5, -1.2, 0.0},
    {13, 6, -0.2, 0.0},
    {13, 6, -0.1, 0.0},
    {13, 7, 0.8, 0.0},
    {13, 7, 0.4, 0.0},
    {13, 8, -0.1, 0.0},
    {13, 8, -0.1, 0.0},
    {13, 9, 0.3, 0.0},
    {13, 9, 0.4, 0.0},
    {13, 10, 0.1, 0.0},
    {13, 10, 0.5, 0.0},
    {13, 11, 0.5, 0.0},
    {13, 11, -0.3, 0.0},
    {13, 12, -0.4, 0.0},
    {13, 12, -0.4, 0.0},
    {13, 13, -0.3, 0.0},
    {13, 13, -0.8, 0.0},
};

constexpr double kPi = 3.141592654;
constexpr double kRadToDeg = 180.0 / kPi;
constexpr double kDegToRadSynthesis = 0.01745329;
constexpr double kEarthRadiusKm = 6371.2;
constexpr double kA2 = 40680631.59;   // WGS84 semi-major axis squared, km^2
constexpr double kB2 = 40408299.98;   // semi-minor axis squared
constexpr double kSmall = 0.0001;

} // namespace

GeomagneticModel::GeomagneticModel()
{
    LoadCoefficients();
}

void GeomagneticModel::LoadCoefficients()
{
    m_EpochYear = 2015;
    m_EndYear = 2020;
    m_Coefficients = kIgrf12;
}

double GeomagneticModel::DecimalYear(int year, int month, int day)
{
    static const int kDays[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int leap = (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 1 : 0;
    if (month < 1 || month > 12)
        return std::numeric_limits<double>::quiet_NaN();
    return year + static_cast<double>(kDays[month - 1] + day + (month > 2 ? leap : 0)) / (365 + leap);
}

void GeomagneticModel::ExtrapolateCoefficients(double date, double* set) const
{
    const double dt = date - m_EpochYear;
    for (int i = 0; i < kCoefficientCount; ++i)
        set[i] = i < kSecularCount ? m_Coefficients[i].value + dt * m_Coefficients[i].rate : m_Coefficients[i].value;
}

void GeomagneticModel::ComputeFieldComponents(const double* gh, double latitude, double longitude, double heightKm,
                                              double* outX, double* outY, double* outZ)
{
    constexpr int nmax = kMaxDegree;
    constexpr int npq = (nmax * (nmax + 3)) / 2;
    double p[npq + 1] = {};
    double q[npq + 1] = {};
    double sl[nmax + 1] = {};
    double cl[nmax + 1] = {};

    double slat = std::sin(latitude * kDegToRadSynthesis);
    double aa;
    if (90.0 - latitude < 0.001)
        aa = 89.999;   // about 100 m from the pole
    else if (90.0 + latitude < 0.001)
        aa = -89.999;
    else
        aa = latitude;
    double clat = std::cos(aa * kDegToRadSynthesis);
    sl[1] = std::sin(longitude * kDegToRadSynthesis);
    cl[1] = std::cos(longitude * kDegToRadSynthesis);

    // Geodetic to geocentric.
    aa = kA2 * clat * clat;
    double bb = kB2 * slat * slat;
    double cc = aa + bb;
    double dd = std::sqrt(cc);
    const double r = std::sqrt(heightKm * (heightKm + 2.0 * dd) + (kA2 * aa + kB2 * bb) / cc);
    const double cd = (heightKm + dd) / r;
    const double sd = (kA2 - kB2) / dd * slat * clat / r;
    aa = slat;
    slat = slat * cd - clat * sd;
    clat = clat * cd + aa * sd;

    const double ratio = kEarthRadiusKm / r;
    const double sqrt3 = std::sqrt(3.0);
    p[1] = 2.0 * slat;
    p[2] = 2.0 * clat;
    p[3] = 4.5 * slat * slat - 1.5;
    p[4] = 3.0 * sqrt3 * clat * slat;
    q[1] = -clat;
    q[2] = slat;
    q[3] = -3.0 * clat * slat;
    q[4] = sqrt3 * (slat * slat - clat * clat);

    double x = 0.0, y = 0.0, z = 0.0;
    int l = 0;   // index into gh (0-based)
    int n = 0, m = 1;
    double rr = 0.0, fn = 0.0;
    for (int k = 1; k <= npq; ++k) {
        if (n < m) {
            m = 0;
            n = n + 1;
            rr = std::pow(ratio, n + 2);
            fn = n;
        }
        const double fm = m;
        if (k >= 5) {
            if (m == n) {
                aa = std::sqrt(1.0 - 0.5 / fm);
                const int j = k - n - 1;
                p[k] = (1.0 + 1.0 / fm) * aa * clat * p[j];
                q[k] = aa * (clat * q[j] + slat / fm * p[j]);
                sl[m] = sl[m - 1] * cl[1] + cl[m - 1] * sl[1];
                cl[m] = cl[m - 1] * cl[1] - sl[m - 1] * sl[1];
            } else {
                aa = std::sqrt(fn * fn - fm * fm);
                bb = std::sqrt((fn - 1.0) * (fn - 1.0) - fm * fm) / aa;
                cc = (2.0 * fn - 1.0) / aa;
                const int ii = k - n;
                const int j = k - 2 * n + 1;
                p[k] = (fn + 1.0) * (cc * slat / fn * p[ii] - bb / (fn - 1.0) * p[j]);
                q[k] = cc * (slat * q[ii] - clat / fn * p[ii]) - bb * q[j];
            }
        }
        aa = rr * gh[l];
        if (m == 0) {
            x = x + aa * q[k];
            z = z - aa * p[k];
            l = l + 1;
        } else {
            bb = rr * gh[l + 1];
            cc = aa * cl[m] + bb * sl[m];
            x = x + cc * q[k];
            z = z - cc * p[k];
            if (clat > 0)
                y = y + (aa * sl[m] - bb * cl[m]) * fm * p[k] / ((fn + 1.0) * clat);
            else
                y = y + (aa * sl[m] - bb * cl[m]) * q[k] * slat;
            l = l + 2;
        }
        m = m + 1;
    }
    // Back from the geocentric to the geodetic frame.
    aa = x;
    x = x * cd + z * sd;
    z = z * cd - aa * sd;
    *outX = x;
    *outY = y;
    *outZ = z;
}

void GeomagneticModel::ComputeAngles(Field& f)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    f.h = std::sqrt(f.x * f.x + f.y * f.y);
    f.f = std::sqrt(f.h * f.h + f.z * f.z);
    if (f.f < kSmall) {
        f.d = nan;
        f.i = nan;
        return;
    }
    f.i = std::atan2(f.z, f.h);
    if (f.h < kSmall)
        f.d = nan;
    else if (f.h + f.x < kSmall)
        f.d = kPi;
    else
        f.d = 2.0 * std::atan2(f.y, f.h + f.x);
}

void GeomagneticModel::ComputeDeclination(int year, int month, int day, double latitude, double longitude,
                                          double height, double* declination, double* annualChange)
{
    m_A = Field();
    m_B = Field();
    if (year < kFirstComputedYear || year >= kEndComputedYear || month < 1 || month > 12 || day < 1 || day > 31
        || !std::isfinite(latitude) || !std::isfinite(longitude) || !std::isfinite(height)) {
        m_Status = StatusOutsideModel;
        return;
    }
    const bool published = year >= m_EpochYear && year < m_EndYear;

    const double t = DecimalYear(year, month, day);
    ExtrapolateCoefficients(t, m_SetA);
    ExtrapolateCoefficients(t + 1.0, m_SetB);
    const double hKm = height * 0.001;
    ComputeFieldComponents(m_SetA, latitude, longitude, hKm, &m_A.x, &m_A.y, &m_A.z);
    ComputeAngles(m_A);
    ComputeFieldComponents(m_SetB, latitude, longitude, hKm, &m_B.x, &m_B.y, &m_B.z);
    ComputeAngles(m_B);

    double ddot = angles::wrap180((m_B.d - m_A.d) * kRadToDeg) * 60.0;

    double d = m_A.d * kRadToDeg;
    m_A.i *= kRadToDeg;

    m_Status = published ? StatusValid : StatusApproximate;
    if (m_A.h < 100.0) {
        d = std::numeric_limits<double>::quiet_NaN();
        ddot = std::numeric_limits<double>::quiet_NaN();
        m_Status = StatusUndefined;
    }
    if (90.0 - std::fabs(latitude) <= 0.001)
        m_Status = StatusUndefined;

    if (declination)
        *declination = d;
    if (annualChange)
        *annualChange = ddot / 60.0;
}

int GeomagneticModel::GetDeclination(int year, int month, int day, double latitude, double longitude, double height,
                                     double* declination, double* annualChange)
{
    m_Status = StatusValid;
    ComputeDeclination(year, month, day, latitude, longitude, height, declination, annualChange);
    return m_Status;
}
