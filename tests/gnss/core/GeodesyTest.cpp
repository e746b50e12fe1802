/*
 * Checks the conversions of CGPSPosition against two outside programs, cct and CartConvert, then
 * its failure codes, matrix helpers and lock. A shared table of points is printed as text, piped
 * through a tool, read back as a flat list of numbers and compared point by point with the class's
 * own results. Both conversions are also run backwards, so a point must return to where it began.
 * A tool that gives no output causes its test to be skipped.
 */
#include "gnss/core/CGPSPosition.h"
#include "ToolRunner.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {
struct Llh
{
    double lat, lon, h;
};
// Degrees and metres. The point at 89.9999 lies only about 11 m from the axis, where rounding x or
// y by 5e-7 m could turn the longitude by 2.6e-6 degrees. At longitude 45 both round alike, so the
// angle survives the tool's six decimals.
const Llh kPoints[] = {
    {48.1173, 11.5167, 545.4}, {-33.86, 151.21, 40.0}, {0.0, 0.0, 0.0},       {89.9999, 45.0, 10.0},
    {-90.0, 0.0, 0.0},         {35.873, 138.39, 956.1}, {51.4778, -0.0015, 45.0}, {-54.8, -68.3, 3000.0},
    {10.0, 179.9999, -50.0},   {64.13, -21.9, 8000.0},
};

std::vector<double> Numbers(const QString& text)
{
    std::vector<double> r;
    for (const QString& t : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        r.push_back(t.toDouble());
    return r;
}
} // namespace

TEST(Geodesy, GeocentricAgainstProj)
{
    QByteArray input;
    for (const Llh& p : kPoints)
        input += QByteArray::number(p.lon, 'f', 10) + ' ' + QByteArray::number(p.lat, 'f', 10) + ' '
            + QByteArray::number(p.h, 'f', 4) + " 0\n";
    const QString out = RunTool(QStringLiteral("cct"),
                                {QStringLiteral("-d"), QStringLiteral("6"), QStringLiteral("+proj=cart"),
                                 QStringLiteral("+ellps=WGS84")},
                                input);
    if (out.isEmpty())
        GTEST_SKIP() << "cct (proj-bin) is not installed";
    const std::vector<double> v = Numbers(out);
    // cct repeats the time after x, y and z, hence four numbers per point. A wrong count must stop
    // the test, as the loop indexes by it.
    ASSERT_EQ(v.size(), std::size(kPoints) * 4);
    CGPSPosition pos;
    for (std::size_t i = 0; i < std::size(kPoints); ++i) {
        const Llh& p = kPoints[i];
        double x, y, z;
        ASSERT_EQ(pos.LlhToXyz(p.lat, p.lon, p.h, &x, &y, &z), 1);
        EXPECT_NEAR(x, v[i * 4], 1e-5) << i;
        EXPECT_NEAR(y, v[i * 4 + 1], 1e-5) << i;
        EXPECT_NEAR(z, v[i * 4 + 2], 1e-5) << i;
        double lat, lon, h;
        ASSERT_EQ(pos.XyzToLlh(v[i * 4], v[i * 4 + 1], v[i * 4 + 2], &lat, &lon, &h), 1);
        EXPECT_NEAR(lat, p.lat, 1e-9) << i;
        // At a pole every longitude names the same point, so it is not compared. Elsewhere
        // remainder() drops whole turns: -180.0001 against 179.9999 differs by -360, which counts
        // as 0.
        if (std::fabs(p.lat) < 90.0) {
            EXPECT_NEAR(std::remainder(lon - p.lon, 360.0), 0.0, 1e-9) << i;
        }
        EXPECT_NEAR(h, p.h, 1e-5) << i;
    }
}

TEST(Geodesy, LocalOffsetAgainstCartConvert)
{
    const double lat0 = 48.0, lon0 = 11.0;
    QByteArray input;
    for (const Llh& p : kPoints)
        input += QByteArray::number(p.lat, 'f', 10) + ' ' + QByteArray::number(p.lon, 'f', 10) + ' '
            + QByteArray::number(p.h, 'f', 4) + '\n';
    // QString::number keeps six significant digits here, enough for 48 and 11. A finer origin
    // would reach the tool shortened and differ from the one given to the class.
    const QString out = RunTool(QStringLiteral("CartConvert"),
                                {QStringLiteral("-l"), QString::number(lat0), QString::number(lon0), QStringLiteral("0"),
                                 QStringLiteral("-p"), QStringLiteral("6")},
                                input);
    if (out.isEmpty())
        GTEST_SKIP() << "CartConvert (geographiclib-tools) is not installed";
    const std::vector<double> v = Numbers(out);
    ASSERT_EQ(v.size(), std::size(kPoints) * 3);
    CGPSPosition pos;
    for (std::size_t i = 0; i < std::size(kPoints); ++i) {
        const Llh& p = kPoints[i];
        double e, n, u;
        ASSERT_EQ(pos.GetLocalOffset(lat0, lon0, p.lat, p.lon, p.h, &e, &n, &u), 1);
        EXPECT_NEAR(e, v[i * 3], 1e-4) << i;
        EXPECT_NEAR(n, v[i * 3 + 1], 1e-4) << i;
        EXPECT_NEAR(u, v[i * 3 + 2], 1e-4) << i;
        double lat, lon, h;
        ASSERT_EQ(pos.GetPositionFromOffset(lat0, lon0, e, n, u, &lat, &lon, &h), 1);
        EXPECT_NEAR(lat, p.lat, 1e-9) << i;
        if (std::fabs(p.lat) < 90.0) {
            EXPECT_NEAR(std::remainder(lon - p.lon, 360.0), 0.0, 1e-9) << i;
        }
        EXPECT_NEAR(h, p.h, 1e-4) << i;
    }
}

TEST(Geodesy, FailuresAndHelpers)
{
    CGPSPosition pos;
    double x = 1, y = 2, z = 3;
    EXPECT_EQ(pos.LlhToXyz(91.0, 0, 0, &x, &y, &z), 4);
    EXPECT_EQ(pos.LlhToXyz(NAN, 0, 0, &x, &y, &z), 4);
    EXPECT_EQ(pos.LlhToXyz(10, 0, 0, &x, nullptr, &z), 4);
    // Only y was null in the last call, yet x must be untouched too: a failed conversion writes no
    // partial result.
    EXPECT_EQ(x, 1);
    EXPECT_EQ(pos.XyzToLlh(INFINITY, 0, 0, &x, &y, &z), 4);
    EXPECT_EQ(CGPSPosition::Length2D(3, 4), 5);
    // Elevation scale: (R + h) / R with R the geocentric radius.
    double X, Y, Z;
    ASSERT_EQ(pos.LlhToXyz(45, 0, 0, &X, &Y, &Z), 1);
    const double R = std::sqrt(X * X + Y * Y + Z * Z);
    EXPECT_NEAR(pos.GetElevationScale(45, 0, 1000), (R + 1000) / R, 1e-15);

    Matrix3 rz, rx, m, v, out;
    CGPSPosition::MakeRotationMatrix(90, 'Z', rz);
    EXPECT_NEAR(rz.m[1], 1, 1e-15);
    EXPECT_NEAR(rz.m[3], -1, 1e-15);
    CGPSPosition::MakeRotationMatrix(90, 'x', rx);
    // The right-hand factor acts first: rz takes the x axis to -y, then rx takes -y to +z, so the
    // 1 lands in m[6]. With the factors swapped, -1 would land in m[3].
    CGPSPosition::MultiplyMatrix3(rx, rz, m);
    v.m[0] = 1;   // the x axis, in the first column
    CGPSPosition::MultiplyMatrixColumn(m, v, out);
    EXPECT_NEAR(out.m[0], 0, 1e-15);
    EXPECT_NEAR(out.m[3], 0, 1e-15);
    EXPECT_NEAR(out.m[6], 1, 1e-15);
}

TEST(Geodesy, BusyLockGivesCodeFour)
{
    CGPSPosition pos;
    std::atomic<bool> held{false}, release{false};
    std::thread other([&] {
        std::lock_guard<RecursiveTimedMutex> lock(pos.ConvertMutex());
        held = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    // Without this wait the conversion could run before the other thread owns the lock. That
    // thread lets go only after the call below has returned, so a conversion that waited without
    // limit would hang here.
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    double x = 7, y = 7, z = 7;
    EXPECT_EQ(pos.LlhToXyz(10, 10, 0, &x, &y, &z), 4);
    EXPECT_EQ(x, 7);
    release = true;
    other.join();
    // The owner may take the lock again (the Helmert step converts inside a conversion).
    std::lock_guard<RecursiveTimedMutex> lock(pos.ConvertMutex());
    EXPECT_EQ(pos.LlhToXyz(10, 10, 0, &x, &y, &z), 1);
}
