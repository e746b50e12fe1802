// Cameras, coordinate conversions, drawing into images, picking, draw
// callbacks and the redraw cache of the graphics kit.

#include "platform/graphics/HBase.h"
#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "support/TestSupport.h"
#include "support/TextRecorder.h"

#include <QDir>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds small scenes in the kit, renders them to images and checks single pixels, along with
// converted coordinates, pick hits and counts of how often something was drawn. The KitView
// fixture makes a window with a camera and a "scene" segment below it; tests open these by key,
// fill them and close them again before rendering. KitPick and KitLayers extend that fixture and
// run its SetUp first, because they build on its window and scene. The camera maps one world unit
// to one pixel, so expected pixels can be worked out by hand, and the marker, line and face
// colours are pure so that they can be compared exactly.
const QColor kWhite(255, 255, 255), kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255),
    kMagenta(255, 0, 255), kBlack(0, 0, 0);

// A 200 x 200 window whose camera shows -100..100 in x and y: world (x, y)
// lands on pixel (100 + x, 100 - y).
class KitView : public ::testing::Test
{
protected:
    // Background and camera are set on the window, so the scene inherits them until a test sets
    // its own. Both segments are closed again: a test starts with nothing open and must open what
    // it wants to change.
    void SetUp() override
    {
        win = hk::CreateWindow("test", QSize(200, 200));
        hk::OpenSegmentByKey(win);
        hk::SetColorByValue("windows", kWhite);
        hk::SetCameraByVolume("orthographic", -100, 100, -100, 100);
        scene = hk::OpenSegment("scene");
        hk::CloseSegment();
        hk::CloseSegment();
    }
    // Building a QColor from a pixel value drops the alpha, so the result can be compared directly
    // with the opaque constants above. Here y counts downwards, unlike world y.
    QColor At(const QImage& img, int x, int y) { return QColor(img.pixel(x, y)); }

    // Exists before SetUp runs, as the window made there goes into the current database.
    HDB db;
    hk::Key win = hk::InvalidKey;
    hk::Key scene = hk::InvalidKey;
};

// ---- camera and conversions

struct ProjCase
{
    const char* name;
    hk::Camera cam;
    QSize size;
    hk::DPt world;
    // Only x and y are compared; the z in the table is not an expectation.
    hk::DPt pixel; // expected
};

class Conversions : public ::testing::TestWithParam<ProjCase>
{
protected:
    HDB db;
};

// The target is fixed at the origin, so with the default position the eye is 100 units away along
// z. The perspective cases rely on that distance.
hk::Camera Cam(hk::Projection p, double w, double h, hk::DPt pos = {0, 0, 100}, hk::DPt up = {0, 1, 0})
{
    hk::Camera c;
    c.projection = p;
    c.position = pos;
    c.target = {0, 0, 0};
    c.up = up;
    c.width = w;
    c.height = h;
    return c;
}

TEST_P(Conversions, WorldToPixelAndBack)
{
    const ProjCase& c = GetParam();
    const hk::Key win = hk::CreateWindow("c", c.size);
    hk::OpenSegmentByKey(win);
    hk::SetCamera(c.cam);
    hk::CloseSegment();
    hk::DPt px, back;
    ASSERT_TRUE(hk::ComputeCoordinates(win, "world", c.world, "local pixels", &px));
    EXPECT_NEAR(px.x, c.pixel.x, 1e-6);
    EXPECT_NEAR(px.y, c.pixel.y, 1e-6);
    // The way back starts from the computed px and not from the pixel in the table. Its z carries
    // the depth, and without it the z of a point off the target plane, such as 50 in
    // PerspectiveNearPoint, could not be recovered.
    ASSERT_TRUE(hk::ComputeCoordinates(win, "local pixels", px, "world", &back));
    EXPECT_NEAR(back.x, c.world.x, 1e-6);
    EXPECT_NEAR(back.y, c.world.y, 1e-6);
    EXPECT_NEAR(back.z, c.world.z, 1e-6);
    // local window is -1..1 across the window
    hk::DPt lw;
    ASSERT_TRUE(hk::ComputeCoordinates(win, "world", c.world, "local window", &lw));
    // Example from the first case: pixel (110, 80) in a 200 x 200 window gives x = 110 / 200 * 2 -
    // 1 = 0.1 and y = 1 - 80 / 200 * 2 = 0.2. The y formula is turned round because pixel rows
    // count down.
    EXPECT_NEAR(lw.x, c.pixel.x / c.size.width() * 2 - 1, 1e-9);
    EXPECT_NEAR(lw.y, 1 - c.pixel.y / c.size.height() * 2, 1e-9);
}

// Worked values: in the 400 x 200 window the height sets the scale, 1 pixel a unit, so x 10 lands
// at 200 + 10 = 210. Stretched, 100 units fill 200 rows, so y 20 lands at 100 - 40 = 60. In
// perspective the eye is at z 100 and the point at z 50, so its offset doubles: 100 + 10 * 2 =
// 120.
INSTANTIATE_TEST_SUITE_P(
    Kit, Conversions,
    ::testing::Values(
        ProjCase{"Orthographic", Cam(hk::Projection::Orthographic, 200, 200), {200, 200}, {10, 20, 0}, {110, 80, 0}},
        // a wide window shows more of the world sideways, not a squashed picture
        ProjCase{"OrthographicWideWindow", Cam(hk::Projection::Orthographic, 200, 200), {400, 200}, {10, 20, 0},
                 {210, 80, 0}},
        ProjCase{"StretchedFillsTheWindow", Cam(hk::Projection::Stretched, 200, 100), {200, 200}, {10, 20, 0},
                 {110, 60, 0}},
        // a point halfway to the eye looks twice as far from the centre
        ProjCase{"PerspectiveNearPoint", Cam(hk::Projection::Perspective, 200, 200), {200, 200}, {10, 0, 50},
                 {120, 100, 0}},
        ProjCase{"PerspectiveOnTargetPlane", Cam(hk::Projection::Perspective, 200, 200), {200, 200}, {-30, 40, 0},
                 {70, 60, 0}},
        // looking north along +y from the south, z up: x stays x, z goes up the screen
        ProjCase{"OrthographicFromTheSouth",
                 Cam(hk::Projection::Orthographic, 200, 200, {0, -100, 0}, {0, 0, 1}),
                 {200, 200},
                 {10, 0, 30},
                 {110, 70, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KitView, ObjectCoordinatesFollowModellingMatrices)
{
    hk::OpenSegmentByKey(scene);
    const hk::Key moved = hk::OpenSegment("moved");
    hk::ScaleObject(2, 2, 2);
    hk::TranslateObject(10, 0, 0); // applied after the scale
    hk::CloseSegment();
    hk::CloseSegment();
    hk::DPt w, o;
    ASSERT_TRUE(hk::ComputeCoordinates(moved, "object", {5, 5, 0}, "world", &w));
    // Scaling first gives (10, 10) and the move then gives (20, 10). In the other order x would be
    // (5 + 10) * 2 = 30.
    EXPECT_NEAR(w.x, 20, 1e-9);
    EXPECT_NEAR(w.y, 10, 1e-9);
    // The reverse way: pixel (120, 90) is world (20, 10), less the move of 10 it is (10, 10), and
    // halved it is (5, 5).
    ASSERT_TRUE(hk::ComputeCoordinates(moved, "local pixels", {120, 90, 0}, "object", &o));
    EXPECT_NEAR(o.x, 5, 1e-9);
    EXPECT_NEAR(o.y, 5, 1e-9);
}

TEST_F(KitView, OrbitRollAndZoomMoveTheCamera)
{
    hk::OpenSegmentByKey(scene);
    hk::SetCamera(Cam(hk::Projection::Orthographic, 200, 200));
    hk::OrbitCamera(90, 0); // a quarter turn about the up vector
    hk::Camera c;
    ASSERT_TRUE(hk::ShowCamera(&c));
    // An orbit keeps the distance to the target at 100 and changes only the direction, so a
    // quarter turn brings z from 100 to 0.
    EXPECT_NEAR(hk::ComputeVectorLength({c.position.x, c.position.y, c.position.z}), 100, 1e-9);
    EXPECT_NEAR(c.position.z, 0, 1e-9);
    hk::ZoomCamera(2);
    ASSERT_TRUE(hk::ShowCamera(&c));
    // Zooming by 2 halves the field from 200 to 100, which makes things look twice as large.
    EXPECT_NEAR(c.width, 100, 1e-9);
    // Starts again from the plain camera, so that the roll is not measured on top of the orbit and
    // the zoom.
    hk::SetCamera(Cam(hk::Projection::Orthographic, 200, 200));
    hk::RollCamera(90);
    ASSERT_TRUE(hk::ShowCamera(&c));
    // The sign depends on which way a positive roll turns, and the test leaves that open.
    EXPECT_NEAR(std::fabs(c.up.x), 1, 1e-9);
    hk::CloseSegment();
    // The path shows where CreateWindow put the window: under "/driver/qt" by its name. The new
    // segment has no camera, so the net camera comes from a segment above it.
    EXPECT_EQ(hk::ShowNetCamera(hk::CreateSegment("/driver/qt/test/scene/below")).width, 200);
}

TEST_F(KitView, VectorHelpers)
{
    EXPECT_DOUBLE_EQ(hk::ComputeVectorLength({3, 4, 0}), 5);
    const hk::DPt c = hk::ComputeCrossProduct({1, 0, 0}, {0, 1, 0});
    EXPECT_DOUBLE_EQ(c.z, 1);
    EXPECT_DOUBLE_EQ(hk::ComputeDotProduct({1, 2, 3}, {4, 5, 6}), 32);
    hk::DPt sq[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, n;
    ASSERT_TRUE(hk::ComputePolygonNormal(4, sq, &n));
    EXPECT_DOUBLE_EQ(n.z, 1);
    hk::DPt line[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    // Three points on one line span no plane, so there is no normal and the call returns false. A
    // caller has to check that before using n.
    EXPECT_FALSE(hk::ComputePolygonNormal(3, line, &n));
}

TEST_F(KitView, BoundingBoxOfSegmentAndItem)
{
    hk::OpenSegmentByKey(scene);
    const hk::Key m = hk::InsertMarker(-5, 2, 1);
    hk::OpenSegment("sub");
    hk::TranslateObject(100, 0, 0);
    hk::InsertMarker(0, 0, 0);
    hk::CloseSegment();
    hk::CloseSegment();
    hk::DPt mn, mx;
    // The box covers subsegments too, each through its own matrix: the marker at the origin of
    // "sub" counts at x = 100.
    ASSERT_TRUE(hk::ComputeBoundingBox(scene, &mn, &mx));
    EXPECT_DOUBLE_EQ(mn.x, -5);
    EXPECT_DOUBLE_EQ(mx.x, 100);
    // The key of a single item is accepted in place of a segment's, and gives the box of that item
    // alone.
    ASSERT_TRUE(hk::ComputeBoundingBox(m, &mn, &mx));
    EXPECT_DOUBLE_EQ(mx.y, 2);
    // Nothing inside means no box. The false result tells this apart from a box around one point,
    // where both corners are equal.
    EXPECT_FALSE(hk::ComputeBoundingBox(hk::CreateSegment("/empty"), &mn, &mx));
}

// ---- drawing

TEST_F(KitView, BoxLeavesOutOverlaysWithTheirOwnCameraAndHiddenSegments)
{
    hk::OpenSegmentByKey(scene);
    hk::InsertMarker(1, 2, 0);
    hk::InsertMarker(3, 5, 0);
    hk::OpenSegment("overlay");
    // With a camera of its own, the segment's coordinates no longer belong to the scene's world.
    // If its line counted, the low z would be -1000 and not 0.
    hk::SetCameraByVolume("stretched", -1, 1, -1, 1);
    hk::InsertLine(0.95f, -0.95f, -1000, -0.5f, -0.95f, -1000);
    hk::CloseSegment();
    hk::OpenSegment("hidden");
    hk::SetVisibility("off");
    hk::InsertMarker(-50, -50, 0);
    hk::OpenSegment("below");
    hk::InsertMarker(60, 60, 0); // hidden with its owner
    hk::CloseSegment();
    hk::CloseSegment();
    hk::OpenSegment("lines only");
    hk::SetVisibility("everything=off, lines=on");
    hk::InsertMarker(7, 9, 0); // counts: the segment shows something
    hk::CloseSegment();
    hk::CloseSegment();
    hk::DPt lo, hi;
    // What is left are the markers (1, 2), (3, 5) and (7, 9), so the box runs from (1, 2) to (7,
    // 9).
    ASSERT_TRUE(hk::ComputeBoundingBox(scene, &lo, &hi));
    EXPECT_DOUBLE_EQ(lo.x, 1);
    EXPECT_DOUBLE_EQ(lo.y, 2);
    EXPECT_DOUBLE_EQ(lo.z, 0);
    EXPECT_DOUBLE_EQ(hi.x, 7);
    EXPECT_DOUBLE_EQ(hi.y, 9);
}

TEST_F(KitView, SceneDrawsEachKindWhereTheCameraPutsIt)
{
    hk::OpenSegmentByKey(scene);
    hk::OpenSegment("markers");
    hk::SetColorByValue("markers", kRed);
    hk::SetMarkerSymbol("[*]");
    hk::InsertMarker(20, 30, 0); // pixel (120, 70)
    hk::CloseSegment();
    hk::OpenSegment("lines");
    hk::SetColorByValue("lines", kBlue);
    hk::SetLineWeight(3);
    hk::InsertLine(-50, -50, 0, 50, -50, 0); // pixel row 150
    hk::CloseSegment();
    hk::OpenSegment("faces");
    hk::SetColorByValue("faces", kGreen);
    // Without this the outlines would be drawn as well, and the tests on the faces are about the
    // fill alone.
    hk::SetVisibility("edges=off");
    hk::Pt sq[4] = {{-80, 60, 0}, {-60, 60, 0}, {-60, 80, 0}, {-80, 80, 0}};
    hk::InsertPolygon(4, sq); // pixels 20..40 x 20..40
    hk::Pt tri[3] = {{60, 60, 0}, {90, 60, 0}, {60, 90, 0}};
    int faces[] = {3, 0, 1, 2};
    hk::InsertShell(3, tri, 4, faces); // around pixel (165, 35)
    hk::CloseSegment();
    hk::OpenSegment("arc");
    hk::SetColorByValue("lines", kMagenta);
    hk::SetLineWeight(3);
    // Start, a point on the way, and end. The middle point is at 45 degrees, 80 / sqrt(2) =
    // 56.5685, which puts it near pixel (157, 43), the one tested below.
    hk::InsertCircularArc({0, 80, 0}, {56.5685f, 56.5685f, 0}, {80, 0, 0}); // quarter circle r 80
    hk::CloseSegment();
    hk::OpenSegment("image");
    unsigned char rgb[6 * 6 * 3];
    // Three bytes a pixel, so pixel i starts at byte 3 * i. All 36 pixels get the same (0, 128,
    // 128).
    for (int i = 0; i < 36; ++i) {
        rgb[3 * i] = 0;
        rgb[3 * i + 1] = 128;
        rgb[3 * i + 2] = 128;
    }
    hk::InsertImage(70, -70, 0, "rgb", 6, 6, rgb); // centred on pixel (170, 170)
    hk::CloseSegment();
    hk::OpenSegment("text");
    hk::SetColorByValue("text", kBlack);
    hk::SetTextFont("name=sans, size=24px");
    hk::SetTextAlignment("<^");
    hk::InsertText(-90, -10, 0, "WWWW"); // from pixel (10, 110) right and down
    hk::CloseSegment();
    hk::OpenSegment("hidden");
    hk::SetVisibility("markers=off");
    hk::SetColorByValue("markers", kBlack);
    hk::SetMarkerSymbol("[*]");
    hk::InsertMarker(-20, -20, 0); // pixel (80, 120) stays white
    hk::CloseSegment();
    hk::CloseSegment();

    const QImage img = hk::RenderImage(win);
    ASSERT_EQ(img.size(), QSize(200, 200));
    EXPECT_EQ(At(img, 120, 70), kRed);
    EXPECT_EQ(At(img, 100, 150), kBlue);
    EXPECT_EQ(At(img, 30, 30), kGreen);
    EXPECT_EQ(At(img, 168, 38), kGreen);
    EXPECT_EQ(At(img, 157, 43), kMagenta); // 45 degrees on the arc: (56.6, 56.6)
    EXPECT_EQ(At(img, 155, 150), kWhite);  // the arc stops at (80, 0)
    EXPECT_EQ(At(img, 170, 170), QColor(0, 128, 128));
    EXPECT_EQ(At(img, 80, 120), kWhite);
    EXPECT_EQ(At(img, 5, 5), kWhite);
    int dark = 0;
    // The shapes of the letters depend on the fonts installed, so the test counts dark pixels in
    // the area of the label and names no single one.
    for (int y = 110; y < 140; ++y)
        for (int x = 10; x < 80; ++x)
            dark += qGray(img.pixel(x, y)) < 100;
    EXPECT_GT(dark, 30); // the label is there, below and right of its anchor
    // The rows just above the anchor at 110 are left out, which allows for soft edges of the
    // letters.
    for (int y = 60; y < 108; ++y)
        for (int x = 10; x < 80; ++x)
            ASSERT_GT(qGray(img.pixel(x, y)), 100) << "text drawn above its top-left anchor at " << x << "," << y;

    const QString out = QStringLiteral(QV_BIN_DIR "/../test-output");
    // QImage::save doesn't create folders, so the path has to exist first. The picture is there
    // for looking at; no check depends on it.
    QDir().mkpath(out);
    img.save(out + "/kit-scene.png");
}

// Labels of a declutter group drawn at the camera's scale: one that would
// run into a label of its group drawn before it is left out; a label of no
// group or of another group is drawn wherever it lies, and a subsegment can
// leave its owner's group.
TEST_F(KitView, TextsOfADeclutterGroupLeaveOutThoseThatWouldOverlap)
{
    struct Label
    {
        float x, y;
        const char* text;
        // Labels that name the same segment end up in it together, and "a/x" lies below "a" and
        // would inherit its group.
        const char* segment; // under the scene, a segment each or one below another
        const char* group;   // set on that segment: "" none, "off" leaves the group
    };
    struct Case
    {
        const char* name;
        double halfField; // the camera shows -halfField..halfField
        bool upright;     // the texts run up the screen
        std::vector<Label> labels;
        QStringList drawn;
        // Set for the case whose labels must be drawn on top of each other. There the test demands
        // an overlap, so it can't pass merely because the labels happened to lie apart.
        bool overlapping = false; // those drawn lie over each other
    };
    // The two zoom cases use the same labels, 5 units apart. With a half field of 100 that is 5
    // pixels and they collide; with a half field of 5, 200 pixels show 10 units and the distance
    // is 100 pixels. In "checked against every label drawn" the third label collides with the
    // first, not with the one just before it.
    const Case cases[] = {
        {"apart", 100, false, {{-90, 0, "AAA", "a", "g"}, {0, 0, "BBB", "b", "g"}, {-90, 50, "CCC", "c", "g"}},
         {"AAA", "BBB", "CCC"}},
        {"the second runs into the first", 100, false,
         {{-90, 0, "AAA", "a", "g"}, {-85, 0, "BBB", "b", "g"}, {0, 0, "CCC", "c", "g"}},
         {"AAA", "CCC"}},
        {"checked against every label drawn", 100, false,
         {{-90, 0, "AAA", "a", "g"}, {0, 0, "BBB", "b", "g"}, {-88, 2, "CCC", "c", "g"}},
         {"AAA", "BBB"}},
        {"one segment", 100, false, {{-90, 0, "AAA", "a", "g"}, {-85, 0, "BBB", "a", "g"}}, {"AAA"}},
        {"zoomed out they run together", 100, false, {{-4.5f, 0, "AAA", "a", "g"}, {0.5f, 0, "BBB", "b", "g"}},
         {"AAA"}},
        {"zoomed in they part", 5, false, {{-4.5f, 0, "AAA", "a", "g"}, {0.5f, 0, "BBB", "b", "g"}},
         {"AAA", "BBB"}},
        {"turned side by side", 100, true,
         {{0, 0, "AAA", "a", "g"}, {3, 0, "BBB", "b", "g"}, {60, 0, "CCC", "c", "g"}},
         {"AAA", "CCC"}},
        {"no group, another group, out of the group", 100, false,
         {{-90, 0, "AAA", "a", "g"}, {-88, 0, "BBB", "a/x", "off"}, {-86, 0, "CCC", "b", ""},
          {-84, 0, "DDD", "c", "h"}},
         {"AAA", "BBB", "CCC", "DDD"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hk::OpenSegmentByKey(win);
        hk::SetCameraByVolume("orthographic", -c.halfField, c.halfField, -c.halfField, c.halfField);
        hk::CloseSegment();
        hk::OpenSegmentByKey(scene);
        // Removes the labels and segments of the case before, which would otherwise be drawn along
        // with the new ones.
        hk::FlushContents(".", "everything");
        hk::SetTextFont("name=sans, size=24px");
        if (c.upright)
            hk::SetTextPath(0, 1, 0);
        for (const Label& l : c.labels) {
            hk::OpenSegment(QLatin1String(l.segment));
            if (*l.group)
                hk::SetRenderingOptions(QStringLiteral("text declutter=%1").arg(QLatin1String(l.group)));
            hk::InsertText(l.x, l.y, 0, QLatin1String(l.text));
            hk::CloseSegment();
        }
        hk::CloseSegment();

        TextRecorder device(QSize(200, 200));
        {
            // The painter lives in a block of its own, so painting on the device has ended before
            // its records are read.
            QPainter painter(&device);
            hk::RenderInto(win, painter, QSize(200, 200));
        }
        // Compares the order too: in a group the label drawn first keeps its place, and later ones
        // give way.
        EXPECT_EQ(device.texts(), c.drawn);
        EXPECT_EQ(device.overlaps().isEmpty(), !c.overlapping) << device.overlaps().join(u',').toStdString();
    }
}

TEST_F(KitView, ColourIndicesUseTheInheritedMapAndTexturesMapOntoShells)
{
    hk::OpenSegmentByKey(win);
    QVector<QRgb> map(256, qRgb(1, 1, 1));
    // The map is set on the window and the index used in the scene below. All other entries are
    // nearly black, so a wrong lookup shows in the pixel.
    map[42] = qRgb(10, 200, 30);
    hk::SetColorMap(map);
    hk::CloseSegment();
    QImage tex(2, 1, QImage::Format_RGB32);
    tex.setPixel(0, 0, kRed.rgb());
    tex.setPixel(1, 0, kBlue.rgb());
    hk::DefineTexture("tex", tex);
    hk::OpenSegmentByKey(scene);
    hk::SetColorByIndex("markers", 42);
    hk::SetMarkerSymbol("[*]");
    hk::InsertMarker(0, 0, 0);
    hk::OpenSegment("textured");
    hk::SetColor("faces=tex");
    hk::SetVisibility("edges=off");
    hk::Pt quad[4] = {{-100, -100, 0}, {-20, -100, 0}, {-20, -20, 0}, {-100, -20, 0}};
    int f[] = {4, 0, 1, 2, 3};
    const hk::Key shell = hk::InsertShell(4, quad, 5, f);
    // Two values a corner in the order of the points, so the first runs from 0 at the left edge to
    // 1 at the right. The quad covers pixel columns 0 to 80, and the change from red to blue falls
    // at column 40, between the tested 20 and 60.
    float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    hk::SetVertexParameters(shell, 0, 4, 2, uv);
    hk::CloseSegment();
    hk::CloseSegment();
    const QImage img = hk::RenderImage(win);
    EXPECT_EQ(At(img, 100, 100), QColor(10, 200, 30));
    EXPECT_EQ(At(img, 20, 160), kRed);  // left half of the quad: left texel
    EXPECT_EQ(At(img, 60, 160), kBlue); // right half: right texel
}

TEST_F(KitView, DrawCallbacksGetDevicePointsAndTheSegmentsRendition)
{
    int polylineCalls = 0, markerCalls = 0;
    std::vector<hk::DcPoint> got;
    double seenSize = 0;
    hk::DefineCallbackName("test_line", hk::DcPolylineCallback([&](hk::DcContext& ctx, int n, const hk::DcPoint* p) {
                               ++polylineCalls;
                               // Copies the points so that they can be checked after the render
                               // has finished.
                               got.assign(p, p + n);
                               // The callback takes the place of the normal drawing, so it has to
                               // draw the line itself, here by passing the points on unchanged.
                               return ctx.DrawPolyline(n, p);
                           }));
    hk::DefineCallbackName("test_marker", hk::DcMarkerCallback([&](hk::DcContext& ctx, const hk::DcPoint& p) {
                               ++markerCalls;
                               // Reads the size the segment asked for, 2.5, before the callback
                               // puts its own symbol and device size in its place.
                               seenSize = ctx.markerSize;
                               ctx.markerSymbol = "[*]";
                               ctx.markerDeviceSize = 10;
                               return ctx.DrawMarker(p);
                           }));
    hk::OpenSegmentByKey(scene);
    hk::OpenSegment("l");
    hk::SetCallback("draw dc polyline = test_line");
    hk::InsertLine(0, 0, 0, 50, 0, 0);
    hk::CloseSegment();
    hk::OpenSegment("m");
    hk::SetColorByValue("markers", kRed);
    hk::SetMarkerSize(2.5);
    hk::SetCallback("draw dc marker = test_marker");
    hk::InsertMarker(-50, 50, 0);
    hk::CloseSegment();
    hk::CloseSegment();
    const QImage img = hk::RenderImage(win);
    // Exactly one call for the one item; a second would mean that it was drawn twice in a frame.
    EXPECT_EQ(polylineCalls, 1);
    EXPECT_EQ(markerCalls, 1);
    ASSERT_EQ(got.size(), 2u);
    // World (50, 0) reaches the callback as pixel (150, 100), so callbacks work in device units
    // and not in world units.
    EXPECT_FLOAT_EQ(got[1].x, 150);
    EXPECT_FLOAT_EQ(got[1].y, 100);
    EXPECT_DOUBLE_EQ(seenSize, 2.5);
    EXPECT_EQ(At(img, 53, 53), kRed); // the callback's 10-pixel square
}

TEST_F(KitView, RedrawReusesThePictureUntilSomethingChanges)
{
    hk::OpenSegmentByKey(scene);
    hk::InsertMarker(0, 0, 0);
    hk::CloseSegment();
    hk::RenderImage(win);
    // The count is taken after the first render and later values are compared with it, so the test
    // doesn't depend on how many draws the setup caused.
    const quint64 after = hk::RenderCount(win);
    hk::RenderImage(win);
    hk::RenderImage(win);
    EXPECT_EQ(hk::RenderCount(win), after);
    hk::OpenSegmentByKey(scene);
    hk::InsertMarker(10, 0, 0);
    hk::CloseSegment();
    hk::RenderImage(win);
    EXPECT_EQ(hk::RenderCount(win), after + 1);
    // Forces a new drawing although nothing in the scene has changed since the last one.
    hk::UpdateOptionByKey(scene, "redraw everything");
    hk::RenderImage(win);
    EXPECT_EQ(hk::RenderCount(win), after + 2);
    hk::SetWindowSize(win, QSize(100, 50));
    EXPECT_EQ(hk::RenderImage(win).size(), QSize(100, 50));
}

TEST_F(KitView, AttachedWidgetShowsThePicture)
{
    hk::OpenSegmentByKey(scene);
    hk::SetColorByValue("faces", kGreen);
    // Covers the whole field of the camera, so any pixel of the widget would do for the check.
    hk::Pt all[4] = {{-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0}};
    hk::InsertPolygon(4, all);
    hk::CloseSegment();
    QWidget w;
    w.resize(200, 200);
    hk::AttachWidget(win, &w);
    w.show();
    const QImage shot = w.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(100, 100)), kGreen);
    w.resize(120, 80);
    // The attached widget decides the size of the window: resizing it is enough, with no call to
    // SetWindowSize.
    EXPECT_EQ(hk::ShowWindowSize(win), QSize(120, 80));
    hk::DetachWidget(win);
}

// ---- picking

class KitPick : public KitView
{
protected:
    void SetUp() override
    {
        // Has to come first, since it makes the window and the scene that the rest is inserted
        // into.
        KitView::SetUp();
        hk::OpenSegmentByKey(scene);
        pts = hk::OpenSegment("points");
        hk::SetMarkerSymbol("[*]");
        a = hk::InsertMarker(-50, 0, 0); // pixel (50, 100)
        b = hk::InsertMarker(50, 0, 0);  // pixel (150, 100)
        // Lies 2 pixels to the right of b and so overlaps it. The tests on stacking order and on
        // the limit of related hits need that overlap.
        c = hk::InsertMarker(52, 0, 0);  // pixel (152, 100), drawn after b
        hk::CloseSegment();
        lines = hk::OpenSegment("lines");
        line = hk::InsertLine(-100, -60, 0, 100, -60, 0); // pixel row 160
        hk::CloseSegment();
        off = hk::OpenSegment("off");
        // The marker below stays visible but must not be found by a pick.
        hk::SetSelectability("everything=off");
        hidden = hk::InsertMarker(0, 50, 0); // pixel (100, 50)
        hk::CloseSegment();
        hk::CloseSegment();
    }
    hk::Key pts{}, lines{}, off{}, a{}, b{}, c{}, line{}, hidden{};
};

TEST_F(KitPick, PointPickReturnsTheNearestThenRelated)
{
    struct Case
    {
        double x, y;
        // Points to the fixture's member, which SetUp has filled by the time the table is built.
        hk::Key* expect;
    } cases[] = {{50, 100, &a}, {53, 98, &a}, {100, 161, &line}, {10, 158, &line}};
    for (const Case& k : cases) {
        auto hits = hk::ComputeSelectionAt(win, k.x, k.y);
        ASSERT_FALSE(hits.empty()) << k.x << "," << k.y;
        EXPECT_EQ(hits[0].key, *k.expect) << k.x << "," << k.y;
    }
    // b and c overlap at (151, 100): the one drawn later lies on top
    auto hits = hk::ComputeSelectionAt(win, 151, 100);
    // Checked before the second entry is read, as indexing a shorter vector would be undefined.
    ASSERT_GE(hits.size(), 2u);
    EXPECT_EQ(hits[0].key, c);
    EXPECT_EQ(hits[1].key, b);
    EXPECT_EQ(hits[0].owner, pts);
    EXPECT_EQ(hits[0].type, "marker");
}

TEST_F(KitPick, NothingIsPickedFarAwayOrWhereSelectabilityIsOff)
{
    EXPECT_TRUE(hk::ComputeSelectionAt(win, 100, 20).empty());
    EXPECT_TRUE(hk::ComputeSelectionAt(win, 100, 50).empty()); // the unselectable marker
    hk::OpenSegmentByKey(lines);
    hk::SetVisibility("lines=off"); // what is not drawn is not picked
    hk::CloseSegment();
    EXPECT_TRUE(hk::ComputeSelectionAt(win, 100, 160).empty());
}

TEST_F(KitPick, ProximityFollowsTheDriverOptions)
{
    hk::OpenSegmentByKey(win);
    // 200 pixels across a physical width of 2 make 100 pixels a unit, which turns the proximity of
    // 0.1 into 10 pixels.
    hk::SetDriverOptions("physical size = (2, 2)");
    hk::SetDriverOptions("selection proximity = 0.1"); // 100 px per cm: 10 px
    hk::CloseSegment();
    EXPECT_NEAR(hk::SelectionProximityPixels(win), 10, 1e-9);
    EXPECT_FALSE(hk::ComputeSelectionAt(win, 50, 112).empty()); // 12 px off centre, 8 px off the edge
    // 16 pixels off centre is 12 off the edge of the marker, more than the 10 allowed. Together
    // with the line above it shows that the distance is measured from the edge.
    EXPECT_TRUE(hk::ComputeSelectionAt(win, 50, 116).empty());
}

TEST_F(KitPick, RelatedSelectionsAreLimitedByTheHeuristic)
{
    hk::OpenSegmentByKey(win);
    hk::SetHeuristics("related selection limit=1");
    hk::CloseSegment();
    auto hits = hk::ComputeSelectionAt(win, 151, 100);
    EXPECT_EQ(hits.size(), 2u); // the best and one related
}

TEST_F(KitPick, WindowSelectionTakesWhatLiesInside)
{
    // The rectangle holds b at (150, 100) and c at (152, 100). Their order in the result is left
    // open, so the keys are looked up and not compared by position.
    auto hits = hk::ComputeSelectionInRect(win, QRectF(QPointF(140, 90), QPointF(160, 110)));
    std::vector<hk::Key> keys;
    for (const auto& h : hits)
        keys.push_back(h.key);
    EXPECT_EQ(keys.size(), 2u);
    EXPECT_NE(std::find(keys.begin(), keys.end(), b), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), c), keys.end());
    // a line crossing the rectangle counts; the unselectable marker never does
    hits = hk::ComputeSelectionInRect(win, QRectF(QPointF(90, 40), QPointF(110, 170)));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].key, line);
}

TEST_F(KitPick, HitsCarryTheItemsWorldPosition)
{
    hk::OpenSegmentByKey(scene);
    hk::OpenSegment("moved");
    hk::TranslateObject(10, -20, 5);
    const hk::Key moved = hk::InsertMarker(30, 40, 0); // world (40, 20, 5): pixel (140, 80)
    hk::CloseSegment();
    hk::CloseSegment();
    const auto inRect = hk::ComputeSelectionInRect(win, QRectF(QPointF(135, 75), QPointF(145, 85)));
    ASSERT_EQ(inRect.size(), 1u);
    EXPECT_EQ(inRect[0].key, moved);
    // The position is given after the move: (30 + 10, 40 - 20, 0 + 5), not as the item was
    // inserted.
    EXPECT_DOUBLE_EQ(inRect[0].position.x, 40);
    EXPECT_DOUBLE_EQ(inRect[0].position.y, 20);
    EXPECT_DOUBLE_EQ(inRect[0].position.z, 5);
    const auto atPixel = hk::ComputeSelectionAt(win, 100, 160);
    ASSERT_FALSE(atPixel.empty());
    EXPECT_EQ(atPixel[0].key, line);
    // The pick was in the middle of the line, near x = 0, so this value shows that the position is
    // not the point picked.
    EXPECT_DOUBLE_EQ(atPixel[0].position.x, -100); // a line's first point
}

TEST_F(KitView, SelectabilityIsPutBackAndOneVisibilityRemoved)
{
    hk::OpenSegmentByKey(scene);
    hk::OnOffSetting saved;
    // False means that the segment has no setting of its own. What it inherits does not count
    // here.
    EXPECT_FALSE(hk::ShowSelectability(&saved));
    hk::SetSelectability("markers=off, lines=on");
    ASSERT_TRUE(hk::ShowSelectability(&saved));
    hk::SetSelectability("geometry=on");
    // Restoring replaces the setting and doesn't add to it: the types that "geometry=on" brought
    // in must be gone again, which comparing both masks shows.
    hk::RestoreSelectability(saved);
    hk::OnOffSetting now;
    ASSERT_TRUE(hk::ShowSelectability(&now));
    EXPECT_EQ(now.set, saved.set);
    EXPECT_EQ(now.value, saved.value);
    hk::UnSetSelectability();
    EXPECT_FALSE(hk::ShowSelectability(&now));

    hk::SetVisibility("markers=off, lines=off");
    // Takes back the marker setting alone. The lines stay off, so the call must not clear the
    // whole visibility.
    hk::UnSetOneVisibility("markers");
    hk::CloseSegment();
    const unsigned visible = hk::ShowNetAttributes(scene).visible;
    EXPECT_TRUE(visible & hk::VisMarkers); // inherited again
    EXPECT_FALSE(visible & hk::VisLines);
}

TEST_F(KitView, EdgesStaySolidUnderADottedLinePattern)
{
    hk::OpenSegmentByKey(scene);
    hk::SetLinePattern("....");
    hk::SetVisibility("faces=off, edges=on, lines=on");
    hk::SetColorByValue("edges", kRed);
    hk::SetColorByValue("lines", kBlue);
    const hk::Pt square[4] = {{-50, 50, 0}, {50, 50, 0}, {50, -50, 0}, {-50, -50, 0}}; // pixels 50..150
    hk::InsertPolygon(4, square);
    hk::InsertLine(-80, -80, 0, 80, -80, 0); // pixel row 180
    hk::CloseSegment();
    const QImage img = hk::RenderImage(win);
    int edge = 0, line = 0;
    // Looks at 80 columns of the top edge and of the line, clear of the corners. A solid edge
    // gives all 80 in red, while the dotted line has to show some blue pixels and some gaps, hence
    // the limits of 10 and 60.
    for (int x = 60; x < 140; ++x) {
        edge += At(img, x, 50) == kRed;
        line += At(img, x, 180) == kBlue;
    }
    EXPECT_EQ(edge, 80);
    EXPECT_GT(line, 10);
    EXPECT_LT(line, 60); // the line itself is dotted
    EXPECT_EQ(At(img, 100, 100), kWhite); // no face
}

TEST(KitBaseView, ViewIncludesTheModelAndDrawsIt)
{
    HDB db;
    // Declared before the view that points to it, so it is destroyed after the view, and the
    // database after both.
    HBaseModel model;
    HBaseView view(&model, "?picture", "qt", QString(), nullptr);
    view.Init();
    view.SetWindowSize(QSize(100, 100));
    // The model is filled after the view was set up. The view refers to the model's segment and
    // holds no copy, so later changes show up in the picture.
    hk::OpenSegmentByKey(model.GetModelKey());
    hk::SetColorByValue("markers", kRed);
    hk::SetMarkerSymbol("[*]");
    hk::InsertMarker(0, 0, 0);
    hk::CloseSegment();
    EXPECT_EQ(hk::KeyOfSegment("?picture"), view.GetViewKey());
    const QImage img = view.RenderImage();
    EXPECT_EQ(QColor(img.pixel(50, 50)), kRed);
    // Empties the model's segment without deleting it, so its path can still be looked up in the
    // next line.
    model.Flush();
    EXPECT_TRUE(hk::FindContents(hk::ShowSegment(model.GetModelKey()), "everything").empty());
}

} // namespace

namespace {

TEST_F(KitView, MeshCircleRotationAndPerspectiveDraw)
{
    hk::OpenSegmentByKey(scene);
    hk::OpenSegment("mesh");
    hk::SetColorByValue("faces", kGreen);
    hk::SetVisibility("edges=off");
    // Two rows of three points, one row after the other, which gives two cells side by side.
    hk::Pt grid[6] = {{-90, 60, 0}, {-75, 60, 0}, {-60, 60, 0}, {-90, 90, 0}, {-75, 90, 0}, {-60, 90, 0}};
    hk::InsertMesh(2, 3, grid); // pixels 10..40 x 10..40
    hk::CloseSegment();
    hk::OpenSegment("circle");
    hk::SetColorByValue("faces", kBlue);
    hk::SetColorByValue("edges", kBlue);
    // Three points on the rim define the circle. They are all 10 units from (60, 60), which is
    // therefore the centre.
    hk::InsertCircle({60, 70, 0}, {70, 60, 0}, {60, 50, 0}); // centre (60, 60) r 10: pixel (160, 40)
    hk::CloseSegment();
    hk::OpenSegment("turned");
    hk::RotateObject(0, 0, 90); // (40, 0) turns to (0, 40)
    hk::SetColorByValue("markers", kRed);
    hk::SetMarkerSymbol("[*]");
    hk::InsertMarker(40, 0, 0);
    hk::CloseSegment();
    hk::CloseSegment();
    QImage img = hk::RenderImage(win);
    EXPECT_EQ(At(img, 25, 25), kGreen);
    EXPECT_EQ(At(img, 160, 40), kBlue);
    EXPECT_EQ(At(img, 100, 60), kRed);
    // The place the marker would have without the rotation has to stay empty.
    EXPECT_EQ(At(img, 140, 100), kWhite);

    // perspective: the near marker moves out from the centre
    hk::OpenSegmentByKey(win);
    hk::Camera c;
    c.position = {0, 0, 100};
    c.width = c.height = 200;
    c.projection = hk::Projection::Perspective;
    hk::SetCamera(c);
    hk::CloseSegment();
    hk::OpenSegmentByKey(scene);
    hk::OpenSegment("near");
    hk::SetColorByValue("markers", kMagenta);
    hk::SetMarkerSymbol("[*]");
    // The eye is at z = 100 and the marker at z = 50, half the distance to the target plane, so
    // its offset doubles from 20 to 40 pixels.
    hk::InsertMarker(20, 0, 50); // pixel (140, 100), not (120, 100)
    hk::CloseSegment();
    hk::CloseSegment();
    img = hk::RenderImage(win);
    EXPECT_EQ(At(img, 140, 100), kMagenta);
    EXPECT_EQ(At(img, 120, 100), kWhite);
}

TEST_F(KitView, UndefinedTextureFallsBackToTheFaceColour)
{
    QImage tex(1, 1, QImage::Format_RGB32);
    tex.fill(kRed);
    hk::DefineTexture("t", tex);
    // Texture names compare without case: it was defined as "t" and is found as "T".
    EXPECT_TRUE(hk::TextureDefined("T"));
    hk::OpenSegmentByKey(win);
    // The window is made black so that the white face expected at the end can be told from the
    // background.
    hk::SetColorByValue("windows", kBlack);
    hk::CloseSegment();
    hk::OpenSegmentByKey(scene);
    hk::SetColor("faces=t");
    hk::SetVisibility("edges=off");
    hk::Pt quad[4] = {{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}};
    int f[] = {4, 0, 1, 2, 3};
    const hk::Key shell = hk::InsertShell(4, quad, 5, f);
    float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    hk::SetVertexParameters(shell, 0, 4, 2, uv);
    hk::CloseSegment();
    EXPECT_EQ(At(hk::RenderImage(win), 100, 100), kRed);
    // The scene itself is untouched, so the next render has to notice the missing texture by
    // itself and not show the old red picture again.
    hk::UnDefineTexture("t");
    EXPECT_FALSE(hk::TextureDefined("t"));
    const QImage img = hk::RenderImage(win);
    EXPECT_EQ(At(img, 100, 100), kWhite); // the face is still drawn, in the texture's base colour
    EXPECT_EQ(At(img, 10, 10), kBlack);
}

} // namespace

namespace {

TEST_F(KitView, WidgetMayGoBeforeItsWindowAndTheWindowBeforeItsWidget)
{
    {
        // On the heap so that the widget can be destroyed while it is still attached and the
        // window lives on.
        auto* w = new QWidget;
        w->resize(50, 50);
        hk::AttachWidget(win, w);
        delete w;
    }
    hk::DetachWidget(win); // nothing left to detach: no harm
    // Goes over the windows once more after the widget has gone; it must not reach for the deleted
    // one.
    hk::UpdateDisplay();
    QWidget keeper;
    keeper.resize(60, 40);
    const hk::Key other = hk::CreateWindow("other", QSize(10, 10));
    hk::AttachWidget(other, &keeper);
    keeper.show();
    hk::DeleteByKey(other); // the widget stays, without its painter
    // repaint() draws at once, so the widget is painted here with its window already deleted.
    keeper.repaint();
    EXPECT_FALSE(hk::IsValidKey(other));
}

} // namespace

namespace {

// A large included segment keeps a picture of its own: a change elsewhere
// does not draw it again, a change to anything it shows does.
class KitLayers : public KitView
{
protected:
    // Three library segments act together: "big" takes its symbol from the style and includes
    // "inner", and the scene includes "big". A change to any of them alters what the layer shows,
    // which the tests below use one after another.
    void SetUp() override
    {
        KitView::SetUp();
        hk::OpenSegment("?style library/big");
        hk::SetMarkerSymbol("[*]");
        hk::CloseSegment();
        hk::OpenSegment("?include library/inner");
        hk::SetColorByValue("markers", kBlue);
        hk::InsertMarker(50, 50, 0); // pixel (150, 50)
        hk::CloseSegment();
        big = hk::OpenSegment("?include library/big");
        hk::StyleSegment("?style library/big");
        hk::SetColorByValue("markers", kRed);
        // i % 50 gives the column and i / 50 the row, so 6000 markers fill 50 columns and 120
        // rows. At 0.2 and 0.08 units apart they stay within a block of 10 by 10 pixels.
        for (int i = 0; i < 6000; ++i)
            hk::InsertMarker(-90 + (i % 50) * 0.2f, -90 + (i / 50) * 0.08f, 0); // pixels 10..20 x 180..190
        hk::IncludeSegment("?include library/inner");
        hk::CloseSegment();
        hk::OpenSegmentByKey(scene);
        hk::IncludeSegment("?include library/big");
        light = hk::OpenSegment("light");
        hk::SetMarkerSymbol("[*]");
        hk::SetColorByValue("markers", kGreen);
        hk::CloseSegment();
        hk::CloseSegment();
        hk::RenderImage(win); // measures the include
        hk::UpdateOptionByKey(win, "redraw everything");
        hk::RenderImage(win); // draws its layer
    }
    QImage Frame()
    {
        // Asks for a full redraw, since otherwise an unchanged window would return its stored
        // picture and tell nothing about the layers.
        hk::UpdateOptionByKey(win, "redraw everything");
        return hk::RenderImage(win);
    }
    hk::Key big{}, light{};
};

TEST_F(KitLayers, ChangesElsewhereReuseTheLayer)
{
    // Taken after SetUp has already drawn the layer, so any increase comes from the test itself.
    const quint64 layers = hk::LayerRenderCount();
    for (int i = 0; i < 3; ++i) {
        hk::OpenSegmentByKey(light);
        hk::InsertMarker(float(i * 20), 0, 0);
        hk::CloseSegment();
        // Each frame is checked for the layer's own pixels too, so that leaving the layer out
        // couldn't pass for reusing it.
        const QImage img = Frame();
        EXPECT_EQ(At(img, 15, 185), kRed);
        EXPECT_EQ(At(img, 150, 50), kBlue);
        EXPECT_EQ(At(img, 100 + i * 20, 100), kGreen);
    }
    EXPECT_EQ(hk::LayerRenderCount(), layers);
    // Without stored pictures the next frame has to draw the layer again, exactly once. This shows
    // that the counter does move when there is work to do.
    hk::DropRenderCaches();
    Frame();
    EXPECT_EQ(hk::LayerRenderCount(), layers + 1);
}

TEST_F(KitLayers, ChangesToWhatTheLayerShowsDrawItAgain)
{
    struct Case
    {
        const char* name;
        // The changes are not undone between the cases, and later ones build on earlier ones: the
        // magenta expected for the style was set by the first case, and the deleted segment is
        // looked for where the moved camera had put it. Keep the order.
        std::function<void()> change;
        int x, y;
        QColor expect;
    } cases[] = {
        {"own colour", [] {
             hk::OpenSegment("?include library/big");
             hk::SetColorByValue("markers", kMagenta);
             hk::CloseSegment();
         }, 15, 185, kMagenta},
        {"nested include", [] {
             hk::OpenSegment("?include library/inner");
             hk::InsertMarker(-50, 50, 0);
             hk::CloseSegment();
         }, 50, 50, kBlue},
        {"style", [] {
             hk::OpenSegment("?style library/big");
             hk::SetMarkerSymbol("x");
             hk::SetMarkerSize(4); // 32 px crosses reach well outside the block
             hk::CloseSegment();
         }, 2, 182, kMagenta}, // on a diagonal of the cross at pixel (10, 190)
        {"includer attributes", [this] {
             hk::OpenSegmentByKey(scene);
             hk::SetColorByValue("markers", kGreen);
             // The lock makes the includer's green win over the colour that "big" sets for itself,
             // so the layer has to depend on attributes from outside as well.
             hk::SetRenderingOptions("attribute lock=color");
             hk::CloseSegment();
         }, 15, 185, kGreen},
        {"camera", [this] {
             hk::OpenSegmentByKey(scene);
             // Takes back the lock and the green of the case before, so that the marker of "inner"
             // shows its own blue again.
             hk::UnSetRenderingOptions();
             hk::UnSetColor();
             hk::SetCameraByVolume("orthographic", -50, 150, -100, 100); // everything 50 px left
             hk::CloseSegment();
         }, 100, 50, kBlue},
        {"deleted segment", [] { hk::DeleteSegment("?include library/inner"); }, 100, 50, kWhite},
    };
    for (const Case& c : cases) {
        const quint64 before = hk::LayerRenderCount();
        c.change();
        const QImage img = Frame();
        // Exactly one more: the change must be noticed, but the layer must not be drawn twice in a
        // frame.
        EXPECT_EQ(hk::LayerRenderCount(), before + 1) << c.name;
        EXPECT_EQ(At(img, c.x, c.y), c.expect) << c.name;
    }
}

TEST_F(KitLayers, PickingStillSeesEveryItem)
{
    auto hits = hk::ComputeSelectionAt(win, 150, 50);
    ASSERT_FALSE(hits.empty());
    // The hit is the marker itself, not the include or the layer as a whole, so picking works on
    // the items and not on the stored picture.
    EXPECT_EQ(hk::ShowKeyType(hits[0].key), "marker");
    EXPECT_EQ(hits[0].owner, hk::KeyOfSegment("?include library/inner"));
}

} // namespace

namespace {

TEST_F(KitView, QuadrilateralGridDrawsItsCellsAndKeepsItsCounts)
{
    hk::OpenSegmentByKey(scene);
    hk::OpenSegment("grid");
    hk::SetColorByValue("edges", kRed);
    hk::SetColorByValue("faces", kGreen);
    hk::SetVisibility("faces=on,edges=on");
    // 4 x 2 cells of 20 from (-80, -40): x -80..0, y -40..0 (pixels 20..100, 100..140)
    const hk::Key grid = hk::InsertGrid("quadrilateral", {-80, -40, 0}, {-60, -40, 0}, {-80, -20, 0}, 4, 2);
    hk::CloseSegment();
    hk::CloseSegment();
    ASSERT_TRUE(hk::IsValidKey(grid));
    hk::GeometryInfo gi;
    ASSERT_TRUE(hk::ShowGeometry(grid, &gi));
    EXPECT_EQ(gi.type, "grid");
    EXPECT_EQ(gi.rows, 4);
    EXPECT_EQ(gi.columns, 2);
    // 4 x 2 cells have (4 + 1) * (2 + 1) = 15 corners. The last one is the far corner: -80 + 4 *
    // 20 = 0 and -40 + 2 * 20 = 0.
    ASSERT_EQ(gi.points.size(), 15u);
    EXPECT_FLOAT_EQ(gi.points.back().x, 0);
    EXPECT_FLOAT_EQ(gi.points.back().y, 0);
    hk::DPt mn, mx;
    ASSERT_TRUE(hk::ComputeBoundingBox(grid, &mn, &mx));
    EXPECT_DOUBLE_EQ(mn.x, -80);
    EXPECT_DOUBLE_EQ(mx.y, 0);
    QImage img = hk::RenderImage(win);
    EXPECT_EQ(At(img, 30, 110), kGreen) << "inside a cell";
    // Column 40 is world x = -60, the border between the first and the second cell.
    EXPECT_EQ(At(img, 40, 110), kRed) << "on the line between two cells";
    EXPECT_EQ(At(img, 120, 110), kWhite) << "past the grid";

    // Counts that give no grid or too large a one are refused.
    struct Bad
    {
        const char* type;
        int c1, c2;
    };
    // A zero and a negative count, then 1001 * 1000 = 1,001,000 cells, and last a kind of grid
    // that is refused whatever its counts.
    const Bad bad[] = {{"quadrilateral", 0, 3}, {"quadrilateral", 3, -1}, {"quadrilateral", 1001, 1000},
                       {"radial", 2, 2}};
    // Inserting needs an open segment. With the scene open, the refusal can be due to nothing but
    // the arguments.
    hk::OpenSegmentByKey(scene);
    for (const Bad& b : bad)
        EXPECT_FALSE(hk::IsValidKey(hk::InsertGrid(b.type, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, b.c1, b.c2)))
            << b.type << " " << b.c1 << "x" << b.c2;
    hk::CloseSegment();

    qvtest::TempFolder tmp;
    const QString file = tmp.file("grid.hmf");
    ASSERT_EQ(hk::WriteMetafile(hk::ShowSegment(scene) + "/grid", file, "write,overwrite"), 1);
    // Read back into the same database under another path, so the copy can be compared with the
    // original's data still held in gi.
    ASSERT_EQ(hk::ReadMetafile(file, "/copy"), 1);
    const auto copies = hk::FindContents("/copy", "grid");
    ASSERT_EQ(copies.size(), 1u);
    hk::GeometryInfo back;
    ASSERT_TRUE(hk::ShowGeometry(copies[0].key, &back));
    EXPECT_EQ(back.rows, 4);
    EXPECT_EQ(back.columns, 2);
    // The loop indexes both vectors with one counter, so their lengths have to agree before it
    // starts.
    ASSERT_EQ(back.points.size(), gi.points.size());
    for (size_t i = 0; i < back.points.size(); ++i)
        EXPECT_FLOAT_EQ(back.points[i].y, gi.points[i].y);
}

} // namespace
