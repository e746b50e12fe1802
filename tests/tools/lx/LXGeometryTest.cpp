#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SegmentPnt.h"
#include "tools/SurveyGeom.h"
#include "tools/lx/Center.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/Curve.h"
#include "tools/lx/End.h"
#include "tools/lx/LXDoc.h"
#include "tools/lx/LXStream.h"
#include "tools/lx/Line.h"
#include "tools/lx/PI.h"
#include "tools/lx/Spiral.h"
#include "tools/lx/Start.h"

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

namespace {

// End of a clothoid of length L into radius R from its straight end, local
// x along the straight and y off it, from the Fresnel integrals.
bool clothoidEnd(double L, double R, double* x, double* y)
{
    const double a = std::sqrt(std::numbers::pi * R * L);
    const auto fs = fresnel({L / a});
    if (fs.empty()) {
        return false;
    }
    *x = a * fs[0].second;
    *y = a * fs[0].first;
    return true;
}

Pnt along(const Pnt& from, double azDeg, double forward, double right)
{
    const double t = azDeg * std::numbers::pi / 180.0;
    return P(from.X + forward * std::sin(t) + right * std::cos(t), from.Y + forward * std::cos(t) - right * std::sin(t));
}

// A spiral to be solved: start, start direction, rotation, radii, length.
void givens(Spiral& sp, const Pnt& start, double dir, int rot, double rs, double re, double len)
{
    sp.getStart()->setPnt(start);
    sp.setDirStart(dir);
    sp.setRot(rot == 1 ? 0 : 1);
    sp.setRadiusStart(rs);
    sp.setRadiusEnd(re);
    sp.setLength(len);
}

QByteArray snapshot(const Spiral& sp)
{
    FStream s;
    sp.toXml(s);
    return s.bytes();
}

} // namespace

// Entering and leaving spirals solved from their start, against the
// Fresnel integrals: end point, end direction, spiral angle and PI.
TEST(SpiralSolver, EnteringAndLeavingAgainstFresnelIntegrals)
{
    const double L = 90.0, R = 250.0, dir = 47.5;
    double x = 0.0, y = 0.0;
    if (!clothoidEnd(L, R, &x, &y)) {
        GTEST_SKIP() << "python3-scipy is not installed";
    }
    const double theta = L / (2.0 * R) * 180.0 / std::numbers::pi;
    const double tanLong = x - y / std::tan(L / (2.0 * R));
    const Pnt start = P(kE0 + 17.0, kN0 - 23.0, 4.0);
    for (bool entering : {true, false}) {
        for (int rot : {1, 2}) {
            SCOPED_TRACE(testing::Message() << (entering ? "entering" : "leaving") << " rot " << rot);
            const double turn = rot == 1 ? 1.0 : -1.0;
            Spiral sp;
            givens(sp, start, dir, rot, entering ? kInf : R, entering ? R : kInf, L);
            int status = 1;
            ASSERT_EQ(sp.CalcSpiral(&status), 1);
            EXPECT_EQ(status, 1);
            const double dirEnd = dir + turn * theta;
            // Entering: out from the start along its direction. Leaving: the
            // same curve run backwards from the straight end, which heads
            // back along the end direction and bends the other way.
            Pnt end, pi;
            if (entering) {
                end = along(start, dir, x, turn * y);
                pi = along(start, dir, tanLong, 0.0);
            } else {
                const Pnt fromEnd = along(P(0.0, 0.0), dirEnd + 180.0, x, -turn * y);
                end = P(start.X - fromEnd.X, start.Y - fromEnd.Y);
                pi = along(end, dirEnd + 180.0, tanLong, 0.0);
            }
            EXPECT_NEAR(sp.getEnd()->getEasting(), end.X, 1e-8);
            EXPECT_NEAR(sp.getEnd()->getNorthing(), end.Y, 1e-8);
            EXPECT_NEAR(sp.getPI()->getEasting(), pi.X, 1e-8);
            EXPECT_NEAR(sp.getPI()->getNorthing(), pi.Y, 1e-8);
            EXPECT_NEAR(difazm(sp.getDirEnd(), dirEnd), 0.0, 1e-9);
            EXPECT_NEAR(sp.getTheta(), theta, 1e-9);
            EXPECT_NEAR(sp.getTotalX(), x, 1e-8);
            EXPECT_NEAR(sp.getTotalY(), y, 1e-8);
            EXPECT_NEAR(sp.getTanShort(), y / std::sin(L / (2.0 * R)), 1e-8);
            EXPECT_NEAR(sp.getConstant(), std::sqrt(R * L), 1e-9);
            EXPECT_NEAR(sp.getChord(), std::hypot(x, y), 1e-8);
            // The element geometry, which places the spiral from its
            // straight end and PI, agrees at both ends.
            Pnt at0, atL;
            ASSERT_EQ(sp.getPntAtDistanceOffset(at0, 0.0, 0.0), 1);
            ASSERT_EQ(sp.getPntAtDistanceOffset(atL, L, 0.0), 1);
            EXPECT_NEAR(at0.X, start.X, 1e-8);
            EXPECT_NEAR(at0.Y, start.Y, 1e-8);
            EXPECT_NEAR(atL.X, end.X, 1e-8);
            EXPECT_NEAR(atL.Y, end.Y, 1e-8);
            EXPECT_NEAR(difazm(sp.tangentAt(0.0), dir), 0.0, 1e-9);
        }
    }
}

// An entering spiral, a curve and a leaving spiral chained end to start
// as the spiral-curve-spiral editor does it: UpdateStart then the solver.
TEST(SpiralSolver, SpiralCurveSpiralChain)
{
    const double R = 300.0, Ls1 = 60.0, Lc = 110.0, Ls2 = 80.0, dir = 10.0;
    double x2 = 0.0, y2 = 0.0;
    if (!clothoidEnd(Ls2, R, &x2, &y2)) {
        GTEST_SKIP() << "python3-scipy is not installed";
    }
    for (int rot : {1, 2}) {
        SCOPED_TRACE(rot);
        const double turn = rot == 1 ? 1.0 : -1.0;
        Spiral in, out;
        Curve curve;
        givens(in, P(kE0, kN0), dir, rot, kInf, R, Ls1);
        curve.setRot(rot == 1 ? 0 : 1);
        curve.setRadius(R);
        curve.setLength(Lc);
        curve.givenMask = 2105;
        out.setRot(rot == 1 ? 0 : 1);
        out.setRadiusStartInfinite(false);
        out.setRadiusStart(R);
        out.setRadiusEndInfinite(true);
        out.setLength(Ls2);
        int status = 1;
        ASSERT_EQ(in.CalcSpiral(&status), 1);
        const Pnt inEnd = in.getEnd()->getPnt();
        EXPECT_EQ(curve.UpdateStart(&inEnd, in.getDirEnd(), 1), 1);
        ASSERT_EQ(curve.CalcCurv(), 1);
        const Pnt curveEnd = curve.getEnd()->getPnt();
        EXPECT_EQ(out.UpdateStart(&curveEnd, curve.getDirEnd(), 1), 1);
        ASSERT_EQ(out.CalcSpiral(&status), 1);
        EXPECT_EQ(status, 1);

        EXPECT_EQ(curve.getStart()->getEasting(), inEnd.X);
        EXPECT_EQ(out.getStart()->getNorthing(), curveEnd.Y);
        const double rad = 180.0 / std::numbers::pi;
        EXPECT_NEAR(difazm(out.getDirEnd(), dir + turn * rad * (Ls1 / (2 * R) + Lc / R + Ls2 / (2 * R))), 0.0, 1e-9);
        // The leaving spiral run back from its straight end reaches the
        // curve's end.
        const Pnt back = along(out.getEnd()->getPnt(), out.getDirEnd() + 180.0, x2, -turn * y2);
        EXPECT_NEAR(back.X, curveEnd.X, 1e-8);
        EXPECT_NEAR(back.Y, curveEnd.Y, 1e-8);
        // The curve's centre lies R square off the entering spiral's end.
        EXPECT_NEAR(dist(curve.getCenter()->getPnt(), inEnd), R, 1e-8);
    }
}

// Values not entered yet change the status word; wrong ones leave it at 1.
// Either way nothing is solved.
TEST(SpiralSolver, StatusWordAndBadInput)
{
    struct Case
    {
        const char* name;
        void (*spoil)(Spiral&);
        int status;
    };
    const Case cases[] = {
        {"finite radius 0", [](Spiral& s) { s.setRadiusEnd(0.0); }, SpiralLacksRadius},
        {"finite radius never set", [](Spiral& s) { s.resetValue_RadiusEnd(); }, SpiralLacksRadius},
        {"length 0", [](Spiral& s) { s.setLength(0.0); }, SpiralLacksLength},
        {"radius and length 0",
         [](Spiral& s) {
             s.setRadiusEnd(0.0);
             s.setLength(0.0);
         },
         SpiralLacksRadius | SpiralLacksLength},
        {"no rotation", [](Spiral& s) { s.resetValue_Rot(); }, SpiralLacksRotation},
        {"both radii infinite", [](Spiral& s) { s.setRadiusEndInfinite(true); }, 1},
        {"neither radius infinite", [](Spiral& s) { s.setRadiusStartInfinite(false); }, 1},
        {"length below 0", [](Spiral& s) { s.setLength(-10.0); }, 1},
        {"radius of no value", [](Spiral& s) { s.setRadiusEnd(NOVALUE); }, 1},
        {"a quarter turn or more", [](Spiral& s) { s.setLength(2.0 * 200.0 * std::numbers::pi / 2.0); }, 1},
        {"no start direction", [](Spiral& s) { s.resetValue_DirStart(); }, 1},
        {"no start", [](Spiral& s) { s.getStart()->resetValue_Easting(); }, 1},
        {"another given mask", [](Spiral& s) { s.givenMask = 1; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spiral sp;
        givens(sp, P(kE0, kN0), 0.0, 1, kInf, 200.0, 80.0);
        sp.getEnd()->setPnt(P(1.0, 2.0));
        Spiral valid;
        valid.assignFrom(sp);
        int status = 1;
        ASSERT_EQ(valid.CalcSpiral(&status), 1) << "before spoiling";
        c.spoil(sp);
        const QByteArray before = snapshot(sp);
        EXPECT_EQ(sp.CalcSpiral(&status), 0);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(snapshot(sp), before);
        EXPECT_EQ(sp.CalcSpiral(nullptr), 0) << "no status word";
    }
}

TEST(SpiralSolver, InfiniteRadiusSwitches)
{
    Spiral sp;
    sp.setRadiusStart(120.0);
    sp.setRadiusStartInfinite(false);
    EXPECT_EQ(sp.getRadiusStart(), 120.0) << "a finite radius stays";
    sp.setRadiusStartInfinite(true);
    EXPECT_TRUE(sp.radiusStartIsInfinite());
    sp.setRadiusStartInfinite(false);
    EXPECT_FALSE(sp.radiusStartIsInfinite());
    EXPECT_EQ(sp.getRadiusStart(), 0.0);
    sp.setRadiusEndInfinite(true);
    EXPECT_TRUE(sp.radiusEndIsInfinite());
    // Written as LandXML's INF.
    FStream s;
    sp.toXml(s);
    EXPECT_TRUE(s.bytes().contains("radiusEnd=\"INF\"")) << s.bytes().constData();
}

namespace {

// A document that knows one point by name.
class OnePointDoc : public LXDoc
{
public:
    OnePointDoc()
    {
        m_point.setName(QStringLiteral("P7"));
        m_point.setPnt(P(kE0 + 30.0, kN0 + 40.0, 9.5));
    }
    CgPoint* FindPoint(const QString& name) const override
    {
        return name == QLatin1String("P7") ? const_cast<CgPoint*>(&m_point) : nullptr;
    }

private:
    CgPoint m_point;
};

} // namespace

TEST(LineGeometry, UpdateLengthAndDirFromEndsAndReferences)
{
    OnePointDoc doc;
    Line line(&doc);
    line.getStart()->setPnt(P(kE0, kN0, 1.0));
    line.getEnd()->setPnt(P(kE0 - 5.0, kN0 - 12.0));
    ASSERT_EQ(line.UpdateLengthAndDir(), 1);
    EXPECT_NEAR(line.getLength(), 13.0, 1e-9);
    EXPECT_NEAR(line.getDir(), 180.0 + std::atan2(5.0, 12.0) * 180.0 / std::numbers::pi, 1e-9);
    EXPECT_EQ(line.getStart()->getElevation(), 1.0);

    // An end that names a point of the document takes its place.
    line.getEnd()->setPntRef(QStringLiteral("P7"));
    ASSERT_EQ(line.UpdateLengthAndDir(), 1);
    EXPECT_NEAR(line.getLength(), 50.0, 1e-9);
    EXPECT_NEAR(line.getDir(), std::atan2(3.0, 4.0) * 180.0 / std::numbers::pi, 1e-9);
    EXPECT_EQ(line.getEnd()->getEasting(), kE0 + 30.0);
    EXPECT_EQ(line.getEnd()->getElevation(), 9.5);

    // A name the document does not know leaves the end's own coordinates.
    line.getEnd()->setPntRef(QStringLiteral("P8"));
    line.getEnd()->setPnt(P(kE0, kN0 + 2.0));
    ASSERT_EQ(line.UpdateLengthAndDir(), 1);
    EXPECT_NEAR(line.getLength(), 2.0, 1e-9);
    EXPECT_NEAR(line.getDir(), 0.0, 1e-9);

    // Coincident or missing ends change nothing.
    line.getEnd()->setPnt(P(kE0, kN0));
    EXPECT_EQ(line.UpdateLengthAndDir(), 0);
    line.getEnd()->resetValue_Easting();
    EXPECT_EQ(line.UpdateLengthAndDir(), 0);
    EXPECT_NEAR(line.getLength(), 2.0, 1e-9);
    EXPECT_NEAR(line.getDir(), 0.0, 1e-9);
}

// A new spiral and a new curve wait for their values: nothing solves until
// the radius and the length are in, then each solves from its set-up.
TEST(ElementInit, NewSpiralAndCurveSolveOnceTheirValuesAreIn)
{
    Spiral sp;
    sp.getStart()->setPnt(P(kE0, kN0));
    sp.setDirStart(0.0);
    sp.givenMask = 0;
    sp.Init();
    EXPECT_EQ(sp.givenMask, Spiral::kPlacedMask);
    EXPECT_EQ(sp.givenMask, 369u);
    EXPECT_EQ(sp.getRotCode(), 1);
    EXPECT_TRUE(sp.radiusStartIsInfinite());
    EXPECT_FALSE(sp.radiusEndIsInfinite());
    int status = 1;
    EXPECT_EQ(sp.CalcSpiral(&status), 0);
    EXPECT_EQ(status, SpiralLacksRadius | SpiralLacksLength);
    sp.setRadiusEnd(200.0);
    sp.setLength(40.0);
    status = 1;
    ASSERT_EQ(sp.CalcSpiral(&status), 1);
    EXPECT_NEAR(sp.getDirEnd(), 40.0 / 400.0 * 180.0 / std::numbers::pi, 1e-9);

    Curve c;
    c.Init();
    EXPECT_EQ(c.givenMask, 2105u);
    EXPECT_EQ(c.getRotCode(), 1);
    EXPECT_TRUE(c.getStart()->hasPosition());
    EXPECT_EQ(c.getStaStart(), 0.0);
    EXPECT_EQ(c.CalcCurv(), 0); // radius and length 0
    c.setRadius(100.0);
    c.setLength(50.0);
    ASSERT_EQ(c.CalcCurv(), 1);
    EXPECT_NEAR(c.getDelta(), 0.5 * 180.0 / std::numbers::pi, 1e-9);
    // A curve already placed keeps its start.
    Curve placed;
    placed.getStart()->setPnt(P(kE0, kN0));
    placed.setDirStart(45.0);
    placed.setStaStart(1200.0);
    placed.Init();
    EXPECT_EQ(placed.getStart()->getEasting(), kE0);
    EXPECT_EQ(placed.getDirStart(), 45.0);
    EXPECT_EQ(placed.getStaStart(), 1200.0);
}
