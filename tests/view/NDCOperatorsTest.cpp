// Camera operators driven by event records: pan, zoom, zoom window and
// orbit against values worked out by hand.

#include "MapViewFixture.h"
#include "platform/graphics/Kit.h"
#include "view/NDCOperators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <typeinfo>

namespace {

// Drives the camera operators with made-up mouse events and compares the resulting camera with
// numbers worked out by hand. The tests on this fixture start from the same state: a 640 x 480
// window over a 100 x 75 field, seen straight down from 1000 above the target. A test then feeds
// press, move and release to an operator in that order and reads the camera back from the scene,
// not from the operator. Window coordinates run from -1 to 1, so x = 0.5 lies 25 world units right
// of the target and y = 0.5 lies 18.75 above it.
class Operators : public MapViewTest
{
protected:
    // The base set-up comes first because the later steps use the view. The counting hook is in
    // place before the first camera is applied, and a later test expects a count of 0, so applying
    // a camera directly must not count as a push.
    void SetUp() override
    {
        MapViewTest::SetUp();
        view.SetWindowSize(QSize(640, 480));
        // The hook captures this fixture, so it may be called only while the fixture lives.
        viewServices().pushCamera = [this] { ++pushes; };
        PlanCamera(100, 75);
    }
    // Puts the eye straight above the target with y up, so window and world axes agree and the
    // expected values stay simple arithmetic. Width and height should have the window's shape, as
    // 100 x 75 does for 640 x 480. A failed ASSERT leaves this helper only: the view mode is then
    // not set, but the calling test runs on.
    void PlanCamera(double width, double height, hk::DPt target = {0, 0, 0})
    {
        hk::Camera c;
        c.target = target;
        c.position = {target.x, target.y, target.z + 1000};
        c.up = {0, 1, 0};
        c.width = width;
        c.height = height;
        ASSERT_TRUE(view.ApplyCamera(view.GetSceneKey(), c));
        view.SetViewMode(2);
    }
    hk::Camera Cam() const { return hk::ShowNetCamera(view.GetSceneKey()); }
    // Builds an event in window coordinates. The defaults describe a move with the left button's
    // flag value; the middle button case passes 32 for its press instead.
    HEventInfo At(double x, double y, HEventInfo::Type type = HEventInfo::MouseMove, unsigned flags = 16)
    {
        HEventInfo e(&view);
        e.SetWindowPoint(type, x, y, flags);
        return e;
    }
    // Adds markers to what the model already holds, so repeated calls within a test pile up. The
    // open segment must be closed again, or later inserts would land in the model.
    void Markers(std::initializer_list<hk::Pt> points)
    {
        hk::OpenSegmentByKey(model.GetModelKey());
        for (const hk::Pt& p : points)
            hk::InsertMarker(p.x, p.y, p.z);
        hk::CloseSegment();
    }
    // Counts calls of the push hook since set-up. It is not reset between the cases of a loop, so
    // those tests compare it with a value saved beforehand.
    int pushes = 0;
};

// Compares by component, not by distance. A tolerance of 0 is allowed and demands equal values.
// Failures are reported at these lines, which is why the loops name their case with SCOPED_TRACE.
void ExpectNear(const hk::DPt& a, const hk::DPt& b, double tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(Operators, NamesAndClones)
{
    std::unique_ptr<HBaseOperator> ops[] = {std::make_unique<NDCOpCameraOrbit>(&view),
                                            std::make_unique<NDCOpCameraPan>(&view),
                                            std::make_unique<NDCOpCameraZoom>(&view),
                                            std::make_unique<NDCOpCameraZoomBox>(&view)};
    const char* names[] = {"Orbit Camera", "Realtime 2D Camera Pan", "Realtime Zoom", "Zoom Window"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(ops[i]->GetName(), names[i]);
        std::unique_ptr<HBaseOperator> copy(ops[i]->Clone());
        // typeid on a dereferenced polymorphic object gives its dynamic type, so a subclass that
        // inherited its parent's Clone would fail here.
        EXPECT_EQ(typeid(*copy), typeid(*ops[i]));
        EXPECT_EQ(copy->GetView(), &view);
        EXPECT_STREQ(copy->GetName(), names[i]);
        EXPECT_FALSE(copy->OperatorStarted());
    }
    // every camera operator lets the model be picked
    EXPECT_TRUE(hk::ShowNetAttributes(model.GetModelKey()).selectable & hk::VisMarkers);
}

TEST_F(Operators, MovesAndReleasesBeforeAPressGoToTheBase)
{
    std::unique_ptr<HBaseOperator> ops[] = {std::make_unique<NDCOpCameraOrbit>(&view),
                                            std::make_unique<NDCOpCameraPan>(&view),
                                            std::make_unique<NDCOpCameraZoom>(&view),
                                            std::make_unique<NDCOpCameraZoomBox>(&view)};
    const hk::Camera before = Cam();
    // Without a press there is no start point to measure from, so both handlers must return 0 and
    // leave the camera and the push count alone.
    for (auto& op : ops) {
        HEventInfo move = At(0.5, 0.5), up = At(0.5, 0.5, HEventInfo::LButtonUp);
        EXPECT_EQ(op->OnLButtonDownAndMove(move), 0) << op->GetName();
        EXPECT_EQ(op->OnLButtonUp(up), 0) << op->GetName();
    }
    EXPECT_EQ(Cam().position.x, before.position.x);
    EXPECT_EQ(Cam().width, before.width);
    EXPECT_EQ(pushes, 0);
}

// Pan is checked by its invariant instead of by camera numbers. In the first case the press at the
// centre grabs world x = 12; moving to window x = 0.5 must bring the target to x = -13, since -13
// + 25 is 12 again.
TEST_F(Operators, PanKeepsTheGrabbedPointUnderThePointer)
{
    struct Case
    {
        const char* what;
        bool middle;
        double rotation;
        std::vector<std::pair<double, double>> path; // first is the press
    } cases[] = {
        {"one step", false, 0, {{0, 0}, {0.5, 0}}},
        {"diagonal in steps", false, 0, {{-0.3, 0.2}, {-0.1, 0.3}, {0.2, 0.5}, {0.6, 0.9}}},
        {"there and back", false, 0, {{0.4, -0.4}, {-0.8, 0.7}, {0.9, -0.9}, {0.4, -0.4}}},
        {"middle button", true, 0, {{0.1, 0.1}, {-0.5, -0.6}}},
        {"turned map", false, 35, {{0.2, 0.3}, {-0.4, 0.1}, {-0.7, -0.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlanCamera(100, 75, {12, -7, 0});
        // Set after the plan camera, so the rotation acts on the camera this case uses.
        view.SetViewRotation(c.rotation);
        NDCOpCameraPan pan(&view);
        const int pushed = pushes;
        HEventInfo down = At(c.path[0].first, c.path[0].second,
                             c.middle ? HEventInfo::MButtonDown : HEventInfo::LButtonDown, c.middle ? 32 : 16);
        c.middle ? pan.OnMButtonDown(down) : pan.OnLButtonDown(down);
        EXPECT_EQ(pushes, pushed + 1);
        // Taken before any move, while the camera is still the one of the press.
        const hk::DPt grabbed = down.GetMouseWorldPos();
        for (size_t i = 1; i < c.path.size(); ++i) {
            HEventInfo move = At(c.path[i].first, c.path[i].second);
            EXPECT_EQ(c.middle ? pan.OnMButtonDownAndMove(move) : pan.OnLButtonDownAndMove(move), 0);
            // Asked for after the operator has handled the move. The check runs at each step, so
            // drift that builds up over a long path shows as well as a wrong end point.
            ExpectNear(move.GetMouseWorldPos(), grabbed, 1e-6);
        }
        HEventInfo up = At(c.path.back().first, c.path.back().second,
                           c.middle ? HEventInfo::MButtonUp : HEventInfo::LButtonUp);
        EXPECT_EQ(c.middle ? pan.OnMButtonUp(up) : pan.OnLButtonUp(up), 3);
        EXPECT_FALSE(pan.OperatorStarted());
        // A pan may shift the field but not scale it.
        EXPECT_DOUBLE_EQ(Cam().width, 100);
    }
    // The last case leaves the map turned by 35, so it is set straight again.
    view.SetViewRotation(0);
}

// The field is the one at the press times 1 - dy, where dy is the upward drag in window units.
// From -0.2 to 0.3 dy is 0.5, giving 50 x 37.5 and a height of 500. The steps run on one drag: if
// each were applied to the previous camera, the second would give 75 instead of 150.
TEST_F(Operators, ZoomDragRefersToTheCameraAtThePress)
{
    NDCOpCameraZoom zoom(&view);
    HEventInfo down = At(0, -0.2, HEventInfo::LButtonDown);
    zoom.OnLButtonDown(down);
    EXPECT_EQ(pushes, 1);
    struct Step
    {
        double y, width, height, z;
    } steps[] = {
        {0.3, 50, 37.5, 500},      // half a window up: half the field
        {-0.7, 150, 112.5, 1500},  // half down: one and a half, from the press
        {0.3, 50, 37.5, 500},      // back: the same as the first time
        {0.78, 2, 1.5, 20},        // 0.98 up still zooms
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.y);
        HEventInfo move = At(0.1, s.y);
        zoom.OnLButtonDownAndMove(move);
        EXPECT_NEAR(Cam().width, s.width, 1e-9);
        EXPECT_NEAR(Cam().height, s.height, 1e-9);
        EXPECT_NEAR(Cam().position.z, s.z, 1e-9);
    }
    // past 0.99 the field and position stay as at the last move
    HEventInfo far = At(0.1, 0.8);
    zoom.OnLButtonDownAndMove(far);
    EXPECT_NEAR(Cam().width, 2, 1e-9);
    EXPECT_NEAR(Cam().position.z, 20, 1e-9);
    HEventInfo up = At(0.1, 0.8, HEventInfo::LButtonUp);
    EXPECT_EQ(zoom.OnLButtonUp(up), 3);
    EXPECT_FALSE(zoom.OperatorStarted());
    EXPECT_EQ(view.LastRedrawFlags(), 1); // the scale bar follows
}

TEST_F(Operators, ZoomNeverGoesBelowTheFloorOrToNaN)
{
    struct Case
    {
        const char* what;
        double width, height, dy;
        double wantWidth, wantHeight;
    } cases[] = {
        {"both to the floor", 0.08, 0.06, 0.5, 0.05, 0.05},
        {"one to the floor", 0.2, 0.06, 0.5, 0.1, 0.05},
        {"out from below the floor", 0.03, 0.02, -0.5, 0.05, 0.05},
        {"too small to zoom at all", 0.009, 0.5, 0.5, 0.009, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlanCamera(c.width, c.height);
        NDCOpCameraZoom zoom(&view);
        HEventInfo down = At(0, 0, HEventInfo::LButtonDown);
        zoom.OnLButtonDown(down);
        HEventInfo move = At(0, c.dy);
        zoom.OnLButtonDownAndMove(move);
        EXPECT_NEAR(Cam().width, c.wantWidth, 1e-12);
        EXPECT_NEAR(Cam().height, c.wantHeight, 1e-12);
        // Sent in the middle of the same drag, after a good move. The NaN and infinite coordinates
        // must leave the width where that move put it.
        HEventInfo broken(&view);
        broken.SetPoint(HEventInfo::MouseMove, std::nan(""), std::numeric_limits<double>::infinity(), 16);
        zoom.OnLButtonDownAndMove(broken);
        EXPECT_TRUE(std::isfinite(Cam().width) && std::isfinite(Cam().position.z));
        EXPECT_NEAR(Cam().width, c.wantWidth, 1e-12);
    }
}

// One marker, at window (0.6, 0.533), lies in the box and the other is far outside. The marker's y
// is 20 but the box's middle is 19.6875, so the target shows which of the two the operator centres
// on.
TEST_F(Operators, ZoomWindowAroundOnePointShowsTheBoxWithTheAspectField)
{
    Markers({{30, 20, 0}, {-30, -20, 0}});
    NDCOpCameraZoomBox box(&view);
    HEventInfo down = At(0.5, 0.45, HEventInfo::LButtonDown);
    EXPECT_EQ(box.OnLButtonDown(down), 0);
    HEventInfo move = At(0.7, 0.6);
    box.OnLButtonDownAndMove(move);
    // the rubber band and its centre in the window space
    const QString band = hk::ShowSegment(view.GetWindowspaceKey());
    const auto lines = hk::FindContents(band, "polyline");
    ASSERT_EQ(lines.size(), 1u);
    hk::GeometryInfo g;
    ASSERT_TRUE(hk::ShowGeometry(lines[0].key, &g));
    // A closed rectangle takes five points, the last one back at the start. Index 2 is the corner
    // opposite the press, so it must follow the pointer.
    ASSERT_EQ(g.points.size(), 5u);
    EXPECT_FLOAT_EQ(g.points[2].x, 0.7f);
    EXPECT_FLOAT_EQ(g.points[2].y, 0.6f);
    ASSERT_EQ(hk::FindContents(band, "marker").size(), 1u);

    HEventInfo up = At(0.7, 0.6, HEventInfo::LButtonUp);
    EXPECT_EQ(box.OnLButtonUp(up), 3);
    // One push for the whole gesture, so moves and release add none.
    EXPECT_EQ(pushes, 1);
    // The release must clear the band and its centre marker together.
    EXPECT_TRUE(hk::FindContents(band, "geometry").empty());
    EXPECT_FALSE(box.OperatorStarted());
    // world corners 25..35 by 16.875..22.5: 10 x 5.625 around (30, 19.6875),
    // widened to the 4:3 window
    const hk::Camera c = Cam();
    ExpectNear(c.target, {30, 19.6875, 0}, 1e-4);
    // The eye moves sideways with the target and keeps its height of 1000; zooming to a box
    // changes the field, not the distance.
    ExpectNear(c.position, {30, 19.6875, 1000}, 1e-4);
    EXPECT_NEAR(c.width, 10, 1e-6);
    EXPECT_NEAR(c.height, 7.5, 1e-6);
    EXPECT_EQ(view.GetZoomSelectionBusy(), 0);
    // the scene's selectability is as before
    EXPECT_EQ(hk::ShowNetAttributes(view.GetSceneKey()).selectable, hk::VisAll);
}

// The only marker sits at window (0.6, 0.533), well away from the box. An empty selection must
// still zoom, and the release returns 3 as it does with a hit.
TEST_F(Operators, ZoomWindowAroundNothingZoomsToTheBox)
{
    Markers({{30, 20, 0}});
    NDCOpCameraZoomBox box(&view);
    // window -0.9..-0.5 by -0.9..-0.6 of the 100 x 75 field: nothing there
    HEventInfo down = At(-0.9, -0.9, HEventInfo::LButtonDown);
    box.OnLButtonDown(down);
    HEventInfo move = At(-0.5, -0.6);
    box.OnLButtonDownAndMove(move);
    HEventInfo up = At(-0.5, -0.6, HEventInfo::LButtonUp);
    EXPECT_EQ(box.OnLButtonUp(up), 3);
    // world -45..-25 by -33.75..-22.5: 20 x 11.25, widened to the 4:3 window
    const hk::Camera c = Cam();
    ExpectNear(c.target, {-35, -28.125, 0}, 1e-4);
    EXPECT_NEAR(c.width, 20, 1e-6);
    EXPECT_NEAR(c.height, 15, 1e-6);
    EXPECT_FALSE(box.OperatorStarted());
}

// A box of another shape than the window, or one whose point lies off its
// middle, is shown whole and no more: its middle in the middle of the map,
// the field widened to the window's shape, never cut. A point near the
// box's corner does not draw the map off the box.
TEST_F(Operators, ZoomWindowShowsTheWholeBoxAtAnyShape)
{
    struct Case
    {
        const char* what;
        QSize window;
        hk::Pt point;
        double x0, y0, x1, y1; // the box in window units
    };
    const Case cases[] = {
        {"tall box, landscape window", {640, 480}, {30, 20, 0}, 0.55, 0.3, 0.65, 0.7},
        {"point at the box's corner", {640, 480}, {30, 20, 0}, 0.58, 0.5, 0.9, 0.9},
        {"wide box, portrait window", {480, 640}, {30, 20, 0}, 0.3, 0.2, 0.9, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.SetWindowSize(c.window);
        // The height follows from the window's shape: 75 for 640 x 480 and 133.33 for 480 x 640.
        PlanCamera(100, 100.0 * c.window.height() / c.window.width());
        Markers({c.point});
        hk::DPt w1, w2;
        // The world corners are worked out before the zoom, because afterwards the same window
        // coordinates belong to other world points.
        ASSERT_TRUE(hk::ComputeCoordinates(view.GetSceneKey(), "local window", {c.x0, c.y0, 0}, "world", &w1));
        ASSERT_TRUE(hk::ComputeCoordinates(view.GetSceneKey(), "local window", {c.x1, c.y1, 0}, "world", &w2));
        NDCOpCameraZoomBox box(&view);
        HEventInfo down = At(c.x0, c.y0, HEventInfo::LButtonDown);
        box.OnLButtonDown(down);
        HEventInfo move = At(c.x1, c.y1);
        box.OnLButtonDownAndMove(move);
        HEventInfo up = At(c.x1, c.y1, HEventInfo::LButtonUp);
        EXPECT_EQ(box.OnLButtonUp(up), 3);
        const hk::Camera cam = Cam();
        ExpectNear(cam.target, {(w1.x + w2.x) / 2, (w1.y + w2.y) / 2, 0}, 1e-4);
        EXPECT_NEAR(cam.width / cam.height, double(c.window.width()) / c.window.height(), 1e-6) << "the window's shape";
        EXPECT_LT(cam.width, 100) << "zoomed in";
        for (const hk::DPt& corner : {w1, w2}) {
            EXPECT_LE(std::fabs(corner.x - cam.target.x), cam.width / 2 + 1e-6);
            EXPECT_LE(std::fabs(corner.y - cam.target.y), cam.height / 2 + 1e-6);
        }
        // no larger than the box needs: it fills the field one way
        EXPECT_TRUE(std::fabs(cam.width - std::fabs(w2.x - w1.x)) < 1e-6
                    || std::fabs(cam.height - std::fabs(w2.y - w1.y)) < 1e-6)
            << cam.width << " x " << cam.height;
    }
}

// Three ways to end with an unchanged camera, told apart by the result: 2 for a box without size,
// 0 when a selection is already running, 3 when the field is too small to zoom further.
TEST_F(Operators, ZoomWindowThatChangesNothing)
{
    Markers({{30, 20, 0}});
    struct Case
    {
        const char* what;
        double fieldW, fieldH;
        double x0, y0, x1, y1;
        int result;
        bool busy;
    } cases[] = {
        {"a click", 100, 75, 0.6, 0.5, 0.6, 0.5, 2, false},
        {"entered again while selecting", 100, 75, 0.5, 0.4, 0.7, 0.6, 0, true},
        {"a window smaller than a centimetre", 0.008, 0.006, -0.5, -0.5, 0.5, 0.5, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlanCamera(c.fieldW, c.fieldH);
        // The marker at (30, 20) is far outside a field of 0.008 x 0.006, so this case needs one
        // at the origin to have something in its box. The comparison uses the case's text, so the
        // two strings must be changed together.
        if (std::string(c.what) == "a window smaller than a centimetre")
            Markers({{0, 0, 0}});
        const hk::Camera before = Cam();
        const int pushed = pushes;
        NDCOpCameraZoomBox box(&view);
        // Raised before the press to stand for a selection already under way.
        view.SetZoomSelectionBusy(c.busy);
        HEventInfo down = At(c.x0, c.y0, HEventInfo::LButtonDown);
        box.OnLButtonDown(down);
        // A click sends no move at all. The test looks at x alone, so a case with a purely
        // vertical box would also skip the move.
        if (c.x0 != c.x1) {
            HEventInfo move = At(c.x1, c.y1);
            box.OnLButtonDownAndMove(move);
        }
        HEventInfo up = At(c.x1, c.y1, HEventInfo::LButtonUp);
        EXPECT_EQ(box.OnLButtonUp(up), c.result);
        EXPECT_EQ(pushes, pushed + 1); // pushed even when nothing follows
        EXPECT_EQ(Cam().width, before.width);
        ExpectNear(Cam().target, before.target, 0);
        // With the flag raised, whether the operator counts as started is left open.
        if (!c.busy)
            EXPECT_FALSE(box.OperatorStarted());
        // Lowered again so that the flag does not reach the next case.
        view.SetZoomSelectionBusy(0);
    }
}

// Inside the unit circle the point is lifted onto the sphere: (-0.3, 0.4) gives z = sqrt(1 -
// 0.25). Outside, it is scaled back to the rim with z = 0: (3, 4) has length 5 and becomes (0.6,
// 0.8, 0).
TEST(Orbit, SphereMapping)
{
    struct Case
    {
        double x, y;
        hk::DPt p;
    } cases[] = {
        {0, 0, {0, 0, 1}},           {0.6, 0, {0.6, 0, 0.8}},          {0.6, 0.8, {0.6, 0.8, 0}},
        {3, 4, {0.6, 0.8, 0}},       {-0.3, 0.4, {-0.3, 0.4, std::sqrt(0.75)}}, {0, -2, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x * 100 + c.y);
        ExpectNear(NDCOpCameraOrbit::SpherePoint(c.x, c.y), c.p, 1e-12);
    }
}

// A drag of 0.1 turns by about 14.14 degrees, so the eye goes to roughly 244 sideways and 970 up
// and stays 1000 from the target. Dragging up sends the eye towards negative y and makes the
// vertical angle negative.
TEST_F(Operators, OrbitTurnsByAnglesProportionalToNineDegrees)
{
    Markers({{-10, -5, 0}, {20, 15, 3}});
    const double turn = 9 * M_PI / 2; // degrees: 90 per window unit times 0.1, times the right angle
    const double r = turn * M_PI / 180;
    struct Case
    {
        const char* what;
        double dx, dy;
        hk::DPt position;
        float angles[3]; // vertical, horizontal, roll
    } cases[] = {
        {"right", 0.1, 0, {1000 * std::sin(r), 0, 1000 * std::cos(r)}, {0, float(turn), 0}},
        {"up", 0, 0.1, {0, -1000 * std::sin(r), 1000 * std::cos(r)}, {float(-turn), 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlanCamera(100, 75);
        NDCOpCameraOrbit orbit(&view);
        HEventInfo down = At(0, 0, HEventInfo::LButtonDown);
        orbit.OnLButtonDown(down);
        // the model's box is shown while orbiting
        const QString construction = hk::ShowSegment(view.GetConstructionKey());
        hk::DPt lo, hi;
        // The press alone must draw the box. Its bounds are those of the two markers, and its 12
        // polylines are the edges of a cuboid.
        ASSERT_TRUE(hk::ComputeBoundingBox(view.GetConstructionKey(), &lo, &hi));
        ExpectNear(lo, {-10, -5, 0}, 1e-6);
        ExpectNear(hi, {20, 15, 3}, 1e-6);
        EXPECT_EQ(hk::FindContents(construction, "polyline").size(), 12u);

        HEventInfo move = At(c.dx, c.dy);
        orbit.OnLButtonDownAndMove(move);
        ExpectNear(Cam().position, c.position, 1e-6);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(orbit.m_angles[i], c.angles[i], 1e-4);
        // Orbiting takes the view out of mode 2, which the plan camera sets, so each case has to
        // apply that camera again.
        EXPECT_EQ(view.GetViewMode(), 1);

        HEventInfo up = At(c.dx, c.dy, HEventInfo::LButtonUp);
        EXPECT_EQ(orbit.OnLButtonUp(up), 3);
        EXPECT_TRUE(hk::FindContents(construction, "polyline").empty());
    }
}

// The same drag to the right moves the eye about 244 sideways when nothing is locked; with the
// horizontal part locked it must not move at all. The lock is set before the press.
TEST_F(Operators, LockedPartsOfTheOrbitStay)
{
    NDCOpCameraOrbit orbit(&view);
    orbit.m_lockHorizontal = true;
    HEventInfo down = At(0, 0, HEventInfo::LButtonDown);
    orbit.OnLButtonDown(down);
    HEventInfo move = At(0.1, 0);
    orbit.OnLButtonDownAndMove(move);
    ExpectNear(Cam().position, {0, 0, 1000}, 1e-9);
}

TEST_F(Operators, ArrowKeepsItsPixelSizeWhileAZoomDrags)
{
    ShippedTextsApp app;
    view.DrawStakeArrow(0, 10, 20, 0, 1.0, 0);
    // Measures the arrow in the world by mapping its unit length through the segment's transform.
    // It looks the segment up on each call, so it sees a redrawn arrow. EXPECT is used because
    // ASSERT cannot stand in a lambda that returns a value.
    auto tipDistance = [&] {
        hk::DPt tip, base;
        const hk::Key arrow = hk::KeyOfSegment(hk::ShowSegment(view.GetTargetKey()) + "/arrow");
        EXPECT_TRUE(hk::ComputeCoordinates(arrow, "object", {0, 1, 0}, "world", &tip));
        EXPECT_TRUE(hk::ComputeCoordinates(arrow, "object", {0, 0, 0}, "world", &base));
        return std::hypot(tip.x - base.x, tip.y - base.y);
    };
    // World height per pixel times 15 pixels: 75 / 480 * 15 is 2.34375. Halving the field must
    // halve this to 1.171875, so the arrow looks the same size on the screen.
    EXPECT_NEAR(tipDistance(), 75.0 / 480 * 15, 1e-9);
    // Here the operator is installed in the view, unlike in the other tests, where it stands
    // alone. The test does not delete it and uses the pointer only until the view's operator is
    // replaced with null.
    auto* zoom = new NDCOpCameraZoom(&view);
    view.ReplaceOperator(zoom);
    view.SetToolCode(1);
    HEventInfo down = At(0, 0, HEventInfo::LButtonDown);
    zoom->OnLButtonDown(down);
    HEventInfo move = At(0, 0.5);
    zoom->OnLButtonDownAndMove(move);
    // Checked before the release, so the arrow has to be resized during the drag and not just at
    // its end.
    EXPECT_NEAR(tipDistance(), 37.5 / 480 * 15, 1e-9);
    HEventInfo up = At(0, 0.5, HEventInfo::LButtonUp);
    zoom->OnLButtonUp(up);
    view.SetToolCode(0);
    view.ReplaceOperator(nullptr);
}

} // namespace
