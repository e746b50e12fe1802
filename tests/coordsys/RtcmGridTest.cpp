// Residual grids, the set's status texts and order of use, and feeding while
// converting on another thread.

#include "RtcmFrames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

using namespace rtcmtest;

namespace {

// A grid centred on (100, 200) with steps 2 east and 3 north.
CRTCMInterpolation geometry()
{
    CRTCMInterpolation g;
    g.x0 = 100;
    g.y0 = 200;
    g.dx = 2;
    g.dy = 3;
    return g;
}

// Values of a field at the 16 grid points.
std::vector<double> sample(const CRTCMInterpolation& g, const std::function<double(double, double)>& f)
{
    std::vector<double> v(16);
    for (int k = 0; k < 16; ++k) {
        const int r = k / 4, c = k % 4;
        v[k] = f(g.x0 + (c - 1.5) * g.dx, g.y0 + (1.5 - r) * g.dy);
    }
    return v;
}

// Points inside, on nodes and on every cell edge of the grid.
std::vector<std::pair<double, double>> probes(const CRTCMInterpolation& g, bool centralOnly)
{
    std::vector<std::pair<double, double>> p;
    // The central cell owns its east and north edges, not its west and south.
    const double lo = centralOnly ? -0.25 : -1.5, hi = centralOnly ? 0.5 : 1.5;
    for (double i = lo; i <= hi + 1e-9; i += 0.25)
        for (double j = lo; j <= hi + 1e-9; j += 0.25)
            p.emplace_back(g.x0 + i * g.dx, g.y0 + j * g.dy);
    return p;
}

TEST(RtcmInterpolation, FieldsReproducedByTheMethodsThatShould)
{
    const CRTCMInterpolation g = geometry();
    const auto constant = [](double, double) { return 4.25; };
    const auto bilinear = [](double x, double y) { return 1.5 + 0.25 * x - 0.5 * y + 0.01 * x * y; };
    const auto quadratic = [](double x, double y) {
        return 3 - 0.2 * x + 0.1 * y + 0.003 * x * x - 0.002 * y * y + 0.004 * x * y;
    };
    struct Case
    {
        const char* field;
        std::function<double(double, double)> f;
        int method;
    };
    const Case cases[] = {
        {"constant", constant, 0},   {"constant", constant, 1},   {"constant", constant, 2},
        {"bilinear", bilinear, 0},   {"bilinear", bilinear, 1},   {"bilinear", bilinear, 2},
        {"quadratic", quadratic, 1}, {"quadratic", quadratic, 2},
    };
    for (const Case& c : cases) {
        const auto values = sample(g, c.f);
        for (const auto& [x, y] : probes(g, c.method == 2)) {
            double v = 0;
            ASSERT_EQ(g.Interpolate(c.method, x, y, values, v), 1) << c.field << " method " << c.method;
            EXPECT_NEAR(v, c.f(x, y), 1e-9) << c.field << " method " << c.method << " at " << x << "," << y;
        }
    }
    // Bilinear is not exact for a curved field between the nodes, but is at them.
    const auto values = sample(g, quadratic);
    double v = 0;
    ASSERT_EQ(g.Bilinear(g.x0 - 0.5 * g.dx, g.y0 + 0.5 * g.dy, values, v), 1);
    EXPECT_NEAR(v, quadratic(g.x0 - 0.5 * g.dx, g.y0 + 0.5 * g.dy), 1e-12);
    ASSERT_EQ(g.Bilinear(g.x0, g.y0, values, v), 1);
    EXPECT_GT(std::fabs(v - quadratic(g.x0, g.y0)), 1e-6);
}

TEST(RtcmInterpolation, CellOwnership)
{
    const CRTCMInterpolation g = geometry();
    struct Case
    {
        double i, j;   // grid steps from the centre
        int cell;
    };
    const Case cases[] = {
        {-1.5, 1.5, 1},  {1.5, -1.5, 9},   {-1.5, -1.5, 7}, {1.5, 1.5, 3},  // outer corners are inside
        {-0.5, 0.0, 4},                                                   // line between 4 and 5: west
        {0.0, -0.5, 8},                                                   // line between 5 and 8: south
        {-0.5, -0.5, 7},                                                  // cell 5's south-west corner
        {0.5, 0.5, 5},   {0.0, 0.0, 5},    {1.0, -1.0, 9},
        {-1.5001, 0, 0}, {0, 1.5001, 0},   {1.6, 1.6, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.FindCell(g.x0 + c.i * g.dx, g.y0 + c.j * g.dy), c.cell) << c.i << "," << c.j;

    double xw, xe, ys, yn;
    EXPECT_EQ(g.GetCellBounds(0, xw, xe, ys, yn), 0);
    EXPECT_EQ(g.GetCellBounds(10, xw, xe, ys, yn), 0);
    ASSERT_EQ(g.GetCellBounds(9, xw, xe, ys, yn), 1);
    EXPECT_EQ(xw, g.x0 + 0.5 * g.dx);
    EXPECT_EQ(ys, g.y0 - 1.5 * g.dy);

    // Cell 9's block is rows 1-3 and columns 1-3, p in [1, 2], q in [0, 1].
    std::vector<double> values(16);
    for (int k = 0; k < 16; ++k)
        values[k] = k;
    double p, q, block[9];
    ASSERT_EQ(g.GetBiquadraticBlock(g.x0 + g.dx, g.y0 - g.dy, values, p, q, block), 1);
    EXPECT_DOUBLE_EQ(p, 1.5);
    EXPECT_DOUBLE_EQ(q, 0.5);
    EXPECT_EQ(block[0], 13);   // south-west of the block: row 3, column 1
    EXPECT_EQ(block[8], 7);    // north-east: row 1, column 3

    // Bicubic only in the central cell: its south-west corner is cell 7's.
    double v;
    EXPECT_EQ(g.Bicubic(g.x0 - 0.5 * g.dx, g.y0 - 0.5 * g.dy, values, v), 0);
    EXPECT_EQ(g.Bicubic(g.x0 + g.dx, g.y0, values, v), 0);
    // Wrong list sizes and methods fail.
    EXPECT_EQ(g.Bilinear(g.x0, g.y0, std::vector<double>(15), v), 0);
    EXPECT_EQ(g.Interpolate(3, g.x0, g.y0, values, v), 0);
    CRTCMInterpolation flat = g;
    flat.dx = 0;
    EXPECT_EQ(flat.Bilinear(flat.x0, flat.y0, values, v), 0);
}

GridRaw constantGrid(int value, int mean)
{
    GridRaw g;
    g.origin1 = 50 * 7200;   // 50 degrees in half arc-seconds
    g.origin2 = 10 * 7200;
    g.spacing1 = 120;        // one arc-minute
    g.spacing2 = 120;
    g.mean1 = mean;
    g.mean2 = mean;
    g.meanHeight = mean;
    for (int i = 0; i < 16; ++i)
        g.r1[i] = g.r2[i] = g.rh[i] = value;
    return g;
}

TEST(RtcmResiduals, EllipsoidalGridThroughTheSet)
{
    for (unsigned method : {0u, 1u, 2u}) {
        GridRaw g = constantGrid(100, 50);
        g.hMethod = g.vMethod = method;
        CRTCMTransformaitonMessages set;
        feed(set, frame(gridBody(1023, g)));
        double lat = 50.0 + 10.0 / 3600, lon = 10.0 - 10.0 / 3600;
        const double lat0 = lat, lon0 = lon;
        ASSERT_EQ(set.ApplyEllipsoidalResiduals(lat, lon), 1) << method;
        // (v + mean) / 3600 degrees.
        EXPECT_NEAR(lat - lat0, (100 * 0.00003 + 50 * 0.001) / 3600, 1e-13);
        EXPECT_NEAR(lon - lon0, (100 * 0.00003 + 50 * 0.001) / 3600, 1e-13);
        double h = 0;
        ASSERT_EQ(set.GetEllipsoidalHeightResidual(lat0, lon0, h), 1);
        EXPECT_NEAR(h, 0.1 + 0.5, 1e-12);
    }
    // Horizontal part off, vertical on: the position stays but a point off the
    // grid still fails through the vertical part.
    GridRaw g = constantGrid(100, 0);
    g.horizontal = 0;
    CRTCMTransformaitonMessages set;
    feed(set, frame(gridBody(1023, g)));
    double lat = 50.0, lon = 10.0;
    EXPECT_EQ(set.ApplyEllipsoidalResiduals(lat, lon), 1);
    EXPECT_EQ(lat, 50.0);
    lat = 51.0;
    EXPECT_EQ(set.ApplyEllipsoidalResiduals(lat, lon), 0);
    EXPECT_EQ(lat, 51.0);
    // Method 3 fails every horizontal residual.
    g = constantGrid(100, 0);
    g.hMethod = 3;
    g.id = 2;
    feed(set, frame(gridBody(1023, g)));
    lat = 50.0;
    EXPECT_EQ(set.ApplyEllipsoidalResiduals(lat, lon), 0);
}

TEST(RtcmResiduals, PlaneGridAndHeightChoice)
{
    GridRaw g;
    g.origin1 = 550000;   // 5,500,000 m north
    g.origin2 = 50000;    // 500,000 m east
    g.spacing1 = g.spacing2 = 100;   // 1 km
    g.vertical = 0;
    for (int i = 0; i < 16; ++i) {
        g.r1[i] = i;        // mm
        g.r2[i] = -i;
    }
    CRTCMTransformaitonMessages set;
    feed(set, frame(gridBody(1024, g)));
    // At grid point 5 (row 1, column 1).
    double n = 5500000 + 500, e = 500000 - 500;
    ASSERT_EQ(set.ApplyPlaneResiduals(n, e), 1);
    EXPECT_NEAR(n, 5500500.005, 1e-9);
    EXPECT_NEAR(e, 499499.995, 1e-9);
    double h = 7;
    EXPECT_EQ(set.GetPlaneHeightResidual(5500000, 500000, h), 0);   // no vertical part
    EXPECT_EQ(h, 7);
    n = 5600000;
    EXPECT_EQ(set.ApplyPlaneResiduals(n, e), 0);
    EXPECT_EQ(n, 5600000);
}

TEST(RtcmSet, EmptySetAndStatusTexts)
{
    CRTCMTransformaitonMessages set;
    QString t;
    const QString none = set.GetTargetSystemText(t);
    for (auto get : {&CRTCMTransformaitonMessages::GetDatumShiftText, &CRTCMTransformaitonMessages::GetHorizontalResidualText,
                     &CRTCMTransformaitonMessages::GetVerticalResidualText, &CRTCMTransformaitonMessages::GetProjectionText})
        EXPECT_EQ((set.*get)(t), none);
    double lat = 50, lon = 10, h = 5, n = 1, e = 2, r = 3;
    EXPECT_EQ(set.ApplyDatumShift(lat, lon, h), 0);
    EXPECT_EQ(set.ApplyProjection(lat, lon, n, e), 0);
    EXPECT_EQ(set.GetEllipsoidalHeightResidual(lat, lon, r), 0);
    EXPECT_EQ(set.GetPlaneHeightResidual(n, e, r), 0);
    EXPECT_EQ(set.ApplyEllipsoidalResiduals(lat, lon), 1);
    EXPECT_EQ(set.ApplyPlaneResiduals(n, e), 1);
    EXPECT_EQ(lat, 50);
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(set.IsMessageUtilized(RtcmBit1023));

    // Only 1021, naming 1023 as used: the residual texts wait for the grid;
    // naming nothing: they do not apply.
    DatumRaw d;
    d.as = rawMajor(6378137.0);
    d.bs = rawMinor(6356752.314);
    d.at = d.as;
    d.bt = d.bs;
    d.utilized = 0x1 | 0x4;   // 1023 and 1025
    d.target = "Local";
    feed(set, frame(datumBody(1021, d)));
    EXPECT_EQ(set.GetTargetSystemText(t), QStringLiteral("Local"));
    EXPECT_TRUE(set.GetDatumShiftText(t).endsWith(" (1021)"));
    EXPECT_EQ(set.GetHorizontalResidualText(t), none);
    EXPECT_EQ(set.GetProjectionText(t), none);
    EXPECT_TRUE(set.IsMessageUtilized(RtcmBit1023 | RtcmBit1025));
    EXPECT_FALSE(set.IsMessageUtilized(RtcmBit1024));

    CRTCMTransformaitonMessages other;
    d.utilized = 0;
    feed(other, frame(datumBody(1021, d)));
    const QString notApplied = other.GetHorizontalResidualText(t);
    EXPECT_NE(notApplied, none);
    EXPECT_EQ(other.GetProjectionText(t), notApplied);

    // A grid with its horizontal part only.
    GridRaw g = constantGrid(0, 0);
    g.vertical = 0;
    feed(set, frame(gridBody(1023, g)));
    EXPECT_TRUE(set.GetHorizontalResidualText(t).endsWith(" (1023)"));
    EXPECT_EQ(set.GetVerticalResidualText(t), notApplied);

    set.Reset();
    EXPECT_EQ(set.Received(), 0);
    EXPECT_EQ(set.GetTargetSystemText(t), none);
}

// One thread feeds frames of two systems in turn, which replaces the held
// messages and their library handles; another converts all the while.
TEST(RtcmSet, FeedingWhileConverting)
{
    CRTCMTransformaitonMessages set;
    std::vector<std::vector<unsigned char>> stream;
    for (unsigned id : {1u, 2u}) {
        DatumRaw d;
        d.id = id;
        d.dx = id * 1000;
        d.as = rawMajor(6378137.0);
        d.bs = rawMinor(6356752.314);
        d.at = rawMajor(6377397.155);
        d.bt = rawMinor(6356078.963);
        std::vector<unsigned char> bytes = frame(datumBody(1021, d));
        auto tm = frame(tmBody(id, 1, 0, rawAngle(9.0), rawScale(0.9996), 500000000, 0));
        bytes.insert(bytes.end(), tm.begin(), tm.end());
        GridRaw g = constantGrid(int(id), 0);
        g.id = id;
        auto grid = frame(gridBody(1023, g));
        bytes.insert(bytes.end(), grid.begin(), grid.end());
        stream.push_back(bytes);
    }
    feed(set, stream[0]);
    std::atomic<bool> done{false};
    std::thread feeder([&] {
        for (int i = 0; i < 400; ++i)
            feed(set, stream[i % 2]);
        done = true;
    });
    int converted = 0;
    while (!done || converted < 50) {
        double lat = 50.0, lon = 10.0, h = 100.0, n = 0, e = 0;
        if (set.ApplyDatumShift(lat, lon, h) == 1 && set.ApplyEllipsoidalResiduals(lat, lon) == 1 &&
            set.ApplyProjection(lat, lon, n, e) == 1) {
            EXPECT_GT(e, 400000);
            ++converted;
        }
        if (converted > 100000)
            break;
    }
    feeder.join();
    EXPECT_GE(converted, 50);
}

} // namespace
