// Vertical profiles: elevations on grades, parabolas and circles against
// their closed forms, the rule order where curves meet, silent failures,
// high and low points, ranges and the order check.

#include "design/AlignmentQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/CoordGeomQV.h"
#include "design/DesignTestHost.h"
#include "design/LineQV.h"
#include "design/ProfAlignCollectionQV.h"
#include "design/ProfAlignQV.h"
#include "design/Profile.h"
#include "design/ProfileCollection.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/lx/CircCurve.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/PVI.h"
#include "tools/lx/ParaCurve.h"
#include "tools/lx/ProfAlign.h"
#include "tools/lx/Start.h"
#include "tools/lx/UnsymParaCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Leaving out z gives a point whose height is NOVALUE, as the alignment points below have.
Pnt P(double e, double n, double z = NOVALUE) { return Pnt("", e, n, z); }

// Short form of one profile element. For a parabola a is the length, for an asymmetric one the
// length in, and for a circle the radius; b is read only as the length out. A plain PVI uses
// neither.
struct El
{
    int kind; // LXK_PVI, LXK_ParaCurve, LXK_UnsymParaCurve, LXK_CircCurve
    double sta, elev;
    double a = 0, b = 0; // length | lengthIn, lengthOut | radius
};

// Appends the elements in the order given, without sorting or checking, so that a test can pass
// stations that run backwards. It does not clear the list first, so each use needs a fresh
// profile. Kinds without a case of their own become plain PVIs.
void fill(ProfAlign& p, const std::vector<El>& els)
{
    for (const El& e : els) {
        PVI* x = nullptr;
        switch (e.kind) {
        // The length is set while the concrete type is still at hand; afterwards x gives access
        // only to what the curve shares with a plain PVI.
        case LXK_ParaCurve: {
            auto* c = new ParaCurve(&p);
            c->setLength(e.a);
            x = c;
            break;
        }
        case LXK_UnsymParaCurve: {
            auto* c = new UnsymParaCurve(&p);
            c->setLengthIn(e.a);
            c->setLengthOut(e.b);
            x = c;
            break;
        }
        case LXK_CircCurve: {
            auto* c = new CircCurve(&p);
            c->setRadius(e.a);
            x = c;
            break;
        }
        default: x = new PVI(&p); break;
        }
        x->setStation(e.sta);
        x->setElevation(e.elev);
        p.PVIElements().append(x);
    }
}

// Centre of the circle of radius R tangent to the grade lines through the
// PVI (dV, EV), below them for a crest and above for a sag: the point at
// distance R from both lines, solved as two linear equations.
std::pair<double, double> circleCentre(double dV, double EV, double R, double g1, double g2)
{
    // The grades must differ, because the solution divides by g1 - g2. That is why the table row
    // with equal grades states its elevation as a plain number.
    const double side = g1 > g2 ? 1.0 : -1.0; // below: positive distance
    // g (x - dV) - (z - EV) = side R sqrt(1 + g^2) for both grades
    const double r1 = side * R * std::sqrt(1 + g1 * g1), r2 = side * R * std::sqrt(1 + g2 * g2);
    // g1 u - w = r1, g2 u - w = r2 with u = x - dV, w = z - EV
    const double u = (r1 - r2) / (g1 - g2);
    // For grades of +2 % and -2 %, R = 2000 and a PVI at (200, 104), r1 and r2 are both about
    // 2000.4. This gives u = 0 and w = -2000.4, so the centre lies at about (200, -1896.4) and the
    // top of the circle at 103.6.
    const double w = g1 * u - r1;
    return {dV + u, EV + w};
}

// Two points of the circle share the station s: a crest takes the upper one and a sag the lower.
// The station must lie within R of the centre, otherwise the root is not a number.
double onCircle(double dV, double EV, double R, double g1, double g2, double s)
{
    const auto [xc, zc] = circleCentre(dV, EV, R, g1, g2);
    const double root = std::sqrt(R * R - (s - xc) * (s - xc));
    return g1 > g2 ? zc + root : zc - root;
}

// A parabola through its start point with the start grade and the grade
// change spread over its length.
double onParabola(double start, double Estart, double g1, double g2, double L, double s)
{
    // With start 80 at 49.6, grades +2 % and -2 % and length 40, station 110 gives x = 30 and 49.6
    // + 0.6 - 0.45 = 49.75. A station before the start gives a negative x and extends the same
    // parabola backwards, which the turning point table uses.
    const double x = s - start;
    return Estart + g1 * x + (g2 - g1) * x * x / (2 * L);
}

} // namespace

TEST(ProfAlign, ElevationsMatchTheClosedForms)
{
    // Serves both as the mark of an expected failure and as the preset of the output, so it must
    // differ from every real elevation in the table.
    const double kNone = 123.456;
    // In the asymmetric rows the half-way points at 90 and 120 both lie at 49.8. The first half
    // therefore bends from +2 % to level over 20, and at 90 the elevation is 49.6 + 0.2 - 0.05 =
    // 49.75.
    struct Case
    {
        const char* what;
        // In the overlap row the first curve covers 60 to 140 and the second 120 to 200, so both
        // reach station 130. The expected value starts at 120 on the grade between the two PVIs,
        // at 100 + 40 * 2 / 60 = 101.333.
        std::vector<El> els;
        double s;
        double expect; // kNone: no elevation, output untouched
    } cases[] = {
        // +2 % / -2 % symmetric crest of 40 at (100, 50)
        {"crest on the grade in", {{LXK_PVI, 0, 48}, {LXK_ParaCurve, 100, 50, 40}, {LXK_PVI, 200, 48}}, 50, 49.0},
        {"crest start on the grade line", {{LXK_PVI, 0, 48}, {LXK_ParaCurve, 100, 50, 40}, {LXK_PVI, 200, 48}}, 80,
         50 - 0.02 * 20},
        {"crest end on the grade line", {{LXK_PVI, 0, 48}, {LXK_ParaCurve, 100, 50, 40}, {LXK_PVI, 200, 48}}, 120,
         50 - 0.02 * 20},
        {"crest vertex EV - 0.005 L", {{LXK_PVI, 0, 48}, {LXK_ParaCurve, 100, 50, 40}, {LXK_PVI, 200, 48}}, 100,
         50 - 0.005 * 40},
        {"crest inside", {{LXK_PVI, 0, 48}, {LXK_ParaCurve, 100, 50, 40}, {LXK_PVI, 200, 48}}, 110,
         onParabola(80, 49.6, 0.02, -0.02, 40, 110)},
        // asymmetric: 20 before, 40 after, +2 % in, -1 % out; the chord
        // between the half-way points is level here
        {"asymmetric at its PVI", {{LXK_PVI, 0, 48}, {LXK_UnsymParaCurve, 100, 50, 20, 40}, {LXK_PVI, 300, 48}}, 100,
         50 - 0.01 * 20},
        {"asymmetric start", {{LXK_PVI, 0, 48}, {LXK_UnsymParaCurve, 100, 50, 20, 40}, {LXK_PVI, 300, 48}}, 80,
         50 - 0.02 * 20},
        {"asymmetric first half", {{LXK_PVI, 0, 48}, {LXK_UnsymParaCurve, 100, 50, 20, 40}, {LXK_PVI, 300, 48}}, 90,
         onParabola(80, 49.6, 0.02, 0.0, 20, 90)},
        {"asymmetric end on the grade out", {{LXK_PVI, 0, 48}, {LXK_UnsymParaCurve, 100, 50, 20, 40}, {LXK_PVI, 300, 48}},
         140, 50 - 0.01 * 40},
        // circles
        {"crest circle at the PVI", {{LXK_PVI, 0, 100}, {LXK_CircCurve, 200, 104, 2000}, {LXK_PVI, 400, 100}}, 200,
         onCircle(200, 104, 2000, 0.02, -0.02, 200)},
        {"crest circle off the PVI", {{LXK_PVI, 0, 100}, {LXK_CircCurve, 200, 104, 2000}, {LXK_PVI, 400, 100}}, 185,
         onCircle(200, 104, 2000, 0.02, -0.02, 185)},
        {"uneven crest circle", {{LXK_PVI, 0, 100}, {LXK_CircCurve, 200, 106, 3000}, {LXK_PVI, 400, 104}}, 215,
         onCircle(200, 106, 3000, 0.03, -0.01, 215)},
        {"sag circle", {{LXK_PVI, 0, 100}, {LXK_CircCurve, 200, 96, 1500}, {LXK_PVI, 400, 100}}, 190,
         onCircle(200, 96, 1500, -0.02, 0.02, 190)},
        {"circle between equal grades is the grade",
         {{LXK_PVI, 0, 100}, {LXK_CircCurve, 100, 102, 500}, {LXK_PVI, 200, 104}}, 100.005, 102.0001},
        // two plain PVIs, 0.01 of slack at either end and no more
        {"before the first by 0.01", {{LXK_PVI, 0, 10}, {LXK_PVI, 100, 20}}, -0.01, 9.999},
        {"after the last by 0.01", {{LXK_PVI, 0, 10}, {LXK_PVI, 100, 20}}, 100.01, 20.001},
        {"before the first by 0.02", {{LXK_PVI, 0, 10}, {LXK_PVI, 100, 20}}, -0.02, kNone},
        {"after the last by 0.02", {{LXK_PVI, 0, 10}, {LXK_PVI, 100, 20}}, 100.02, kNone},
        // rule order: B's parabola wins where both halves reach
        {"overlap goes to the later curve",
         {{LXK_PVI, 0, 100}, {LXK_ParaCurve, 100, 102, 80}, {LXK_ParaCurve, 160, 100, 80}, {LXK_PVI, 300, 100}}, 130,
         onParabola(120, 100 + (2.0 / 60) * 40, -2.0 / 60, 0.0, 80, 130)},
        {"just inside the end element's parabola",
         {{LXK_PVI, 0, 48}, {LXK_ParaCurve, 100, 50, 40}, {LXK_PVI, 200, 48}}, 80.000001,
         onParabola(80, 49.6, 0.02, -0.02, 40, 80.000001)},
        // failures
        {"no PVI", {}, 0, kNone},
        {"one PVI", {{LXK_PVI, 0, 10}}, 0, kNone},
        {"PVIs closer than 1e-5", {{LXK_PVI, 0, 10}, {LXK_PVI, 0.000005, 20}}, 0, kNone},
        {"curve at the first element", {{LXK_ParaCurve, 0, 10, 40}, {LXK_PVI, 100, 20}}, 5, kNone},
        {"curve at the last element", {{LXK_PVI, 0, 10}, {LXK_ParaCurve, 100, 20, 40}}, 95, kNone},
        {"asymmetric with no length out",
         {{LXK_PVI, 0, 48}, {LXK_UnsymParaCurve, 100, 50, 20, 0}, {LXK_PVI, 300, 48}}, 90, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfAlignQV p;
        fill(p, c.els);
        double e = kNone;
        const int ok = p.GetElevationAtDistance(&e, c.s);
        // Exact comparison works because the marker is only copied, never computed.
        if (c.expect == kNone) {
            EXPECT_EQ(ok, 0);
            EXPECT_EQ(e, kNone);
        } else {
            EXPECT_EQ(ok, 1);
            // The tolerance is narrow enough to tell 9.999 at station -0.01 from 10, so within the
            // slack the grade must be extended and not cut off at the first PVI.
            EXPECT_NEAR(e, c.expect, 1e-7);
        }
    }
}

TEST(ProfAlign, FormulasRefuseWhatLeavesThemUndefined)
{
    const double n = NOVALUE;
    // All the refused calls share this output, so one check after them shows that none wrote
    // another value to it.
    double e = 7.0;
    // Each of these calls has one unusable argument, either NOVALUE or a length or radius of zero,
    // among otherwise ordinary numbers.
    EXPECT_EQ(ProfAlignQV::ElevationOnGrade(0, 0, n, 1, &e), 0);
    EXPECT_EQ(ProfAlignQV::ElevationOnParabola(0, 0, 0.0, 0.01, 0.02, 1, &e), 0);
    EXPECT_EQ(ProfAlignQV::ElevationOnParabola(0, 0, 10, n, 0.02, 1, &e), 0);
    EXPECT_EQ(ProfAlignQV::ElevationOnAsymmetricParabola(0, 0, 0.0, 10, 0.01, 0.02, 1, &e), 0);
    EXPECT_EQ(ProfAlignQV::ElevationOnAsymmetricParabola(0, 0, 10, 0.0, 0.01, 0.02, 1, &e), 0);
    EXPECT_EQ(ProfAlignQV::ElevationOnCircle(0, 0, 0.0, 0.01, 0.02, 1, &e), 0);
    EXPECT_EQ(ProfAlignQV::ElevationOnCircle(0, 0, 100, 0.01, n, 1, &e), 0);
    EXPECT_EQ(e, 7.0);
    // Equal grades: no circle, the grade line, and success.
    EXPECT_EQ(ProfAlignQV::ElevationOnCircle(100, 102, 500, 0.02, 0.02, 110, &e), 1);
    // 102 + 0.02 * (110 - 100) = 102.2; the radius of 500 plays no part.
    EXPECT_DOUBLE_EQ(e, 102.2);
}

TEST(ProfAlign, CircleExtentsFollowTheNeighbours)
{
    ProfAlignQV p;
    // The grades are 6 / 200 = 0.03 in and -2 / 200 = -0.01 out. Being uneven, they give the
    // circle a different length on each side of its PVI.
    fill(p, {{LXK_PVI, 0, 100}, {LXK_CircCurve, 200, 106, 3000}, {LXK_PVI, 400, 104}});
    // The cast holds because fill puts a CircCurve at index 1.
    auto* circle = static_cast<CircCurve*>(p.PVIElements()[1]);
    double e = 0;
    // The elevation query brings the circle's lengths up to date, so it has to come before they
    // are read. Station 150 lies inside the curve, which begins near 140.
    ASSERT_EQ(p.GetElevationAtDistance(&e, 150), 1);
    // tangent length R tan(half the turn), projected on each grade
    const double turn = std::atan(0.03) - std::atan(-0.01);
    // The turn is about 0.03999 radians, so T is about 59.99. Projected on the grades it reaches
    // 59.97 before the PVI and 59.99 after it.
    const double T = 3000 * std::tan(turn / 2);
    EXPECT_NEAR(circle->getLengthIn(), T * std::cos(std::atan(0.03)), 1e-9);
    EXPECT_NEAR(circle->getLengthOut(), T * std::cos(std::atan(-0.01)), 1e-9);
    // Editing a neighbour changes them on the next call.
    p.PVIElements()[2]->setElevation(106);
    ASSERT_EQ(p.GetElevationAtDistance(&e, 150), 1);
    EXPECT_NEAR(circle->getLengthIn(), 3000 * std::tan(std::atan(0.03) / 2) * std::cos(std::atan(0.03)), 1e-9);
}

TEST(ProfAlign, DistancesComeFromTheAlignmentItBelongsTo)
{
    AlignmentQV a;
    a.setStaStart(1000.0);
    a.getStart()->setPnt(P(500000, 4000000));
    // The plan is a single line of 300 due north, so a distance along it can be read directly from
    // the northing.
    auto* line = new LineQV(a.GetCoordGeoms()->GetFirst());
    line->InitFromPoints(P(500000, 4000000), P(500000, 4000300));
    a.GetCoordGeoms()->GetFirst()->GeomList().append(line);
    // Nothing hands the alignment to the vertical profile directly. It has to be reached through
    // the parents given here: the collection, the profile and the alignment's own profile
    // collection.
    auto* profile = new Profile(a.GetProfiles());
    profile->setName("P");
    a.GetProfiles()->setAt("P", profile);
    auto* v = new ProfAlignQV(profile->GetProfAlignCollection());
    v->setName("FG");
    profile->GetProfAlignCollection()->setAt("FG", v);
    fill(*v, {{LXK_PVI, 1000, 10}, {LXK_PVI, 1100, 20}});
    EXPECT_EQ(v->GetAlignment(), &a);
    // Stations begin at 1000 and distances at 0, so station 1050 is distance 50. That is half-way
    // between the PVIs at 10 and 20, which gives the elevation 15 below.
    EXPECT_DOUBLE_EQ(v->StationToDistance(1050), 50.0);
    double e = 0;
    ASSERT_EQ(v->GetElevationAtDistance(&e, 50.0), 1);
    EXPECT_DOUBLE_EQ(e, 15.0);
    QString hud;
    v->getHUDInfo(hud);
    EXPECT_EQ(hud, designText(28024) + "FG");
    Pnt at;
    // The position comes from the alignment and the height from the profile: 10 + 0.1 * 25 = 12.5.
    ASSERT_EQ(v->GetPointAtDistance(&at, 25.0), 1);
    EXPECT_NEAR(at.Y, 4000025.0, 1e-6);
    EXPECT_DOUBLE_EQ(at.Z, 12.5);
    EXPECT_EQ(v->GetPointAtDistance(&at, 300.5), 0) << "beyond the alignment";
    EXPECT_EQ(v->GetPointAtDistance(&at, -0.5), 0);
}

namespace {

struct Turn
{
    double sta, elev;
    int high;
};

// The profile itself remembers how far the listing has come, so the reset must precede the first
// call. The loop then runs until the call returns 0.
std::vector<Turn> turningPoints(ProfAlignQV& p)
{
    std::vector<Turn> out;
    p.ResetTurningPoints();
    double s = 0, e = 0;
    // A start value of -1 is neither of the two flags, so a first call that does not set it shows
    // up as a mismatch.
    int h = -1;
    while (p.GetNextTurningPoint(&s, &e, &h)) {
        out.push_back({s, e, h});
        // Stops a listing that never reports its end. The 21 entries collected by then fail the
        // size check, so the test does not hang.
        if (out.size() > 20) {
            break;
        }
    }
    return out;
}

// End of a circle's curve with the given grades: the tangent point on the
// grade out, T = R tan(turn / 2) from the PVI along it.
Turn circleEnd(double sV, double EV, double R, double g1, double g2)
{
    // The absolute value keeps T positive for crest and sag alike. With R = 2000 and grades of +1
    // % and +3 % at (100, 1), T is about 19.99 and the curve ends near station 119.98 at 1.599.
    // The flag returned is fixed at 1, so the helper suits only rows that expect 1 there.
    const double T = R * std::tan(std::fabs(std::atan(g1) - std::atan(g2)) / 2);
    const double run = T * std::cos(std::atan(g2));
    return {sV + run, EV + g2 * run, 1};
}

} // namespace

TEST(ProfAlign, TurningPoints)
{
    // The vertex of the rising sag parabola is expected although it lies outside the curve. From
    // the start at 80 its offset is -0.01 * 40 / 0.02 = -20, which gives station 60 and the
    // elevation 0.8 - 0.2 + 0.1 = 0.7.
    struct Case
    {
        const char* what;
        std::vector<El> els;
        // With two or more elements the list begins with the first and ends with the last, each
        // flagged by comparison with its neighbour. In the two-element row 10 stands above 5, so
        // the first has 1 and the last 0.
        std::vector<Turn> expect;
    } cases[] = {
        {"two elements", {{LXK_PVI, 0, 10}, {LXK_PVI, 100, 5}}, {{0, 10, 1}, {100, 5, 0}}},
        {"a PVI above both neighbours", {{LXK_PVI, 0, 0}, {LXK_PVI, 50, 5}, {LXK_PVI, 100, 0}},
         {{0, 0, 0}, {50, 5, 1}, {100, 0, 0}}},
        {"level neighbours are skipped", {{LXK_PVI, 0, 0}, {LXK_PVI, 50, 5}, {LXK_PVI, 100, 5}, {LXK_PVI, 150, 0}},
         {{0, 0, 0}, {150, 0, 0}}},
        {"symmetric crest vertex", {{LXK_PVI, 0, 48}, {LXK_ParaCurve, 100, 50, 40}, {LXK_PVI, 200, 48}},
         {{0, 48, 0}, {100, 50 - 0.005 * 40, 1}, {200, 48, 0}}},
        // +1 % then +3 %: the parabola's vertex lies 20 before its start
        {"rising sag parabola", {{LXK_PVI, 0, 0}, {LXK_ParaCurve, 100, 1, 40}, {LXK_PVI, 200, 4}},
         {{0, 0, 0}, {60, onParabola(80, 0.8, 0.01, 0.03, 40, 60), 1}, {200, 4, 1}}},
        {"rising sag circle", {{LXK_PVI, 0, 0}, {LXK_CircCurve, 100, 1, 2000}, {LXK_PVI, 200, 4}},
         {{0, 0, 0}, circleEnd(100, 1, 2000, 0.01, 0.03), {200, 4, 1}}},
        // equal grades leave a parabola no vertex: nothing is reported there
        {"straight parabola", {{LXK_PVI, 0, 0}, {LXK_ParaCurve, 100, 1, 40}, {LXK_PVI, 200, 2}},
         {{0, 0, 0}, {200, 2, 1}}},
        {"straight asymmetric parabola", {{LXK_PVI, 0, 0}, {LXK_UnsymParaCurve, 100, 1, 20, 40}, {LXK_PVI, 200, 2}},
         {{0, 0, 0}, {200, 2, 1}}},
        {"one element", {{LXK_PVI, 0, 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfAlignQV p;
        fill(p, c.els);
        const std::vector<Turn> got = turningPoints(p);
        // A wrong count ends the test here, because the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(got.size(), c.expect.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].sta, c.expect[i].sta, 1e-6) << i;
            EXPECT_NEAR(got[i].elev, c.expect[i].elev, 1e-6) << i;
            EXPECT_EQ(got[i].high, c.expect[i].high) << i;
        }
        // A second listing needs the reset; without it nothing is left.
        double s, e;
        int h;
        EXPECT_EQ(p.GetNextTurningPoint(&s, &e, &h), 0);
    }
}

TEST(ProfAlign, ExtentsStayFinite)
{
    ProfAlignQV p;
    // The highest and lowest elevations belong to the third and fourth elements, so taking the
    // first and last elements would give the wrong range.
    fill(p, {{LXK_PVI, 10, 3}, {LXK_ParaCurve, 100, 4, 40}, {LXK_PVI, 190, 5}, {LXK_PVI, 250, 1}});
    p.ComputeExtents();
    EXPECT_DOUBLE_EQ(p.getStaMin(), 10.0);
    EXPECT_DOUBLE_EQ(p.getStaMax(), 250.0);
    EXPECT_DOUBLE_EQ(p.getElevMin(), 1.0);
    EXPECT_DOUBLE_EQ(p.getElevMax(), 5.0);

    // Without elements the minimum stays above the maximum, an inverted range that no profile with
    // elements in it gives.
    ProfAlignQV empty;
    empty.ComputeExtents();
    EXPECT_EQ(empty.getStaMin(), 99999999.0);
    EXPECT_EQ(empty.getStaMax(), -99999999.0);

    // The second argument picks the range, 0 for stations and 1 for elevations. Infinity must not
    // be stored, or the later extension to 300 could not become the maximum.
    EXPECT_EQ(p.ExtendExtents(std::numeric_limits<double>::infinity(), 0), 0);
    EXPECT_EQ(p.ExtendExtents(std::nan(""), 1), 0);
    EXPECT_EQ(p.ExtendExtents(-5, 1), 1);
    // A result of 0 does not mean that nothing changed: this call widens the station range to 300.
    EXPECT_EQ(p.ExtendExtents(300, 0), 0);
    EXPECT_DOUBLE_EQ(p.getElevMin(), -5.0);
    EXPECT_DOUBLE_EQ(p.getStaMax(), 300.0);
    EXPECT_DOUBLE_EQ(p.getStaMin(), 10.0);
}

TEST(ProfAlign, OverlapCheck)
{
    // In the parabola row the first curve ends at 160 and the next begins at 110. In the
    // asymmetric row 100 + 60 = 160 passes the PVI at 150. The circle's tangent length of about
    // 166 takes it back beyond the end of the parabola at 150.
    struct Case
    {
        const char* what;
        std::vector<El> els;
        // The failing rows name an element between the first and the last. Two elements leave none
        // between them, so even equal stations give no result there.
        int offending; // index, -1 none
    } cases[] = {
        {"in order", {{LXK_PVI, 0, 0}, {LXK_ParaCurve, 100, 2, 80}, {LXK_ParaCurve, 200, 0, 80}, {LXK_PVI, 300, 0}}, -1},
        {"second of two at one station", {{LXK_PVI, 0, 0}, {LXK_PVI, 0, 1}, {LXK_PVI, 100, 0}}, 1},
        {"station going back", {{LXK_PVI, 0, 0}, {LXK_PVI, 80, 1}, {LXK_PVI, 60, 0}}, 1},
        {"parabolas running into each other",
         {{LXK_PVI, 0, 0}, {LXK_ParaCurve, 100, 2, 120}, {LXK_ParaCurve, 150, 0, 80}, {LXK_PVI, 300, 0}}, 1},
        {"asymmetric length out into the next", {{LXK_PVI, 0, 0}, {LXK_UnsymParaCurve, 100, 2, 10, 60}, {LXK_PVI, 150, 0}},
         1},
        {"circle into the previous curve",
         {{LXK_PVI, 0, 0}, {LXK_ParaCurve, 100, 4, 100}, {LXK_CircCurve, 160, 0, 5000}, {LXK_PVI, 300, 0}}, 2},
        // the first element's extent before it and the last one's after it
        // are never tested
        {"end curves reaching outwards",
         {{LXK_UnsymParaCurve, 0, 0, 500, 10}, {LXK_PVI, 100, 1}, {LXK_UnsymParaCurve, 200, 0, 10, 500}}, -1},
        {"two elements", {{LXK_PVI, 0, 0}, {LXK_PVI, 0, 1}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfAlignQV p;
        fill(p, c.els);
        // The pointer comes from the profile's own list, so the check compares identity and not
        // values; null stands for no overlap.
        const PVI* want = c.offending < 0 ? nullptr : p.PVIElements()[c.offending];
        EXPECT_EQ(p.FindOverlappingElement(), want);
    }
}
