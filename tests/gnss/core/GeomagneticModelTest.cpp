/*
 * Tests the geomagnetic model on three levels: its stored coefficients, the declination and annual
 * change computed from them, and the status codes that say how far a result can be used. The
 * coefficients are compared with a table read from disk, and the same table feeds a second
 * computation through GeographicLib, so an error in the model's own summation cannot hide in the
 * reference. Tests that need the table are skipped when it cannot be read. The remaining ones use
 * fixed dates and places, or search near the magnetic pole for a point with the wanted property.
 */
#include "gnss/core/GeomagneticModel.h"

#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/SphericalHarmonic.hpp>
#include <QDate>
#include <QFile>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

const char* const kIgrfTable = "/usr/share/casacore/data/geodetic/IGRF/table.f0i";

// The IGRF table as casacore ships it stores each epoch's coefficients and
// secular variation as arrays of 195 little-endian doubles, each array after
// the marker (1, 1, 195) as 32-bit integers; the last two arrays are the
// newest epoch's main field and its secular variation.
bool ReadPublishedIgrf(std::vector<double>& main, std::vector<double>& secular)
{
    QFile f(QString::fromLatin1(kIgrfTable));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray d = f.readAll();
    // The length is given explicitly because the marker contains zero bytes, at which a plain
    // string constructor would stop. 0xC3 is 195, the number of coefficients up to degree 13: 13 *
    // 15.
    const QByteArray marker("\x01\0\0\0\x01\0\0\0\xC3\0\0\0", 12);
    std::vector<std::vector<double>> arrays;
    for (qsizetype pos = d.indexOf(marker); pos >= 0; pos = d.indexOf(marker, pos + 12)) {
        const qsizetype start = pos + 12;
        // A marker too close to the end has no full array behind it, so the search ends before
        // memcpy could read past the buffer.
        if (start + 195 * 8 > d.size())
            break;
        std::vector<double> a(195);
        // The bytes are copied unchanged, so this relies on a little-endian host. Copying also
        // avoids reading doubles from an unaligned address.
        std::memcpy(a.data(), d.constData() + start, 195 * 8);
        arrays.push_back(std::move(a));
    }
    if (arrays.size() < 2)
        return false;
    main = arrays[arrays.size() - 2];
    secular = arrays[arrays.size() - 1];
    return true;
}

// Declination computed another way: GeographicLib's spherical-harmonic sum
// (Schmidt semi-normalised) of the magnetic potential at the geocentric
// position, its gradient turned into the local frame.
double ReferenceDeclination(const std::vector<double>& g, const std::vector<double>& sv, double year, double lat,
                            double lon, double h)
{
    const int N = 13;
    // C holds 105 terms and S 91, since S has no column for order 0. C[0], the degree 0 term,
    // stays zero, which leaves the 195 values of the table.
    std::vector<double> C((N + 1) * (N + 2) / 2, 0.0), S(N * (N + 1) / 2, 0.0);
    // Position in GeographicLib's column order, where all degrees of one order lie together. For N
    // = 13, (1, 0) gives 1 and (1, 1) gives 14; S starts at order 1, so 14 is subtracted and its
    // (1, 1) becomes entry 0.
    auto idx = [N](int n, int m) { return m * (N + 1) - m * (m - 1) / 2 + n - m; };
    int k = 0;
    for (int n = 1; n <= N; ++n) {
        for (int m = 0; m <= n; ++m) {
            // Only the first 80 entries, degrees 1 to 8 (8 * 10), change with time. The table runs
            // by degree, then order, with g before h, so k must advance once per value read, in
            // exactly this loop order.
            auto value = [&](int i) { return g[i] + (i < 80 ? (year - 2015.0) * sv[i] : 0.0); };
            C[idx(n, m)] = value(k++);
            if (m > 0)
                S[idx(n, m) - (N + 1)] = value(k++);
        }
    }
    const double a = 6371200.0;
    GeographicLib::SphericalHarmonic harm(C, S, N, a, GeographicLib::SphericalHarmonic::SCHMIDT);
    double X, Y, Z;
    std::vector<double> M(9);
    GeographicLib::Geocentric::WGS84().Forward(lat, lon, h, X, Y, Z, M);
    double gx, gy, gz;
    harm(X, Y, Z, gx, gy, gz);
    // The field is the negative gradient of the potential. The factor a does not affect the angle,
    // but losing the minus sign would turn the declination by 180 degrees.
    const double bx = -a * gx, by = -a * gy, bz = -a * gz;
    // M is stored by rows and its columns are the east, north and up directions at the point.
    // Taking the dot product with a column therefore gives that local component.
    const double east = M[0] * bx + M[3] * by + M[6] * bz;
    const double north = M[1] * bx + M[4] * by + M[7] * bz;
    return std::atan2(east, north) * 180.0 / M_PI;
}

// Counts 1 January as day 1, so 1 January 2015 is 2015 + 1/365 and 31 December 2015 is exactly
// 2016. Qt's calendar supplies the day number, independently of the model's DecimalYear.
double PartDecimalYear(int y, int m, int d)
{
    const QDate date(y, m, d);
    return y + static_cast<double>(date.dayOfYear()) / date.daysInYear();
}

} // namespace

TEST(Geomagnetic, CoefficientTableHasTheDocumentedShape)
{
    GeomagneticModel model;
    EXPECT_EQ(model.GetEpochYear(), 2015);
    EXPECT_EQ(model.GetEndYear(), 2020);
    const auto& first = model.GetCoefficient(0);
    EXPECT_EQ(first.n, 1);
    EXPECT_EQ(first.m, 0);
    EXPECT_EQ(first.value, -29442.0);
    EXPECT_EQ(first.rate, 10.3);
    // Degree n takes 2n + 1 entries. Degree 1 fills 0 to 2, then g(2,0), g(2,1) and h(2,1) follow
    // at 3, 4 and 5.
    const auto& h21 = model.GetCoefficient(5);
    EXPECT_EQ(h21.n, 2);
    EXPECT_EQ(h21.m, 1);
    EXPECT_EQ(h21.value, -2845.6);
    EXPECT_EQ(h21.rate, -27.4);
    const auto& last = model.GetCoefficient(GeomagneticModel::kCoefficientCount - 1);
    EXPECT_EQ(last.n, 13);
    EXPECT_EQ(last.m, 13);
    EXPECT_EQ(last.value, -0.8);
    for (int i = GeomagneticModel::kSecularCount; i < GeomagneticModel::kCoefficientCount; ++i)
        EXPECT_EQ(model.GetCoefficient(i).rate, 0.0) << i;
}

TEST(Geomagnetic, CoefficientsEqualThePublishedTable)
{
    std::vector<double> g, sv;
    if (!ReadPublishedIgrf(g, sv))
        GTEST_SKIP() << "the IGRF table of casacore-data-igrf is not installed";
    GeomagneticModel model;
    for (int i = 0; i < GeomagneticModel::kCoefficientCount; ++i) {
        EXPECT_NEAR(model.GetCoefficient(i).value, g[i], 1e-9) << i;
        EXPECT_NEAR(model.GetCoefficient(i).rate, sv[i], 1e-9) << i;
    }
}

TEST(Geomagnetic, DecimalYear)
{
    EXPECT_DOUBLE_EQ(GeomagneticModel::DecimalYear(2016, 3, 1), 2016 + 61.0 / 366.0);
    EXPECT_DOUBLE_EQ(GeomagneticModel::DecimalYear(2015, 3, 1), 2015 + 60.0 / 365.0);
    EXPECT_DOUBLE_EQ(GeomagneticModel::DecimalYear(2000, 12, 31), 2000 + 366.0 / 366.0);
    EXPECT_TRUE(std::isnan(GeomagneticModel::DecimalYear(2016, 0, 1)));
}

TEST(Geomagnetic, AgreesWithAnIndependentSynthesisOfThePublishedCoefficients)
{
    std::vector<double> g, sv;
    if (!ReadPublishedIgrf(g, sv))
        GTEST_SKIP() << "the IGRF table of casacore-data-igrf is not installed";
    struct Place
    {
        double lat, lon, h;
    };
    const Place places[] = {
        {48.1173, 11.5167, 545.4}, {-33.86, 151.21, 40.0}, {64.13, -21.9, 20.0}, {40.7, -74.0, 10.0},
        {-77.85, 166.67, 0.0},     {0.0, 0.0, 0.0},        {35.873, 138.39, 956.1}, {71.3, -156.8, 5.0},
        {-54.8, -68.3, 3000.0},    {89.0, 45.0, 0.0},
    };
    struct Day
    {
        int y, m, d;
    };
    const Day days[] = {{2015, 1, 1}, {2017, 7, 15}, {2019, 12, 31}};
    GeomagneticModel model;
    for (const Day& day : days) {
        const double t = PartDecimalYear(day.y, day.m, day.d);
        for (const Place& p : places) {
            double dec = 0, annual = 0;
            ASSERT_EQ(model.GetDeclination(day.y, day.m, day.d, p.lat, p.lon, p.h, &dec, &annual), 0);
            const double ref = ReferenceDeclination(g, sv, t, p.lat, p.lon, p.h);
            EXPECT_NEAR(dec, ref, 1e-3) << p.lat << "," << p.lon << " " << day.y;
            // The annual change is the declination one year later minus the present one. Going
            // from 179.8 to -179.9 gives -359.7, which the wrap below turns into 0.3.
            double refAnnual = ReferenceDeclination(g, sv, t + 1.0, p.lat, p.lon, p.h) - ref;
            if (refAnnual > 180)
                refAnnual -= 360;
            if (refAnnual <= -180)
                refAnnual += 360;
            EXPECT_NEAR(annual, refAnnual, 1e-3) << p.lat << "," << p.lon << " " << day.y;
        }
    }
}

TEST(Geomagnetic, PublishedSpanAndExtrapolation)
{
    GeomagneticModel model;
    double dec = 1234.0, annual = 5678.0;
    // Inside the published span.
    EXPECT_EQ(model.GetDeclination(2019, 12, 31, 48.0, 11.0, 500.0, &dec, &annual), GeomagneticModel::StatusValid);
    // Keep this before the next call overwrites dec. As a decimal year 31 December 2019 is already
    // 2020.0 and still counts as inside, while 1 January 2020 is 2020 + 1/366.
    const double dec2019 = dec;
    // Beyond it the secular variation is extrapolated and the caller is told.
    dec = 1234.0;
    EXPECT_EQ(model.GetDeclination(2020, 1, 1, 48.0, 11.0, 500.0, &dec, &annual), GeomagneticModel::StatusApproximate);
    EXPECT_NEAR(dec, dec2019 + annual * (1.0 / 365.0), 1e-3);
    EXPECT_EQ(model.GetDeclination(2014, 6, 1, 48.0, 11.0, 500.0, &dec, &annual),
              GeomagneticModel::StatusApproximate);
    EXPECT_EQ(model.GetDeclination(2026, 12, 17, 48.0, 11.0, 500.0, &dec, &annual),
              GeomagneticModel::StatusApproximate);
    EXPECT_TRUE(std::isfinite(dec));
    // Too far from the coefficients, or no date at all: nothing is written.
    for (int year : {-1, 2009, 2030, 2100}) {
        // Both markers are set again for each year, because the calls above wrote real results and
        // an unwanted write must show.
        dec = 1234.0;
        annual = 5678.0;
        EXPECT_EQ(model.GetDeclination(year, 6, 1, 48.0, 11.0, 500.0, &dec, &annual), GeomagneticModel::StatusOutsideModel)
            << year;
        EXPECT_EQ(dec, 1234.0);
        EXPECT_EQ(annual, 5678.0);
    }
    EXPECT_EQ(model.GetDeclination(2017, 13, 1, 48.0, 11.0, 500.0, &dec, &annual), GeomagneticModel::StatusOutsideModel);
}

TEST(Geomagnetic, PolesAreUndefined)
{
    GeomagneticModel model;
    double dec = 1234.0, annual = 0;
    // Geographic pole: a value is still given, flagged undefined.
    EXPECT_EQ(model.GetDeclination(2017, 1, 1, 90.0, 0.0, 0.0, &dec, &annual), GeomagneticModel::StatusUndefined);
    EXPECT_TRUE(std::isfinite(dec));
    EXPECT_NE(dec, 1234.0);
    // Search the region of the 2017 north magnetic pole for a point where
    // the horizontal field vanishes below 100 nT: there is no declination.
    bool found = false;
    for (double lat = 85.0; lat <= 87.0 && !found; lat += 0.05) {
        for (double lon = -175.0; lon <= -150.0 && !found; lon += 0.25) {
            double x, y, z;
            std::vector<double> set(GeomagneticModel::kCoefficientCount);
            // The set is taken for the same date as the GetDeclination call below, so the field
            // measured here is the one that decides its status.
            model.ExtrapolateCoefficients(GeomagneticModel::DecimalYear(2017, 1, 1), set.data());
            GeomagneticModel::ComputeFieldComponents(set.data(), lat, lon, 0.0, &x, &y, &z);
            if (std::hypot(x, y) < 100.0) {
                EXPECT_EQ(model.GetDeclination(2017, 1, 1, lat, lon, 0.0, &dec, &annual),
                          GeomagneticModel::StatusUndefined);
                // Unlike at the geographic pole, the same status here comes with NaN in both
                // outputs. A caller must therefore not expect a number whenever the status is
                // StatusUndefined.
                EXPECT_TRUE(std::isnan(dec));
                EXPECT_TRUE(std::isnan(annual));
                found = true;
            }
        }
    }
    EXPECT_TRUE(found) << "no point of weak horizontal field found near the magnetic pole";
}

TEST(Geomagnetic, AnnualChangeIsWrappedWhereTheDeclinationCrossesSouth)
{
    // Close to the magnetic pole the declination swings through +-180
    // degrees within a year; the change must then stay the short way round.
    GeomagneticModel model;
    bool found = false;
    for (double lat = 84.0; lat <= 88.0 && !found; lat += 0.1) {
        for (double lon = -180.0; lon <= 180.0 && !found; lon += 1.0) {
            double d0 = 0, a0 = 0, d1 = 0, a1 = 0;
            // Both dates must give status 0, so points without a usable declination are passed
            // over instead of failing the test.
            if (model.GetDeclination(2017, 1, 1, lat, lon, 0.0, &d0, &a0) != 0
                || model.GetDeclination(2018, 1, 1, lat, lon, 0.0, &d1, &a1) != 0)
                continue;
            // Both angles near south but with opposite signs mean the direction passed through 180
            // degrees during the year.
            if (std::fabs(d0) > 170.0 && std::fabs(d1) > 170.0 && (d0 > 0) != (d1 > 0)) {
                EXPECT_LT(std::fabs(a0), 30.0) << lat << "," << lon;
                double shortWay = d1 - d0;
                // From 179 to -178 the plain difference is -357; rounding -357/360 gives -1, and
                // taking away -360 leaves 3.
                shortWay -= 360.0 * std::round(shortWay / 360.0);
                EXPECT_NEAR(a0, shortWay, 0.5) << lat << "," << lon;
                found = true;
            }
        }
    }
    // Without this check the test would pass without comparing anything if the search met no
    // crossing.
    EXPECT_TRUE(found) << "no crossing of +-180 degrees found near the magnetic pole";
}
