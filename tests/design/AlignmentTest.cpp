// The alignment: stationing of points and stations against closed-form
// geometry, station equations and typed stations, element starts and moving
// the start, the object's start check and its LandXML element.

#include "design/AlignmentQV.h"
#include "design/Alignments.h"
#include "design/ChainQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/CoordGeomQV.h"
#include "design/CrossSectsQV.h"
#include "design/CurveQV.h"
#include "design/DesignTestHost.h"
#include "design/LineQV.h"
#include "design/ProfAlignCollectionQV.h"
#include "design/Profile.h"
#include "design/ProfileCollection.h"
#include "design/SpiralQV.h"
#include "platform/mfc/ModalScript.h"
#include "platform/mfc/MoreControls.h"
#include "support/TestSupport.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/AlignmentStation.h"
#include "tools/lx/CoordGeomType.h"
#include "tools/lx/End.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/LXStream.h"
#include "tools/lx/PI.h"
#include "tools/lx/PVI.h"
#include "tools/lx/ProfAlign.h"
#include "tools/lx/StaEquation.h"
#include "tools/lx/StaEquationCollection.h"
#include "tools/lx/Start.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Checks alignments against geometry worked out independently of the design classes. Road computes
// points from closed formulas, the builder functions put the matching lines, spirals and curves
// into an alignment in station order, and the tests compare stations, offsets, element indexes and
// directions in both directions. Station equations, typed stations, moved starts, profiles, cross
// sections and the LandXML text are tested on small alignments made the same way. The Stationing
// fixture installs a scripted host and a strict dialog guard for each test, so an unplanned
// question makes the test fail.
constexpr double kE0 = 500000.0, kN0 = 4000000.0;
constexpr double kInf = std::numeric_limits<double>::infinity();
// These give round angles in radians: each spiral turns 40 / 400 = 0.1 and the curve 60 / 200 =
// 0.3, so the last line heads 0.5, about 28.65 degrees. The formulas for the spirals hold for this
// radius and length alone.
constexpr double kR = 200.0, kLs = 40.0, kLc = 60.0;

// Easting comes first, as X, and northing second, as Y; the elevation is left unset.
Pnt P(double e, double n) { return Pnt("", e, n, NOVALUE); }
double rad(double deg) { return deg * std::numbers::pi / 180.0; }
double deg(double r) { return r * 180.0 / std::numbers::pi; }

// Clothoid local coordinates s along from the straight end (series of the
// Fresnel integrals, far past double precision for these sizes).
double clothoidX(double s) { return s - std::pow(s, 5) / (40 * kR * kR * kLs * kLs) + std::pow(s, 9) / (3456 * std::pow(kR * kLs, 4)); }
// Sideways shift from the tangent. At the full 40 the terms are 1.333333 - 0.000952 + 0.0000003,
// about 1.332381.
double clothoidY(double s)
{
    return std::pow(s, 3) / (6 * kR * kLs) - std::pow(s, 7) / (336 * std::pow(kR * kLs, 3)) +
           std::pow(s, 11) / (42240 * std::pow(kR * kLs, 5));
}

struct XY
{
    double e, n;
};
// Azimuths run clockwise from north in radians, hence the sine for easting and the cosine for
// northing. A negative distance goes backwards, which the tests use for points before the start.
XY along(XY p, double az, double d) { return {p.e + d * std::sin(az), p.n + d * std::cos(az)}; }
// Moves square to the azimuth: heading north, a positive offset goes east and a negative one west.
XY right(XY p, double az, double o) { return {p.e + o * std::cos(az), p.n - o * std::sin(az)}; }

// Line north 100, entering spiral 40, clockwise curve 60 (R 200), leaving
// spiral 40, line 100; start station 1000. Everything a test checks is
// worked out here from the closed forms, not from the elements.
struct Road
{
    XY A{kE0, kN0}, B{kE0, kN0 + 100.0};
    // The members from here on depend on one another in order: the constructor uses the angles,
    // then each point from the one before it.
    double theta = kLs / (2 * kR);           // turn of each spiral
    double delta = kLc / kR;                 // turn of the curve
    double h2 = 2 * kLs / (2 * kR) + kLc / kR; // heading of the last line
    XY SC, centre, CS, ST, end;
    Road()
    {
        // The entering spiral starts heading north, so its local length axis is northing and its
        // sideways axis easting.
        SC = {B.e + clothoidY(kLs), B.n + clothoidX(kLs)};
        // The heading at the end of the spiral is theta, and a clockwise curve has its centre one
        // radius to the right of that heading.
        centre = right(SC, theta, kR);
        // Azimuth from the centre out to the start of the curve. Going clockwise, adding the turn
        // of 0.3 gives the azimuth to its end.
        const double az0 = std::atan2(SC.e - centre.e, SC.n - centre.n);
        CS = {centre.e + kR * std::sin(az0 + delta), centre.n + kR * std::cos(az0 + delta)};
        // The leaving spiral seen from its end: back along h2, then right.
        ST = {CS.e + clothoidX(kLs) * std::sin(h2) - clothoidY(kLs) * std::cos(h2),
              CS.n + clothoidX(kLs) * std::cos(h2) + clothoidY(kLs) * std::sin(h2)};
        end = along(ST, h2, 100.0);
    }
    // Closed-form point at a station and a right offset.
    XY at(double station, double o) const
    {
        const double d = station - 1000.0;
        // The bounds are inclusive, so a joint is computed with the earlier element. A station
        // before 1000 gives a negative distance and simply extends the first line backwards.
        if (d <= 100.0) {
            return right(along(A, 0.0, d), 0.0, o);
        }
        if (d <= 140.0) {
            // The heading of a spiral grows with the square of the distance: 20 along it is 400 /
            // 16000 = 0.025, a quarter of the full turn of 0.1.
            const double s = d - 100.0, phi = s * s / (2 * kR * kLs);
            return right({B.e + clothoidY(s), B.n + clothoidX(s)}, phi, o);
        }
        if (d <= 200.0) {
            const double az0 = std::atan2(SC.e - centre.e, SC.n - centre.n) + (d - 140.0) / kR;
            // Right of a clockwise curve is towards its centre, so a right offset shortens the
            // radius: an offset of 4.5 lies at 195.5 from the centre.
            return {centre.e + (kR - o) * std::sin(az0), centre.n + (kR - o) * std::cos(az0)};
        }
        if (d <= 240.0) {
            // Measured back from the straight end, where the formulas start. Station 1220 gives s
            // = 20 and a heading of 0.5 - 0.025 = 0.475.
            const double s = 240.0 - d, phi = h2 - s * s / (2 * kR * kLs);
            const XY p{ST.e - clothoidX(s) * std::sin(h2) + clothoidY(s) * std::cos(h2),
                       ST.n - clothoidX(s) * std::cos(h2) - clothoidY(s) * std::sin(h2)};
            return right(p, phi, o);
        }
        // No upper bound: stations past 1340 continue the last line.
        return right(along(ST, h2, d - 240.0), h2, o);
    }
};

// Appends at the end of the collection, so calls must come in station order. The returned pointer
// lets a test look at the element or alter it later.
LineQV* addLine(CoordGeomQV* g, XY a, XY b)
{
    auto* l = new LineQV(g);
    l->InitFromPoints(P(a.e, a.n), P(b.e, b.n));
    g->GeomList().append(l);
    return l;
}

// The point and heading passed in belong to the straight end, which is the start of an entering
// spiral but the end of a leaving one. An infinite radius marks that end.
SpiralQV* addSpiral(CoordGeomQV* g, bool entering, XY at, double heading)
{
    auto* sp = new SpiralQV(g);
    sp->setLength(kLs);
    sp->setRot(0); // clockwise
    if (entering) {
        sp->setRadiusStart(kInf);
        sp->setRadiusEnd(kR);
        sp->getStart()->setPnt(P(at.e, at.n));
        // The PI gives the direction of the tangent. Its true distance for this spiral would be
        // about 26.7, so the 25 is no measured length; for the leaving spiral it lies behind the
        // end, hence the minus.
        const XY pi = along(at, heading, 25.0);
        sp->getPI()->setPnt(P(pi.e, pi.n));
    } else {
        sp->setRadiusStart(kR);
        sp->setRadiusEnd(kInf);
        sp->getEnd()->setPnt(P(at.e, at.n));
        const XY pi = along(at, heading, -25.0);
        sp->getPI()->setPnt(P(pi.e, pi.n));
    }
    // The curved end is not set by this helper, so the spiral has to pass Validate with the
    // straight end, the PI, the radii and the length alone.
    EXPECT_EQ(sp->Validate(), 1);
    g->GeomList().append(sp);
    return sp;
}

// Takes start, centre and end. Clockwise is 1 here, while the spirals above use 0 for it, so the
// two values must not be swapped between the helpers.
CurveQV* addCurve(CoordGeomQV* g, XY s, XY c, XY e, int rot)
{
    auto* k = new CurveQV(g);
    EXPECT_EQ(k->Init(P(s.e, s.n), P(c.e, c.n), P(e.e, e.n), rot), 1);
    g->GeomList().append(k);
    return k;
}

void buildRoad(AlignmentQV& a, const Road& r)
{
    a.setName(QStringLiteral("Main"));
    a.setStaStart(1000.0);
    a.getStart()->setPnt(P(r.A.e, r.A.n));
    // A fresh alignment has no geometry yet; GetFirst supplies the collection to append to.
    CoordGeomQV* g = a.GetCoordGeoms()->GetFirst();
    addLine(g, r.A, r.B);
    addSpiral(g, true, r.B, 0.0);
    addCurve(g, r.SC, r.centre, r.CS, 1);
    // Given by its end point and final heading, unlike the entering spiral, which is given by its
    // start.
    addSpiral(g, false, r.ST, r.h2);
    addLine(g, r.ST, r.end);
}

// One straight line north of the given length from the given start station.
void buildStraight(AlignmentQV& a, double start, double length)
{
    a.setStaStart(start);
    a.getStart()->setPnt(P(kE0, kN0));
    // The line runs due north, so the station of a point is the start station plus its northing
    // above kN0, and its right offset is its easting above kE0.
    addLine(a.GetCoordGeoms()->GetFirst(), {kE0, kN0}, {kE0, kN0 + length});
}

// Internal stations run on without a break along the geometry; back and ahead are the displayed
// values just before and just after the equation. With 1200, 1200, 1120 the display falls by 80,
// so internal 1250 shows as 1170.
StaEquation* addEquation(AlignmentQV& a, double internal, double back, double ahead)
{
    auto* e = new StaEquation(a.staequation());
    e->setStaInternal(internal);
    e->setStaBack(back);
    e->setStaAhead(ahead);
    a.staequation()->AddStaEquation(e);
    return e;
}

// Host whose decisions a test sets beforehand and whose questions it can read afterwards. With the
// defaults tangency is not forced and a station choice is left unanswered.
class ChoosingHost : public TestHost
{
public:
    int force = 0;
    int answer = 0;
    double pick = 0.0;
    QList<double> offered;
    double offeredDisplay = NOVALUE;
    int asked = 0;
    int forceTangential() const override { return force; }
    int chooseStation(double display, const QList<double>& internals, AlignmentQV*, double* chosen) override
    {
        ++asked;
        // Kept so that a test can check which candidates were offered and in what order.
        offered = internals;
        offeredDisplay = display;
        *chosen = pick;
        // The pick is written even when the answer is 0, so the caller has to go by the returned
        // value and not by the output.
        return answer;
    }
};

// Common ground of the tests below: it owns the host for as long as a test runs and gathers the
// questions nobody planned for.
class Stationing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setDesignHost(&host);
        // No path here may ask anything unless a test queued an answer.
        ModalScript::SetStrict([this](const QString& what) {
            // Recorded and answered with 0 so that the test can run on; TearDown turns the record
            // into a failure.
            unexpected << what;
            return 0;
        });
    }
    void TearDown() override
    {
        // Leftover answers go first, so they cannot reach the next test. The strict handler holds
        // a pointer to this fixture and the design host is one of its members, so both must be
        // unhooked before the fixture is destroyed.
        ModalScript::Clear();
        ModalScript::SetStrict(nullptr);
        setDesignHost(nullptr);
        EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(QLatin1Char('\n')).toStdString();
    }
    ChoosingHost host;
    QStringList unexpected;
};

} // namespace

TEST_F(Stationing, PointsAtStationsMatchTheClosedFormsAndComeBack)
{
    const Road road;
    AlignmentQV a;
    buildRoad(a, road);
    EXPECT_NEAR(a.GetLength(), 340.0, 1e-9);
    // Covers the start, one joint, the inside of each element and places close to the far ends of
    // the spirals and the curve, where an error in the formulas would be largest.
    const double stations[] = {1000.0, 1050.0, 1100.0, 1120.0, 1139.0, 1170.0, 1199.5, 1220.0, 1239.0, 1300.0, 1339.99};
    for (double s : stations) {
        // Left, on the line and right, so that a wrong sign of the offset shows up on each kind of
        // element.
        for (double o : {-6.0, 0.0, 4.5}) {
            SCOPED_TRACE(testing::Message() << "station " << s << " offset " << o);
            const XY want = road.at(s, o);
            Pnt got;
            ASSERT_EQ(a.GetPointAtStation(&got, s, o, 1), 1);
            EXPECT_NEAR(got.X, want.e, 1e-6);
            EXPECT_NEAR(got.Y, want.n, 1e-6);
            double station = 0.0, offset = 0.0;
            // The way back starts from the closed-form point and not from the point just returned,
            // so that equal errors in the two methods cannot cancel out.
            const Pnt p = P(want.e, want.n);
            ASSERT_EQ(a.GetStationOffset(&station, &offset, &p, 1), 1);
            EXPECT_NEAR(station, s, 1e-6);
            EXPECT_NEAR(offset, o, 1e-6);
        }
    }
    // Positive offsets lie on the side the perpendicular azimuth points to.
    EXPECT_NEAR(a.GetPerpendicularAzimuth(1050.0), 90.0, 1e-9);
    // The last heading is 0.5 radians, about 28.648 degrees, so the perpendicular is about
    // 118.648.
    EXPECT_NEAR(a.GetPerpendicularAzimuth(1300.0), deg(road.h2) + 90.0, 1e-7);
}

TEST_F(Stationing, JointsBelongToTheEarlierElement)
{
    const Road road;
    AlignmentQV a;
    buildRoad(a, road);
    struct Case
    {
        double station;
        int index;
    };
    // A joint is allowed about a thousandth: 1100.0009 still belongs to the first line, 1100.002
    // to the spiral. The same allowance holds at the end, where 1340.002 is outside and gives -1,
    // while a station before the start gives the first element.
    const Case cases[] = {{999.0, 0},   {1000.00005, 0}, {1100.0, 0}, {1100.0009, 0}, {1100.002, 1},
                          {1140.0, 1},  {1140.01, 2},    {1240.0, 3}, {1340.0, 4},    {1340.002, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(a.GetElementIndexAtStation(c.station), c.index) << c.station;
    }
    // The number counts elements from one here: the third element, the curve, starts after 100 +
    // 40 = 140, and 6 is past the five elements. GetElementAt counts from zero, so its 2 is the
    // same curve.
    EXPECT_EQ(a.GetElementStartDistance(3), 140.0);
    EXPECT_NEAR(a.GetElementStartStation(a.GetElementAt(4)), 1240.0, 1e-9);
    EXPECT_NEAR(a.GetElementEndStation(a.GetElementAt(2)), 1200.0, 1e-9);
    EXPECT_EQ(a.GetElementStartDistance(6), NOVALUE);
    // An element that is not part of the alignment has no station, and the result is NOVALUE
    // instead of a guess.
    LineQV stranger;
    EXPECT_EQ(a.GetElementStartStation(&stranger), NOVALUE);
}

TEST_F(Stationing, TheAllowanceAtJointsDoesNotAddUp)
{
    AlignmentQV a;
    a.setStaStart(0.0);
    CoordGeomQV* g = a.GetCoordGeoms()->GetFirst();
    for (int k = 0; k < 100; ++k) {
        addLine(g, {kE0, kN0 + 10.0 * k}, {kE0, kN0 + 10.0 * (k + 1)});
    }
    // 0.05 past the joint at 990 must be the last line. An allowance of 0.001 added at each of the
    // 99 joints would have grown to 0.099 and given 98.
    EXPECT_EQ(a.GetElementIndexAtStation(990.05), 99);
    // Half a thousandth past the joint at 980 is within the allowance, so the earlier line, index
    // 97, keeps it.
    EXPECT_EQ(a.GetElementIndexAtStation(980.0005), 97);
    AlignmentQV three;
    three.setStaStart(0.0);
    g = three.GetCoordGeoms()->GetFirst();
    for (int k = 0; k < 3; ++k) {
        addLine(g, {kE0, kN0 + 100.0 * k}, {kE0, kN0 + 100.0 * (k + 1)});
    }
    // The same check with few elements: two joints would add up to 0.002 and wrongly keep 200.0015
    // in the second line.
    EXPECT_EQ(three.GetElementIndexAtStation(200.0015), 2);
}

TEST_F(Stationing, BeforeTheStartAndPastTheEnd)
{
    const Road road;
    AlignmentQV a;
    buildRoad(a, road);
    struct Case
    {
        const char* name;
        double station;
        int strict;
        int found;
    };
    // Both stations lie 10 outside the range from 1000 to 1340. The strict flag refuses them;
    // without it the end lines are extended.
    const Case stations[] = {{"before, strict", 990.0, 1, 0},
                             {"before, lenient", 990.0, 0, 1},
                             {"past, strict", 1350.0, 1, 0},
                             {"past, lenient", 1350.0, 0, 1}};
    for (const Case& c : stations) {
        Pnt got;
        ASSERT_EQ(a.GetPointAtStation(&got, c.station, 2.0, c.strict), c.found) << c.name;
        if (c.found) {
            // Expected from the lines themselves: 10 back from the start, or 110 along the last
            // line, which is its 100 plus 10.
            const XY want = c.station < 1000.0 ? right(along(road.A, 0.0, -10.0), 0.0, 2.0)
                                               : right(along(road.ST, road.h2, 110.0), road.h2, 2.0);
            EXPECT_NEAR(got.X, want.e, 1e-6) << c.name;
            EXPECT_NEAR(got.Y, want.n, 1e-6) << c.name;
        }
    }
    for (const Case& c : stations) {
        const XY at = c.station < 1000.0 ? right(along(road.A, 0.0, -10.0), 0.0, 2.0)
                                         : right(along(road.ST, road.h2, 110.0), road.h2, 2.0);
        const Pnt p = P(at.e, at.n);
        // Set to 1 so that the check below can tell an output overwritten with NOVALUE from one
        // left alone.
        double s = 1.0, o = 1.0;
        ASSERT_EQ(a.GetStationOffset(&s, &o, &p, c.strict), c.found) << c.name;
        EXPECT_NEAR(s, c.found ? c.station : NOVALUE, 1e-6) << c.name;
        EXPECT_NEAR(o, c.found ? 2.0 : NOVALUE, 1e-6) << c.name;
    }

    // Only lines extend an alignment for points; a curve at the start still
    // places a station before it.
    AlignmentQV bend;
    bend.setStaStart(0.0);
    // A curve as the sole element, so there is no line at either end to extend.
    addCurve(bend.GetCoordGeoms()->GetFirst(), road.SC, road.centre, road.CS, 1);
    Pnt before;
    // Placing station -5 works, but finding the station of that same point fails even without the
    // strict flag: the two directions are deliberately not symmetrical here.
    ASSERT_EQ(bend.GetPointAtStation(&before, -5.0, 0.0, 0), 1);
    const Pnt probe = P(before.X, before.Y);
    double s = 0.0, o = 0.0;
    EXPECT_EQ(bend.GetStationOffset(&s, &o, &probe, 0), 0);
}

TEST_F(Stationing, EmptyGeometryFailsSoftly)
{
    AlignmentQV none;
    none.setStaStart(100.0);
    double s = 7.0, o = 8.0;
    const Pnt p = P(kE0, kN0);
    Pnt out;
    EXPECT_EQ(none.GetStationOffset(&s, &o, &p, 0), 0);
    EXPECT_EQ(s, 7.0) << "no geometry: outputs untouched";
    EXPECT_EQ(none.GetPointAtStation(&out, 100.0, 0.0, 0), 0);
    EXPECT_EQ(none.GetLength(), 0.0);
    // A station before the start gives 0 even without elements, as it does on a full alignment, so
    // index 0 does not prove that an element exists.
    EXPECT_EQ(none.GetElementIndexAtStation(90.0), 0);
    EXPECT_EQ(none.GetElementIndexAtStation(101.0), -1);
    EXPECT_EQ(none.GetPerpendicularAzimuth(100.0), NOVALUE);

    // The call is made for its effect: the alignment now has a collection, though an empty one.
    // From here a failed search overwrites the outputs with NOVALUE, where it left them untouched
    // before.
    none.GetCoordGeoms()->GetFirst();
    EXPECT_EQ(none.GetStationOffset(&s, &o, &p, 0), 0);
    EXPECT_EQ(s, NOVALUE);
    EXPECT_EQ(o, NOVALUE);

    AlignmentQV line;
    buildStraight(line, 0.0, 100.0);
    const Pnt bad = P(std::numeric_limits<double>::quiet_NaN(), kN0);
    EXPECT_EQ(line.GetStationOffset(&s, &o, &bad, 0), 0);
    EXPECT_EQ(line.GetPointAtStation(&out, kInf, 0.0, 0), 0);
    // The refused move must leave the start station at 0; a NaN stored there would spoil the
    // stations computed from it.
    EXPECT_EQ(line.MoveStart(std::numeric_limits<double>::quiet_NaN(), kE0, kN0), 0);
    EXPECT_EQ(line.getStaStart(), 0.0);
}

TEST_F(Stationing, TheReferenceStationPicksTheNearerPass)
{
    // A hairpin: north, half a circle of radius 10 clockwise, south.
    AlignmentQV a;
    a.setStaStart(1000.0);
    CoordGeomQV* g = a.GetCoordGeoms()->GetFirst();
    addLine(g, {kE0, kN0}, {kE0, kN0 + 100.0});
    addCurve(g, {kE0, kN0 + 100.0}, {kE0 + 10.0, kN0 + 100.0}, {kE0 + 20.0, kN0 + 100.0}, 1);
    addLine(g, {kE0 + 20.0, kN0 + 100.0}, {kE0 + 20.0, kN0});
    // Halfway down the return line: 100 up, a half circle of about 31.416 and 50 down, so about
    // 1181.416.
    const double back = 1000.0 + 100.0 + 10.0 * std::numbers::pi + 50.0;
    // East of the middle between the two lines: 10.5 to the right of the northbound line and 9.5
    // to the right of the southbound one, whose right side faces west.
    const Pnt p = P(kE0 + 10.5, kN0 + 50.0);

    double s = 0.0, o = 0.0;
    ASSERT_EQ(a.GetStationOffset(&s, &o, &p, 1), 1);
    EXPECT_NEAR(s, back, 1e-6) << "no reference: the smaller offset";
    EXPECT_NEAR(o, 9.5, 1e-6);

    double moving = 1049.0; // the station found last comes in and goes out
    // The same variable is output and reference, so the method must read the reference before it
    // writes the result. From 1049 the northbound pass at 1050 is nearer, although its offset is
    // the larger one.
    ASSERT_EQ(a.GetStationOffset(&moving, &o, &p, 1, &moving), 1);
    EXPECT_NEAR(moving, 1050.0, 1e-6);
    EXPECT_NEAR(o, 10.5, 1e-6);
    moving = back - 2.0;
    ASSERT_EQ(a.GetStationOffset(&moving, &o, &p, 1, &moving), 1);
    EXPECT_NEAR(moving, back, 1e-6);

    // Equal offsets keep the earlier element.
    const Pnt mid = P(kE0 + 10.0, kN0 + 50.0);
    // Both offsets are 10 here, so the order of the elements decides.
    ASSERT_EQ(a.GetStationOffset(&s, &o, &mid, 1), 1);
    EXPECT_NEAR(s, 1050.0, 1e-6);
}

TEST_F(Stationing, StationEquationsAndTypedStations)
{
    struct Eq
    {
        double internal, back, ahead;
    };
    struct Case
    {
        // The name says which way the display jumps at the equation, and where the typed station
        // falls.
        const char* name;
        std::vector<Eq> equations;
        double display;
        std::vector<double> internals;
    };
    // Set back by 80, the displays 1120 to 1200 occur twice: 1150 is internal 1150 or 1150 + 80 =
    // 1230. Set forward by 100, the displays between 1200 and 1300 do not occur at all. Two
    // equations at one station act one after the other: 1200 to 1300 and then 1300 to 1250 leaves
    // a shift of 50, so 1350 is internal 1300. Past the end the last shift still applies.
    const Case cases[] = {
        {"none", {}, 1250.0, {1250.0}},
        {"none, before the start", {}, 900.0, {900.0}},
        {"set back, twice", {{1200, 1200, 1120}}, 1150.0, {1150.0, 1230.0}},
        {"set back, once", {{1200, 1200, 1120}}, 1220.0, {1300.0}},
        {"set back, on the equation", {{1200, 1200, 1120}}, 1200.0, {1200.0, 1280.0}},
        {"set back, past the end", {{1200, 1200, 1120}}, 1450.0, {1530.0}},
        {"forward, in the gap", {{1200, 1200, 1300}}, 1250.0, {}},
        {"forward, back value", {{1200, 1200, 1300}}, 1200.0, {1200.0}},
        {"forward, ahead value", {{1200, 1200, 1300}}, 1300.0, {1200.0}},
        {"forward, after", {{1200, 1200, 1300}}, 1350.0, {1250.0}},
        {"back equals ahead", {{1200, 1200, 1200}}, 1200.0, {1200.0}},
        {"two at one station", {{1200, 1200, 1300}, {1200, 1300, 1250}}, 1350.0, {1300.0}},
        {"two at one station, first display", {{1200, 1200, 1300}, {1200, 1300, 1250}}, 1250.0, {1200.0}},
        {"unsorted", {{1300, 1300, 1310}, {1100, 1100, 1150}}, 1250.0, {1200.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlignmentQV a;
        buildStraight(a, 1000.0, 500.0);
        for (const Eq& e : c.equations) {
            addEquation(a, e.internal, e.back, e.ahead);
        }
        QList<double> got;
        // The result is 1 even for the case in the gap, which leaves the list empty; a caller has
        // to look at the size of the list.
        EXPECT_EQ(a.FindInternalStations(c.display, got), 1);
        ASSERT_EQ(got.size(), qsizetype(c.internals.size()));
        for (size_t k = 0; k < c.internals.size(); ++k) {
            EXPECT_NEAR(got[qsizetype(k)], c.internals[k], 1e-9);
            // Each candidate shows as the typed station again.
            if (got[qsizetype(k)] >= 1000.0) {
                // The second argument picks the side of an equation, 1 for back and 0 for ahead.
                // Away from an equation both give the same value.
                const double back = a.InternalToDisplayStation(got[qsizetype(k)], 1, nullptr);
                const double ahead = a.InternalToDisplayStation(got[qsizetype(k)], 0, nullptr);
                // Either side may match: the typed 1300 of the forward equation is internal 1200,
                // which shows 1200 as back and 1300 as ahead.
                EXPECT_TRUE(std::fabs(back - c.display) < 1e-9 || std::fabs(ahead - c.display) < 1e-9);
            }
        }
    }

    AlignmentQV a;
    buildStraight(a, 1000.0, 500.0);
    addEquation(a, 1200.0, 1200.0, 1120.0);
    EXPECT_EQ(a.InternalToDisplayStation(1200.0, 1, nullptr), 1200.0);
    EXPECT_EQ(a.InternalToDisplayStation(1200.0, 0, nullptr), 1120.0);
    EXPECT_EQ(a.InternalToDisplayStation(1250.0, 0, nullptr), 1170.0);
    QList<AlignmentStation> starts, ends;
    a.GetStationRegions(starts, ends);
    // One equation splits the alignment in two. The second region runs from internal 1200 to 1500
    // and shows 1120 to 1420.
    ASSERT_EQ(starts.size(), 2);
    EXPECT_EQ(starts[1].GetDisplaySta(), 1120.0);
    EXPECT_EQ(ends[1].GetInternalSta(), 1500.0);
    EXPECT_EQ(ends[1].GetDisplaySta(), 1420.0);
}

TEST_F(Stationing, ParseStationAsksOnlyWhenTheStationIsAmbiguous)
{
    AlignmentQV a;
    buildStraight(a, 1000.0, 500.0);
    addEquation(a, 1200.0, 1200.0, 1120.0);
    double out = -1.0;
    // Filled beforehand to check that a successful parse clears an old message.
    QString error = QStringLiteral("old");

    // 1220 fits just internal 1300, so the host must not be asked.
    EXPECT_EQ(a.ParseStation(QStringLiteral("1220"), &out, &error), 1);
    EXPECT_EQ(out, 1300.0);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(host.asked, 0);

    // Nothing chosen: the station stays unclear.
    EXPECT_EQ(a.ParseStation(QStringLiteral("1150"), &out, &error), 0);
    EXPECT_EQ(error, QStringLiteral("Unclear location for station \"1150\""));
    EXPECT_EQ(host.offered, (QList<double>{1150.0, 1230.0}));
    EXPECT_EQ(host.offeredDisplay, 1150.0);

    host.answer = 1;
    host.pick = 1230.0;
    EXPECT_EQ(a.ParseStation(QStringLiteral("1150"), &out, &error), 1);
    EXPECT_EQ(out, 1230.0);

    // The texts nan and inf can be read as floating-point numbers, so being convertible is not
    // enough: the station has to be finite. The output is set to 0 and does not keep the 1230
    // found above.
    for (const char* bad : {"abc", "", "nan", "inf"}) {
        EXPECT_EQ(a.ParseStation(QString::fromLatin1(bad), &out, &error), 0) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
        EXPECT_EQ(out, 0.0) << bad;
    }

    AlignmentQV gap;
    buildStraight(gap, 1000.0, 500.0);
    addEquation(gap, 1200.0, 1200.0, 1300.0);
    // Inside the gap there is nothing to choose from, so the error differs from that of an
    // ambiguous station.
    EXPECT_EQ(gap.ParseStation(QStringLiteral("1250"), &out, &error), 0);
    EXPECT_EQ(error, QStringLiteral("Station 1250 is not on the alignment."));

    // The default host has no station choice yet.
    setDesignHost(nullptr);
    // The message pointer may be null; the result alone reports the failure.
    EXPECT_EQ(a.ParseStation(QStringLiteral("1150"), &out, nullptr), 0);
    // The remaining steps of the test and its TearDown expect the scripted host again.
    setDesignHost(&host);
}

TEST_F(Stationing, EquationsTakeTheirBackFromTheOthersAndSortFirst)
{
    AlignmentQV a;
    buildStraight(a, 1000.0, 500.0);
    addEquation(a, 1200.0, 1200.0, 1300.0);
    auto* e = new StaEquation(a.staequation());
    // The back value is not passed in but worked out from the equations already present: at
    // internal 1400 the earlier one adds 100, so it is 1500.
    ASSERT_EQ(e->AssignFromXML(QStringLiteral("1400"), QStringLiteral("1450"), QStringLiteral("ramp")), 1);
    EXPECT_EQ(e->getStaBack(), 1500.0);
    EXPECT_EQ(e->getDesc(), QStringLiteral("ramp"));
    EXPECT_EQ(e->AssignFromXML(QStringLiteral("x"), QStringLiteral("1450"), QString()), 0);
    EXPECT_EQ(e->getStaInternal(), 1400.0) << "a refused text leaves the equation as it was";
    // Put in front directly, not through AddStaEquation, so that the list is out of order when the
    // methods below read it.
    a.staequation()->list().prepend(e);

    // Sorted in place; the equation at an element's start goes before it.
    addEquation(a, 1000.0, 1000.0, 2000.0);
    QList<Object*> order;
    a.GetElementsAndEquations(order);
    // One line and three equations: the equation at 1000, the line that starts there, then the
    // equations at 1200 and 1400.
    ASSERT_EQ(order.size(), 4);
    EXPECT_EQ(order[0]->getKind(), LXK_StaEquation);
    EXPECT_EQ(order[1]->getKind(), LXK_Line);
    // The method accepts an equation as well as a geometry element and gives its internal station.
    EXPECT_EQ(a.GetElementStartStation(order[2]), 1200.0);
    EXPECT_EQ(order[3], e);
    QList<double> s, en, sh;
    a.GetStationRanges(s, en, sh);
    EXPECT_EQ(a.staequation()->list().first()->getKind(), LXK_StaEquation);
    // The equation placed at the front is now last, so the stored list itself was sorted and not
    // just a copy.
    EXPECT_EQ(static_cast<StaEquation*>(a.staequation()->list().last())->getStaInternal(), 1400.0);
}

TEST_F(Stationing, ElementStartsWithoutTangencyOnlyRechainTheFirst)
{
    const Road road;
    AlignmentQV a;
    buildRoad(a, road);
    // Station and point are both changed, so the test can tell which of the two each element takes
    // over.
    a.setStaStart(500.0);
    a.getStart()->setPnt(P(kE0 - 30.0, kN0));
    auto* second = dynamic_cast<SpiralQV*>(a.GetElementAt(1));
    const double spiralE = second->getStart()->getEasting();
    // The host does not force tangency, so the result is 0 and the coordinates of the later
    // elements stay. Their stations are still counted on from the new start: 500, 600, 640, 700,
    // 740.
    EXPECT_EQ(a.UpdateElementStarts(1), 0);
    auto* first = dynamic_cast<LineQV*>(a.GetElementAt(0));
    EXPECT_EQ(first->getStart()->getEasting(), kE0 - 30.0);
    EXPECT_EQ(second->getStart()->getEasting(), spiralE);
    const double starts[] = {500.0, 600.0, 640.0, 700.0, 740.0};
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(dynamic_cast<CoordGeomType*>(a.GetElementAt(k))->getStaStart(), starts[k], 1e-9) << k;
    }
}

TEST_F(Stationing, ForcedTangencyTurnsAndReports)
{
    host.force = 1;
    struct Case
    {
        const char* name;
        double curveDir;   // start direction of the curve after a line north
        int turned;
    };
    // The line before the curve heads 359.9999995. A curve starting at 0 differs from it by five
    // ten-millionths across north and must not be turned; one starting at 0.00002 differs by about
    // 0.00002 and is.
    const Case cases[] = {{"ten degrees off", 10.0, 1},
                          {"wrap just below 360", 0.0, 0},
                          {"two hundred-thousandths", 0.00002, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlignmentQV a;
        a.setName(QStringLiteral("Ramp"));
        a.setStaStart(0.0);
        a.getStart()->setPnt(P(kE0, kN0));
        CoordGeomQV* g = a.GetCoordGeoms()->GetFirst();
        auto* line = addLine(g, {kE0, kN0}, {kE0, kN0 + 100.0});
        line->setDir(359.9999995);
        const XY s{kE0, kN0 + 100.0};
        // The centre lies square to the wanted start direction, which is what gives the curve that
        // direction at its start.
        const XY centre = right(s, rad(c.curveDir), 50.0);
        const double az0 = std::atan2(s.e - centre.e, s.n - centre.n);
        // A clockwise sweep of one radian on radius 50, so the curve is 50 long whatever its
        // direction.
        auto* curve = addCurve(g, s, centre, {centre.e + 50.0 * std::sin(az0 + 1.0), centre.n + 50.0 * std::cos(az0 + 1.0)}, 1);
        const double length = curve->getLength();
        QString shown;
        if (c.turned) {
            // An answer is queued just for the cases that turn something. A message in the other
            // case would reach the strict handler and fail the test in TearDown.
            ModalScript::QueueAnswer([&shown](CDialog*, const QString& text) {
                shown = text;
                return 0;
            });
        }
        EXPECT_EQ(a.UpdateElementStarts(1), c.turned);
        // Compared through difazm because the direction may come out just below 360 instead of
        // just above 0.
        EXPECT_NEAR(difazm(curve->getDirStart(), 0.0), 0.0, 1e-5);
        // Turning the curve may change its direction but neither its length nor its start, which
        // stays at the end of the line.
        EXPECT_NEAR(curve->getLength(), length, 1e-9);
        EXPECT_NEAR(curve->getStart()->getNorthing(), kN0 + 100.0, 1e-9);
        if (c.turned) {
            EXPECT_TRUE(shown.contains(QStringLiteral("Ramp"))) << shown.toStdString();
            EXPECT_TRUE(shown.contains(QStringLiteral("Curve at 100.000"))) << shown.toStdString();
        }
    }

    // Two lines in a row stay as they are.
    AlignmentQV corner;
    buildStraight(corner, 0.0, 100.0);
    auto* east = addLine(corner.GetCoordGeoms()->GetFirst(), {kE0, kN0 + 100.0}, {kE0 + 50.0, kN0 + 100.0});
    // A right angle between two lines is a real corner, so even with tangency forced nothing is
    // turned and no message appears.
    EXPECT_EQ(corner.UpdateElementStarts(1), 0);
    EXPECT_EQ(east->getDir(), 90.0);
}

TEST_F(Stationing, ChainsTakeUpTheirLengthOfStationing)
{
    PointDoc doc;
    doc.add(QStringLiteral("C1"), 0.0, 100.0);
    doc.add(QStringLiteral("C2"), 0.0, 150.0);
    // The chain holds point names, so the alignment needs the document to look up their
    // coordinates.
    AlignmentQV a(&doc);
    buildStraight(a, 1000.0, 100.0);
    CoordGeomQV* g = a.GetCoordGeoms()->GetFirst();
    auto* chain = new ChainQV(g);
    chain->pointNames() << QStringLiteral("C1") << QStringLiteral("C2");
    g->GeomList().append(chain);
    auto* last = addLine(g, {kE0, kN0 + 150.0}, {kE0, kN0 + 250.0});
    // The chain points are nowhere near the line, and only their distance of 50 counts: the last
    // line starts at 1000 + 100 + 50 = 1150.
    EXPECT_EQ(a.UpdateElementStarts(0), 0);
    EXPECT_EQ(last->getStaStart(), 1150.0);
    EXPECT_EQ(a.GetElementStartStation(last), 1150.0);
    EXPECT_EQ(a.GetLength(), 250.0);
}

TEST_F(Stationing, MoveStartTakesEquationsAndProfilesAlong)
{
    const Road road;
    AlignmentQV a;
    buildRoad(a, road);
    addEquation(a, 1250.0, 1250.0, 1300.0);
    auto* profile = new Profile(a.GetProfiles());
    a.GetProfiles()->setAt(QStringLiteral("P"), profile);
    auto* vertical = new ProfAlign(profile);
    profile->GetProfAlignCollection()->setAt(QStringLiteral("FG"), vertical);
    // The stations of a profile follow the alignment: its start, a place in between and its end.
    for (double st : {1000.0, 1150.0, 1340.0}) {
        auto* pvi = new PVI(vertical);
        pvi->setStation(st);
        vertical->PVIElements().append(pvi);
    }
    auto* curve = dynamic_cast<CurveQV*>(a.GetElementAt(2));
    // Taken before the move, since a shift of the start must not alter the shape or the direction
    // of an element.
    const double radius = curve->getRadius(), length = curve->getLength(), dir = curve->getDirStart();

    // The start station goes from 1000 to 1100, so equation and profile stations all grow by 100,
    // while the geometry moves 10 east and 20 north.
    EXPECT_EQ(a.MoveStart(1100.0, kE0 + 10.0, kN0 + 20.0), 1);
    EXPECT_EQ(a.getStaStart(), 1100.0);
    EXPECT_EQ(static_cast<StaEquation*>(a.staequation()->list().first())->getStaInternal(), 1350.0);
    const double want[] = {1100.0, 1250.0, 1440.0};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(vertical->PVIElements()[k]->getStation(), want[k]);
    }
    EXPECT_NEAR(curve->getRadius(), radius, 1e-9);
    EXPECT_NEAR(curve->getLength(), length, 1e-9);
    EXPECT_NEAR(curve->getDirStart(), dir, 1e-9);
    const auto* spiral = dynamic_cast<SpiralQV*>(a.GetElementAt(1));
    // The curve must still begin where the spiral ends: moving elements one by one would otherwise
    // open a gap.
    EXPECT_NEAR(curve->getStart()->getEasting(), spiral->getEnd()->getEasting(), 1e-9);
    EXPECT_NEAR(curve->getStart()->getNorthing(), road.SC.n + 20.0, 1e-6);
    // 1100 plus the 100 of the line and the 40 of the spiral.
    EXPECT_EQ(curve->getStaStart(), 1240.0);
    EXPECT_EQ(a.SelectFirstProfile(), 1);
    EXPECT_EQ(a.GetCurrentProfile(), vertical);
    EXPECT_EQ(a.GetCurrentProfileName(), QStringLiteral("FG"));
}

TEST_F(Stationing, ValidStartNeedsAStationAndAPointThatExists)
{
    PointDoc doc;
    doc.add(QStringLiteral("BM1"), 1.0, 2.0);
    AlignmentQV a(&doc);
    EXPECT_EQ(a.HasValidStart(), 0);
    a.setStaStart(0.0);
    // Station 0 is a real station, so an unset one must be told apart from zero. What is missing
    // here is the point.
    EXPECT_EQ(a.HasValidStart(), 0) << "no start point";
    a.getStart()->setPnt(P(kE0, kN0));
    EXPECT_EQ(a.HasValidStart(), 1);
    a.getStart()->setPntRef(QStringLiteral("nowhere"));
    // The reference takes precedence: the coordinates set above do not help when the named point
    // is not in the document.
    EXPECT_EQ(a.HasValidStart(), 0);
    a.getStart()->setPntRef(QStringLiteral("BM1"));
    EXPECT_EQ(a.HasValidStart(), 1);
}

TEST_F(Stationing, LandXmlElementIsTheFixtureAndWellFormed)
{
    const Road road;
    AlignmentQV a;
    buildRoad(a, road);
    a.setLength(1.0); // a stale length read from a file is not written
    // The ampersand checks that text is escaped on its way into the XML.
    a.setDesc(QStringLiteral("Main & side"));
    addEquation(a, 1250.0, 1250.0, 1300.0);
    auto* profile = new Profile(a.GetProfiles());
    profile->setName(QStringLiteral("P"));
    a.GetProfiles()->setAt(QStringLiteral("P"), profile);
    FStream s;
    a.toXml(s);
    const QByteArray want = [] {
        // A file that cannot be opened gives an empty array, which the assertion below reports
        // before the texts are compared.
        QFile f(qvtest::dataFile(QStringLiteral("design/alignment.xml")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(want.isEmpty());
    // Compared byte by byte, so a change in attribute order or number format fails too. Trimming
    // drops just the white space around the text in the data file.
    EXPECT_EQ(s.bytes(), want.trimmed());

    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty()) {
        // By now the comparison with the data file is done; just the check for well-formed XML is
        // skipped.
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    }
    qvtest::TempFolder dir;
    dir.write(QStringLiteral("a.xml"), s.bytes());
    QProcess lint;
    lint.start(xmllint, {QStringLiteral("--noout"), dir.file(QStringLiteral("a.xml"))});
    // Also false when the program could not be started, so the exit code is read after a finished
    // run alone.
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}

TEST_F(Stationing, SummaryText)
{
    AlignmentQV a;
    a.setName(QStringLiteral("Main"));
    a.setDesc(QStringLiteral("centre line"));
    buildStraight(a, 1000.0, 250.0);
    addEquation(a, 1100.0, 1100.0, 1150.0);
    QString hud;
    a.getHUDInfo(hud);
    // The end is a displayed station: internal 1250 lies past the equation, which adds 50, so it
    // shows as 1300. The length stays the true 250 of the line.
    EXPECT_EQ(hud, QStringLiteral("Alignment: Main  centre line\r\nStart: 1000.000  End: 1300.000\r\nLength: 250.000"));
}

namespace {

// A null description leaves the surface without one, and its label is then just the name.
CrossSectQV* addSection(AlignmentQV& a, double station, std::initializer_list<std::pair<const char*, const char*>> surfaces)
{
    auto* x = new CrossSectQV(a.GetCrossSects());
    x->setSta(station);
    for (const auto& [name, desc] : surfaces) {
        auto* s = new CrossSectSurfQV(x);
        s->setName(QString::fromLatin1(name));
        if (desc) {
            s->setDesc(QString::fromLatin1(desc));
        }
        x->GetSurfaceCollection()->append(s);
    }
    a.GetCrossSects()->GetCrossSectList().append(x);
    return x;
}

} // namespace

TEST_F(Stationing, NewAndLoadedAlignmentsInTheDocument)
{
    Alignments container;
    auto* a = new AlignmentQV(&container);
    // Registers the alignment under its name and gives it one geometry collection with no
    // elements, so a search by name works at once.
    a->InitNew(&container, QStringLiteral("CL"));
    EXPECT_EQ(container.findAlignment(QStringLiteral("CL")), a);
    EXPECT_EQ(a->getName(), QStringLiteral("CL"));
    ASSERT_EQ(a->GetCoordGeoms()->count(), 1);
    EXPECT_EQ(a->GetElementCount(), 0);

    // The first alignment loaded becomes the working alignment of staking,
    // and stops being it when it goes.
    StakeApp app;
    // Made on the heap so that the test can delete it while the second alignment is still alive.
    AlignmentQV* first = new AlignmentQV;
    AlignmentQV second;
    first->OnLoaded();
    second.OnLoaded();
    ASSERT_NE(app.StakeManagerIfMade(), nullptr);
    EXPECT_EQ(app.StakeManagerIfMade()->GetWorkingAlignment(), first);
    delete first;
    // The second alignment does not move up: after the working one is deleted there is none.
    EXPECT_EQ(app.StakeManagerIfMade()->GetWorkingAlignment(), nullptr);
}

TEST_F(Stationing, CrossSectionStationsAndSurfaceNames)
{
    AlignmentQV a;
    addSection(a, 1000.0, {{"EG", nullptr}, {"FG", "design"}});
    addSection(a, 1020.0, {{"FG", "design"}});
    addSection(a, 1040.0, {{"EG", nullptr}});
    // The list goes in with one of the names already present, so the method must add to it without
    // doubling EG. The result 2 is the size of the list afterwards, not the number added.
    QStringList names{QStringLiteral("EG")};
    EXPECT_EQ(a.GetCrossSectSurfaceNames(names), 2);
    EXPECT_EQ(names, (QStringList{QStringLiteral("EG"), QStringLiteral("FG (design)")}));
    EXPECT_EQ(a.GetCrossSectAtStation(1020.0), a.GetCrossSects()->GetCrossSectList()[1]);
    // Stations are not rounded to the nearest section: half a unit away finds nothing.
    EXPECT_EQ(a.GetCrossSectAtStation(1020.5), nullptr);

    CComboBox combo;
    ASSERT_TRUE(combo.Create(nullptr, CRect(0, 0, 120, 80)));
    const QString exclude = QStringLiteral("EG");
    // EG is passed over as a surface, not as a section: the section at 1000 remains because it
    // also has FG, the one at 1040 has nothing left.
    a.FillCrossSectionStations(&combo, &exclude);
    ASSERT_EQ(combo.GetCount(), 2) << "the section with only the left-out surface is passed over";
    EXPECT_EQ(combo.GetLBText(0), QStringLiteral("1000.000"));
    EXPECT_EQ(combo.GetLBText(1), QStringLiteral("1020.000"));
    // The item data holds a pointer to the surface, so the entries can be used just as long as the
    // alignment keeps its sections.
    const auto* first = reinterpret_cast<CrossSectSurfQV*>(combo.GetItemData(0));
    EXPECT_EQ(first->GetLabel(), QStringLiteral("FG (design)"));
    // Filling again must empty the box first: three sections give 3 entries, where adding to the
    // earlier 2 would give 5.
    a.FillCrossSectionStations(&combo, nullptr);
    EXPECT_EQ(combo.GetCount(), 3);
}
