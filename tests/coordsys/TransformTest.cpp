/*
 * Checks the coordinate transformation from solving its parameters out of control pairs, through
 * applying them to points, to storing them in a settings file. The numeric tests compare against
 * independent tools run as child processes: numpy for the least squares, cct for the Helmert shift
 * and CartConvert for the earth radius. Conversions, questions, messages and file paths come from
 * one global set of services, which tests replace with lambdas and the fixture restores
 * afterwards. Changes to a transformation's fields reach its point functions after Publish, so
 * tests edit first, publish, then apply.
 */
#include "coordsys/CtrlPnt.h"
#include "coordsys/TransControl.h"
#include "coordsys/TransHelmert.h"
#include "coordsys/TransScale.h"
#include "coordsys/TransSimilarity.h"
#include "coordsys/Transform.h"
#include "coordsys/TransformServices.h"

#include <QDir>
#include <QProcess>
#include <QStringList>

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

// Resets the services after each test so no fake leaks into the next.
class TransformTest : public ::testing::Test
{
protected:
    // The services are global, and many of the fakes capture a test's local variables by
    // reference. They must not be called once that test has returned.
    void TearDown() override { transformServices() = TransformServices(); }
};

// Arguments run east, north, elevation, first for the source and then for the local side.
// SourceKind 1 marks the source as grid coordinates, so solving needs no conversion service.
CCtrlPnt gridPair(double se, double sn, double sz, double de, double dn, double dz, int h = 1, int v = 1)
{
    CCtrlPnt p;
    p.SourceKind = 1;
    p.SourceX = se;
    p.SourceY = sn;
    p.SourceZ = sz;
    p.DestX = de;
    p.DestY = dn;
    p.DestZ = dz;
    p.UseHorizontal = h;
    p.UseVertical = v;
    return p;
}

// Runs a program with text on stdin; its stdout, or empty (test failed) when
// it did not run cleanly.
QString run(const QString& program, const QStringList& args, const QString& input)
{
    QProcess p;
    p.start(program, args);
    // A missing program fails the test with its name rather than leaving an empty result to puzzle
    // over.
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot start " << program.toStdString();
        return {};
    }
    p.write(input.toUtf8());
    // End of input has to be signalled, because the helper programs read until there is no more.
    p.closeWriteChannel();
    p.waitForFinished(50000);
    // A crash and a nonzero exit code both count as failure, with the program's own error text in
    // the message.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ": " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Control pairs with a known rotation, scale and noise; the noise makes
// the least-squares fit matter.
void makePairs(CTransControl& list, double rotDeg, double scale, int count, double noiseSize = 0.003)
{
    // A positive angle turns the local positions clockwise, the sense in which the solver reports
    // Rotation.
    const double t = rotDeg * M_PI / 180.0;
    for (int i = 0; i < count; ++i) {
        const double se = 500000 + 137.0 * i + 11.0 * (i % 3);
        // The squared term and the alternating offset keep the points off a straight line, which a
        // plane fit for the slopes needs.
        const double sn = 4000000 + 91.0 * i * i - 40.0 * (i % 2);
        const double sz = 100 + 3.0 * i;
        // A sine gives scatter that is the same in every run. At the default size it stays within
        // 3 mm.
        const double noise = noiseSize * std::sin(i * 1.7);
        const double dx = se - 500000, dy = sn - 4000000;
        // At 90 degrees a point north of the base comes out to its east. The noise enters east and
        // north with opposite signs, so it is not a mere shift; the elevation follows a plane with
        // 12.5 m shift and slopes 0.001 and -0.0005.
        CCtrlPnt p = gridPair(se, sn, sz, 1000 + scale * (dx * std::cos(t) + dy * std::sin(t)) + noise,
                              2000 + scale * (-dx * std::sin(t) + dy * std::cos(t)) - noise,
                              sz + 12.5 + 0.001 * dx - 0.0005 * dy + noise, 1, 1);
        list.Add(&p, 1);
    }
}

// Reads the mode, then one pair per line. Mode 4 fits scale and turn together as a linear problem;
// the other mode holds the scale at 1 and finds the angle in closed form. Coordinates are taken
// from the mean of the sources, so the printed shifts are comparable only with an origin at the
// centroid. The angle is negated because atan2 counts counterclockwise, then brought into 0 to
// 360: a clockwise turn of -30 prints as 330.
const char* kLsq = R"(
import sys, numpy as np
mode = int(sys.stdin.readline())
d = np.array([[float(v) for v in l.split()] for l in sys.stdin if l.strip()])
se, sn, sz, de, dn, dz = d.T
dx, dy = se - se.mean(), sn - sn.mean()
if mode == 4:
    A = np.zeros((2*len(dx), 4)); L = np.zeros(2*len(dx))
    A[0::2] = np.c_[dx, -dy, np.ones_like(dx), np.zeros_like(dx)]
    A[1::2] = np.c_[dy, dx, np.zeros_like(dx), np.ones_like(dx)]
    L[0::2] = de; L[1::2] = dn
    a, b, tx, ty = np.linalg.lstsq(A, L, rcond=None)[0]
    m, th = np.hypot(a, b), np.arctan2(b, a)
else:
    X, Y = de - de.mean(), dn - dn.mean()
    th = np.arctan2((dx*Y - dy*X).sum(), (dx*X + dy*Y).sum())
    m = 1.0
    tx = de.mean() - (np.cos(th)*dx - np.sin(th)*dy).sum()/len(dx)
    ty = dn.mean() - (np.sin(th)*dx + np.cos(th)*dy).sum()/len(dx)
P = np.c_[np.ones_like(dx), dx, dy]
tz, sx, sy = np.linalg.lstsq(P, dz - sz, rcond=None)[0]
rot = (-np.degrees(th)) % 360.0
print("%.12f %.12f %.15f %.15f %.12f %.15f %.15f" % (tx, ty, rot, m, tz, sx, sy))
)";

}   // namespace

namespace {

// The solved parameters against numpy's least squares over the same pairs.
void expectMatchesLsq(const CTransControl& list, const CTransSimilarity& s, int calcScale)
{
    // The first line tells the script how many horizontal unknowns to fit: 4 with a free scale, 3
    // with the scale held at 1.
    QString input = QString::number(calcScale ? 4 : 3) + "\n";
    for (int i = 0; i < list.GetCount(); ++i) {
        const CCtrlPnt* p = list.GetAt(i);
        // 17 significant digits carry a double through text without loss, so both sides fit
        // exactly the same numbers.
        input += QString::asprintf("%.17g %.17g %.17g %.17g %.17g %.17g\n", p->SourceX, p->SourceY, p->SourceZ,
                                   p->DestX, p->DestY, p->DestZ);
    }
    const QStringList v = run("/usr/bin/python3", {"-c", kLsq}, input).split(' ', Qt::SkipEmptyParts);
    // Seven numbers, in the order of the script's print. When the script fails, the list is empty
    // and this stops the helper before it indexes into it.
    ASSERT_EQ(v.size(), 7);
    // Shifts agree to 0.1 mm; the angle and the ratios get far tighter limits because they act
    // over long distances.
    EXPECT_NEAR(s.TransX, v[0].toDouble(), 1e-4);
    EXPECT_NEAR(s.TransY, v[1].toDouble(), 1e-4);
    EXPECT_NEAR(s.Rotation, v[2].toDouble(), 1e-9);
    EXPECT_NEAR(s.Scale, v[3].toDouble(), 1e-9);
    EXPECT_NEAR(s.TransZ, v[4].toDouble(), 1e-4);
    EXPECT_NEAR(s.SlopeX, v[5].toDouble(), 1e-9);
    EXPECT_NEAR(s.SlopeY, v[6].toDouble(), 1e-9);
    // The reported turn lies in the half-open range from 0 up to but not including 360.
    EXPECT_GE(s.Rotation, 0.0);
    EXPECT_LT(s.Rotation, 360.0);
}

}   // namespace

TEST_F(TransformTest, SolveMatchesIndependentLeastSquares)
{
    struct Case
    {
        // Turns in both directions, with the scale free and held. Where it is held, the data are
        // made with scale 1 so that the restriction fits them.
        double rot, scale;
        int calcScale;
    } cases[] = {{12.5, 1.0002, 1}, {-30, 0.9997, 1}, {170, 1.0, 0}, {-3, 1.0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rot);
        CTransControl list;
        makePairs(list, c.rot, c.scale, 7);
        CTransSimilarity s;
        // Starts each case from the reset values, with the scale choice made afterwards so that
        // the reset cannot undo it.
        s.Reset(0);
        s.CalculateScale = c.calcScale;
        ASSERT_EQ(s.Solve(&list), 0);
        expectMatchesLsq(list, s, c.calcScale);
    }
}

// Past a quarter turn the iteration can settle on the negated scale with
// the turn half a circle off: the same points, a nonsense report.
TEST_F(TransformTest, LargeTurnsKeepAPositiveScale)
{
    // Both sides of the half circle are included. -120 has to be reported as 240, and 181 stays
    // 181.
    for (double rot : {100.0, -120.0, 150.0, 179.0, 181.0}) {
        SCOPED_TRACE(rot);
        CTransControl list;
        makePairs(list, rot, 0.99985, 4);
        CTransSimilarity s;
        s.Reset(0);
        s.CalculateScale = 1;
        ASSERT_EQ(s.Solve(&list), 0);
        // The noise of a few millimetres shifts the best fit away from the true values, so these
        // limits are loose. The comparison with numpy below is the strict one.
        EXPECT_NEAR(s.Scale, 0.99985, 1e-5);
        EXPECT_NEAR(s.Rotation, std::fmod(rot + 360.0, 360.0), 0.01);
        expectMatchesLsq(list, s, 1);
    }
}

// Inputs with too few or badly placed pairs, each in its own block. All of them must solve with
// result 0 and fall back to simpler parameters.
TEST_F(TransformTest, SolveEdgeCases)
{
    // One pair maps its source exactly onto its local position.
    {
        // With one pair the origin is its source and the shift its local position; turn and scale
        // cannot be known and stay at 0 and 1.
        CTransControl list;
        CCtrlPnt p = gridPair(1000, 2000, 10, 5, 6, 12);
        list.Add(&p, 1);
        CTransSimilarity s;
        s.Reset(0);
        ASSERT_EQ(s.Solve(&list), 0);
        EXPECT_DOUBLE_EQ(s.OriginX, 1000);
        EXPECT_DOUBLE_EQ(s.OriginY, 2000);
        EXPECT_DOUBLE_EQ(s.TransX, 5);
        EXPECT_DOUBLE_EQ(s.TransY, 6);
        EXPECT_EQ(s.Rotation, 0);
        EXPECT_EQ(s.Scale, 1);
        // Applies the solved parameters to the source itself. The elevation gains the shift of 12
        // - 10 = 2.
        double x = 1000, y = 2000, z = 10;
        s.Apply(x, y, z, nullptr);
        EXPECT_NEAR(x, 5, 1e-9);
        EXPECT_NEAR(y, 6, 1e-9);
        EXPECT_NEAR(z, 12, 1e-9);
    }
    // Pure translation, and small turns either way.
    struct Turn
    {
        double rot;   // clockwise degrees applied to the local positions
        double lo, hi;
    } turns[] = {{0, 0, 1e-9}, {-0.001, 359.99, 360}, {0.001, 0, 0.01}};
    // A turn of -0.001 has to come back as 359.999, not as a negative number.
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.rot);
        CTransControl list;
        // No noise here, because the bounds on the turn are too narrow to leave room for it.
        makePairs(list, t.rot, 1.0, 4, 0.0);
        CTransSimilarity s;
        s.Reset(0);
        ASSERT_EQ(s.Solve(&list), 0);
        EXPECT_GE(s.Rotation, t.lo);
        EXPECT_LE(s.Rotation, t.hi);
        // Adding 360 to a tiny negative angle such as -1e-17 rounds to exactly 360, which must be
        // reported as 0 instead.
        EXPECT_NE(s.Rotation, 360.0);
    }
    // Two vertical pairs: mean shift, no slopes; three on one easting: the
    // plane is degenerate and falls back to the mean.
    {
        CTransControl list;
        // The elevation shifts are 1 and 3, so the mean is 2. A plane has three unknowns and two
        // pairs cannot fix it.
        CCtrlPnt a = gridPair(0, 0, 10, 0, 0, 11), b = gridPair(100, 50, 20, 100, 50, 23);
        list.Add(&a, 1);
        list.Add(&b, 1);
        CTransSimilarity s;
        s.Reset(0);
        ASSERT_EQ(s.Solve(&list), 0);
        EXPECT_DOUBLE_EQ(s.TransZ, 2);
        EXPECT_EQ(s.SlopeX, 0);
        EXPECT_EQ(s.SlopeY, 0);
    }
    {
        CTransControl list;
        // Shifts 1, 2 and 6 give the mean 3. All eastings are 0, so the slope to the east is
        // undetermined although there are three pairs. They count for the vertical only.
        CCtrlPnt a = gridPair(0, 0, 10, 0, 0, 11, 0, 1), b = gridPair(0, 50, 20, 0, 50, 22, 0, 1),
                 c = gridPair(0, 90, 20, 0, 90, 26, 0, 1);
        list.Add(&a, 1);
        list.Add(&b, 1);
        list.Add(&c, 1);
        CTransSimilarity s;
        s.Reset(0);
        s.OriginAtCentroid = 0;
        ASSERT_EQ(s.Solve(&list), 0);
        EXPECT_DOUBLE_EQ(s.TransZ, 3);
        EXPECT_EQ(s.SlopeX, 0);
        EXPECT_EQ(s.SlopeY, 0);
    }
    // A horizontal-only pair moves the origin, not the vertical shift.
    {
        CTransControl list;
        // The origin is the mean of both sources, (0 + 200) / 2 = 100. The second pair's elevation
        // difference of 99 must be left out, or the shift would be 51.5 instead of 4.
        CCtrlPnt a = gridPair(0, 0, 10, 0, 0, 14), b = gridPair(200, 0, 0, 200, 0, 99, 1, 0);
        list.Add(&a, 1);
        list.Add(&b, 1);
        CTransSimilarity s;
        s.Reset(0);
        ASSERT_EQ(s.Solve(&list), 0);
        EXPECT_DOUBLE_EQ(s.OriginX, 100);
        EXPECT_DOUBLE_EQ(s.TransZ, 4);
    }
}

TEST_F(TransformTest, SolveFailuresNeverLeaveNaN)
{
    // Identical sources: no unique rotation; the parameters are cleared.
    CTransControl same;
    // Two different local positions for one source position: the pairs have no extent from which
    // to derive a turn.
    CCtrlPnt a = gridPair(10, 10, 0, 0, 0, 0), b = gridPair(10, 10, 0, 5, 5, 0);
    same.Add(&a, 1);
    same.Add(&b, 1);
    CTransSimilarity s;
    s.Reset(0);
    // A value to be wiped, so that a cleared result can be told from an untouched one.
    s.TransX = 77;
    // Result 2 goes with cleared parameters, in contrast to result 1 below, which goes with kept
    // ones.
    EXPECT_EQ(s.Solve(&same), 2);
    EXPECT_EQ(s.TransX, 0);
    EXPECT_EQ(s.Scale, 1);
    // Applying the cleared parameters must still give finite numbers; a division by the zero
    // extent would show here.
    double x = 1, y = 2, z = 3;
    s.Apply(x, y, z, nullptr);
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(z));

    // A busy conversion keeps the previous parameters.
    transformServices().wgsToGrid = [](double, double, double, double*, double*, double*) { return 4; };
    CTransControl geo;
    CCtrlPnt g;
    // Kind 0 makes the source geodetic, so the solver has to ask the conversion and meets the busy
    // answer.
    geo.Add(&g, 0);
    s.TransX = 42;
    s.Rotation = 3;
    // A failed conversion can pass, so the parameters in use are worth keeping: 42 and 3 must
    // survive.
    EXPECT_EQ(s.Solve(&geo), 1);
    EXPECT_EQ(s.TransX, 42);
    EXPECT_EQ(s.Rotation, 3);
}

TEST_F(TransformTest, GeodeticSourcesGoThroughTheGridConversion)
{
    transformServices().wgsToGrid = [](double lat, double lon, double h, double* n, double* e, double* z) {
        *n = lat * 1000;
        *e = lon * 1000;
        *z = h - 30;
        // 1 is the code for a finished conversion. With any other the solver could not use the
        // outputs.
        return 1;
    };
    // The pair's latitude 2 becomes north 2000 and its longitude 3 east 3000. The height 50
    // becomes elevation 20, so the local 25 needs a shift of 5.
    CTransControl list;
    CCtrlPnt p;
    p.SourceY = 2;   // latitude
    p.SourceX = 3;   // longitude
    p.SourceZ = 50;
    p.DestX = 10;
    p.DestY = 20;
    p.DestZ = 25;
    list.Add(&p, 0);
    CTransSimilarity s;
    s.Reset(0);
    ASSERT_EQ(s.Solve(&list), 0);
    EXPECT_DOUBLE_EQ(s.OriginX, 3000);
    EXPECT_DOUBLE_EQ(s.OriginY, 2000);
    EXPECT_DOUBLE_EQ(s.TransZ, 5);
}

TEST_F(TransformTest, TransformPointByMethod)
{
    // A feet job: the similarity works in metres, the caller in feet.
    transformServices().jobToMetres = [](double v) { return v * 0.3048; };
    transformServices().metresToJob = [](double v) { return v / 0.3048; };
    CTransform t;
    // The two factors multiply to 3, which takes (10, 20) to (30, 60). Elevations are not scaled.
    t.ScaleFactors.ScaleGrid = 2;
    t.ScaleFactors.ScaleElev = 1.5;
    // 10 ft and 1 ft, written in metres as the similarity stores them.
    t.Similarity.TransX = 3.048;
    t.Similarity.TransZ = 0.3048;
    // For method 2 the expected 10 x 3 + 10 = 40 fixes the order: first the factor, then the
    // shift. The other order would give 60. Method 3 acts like 0 here because its shift belongs to
    // ApplyHelmert, and the unknown method 7 returns 3 without touching the point.
    struct Case
    {
        int method, result;
        double x, y, z;
    } cases[] = {
        {0, 0, 30, 60, 7},
        {3, 0, 30, 60, 7},
        {2, 0, 10 * 3 + 10, 20 * 3, 8},
        {7, 3, 10, 20, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        t.Method = c.method;
        t.Publish();
        double x = 10, y = 20, z = 7;
        EXPECT_EQ(t.TransformPoint(x, y, z), c.result);
        EXPECT_NEAR(x, c.x, 1e-9);
        EXPECT_NEAR(y, c.y, 1e-9);
        EXPECT_NEAR(z, c.z, 1e-9);
        // This marker stands for a point without an elevation. It must come out unchanged, or
        // adding a shift to it would turn it into an ordinary number.
        double nz = kTransformNoValue;
        x = 10, y = 20;
        t.TransformPoint(x, y, nz);
        EXPECT_EQ(nz, kTransformNoValue);
    }
    // Changes reach TransformPoint only when published.
    t.Method = 0;
    // Method 0 is published, method 2 is set afterwards and not published. The point comes out as
    // 1 x 3 = 3; the similarity would have made it 13.
    t.Publish();
    t.Method = 2;
    double x = 1, y = 1, z = 1;
    t.TransformPoint(x, y, z);
    EXPECT_DOUBLE_EQ(x, 3);
}

TEST_F(TransformTest, RecomputeAndHelmertByMethod)
{
    CTransform t;
    CCtrlPnt p = gridPair(0, 0, 0, 5, 5, 5);
    t.ControlPoints.Add(&p, 1);
    // With argument 1 the outcome depends on Method: a Helmert cannot be solved from pairs and
    // returns 4, and method 0 succeeds without solving anything, so TransX stays 0.
    t.Method = 3;
    EXPECT_EQ(t.Recompute(1), 4);
    t.Method = 0;
    EXPECT_EQ(t.Recompute(1), 0);
    EXPECT_EQ(t.Similarity.TransX, 0);
    // 9 is not a known method and returns 3. Argument 2 solves the similarity even though Method
    // is still 0, and the pair gives the shift 5.
    EXPECT_EQ(t.Recompute(9), 3);
    EXPECT_EQ(t.Recompute(2), 0);
    EXPECT_EQ(t.Similarity.TransX, 5);

    t.Method = 2;
    t.Helmert.Tx = 100;
    t.Publish();
    double lat = 45, lon = 7, h = 300;
    // A Helmert shift is filled in and published, but with method 2 the call succeeds and leaves
    // the position exactly as it was.
    EXPECT_EQ(t.ApplyHelmert(lat, lon, h, 0), 0);
    EXPECT_EQ(lat, 45);
    EXPECT_EQ(lon, 7);
    EXPECT_EQ(h, 300);
    t.Method = 3;
    t.Publish();
    EXPECT_EQ(t.ApplyHelmert(lat, lon, h, 0), 0);
    EXPECT_NE(lon, 7);
    // A latitude beyond 90 is refused with 2 and handed back unchanged.
    double bad = 91;
    EXPECT_EQ(t.ApplyHelmert(bad, lon, h, 0), 2);
    EXPECT_EQ(bad, 91);
}

TEST_F(TransformTest, HelmertMatchesCct)
{
    CTransHelmert hm;
    hm.Tx = 12.3;
    hm.Ty = -45.6;
    hm.Tz = 7.8;
    // Rotations are kept in degrees, hence the division of arc seconds by 3600. The scale is kept
    // as a plain ratio, so 3.4e-6 is 3.4 parts per million.
    hm.Rx = 1.2 / 3600;
    hm.Ry = -0.8 / 3600;
    hm.Rz = 2.5 / 3600;
    hm.Scale = 3.4e-6;
    // Both hemispheres, east and west longitudes, a point close to the equator and heights from 0
    // to 4000 m.
    const double pts[][3] = {{47.1, 8.5, 450}, {-33.9, 151.2, 20}, {64.1, -21.9, 0}, {0.5, -70, 4000}};
    for (int inverse = 0; inverse <= 1; ++inverse) {
        // The inverse is defined here as the same formula with all seven parameters negated. It is
        // not the exact mathematical inverse, so going there and back need not close perfectly.
        const double sign = inverse ? -1 : 1;
        // Geodetic to cartesian, the seven-parameter shift, then back to geodetic. The tool wants
        // arc seconds and parts per million, so degrees are multiplied by 3600 and the ratio by
        // 1e6. The coordinate frame convention fixes the sign of the rotations.
        QStringList args = {"-d", "10", "+proj=pipeline", "+step", "+proj=cart", "+ellps=WGS84", "+step",
                            "+proj=helmert", QString::asprintf("+x=%.10g", sign * hm.Tx),
                            QString::asprintf("+y=%.10g", sign * hm.Ty), QString::asprintf("+z=%.10g", sign * hm.Tz),
                            QString::asprintf("+rx=%.10g", sign * hm.Rx * 3600),
                            QString::asprintf("+ry=%.10g", sign * hm.Ry * 3600),
                            QString::asprintf("+rz=%.10g", sign * hm.Rz * 3600),
                            QString::asprintf("+s=%.10g", sign * hm.Scale * 1e6), "+convention=coordinate_frame",
                            "+step", "+inv", "+proj=cart", "+ellps=WGS84"};
        QString input;
        for (const auto& p : pts)
            input += QString::asprintf("%.10f %.10f %.4f\n", p[1], p[0], p[2]);
        const QStringList lines = run("cct", args, input).split('\n', Qt::SkipEmptyParts);
        // One output line per point, in input order; the loop below indexes both together.
        ASSERT_EQ(lines.size(), 4);
        for (int i = 0; i < 4; ++i) {
            // The tool puts longitude before latitude, on input as well as on output, so field 0
            // is compared with lon.
            const QStringList v = lines[i].split(' ', Qt::SkipEmptyParts);
            ASSERT_GE(v.size(), 3);
            double lat = pts[i][0], lon = pts[i][1], h = pts[i][2];
            ASSERT_EQ(hm.Apply(lat, lon, h, inverse), 0);
            // 0.1 mm is about 1e-9 degrees.
            EXPECT_NEAR(lon, v[0].toDouble(), 1e-9) << i;
            EXPECT_NEAR(lat, v[1].toDouble(), 1e-9) << i;
            EXPECT_NEAR(h, v[2].toDouble(), 1e-4) << i;
        }
    }
}

TEST_F(TransformTest, ElevationFactorMatchesCartConvert)
{
    CTransScale sf;
    sf.Latitude = 40;
    sf.Longitude = -105;
    sf.Height = 1600;
    // The service gives the scale of the projection; the stored grid factor is its reciprocal,
    // about 1.0004 for 0.9996.
    transformServices().pointScale = [](double, double) { return 0.9996; };
    ASSERT_EQ(sf.ComputeFactors(), 0);
    const QStringList v = run("CartConvert", {"-p", "6"}, "40 -105 0\n").split(' ', Qt::SkipEmptyParts);
    ASSERT_EQ(v.size(), 3);
    // Distance from the earth's centre to the point at height 0. A height of 1600 m above it gives
    // a factor of about 1.00025.
    const double r = std::sqrt(v[0].toDouble() * v[0].toDouble() + v[1].toDouble() * v[1].toDouble() +
                               v[2].toDouble() * v[2].toDouble());
    EXPECT_NEAR(sf.ScaleElev, (r + 1600) / r, 1e-12);
    EXPECT_DOUBLE_EQ(sf.ScaleGrid, 1 / 0.9996);

    // A conversion that gives nothing usable keeps the factors.
    transformServices().pointScale = [](double, double) { return std::nan(""); };
    // Had the elevation factor been recomputed before the failure was noticed, height 0 would have
    // made it 1. The old value proves that both factors change together or not at all.
    sf.Height = 0;
    EXPECT_NE(sf.ComputeFactors(), 0);
    EXPECT_DOUBLE_EQ(sf.ScaleGrid, 1 / 0.9996);
    EXPECT_NEAR(sf.ScaleElev, (r + 1600) / r, 1e-12);
}

TEST_F(TransformTest, ResetAsksAndSavesEvenWhenRefused)
{
    int saves = 0;
    bool answer = false;
    transformServices().askYesNo = [&](int title, int text) {
        EXPECT_EQ(title, 20412);
        EXPECT_EQ(text, 16579);
        return answer;
    };
    // Each raw-file log asks for the raw file once.
    transformServices().rawFile = [&]() -> CTDSRaw* {
        ++saves;
        return nullptr;
    };
    CTransform t;
    t.Method = 2;
    t.ScaleFactors.ScaleGrid = 3;
    CCtrlPnt p;
    t.ControlPoints.Add(&p, 1);
    t.RtsControlPoints.Add(&p, 1);
    // The answer is still no: one save happens and the method stays.
    t.Reset(1, 1);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(t.Method, 2);
    answer = true;
    // Accepted but without the save argument, so the count stays at 1 while the transformation is
    // cleared.
    t.Reset(1, 0);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(t.Method, 0);
    EXPECT_EQ(t.ScaleFactors.ScaleGrid, 1);
    EXPECT_EQ(t.ControlPoints.GetCount(), 0);
    // The second list of pairs is not part of this reset.
    EXPECT_EQ(t.RtsControlPoints.GetCount(), 1);
    // The two parameter sets reset their scale choice differently: off here, on for the
    // similarity.
    EXPECT_EQ(t.RotateTranslateScale.CalculateScale, 0);
    EXPECT_EQ(t.Similarity.CalculateScale, 1);
}

TEST_F(TransformTest, ControlListOwnsCopies)
{
    CTransControl list;
    CCtrlPnt p;
    p.SourceKind = 0;
    p.DestId = "A";
    list.Add(&p, 1);
    // Add writes the given kind into the caller's object as well as into the stored copy.
    EXPECT_EQ(p.SourceKind, 1);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_NE(list.GetAt(0), &p);
    // Removal goes by address, not by content. The caller's object equals the stored pair but is
    // not it.
    list.Remove(&p);   // not in the list by identity
    EXPECT_EQ(list.GetCount(), 1);
    CTransControl other;
    other.Copy(&list);
    // Frees the pair in the first list; the other list must hold its own object for the checks
    // below to be valid.
    list.Remove(list.GetAt(0));
    EXPECT_EQ(list.GetCount(), 0);
    ASSERT_EQ(other.GetCount(), 1);
    EXPECT_EQ(other.GetAt(0)->DestId, "A");
    EXPECT_EQ(other.GetAt(0)->SourceKind, 1);
}

TEST_F(TransformTest, ReadersSeeOneWholeParameterSet)
{
    CTransform t;
    // Publishing once before the thread starts gives the reader a complete set from its first
    // call.
    t.Method = 2;
    t.Publish();
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) {
            // Two states far apart: the identity, and a shift of 100 either way with a quarter
            // turn. Only the writer touches the fields; the reader goes through the published
            // copy.
            const bool odd = i & 1;
            t.Similarity.TransX = odd ? 100 : 0;
            t.Similarity.TransY = odd ? 100 : 0;
            t.Similarity.Rotation = odd ? 90 : 0;
            t.Publish();
        }
        stop = true;
    });
    int bad = 0;
    long reads = 0;
    // The count keeps the loop going if the writer finishes early, so at least 1000 reads are
    // made.
    while (!stop || reads < 1000) {
        double x = 1, y = 0, z = 0;
        t.TransformPoint(x, y, z);
        // The point (1, 0) stays put in the first state. In the second the clockwise turn makes it
        // (0, -1) and the shift (100, 99). A mixed set gives something else, such as (101, 100)
        // for the shift without the turn.
        const bool first = std::fabs(x - 1) < 1e-9 && std::fabs(y) < 1e-9;
        const bool second = std::fabs(x - 100) < 1e-9 && std::fabs(y - 99) < 1e-9;
        if (!first && !second)
            ++bad;
        ++reads;
    }
    // Must come before the end of the function: destroying a thread that is still joinable ends
    // the program.
    writer.join();
    EXPECT_EQ(bad, 0);
}

namespace {

// A transformation with every stored field away from its reset value.
void fillAll(CTransform& t)
{
    // The values have many digits, small magnitudes and both signs, so that lost precision or a
    // lost sign shows after a round trip. A field left at its reset value would pass even if it
    // were not stored.
    t.Method = 3;
    t.AllowPointAdjustment = 0;
    t.Similarity.Calculate = 0;
    t.Similarity.CalculateScale = 0;
    t.Similarity.CalculateSlope = 0;
    t.Similarity.OriginX = 500123.4567;
    t.Similarity.OriginY = 4000123.1234;
    t.Similarity.TransX = 1000.25;
    t.Similarity.TransY = -2000.5;
    t.Similarity.Rotation = 359.9876543210123;
    t.Similarity.Scale = 1.0000123456789;
    t.Similarity.TransZ = -12.3456;
    t.Similarity.SlopeX = 0.0000123456789;
    t.Similarity.SlopeY = -0.0000987654321;
    t.Helmert.Tx = 1.12345;
    t.Helmert.Ty = -2.5;
    t.Helmert.Tz = 3.75;
    t.Helmert.Rx = 0.0001234567891;
    t.Helmert.Ry = -0.0000001;
    t.Helmert.Rz = 0.0002;
    t.Helmert.Scale = 0.0000012345678;
    t.ScaleFactors.Method = 2;
    t.ScaleFactors.ScaleGrid = 0.9996123456789;
    t.ScaleFactors.ScaleElev = 1.0002512345678;
    t.ScaleFactors.Latitude = 40.1234567890123;
    t.ScaleFactors.Longitude = -105.9876543210987;
    t.ScaleFactors.Height = 1600.1234;
    t.RotateTranslateScale.CalculateScale = 1;
    t.RotateTranslateScale.TransX = 5.5;
    t.RotateTranslateScale.TransY = 6.5;
    t.RotateTranslateScale.TransZ = 7.5;
    t.RotateTranslateScale.Rotation = 12.3456789012345;
    t.RotateTranslateScale.Scale = 0.9999876543210;
    CCtrlPnt g;
    g.SourceX = -105.1234567890123;
    g.SourceY = 40.1234567890123;
    g.SourceZ = 1600.5;
    // Holds the characters that XML needs escaped; the description below adds an apostrophe and a
    // letter outside ASCII.
    g.DestId = "CP <&\"1\">";
    g.DestDesc = "Müller's cap";
    g.DestX = 1000.1234;
    g.DestY = 5000.4321;
    g.DestZ = 1620.5;
    // The vertical use is off here and the horizontal use in the second list, so swapped flags
    // would be noticed.
    g.UseVertical = 0;
    t.ControlPoints.Add(&g, 0);
    CCtrlPnt r;
    r.SourceId = "S1";
    r.SourceDesc = "rts";
    r.SourceX = 10.5;
    r.SourceY = 20.25;
    r.SourceZ = 3;
    r.DestId = "D1";
    r.DestDesc = "dest";
    r.DestX = 11;
    r.DestY = 21;
    r.DestZ = 4;
    r.UseHorizontal = 0;
    t.RtsControlPoints.Add(&r, 1);
}

}   // namespace

TEST_F(TransformTest, SettingsFileRoundTripsEveryField)
{
    qvtest::TempFolder dir;
    CTransform a;
    fillAll(a);
    const QString path = dir.file("job.loc");
    QString error;
    ASSERT_TRUE(a.SaveSettings(path, &error)) << error.toStdString();
    // The two top-level parts, each well-formed and properly escaped, as
    // one document for the checker.
    QByteArray body = dir.read("job.loc");
    // The file has two top-level elements, while an XML document may have one. The declaration is
    // cut off so that the rest can be wrapped in a single root.
    body.remove(0, body.indexOf("?>") + 2);
    dir.write("wrapped.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w>" + body + "</w>");
    // The output is not needed; run itself fails the test when the checker exits with an error.
    run("xmllint", {"--noout", dir.file("wrapped.xml")}, QString());
    EXPECT_TRUE(dir.read("job.loc").startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<carlson_xml"));

    // A fresh object, so every value checked below must have come from the file.
    CTransform b;
    ASSERT_EQ(b.LoadSettings(path, &error), 1) << error.toStdString();
    EXPECT_EQ(b.LoadedFromFile, 1);
    EXPECT_EQ(b.Method, 3);
    EXPECT_EQ(b.AllowPointAdjustment, 0);
    const CTransSimilarity& s = b.Similarity;
    EXPECT_EQ(s.Calculate, 0);
    EXPECT_EQ(s.CalculateScale, 0);
    EXPECT_EQ(s.CalculateSlope, 0);
    EXPECT_DOUBLE_EQ(s.OriginX, 500123.4567);
    EXPECT_DOUBLE_EQ(s.OriginY, 4000123.1234);
    EXPECT_DOUBLE_EQ(s.TransX, 1000.25);
    EXPECT_DOUBLE_EQ(s.TransY, -2000.5);
    EXPECT_DOUBLE_EQ(s.Rotation, 359.9876543210123);
    EXPECT_DOUBLE_EQ(s.Scale, 1.0000123456789);
    EXPECT_DOUBLE_EQ(s.TransZ, -12.3456);
    EXPECT_DOUBLE_EQ(s.SlopeX, 0.0000123456789);
    EXPECT_DOUBLE_EQ(s.SlopeY, -0.0000987654321);
    EXPECT_DOUBLE_EQ(b.Helmert.Tx, 1.12345);
    EXPECT_DOUBLE_EQ(b.Helmert.Ty, -2.5);
    EXPECT_DOUBLE_EQ(b.Helmert.Tz, 3.75);
    EXPECT_DOUBLE_EQ(b.Helmert.Rx, 0.0001234567891);
    EXPECT_DOUBLE_EQ(b.Helmert.Ry, -0.0000001);
    EXPECT_DOUBLE_EQ(b.Helmert.Rz, 0.0002);
    EXPECT_DOUBLE_EQ(b.Helmert.Scale, 0.0000012345678);
    EXPECT_EQ(b.ScaleFactors.Method, 2);
    EXPECT_DOUBLE_EQ(b.ScaleFactors.ScaleGrid, 0.9996123456789);
    EXPECT_DOUBLE_EQ(b.ScaleFactors.ScaleElev, 1.0002512345678);
    EXPECT_DOUBLE_EQ(b.ScaleFactors.Latitude, 40.1234567890123);
    EXPECT_DOUBLE_EQ(b.ScaleFactors.Longitude, -105.9876543210987);
    EXPECT_DOUBLE_EQ(b.ScaleFactors.Height, 1600.1234);
    EXPECT_EQ(b.RotateTranslateScale.CalculateScale, 1);
    EXPECT_DOUBLE_EQ(b.RotateTranslateScale.TransX, 5.5);
    EXPECT_DOUBLE_EQ(b.RotateTranslateScale.TransY, 6.5);
    EXPECT_DOUBLE_EQ(b.RotateTranslateScale.TransZ, 7.5);
    EXPECT_DOUBLE_EQ(b.RotateTranslateScale.Rotation, 12.3456789012345);
    EXPECT_DOUBLE_EQ(b.RotateTranslateScale.Scale, 0.9999876543210);
    ASSERT_EQ(b.ControlPoints.GetCount(), 1);
    const CCtrlPnt* g = b.ControlPoints.GetAt(0);
    // The kind comes back as 0 here and 1 for the second list, matching the argument each pair was
    // added with.
    EXPECT_EQ(g->SourceKind, 0);
    EXPECT_EQ(g->DestId, "CP <&\"1\">");
    EXPECT_EQ(g->DestDesc, "Müller's cap");
    EXPECT_DOUBLE_EQ(g->SourceX, -105.1234567890123);
    EXPECT_DOUBLE_EQ(g->SourceY, 40.1234567890123);
    EXPECT_DOUBLE_EQ(g->SourceZ, 1600.5);
    EXPECT_DOUBLE_EQ(g->DestX, 1000.1234);
    EXPECT_DOUBLE_EQ(g->DestY, 5000.4321);
    EXPECT_DOUBLE_EQ(g->DestZ, 1620.5);
    EXPECT_EQ(g->UseHorizontal, 1);
    EXPECT_EQ(g->UseVertical, 0);
    ASSERT_EQ(b.RtsControlPoints.GetCount(), 1);
    const CCtrlPnt* r = b.RtsControlPoints.GetAt(0);
    EXPECT_EQ(r->SourceKind, 1);
    EXPECT_EQ(r->SourceId, "S1");
    EXPECT_EQ(r->SourceDesc, "rts");
    EXPECT_EQ(r->DestId, "D1");
    EXPECT_EQ(r->DestDesc, "dest");
    EXPECT_DOUBLE_EQ(r->SourceX, 10.5);
    EXPECT_DOUBLE_EQ(r->SourceY, 20.25);
    EXPECT_DOUBLE_EQ(r->DestZ, 4);
    EXPECT_EQ(r->UseHorizontal, 0);
    EXPECT_EQ(r->UseVertical, 1);

    // The Helmert that was read is the one worker threads see.
    double lat = 40, lon = -105, h = 1000;
    EXPECT_EQ(b.ApplyHelmert(lat, lon, h, 0), 0);
    EXPECT_NE(lon, -105);
}

TEST_F(TransformTest, ForeignOnlyFileBecomesTheSimilarity)
{
    qvtest::TempFolder dir;
    const QString own = dir.file("project.loc");
    // A file of its own for the project, separate from the one being read, because an import is
    // stored at once.
    transformServices().projectSettingsPath = [own] { return own; };
    int records = 0;
    transformServices().rawFile = [&]() -> CTDSRaw* {
        ++records;
        return nullptr;
    };
    CTransform t;
    // Unreadable numbers ("nan", "1e400") drop their record, which is
    // reported; unknown names are ignored.
    EXPECT_EQ(t.LoadSettings(QV_TEST_DATA "/transform/foreign-only.loc"), 0);
    // The foreign part carries pairs but no parameters, so the method becomes the similarity and
    // Calculate stays on. TransX is still 0, so loading has not solved anything.
    EXPECT_EQ(t.Method, 2);
    EXPECT_EQ(t.Similarity.Calculate, 1);
    EXPECT_EQ(t.Similarity.TransX, 0);
    // Order is preserved and the dropped records leave no gaps: the third pair is CP3.
    ASSERT_EQ(t.ControlPoints.GetCount(), 3);
    const CCtrlPnt* a = t.ControlPoints.GetAt(0);
    EXPECT_EQ(a->DestId, "CP1");
    EXPECT_EQ(a->DestDesc, "brass cap");
    EXPECT_DOUBLE_EQ(a->SourceY, 40.1234567890123);
    EXPECT_DOUBLE_EQ(a->SourceX, -105.1234567890123);
    EXPECT_DOUBLE_EQ(a->DestX, 1000);
    EXPECT_EQ(a->UseHorizontal, 1);
    EXPECT_EQ(a->UseVertical, 0);
    EXPECT_EQ(t.ControlPoints.GetAt(2)->DestId, "CP3");
    EXPECT_EQ(records, 1);
    // The project's own file now holds both parts.
    CTransform back;
    // Result 1 means everything was read. The foreign file gave 0 because records were dropped,
    // and -1 is kept for files that could not be used.
    ASSERT_EQ(back.LoadSettings(own), 1);
    EXPECT_EQ(back.Method, 2);
    EXPECT_EQ(back.ControlPoints.GetCount(), 3);
}

TEST_F(TransformTest, DamagedSettingsFilesChangeNothing)
{
    qvtest::TempFolder dir;
    // One case for each way to be unusable: declared entities, a file cut off in the middle, bytes
    // that are not valid in the declared encoding, and no content.
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"entities",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE v [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>\n"
         "<Varnholt><Local_Transformation_Settings Method=\"0\"/></Varnholt>"},
        {"truncated", "<?xml version=\"1.0\"?>\n<Varnholt><Local_Transformation_Settings Method=\"0\""},
        {"not utf-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Varnholt a=\"\xff\xfe\"/>"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("bad.loc", c.bytes);
        CTransform t;
        // Values other than the reset ones, so that a load which clears first and fails afterwards
        // would be caught.
        t.Method = 2;
        t.Similarity.TransX = 9;
        QString error;
        EXPECT_EQ(t.LoadSettings(dir.file("bad.loc"), &error), -1);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(t.Method, 2);
        EXPECT_EQ(t.Similarity.TransX, 9);
        // Must stay 0 after a failure, since a set flag would make the transformation ignore
        // replayed records.
        EXPECT_EQ(t.LoadedFromFile, 0);
    }
    CTransform t;
    EXPECT_EQ(t.LoadSettings(dir.file("missing.loc")), -1);
    EXPECT_EQ(t.LoadedFromFile, 0);
    // A save that cannot write leaves the old file whole.
    dir.write("keep.loc", "old");
    // The missing folder makes the write fail, which is reported as false, and an unrelated file
    // in the same directory is untouched.
    EXPECT_FALSE(t.SaveSettings(dir.file("no/such/folder/x.loc")));
    EXPECT_EQ(dir.read("keep.loc"), "old");
}

TEST_F(TransformTest, LongTextsAndManyRecords)
{
    qvtest::TempFolder dir;
    CTransform a;
    // Enough pairs to make slow handling of the list felt, each with its own id so that the last
    // one can be identified after reading.
    for (int i = 0; i < 10000; ++i) {
        CCtrlPnt p;
        p.DestId = QString("P%1").arg(i);
        p.DestDesc = QString(300, QChar('x'));
        p.SourceY = 40 + i * 1e-5;
        a.ControlPoints.Add(&p, 0);
    }
    ASSERT_TRUE(a.SaveSettings(dir.file("big.loc")));
    CTransform b;
    ASSERT_EQ(b.LoadSettings(dir.file("big.loc")), 1);
    ASSERT_EQ(b.ControlPoints.GetCount(), 10000);
    EXPECT_EQ(b.ControlPoints.GetAt(9999)->DestId, "P9999");
    // The text of 300 characters comes back with 260, the limit for descriptions, and the record
    // is kept.
    EXPECT_EQ(b.ControlPoints.GetAt(0)->DestDesc.size(), 260);
}

// A save refused by the disk is told once, with the save text and the reason,
// and the project's old settings file stays byte for byte: after a reset that
// saves, and after reading another program's file, which is saved at once.
TEST_F(TransformTest, RefusedSaveIsToldAndKeepsTheOldFile)
{
    struct Case {
        const char* what;
        bool import;
    } cases[] = {{"reset with save", false}, {"another program's file", true}};
    for (const Case& c : cases) {
        // Only the project folder becomes read-only. The file to import lies elsewhere and stays
        // readable.
        qvtest::TempFolder project, elsewhere;
        const QByteArray old = "<old settings the refused save must not touch/>\n";
        // Written before the mount, as it could not be afterwards.
        project.write("job.loc", old);
        elsewhere.write("other.loc", "<carlson_xml version=\"1.0\"><table><record id=\"Localization Points\">"
                                     "<record id=\"A\"><value name=\"Lat\" value=\"33\"/>"
                                     "<value name=\"Lon\" value=\"-117\"/></record>"
                                     "</record></table></carlson_xml>\n");
        transformServices().projectSettingsPath = [&] { return project.file("job.loc"); };
        QStringList told;
        transformServices().tell = [&](int title, const QString& text) {
            told << QString::number(title) + ": " + text;
        };
        // Declared after the folders, so the mount is undone before they are removed, also when an
        // assertion leaves the loop early.
        qvtest::ReadOnlyMount readOnly(project.path());
        if (!readOnly.mounted())
            GTEST_SKIP() << "cannot mount a folder read-only here: " << readOnly.why().toStdString();
        CTransform t;
        t.Method = 2;
        // The import itself still reports 1: the pairs were read, and the refused save is told
        // separately.
        if (c.import)
            EXPECT_EQ(t.LoadSettings(elsewhere.file("other.loc")), 1) << c.what;
        else
            t.Reset(0, 1);
        // Exactly one message, since the user should not be told twice about one save.
        ASSERT_EQ(told.size(), 1) << c.what;
        const QString said = "20412: The transformation could not be saved: ";
        EXPECT_TRUE(told[0].startsWith(said)) << told[0].toStdString();
        // Longer than the fixed text, so a reason follows it.
        EXPECT_GT(told[0].size(), said.size()) << "no reason given";
        EXPECT_EQ(qvtest::ReadAll(project.file("job.loc")), old) << c.what;
        // No temporary or partly written file may stay beside the old one.
        EXPECT_EQ(QDir(project.path()).entryList(QDir::Files), QStringList{"job.loc"}) << c.what;
    }
    // Without a project there is nothing to keep the transformation in and
    // nothing to tell.
    transformServices().projectSettingsPath = [] { return QString(); };
    int told = 0;
    transformServices().tell = [&](int, const QString&) { ++told; };
    CTransform t;
    // Saving is asked for but the path is empty, so it is skipped silently instead of being
    // treated as a failed save.
    t.Reset(0, 1);
    EXPECT_EQ(told, 0);
}
