// Figure geometry: walking segments, stationing, lengths, arcs, directions
// and areas, in closed form far from the origin and in both turning
// directions.
#include <gtest/gtest.h>

#include <QPointF>
#include <QProcess>
#include <QStringList>
#include <cmath>
#include <limits>
#include <numbers>

#include "FigureTestSupport.h"
#include "tools/SurveyGeom.h"

using figtest::E0;
using figtest::FigureBuilder;
using figtest::N0;
using figtest::Node;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTol = 1e-8;
constexpr int L = CFigures::SegLine, C1 = CFigures::SegArcShort, C2 = CFigures::SegArcLong,
              A3 = CFigures::SegArcPoint, S6 = CFigures::SegSpline, K7 = CFigures::SegCircle;

// A point at an azimuth (degrees) and distance from a centre.
Node polar(const char* id, double ce, double cn, double az, double r, int type = L, double z = NOVALUE)
{
    const double a = az * kPi / 180.0;
    return {id, ce + r * std::sin(a), cn + r * std::cos(a), z, type};
}

} // namespace

class FigureGeometry : public ::testing::Test, protected FigureBuilder
{
};

// Which node ends the segment of each node, which starts the next segment
// and which type follows, on a figure of every segment kind and on the bad
// endings: an unfinished arc, a circle node, a last node and none.
TEST_F(FigureGeometry, WalksSegmentByKind)
{
    FigInfo* f = make({{"A", E0, N0},
                       {"B", E0 + 10, N0, NOVALUE, L},
                       {"C", E0 + 10, N0 - 5, NOVALUE, C1},
                       {"D", E0 + 15, N0 - 5, NOVALUE, L},
                       {"E", E0 + 20, N0, NOVALUE, A3},
                       {"F", E0 + 25, N0 - 5, NOVALUE, L},
                       {"G", E0 + 30, N0 - 6, NOVALUE, S6},
                       {"H", E0 + 35, N0 - 5, NOVALUE, C2}});
    FigInfo* circle = make({{"", E0, N0, NOVALUE, L, 7}, {"", E0 + 5, N0, NOVALUE, K7, 7}}, 6);
    struct Row
    {
        int node;
        int end;   // index, -1 none
        int next;  // index of the next segment start, -1 none
        int type;  // of the node after
    } rows[] = {
        {0, 1, 1, L}, {1, 3, 3, C1}, {2, 3, 3, L}, {3, 5, 5, A3},
        {4, 5, 5, L}, {5, 6, 6, S6}, {6, -1, -1, C2}, {7, -1, -1, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.node);
        const SegmentPnt* n = at(f, r.node);
        EXPECT_EQ(figures.GetSegmentEnd(n), r.end < 0 ? nullptr : at(f, r.end));
        EXPECT_EQ(figures.GetNextSegmentStart(n), r.next < 0 ? nullptr : at(f, r.next));
        EXPECT_EQ(figures.GetNextSegmentType(n), r.type);
    }
    EXPECT_EQ(figures.InitSegmentStationing(at(f, 6)), 0) << "unfinished arc";
    EXPECT_EQ(figures.GetSegmentEnd(circle->first), nullptr);
    EXPECT_EQ(figures.InitSegmentStationing(circle->first), 0);
    EXPECT_EQ(figures.GetSegmentEnd(nullptr), nullptr);
    EXPECT_EQ(figures.GetNextSegmentStart(nullptr), nullptr);
    EXPECT_EQ(figures.GetNextSegmentType(nullptr), -1);
    EXPECT_EQ(figures.InitSegmentStationing(nullptr), 0);
}

namespace {

// One segment from S, due north of the centre (E0, N0) at radius 50, or a
// line from the centre on the 3-4-5 direction.
struct SegCase
{
    const char* name;
    int type;       // of the middle node
    double endAz;   // azimuth of the end from the centre
    double midAz;   // type 3: azimuth of the point on the arc
    int clockwise;  // expected turning
    double sweep;   // expected degrees
};

constexpr double kR = 50.0;

const SegCase kSegments[] = {
    {"line", L, 0, 0, 0, 0},
    {"quarter about centre, clockwise", C1, 90, 0, 1, 90},
    {"quarter about centre, counter-clockwise", C1, 270, 0, 0, 90},
    {"long way, clockwise", C2, 270, 0, 1, 270},
    {"long way, counter-clockwise", C2, 90, 0, 0, 270},
    {"through a point, clockwise", A3, 90, 45, 1, 90},
    {"through a point, counter-clockwise", A3, 270, 315, 0, 90},
    {"through a point, long clockwise", A3, 270, 135, 1, 270},
};

FigInfo* segmentFigure(FigureBuilder& b, const SegCase& c)
{
    if (c.type == L) {
        return b.make({{"S", E0, N0}, {"E", E0 + 30, N0 + 40}});
    }
    const Node s = polar("S", E0, N0, 0, kR);
    const Node e = polar("E", E0, N0, c.endAz, kR);
    const Node m = c.type == A3 ? polar("M", E0, N0, c.midAz, kR, A3) : Node{"M", E0, N0, NOVALUE, c.type};
    return b.make({s, m, e});
}

// The expected point at a station and offset right of travel.
void expectedPoint(const SegCase& c, double d, double o, double* e, double* n)
{
    if (c.type == L) {
        *e = E0 + d * 0.6 + o * 0.8;
        *n = N0 + d * 0.8 - o * 0.6;
        return;
    }
    const double turn = (c.clockwise ? 1.0 : -1.0) * d / kR;
    const double r = c.clockwise ? kR - o : kR + o;
    *e = E0 + r * std::sin(turn);
    *n = N0 + r * std::cos(turn);
}

} // namespace

// Points at stations and offsets on every segment kind, then back to the
// same station and offset with the foot point on the segment.
TEST_F(FigureGeometry, PointAtStationOffsetAndBack)
{
    for (const SegCase& c : kSegments) {
        SCOPED_TRACE(c.name);
        FigInfo* f = segmentFigure(*this, c);
        const double length = c.type == L ? 50.0 : kR * c.sweep * kPi / 180.0;
        EXPECT_NEAR(figures.GetSegmentLength(f->first, 1), length, kTol);
        ASSERT_EQ(figures.InitSegmentStationing(f->first), 1);
        EXPECT_EQ(stacalc_getDir(figures.SegmentStationing()), c.type == L ? 0 : (c.clockwise ? 1 : -1));
        const double stations[] = {0.0, length * 0.25, length * 0.5, length};
        const double offsets[] = {0.0, 3.5, -7.25};
        for (double d : stations) {
            for (double o : offsets) {
                Pnt p;
                ASSERT_EQ(figures.GetPointOnSegment(f->first, d, o, &p), 1);
                double e = 0, n = 0;
                expectedPoint(c, d, o, &e, &n);
                EXPECT_NEAR(p.X, e, kTol) << d << " " << o;
                EXPECT_NEAR(p.Y, n, kTol) << d << " " << o;
                double back = -1, off = -1;
                Pnt foot;
                ASSERT_EQ(figures.GetStationOffsetOnSegment(f->first, p, &back, &off, &foot), 1);
                EXPECT_NEAR(back, d, kTol);
                EXPECT_NEAR(off, o, kTol);
                expectedPoint(c, d, 0.0, &e, &n);
                EXPECT_NEAR(foot.X, e, kTol);
                EXPECT_NEAR(foot.Y, n, kTol);
            }
        }
        // Beside the segment, past its end.
        Pnt far;
        double e = 0, n = 0;
        expectedPoint(c, length + 5.0, 0.0, &e, &n);
        far.SetXYZ(e, n, NOVALUE);
        EXPECT_EQ(figures.GetStationOffsetOnSegment(f->first, far, nullptr, nullptr), 0);
    }
}

// Plan and 3D lengths: the rise from the start to the segment's end, never
// the centre's elevation; nothing without both elevations.
TEST_F(FigureGeometry, SegmentAndFigureLengths)
{
    const double quarter = kR * kPi / 2.0;
    struct Row
    {
        const char* name;
        FigInfo* f;
        double plan, slope;
    } rows[] = {
        {"line with elevations", make({{"A", E0, N0, 0.0}, {"B", E0 + 6, N0 + 8, 3.0}}), 10.0, std::sqrt(109.0)},
        {"line, end without elevation", make({{"A", E0, N0, 0.0}, {"B", E0 + 6, N0 + 8}}), 10.0, 10.0},
        {"line, start without elevation", make({{"A", E0, N0}, {"B", E0 + 6, N0 + 8, 3.0}}), 10.0, 10.0},
        {"arc, centre high", make({polar("A", E0, N0, 0, kR, L, 0.0), {"C", E0, N0, 1000.0, C1},
                                  polar("B", E0, N0, 90, kR, L, 3.0)}),
         quarter, std::hypot(quarter, 3.0)},
        {"spline step is its chord", make({{"A", E0, N0, 1.0}, {"B", E0 + 6, N0 - 8, 1.0, S6}}), 10.0, 10.0},
        {"coincident points, a vertical step", make({{"A", E0, N0, 1.0}, {"B", E0, N0, 5.0}}), 0.0, 4.0},
        {"unfinished arc", make({{"A", E0, N0, 0.0}, {"C", E0 + 5, N0, 7.0, C1}}), 0.0, 0.0},
        {"single node", make({{"A", E0, N0, 0.0}}), 0.0, 0.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(figures.GetSegmentLength(r.f->first, 1), r.plan, kTol);
        EXPECT_NEAR(figures.GetSegmentLength(r.f->first, 0), r.slope, kTol);
        EXPECT_NEAR(figures.GetFigureLength(r.f, 1), r.plan, kTol);
        EXPECT_NEAR(figures.GetFigureLength(r.f, 0), r.slope, kTol);
    }
    // A figure of several segments sums them; an arc's two nodes count once.
    FigInfo* f = make({{"A", E0, N0, 0.0}, {"B", E0 + 6, N0 + 8, 3.0}, {"C", E0 + 6, N0 + 8 - kR, 50.0, C1},
                       {"D", E0 + 6 + kR, N0 + 8 - kR, 3.0}, {"E", E0 + 6 + kR, N0 - 42 - 10, 3.0}});
    EXPECT_NEAR(figures.GetFigureLength(f, 1), 10.0 + quarter + 10.0, kTol);
    EXPECT_NEAR(figures.GetFigureLength(f, 0), std::sqrt(109.0) + quarter + 10.0, kTol);
    EXPECT_EQ(figures.GetSegmentLength(nullptr, 0), 0.0);
    EXPECT_EQ(figures.GetFigureLength(nullptr, 0), 0.0);
}

// A line east, a clockwise quarter turning south, a line south: points
// across the joins and on the extensions before the start and past the end.
TEST_F(FigureGeometry, PointAtFigureStation)
{
    const double q = 25.0 * kPi;
    FigInfo* f = make({{"A", E0, N0, 0.0}, {"B", E0 + 100, N0, 10.0}, {"C", E0 + 100, N0 - 50, NOVALUE, C1},
                       {"D", E0 + 150, N0 - 50, 20.0}, {"E", E0 + 150, N0 - 150, 30.0}});
    const double h = std::sqrt(0.5);
    struct Row
    {
        double station, offset, e, n;
    } rows[] = {
        {-10.0, 0.0, E0 - 10, N0},
        {0.0, 2.0, E0, N0 - 2},
        {50.0, -2.0, E0 + 50, N0 + 2},
        {100.0, 0.0, E0 + 100, N0},
        {100.0 + q / 2, 0.0, E0 + 100 + 50 * h, N0 - 50 + 50 * h},
        {100.0 + q / 2, 10.0, E0 + 100 + 40 * h, N0 - 50 + 40 * h},
        {100.0 + q, 0.0, E0 + 150, N0 - 50},
        {130.0 + q, 1.0, E0 + 149, N0 - 80},
        {200.0 + q, 0.0, E0 + 150, N0 - 150},
        {220.0 + q, -3.0, E0 + 153, N0 - 170},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.station);
        Pnt p;
        ASSERT_EQ(figures.GetPointAtFigureStation(f, r.station, r.offset, &p), 1);
        EXPECT_NEAR(p.X, r.e, kTol);
        EXPECT_NEAR(p.Y, r.n, kTol);
    }
    // Elevations follow each segment from its start to its end.
    Pnt mid;
    ASSERT_EQ(figures.GetPointAtFigureStation(f, 50.0, 0.0, &mid), 1);
    EXPECT_NEAR(mid.Z, 5.0, kTol);
    ASSERT_EQ(figures.GetPointAtFigureStation(f, 150.0 + q, 0.0, &mid), 1);
    EXPECT_NEAR(mid.Z, 25.0, kTol);

    // A step of no length at the start is passed over to the next segment.
    FigInfo* g = make({{"A", E0, N0}, {"A2", E0, N0}, {"B", E0, N0 + 10}});
    Pnt p;
    ASSERT_EQ(figures.GetPointAtFigureStation(g, 4.0, 0.0, &p), 1);
    EXPECT_NEAR(p.Y, N0 + 4.0, kTol);
    EXPECT_EQ(figures.GetPointAtFigureStation(make({{"A", E0, N0}}), 0.0, 0.0, &p), 0);
    EXPECT_EQ(figures.GetPointAtFigureStation(nullptr, 0.0, 0.0, &p), 0);
    EXPECT_EQ(figures.GetPointAtFigureStation(f, NOVALUE, 0.0, &p), 0);
}

// Centres and radii: the stored centre of arcs about a centre, the circle
// through three points with the mean elevation, nothing for the rest.
TEST_F(FigureGeometry, ArcCentreAndRadius)
{
    FigInfo* about = make({polar("A", E0, N0, 30, kR), {"C", E0, N0, 7.0, C2}, polar("B", E0, N0, 100, kR)});
    FigInfo* through = make({polar("A", E0, N0, 30, kR, L, 1.0), polar("M", E0, N0, 60, kR, A3, 2.0),
                             polar("B", E0, N0, 100, kR, L, 6.0)});
    FigInfo* noZ = make({polar("A", E0, N0, 30, kR, L, 1.0), polar("M", E0, N0, 60, kR, A3),
                         polar("B", E0, N0, 100, kR, L, 6.0)});
    FigInfo* straight = make({{"A", E0, N0}, {"M", E0 + 1, N0 + 1, NOVALUE, A3}, {"B", E0 + 2, N0 + 2}});
    FigInfo* unfinished = make({{"A", E0, N0}, {"M", E0 + 1, N0 + 2, NOVALUE, A3}});
    FigInfo* line = make({{"A", E0, N0}, {"B", E0 + 1, N0}});
    struct Row
    {
        const char* name;
        const SegmentPnt* node;
        int found;
        double z;
    } rows[] = {
        {"about a centre", about->first, 1, 7.0},
        {"through a point", through->first, 1, 3.0},
        {"through a point, one elevation missing", noZ->first, 1, NOVALUE},
        {"three points on a line", straight->first, 0, 0},
        {"arc without end", unfinished->first, 0, 0},
        {"line", line->first, 0, 0},
        {"last node", line->last, 0, 0},
        {"none", nullptr, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Pnt c;
        double radius = -1.0;
        EXPECT_EQ(figures.GetArcCentre(r.node, &c), r.found);
        EXPECT_EQ(figures.GetArcRadius(r.node, &radius), r.found);
        if (r.found) {
            EXPECT_NEAR(c.X, E0, 1e-7);
            EXPECT_NEAR(c.Y, N0, 1e-7);
            EXPECT_DOUBLE_EQ(c.Z, r.z);
            EXPECT_NEAR(radius, kR, 1e-7);
        } else {
            EXPECT_EQ(radius, -1.0);
        }
    }
}

// The sweep rule of a given direction, either side of a half circle and on
// it, starting from several azimuths.
TEST_F(FigureGeometry, LargeArcAtTheHalfCircle)
{
    const Pnt c("C", E0, N0, NOVALUE);
    struct Row
    {
        double clockwiseSweep;
        int largeClockwise, largeCounter;
    } rows[] = {
        {179.9, 0, 1}, {180.0, 0, 1}, {180.1, 1, 0}, {10.0, 0, 1}, {350.0, 1, 0},
    };
    for (double from : {0.0, 37.5, 200.0, 359.0}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << from << " + " << r.clockwiseSweep);
            const Node s = polar("S", E0, N0, from, kR), e = polar("E", E0, N0, from + r.clockwiseSweep, kR);
            const Pnt sp("S", s.e, s.n, NOVALUE), ep("E", e.e, e.n, NOVALUE);
            EXPECT_EQ(CFigures::IsLargeArc(sp, c, ep, 0), r.largeClockwise);
            EXPECT_EQ(CFigures::IsLargeArc(sp, c, ep, 1), r.largeCounter);
            EXPECT_EQ(CFigures::IsLargeArc(sp, c, ep, 2), 0);
        }
    }
    EXPECT_EQ(CFigures::IsLargeArc(c, c, Pnt("E", E0 + 1, N0, NOVALUE), 1), 0) << "start on the centre";
}

// Which way an arc about a centre turns, by the long-way flag.
TEST_F(FigureGeometry, ArcTurning)
{
    const Pnt c("C", E0, N0, NOVALUE);
    struct Row
    {
        const char* name;
        double endAz;
        int longWay, counterClockwise;
    } rows[] = {
        {"short clockwise", 90, 0, 0},          {"long the other way", 90, 1, 1},
        {"short counter-clockwise", 270, 0, 1}, {"long clockwise", 270, 1, 0},
        {"half circle short", 180, 0, 0},       {"half circle long", 180, 1, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Node s = polar("S", E0, N0, 0, kR), e = polar("E", E0, N0, r.endAz, kR);
        EXPECT_EQ(CFigures::IsArcCounterClockwise(Pnt("S", s.e, s.n, 0), c, Pnt("E", e.e, e.n, 0), r.longWay),
                  r.counterClockwise);
    }
    EXPECT_EQ(CFigures::IsArcCounterClockwise(c, c, Pnt("E", E0 + 1, N0, 0), 1), 0) << "no radius";
}

// The direction of travel on arriving at a node: along lines and spline
// steps, tangent at the end of arcs of every kind and turning.
TEST_F(FigureGeometry, DirectionAtNode)
{
    struct Row
    {
        const char* name;
        FigInfo* f;
        int node;
        double direction;
    } rows[] = {
        {"first node", make({{"A", E0, N0}, {"B", E0 + 1, N0}}), 0, NOVALUE},
        {"line east", make({{"A", E0, N0}, {"B", E0 + 1, N0}}), 1, 90.0},
        {"spline step", make({{"A", E0, N0}, {"B", E0 - 1, N0 - 1, NOVALUE, S6}}), 1, 225.0},
        // Quarters from due north of the centre.
        {"clockwise about a centre", make({polar("S", E0, N0, 0, kR), {"C", E0, N0, NOVALUE, C1},
                                           polar("E", E0, N0, 90, kR)}), 2, 180.0},
        {"counter-clockwise about a centre", make({polar("S", E0, N0, 0, kR), {"C", E0, N0, NOVALUE, C1},
                                                   polar("E", E0, N0, 270, kR)}), 2, 180.0},
        {"long way clockwise", make({polar("S", E0, N0, 0, kR), {"C", E0, N0, NOVALUE, C2},
                                     polar("E", E0, N0, 270, kR)}), 2, 0.0},
        {"through a point clockwise", make({polar("S", E0, N0, 0, kR), polar("M", E0, N0, 45, kR, A3),
                                            polar("E", E0, N0, 90, kR)}), 2, 180.0},
        {"through a point counter-clockwise", make({polar("S", E0, N0, 0, kR), polar("M", E0, N0, 300, kR, A3),
                                                    polar("E", E0, N0, 240, kR)}), 2, 150.0},
        {"arc that cannot be formed: its chord", make({{"S", E0, N0}, {"M", E0 + 1, N0 + 1, NOVALUE, A3},
                                                        {"E", E0 + 2, N0 + 2}}), 2, 45.0},
        {"after a circle node", make({{"S", E0, N0}, {"M", E0 + 1, N0 + 1, NOVALUE, K7}, {"E", E0 + 2, N0}}), 2,
         NOVALUE},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const double d = figures.GetDirectionAtNode(at(r.f, r.node));
        if (r.direction == NOVALUE) {
            EXPECT_EQ(d, NOVALUE);
        } else {
            EXPECT_NEAR(d, r.direction, 1e-9);
        }
    }
    EXPECT_EQ(figures.GetDirectionAtNode(nullptr), NOVALUE);
}

// Closed by the first node's id; nameless drawing nodes by position.
TEST_F(FigureGeometry, ClosedFigures)
{
    struct Row
    {
        const char* name;
        FigInfo* f;
        int closed;
    } rows[] = {
        {"back to the first id", make({{"A", E0, N0}, {"B", E0 + 1, N0}, {"A", E0, N0}}), 1},
        {"open", make({{"A", E0, N0}, {"B", E0 + 1, N0}, {"C", E0, N0 + 1}}), 0},
        {"same place, other id", make({{"A", E0, N0}, {"B", E0 + 1, N0}, {"C", E0, N0}}), 0},
        {"single node", make({{"A", E0, N0}}), 1},
        {"nameless, back to the start", make({{"", E0, N0}, {"", E0 + 1, N0}, {"", E0, N0}}, 6), 1},
        {"nameless, open", make({{"", E0, N0}, {"", E0 + 1, N0}, {"", E0, N0 + 1}}, 6), 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(CFigures::IsClosedFigure(r.f), r.closed) << r.name;
    }
    FigInfo empty;
    EXPECT_EQ(CFigures::IsClosedFigure(&empty), 0);
    EXPECT_EQ(CFigures::IsClosedFigure(nullptr), 0);
}

// Areas and perimeters of closed figures with lines, arcs of both ways and
// of either turning, walked both ways round.
TEST_F(FigureGeometry, AreasOfClosedFigures)
{
    const double x = E0, y = N0;
    struct Row
    {
        const char* name;
        FigInfo* f;
        double area, perimeter;
    } rows[] = {
        {"rectangle counter-clockwise", make({{"A", x, y}, {"B", x + 20, y}, {"C", x + 20, y + 10},
                                              {"D", x, y + 10}, {"A", x, y}}), 200.0, 60.0},
        {"rectangle clockwise", make({{"A", x, y}, {"D", x, y + 10}, {"C", x + 20, y + 10},
                                      {"B", x + 20, y}, {"A", x, y}}), 200.0, 60.0},
        // A half circle bulging east: clockwise is the short way, so walked
        // counter-clockwise round it is the long way.
        {"half circle outside, walked clockwise", make({{"A", x, y}, {"D", x, y + 10}, {"C", x + 20, y + 10},
                                                        {"M", x + 20, y + 5, NOVALUE, C1}, {"B", x + 20, y},
                                                        {"A", x, y}}),
         200.0 + 12.5 * kPi, 50.0 + 5.0 * kPi},
        {"half circle outside, walked counter-clockwise", make({{"A", x, y}, {"B", x + 20, y},
                                                                {"M", x + 20, y + 5, NOVALUE, C2},
                                                                {"C", x + 20, y + 10}, {"D", x, y + 10},
                                                                {"A", x, y}}),
         200.0 + 12.5 * kPi, 50.0 + 5.0 * kPi},
        {"half circle through a point", make({{"A", x, y}, {"B", x + 20, y}, {"M", x + 25, y + 5, NOVALUE, A3},
                                              {"C", x + 20, y + 10}, {"D", x, y + 10}, {"A", x, y}}),
         200.0 + 12.5 * kPi, 50.0 + 5.0 * kPi},
        // Three quarters of a disc of radius 10 about the first point.
        {"long-way arc", make({{"A", x, y}, {"B", x + 10, y}, {"O", x, y, NOVALUE, C2}, {"D", x, y + 10},
                               {"A", x, y}}),
         75.0 * kPi, 20.0 + 15.0 * kPi},
        {"short-way arc", make({{"A", x, y}, {"D", x, y + 10}, {"O", x, y, NOVALUE, C1}, {"B", x + 10, y},
                                {"A", x, y}}),
         25.0 * kPi, 20.0 + 5.0 * kPi},
        {"spline steps as chords", make({{"A", x, y}, {"B", x + 20, y, NOVALUE, S6}, {"C", x + 20, y + 10, NOVALUE, S6},
                                         {"D", x, y + 10, NOVALUE, S6}, {"A", x, y, NOVALUE, S6}}),
         200.0, 60.0},
        {"single node", make({{"A", x, y}}), 0.0, 0.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        double area = -1, perimeter = -1;
        ASSERT_EQ(figures.GetFigureArea(r.f, &area, &perimeter), 1);
        EXPECT_NEAR(area, r.area, 1e-7);
        EXPECT_NEAR(perimeter, r.perimeter, 1e-7);
    }
    double area = -1;
    EXPECT_EQ(figures.GetFigureArea(make({{"A", x, y}, {"B", x + 1, y}, {"C", x, y + 1}}), &area, nullptr), 0);
    EXPECT_EQ(figures.GetFigureArea(nullptr, &area, nullptr), 0);
    EXPECT_EQ(area, -1);
}

namespace {

// Area and perimeter of a polygon as shapely computes them; empty when
// python3 or shapely is missing.
QStringList shapelyAreaAndLength(const QList<QPointF>& ring)
{
    QString coords;
    for (const QPointF& p : ring) {
        coords += QStringLiteral("(%1,%2),").arg(p.x(), 0, 'f', 6).arg(p.y(), 0, 'f', 6);
    }
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("from shapely.geometry import Polygon\n"
                             "p = Polygon([%1])\n"
                             "print(repr(p.area), repr(p.length))\n")
                  .arg(coords)});
    if (!py.waitForFinished(30000) || py.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// A figure of spline nodes measures the polygon of its chords, as shapely
// measures the same polygon.
TEST_F(FigureGeometry, SplineAreaMatchesShapely)
{
    const QList<QPointF> ring = {{E0, N0},           {E0 + 31.25, N0 - 4.5}, {E0 + 47.125, N0 + 12.75},
                                 {E0 + 40.5, N0 + 38}, {E0 + 12.375, N0 + 29.5}, {E0 - 6.25, N0 + 14}};
    const int types[] = {L, S6, S6, L, S6, S6};
    FigInfo* f = make({{"P0", ring[0].x(), ring[0].y()}});
    for (int i = 1; i < ring.size(); ++i) {
        figures.CreateSegment(f, Pnt(QStringLiteral("P%1").arg(i), ring[i].x(), ring[i].y(), NOVALUE), types[i], f->last);
    }
    figures.CreateSegment(f, Pnt(QStringLiteral("P0"), ring[0].x(), ring[0].y(), NOVALUE), S6, f->last);

    const QStringList peer = shapelyAreaAndLength(ring);
    if (peer.size() != 2) {
        GTEST_SKIP() << "python3 with shapely is not installed";
    }
    double area = 0, perimeter = 0;
    ASSERT_EQ(figures.GetFigureArea(f, &area, &perimeter), 1);
    EXPECT_NEAR(area, peer[0].toDouble(), 1e-6);
    EXPECT_NEAR(perimeter, peer[1].toDouble(), 1e-6);
}

// Coincident points, points without a finite position and arcs that cannot
// be formed give the documented 0 or no value, never inf or NaN.
TEST_F(FigureGeometry, NothingNonFiniteLeavesAQuery)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    FigInfo* figs[] = {
        make({{"A", E0, N0, 1.0}, {"B", E0, N0, 1.0}, {"A", E0, N0, 1.0}}),
        make({{"A", E0, N0, 1.0}, {"B", inf, N0, nan}, {"C", E0, nan, 2.0, C1}, {"D", E0, N0}, {"A", E0, N0}}),
        make({{"A", E0, N0}, {"C", E0, N0, NOVALUE, C2}, {"B", E0 + 5, N0}, {"M", E0 + 5, N0, NOVALUE, A3},
              {"A", E0, N0}}),
    };
    auto finiteOrNone = [](double v) { return v == NOVALUE || std::isfinite(v); };
    for (FigInfo* f : figs) {
        for (const SegmentPnt* n = f->first; n; n = n->next) {
            EXPECT_TRUE(std::isfinite(figures.GetSegmentLength(n, 0)));
            EXPECT_TRUE(std::isfinite(figures.GetSegmentLength(n, 1)));
            EXPECT_TRUE(finiteOrNone(figures.GetDirectionAtNode(n)));
            Pnt p;
            if (figures.GetPointOnSegment(n, 1.0, 1.0, &p)) {
                EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));
            }
            double r = 0.0;
            if (figures.GetArcRadius(n, &r)) {
                EXPECT_TRUE(std::isfinite(r));
            }
            double d = 0.0, o = 0.0;
            if (figures.GetStationOffsetOnSegment(n, Pnt("P", E0 + 1, N0 + 1, 0.0), &d, &o, &p)) {
                EXPECT_TRUE(std::isfinite(d) && std::isfinite(o) && std::isfinite(p.X) && std::isfinite(p.Y));
            }
        }
        EXPECT_TRUE(std::isfinite(figures.GetFigureLength(f, 0)));
        double area = 0.0, perimeter = 0.0;
        if (figures.GetFigureArea(f, &area, &perimeter)) {
            EXPECT_TRUE(std::isfinite(area) && std::isfinite(perimeter));
        }
        Pnt p;
        if (figures.GetPointAtFigureStation(f, 2.0, 0.0, &p)) {
            EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));
        }
    }
    // The first figure has no length at all and encloses nothing.
    double area = -1.0;
    ASSERT_EQ(figures.GetFigureArea(figs[0], &area, nullptr), 1);
    EXPECT_EQ(area, 0.0);
    EXPECT_EQ(figures.GetFigureLength(figs[0], 1), 0.0);
    EXPECT_EQ(figures.GetDirectionAtNode(figs[0]->first->next), NOVALUE);
    Pnt p;
    EXPECT_EQ(figures.GetPointAtFigureStation(figs[0], 0.0, 0.0, &p), 0);
}
