// The stake and design points of alignment staking against closed forms on
// a line-and-curve road: stations, sides and offsets, extra and vertical
// offsets, hinges, the four elevation sources, the steps and the values
// left in the alignment for the stake bar.

#include "RoadStakeFixture.h"

#include "design/surface/SurfaceQV.h"
#include "platform/surface/TwSurface.h"
#include "roads/AlignStakeCalc.h"

#include <gtest/gtest.h>

namespace {

using namespace roadstake;

// Absolute tolerance for computed coordinates, offsets and elevations. Values the calculator
// should hand back unchanged, such as a typed station or NOVALUE, are compared exactly instead.
constexpr double kTol = 1e-6;

// Checks plan position and elevation together. The ASSERT on the first line leaves only this
// helper when the point has no coordinates; the calling test runs on, so a loop over stations
// still reports its other rows. The text in what tells the points apart in the output.
void expectAt(const Pnt& p, const Pnt& expected, double z, const char* what)
{
    ASSERT_TRUE(p.HasXY()) << what;
    EXPECT_NEAR(p.GetX(), expected.GetX(), kTol) << what;
    EXPECT_NEAR(p.GetY(), expected.GetY(), kTol) << what;
    // NOVALUE is a marker and not a height, so it must come back exactly.
    if (z == NOVALUE)
        EXPECT_EQ(p.GetZ(), NOVALUE) << what;
    else
        EXPECT_NEAR(p.GetZ(), z, kTol) << what;
}

class AlignStakeCalcTest : public RoadStakeTest
{
protected:
    // Puts the profile and the template into the road's staking fields. The tests call it before
    // SetAlignment, so the calculator is bound to a road that already has its elevation source.
    void useTemplate()
    {
        addProfile();
        RoadStakeFields& f = road->RoadStaking();
        f.templateMode = 1;
        f.templ = addTemplate();
        f.templateName = f.templ->getName();
    }
    // A new fixture object is built for each test, so entered offsets carry over between the rows
    // of one test but not between tests.
    CAlignStakeCalc calc;
};

// The template's section at each station holds -5, -3.5, 0, 3.5, 5; an
// offset on one of them follows it as a hinge.
TEST_F(AlignStakeCalcTest, TemplatePointsAndElevationsFollowTheClosedForms)
{
    useTemplate();
    struct Row
    {
        double station, offset, extra, vertical;
        // Hinges count from the left, starting at 0: offset -5 is 0, the centre line is 2 and 5 is
        // 4.
        int hinge;               // expected hinge index, -1 free
        double designOffset;     // signed, of the design point
        double stakeOffset;      // signed, of the stake point
    } rows[] = {
        {1050.0, 3.5, 0.0, 0.0, 3, 3.5, 3.5},    // right lane edge on the line
        {1050.0, -5.0, 2.0, 0.3, 0, -5.0, -7.0}, // left shoulder, extra and vertical offsets
        {1050.0, 2.0, 1.0, 0.0, -1, 2.0, 3.0},   // free offset inside the lane
        {1150.0, 3.5, 0.0, 0.0, 3, 3.5, 3.5},    // on the curve, inside
        {1150.0, -5.0, 1.0, -0.2, 0, -5.0, -6.0},// on the curve, outside
        {1100.0, 0.0, 0.0, 0.5, 2, 0.0, 0.0},    // the centre line at the joint
    };
    calc.SetAlignment(road, 1, 10.0);
    // One calculator serves all rows, so a hinge or extra offset left over from the row before
    // would show up here.
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "station " << r.station << " offset " << r.offset);
        calc.EnterStation(r.station);
        calc.EnterExtraOffset(r.extra);
        calc.EnterVertOffset(r.vertical);
        calc.EnterOffset(r.offset);
        EXPECT_EQ(calc.HingeIndex(), r.hinge);
        EXPECT_NEAR(calc.SignedOffset(), r.designOffset, kTol);
        // The extra offset is measured outwards on the side of the offset: -5 with 2 extra gives
        // -7, and 2 with 1 extra gives 3.
        EXPECT_NEAR(calc.SignedTotal(), r.stakeOffset, kTol);
        // On a hinge the section is read at the hinge itself: the row -5 with 2 extra takes its
        // height at -5 although the stake stands at -7. A free offset is read where the stake
        // stands, so 2 with 1 extra is read at 3.
        const double section = TemplateElevation(r.station, r.hinge >= 0 ? r.designOffset : r.stakeOffset);
        EXPECT_NEAR(calc.SectionElevation(), section, kTol);
        EXPECT_NEAR(calc.DesignElevation(), section + r.vertical, kTol);
        expectAt(calc.StakePoint(), PlanPoint(r.station, r.stakeOffset), section + r.vertical, "stake point");
        // On a hinge both points share one elevation, vertical offset included. With a free offset
        // the design point has its own height, read at 2 while the stake point is read at 3.
        const double designZ = r.hinge >= 0 ? section + r.vertical : TemplateElevation(r.station, r.designOffset);
        expectAt(calc.DesignPoint(), PlanPoint(r.station, r.designOffset), designZ, "design point");
    }
}

TEST_F(AlignStakeCalcTest, SlopeStakingStakesTheOffsetWhateverTheExtraOffset)
{
    useTemplate();
    calc.SetAlignment(road, 1, 10.0);
    calc.EnterStation(1150.0);
    calc.EnterExtraOffset(2.0);
    for (double o : {5.0, 1.0}) { // a hinge and a free offset
        calc.EnterOffset(o);
        // Slope staking replaces the total that EnterOffset worked out: offset 5 with 2 extra is
        // staked at 5, not 7. The extra offset itself must survive for ordinary staking.
        calc.ComputeSlopeStake();
        EXPECT_DOUBLE_EQ(calc.TotalOffset(), o);
        EXPECT_DOUBLE_EQ(calc.ExtraOffset(), 2.0);
        expectAt(calc.StakePoint(), PlanPoint(1150.0, o), TemplateElevation(1150.0, o), "slope stake");
        expectAt(calc.DesignPoint(), PlanPoint(1150.0, o), TemplateElevation(1150.0, o), "hinge");
    }
}

TEST_F(AlignStakeCalcTest, TheProfileGivesTheElevationAtTheStationLessTheStart)
{
    addProfile();
    calc.SetAlignment(road, 1, 10.0);
    EXPECT_EQ(calc.Station(), 1000.0) << "a fresh start stakes from the start station";
    for (double s : {1000.0, 1037.5, 1100.0, 1180.0}) {
        calc.EnterStation(s);
        // With only a profile there is no crossfall, so the elevation at 4 left equals the one on
        // the centre line. The vertical offset raises the stake point but not the section
        // elevation.
        calc.EnterOffset(-4.0);
        calc.EnterVertOffset(0.25);
        EXPECT_NEAR(calc.SectionElevation(), ProfileElevation(s), kTol) << s;
        expectAt(calc.StakePoint(), PlanPoint(s, -4.0), ProfileElevation(s) + 0.25, "stake point");
    }
}

// Where no source has an elevation the last station's must not stay: the
// stake point would carry a wrong design elevation and cut or fill.
TEST_F(AlignStakeCalcTest, NoElevationAtAStationLeavesBothUnsetAndThePointStakeable)
{
    addProfile(1100.0);
    calc.SetAlignment(road, 1, 10.0);
    calc.EnterOffset(3.0);
    calc.EnterStation(1050.0);
    // Makes sure a real elevation was there first; otherwise the unset values after the next
    // station would prove nothing about clearing.
    ASSERT_NEAR(calc.DesignElevation(), ProfileElevation(1050.0), kTol);
    calc.EnterStation(1150.0); // past the profile's end
    EXPECT_EQ(calc.SectionElevation(), NOVALUE);
    EXPECT_EQ(calc.DesignElevation(), NOVALUE);
    expectAt(calc.StakePoint(), PlanPoint(1150.0, 3.0), NOVALUE, "stake point without elevation");
    calc.EnterDesignElevation(60.0);
    EXPECT_EQ(calc.VertOffset(), 0.0) << "no section elevation to be above";
}

TEST_F(AlignStakeCalcTest, AStationOffTheAlignmentGivesNoPoint)
{
    addProfile();
    calc.SetAlignment(road, 1, 10.0);
    calc.EnterStation(kEndStation + 20.0);
    EXPECT_FALSE(calc.HasPoint());
    EXPECT_FALSE(calc.DesignPoint().HasXY());
    // An unset station must give no point either, rather than be used as a number.
    calc.EnterStation(NOVALUE);
    EXPECT_FALSE(calc.HasPoint());
}

TEST_F(AlignStakeCalcTest, HingeStepsWalkTheSectionAndStopAtItsEnds)
{
    useTemplate();
    calc.SetAlignment(road, 1, 10.0);
    calc.EnterStation(1050.0);
    calc.EnterOffset(2.0);
    ASSERT_EQ(calc.HingeIndex(), -1);
    // From the free offset 2 the next point to the right is 3.5, then 5; the third step has
    // nowhere to go and stays on 5.
    const double expected[] = {3.5, 5.0, 5.0};
    for (double o : expected) {
        calc.NextHinge();
        EXPECT_NEAR(calc.SignedOffset(), o, kTol);
    }
    EXPECT_EQ(calc.HingeIndex(), 4);
    // The walk back crosses the centre line, so the side must change sign along with the offset;
    // the last step repeats -5 at the left end.
    for (double o : {3.5, 0.0, -3.5, -5.0, -5.0}) {
        calc.PreviousHinge();
        EXPECT_NEAR(calc.SignedOffset(), o, kTol);
    }
    EXPECT_EQ(calc.HingeIndex(), 0);
    EXPECT_EQ(calc.Side(), -1.0);
    calc.EnterOffset(-1.0);
    calc.PreviousHinge();
    EXPECT_NEAR(calc.SignedOffset(), -3.5, kTol) << "from a free offset to the next point on the left";
}

TEST_F(AlignStakeCalcTest, StationStepsByIntervalStopAtZeroAndHaveNoUpperBound)
{
    addProfile();
    calc.SetAlignment(road, 1, 30.0);
    // Stepping needs no point on the alignment: 20 lies before the start at 1000, and 20 - 30 is
    // held at 0 instead of going to -10.
    calc.EnterStation(20.0);
    calc.PreviousStation();
    EXPECT_EQ(calc.Station(), 0.0);
    calc.EnterStation(1240.0);
    calc.NextStation();
    EXPECT_EQ(calc.Station(), 1270.0);
    EXPECT_FALSE(calc.HasPoint()) << "past the end: stepped, with no point";
    calc.SetInterval(0.0);
    EXPECT_FALSE(calc.CanStepStation());
    calc.NextStation();
    EXPECT_EQ(calc.Station(), 1270.0);
    // A negative interval would turn the next station into the previous one, so it counts as no
    // step, like zero.
    calc.SetInterval(-5.0);
    EXPECT_FALSE(calc.CanStepStation());
}

// Cross sections read by label: the station jumps between them, and a
// hinge past the end of a shorter one takes its outermost point.
TEST_F(AlignStakeCalcTest, CrossSectionsByLabelAndAShortSectionsOutermostPoint)
{
    // The numbers are pairs of offset and elevation, from left to right.
    addSection(1040.0, {-6.0, 49.0, -3.0, 49.5, 0.0, 50.0, 3.0, 49.6, 6.0, 49.2});
    addSection(1060.0, {-4.0, 50.1, 0.0, 50.4, 4.0, 50.2});
    addSection(1080.0, {-4.0, 51.0, 4.0, 51.0}, "OTHER");
    RoadStakeFields& f = road->RoadStaking();
    f.crossSectMode = 1;
    f.sectionLabel = "EG";
    calc.SetAlignment(road, 1, 10.0);
    calc.EnterStation(1040.0);
    ASSERT_NE(calc.Section(), nullptr);
    calc.EnterOffset(6.0);
    EXPECT_EQ(calc.HingeIndex(), 4);
    EXPECT_NEAR(calc.DesignElevation(), 49.2, kTol);
    calc.NextStation();
    EXPECT_EQ(calc.Station(), 1060.0);
    // The index stays 4 although this section has only points 0 to 2; the elevation comes from its
    // last point, at offset 4.
    EXPECT_EQ(calc.HingeIndex(), 4);
    EXPECT_NEAR(calc.SectionElevation(), 50.2, kTol) << "the outermost point on the right";
    // In this mode the interval of 10 plays no part: with no further section of the label the
    // station stays, and does not become 1070.
    calc.NextStation();
    EXPECT_EQ(calc.Station(), 1060.0) << "the section at 1080 has another label";
    // The first call goes back to 1040; the second finds no earlier section and stays there.
    calc.PreviousStation();
    calc.PreviousStation();
    EXPECT_EQ(calc.Station(), 1040.0);
    // Halfway between -3 at 49.5 and 0 at 50.0, hence 49.75.
    calc.EnterOffset(-1.5);
    EXPECT_NEAR(calc.SectionElevation(), 49.75, kTol) << "between two points";
    EXPECT_EQ(f.currentSection, calc.Section());
}

TEST_F(AlignStakeCalcTest, SurfaceModeTakesThePlaneUnderBothPoints)
{
    twLoadTw("");
    ASSERT_EQ(twAddListStart("Plane"), 1);
    // Four corners around the road, with a height that depends on the easting alone. Because they
    // lie in one plane, the expected height is the same however the square is split into
    // triangles.
    for (double de : {-200.0, 300.0})
        for (double dn : {-100.0, 400.0})
            twAddListPnt(kE0 + de, kN0 + dn, 0.01 * (kE0 + de) + 100.0);
    ASSERT_EQ(twAddListEnd(), 1);
    SurfaceQV plane;
    plane.setName("Plane");
    RoadStakeFields& f = road->RoadStaking();
    f.surfaceMode = 1;
    f.surface = &plane;
    // The query returns whether a height was found and passes the height through z.
    calc.SetSurfaceQuery([](double x, double y, double* z) { return twGetZ("Plane", x, y, z) == 1; });
    calc.SetAlignment(road, 1, 10.0);
    calc.EnterStation(1150.0);
    calc.EnterExtraOffset(2.0);
    calc.EnterOffset(4.0);
    const Pnt stake = PlanPoint(1150.0, 6.0), design = PlanPoint(1150.0, 4.0);
    // The section elevation is taken under the stake point at 4 + 2 = 6, the design point's under
    // offset 4, so the two heights differ.
    EXPECT_NEAR(calc.SectionElevation(), 0.01 * stake.GetX() + 100.0, 1e-6);
    expectAt(calc.DesignPoint(), design, 0.01 * design.GetX() + 100.0, "design point");
    twClearSurface("Plane");
}

TEST_F(AlignStakeCalcTest, FreshZeroResumesFromTheStoredValues)
{
    addProfile();
    calc.SetAlignment(road, 1, 10.0);
    calc.EnterStation(1120.0);
    calc.EnterOffset(-2.5);
    calc.EnterExtraOffset(1.0);
    calc.EnterVertOffset(0.4);
    calc.StoreStakeValues();
    const RoadStakeFields& f = road->RoadStaking();
    EXPECT_EQ(f.station, 1120.0);
    // The stored total has no sign: 2.5 + 1.0 = 3.5, although the stake is on the left.
    EXPECT_NEAR(f.totalOffset, 3.5, kTol);
    EXPECT_NEAR(f.clElevation, ProfileElevation(1120.0), kTol);
    EXPECT_NEAR(f.designElevation, ProfileElevation(1120.0) + 0.4, kTol);

    CAlignStakeCalc resumed;
    resumed.EnterOffset(-2.5); // offset and side are the dialog's own
    // With 0 the calculator takes up the stored values; with 1 it would begin at the start
    // station. The offset has to be entered first, as the stored total of 3.5 does not tell the
    // side or how much of it is extra.
    resumed.SetAlignment(road, 0, 10.0);
    EXPECT_EQ(resumed.Station(), 1120.0);
    EXPECT_NEAR(resumed.ExtraOffset(), 1.0, kTol);
    EXPECT_NEAR(resumed.VertOffset(), 0.4, kTol);
    expectAt(resumed.StakePoint(), PlanPoint(1120.0, -3.5), ProfileElevation(1120.0) + 0.4, "resumed");
}

// Building the template's section at every station must not grow the
// alignment's own cross sections.
TEST_F(AlignStakeCalcTest, TemplateSectionsStayOutOfTheDesign)
{
    useTemplate();
    addSection(1050.0, {-1.0, 50.0, 1.0, 50.0});
    calc.SetAlignment(road, 1, 10.0);
    // Station 1050 has a section of its own and is entered twice, so both a first build and a
    // repeated one meet existing design data.
    for (double s : {1040.0, 1050.0, 1050.0, 1060.0})
        calc.EnterStation(s);
    EXPECT_EQ(road->GetCrossSects()->GetCrossSectList().size(), 1);
    auto* own = static_cast<CrossSectQV*>(road->GetCrossSects()->GetCrossSectList().first());
    // A template section could also be added as a further surface of the existing cross section,
    // which the size of the list would not show.
    EXPECT_EQ(own->GetSurfaceCollection()->count(), 1);
}

} // namespace
