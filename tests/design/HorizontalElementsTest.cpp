// Lines, chains and coordinate geometries of the design document: stationing
// both ways, the line's moves, the chain's segment walk and edge cases, and
// the geometry's figure walk, copies and figure points.

#include "design/ChainQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/CoordGeomQV.h"
#include "design/CurveQV.h"
#include "design/DesignTestHost.h"
#include "design/ElementScale.h"
#include "design/LXDocQV.h"
#include "design/LineQV.h"
#include "design/SpiralQV.h"
#include "platform/mfc/ModalScript.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SegmentPnt.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/End.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/PI.h"
#include "tools/lx/StaEquation.h"
#include "tools/lx/Start.h"
#include "ui/units/CSurveyUtility.h"

#include <gtest/gtest.h>

#include <QMap>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace {

// The same origin as PointDoc's originE and originN, so a chain point added at (100, 0) and the
// point P(kE0 + 100, kN0) are the same place. Change one and the chain tests stop matching.
constexpr double kE0 = 500000.0;
constexpr double kN0 = 4000000.0;

// Takes easting before northing; they come back as X and Y. Without a third argument the height is
// NOVALUE, so such a point has a plan position but no height.
Pnt P(double e, double n, double z = NOVALUE) { return Pnt("", e, n, z); }

class Elements : public DesignTest
{
protected:
    // Answers queued in ModalScript are not tied to a fixture, so they are dropped here; one left
    // over from a test would otherwise answer a dialog in the next.
    void TearDown() override
    {
        ModalScript::Clear();
        DesignTest::TearDown();
    }
};

} // namespace

// The line is a 3-4-5 triangle times ten, which gives exact unit vectors to check against. For d =
// 12.5, o = 3 the point is 7.5 + 2.4 = 9.9 east and 10 - 1.8 = 8.2 north of the start; asking for
// distance and offset at that point must give 12.5 and 3 again. Positive offsets lie to the right
// of the direction of travel.
TEST_F(Elements, LineStationOffsetBothWaysAndGrade)
{
    LineQV line;
    EXPECT_NEAR(line.InitFromPoints(P(kE0, kN0, 10.0), P(kE0 + 30.0, kN0 + 40.0, 20.0)), 50.0, 1e-12);
    // Easting comes first in atan2 because directions are measured clockwise from north in
    // degrees: here about 36.87, where the usual argument order would give 53.13.
    EXPECT_NEAR(line.getDir(), std::atan2(3.0, 4.0) * 180.0 / std::numbers::pi, 1e-12);
    EXPECT_EQ(line.getStaStart(), 0.0);

    struct Case { double d, o; };
    const Case cases[] = {{0.0, 0.0}, {12.5, 3.0}, {40.0, -6.0}, {50.0, 0.25}};
    for (const Case& c : cases) {
        // Along (0.6, 0.8), right normal (0.8, -0.6).
        const double e = kE0 + 0.6 * c.d + 0.8 * c.o, n = kN0 + 0.8 * c.d - 0.6 * c.o;
        Pnt got;
        ASSERT_EQ(line.getPntAtDistanceOffset(got, c.d, c.o), 1);
        EXPECT_NEAR(got.X, e, 1e-8);
        EXPECT_NEAR(got.Y, n, 1e-8);
        // The height rises from 10 to 20 over 50, a fifth of the distance, and the offset has no
        // effect on it: at d = 40, o = -6 it is 18.
        EXPECT_NEAR(got.Z, 10.0 + c.d / 5.0, 1e-9);
        double d = 0.0, o = 0.0;
        ASSERT_EQ(line.getDistanceOffsetAtPnt(&d, &o, e, n), 1);
        EXPECT_NEAR(d, c.d, 1e-8);
        EXPECT_NEAR(o, c.o, 1e-8);
    }

    // A line that was never given points answers 0 both ways, and on that path the output pointers
    // may be null.
    LineQV empty;
    Pnt out;
    EXPECT_EQ(empty.getPntAtDistanceOffset(out, 1.0, 0.0), 0);
    EXPECT_EQ(empty.getDistanceOffsetAtPnt(nullptr, nullptr, kE0, kN0), 0);
    LineQV zero;
    zero.InitFromPoints(P(kE0, kN0), P(kE0, kN0));
    EXPECT_EQ(zero.getPntAtDistanceOffset(out, 1.0, 0.0), 0) << "zero-length line places nothing";
}

// The line runs 100 due east and the probe starts 7 north of it, looking south, so the easting
// alone decides whether it hits. The rows place the allowance at the end between 0.00004, still a
// hit, and 0.001, a miss.
TEST_F(Elements, LineIntersectionAllowsATenthOfAMillimetre)
{
    LineQV line;
    line.InitFromPoints(P(kE0, kN0), P(kE0 + 100.0, kN0));
    struct Case { const char* name; double e; int want; };
    const Case cases[] = {
        {"middle", 50.0, 1},
        {"at the end", 100.0, 1},
        {"0.00004 past the end", 100.00004, 1},
        {"0.001 past the end", 100.001, 0},
        {"before the start", -1.0, 0},
    };
    for (const Case& c : cases) {
        Pnt r1, r2;
        EXPECT_EQ(line.Intersect(P(kE0 + c.e, kN0 + 7.0), 180.0, r1, r2), c.want) << c.name;
    }
    Pnt r1, r2;
    EXPECT_EQ(line.Intersect(P(kE0, kN0 + 7.0), 90.0, r1, r2), 0) << "parallel";
}

// RecalcEndPoint derives the end from start, direction and length, so all three must be set for it
// to act. With no length the end keeps its old (1, 2) instead of collapsing onto the start.
TEST_F(Elements, LineEndAndStartMoves)
{
    LineQV line;
    line.getStart()->setPnt(P(kE0, kN0));
    line.getEnd()->setPnt(P(1.0, 2.0));
    line.setDir(90.0);
    line.RecalcEndPoint();
    EXPECT_EQ(line.getEnd()->getEasting(), 1.0) << "no length: end untouched";

    line.setLength(20.0);
    line.RecalcEndPoint();
    EXPECT_NEAR(line.getEnd()->getEasting(), kE0 + 20.0, 1e-9);
    EXPECT_NEAR(line.getEnd()->getNorthing(), kN0, 1e-9);

    Start to;
    to.setEasting(kE0 + 5.0);
    to.setNorthing(kN0 + 5.0);
    // The move replaces the direction but keeps the length of 20, and the end follows without
    // another RecalcEndPoint: from 5 north, 20 due south ends at -15.
    line.UpdateStart(&to, 180.0, 1);
    EXPECT_EQ(line.getDir(), 180.0);
    EXPECT_NEAR(line.getEnd()->getEasting(), kE0 + 5.0, 1e-9);
    EXPECT_NEAR(line.getEnd()->getNorthing(), kN0 - 15.0, 1e-9);

    // A straight gives two vertices, start then end, and its first one carries arc 0.
    const QList<SegmentPnt> seg = line.ToSegmentPoints();
    ASSERT_EQ(seg.size(), 2);
    EXPECT_EQ(seg[0].arc, 0);
    EXPECT_EQ(seg[1].pnt.X, line.getEnd()->getEasting());
}

TEST_F(Elements, ChainWalksStraightsAndArcs)
{
    auto doc = std::make_unique<PointDoc>();
    // West point, top and east point of the circle of radius 50 about
    // (50, 0), then straight south 100.
    doc->add("A", 0.0, 0.0);
    // The last argument, 2, marks M as a point in the middle of an arc, so A, M and B make one
    // half circle instead of two straights.
    doc->add("M", 50.0, 50.0, 2);
    doc->add("B", 100.0, 0.0);
    doc->add("C", 100.0, -100.0);
    const double arc = 50.0 * std::numbers::pi;

    ChainQV chain(doc.get());
    // The double space adds no empty name, so there are five names. The one that does not resolve
    // makes AllPointsExist answer 0, yet the length and placing skip it and carry on from M to B.
    chain.OnLoadText(QStringLiteral("A M  missing B C"));
    ASSERT_EQ(chain.pointNames().size(), 5);
    EXPECT_EQ(chain.AllPointsExist(), 0);
    EXPECT_NEAR(chain.GetChainLength(), arc + 100.0, 1e-9);
    // The start direction is the bearing from A to the next point M, 50 east and 50 north, hence
    // 45; the arc's tangent at A would be 0.
    EXPECT_NEAR(chain.GetStartDirection(), 45.0, 1e-9);
    EXPECT_NEAR(chain.GetEndDirection(), 180.0, 1e-9);

    struct Case { const char* name; double d, o; int ok; double e, n; };
    // Distances run through the half circle (about 157.08) and then down the straight. Going
    // clockwise the centre is on the right, so offset 10 at the top moves down to (50, 40); going
    // south the right is west, so offset 2 gives easting 98. Distances slightly past the end still
    // place: 0.0005 does, 0.002 does not. Coordinates in a refused row are not read.
    const Case cases[] = {
        {"arc middle", arc / 2, 0.0, 1, 50.0, 50.0},
        {"inside the clockwise arc", arc / 2, 10.0, 1, 50.0, 40.0},
        {"straight after the arc", arc + 10.0, 2.0, 1, 98.0, -10.0},
        {"0.0005 past the end places", arc + 100.0005, 0.0, 1, 100.0, -100.0005},
        {"0.002 past the end does not", arc + 100.002, 0.0, 0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pnt p;
        ASSERT_EQ(chain.getPntAtDistanceOffset(p, c.d, c.o), c.ok);
        if (!c.ok) {
            continue;
        }
        EXPECT_NEAR(p.X, kE0 + c.e, 1e-8);
        EXPECT_NEAR(p.Y, kN0 + c.n, 1e-8);
        if (c.d > arc + 100.0) {
            continue; // placed within the allowance, but off the chain
        }
        double d = 0.0, o = 0.0;
        ASSERT_EQ(chain.getDistanceOffsetAtPnt(&d, &o, p.X, p.Y), 1);
        EXPECT_NEAR(d, c.d, 1e-7);
        EXPECT_NEAR(o, c.o, 1e-7);
    }
}

// A to B to C turns left at B. The point (90, 10) is 10 from both segments, so the tie goes to the
// first: distance 90, not 110. The point (95, 20) is 20 from the first and 5 from the second,
// which gives 100 + 20. The point (103, -4) lies beyond the end of the first segment and before
// the start of the second, so it takes B's distance, 100, and its own distance from B, 5 by the
// 3-4-5 triangle.
TEST_F(Elements, ChainCornersAndEnds)
{
    auto doc = std::make_unique<PointDoc>();
    doc->add("A", 0.0, 0.0);
    doc->add("B", 100.0, 0.0);
    doc->add("C", 100.0, 100.0);
    doc->add("M", 150.0, 150.0, 2);
    ChainQV chain(doc.get());
    chain.OnLoadText(QStringLiteral("A B C"));

    struct Case { const char* name; double e, n; double d, o; };
    const Case cases[] = {
        {"equal offsets at the corner keep the earlier segment", 90.0, 10.0, 90.0, -10.0},
        {"the nearer segment wins", 95.0, 20.0, 120.0, -5.0},
        {"outside the corner belongs to the corner", 103.0, -4.0, 100.0, 5.0},
    };
    for (const Case& c : cases) {
        double d = 0.0, o = 0.0;
        ASSERT_EQ(chain.getDistanceOffsetAtPnt(&d, &o, kE0 + c.e, kN0 + c.n), 1) << c.name;
        EXPECT_NEAR(d, c.d, 1e-9) << c.name;
        EXPECT_NEAR(o, c.o, 1e-9) << c.name;
    }
    double d = 0.0;
    EXPECT_EQ(chain.getDistanceOffsetAtPnt(&d, nullptr, kE0 - 5.0, kN0 - 3.0), 0) << "before the start";

    // An arc middle as the last point ends the chain before it.
    ChainQV open(doc.get());
    // M needs a point after it to define an arc. With none the chain stays A to C, 200 long, and
    // distance 210 is past its end.
    open.OnLoadText(QStringLiteral("A B C M"));
    EXPECT_NEAR(open.GetChainLength(), 200.0, 1e-9);
    Pnt p;
    EXPECT_EQ(open.getPntAtDistanceOffset(p, 210.0, 0.0), 0);

    // No names, or none that resolve.
    ChainQV none(doc.get());
    EXPECT_EQ(none.GetChainLength(), 0.0);
    EXPECT_EQ(none.GetStartDirection(), 0.0);
    EXPECT_EQ(none.GetEndPoint(), nullptr);
    // Names that resolve to no point behave like an empty list: the end point is null and distance
    // 0 cannot be placed.
    none.OnLoadText(QStringLiteral("X Y"));
    EXPECT_EQ(none.GetEndPoint(), nullptr);
    EXPECT_EQ(none.getPntAtDistanceOffset(p, 0.0, 0.0), 0);
    EXPECT_EQ(chain.GetEndPoint()->getPntRef(), QStringLiteral("C"));

    ChainQV orphan;
    orphan.pointNames() << QStringLiteral("A");
    EXPECT_EQ(orphan.AllPointsExist(), 0) << "no document";
}

// A space is what separates names, so a tab inside a name survives and the trailing space adds
// nothing. The name of 100 characters must come through uncut, or FindPoint would miss it and the
// length would not be 10.
TEST_F(Elements, ChainNamesAreKeptWholeAndHugeTextsRefused)
{
    auto doc = std::make_unique<PointDoc>();
    const QString longName = QString(100, QLatin1Char('n'));
    doc->add(longName, 0.0, 0.0);
    doc->add("B\tC", 10.0, 0.0);
    ChainQV chain(doc.get());
    chain.OnLoadText(longName + QStringLiteral(" B\tC "));
    ASSERT_EQ(chain.pointNames().size(), 2);
    EXPECT_EQ(chain.pointNames()[0], longName);
    EXPECT_EQ(chain.pointNames()[1], QStringLiteral("B\tC")) << "tabs stay part of a name";
    EXPECT_EQ(chain.AllPointsExist(), 1);
    EXPECT_NEAR(chain.GetChainLength(), 10.0, 1e-12);

    QStringList shown;
    // The answer has to be queued before the load, since the message appears during OnLoadText. It
    // records the text shown, so the test can tell that exactly one message came up and which one.
    ModalScript::QueueAnswer([&shown](CDialog*, const QString& text) {
        shown << text;
        return 0;
    });
    ChainQV huge(doc.get());
    huge.OnLoadText(QString(16384, QLatin1Char('a')));
    EXPECT_TRUE(huge.pointNames().isEmpty());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], designText(15114));
}

// The number beside a node says how it joins its neighbours: 0 is a plain vertex, 1 or 2 a centre,
// 3 a point on the arc, 6 a node to step over. Three collinear points have no circle, and the
// result is then nothing rather than a straight. A centre with no node after it is treated as an
// ordinary vertex, which gives two lines.
TEST_F(Elements, BuildFromFigureNodes)
{
    const Pnt a = P(kE0, kN0), c = P(kE0 + 50.0, kN0), b = P(kE0 + 100.0, kN0);
    const Pnt top = P(kE0 + 50.0, kN0 + 50.0);
    struct Case
    {
        const char* name;
        std::vector<FigureNodeQV> nodes;
        std::vector<int> kinds; // LXK_Line or LXK_Curve per element
    };
    const Case cases[] = {
        {"0, 1, 0: one curve about the centre", {{a, 0}, {c, 1}, {b, 0}}, {LXK_Curve}},
        {"trailing centre: a line to it", {{a, 0}, {b, 0}, {c, 1}}, {LXK_Line, LXK_Line}},
        {"0, 3, 0: curve through a point", {{a, 0}, {top, 3}, {b, 0}}, {LXK_Curve}},
        {"collinear point on arc: nothing", {{a, 0}, {c, 3}, {b, 0}}, {}},
        {"stepped-over run", {{a, 0}, {c, 6}, {top, 6}, {b, 0}, {P(kE0 + 200.0, kN0), 0}}, {LXK_Line}},
        {"single node", {{a, 0}}, {}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        CoordGeomQV g;
        g.BuildFromNodes(t.nodes);
        ASSERT_EQ(g.GeomList().size(), qsizetype(t.kinds.size()));
        for (size_t i = 0; i < t.kinds.size(); ++i) {
            EXPECT_EQ(g.GeomList()[qsizetype(i)]->getKind(), t.kinds[i]);
        }
    }

    // The 0, 1, 0 curve runs from the first node around the centre to the
    // third, the short way (clockwise from west to north, a quarter); the
    // reverse kind goes the long way round.
    struct Turn { int kind; int rot; double quarters; };
    // A quarter of the circle of radius 50 is 25 pi, about 78.54. Kind 1 turns clockwise from west
    // to north through one quarter; kind 2 reaches the same end through the other three, about
    // 235.62.
    for (const Turn& t : {Turn{1, 1, 1.0}, Turn{2, 2, 3.0}}) {
        CoordGeomQV g;
        g.BuildFromNodes({{a, 0}, {c, t.kind}, {top, 0}});
        // value(0) gives null for an empty list, so a figure that built nothing fails the check
        // below instead of reading out of range.
        auto* curve = dynamic_cast<CurveQV*>(g.GeomList().value(0));
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->getRotCode(), t.rot);
        EXPECT_NEAR(curve->getRadius(), 50.0, 1e-9);
        EXPECT_NEAR(curve->getLength(), t.quarters * 25.0 * std::numbers::pi, 1e-9);
    }
}

// Line and curve would give five points if the join were listed twice. The curve's start is within
// the joining distance, so the expected list is line start, join, point on the arc and curve end.
TEST_F(Elements, FigurePointsShareJoinsOnce)
{
    CoordGeomQV g;
    const Pnt a = P(kE0, kN0), b = P(kE0 + 100.0, kN0);
    g.AppendLine(a, b);
    // A curve starting 0.000005 from the line's end: the same point.
    g.AppendCurveByCentre(P(kE0 + 100.000005, kN0), P(kE0 + 100.0, kN0 - 50.0), P(kE0 + 150.0, kN0 - 50.0), 0);
    ASSERT_EQ(g.GeomList().size(), 2);
    const std::vector<FigurePointQV> pts = g.FigurePoints();
    ASSERT_EQ(pts.size(), 4u);
    // The arc's point lies on the arc, so it goes in as an arc-through-point
    // node (2334); 2336 would make it the arc's centre.
    const int actions[] = {2332, 2332, 2334, 2332};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pts[i].action, actions[i]) << i;
    }
    // Exact equality: the shared point is the line's end as stored, not the curve's start 0.000005
    // further on.
    EXPECT_EQ(pts[1].pnt.X, b.X);
    EXPECT_NEAR(std::hypot(pts[2].pnt.X - (kE0 + 100.0), pts[2].pnt.Y - (kN0 - 50.0)), 50.0, 1e-8);
}

// The station equation is the kind left out, so the chain moves from place 3 in the source to
// place 2 in the copy. The line already in the target must be gone afterwards, and the copies must
// have the target as parent.
TEST_F(Elements, CopyKeepsOrderAndDropsOtherKinds)
{
    CoordGeomQV from;
    from.setName(QStringLiteral("main"));
    from.AppendLine(P(kE0, kN0), P(kE0 + 10.0, kN0));
    auto* sp = new SpiralQV(&from);
    sp->setLength(30.0);
    from.GeomList().append(sp);
    from.GeomList().append(new StaEquation(&from));
    auto* ch = new ChainQV(&from);
    ch->pointNames() << QStringLiteral("A") << QStringLiteral("B");
    from.GeomList().append(ch);
    from.AppendCurveByCentre(P(kE0 + 10.0, kN0), P(kE0 + 10.0, kN0 - 5.0), P(kE0 + 15.0, kN0 - 5.0), 0);

    CoordGeomQV to;
    to.AppendLine(P(0.0, 0.0), P(1.0, 1.0));
    to.CopyElementsFrom(from);
    EXPECT_EQ(to.getName(), QStringLiteral("main"));
    const std::vector<int> want = {LXK_Line, LXK_Spiral, LXK_Chain, LXK_Curve};
    ASSERT_EQ(to.GeomList().size(), qsizetype(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(to.GeomList()[qsizetype(i)]->getKind(), want[i]) << i;
        EXPECT_NE(to.GeomList()[qsizetype(i)], from.GeomList().value(qsizetype(i))) << "a copy, not the same object";
        EXPECT_EQ(to.GeomList()[qsizetype(i)]->getParent(), &to);
    }
    EXPECT_EQ(dynamic_cast<SpiralQV*>(to.GeomList()[1])->getLength(), 30.0);
    EXPECT_EQ(dynamic_cast<ChainQV*>(to.GeomList()[2])->pointNames().size(), 2);
    EXPECT_NEAR(dynamic_cast<CurveQV*>(to.GeomList()[3])->getRadius(), 5.0, 1e-9);
}

// GetFirst creates an element when the collection is empty and returns that same one afterwards,
// so the count stays at 1. The collection stands alone here, which is why there is no parent
// alignment to find.
TEST_F(Elements, CollectionGetFirstAndRemoveAll)
{
    CoordGeomCollectionQV collection;
    CoordGeomQV* first = collection.GetFirst();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(collection.GetFirst(), first);
    EXPECT_EQ(collection.count(), 1);
    EXPECT_EQ(first->GetParentAlignment(), nullptr);
    collection.RemoveAll();
    EXPECT_EQ(collection.count(), 0);
}

namespace {

// An application whose unit service carries a job scale factor.
class ScaledApp : public CQVBaseApp
{
public:
    explicit ScaledApp(double scale) { utility.SetScale(scale); }
    // The base destructor runs after the member utility is destroyed, so the base pointer to it is
    // cleared first.
    ~ScaledApp() override { m_pUtility = nullptr; }
    void CreateUtility() override { m_pUtility = &utility; }
    CSurveyUtility utility;
};

// Results of every element kind for a fixed set of questions.
std::vector<double> elementResults(const PointDoc& doc)
{
    // Results go in by a fixed order of calls, so two runs can be compared as whole vectors. A
    // question added here is covered in both runs without further changes.
    std::vector<double> out;
    LineQV line;
    out.push_back(line.InitFromPoints(P(kE0, kN0), P(kE0 + 30.0, kN0 + 40.0)));
    double d = 0.0, o = 0.0;
    line.getDistanceOffsetAtPnt(&d, &o, kE0 + 10.0, kN0 + 3.0);
    out.insert(out.end(), {d, o});
    Pnt p, r2;
    line.Intersect(P(kE0 + 20.0, kN0), 0.0, p, r2);
    out.insert(out.end(), {p.X, p.Y});

    CurveQV curve;
    curve.Init(P(kE0, kN0 + 50.0), P(kE0, kN0), P(kE0 + 50.0, kN0), 1);
    Pnt m;
    curve.DrawnMiddle(m);
    curve.getDistanceOffsetAtPnt(&d, &o, kE0 + 10.0, kN0 + 40.0);
    out.insert(out.end(), {m.X, m.Y, d, o, curve.getLength()});

    SpiralQV sp;
    sp.setLength(80.0);
    sp.setRot(0);
    sp.setRadiusStart(std::numeric_limits<double>::infinity());
    sp.setRadiusEnd(200.0);
    sp.getStart()->setPnt(P(kE0, kN0));
    sp.getPI()->setPnt(P(kE0, kN0 + 50.0));
    sp.Validate();
    for (const Pnt& v : sp.DrawnVertices(8)) {
        out.insert(out.end(), {v.X, v.Y});
    }

    ChainQV chain(const_cast<PointDoc*>(&doc));
    chain.pointNames() << QStringLiteral("A") << QStringLiteral("B");
    out.push_back(chain.GetChainLength());
    chain.getDistanceOffsetAtPnt(&d, &o, kE0 + 5.0, kN0 + 1.0);
    out.insert(out.end(), {d, o});
    return out;
}

} // namespace

// The first run must come before the application object exists, as QVGetBaseApp then gives null
// and no scale can apply. The second runs under 0.9996 and must match to the last bit, which
// scaling a result and dividing it back would not ensure.
TEST_F(Elements, JobScaleFactorChangesNoResultAndIsPutBack)
{
    PointDoc doc;
    doc.add("A", 0.0, 0.0);
    doc.add("B", 100.0, 0.0);
    ASSERT_EQ(QVGetBaseApp(), nullptr);
    const std::vector<double> unscaled = elementResults(doc);

    ScaledApp app(0.9996);
    ASSERT_EQ(QVGetBaseApp(), &app);
    const std::vector<double> scaled = elementResults(doc);
    EXPECT_EQ(scaled, unscaled);
    EXPECT_EQ(app.utility.GetScale(), 0.9996);
    {
        // The guard holds the scale at 1.0 for its own scope and puts 0.9996 back when it is
        // destroyed, so the restoring also happens on an early return.
        ElementScaleGuard guard;
        EXPECT_EQ(app.utility.GetScale(), 1.0);
    }
    EXPECT_EQ(app.utility.GetScale(), 0.9996);
}
