#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "tools/SurveyGeom.h"
#include "tools/lx/LXModel.h"

namespace {

constexpr double kE0 = 500000.0;
constexpr double kN0 = 4000000.0;
constexpr double kInf = std::numeric_limits<double>::infinity();

Pnt P(double e, double n, double z = NOVALUE) { return Pnt("", e, n, z); }

// Fresnel integrals S(z), C(z) from scipy, or empty when it is missing.
std::vector<std::pair<double, double>> fresnel(const std::vector<double>& z)
{
    QStringList args;
    for (double v : z) {
        args << QString::number(v, 'g', 17);
    }
    QProcess py;
    QStringList all = {"-c", "import sys\nfrom scipy.special import fresnel\nfor a in sys.argv[1:]:\n"
                             "    s, c = fresnel(float(a))\n    print(repr(float(s)), repr(float(c)))"};
    all += args;
    py.start("/usr/bin/python3", all);
    if (!py.waitForFinished(30000) || py.exitCode() != 0) {
        return {};
    }
    std::vector<std::pair<double, double>> out;
    for (const QString& line : QString::fromLatin1(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(' ');
        out.emplace_back(f.value(0).toDouble(), f.value(1).toDouble());
    }
    return out.size() == z.size() ? out : decltype(out){};
}

// A spiral of length 80 between a straight and radius 200. Entering: starts
// at the origin point heading north. Leaving: ends there, arriving heading
// north (its PI lies south of the end).
void makeSpiral(Spiral& sp, bool entering, int rot, double length = 80.0, double radius = 200.0)
{
    sp.setLength(length);
    sp.setRot(rot == 1 ? 0 : 1);
    if (entering) {
        sp.setRadiusStart(kInf);
        sp.setRadiusEnd(radius);
        sp.getStart()->setPnt(P(kE0, kN0));
        sp.getPI()->setPnt(P(kE0, kN0 + 50.0));
    } else {
        sp.setRadiusStart(radius);
        sp.setRadiusEnd(kInf);
        sp.getEnd()->setPnt(P(kE0, kN0));
        sp.getPI()->setPnt(P(kE0, kN0 - 50.0));
    }
}

} // namespace

TEST(SpiralGeometry, SeriesAndPlacementAgainstFresnelIntegrals)
{
    const double L = 80.0, R = 200.0;
    const double a = std::sqrt(std::numbers::pi * R * L);
    const std::vector<double> stations = {10.0, 35.0, 60.0, 80.0};
    std::vector<double> z;
    for (double s : stations) {
        z.push_back(s / a);
    }
    const auto fs = fresnel(z);
    if (fs.empty()) {
        GTEST_SKIP() << "python3-scipy is not installed";
    }
    for (size_t i = 0; i < stations.size(); ++i) {
        const double s = stations[i];
        const double theta = s * s / (2.0 * R * L) * 180.0 / std::numbers::pi;
        const double x = a * fs[i].second, y = a * fs[i].first;
        EXPECT_NEAR(Spiral::SpiralStationX(s, theta, 8), x, 1e-9) << s;
        EXPECT_NEAR(Spiral::SpiralStationY(s, theta, 8), y, 1e-9) << s;

        struct Way { bool entering; int rot; double eSign; };
        const Way ways[] = {{true, 1, 1.0}, {true, 2, -1.0}, {false, 1, 1.0}, {false, 2, -1.0}};
        for (const Way& w : ways) {
            SCOPED_TRACE(testing::Message() << (w.entering ? "entering" : "leaving") << " rot " << w.rot << " at " << s);
            Spiral sp;
            makeSpiral(sp, w.entering, w.rot);
            ASSERT_EQ(sp.Validate(), 1);
            // Entering: s from the start, north along x; leaving: u = L - s
            // back from the end, south along x. Clockwise bends east.
            const double d = w.entering ? s : L - s;
            Pnt got;
            ASSERT_EQ(sp.getPntAtDistanceOffset(got, d, 0.0), 1);
            EXPECT_NEAR(got.X, kE0 + w.eSign * y, 1e-8);
            EXPECT_NEAR(got.Y, w.entering ? kN0 + x : kN0 - x, 1e-8);
        }
    }
}

TEST(SpiralGeometry, StationOffsetRoundTripAndDirections)
{
    for (bool entering : {true, false}) {
        for (int rot : {1, 2}) {
            SCOPED_TRACE(testing::Message() << (entering ? "entering" : "leaving") << " rot " << rot);
            Spiral sp;
            makeSpiral(sp, entering, rot);
            ASSERT_EQ(sp.Validate(), 1);
            const double turn = 80.0 / 400.0 * 180.0 / std::numbers::pi;
            const double sign = rot == 1 ? 1.0 : -1.0;
            // Entering heads north first; leaving arrives heading north.
            EXPECT_NEAR(difazm(sp.getDirStart(), entering ? 0.0 : -sign * turn), 0.0, 1e-9);
            EXPECT_NEAR(difazm(sp.getDirEnd(), entering ? sign * turn : 0.0), 0.0, 1e-9);
            for (double d : {0.0, 12.5, 40.0, 79.0}) {
                for (double o : {-3.0, 0.0, 4.5}) {
                    Pnt p;
                    ASSERT_EQ(sp.getPntAtDistanceOffset(p, d, o), 1);
                    double gd = -1.0, go = -1.0;
                    ASSERT_EQ(sp.getDistanceOffsetAtPnt(&gd, &go, p.X, p.Y), 1) << d << " " << o;
                    EXPECT_NEAR(gd, d, 1e-8);
                    EXPECT_NEAR(go, o, 1e-8);
                }
            }
            // Offsets are to the right of travel: a clockwise spiral's right
            // is its inside.
            Pnt in;
            ASSERT_EQ(sp.getPntAtDistanceOffset(in, 40.0, 1.0), 1);
            Pnt on;
            ASSERT_EQ(sp.getPntAtDistanceOffset(on, 40.0, 0.0), 1);
            const double dirAt = sp.tangentAt(40.0) * std::numbers::pi / 180.0;
            EXPECT_NEAR((in.X - on.X) * std::cos(dirAt) - (in.Y - on.Y) * std::sin(dirAt), 1.0, 1e-9);
        }
    }
}

TEST(SpiralGeometry, UnusableSpiralsGiveNothing)
{
    struct Bad { const char* name; double rs, re, len; };
    const Bad cases[] = {
        {"both radii infinite", kInf, kInf, 80.0},
        {"neither radius infinite", 300.0, 200.0, 80.0},
        {"length 0", kInf, 200.0, 0.0},
        {"radius 0", kInf, 0.0, 80.0},
    };
    for (const Bad& c : cases) {
        Spiral sp;
        makeSpiral(sp, true, 1);
        sp.setRadiusStart(c.rs);
        sp.setRadiusEnd(c.re);
        sp.setLength(c.len);
        EXPECT_EQ(sp.Validate(), 0) << c.name;
        Pnt out = P(1.0, 2.0);
        EXPECT_EQ(sp.getPntAtDistanceOffset(out, 10.0, 0.0), 0) << c.name;
        EXPECT_EQ(out.X, 1.0) << c.name;
        double d = 0.0;
        EXPECT_EQ(sp.getDistanceOffsetAtPnt(&d, nullptr, kE0, kN0 + 10.0), 0) << c.name;
        EXPECT_EQ(sp.getIntersect(P(kE0, kN0), 90.0, out, out), 0) << c.name;
    }
}

TEST(SpiralGeometry, IntersectWithLine)
{
    Spiral sp;
    makeSpiral(sp, true, 1);
    ASSERT_EQ(sp.Validate(), 1);
    Pnt on;
    ASSERT_EQ(sp.getPntAtDistanceOffset(on, 50.0, 0.0), 1);
    // An east-west line through that point crosses the spiral there only.
    Pnt r1, r2;
    ASSERT_EQ(sp.getIntersect(P(kE0 - 100.0, on.Y), 90.0, r1, r2), 1);
    EXPECT_NEAR(r1.X, on.X, 1e-8);
    EXPECT_NEAR(r1.Y, on.Y, 1e-8);
    // A line north of the whole spiral misses it.
    EXPECT_EQ(sp.getIntersect(P(kE0, kN0 + 500.0), 90.0, r1, r2), 0);
}

TEST(CurveGeometry, InitDerivesValuesAndKeepsOneOffsetSense)
{
    const double R = 50.0;
    struct C { const char* name; int rot; double endE; double dirStart, dirEnd; };
    const C cases[] = {
        {"clockwise, north point to east point", 1, kE0 + R, 90.0, 180.0},
        {"counter-clockwise, north point to west point", 0, kE0 - R, 270.0, 180.0},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.name);
        Curve cv;
        ASSERT_EQ(cv.Init(P(kE0, kN0 + R, 5.0), P(kE0, kN0), P(c.endE, kN0, 7.0), c.rot), 1);
        EXPECT_EQ(cv.getRotCode(), c.rot == 1 ? 1 : 2);
        EXPECT_NEAR(cv.getRadius(), R, 1e-9);
        EXPECT_NEAR(cv.getLength(), R * std::numbers::pi / 2, 1e-9);
        EXPECT_NEAR(cv.getDelta(), 90.0, 1e-9);
        EXPECT_NEAR(cv.getChord(), R * std::sqrt(2.0), 1e-9);
        EXPECT_NEAR(cv.getDirStart(), c.dirStart, 1e-9);
        EXPECT_NEAR(cv.getDirEnd(), c.dirEnd, 1e-9);

        // The drawn middle lies on the circle, halfway round.
        const QList<SegmentPnt> seg = cv.getSegment();
        ASSERT_EQ(seg.size(), 3);
        EXPECT_EQ(seg[1].arc, 1);
        const double h = R * std::sqrt(0.5);
        EXPECT_NEAR(seg[1].pnt.X, c.rot == 1 ? kE0 + h : kE0 - h, 1e-8);
        EXPECT_NEAR(seg[1].pnt.Y, kN0 + h, 1e-8);

        // One unit right of travel: inside for clockwise, outside otherwise.
        Pnt p;
        ASSERT_EQ(cv.getPntAtDistanceOffset(p, cv.getLength() / 2, 1.0), 1);
        const double r = std::hypot(p.X - kE0, p.Y - kN0);
        EXPECT_NEAR(r, c.rot == 1 ? R - 1.0 : R + 1.0, 1e-8);
    }

    Curve bad;
    EXPECT_EQ(bad.Init(P(kE0, kN0), P(kE0, kN0), P(kE0 + 1.0, kN0), 1), 0) << "start on the centre";
    EXPECT_EQ(bad.getSegment().size(), 0);
    EXPECT_EQ(bad.Validate(), 0);
}

TEST(CurveGeometry, IntersectAndUpdateStart)
{
    const double R = 50.0;
    Curve cv;
    ASSERT_EQ(cv.Init(P(kE0, kN0 + R), P(kE0, kN0), P(kE0 + R, kN0), 1), 1);
    // The diagonal through the centre meets this quarter once, whichever way it runs.
    const double h = R * std::sqrt(0.5);
    for (double az : {45.0, 225.0}) {
        Pnt r1, r2;
        ASSERT_EQ(cv.getIntersect(P(kE0, kN0), az, r1, r2), 1) << az;
        EXPECT_NEAR(r1.X, kE0 + h, 1e-8);
        EXPECT_NEAR(r1.Y, kN0 + h, 1e-8);
    }
    // A chord-parallel line inside the arc meets it twice, nearer first.
    Pnt r1, r2;
    ASSERT_EQ(cv.getIntersect(P(kE0, kN0 + 40.0), 90.0, r1, r2), 1) << "x = 30 only; x = -30 is off the arc";
    EXPECT_NEAR(r1.X, kE0 + 30.0, 1e-8);

    // Moving the start and turning it to face north keeps the shape.
    const Pnt to = P(1000.0, 2000.0);
    ASSERT_EQ(cv.UpdateStart(&to, 0.0, 1), 1);
    EXPECT_NEAR(cv.getDirStart(), 0.0, 1e-9);
    EXPECT_NEAR(cv.getRadius(), R, 1e-9);
    EXPECT_NEAR(cv.getCenter()->getEasting(), 1000.0 + R, 1e-8);
    EXPECT_NEAR(cv.getCenter()->getNorthing(), 2000.0, 1e-8);
    EXPECT_NEAR(cv.getEnd()->getEasting(), 1000.0 + R, 1e-8);
    EXPECT_NEAR(cv.getEnd()->getNorthing(), 2000.0 + R, 1e-8);
}
