/*
 * Feeds CResection simulated shots from a known station and checks the station, residuals,
 * precisions and messages it returns. The function observe computes a reading from a Truth and a
 * Target, and build adds such readings for points kept by the ResectionApp; a test then calls
 * Solve before it reads results. Exact readings must reproduce the station, poor geometry must
 * fail with a defined message, and noisy readings are compared with a separate least squares
 * adjustment run in Python.
 */
#include <gtest/gtest.h>

#include <QMap>
#include <QProcess>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/resources/ResourceModule.h"
#include "setup/resection/Resection.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"

namespace {

constexpr double kRad = M_PI / 180.0;

// Application object for the tests: it lends out its own unit utility and resource module, and its
// map keeps the known points alive while observations are made to them.
class ResectionApp : public CQVBaseApp
{
public:
    ResectionApp() : module(CResourceModule::Load(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources")))
    {
        utility.SetUnitLen(UL_Metre, 0);
        utility.SetUnitAng(UA_DecDeg, 0);
    }
    // The utility is a member and is destroyed before the base class, so the base pointer is
    // cleared first and never dangles during the base destructor.
    ~ResectionApp() override { m_pUtility = nullptr; }
    void CreateUtility() override { m_pUtility = &utility; }
    const CResourceModule* GetResourceModule() override { return module.get(); }

    // The map owns the point and the caller gets a plain pointer. Adding a name again replaces the
    // entry and drops the map's hold on the earlier point, so pointers handed out for it must no
    // longer be in use.
    CgPoint* add(const QString& name, double e, double n, double z = NOVALUE)
    {
        auto p = std::make_shared<CgPoint>();
        p->setName(name);
        p->setEasting(e);
        p->setNorthing(n);
        if (z != NOVALUE)
            p->setElevation(z);
        points.insert(name, p);
        return p.get();
    }

    std::unique_ptr<CResourceModule> module;
    CSurveyUtility utility;
    QMap<QString, std::shared_ptr<CgPoint>> points;
};

// The true station and circle: the reading of a direction is its azimuth
// less the orientation.
struct Truth
{
    double e = 1000.0, n = 2000.0, z = 50.0;
    double orientation = 37.1234;
    double hi = 1.5, th = 1.8;
};

struct Target
{
    const char* name;
    double e, n, z;
};

// Known points around the station, at different distances and heights.
const Target kTargets[] = {
    {"P1", 1080.0, 2110.0, 55.2}, {"P2", 1150.0, 1960.0, 48.1}, {"P3", 940.0, 1890.0, 51.7},
    {"P4", 870.0, 2060.0, 46.3},  {"P5", 1010.0, 2240.0, 60.0}, {"P6", 1200.0, 2150.0, 52.5},
};

// The exact observation of a point from the true station, in face 1 or 2,
// with or without its distance; noise in arc-seconds and metres.
Shot observe(const Truth& t, const Target& p, bool withDistance, bool face2 = false, double noiseSec = 0.0,
             double noiseM = 0.0)
{
    const double dE = p.e - t.e, dN = p.n - t.n;
    // The noise goes on the horizontal distance before the zenith and slope distance are formed,
    // so both of them follow it.
    const double hd = std::hypot(dE, dN) + noiseM;
    // Height of the target above the instrument axis, not above the ground: for P1 it is 55.2 +
    // 1.8 - 50 - 1.5 = 5.5.
    const double v = p.z + t.th - t.z - t.hi;
    // For P1 the azimuth is about 36.027, less 37.1234 gives -1.096, and normang brings the
    // reading to about 358.904.
    double ha = normang(std::atan2(dE, dN) / kRad - t.orientation + noiseSec / 3600.0);
    double za = std::atan2(hd, v) / kRad;
    if (face2) {
        // In face 2 the circle reads half a turn away and the zenith counts on past 180, so a
        // zenith of 88 becomes 272. A zenith above 180 is thus what tells the faces apart.
        ha = normang(ha + 180.0);
        za = 360.0 - za;
    }
    // An angle-only shot still carries its zenith and target height; only the distance is NOVALUE.
    return Shot(ha, za, withDistance ? std::hypot(hd, v) : NOVALUE, t.th);
}

// One observation of a table: target index, distance, face 2.
struct ObsSpec
{
    int target;
    bool dist;
    bool face2 = false;
};

class Resection : public ::testing::Test
{
protected:
    // Adds to whatever r already holds, so a second call extends the same resection. The
    // instrument height must be the one used by observe, or the elevation comes out shifted.
    void build(CResection& r, const std::vector<ObsSpec>& obs, const Truth& t = Truth())
    {
        for (const ObsSpec& o : obs) {
            const Target& p = kTargets[o.target];
            // A target seen twice must reuse its point: adding it again would replace the one the
            // first observation was given.
            CgPoint* cg = app.points.contains(p.name) ? app.points.value(p.name).get() : app.add(p.name, p.e, p.n, p.z);
            r.AddObservation(cg, observe(t, p, o.dist, o.face2));
        }
        r.SetInstrumentHeight(t.hi);
    }
    ResectionApp app;
};

} // namespace

TEST_F(Resection, ExactObservationsGiveTheStationBack)
{
    struct Case
    {
        const char* name;
        std::vector<ObsSpec> obs;
    };
    // With distances two points are enough, while angles alone need four.
    const Case cases[] = {
        {"two points with distances", {{0, true}, {1, true}}},
        {"three points with distances", {{0, true}, {1, true}, {2, true}}},
        {"four angle-only points", {{0, false}, {1, false}, {2, false}, {3, false}}},
        {"three points, one distance", {{0, false}, {1, true}, {2, false}}},
        {"six points mixed", {{0, true}, {1, false}, {2, true}, {3, false}, {4, true}, {5, false}}},
        {"face 2 among them", {{0, true, true}, {1, true}, {2, false, true}, {3, true}}},
        {"face 2 reference, angles only", {{0, false, true}, {1, false}, {2, false, true}, {3, false}}},
        {"the same point twice", {{0, true}, {1, true}, {0, true, true}, {2, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CResection r;
        build(r, c.obs);
        ASSERT_EQ(r.Solve(), 1) << r.GetMessage().toStdString();
        EXPECT_EQ(r.GetResult(), 1);
        Pnt s;
        r.GetStation(s);
        EXPECT_NEAR(s.GetX(), 1000.0, 1e-6);
        EXPECT_NEAR(s.GetY(), 2000.0, 1e-6);
        // Elevation comes from observations with a distance, so an angles-only case must report
        // NOVALUE rather than a number.
        const bool anyDistance = std::any_of(c.obs.begin(), c.obs.end(), [](const ObsSpec& o) { return o.dist; });
        if (anyDistance)
            EXPECT_NEAR(s.GetZ(), 50.0, 1e-6);
        else
            EXPECT_EQ(s.GetZ(), NOVALUE);
        // Precision is scaled by the residuals, so exact readings drive it towards zero.
        EXPECT_LT(r.GetPrecisionEasting(), 1e-5);
        EXPECT_LT(r.GetPrecisionNorthing(), 1e-5);
        int i = 0;
        // The walk follows the order of adding, which lets i index c.obs. Its position is kept
        // inside r, as GetNext takes no argument.
        for (ResectionObs* o = r.GetFirst(); o; o = r.GetNext(), ++i) {
            // Angles are counted from the first used observation, which therefore has no angle
            // residual of its own.
            if (i == 0)
                EXPECT_EQ(o->AngleResidual, NOVALUE);
            else
                EXPECT_NEAR(o->AngleResidual, 0.0, 1e-7);
            if (c.obs[size_t(i)].dist) {
                EXPECT_NEAR(o->DistanceResidual, 0.0, 1e-6);
                EXPECT_NEAR(o->HeightResidual, 0.0, 1e-6);
            } else {
                EXPECT_EQ(o->DistanceResidual, NOVALUE);
                EXPECT_EQ(o->HeightResidual, NOVALUE);
            }
        }
        EXPECT_EQ(i, int(c.obs.size()));
        // The text takes the northing precision first and the easting second.
        EXPECT_EQ(r.GetMessage(),
                  CLoadStr(15058).arg(app.utility.FormatLength(r.GetPrecisionNorthing(), 0, UL_Job, UL_Job, -1),
                                      app.utility.FormatLength(r.GetPrecisionEasting(), 0, UL_Job, UL_Job, -1)));
    }
}

TEST_F(Resection, TooFewOrDegenerateObservationsFail)
{
    struct Case
    {
        const char* name;
        std::vector<ObsSpec> obs;
        int message; // 0: the message before the solve stays
    };
    const Case cases[] = {
        {"no observation", {}, 15055},
        {"one distance", {{0, true}}, 15055},
        {"three angle-only points", {{0, false}, {1, false}, {2, false}}, 15055},
        {"one point with distance, one without", {{0, true}, {1, false}}, 15055},
        // Two distances of one point: no second point for a distance start,
        // and only two names for a direction start.
        {"two distances of one point", {{0, true}, {0, true, true}, {1, false}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CResection r;
        build(r, c.obs);
        EXPECT_EQ(r.Solve(), 0);
        EXPECT_EQ(r.GetResult(), 0);
        EXPECT_EQ(r.GetMessage(), c.message ? CLoadStr(c.message) : QString());
        // After a failed solve the station reads 0, 0 and not NOVALUE.
        Pnt s;
        r.GetStation(s);
        EXPECT_EQ(s.GetX(), 0.0);
        EXPECT_EQ(s.GetY(), 0.0);
    }
    // The message of an earlier solve stays when no start is found.
    CResection r;
    build(r, {{0, true}, {1, false}});
    ASSERT_EQ(r.Solve(), 0);
    ASSERT_EQ(r.GetMessage(), CLoadStr(15055));
    // This joins the two observations already in r, giving two distances to P1 and one direction
    // to P2. That is the shape of the last table row, which sets no message, so the earlier text
    // must survive.
    build(r, {{0, true, true}});
    EXPECT_EQ(r.Solve(), 0);
    EXPECT_EQ(r.GetMessage(), CLoadStr(15055));
}

TEST_F(Resection, DegenerateDirectionStartFailsWithAMessage)
{
    // The second point lies on the reference ray, so the start's circle
    // through it has no slope (tan 0); an exact line of the three start
    // points makes both circles one (G1 = G2).
    struct Case
    {
        const char* name;
        std::vector<Target> pts;
    };
    // Seen from the station at 1000, 2000, A is offset by 100, 100 and the point behind it by 200,
    // 200 or 300, 300: both at azimuth 45, with an angle of 0 between them. Four points are given
    // so that the count is sufficient and the failure comes from the geometry, with message 15070
    // instead of 15055.
    const Case cases[] = {
        {"second point behind the reference", {{"A", 1100, 2100, 50}, {"B", 1200, 2200, 50}, {"C", 900, 2100, 50}, {"D", 1000, 1800, 50}}},
        {"third point behind the reference", {{"A", 1100, 2100, 50}, {"B", 900, 2100, 50}, {"C", 1300, 2300, 50}, {"D", 1000, 1800, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CResection r;
        Truth t;
        for (const Target& p : c.pts)
            r.AddObservation(app.add(p.name, p.e, p.n, p.z), observe(t, p, false));
        EXPECT_EQ(r.Solve(), 0);
        EXPECT_EQ(r.GetMessage(), CLoadStr(15070));
        Pnt s;
        r.GetStation(s);
        // Even a failed start must not leave infinity or NaN in the station.
        EXPECT_TRUE(std::isfinite(s.GetX()) && std::isfinite(s.GetY()));
    }
}

TEST_F(Resection, ReferenceFollowsTheUseFlagsAndHeightMovesOnlyTheElevation)
{
    CResection r;
    build(r, {{0, true}, {1, true}, {2, true}, {3, false}});
    ASSERT_EQ(r.Solve(), 1);
    // These pointers are used across several solves below, so Solve has to update the observations
    // in place.
    ResectionObs* first = r.GetFirst();
    ResectionObs* second = r.GetNext();
    // Dropping the first observation from the position hands the reference role to the second,
    // which then loses its angle residual.
    first->UseForPosition = 0;
    ASSERT_EQ(r.Solve(), 1);
    EXPECT_EQ(second->AngleResidual, NOVALUE);
    EXPECT_NEAR(first->AngleResidual, 0.0, 1e-7); // residuals of unused observations too

    Pnt before;
    r.GetStation(before);
    const double hzRes = first->HeightResidual;
    // The known points fix the elevation of the instrument axis, so a higher instrument means
    // lower ground: 50.00 becomes 49.75, with easting and northing unchanged.
    r.SetInstrumentHeight(r.GetInstrumentHeight() + 0.25);
    ASSERT_EQ(r.Solve(), 1);
    Pnt after;
    r.GetStation(after);
    EXPECT_DOUBLE_EQ(after.GetX(), before.GetX());
    EXPECT_DOUBLE_EQ(after.GetY(), before.GetY());
    EXPECT_NEAR(after.GetZ(), before.GetZ() - 0.25, 1e-9);
    // All used heights agree, so their residuals stay; an unused one moves.
    first->UseForHeight = 0;
    ASSERT_EQ(r.Solve(), 1);
    EXPECT_NEAR(first->HeightResidual, hzRes, 1e-9);
    EXPECT_NEAR(second->HeightResidual, 0.0, 1e-9);

    // No observation for height: no elevation, no height residuals.
    for (ResectionObs* o = r.GetFirst(); o; o = r.GetNext())
        o->UseForHeight = 0;
    // Height is optional: the position still solves without it.
    ASSERT_EQ(r.Solve(), 1);
    r.GetStation(after);
    EXPECT_EQ(after.GetZ(), NOVALUE);
    EXPECT_EQ(second->HeightResidual, NOVALUE);
}

TEST_F(Resection, UsedPointWalkGivesEachPointOnce)
{
    CResection r;
    // Order of adding is P1, P2, P1, P3, P2; the repeats must not show up in the walk.
    build(r, {{0, true}, {1, true}, {0, true, true}, {2, false}, {1, false}});
    auto walk = [&r] {
        QStringList names;
        for (ResectionObs* o = r.GetFirstUsedPoint(); o; o = r.GetNextUsedPoint())
            names << o->Name;
        return names.join(',');
    };
    EXPECT_EQ(walk(), "P1,P2,P3");
    ResectionObs* o = r.GetFirst();
    o->UseForPosition = 0;
    o->UseForHeight = 0;
    EXPECT_EQ(walk(), "P2,P1,P3"); // P1 now comes at its second observation
    // Clearing the use flags does not move the backsight to another observation.
    EXPECT_EQ(r.GetBacksight(), o); // the first observation added
    r.ClearBacksight();
    EXPECT_EQ(r.GetBacksight(), nullptr);
    // ClearBacksight forgets only the role; the five observations remain.
    EXPECT_EQ(r.GetCount(), 5);
    r.RemoveAll();
    EXPECT_EQ(r.GetCount(), 0);
    EXPECT_EQ(r.GetFirst(), nullptr);
    EXPECT_EQ(walk(), "");
}

TEST(ResectionHelpers, AngleDifferenceWrapsIntoHalfTurns)
{
    struct Case
    {
        // The result is a minus b, wrapped into the range above -180 up to and including 180: 350
        // - 10 = 340 becomes -20, and a half turn is +180 whichever way it is taken.
        double a, b, want;
    };
    const Case cases[] = {
        {10, 20, -10}, {20, 10, 10}, {350, 10, -20}, {10, 350, 20}, {0.00005, 359.99995, 0.0001},
        {359.99995, 0.00005, -0.0001}, {180, 0, 180}, {0, 180, 180}, {-90, 90, 180}, {725, 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CResection::AngleDifference(c.a, c.b), c.want, 1e-9) << c.a << " " << c.b;
    EXPECT_DOUBLE_EQ(CResection::NormalizeAngle(-30), 330);
    // A full turn folds to 0, so the range is 0 up to but not including 360.
    EXPECT_DOUBLE_EQ(CResection::NormalizeAngle(360), 0);
    EXPECT_DOUBLE_EQ(CResection::ReverseDirection(200), 20);
    EXPECT_DOUBLE_EQ(CResection::ReverseDirection(20), 200);
}

// Weighted least squares of the same observations, solved on its own by
// Gauss-Newton with a numerical Jacobian: rows "E N hd|nan reading zenith".
static const char* kPeer = R"(
import sys, numpy as np
lines = sys.stdin.read().split("\n")
sd, sa = [float(v) for v in lines[0].split()]
obs = [[float(v) for v in l.split()] for l in lines[1:] if l.strip()]
red = [((h + 180.0) % 360.0) if z > 180.0 else h for (_, _, _, h, z) in obs]
def wrap(a):
    a = (a + 180.0) % 360.0 - 180.0
    return 180.0 if a == -180.0 else a
def f(x):
    out = []
    for (e, n, hd, h, z) in obs:
        if not np.isnan(hd):
            out.append(hd - np.hypot(e - x[0], n - x[1]))
    a0 = np.degrees(np.arctan2(obs[0][0] - x[0], obs[0][1] - x[1]))
    for i in range(1, len(obs)):
        e, n = obs[i][0], obs[i][1]
        a = np.degrees(np.arctan2(e - x[0], n - x[1]))
        out.append(np.radians(wrap((red[i] - red[0]) - (a - a0))))
    return np.array(out)
nd = sum(1 for o in obs if not np.isnan(o[2]))
w = np.array([1 / sd**2] * nd + [1 / sa**2] * (len(obs) - 1))
x = np.array([sum(o[0] for o in obs) / len(obs) + 3.0, sum(o[1] for o in obs) / len(obs) - 2.0])
for it in range(100):
    J = np.empty((len(w), 2))
    for k in range(2):
        d = np.zeros(2); d[k] = 1e-4
        J[:, k] = (f(x + d) - f(x - d)) / 2e-4
    N = J.T @ (w[:, None] * J)
    dx = np.linalg.solve(N, -(J.T @ (w * f(x))))
    x = x + dx
    if np.max(np.abs(dx)) < 1e-10:
        break
v = f(x)
s02 = (v @ (w * v)) / (len(w) - 2)
Q = np.linalg.inv(N)
print("%.10f %.10f %.12f %.12f" % (x[0], x[1], 2.45 * np.sqrt(Q[0, 0] * s02), 2.45 * np.sqrt(Q[1, 1] * s02)))
)";

TEST_F(Resection, PerturbedObservationsAgreeWithAnIndependentAdjustment)
{
    // Noise in arc-seconds and millimetres, one entry per observation.
    struct Case
    {
        const char* name;
        std::vector<ObsSpec> obs;
        // Both lists run parallel to obs. The scaling divides by rows minus two unknowns, so a
        // case needs more than two rows: four points with distances give 4 + 3 - 2 = 5.
        std::vector<double> sec, mm;
    };
    const Case cases[] = {
        {"four with distances", {{0, true}, {1, true}, {2, true}, {3, true}}, {0, 4, -6, 3}, {2, -3, 1, 4}},
        {"angles only", {{0, false}, {1, false}, {2, false}, {3, false}, {4, false}}, {3, -5, 8, -2, 6}, {0, 0, 0, 0, 0}},
        {"mixed with face 2", {{0, true, true}, {1, false}, {2, true}, {3, false, true}, {4, true}, {5, false}},
         {-4, 7, 2, -9, 5, 1}, {-2, 0, 3, 0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CResection r;
        Truth t;
        // First line for the script: the standard deviations of a distance in metres and of an
        // angle in radians, the latter equal to one arc-minute. They must match the solver's
        // weights, or mixed cases would disagree.
        QString input = "0.03 0.00029088820866572\n";
        for (size_t i = 0; i < c.obs.size(); ++i) {
            const Target& p = kTargets[c.obs[i].target];
            const Shot s = observe(t, p, c.obs[i].dist, c.obs[i].face2, c.sec[i], c.mm[i] / 1000.0);
            // Later cases replace points of the same name; the resection of the earlier case is
            // gone by then.
            r.AddObservation(app.add(p.name, p.e, p.n, p.z), s);
            // Seventeen digits carry a double over unchanged. The distance is sent as horizontal,
            // since the script compares it with a plan length, and face 2 readings go raw because
            // the script reduces them itself.
            input += QString::asprintf("%.17g %.17g %s %.17g %.17g\n", p.e, p.n,
                                       s.HasDistance() ? qPrintable(QString::number(hdist(s), 'g', 17)) : "nan",
                                       s.GetHA(), s.GetZA());
        }
        // No instrument height is set in this test, so only plan results are compared.
        ASSERT_EQ(r.Solve(), 1) << r.GetMessage().toStdString();

        QProcess py;
        py.start("/usr/bin/python3", {"-c", kPeer});
        ASSERT_TRUE(py.waitForStarted(10000));
        py.write(input.toUtf8());
        // The script reads its input to the end, so without closing the channel it would wait
        // until the timeout.
        py.closeWriteChannel();
        ASSERT_TRUE(py.waitForFinished(50000));
        ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
        const QStringList v = QString::fromUtf8(py.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
        // Easting, northing, then the easting precision before the northing one.
        ASSERT_EQ(v.size(), 4);
        Pnt s;
        r.GetStation(s);
        EXPECT_NEAR(s.GetX(), v[0].toDouble(), 1e-6);
        EXPECT_NEAR(s.GetY(), v[1].toDouble(), 1e-6);
        EXPECT_NEAR(r.GetPrecisionEasting(), v[2].toDouble(), 1e-6);
        EXPECT_NEAR(r.GetPrecisionNorthing(), v[3].toDouble(), 1e-6);
        // Without this a pair of zero precisions would also pass the comparisons above.
        EXPECT_GT(r.GetPrecisionEasting(), 1e-5); // the noise shows
    }
}

TEST_F(Resection, TargetBesideTheReferenceDirectionKeepsTheSpreadSmall)
{
    // P2 lies 0.00005 degrees clockwise of the reference direction; its
    // reading, with 0.36" of noise, falls just anticlockwise of it, so the
    // observed and computed angles sit on both sides of the cut.
    Truth t;
    const Target ref{"R", 1100.0, 2100.0, 52.0};
    const double az = std::atan2(100.0, 100.0) + 0.00005 * kRad;
    const Target near{"Q", 1000.0 + 250.0 * std::sin(az), 2000.0 + 250.0 * std::cos(az), 49.0};
    const Target others[] = {{"S", 900.0, 2050.0, 47.0}, {"T", 1020.0, 1850.0, 53.0}};
    CResection r;
    r.AddObservation(app.add(ref.name, ref.e, ref.n, ref.z), observe(t, ref, true));
    // -0.36 arc-seconds is -0.0001 degrees, so the observed angle is about -0.00005 against a
    // computed +0.00005. Subtracted without wrapping, these could differ by nearly 360 and ruin
    // the adjustment.
    r.AddObservation(app.add(near.name, near.e, near.n, near.z), observe(t, near, true, false, -0.36));
    for (const Target& p : others)
        r.AddObservation(app.add(p.name, p.e, p.n, p.z), observe(t, p, true));
    r.SetInstrumentHeight(t.hi);
    ASSERT_EQ(r.Solve(), 1) << r.GetMessage().toStdString();
    Pnt s;
    r.GetStation(s);
    // The limit is wider than for exact readings, as 0.36 arc-seconds at 250 m shifts the line by
    // about 0.4 mm.
    EXPECT_NEAR(s.GetX(), 1000.0, 1e-3);
    EXPECT_NEAR(s.GetY(), 2000.0, 1e-3);
    EXPECT_LT(r.GetPrecisionEasting(), 1e-3);
    EXPECT_LT(r.GetPrecisionNorthing(), 1e-3);
    ResectionObs* o = r.GetFirst();
    // GetFirst has to start the walk; the target beside the reference is the second observation.
    o = r.GetNext();
    EXPECT_LT(std::fabs(o->AngleResidual), 1e-3);
}
