/*
 * Checks how a station setup turns two named points and a backsight reading into an azimuth, a
 * circle correction, distance and height errors, and a reciprocal shot. The tests put points into
 * an in-memory application, and COrientate picks them up by name, so a point has to be added
 * before it is chosen. StationSetup holds such an orientation and derives its check values from it
 * in ComputeBacksightChecks. Results that cannot be computed are expected as NOVALUE, not as zero.
 */
#include <gtest/gtest.h>

#include <QMap>
#include <cmath>
#include <memory>

#include "setup/orientation/StationSetup.h"
#include "support/TestSupport.h"
#include "tools/DuzStat.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/COrientate.h"
#include "ui/units/CSurveyUtility.h"
#include "ui/units/PointFinder.h"

namespace {

constexpr double kRad = M_PI / 180.0;

// An application with a point store of a few job points, its own unit
// service and a chosen instrument kind.
class OrientApp : public CQVBaseApp, public IPointFinder
{
public:
    OrientApp() { utility.SetPointFinder(this); }
    // The utility is a member and is destroyed before the base class destructor runs, so the base
    // must not be left with its address.
    ~OrientApp() override { m_pUtility = nullptr; }
    void CreateUtility() override { m_pUtility = &utility; }
    int GetInstrumentType() override { return instrumentType; }
    // An unknown name yields an empty shared pointer and so null. For a known one the raw pointer
    // stays good after the temporary is gone, because the map keeps its own share.
    CgPoint* FindPoint(const QString& name) override { return points.value(name).get(); }

    // Leaves the elevation untouched for NOVALUE, which is how a test gets a point without height.
    // Adding a name again replaces the old point and drops the map's share in it.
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

    CSurveyUtility utility;
    int instrumentType = 2;
    QMap<QString, std::shared_ptr<CgPoint>> points;
};

class Orientation : public ::testing::Test
{
protected:
    OrientApp app;
};

} // namespace

// The correction is azimuth minus circle reading, plus 180 when the zenith is above 180, brought
// into 0 to 360. For "past 360 wraps" that is 359 - 174 + 180 = 365, hence 5.
TEST_F(Orientation, CorrectionTurnsFace2AndWraps)
{
    struct Case { const char* name; double azimuth, circle, zenith, want; };
    const Case cases[] = {
        {"face 2", 100.0, 10.0, 270.0, 270.0},
        {"face 1", 100.0, 10.0, 90.0, 90.0},
        {"negative wraps", 0.0, 30.0, 90.0, 330.0},
        {"past 360 wraps", 359.0, 174.0, 271.0, 5.0},
        {"exactly 180 is face 1", 50.0, 20.0, 180.0, 30.0},
    };
    for (const Case& c : cases) {
        COrientate o;
        o.BacksightAzimuth = c.azimuth;
        o.BacksightShot = Shot(c.circle, c.zenith, 10.0, 1.5);
        EXPECT_DOUBLE_EQ(o.GetOrientationCorrection(), c.want) << c.name;
    }
    COrientate none;
    EXPECT_EQ(none.GetOrientationCorrection(), NOVALUE) << "no backsight reading";
}

TEST_F(Orientation, BacksightAzimuthFollowsTheDirectionSetting)
{
    app.add("1", 500.0, 500.0);
    app.add("2", 500.0, 600.0); // due north
    app.add("3", 400.0, 500.0); // due west
    struct Case { const char* name; const char* backsight; int direction; double want; };
    const Case cases[] = {
        {"north, azimuths from north", "2", DIR_Azimuth, 0.0},
        {"north, azimuths from south", "2", DIR_ReversedAzimuth, 180.0},
        {"west, azimuths from south", "3", DIR_ReversedAzimuth, 90.0},
    };
    for (const Case& c : cases) {
        // The direction must be set before IsSetUp, which works out the azimuth. West is 270 from
        // north and therefore 90 from south.
        app.utility.SetDirection(c.direction, 0);
        COrientate o;
        o.SetStationPoint("1");
        o.SetBacksightPoint(c.backsight);
        o.StationSet = o.HeightSet = 1;
        // Besides testing the state, this call fills BacksightAzimuth from the two points, so the
        // next check depends on it.
        ASSERT_EQ(o.IsSetUp(0), 1) << c.name;
        EXPECT_DOUBLE_EQ(o.BacksightAzimuth, c.want) << c.name;
    }
}

TEST_F(Orientation, SetUpStatesAndCopies)
{
    app.add("1", 500.0, 500.0, 10.0);
    app.add("2", 600.0, 500.0, 12.0);

    // By azimuth alone: complete without an observation, the typed azimuth stays.
    COrientate byAzimuth;
    byAzimuth.SetStationPoint("1");
    // With no backsight point there is nothing to compute an azimuth from, so IsSetUp has to leave
    // this value alone.
    byAzimuth.BacksightAzimuth = 123.4;
    EXPECT_EQ(byAzimuth.IsSetUp(0), 0) << "station not set yet";
    byAzimuth.StationSet = 1;
    EXPECT_EQ(byAzimuth.IsSetUp(0), 0) << "height not set yet";
    byAzimuth.HeightSet = 1;
    EXPECT_EQ(byAzimuth.IsSetUp(0), 1);
    EXPECT_EQ(byAzimuth.BacksightAzimuth, 123.4);

    // With an observation required, both points are not enough.
    COrientate both = byAzimuth;
    both.SetBacksightPoint("2");
    EXPECT_EQ(both.IsSetUp(1), 0);
    both.BacksightShot = Shot(0, 90, 100, 1.5);
    both.BacksightObserved = 1;
    EXPECT_EQ(both.IsSetUp(1), 1);
    // The backsight lies 100 due east of the station, so 90 replaces the 123.4 that came along
    // with the copy.
    EXPECT_DOUBLE_EQ(both.BacksightAzimuth, 90.0) << "refreshed by the question";
    EXPECT_EQ(byAzimuth.BacksightPoint, nullptr) << "the copy is separate";

    ASSERT_NE(both.GetStationPnt(), nullptr);
    EXPECT_EQ(both.GetStationPnt()->GetZ(), 10.0);
    EXPECT_EQ(both.GetBacksightPnt()->GetIdTxt(), "2");

    // Unknown or empty IDs give no point.
    COrientate unknown;
    unknown.SetStationPoint("99");
    unknown.SetBacksightPoint("");
    EXPECT_EQ(unknown.StationPoint, nullptr);
    EXPECT_EQ(unknown.GetStationPnt(), nullptr);
    EXPECT_EQ(unknown.GetBacksightPnt(), nullptr);

    // Clear drops references and flags, keeps the values.
    both.Clear();
    EXPECT_EQ(both.StationPoint, nullptr);
    EXPECT_EQ(both.BacksightObserved, 0);
    EXPECT_EQ(both.HeightSet, 0);
    EXPECT_DOUBLE_EQ(both.BacksightAzimuth, 90.0);
    EXPECT_EQ(both.BacksightShot, Shot(0, 90, 100, 1.5));
}

TEST_F(Orientation, StationAndBacksightTestsOnlyForTotalStations)
{
    app.add("1", 0, 0);
    app.add("2", 0, 10);
    COrientate o;
    o.SetStationPoint("1");
    o.SetBacksightPoint("2");
    struct Case { int kind; int want; };
    const Case cases[] = {{2, 1}, {3, 1}, {256, 1}, {4, 0}, {16, 0}, {32, 0}, {64, 0}};
    for (const Case& c : cases) {
        app.instrumentType = c.kind;
        EXPECT_EQ(o.IsStationPoint("1"), c.want) << c.kind;
        EXPECT_EQ(o.IsBacksightPoint("2"), c.want) << c.kind;
        // Point 2 is the backsight, so the name must match as well as the instrument kind.
        EXPECT_EQ(o.IsStationPoint("2"), 0) << c.kind;
    }
}

namespace {

// Builds a setup at the origin with a backsight that is 50 away by default (30, 40). It empties
// the shared point store first, so a setup made earlier on the same application must not be used
// afterwards.
struct ChecksFixture
{
    OrientApp& app;
    StationSetup s;
    ChecksFixture(OrientApp& a, double stationZ, double backsightZ, const Shot& shot, double hi = 1.5,
                  double bsE = 30.0, double bsN = 40.0)
        : app(a)
    {
        app.points.clear();
        app.add("S", 0.0, 0.0, stationZ);
        app.add("B", bsE, bsN, backsightZ);
        s.Orientation.SetStationPoint("S");
        s.Orientation.SetBacksightPoint("B");
        s.Orientation.InstrumentHeight = hi;
        s.Orientation.BacksightShot = shot;
    }
};

} // namespace

TEST_F(Orientation, BacksightChecks)
{
    const double z = 88.0, th = 1.3, hi = 1.5;
    // Dividing by the sine makes the horizontal part exactly 50.01 against a grid distance of 50.
    // The vertical part is then about 1.746, giving a height difference of 1.5 + 1.746 - 1.3 =
    // 1.946 and an elevation error of about -0.054.
    const double sd = 50.01 / std::sin(z * kRad); // measured 0.01 long
    const double vd = sd * std::cos(z * kRad);

    {
        ChecksFixture f(app, 100.0, 102.0, Shot(0, z, sd, th));
        f.s.ComputeBacksightChecks(nullptr);
        EXPECT_NEAR(f.s.CalcHorzDist, 50.0, 1e-12);
        EXPECT_NEAR(f.s.HorzDistError, 0.01, 1e-9);
        EXPECT_NEAR(f.s.HeightDiff, hi + vd - th, 1e-12);
        EXPECT_NEAR(f.s.CalcBacksightElev, 100.0 + hi + vd - th, 1e-12);
        EXPECT_NEAR(f.s.ElevError, 100.0 + hi + vd - th - 102.0, 1e-12);
        EXPECT_EQ(f.s.ReciprocalValid, 0);
    }
    {
        // The measured distance is scaled before it meets the grid distance.
        ChecksFixture f(app, 100.0, 102.0, Shot(0, z, sd, th));
        f.s.ComputeBacksightChecks(nullptr, 0.9996);
        // 50.01 * 0.9996 is 49.989996, so the error changes sign to about -0.01. Scaling the grid
        // distance instead would miss this.
        EXPECT_NEAR(f.s.HorzDistError, 50.01 * 0.9996 - 50.0, 1e-9);
    }

    // Angles only: the rise over the grid distance; face 2 gives the same.
    struct Case { const char* name; double zenith; double heightDiff; };
    // Without a slope distance the rise comes from the 50 between the coordinates. A zenith of 272
    // must be folded back to 88 first, as its tangent is negative; straight up or down, the
    // tangent is zero and no rise exists.
    const double rise = 50.0 / std::tan(z * kRad) + hi - th;
    const Case cases[] = {
        {"face 1", z, rise},
        {"face 2", 360.0 - z, rise},
        {"level", 90.0, hi - th},
        {"zenith 0", 0.0, NOVALUE},
        {"zenith 180", 180.0, NOVALUE},
        {"zenith 360", 360.0, NOVALUE},
    };
    for (const Case& c : cases) {
        ChecksFixture f(app, 100.0, 102.0, Shot(0, c.zenith, NOVALUE, th));
        f.s.ComputeBacksightChecks(nullptr);
        EXPECT_EQ(f.s.CalcHorzDist, NOVALUE) << c.name;
        EXPECT_EQ(f.s.HorzDistError, NOVALUE) << c.name;
        if (c.heightDiff == NOVALUE) {
            EXPECT_EQ(f.s.HeightDiff, NOVALUE) << c.name;
            EXPECT_EQ(f.s.CalcBacksightElev, NOVALUE) << c.name;
            EXPECT_EQ(f.s.ElevError, NOVALUE) << c.name;
            continue;
        }
        EXPECT_NEAR(f.s.HeightDiff, c.heightDiff, 1e-9) << c.name;
        EXPECT_NEAR(f.s.CalcBacksightElev, 100.0 + c.heightDiff, 1e-9) << c.name;
        // The station is at 100 and the backsight at 102, which leaves the height difference minus
        // 2.
        EXPECT_NEAR(f.s.ElevError, c.heightDiff - 2.0, 1e-9) << c.name;
    }

    // A station without elevation: a height difference, no elevations.
    ChecksFixture noZ(app, NOVALUE, 102.0, Shot(0, z, sd, th));
    noZ.s.ComputeBacksightChecks(nullptr);
    EXPECT_NEAR(noZ.s.HeightDiff, hi + vd - th, 1e-12);
    EXPECT_EQ(noZ.s.CalcBacksightElev, NOVALUE);
    EXPECT_EQ(noZ.s.ElevError, NOVALUE);

    // Without a station nothing is computed.
    StationSetup empty;
    // A leftover value shows that the call resets the result even when it has no station to work
    // from.
    empty.HeightDiff = 5.0;
    empty.ComputeBacksightChecks(nullptr);
    EXPECT_EQ(empty.HeightDiff, NOVALUE);
}

TEST_F(Orientation, ReciprocalTraverseObservation)
{
    // Level backsight shots (zenith 90) with equal heights give HeightDiff 0,
    // so V = (previous target height - previous instrument height) -
    // (0 - ElevError / 2) with ElevError = 100 - backsight elevation.
    struct Case {
        const char* name;
        double bsE, bsN, backsightZ;
        double prevTh, prevHi;
        int valid;
    };
    // With 100.4 the error is -0.4, so V is 0.9 - 0.2 = 0.7 rising and -0.6 - 0.2 = -0.8 falling.
    // The level rows use 100.5, 1.75 and 1.5, which binary floating point holds exactly, so V
    // comes out as a true zero.
    const Case cases[] = {
        {"rising forward", 30, 40, 100.4, 2.5, 1.6, 1},
        {"falling forward", 30, 40, 100.4, 1.0, 1.6, 1},
        {"level forward", 30, 40, 100.5, 1.75, 1.5, 1},
        {"no horizontal and no vertical", 0, 0, 100.5, 1.75, 1.5, 0},
    };
    for (const Case& c : cases) {
        ChecksFixture f(app, 100.0, c.backsightZ, Shot(0, 90.0, std::hypot(c.bsE, c.bsN), 1.5), 1.5, c.bsE, c.bsN);
        DuzStat last;
        // The last foresight carries the name of the present station; a reciprocal shot depends on
        // that match, as the "T" case at the end shows.
        last.curForesight = Pnt("S", 0, 0, 100);
        last.TravInstHeight = c.prevHi;
        last.curForesightShot = Shot(123.0, 85.0, 50.0, c.prevTh);
        f.s.ComputeBacksightChecks(&last);
        ASSERT_EQ(f.s.ReciprocalValid, c.valid) << c.name;
        if (!c.valid) {
            EXPECT_EQ(f.s.ReciprocalShot, Shot()) << c.name;
            continue;
        }
        const double h = std::hypot(c.bsE, c.bsN);
        const double elevError = 100.0 - c.backsightZ;
        const double v = (c.prevTh - c.prevHi) - (0.0 - elevError / 2.0);
        // The arctangent is negative for a falling line, so 180 is added: 50 over -0.8 gives
        // -89.08 and then 90.92. A level line is set to 90 directly, avoiding a division by zero.
        double zen = v == 0.0 ? 90.0 : std::atan(h / v) * 57.295779513082;
        if (zen < 0)
            zen += 180.0;
        EXPECT_NEAR(f.s.ReciprocalShot.GetSD(), std::sqrt(h * h + v * v), 1e-12) << c.name;
        EXPECT_NEAR(f.s.ReciprocalShot.GetZA(), zen, 1e-9) << c.name;
        // Circle reading and target height are carried over from the previous foresight shot,
        // while its zenith of 85 gives way to the computed one.
        EXPECT_EQ(f.s.ReciprocalShot.GetHA(), 123.0);
        EXPECT_EQ(f.s.ReciprocalShot.GetTH(), c.prevTh);
        // Checks the quadrant without relying on the formula above; the small margin keeps the
        // level case out.
        if (v < -1e-6) {
            EXPECT_GT(f.s.ReciprocalShot.GetZA(), 90.0) << c.name;
            EXPECT_LT(f.s.ReciprocalShot.GetZA(), 180.0) << c.name;
        }
    }
    // Another station than the last foresight: no reciprocal shot.
    ChecksFixture other(app, 100.0, 100.4, Shot(0, 90.0, 50.0, 1.5));
    DuzStat last;
    last.curForesight = Pnt("T", 0, 0, 100);
    last.TravInstHeight = 1.6;
    last.curForesightShot = Shot(123.0, 85.0, 50.0, 1.8);
    other.s.ComputeBacksightChecks(&last);
    EXPECT_EQ(other.s.ReciprocalValid, 0);
}

TEST_F(Orientation, SetupDefaultsAndCopies)
{
    StationSetup s;
    EXPECT_EQ(s.CircleMode, 2);
    EXPECT_EQ(s.OfferBacksightStore, 0);
    for (double v : {s.CalcHorzDist, s.HorzDistError, s.CalcBacksightElev, s.ElevError, s.HeightDiff})
        EXPECT_EQ(v, NOVALUE);
    EXPECT_EQ(s.Orientation.StationPoint, nullptr);
    EXPECT_EQ(s.Orientation.BacksightAzimuth, 0.0);
    s.Orientation.BacksightAzimuth = 45.0;
    s.StoreReciprocal = 1;
    // The copy must take the nested orientation along with the setup's own flags.
    const StationSetup copy = s;
    EXPECT_EQ(copy.Orientation.BacksightAzimuth, 45.0);
    EXPECT_EQ(copy.StoreReciprocal, 1);
}
