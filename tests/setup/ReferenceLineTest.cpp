// Reference-line set-up: the station and the line's points computed back
// from observations of a known layout, the misclosure, the side of the
// line, degenerate input, and Store's points and set-up.
#include <gtest/gtest.h>

#include <cmath>

#include "SetupFixture.h"
#include "setup/ReferenceLineDlg.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "tools/lx/CgPoint.h"
#include "ui/dialogs/BottomButton.h"

using namespace setuptest;

namespace {

// The instrument and target heights differ on purpose, so leaving either one out of a height
// computation shifts the result by more than the tolerances allow.
constexpr double kHeight = 1.5, kTarget = 1.3;
// The circle's zero is anywhere: readings are azimuths plus this.
constexpr double kCircle = 37.25;

// The observation of `to` from a station at `from` as the instrument gives it.
Shot observe(const Pnt& from, const Pnt& to)
{
    // The reduction runs over the horizontal distance first. From (5015, 4980, 99) to (5000, 5000,
    // 100), hd is 25 and v is 100 - 99 - 1.5 + 1.3 = 0.8, which gives a zenith of about 88.17
    // degrees and a slope distance of about 25.0128.
    const double hd = dist(from, to, 1);
    const double v = to.GetZ() - from.GetZ() - kHeight + kTarget;
    // With hd as the first argument the angle counts from straight up: 90 when v is 0, below 90
    // when the target is above the instrument.
    const double zenith = std::atan2(hd, v) / kRadPerDeg;
    // In the same example the azimuth is about 323.13, and adding 37.25 goes past the full circle,
    // hence the normalising. Code under test may rely on the difference between two readings, not
    // on one reading as an azimuth.
    return Shot(normang(azm(from, to) + kCircle), zenith, std::hypot(hd, v), kTarget);
}

void expectNear(const Pnt& got, double e, double n, double z, const char* what)
{
    EXPECT_NEAR(got.GetX(), e, 1e-6) << what;
    EXPECT_NEAR(got.GetY(), n, 1e-6) << what;
    EXPECT_NEAR(got.GetZ(), z, 1e-6) << what;
}

// Line east from (5000, 5000, 100), point 2 40 m along at height 100.4.
ReferenceLineGeometry layout(const Pnt& station, const Shot& s1, const Shot& s2)
{
    (void)station;
    // Point 1's coordinates are not set here, so the (5000, 5000, 100) that the tests expect comes
    // from ReferenceLineGeometry itself. Point 2's 100.4 can only come from the two shots.
    ReferenceLineGeometry g;
    g.direction = 90.0;
    g.height = kHeight;
    // The three distances follow each other along the line: point 1 to reference 1, on to
    // reference 2, on to point 2. Their sum, 10 + 20 + 10 = 40, is the entered length that the
    // measured one is compared with.
    g.distance1 = 10.0;
    g.distance2 = 20.0;
    g.distance3 = 10.0;
    // The geometry holds pointers to the caller's shots, and the returned copy still points at
    // them. Both shots must outlive it, since tests call Compute again on the result.
    g.shot1 = &s1;
    g.shot2 = &s2;
    g.Compute();
    return g;
}

} // namespace

// Each case starts from a known station, turns it into two observations and expects the geometry
// to find that station again. Left and right are as seen looking from point 1 to point 2.
TEST(ReferenceLineGeometryTest, StationBackOnEitherSide)
{
    const Pnt p1("", 5000.0, 5000.0, 100.0), p2("", 5040.0, 5000.0, 100.4);
    struct Case
    {
        double e, n, z;
        int right;
    } cases[] = {
        {5015.0, 4980.0, 99.0, 1},  // south of a line running east: right
        {5015.0, 5020.0, 99.0, 0},  // north: left
        {4995.0, 4990.0, 101.2, 1}, // behind point 1, still right
        {5052.0, 5011.0, 98.0, 0},  // beyond point 2, left
    };
    for (const Case& c : cases) {
        const Pnt station("", c.e, c.n, c.z);
        const Shot s1 = observe(station, p1), s2 = observe(station, p2);
        const ReferenceLineGeometry g = layout(station, s1, s2);
        // The northing differs in each case, so it is enough to tell which one failed.
        SCOPED_TRACE(c.n);
        ASSERT_EQ(g.stationComputed, 1);
        EXPECT_EQ(g.stationRight, c.right);
        expectNear(g.station, c.e, c.n, c.z, "station");
        expectNear(g.point1, 5000.0, 5000.0, 100.0, "point 1");
        expectNear(g.point2, 5040.0, 5000.0, 100.4, "point 2");
        // Reference 1 lies 10 m along the line and reference 2 lies 10 + 20 = 30 m along it. Only
        // their plan position is checked.
        EXPECT_NEAR(g.reference1.GetX(), 5010.0, 1e-6);
        EXPECT_NEAR(g.reference1.GetY(), 5000.0, 1e-6);
        EXPECT_NEAR(g.reference2.GetX(), 5030.0, 1e-6);
        EXPECT_NEAR(g.reference2.GetY(), 5000.0, 1e-6);
        EXPECT_NEAR(g.misclosure, 0.0, 1e-6);
    }
}

TEST(ReferenceLineGeometryTest, MisclosureAndDesignCase)
{
    const Pnt station("", 5015.0, 4980.0, 100.0);
    const Pnt p1("", 5000.0, 5000.0, 100.0), p2("", 5040.012, 5000.0, 100.0);
    const Shot s1 = observe(station, p1), s2 = observe(station, p2);
    ReferenceLineGeometry g = layout(station, s1, s2);
    ASSERT_EQ(g.stationComputed, 1);
    // The misclosure is entered length minus measured length: 40 - 40.012 = -0.012. A point 2 that
    // lies too far out therefore gives a negative value.
    EXPECT_NEAR(g.misclosure, -0.012, 1e-9);

    // Point 2 only: the design line, no station.
    g.shot1 = nullptr;
    // The same object is computed again with its earlier results still in it, so Compute has to
    // clear stationComputed, not just leave it alone.
    g.Compute();
    EXPECT_EQ(g.lineComputed, 1);
    EXPECT_EQ(g.stationComputed, 0);
    EXPECT_NEAR(g.point2.GetX(), 5040.0, 1e-9);

    // A direction of 0 is a direction; a distance of 0 or none is not.
    g.direction = 0.0;
    g.Compute();
    EXPECT_EQ(g.lineComputed, 1);
    // Direction 0 runs north, so the 40 m now go into Y, from 5000 to 5040.
    EXPECT_NEAR(g.point2.GetY(), 5040.0, 1e-9);
    for (double bad : {0.0, NOVALUE}) {
        g.distance1 = bad;
        g.Compute();
        EXPECT_EQ(g.lineComputed, 0);
        EXPECT_EQ(g.stationComputed, 0);
    }
}

TEST(ReferenceLineGeometryTest, DegenerateObservationsGiveNoStation)
{
    const Pnt station("", 5015.0, 4980.0, 100.0), p1("", 5000.0, 5000.0, 100.0);
    const Shot s1 = observe(station, p1);
    // Both points the same: no line to place the station on.
    ReferenceLineGeometry g = layout(station, s1, s1);
    // Using one shot twice gives a measured length of 0, and two equal sightings fix no direction.
    // The entered direction and distances are still complete, so the line itself is computed.
    EXPECT_EQ(g.stationComputed, 0);
    EXPECT_EQ(g.lineComputed, 1);

    // Station on the line itself: a station, never NaN.
    const Pnt onLine("", 4990.0, 5000.0, 100.0), p2("", 5040.0, 5000.0, 100.0);
    const Shot a = observe(onLine, p1), b = observe(onLine, p2);
    // The station is 10 m behind point 1, so both points are seen in one direction at 10 m and 50
    // m, and the triangle is flat (10 + 40 = 50). Rounding there can push a root or arc cosine out
    // of its range, which is how NaN could arise.
    g = layout(onLine, a, b);
    ASSERT_EQ(g.stationComputed, 1);
    EXPECT_FALSE(std::isnan(g.station.GetX()));
    EXPECT_NEAR(g.station.GetX(), 4990.0, 1e-5);
    EXPECT_NEAR(g.station.GetY(), 5000.0, 1e-5);
}

namespace {

class RefLine : public SetupTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first because the lines after it use the map view, the host and
        // ctrl.
        SetupTest::SetUp();
        attachMapView();
        // Each call is logged with its argument, so a test can check both the order and the number
        // of calls.
        traverseHost().showTopoToolbars = [this](int on) { topoBars << on; };
        ctrl->SetNextPointIdText("100", 0, 0);
    }
    void type(CReferenceLineDlg& dlg, UINT id, const QString& text)
    {
        // Setting the text does not move the focus here, so the handler that takes over the value
        // is called by hand.
        dlg.Edit(id).SetWindowText(text);
        dlg.OnKillFocus(id);
    }
    bool sketchShown()
    {
        return hk::SegmentExists(hk::ShowSegment(mapView.GetWorkAreaKey()) + "/sketch/" + CReferenceLineDlg::SketchName);
    }
    QList<int> topoBars;
};

} // namespace

TEST_F(RefLine, StoreWritesFivePointsAndTheSetup)
{
    const Pnt station("", 5015.0, 4980.0, 99.0);
    const Pnt p1("", 5000.0, 5000.0, 100.0), p2("", 5040.0, 5000.0, 100.4);
    CReferenceLineDlg dlg;
    dlg.ShowModeless(1);
    dlg.Reset();
    // The two buttons wait for different things: the middle one for a complete line, the left one
    // for a computed station. After the five entries only the middle one is enabled.
    EXPECT_FALSE(dlg.GetLeftButton()->IsWindowEnabled());
    EXPECT_FALSE(dlg.GetMiddleButton()->IsWindowEnabled());
    type(dlg, CReferenceLineDlg::IdDirection, "90");
    type(dlg, CReferenceLineDlg::IdHeight, "1.5");
    type(dlg, CReferenceLineDlg::IdDistance1, "10");
    type(dlg, CReferenceLineDlg::IdDistance2, "20");
    type(dlg, CReferenceLineDlg::IdDistance3, "10");
    EXPECT_TRUE(dlg.GetMiddleButton()->IsWindowEnabled());
    EXPECT_FALSE(dlg.GetLeftButton()->IsWindowEnabled());

    // Point 2 first: only the design line.
    dlg.OnMeasure(1);
    EXPECT_EQ(mapPrompt(), CLoadStr(32136));
    EXPECT_EQ(topoBars, QList<int>{0});
    dlg.SetShot(observe(station, p2));
    EXPECT_FALSE(dlg.GetLeftButton()->IsWindowEnabled());
    EXPECT_TRUE(dlg.ResultText().isEmpty());
    dlg.OnMeasure(0);
    dlg.SetShot(observe(station, p1));
    EXPECT_TRUE(dlg.GetLeftButton()->IsWindowEnabled());
    EXPECT_EQ(dlg.ResultText(), "Error: 0.000m");

    dlg.OnMap();
    EXPECT_TRUE(sketchShown());

    const int before = int(records().size());
    dlg.OnOK();
    // IDs are given out from the "100" set in SetUp, in the order station, point 1, reference 1,
    // reference 2, point 2. The rows of expected follow the same order.
    const QString ids[5] = {"100", "101", "102", "103", "104"};
    const double expected[5][2] = {{5015, 4980}, {5000, 5000}, {5010, 5000}, {5030, 5000}, {5040, 5000}};
    for (int i = 0; i < 5; ++i) {
        CgPoint* p = points->FindPoint(ids[i]);
        ASSERT_NE(p, nullptr) << ids[i].toStdString();
        EXPECT_NEAR(p->getPnt().GetX(), expected[i][0], 1e-6) << i;
        EXPECT_NEAR(p->getPnt().GetY(), expected[i][1], 1e-6) << i;
    }
    EXPECT_EQ(ctrl->GetNextPointIdText(), "105");
    COrientate& o = ctrl->GetCurrentOrientation();
    ASSERT_NE(o.StationPoint, nullptr);
    EXPECT_EQ(o.StationPoint->getName(), "100");
    ASSERT_NE(o.BacksightPoint, nullptr);
    EXPECT_EQ(o.BacksightPoint->getName(), "101");
    EXPECT_GT(int(records().size()), before) << "set-up records written";
    EXPECT_FALSE(sketchShown()) << "sketch removed";
    EXPECT_EQ(topoBars.last(), 1);
    EXPECT_EQ(barRestores, 1);

    // A new shot to point 2 now lands on point 2.
    Pnt shot2;
    // This closes the loop through the stored set-up: the shot carries the 37.25 circle offset and
    // both heights, so it reaches (5040, 5000, 100.4) only if orientation and instrument height
    // were taken over correctly.
    ASSERT_EQ(driver.ComputePointFromShot(observe(station, p2), &shot2, 0, &o), 1);
    EXPECT_NEAR(shot2.GetX(), 5040.0, 1e-5);
    EXPECT_NEAR(shot2.GetY(), 5000.0, 1e-5);
    EXPECT_NEAR(shot2.GetZ(), 100.4, 1e-5);
}

TEST_F(RefLine, CancelStoresNothing)
{
    const int count = points->GetPointCount();
    CReferenceLineDlg dlg;
    dlg.ShowModeless(1);
    dlg.Reset();
    type(dlg, CReferenceLineDlg::IdDirection, "0");
    type(dlg, CReferenceLineDlg::IdDistance1, "10");
    type(dlg, CReferenceLineDlg::IdDistance2, "abc");
    type(dlg, CReferenceLineDlg::IdDistance3, "10");
    EXPECT_FALSE(dlg.GetMiddleButton()->IsWindowEnabled()) << "a text that is no length blocks the line";
    dlg.OnCancel();
    // Nothing is written before Store, so Cancel must leave the point count as it was, while the
    // bar is still restored once.
    EXPECT_EQ(points->GetPointCount(), count);
    EXPECT_EQ(barRestores, 1);
}
