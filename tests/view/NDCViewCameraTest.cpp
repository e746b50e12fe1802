// Map view camera: fits, centring, view directions, steps and the view
// rotation against answers worked out by hand.

#include "MapViewFixture.h"
#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "platform/resources/ResourceModule.h"
#include "tools/base/QVBaseApp.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A float near 6,000,000 moves in steps of 0.5, so the tests work in scene units, which are
// offsets from the model origin, and come back to survey values by adding the origin in double.
constexpr double E0 = 500000.0, N0 = 6000000.0;

// The fixture takes the name Camera, so the camera structure has to be written hk::Camera
// throughout these tests.
class Camera : public MapViewTest
{
protected:
    void SetUp() override
    {
        MapViewTest::SetUp();
        // A square window gives aspect 1, so a fit yields equal width and height until a test sets
        // another size.
        view.SetWindowSize(QSize(200, 200));
    }
    // Returns a fresh copy on each call; a test keeps one copy from before a step and compares it
    // with a later one.
    hk::Camera Cam() const { return hk::ShowNetCamera(view.GetSceneKey()); }
    // Markers straight into the model, in scene units.
    void Box(double x0, double y0, double x1, double y1)
    {
        // The markers go in by key and leave the model origin alone. The casts to float cost a
        // little: 2.01 is stored about 1e-7 off, which is why the fits are compared to 1e-5 and
        // not 1e-9.
        hk::OpenSegmentByKey(model.GetModelKey());
        hk::InsertMarker(float(x0), float(y0), 0);
        hk::InsertMarker(float(x1), float(y1), 0);
        hk::CloseSegment();
    }
    // A survey point to pixels and back.
    void ExpectRoundTrip(double e, double n)
    {
        // Shows only that the two conversions undo each other to a micrometre; whether the pixel
        // itself is the right one is for the caller to check.
        const hk::DPt scene{model.RelativeX(e), model.RelativeY(n), 0};
        hk::DPt px, back;
        // A failed ASSERT leaves just this helper, and the calling test goes on.
        ASSERT_TRUE(hk::ComputeCoordinates(view.GetSceneKey(), "object", scene, "local pixels", &px));
        ASSERT_TRUE(hk::ComputeCoordinates(view.GetSceneKey(), "local pixels", px, "object", &back));
        EXPECT_NEAR(back.x + model.OriginX(), e, 1e-6);
        EXPECT_NEAR(back.y + model.OriginY(), n, 1e-6);
    }
    // An infinite width would still pass a check such as width > 0, so degenerate fits are tested
    // for finite values separately.
    static void ExpectFinite(const hk::Camera& c)
    {
        for (double v : {c.position.x, c.position.y, c.position.z, c.target.x, c.target.y, c.target.z, c.up.x,
                         c.up.y, c.up.z, c.width, c.height})
            EXPECT_TRUE(std::isfinite(v));
    }
};

// The field is the longer side times a border factor of 51 when both sides are at most 2,
// otherwise 1.1. So 2 x 2 gives 102, while 2.01 x 2.01 drops to 2.211 and 2 x 3 gives 3.3.
TEST_F(Camera, FitToSceneWidensSmallScenesAndKeepsTheViewDirection)
{
    struct Case
    {
        double w, h;
        double field; // square window: the larger of the two sides
    } cases[] = {
        {1, 1, 51},            // 25 units of border each side
        {2, 2, 102},           // the wide border still holds at 2 x 2
        {2.01, 2.01, 2.211},   // but not beyond (float scene: 1e-6 close)
        {10, 4, 11},           // 5 % each side of the longer side
        {2, 3, 3.3},           // one side over 2 is enough to drop it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w * 100 + c.h);
        // Empties the model between cases. The boxes grow up to 10 x 4, so the last one, 2 x 3, is
        // where leftover markers would show: the field would stay at 11 instead of 3.3.
        model.Flush();
        Box(0, 0, c.w, c.h);
        hk::DPt centre;
        view.FitToScene(&centre);
        const hk::Camera cam = Cam();
        EXPECT_NEAR(cam.width, c.field, 1e-5);
        EXPECT_NEAR(cam.height, c.field, 1e-5);
        EXPECT_NEAR(centre.x, c.w / 2, 1e-6);
        EXPECT_NEAR(centre.y, c.h / 2, 1e-6);
        EXPECT_NEAR(cam.target.x, centre.x, 1e-9);
        // looking straight down from 2.5 box diagonals
        const double f = c.w <= 2 && c.h <= 2 ? 500 : 1;
        // The diagonal is that of the widened box, not of the markers. For 10 x 4 it is hypot(11,
        // 4.4) = 11.85, which puts the eye about 29.6 above the plane z = 0.
        const double D = std::hypot(c.w * (1 + 0.1 * f), c.h * (1 + 0.1 * f));
        EXPECT_NEAR(cam.position.z, 2.5 * D, 1e-4);
        EXPECT_NEAR(cam.position.x, centre.x, 1e-9);
    }
}

// The field takes the window's shape. The 1 x 1 box needs 51 each way, so the height stays 51 and
// the width becomes 51 * 2 = 102.
TEST_F(Camera, FitToSceneCorrectsForTheWindowShape)
{
    view.SetWindowSize(QSize(400, 200)); // aspect 2
    Box(0, 0, 1, 1);
    view.FitToScene();
    EXPECT_NEAR(Cam().width, 102, 1e-9);
    EXPECT_NEAR(Cam().height, 51, 1e-9);
    // A window of 0 by 0 would make the ratio 0 / 0, so the view answers with 1.0.
    view.SetWindowSize(QSize(0, 0)); // unreadable: 1.0
    EXPECT_EQ(view.WindowAspectRatio(), 1.0);
}

// The border is a multiple of the side, so a single point stays a box of size 0 and gives no field
// to fit. The camera must then stay untouched, hence the exact comparisons.
TEST_F(Camera, EmptySceneOrOnePointLeavesTheCameraAlone)
{
    const hk::Camera before = Cam();
    view.FitToScene();
    EXPECT_EQ(Cam().width, before.width);
    EXPECT_EQ(Cam().position.z, before.position.z);
    Box(5, 5, 5, 5); // diagonal of the widened box is still 0
    view.FitToScene();
    EXPECT_EQ(Cam().width, before.width);
    EXPECT_EQ(Cam().target.x, before.target.x);
    ExpectFinite(Cam());
}

// With d = rotation - oriented, screen up is (sin d, cos d). The height is the larger of the
// extent up and the extent across divided by the aspect, plus 10 %. At d = 90 the offset 30, 40
// lies 30 up and 40 across: max(30, 40 / 2) * 1.1 = 33, and the width is 66.
TEST_F(Camera, FitTwoPointsTurnsWithTheViewAndTheOrientedCoordinates)
{
    view.SetWindowSize(QSize(400, 200)); // aspect 2
    model.ResetScene();
    // With the origin at E0, N0, point b lies at scene 0, 0, so the middle of the two points is
    // simply de / 2, dn / 2.
    model.InsertMarkerXYZ(E0, N0, 0, 1); // sets the model origin
    double oriented = 0;
    // Captured by reference, so an assignment to the local variable is what the view reads next.
    viewServices().coordinatesOriented = [&] { return oriented; };
    struct Case
    {
        double de, dn;       // a from b
        double rotation, oriented;
        double width, height;
    } cases[] = {
        // 30 east, 40 north: 40 up the screen, 30 across, 10 % margin
        {30, 40, 0, 0, 88, 44},
        // turned a quarter: 30 up, 40 across
        {30, 40, 90, 0, 66, 33},
        // the oriented coordinates take the turn back out
        {30, 40, 90, 90, 88, 44},
        // 100 across and 10 up: the width decides
        {100, 10, 0, 0, 110, 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation + c.oriented + c.de);
        // Must be set before SetViewRotation, which combines both angles into the up vector.
        oriented = c.oriented;
        view.SetViewRotation(c.rotation);
        const Pnt a("a", E0 + c.de, N0 + c.dn, 0), b("b", E0, N0, 0);
        view.FitTwoPoints(a, b, 0.1);
        const hk::Camera cam = Cam();
        EXPECT_NEAR(cam.width, c.width, 1e-9);
        EXPECT_NEAR(cam.height, c.height, 1e-9);
        EXPECT_NEAR(cam.target.x, c.de / 2, 1e-9);
        EXPECT_NEAR(cam.target.y, c.dn / 2, 1e-9);
        // both points on the screen
        for (const Pnt* p : {&a, &b}) {
            // In the first case the points lie 20 units above and below the centre of a field 44
            // high, which is 91 of 200 pixels: they land near rows 9 and 191, inside the strict
            // limits.
            hk::DPt px;
            ASSERT_TRUE(hk::ComputeCoordinates(view.GetSceneKey(), "object",
                                               {model.RelativeX(p->GetX()), model.RelativeY(p->GetY()), 0},
                                               "local pixels", &px));
            EXPECT_GT(px.x, 0);
            EXPECT_LT(px.x, 400);
            EXPECT_GT(px.y, 0);
            EXPECT_LT(px.y, 200);
        }
        ExpectRoundTrip(a.GetX(), a.GetY());
    }
}

// Two equal points have distance 0, so the extent that sets the field vanishes. The view must
// still end with a small positive field, which then counts as being at the zoom limit.
TEST_F(Camera, FitTwoPointsOnOnePointStaysFinite)
{
    model.ResetScene();
    model.InsertMarkerXYZ(E0, N0, 0, 1);
    const Pnt a("a", E0 + 1, N0 + 1, 0);
    view.FitTwoPoints(a, a, 0.1);
    ExpectFinite(Cam());
    EXPECT_GT(Cam().width, 0);
    // now below the zoom limit: the next fit only centres on the first point
    ASSERT_TRUE(view.IsZoomLimit());
    const Pnt b("b", E0 + 50, N0 + 20, 0);
    const double width = Cam().width;
    // The points are passed the other way round here: b is first and lies at 50, 20. A fit to both
    // would aim at their middle, 25.5, 10.5.
    view.FitTwoPoints(b, a, 0.1);
    EXPECT_EQ(Cam().width, width);
    EXPECT_NEAR(Cam().target.x, 50, 1e-9);
    EXPECT_NEAR(Cam().target.y, 20, 1e-9);
}

// Each direction turns the eye round the target and keeps its distance d, so the expected eye is
// the direction times d. Code 8 uses 0.5774 as written: the exact 1 / sqrt(3) differs by 5e-5 and
// would miss the tolerance of 1e-6.
TEST_F(Camera, ViewDirectionsPlaceTheEyeAndTheLight)
{
    Box(-10, -10, 10, 10);
    struct Case
    {
        int code;
        hk::DPt eye; // unit direction from the target
        // Codes 4 and 5 look along the y axis, so y cannot serve as up there and z takes its
        // place.
        hk::DPt up;
    } cases[] = {
        {2, {0, 0, 1}, {0, 1, 0}},  {3, {0, 0, -1}, {0, 1, 0}}, {4, {0, -1, 0}, {0, 0, 1}},
        {5, {0, 1, 0}, {0, 0, 1}},  {6, {1, 0, 0}, {0, 1, 0}},  {7, {-1, 0, 0}, {0, 1, 0}},
        {8, {0.5774, 0.5774, 0.5774}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        view.SetViewDirection(2); // from a known place each time
        const double d = hk::ComputeVectorLength({Cam().position.x - Cam().target.x,
                                                  Cam().position.y - Cam().target.y,
                                                  Cam().position.z - Cam().target.z});
        // Read after the return to direction 2, so that only the call under test is counted, and
        // it must count once.
        const int changes = view.CameraChangeCount();
        view.SetViewDirection(c.code);
        const hk::Camera cam = Cam();
        EXPECT_EQ(view.GetViewMode(), c.code);
        EXPECT_NEAR(cam.position.x - cam.target.x, c.eye.x * d, 1e-6 * d);
        EXPECT_NEAR(cam.position.y - cam.target.y, c.eye.y * d, 1e-6 * d);
        EXPECT_NEAR(cam.position.z - cam.target.z, c.eye.z * d, 1e-6 * d);
        EXPECT_EQ(cam.up.x, c.up.x);
        EXPECT_EQ(cam.up.y, c.up.y);
        EXPECT_EQ(cam.up.z, c.up.z);
        hk::GeometryInfo light;
        ASSERT_TRUE(hk::ShowGeometry(view.GetLightsKey(), &light));
        // The light is held as the eye's offset from the target, not as a place in the scene, and
        // in float, hence the wide tolerance.
        EXPECT_NEAR(light.points[0].x, float(cam.position.x - cam.target.x), 1e-2);
        EXPECT_NEAR(light.points[0].z, float(cam.position.z - cam.target.z), 1e-2);
        EXPECT_EQ(view.CameraChangeCount(), changes + 1);
    }
    // code 1 keeps the camera
    const hk::Camera before = Cam();
    // The loop ended on the slanted view of code 8, so a reset to any of the straight views would
    // show here.
    view.SetViewDirection(1);
    EXPECT_EQ(Cam().position.x, before.position.x);
    EXPECT_EQ(Cam().up.z, before.up.z);
}

// Zooming in divides the field by 1.25 and zooming out by 0.75, so one step each way does not
// return to the start: 10 becomes 8, then 10.67. A step of 0.5 already counts as out, as zero
// does.
TEST_F(Camera, ZoomStepStopsAtTheLimitOnlyForZoomingIn)
{
    struct Case
    {
        double width, steps, expect;
    } cases[] = {
        {0.04, 1, 0.04},           // below 0.05: no zoom in
        {0.04, -1, 0.04 / 0.75},   // out by 0.75
        {0.04, 0, 0.04 / 0.75},    // zero counts as out
        {10, 1, 8},                // in by 1.25
        {10, 3, 8},                // the size of the step does not matter
        {10, 0.5, 10 / 0.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width * 10 + c.steps);
        hk::OpenSegmentByKey(view.GetSceneKey());
        // The field is set on the segment that is open, so the scene has to be opened around it.
        hk::SetCameraField(c.width, c.width);
        hk::CloseSegment();
        const int redraws = view.RedrawCount();
        view.ZoomStep(c.steps);
        EXPECT_NEAR(Cam().width, c.expect, 1e-12);
        // A step refused at the limit must not redraw either. The exact comparison works because
        // both values come from the same literal.
        EXPECT_EQ(view.RedrawCount(), redraws + (c.expect == c.width ? 0 : 1));
    }
    // a named segment zooms without a redraw
    const hk::Key other = hk::CreateSegment("/other camera");
    hk::OpenSegmentByKey(other);
    hk::SetCameraField(10, 10);
    hk::CloseSegment();
    const int redraws = view.RedrawCount();
    view.ZoomStep(1, other);
    EXPECT_NEAR(hk::ShowNetCamera(other).width, 8, 1e-12);
    EXPECT_EQ(view.RedrawCount(), redraws);
}

// One step is a tenth of the field, 4 across and 2 up for 40 x 20, and the camera moves against
// the step. Steps -2, 3 therefore move it by 8, -6. Eye and target move together, which keeps the
// view direction.
TEST_F(Camera, PanAndOrbitStepsMoveByTheirFractions)
{
    hk::OpenSegmentByKey(view.GetSceneKey());
    hk::SetCameraField(40, 20);
    hk::CloseSegment();
    struct Case
    {
        int dx, dy;
        double mx, my;
    } cases[] = {{1, 0, -4, 0}, {0, -1, 0, 2}, {-2, 3, 8, -6}};
    for (const Case& c : cases) {
        // Read inside the loop, since the pans add up from case to case.
        const hk::Camera before = Cam();
        const int redraws = view.RedrawCount();
        view.PanSteps(c.dx, c.dy);
        EXPECT_NEAR(Cam().target.x - before.target.x, c.mx, 1e-9);
        EXPECT_NEAR(Cam().target.y - before.target.y, c.my, 1e-9);
        EXPECT_NEAR(Cam().position.x - before.position.x, c.mx, 1e-9);
        EXPECT_EQ(view.RedrawCount(), redraws + 1);
    }
    // one orbit step is 5 degrees round the target
    const hk::Camera before = Cam();
    view.OrbitSteps(1, 0);
    const hk::Camera after = Cam();
    const hk::DPt a{before.position.x - before.target.x, before.position.y - before.target.y,
                    before.position.z - before.target.z};
    const hk::DPt b{after.position.x - after.target.x, after.position.y - after.target.y,
                    after.position.z - after.target.z};
    // Dividing by both lengths leaves the bare cosine, so the angle does not depend on the eye
    // distance. One step should give cos 5 = 0.9962.
    const double cosAngle = hk::ComputeDotProduct(a, b) / hk::ComputeVectorLength(a) / hk::ComputeVectorLength(b);
    EXPECT_NEAR(std::acos(cosAngle) * 180 / M_PI, 5, 1e-6);
}

// Gives the marker pictures.
class BitmapApp : public CQVBaseApp
{
public:
    QImage LoadAppBitmap(int id) override
    {
        // A picture made in memory, so the test needs no image files. Every id gets one; 521 is
        // the id under which the marker is looked up below.
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(id == 521 ? Qt::red : Qt::green);
        return img;
    }
};

TEST_F(Camera, CenterOnPointLooksDownFromFiveFieldWidths)
{
    BitmapApp app;
    model.ResetScene();
    // The height 100 becomes the origin in z, so the point at 103 has scene height 3.
    model.InsertMarkerXYZ(E0, N0, 100, 1);
    hk::OpenSegmentByKey(view.GetSceneKey());
    hk::SetCameraField(30, 20);
    hk::CloseSegment();
    const Pnt p("P7", E0 + 12.5, N0 - 7.25, 103);
    view.CenterOnPoint(p, 1);
    const hk::Camera cam = Cam();
    EXPECT_NEAR(cam.target.x, 12.5, 1e-9);
    EXPECT_NEAR(cam.target.y, -7.25, 1e-9);
    EXPECT_NEAR(cam.target.z, 3, 1e-9);
    // Five times the field's width, 5 * 30 = 150; taking the height would give 100.
    EXPECT_NEAR(cam.position.z - cam.target.z, 150, 1e-9);
    EXPECT_EQ(cam.position.x, cam.target.x);
    EXPECT_EQ(cam.width, 30);
    EXPECT_EQ(cam.height, 20);
    // the point sits in the middle of the window, and comes back
    hk::DPt px;
    ASSERT_TRUE(hk::ComputeCoordinates(view.GetSceneKey(), "object", {12.5, -7.25, 3}, "local pixels", &px));
    EXPECT_NEAR(px.x, 100, 1e-6);
    EXPECT_NEAR(px.y, 100, 1e-6);
    ExpectRoundTrip(p.GetX(), p.GetY());
    // one marker of kind 0 with the point's label, replaced by the next centring
    const QString marker = hk::ShowSegment(view.GetWorkAreaKey()) + "/markers/0/521";
    // Joins every text of the marker, so a label left over from an earlier centring would read
    // "P7,P8" and fail, as a wrong label would.
    auto label = [&] {
        QStringList texts;
        for (const hk::Found& f : hk::FindContents(marker, "text")) {
            hk::GeometryInfo g;
            hk::ShowGeometry(f.key, &g);
            texts << g.text.trimmed();
        }
        return texts.join(',');
    };
    EXPECT_EQ(label(), "P7");
    EXPECT_EQ(hk::FindContents(marker, "image").size(), 1u);
    view.CenterOnPoint(Pnt("P8", E0, N0, 100), 1);
    EXPECT_EQ(label(), "P8");
    EXPECT_EQ(hk::FindContents(marker, "image").size(), 1u);
    // a missing point changes nothing
    view.CenterOnPoint(Pnt(), 0);
    // The centring on P8 had put the target at 0, and an empty point must leave it there.
    EXPECT_NEAR(Cam().target.x, 0, 1e-9);
}

// The state passes through float arrays. These small whole numbers are exact in float, so they can
// be compared for equality.
TEST_F(Camera, CameraStateRoundTripsForTheHistory)
{
    const float pos[3] = {1, 2, 300}, tgt[3] = {1, 2, 0}, field[2] = {40, 30};
    view.SetCameraState(pos, tgt, field);
    float p[3], t[3], f[2];
    view.GetCameraState(p, t, f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p[i], pos[i]);
        EXPECT_EQ(t[i], tgt[i]);
    }
    EXPECT_EQ(f[0], 40);
    EXPECT_EQ(f[1], 30);
    model.ResetScene();
    model.InsertMarkerXYZ(E0, N0, 10, 1);
    float w, h, world[3];
    view.GetFieldAndTarget(&w, &h, world);
    EXPECT_EQ(w, 40);
    // The target comes back with the origin added: 500001 and 6000002. Whole numbers below 2^24
    // are still exact in float.
    EXPECT_FLOAT_EQ(world[0], float(E0 + 1));
    EXPECT_FLOAT_EQ(world[1], float(N0 + 2));
}

TEST_F(Camera, PerspectiveFromPointsLooksFromTheEye)
{
    model.ResetScene();
    model.InsertMarkerXYZ(E0, N0, 0, 1);
    // p1 3 m and p2 6 m from the eye: ratio 2
    const Pnt p1("1", E0 + 3, N0 + 10, 0), p2("2", E0 + 6, N0 + 10, 0), eye("e", E0 + 3, N0 + 13, 1.5);
    // The target is the middle of the two points at half the given height, 4 / 2 = 2, and the eye
    // is raised by 0.1, from 1.5 to 1.6.
    view.SetPerspectiveFromPoints(p1, p2, eye, 4);
    hk::Camera cam = Cam();
    EXPECT_EQ(cam.projection, hk::Projection::Perspective);
    EXPECT_NEAR(cam.target.x, 4.5, 1e-9);
    EXPECT_NEAR(cam.target.z, 2, 1e-9);
    EXPECT_NEAR(cam.position.x, 3, 1e-9);
    EXPECT_NEAR(cam.position.y, 13, 1e-9);
    EXPECT_NEAR(cam.position.z, 1.6, 1e-9);
    // In plan the eye is 3 from p1 and hypot(3, 3) = 4.243 from p2, a ratio of 1.414. The field is
    // the points' distance 3 and the height 4, each times this ratio and 1.1: about 4.667 x 6.223.
    const double r = std::hypot(3, 3) / 3;
    EXPECT_NEAR(cam.width, r * 3 * 1.1, 1e-9);
    EXPECT_NEAR(cam.height, r * 4 * 1.1, 1e-9);
    EXPECT_EQ(cam.up.z, 1);
    view.SetPerspectiveFromPoints(p1, Pnt(), eye, 4); // missing: nothing
    EXPECT_NEAR(Cam().width, cam.width, 1e-12);
}

TEST_F(Camera, SectionGridOnlyBetweenDistinctPoints)
{
    hk::OpenSegmentByKey(view.GetWorkAreaKey());
    // Points a millionth apart count as one: they span no vertical plane, so no grid is made.
    const hk::Key none = view.DrawSectionBetween(Pnt("a", 1, 2, 3), Pnt("b", 1.000001, 2, 3), 5);
    EXPECT_EQ(none, hk::InvalidKey);
    const hk::Key grid = view.DrawSectionBetween(Pnt("a", 0, 0, 0), Pnt("b", 10, 0, 0), 5);
    hk::CloseSegment();
    ASSERT_NE(grid, hk::InvalidKey);
    EXPECT_EQ(hk::FindContents(hk::ShowSegment(grid), "polyline,line").size(), 22u);
    // the vertical plane through the x axis: y = 0
    const float* plane = view.GetSectionPlane();
    // The normal may point either way along y, so only its size is compared. The fourth value is
    // the plane's offset, 0 because the plane runs through the origin.
    EXPECT_NEAR(std::fabs(plane[1]), 1, 1e-6);
    EXPECT_NEAR(plane[0], 0, 1e-6);
    EXPECT_NEAR(plane[2], 0, 1e-6);
    EXPECT_NEAR(plane[3], 0, 1e-6);
    // Both calls, the refused one as well, must leave the open segments balanced.
    EXPECT_EQ(hk::OpenDepth(), 0);
}

TEST_F(Camera, ViewRotationTurnsTheUpVectorAndNamesTheDirection)
{
    // Has to exist before the table below, whose expected texts are loaded while it is being
    // built.
    ShippedTextsApp app; // the rotation texts
    ASSERT_NE(app.m_module, nullptr);
    double oriented = 0;
    viewServices().coordinatesOriented = [&] { return oriented; };
    struct Case
    {
        double angle, oriented;
        // Null and empty differ: null leaves a custom label in place, while an empty text removes
        // it and brings back the name or the angle. The rows build on each other and must stay in
        // this order.
        const char* label; // null: none given
        QString shown;
    } cases[] = {
        {0, 0, nullptr, CLoadStr(28265)},   {90, 0, nullptr, CLoadStr(28266)},
        {180, 0, nullptr, CLoadStr(28267)}, {270, 0, nullptr, CLoadStr(28268)},
        {45, 0, nullptr, QStringLiteral(" 45\u00B0")},
        {90.25, 0, nullptr, QStringLiteral(" 90\u00B0")}, // only exact quarters are named
        {45, 45, nullptr, QStringLiteral(" 45\u00B0")},
        {30, 0, "To P12", QStringLiteral("To P12")},
        {60, 0, nullptr, QStringLiteral("To P12")}, // the custom label stays
        {60, 0, "", QStringLiteral(" 60\u00B0")},   // an empty one clears it
        {0, 0, nullptr, CLoadStr(28265)},
    };
    // Without a fixed word here, texts that failed to load could compare equal as empty on both
    // sides.
    EXPECT_EQ(CLoadStr(28266), QStringLiteral("East"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        oriented = c.oriented;
        const QString label = c.label ? QString::fromLatin1(c.label) : QString();
        view.SetViewRotation(c.angle, c.label ? &label : nullptr);
        EXPECT_EQ(view.GetRotationLabel(), c.shown);
        // Only the up vector takes the orientation into account; the label keeps the plain angle.
        // With 45 and 45 the view is not turned at all, yet the label says 45.
        const double d = (c.angle - c.oriented) * M_PI / 180;
        EXPECT_NEAR(Cam().up.x, std::sin(d), 1e-12);
        EXPECT_NEAR(Cam().up.y, std::cos(d), 1e-12);
    }
    view.SetViewRotation(10, nullptr);
    const QString custom = QStringLiteral("Line 4");
    view.SetViewRotation(20, &custom);
    // A refresh applies the rotation again and must lose neither the custom label nor the angle.
    view.RefreshViewRotation();
    EXPECT_EQ(view.GetRotationLabel(), custom);
    EXPECT_EQ(view.GetViewRotation(), 20);
}

TEST_F(Camera, ZoomToObjectFitsItsBox)
{
    hk::OpenSegmentByKey(model.GetModelKey());
    const hk::Key seg = hk::OpenSegment("thing");
    // The shift sits on the segment, so the line from 0, 0 to 30, 40 appears at 100 to 130 across.
    // Its centre is 115, 20, and both keys must give this same box.
    hk::TranslateObject(100, 0, 0);
    const hk::Key line = hk::InsertLine(0, 0, 0, 30, 40, 0);
    hk::CloseSegment();
    hk::CloseSegment();
    for (hk::Key key : {seg, line}) {
        hk::OpenSegmentByKey(view.GetSceneKey());
        // Puts the eye back to 500 before each key, so the 125 must come from the fit itself: the
        // diagonal hypot(30, 40) = 50 is the field, and 2.5 * 50 the height.
        hk::SetCameraPosition(115, 20, 500); // straight above
        hk::SetCameraTarget(115, 20, 0);
        hk::CloseSegment();
        view.ZoomToObject(key);
        const hk::Camera cam = Cam();
        EXPECT_NEAR(cam.target.x, 115, 1e-6);
        EXPECT_NEAR(cam.target.y, 20, 1e-6);
        EXPECT_NEAR(cam.width, 50, 1e-6);
        EXPECT_NEAR(cam.position.z, 125, 1e-6); // plan view: 2.5 diagonals up
    }
}

} // namespace
