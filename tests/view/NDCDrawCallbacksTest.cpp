// Arrow heads and sketch markers drawn in device pixels by the map's draw
// callbacks, checked against the head formula and at chosen pixels.

#include "MapViewFixture.h"
#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(ArrowHead, FollowsItsFormulaAtEveryAngle)
{
    // 12 px long, 4 px either side, tip at (100, 50)
    struct Case
    {
        double angle;
        float b1x, b1y, b2x, b2y;
    } cases[] = {
        {0, 88, 54, 88, 46},           // pointing right: barbs to the left
        {M_PI / 2, 104, 62, 96, 62},   // pointing up the screen: barbs below
        {M_PI, 112, 46, 112, 54},      // pointing left
        {-M_PI / 2, 96, 38, 104, 38},  // pointing down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const NDCArrowHead h = NDCView::ComputeArrowHead(c.angle, 100, 50, 0.25f);
        EXPECT_EQ(h.tip.x, 100);
        EXPECT_EQ(h.tip.y, 50);
        EXPECT_EQ(h.tip.z, 0.25f);
        EXPECT_NEAR(h.barb1.x, c.b1x, 1e-4);
        EXPECT_NEAR(h.barb1.y, c.b1y, 1e-4);
        EXPECT_NEAR(h.barb2.x, c.b2x, 1e-4);
        EXPECT_NEAR(h.barb2.y, c.b2y, 1e-4);
        EXPECT_EQ(h.barb1.z, 0);
    }
    // any angle: the base is 8 wide and 12 behind the tip
    const NDCArrowHead h = NDCView::ComputeArrowHead(0.7, 10, 20, 0);
    EXPECT_NEAR(std::hypot(h.barb1.x - h.barb2.x, h.barb1.y - h.barb2.y), 8, 1e-4);
    const double mx = (h.barb1.x + h.barb2.x) / 2 - 10, my = (h.barb1.y + h.barb2.y) / 2 - 20;
    EXPECT_NEAR(std::hypot(mx, my), 12, 1e-4);
}

// A 200 x 200 view in which scene (x, y) is pixel (100 + x, 100 - y).
class Drawn : public MapViewTest
{
protected:
    void SetUp() override
    {
        MapViewTest::SetUp();
        view.SetWindowSize(QSize(200, 200));
        hk::OpenSegmentByKey(view.GetSceneKey());
        hk::SetCameraField(200, 200);
        hk::CloseSegment();
    }
    // A red polyline asking for the named callback.
    void Line(const QString& callback, std::vector<hk::Pt> points)
    {
        hk::OpenSegmentByKey(model.GetModelKey());
        hk::OpenSegment(QString());
        hk::SetColorByIndex("lines", 1);
        hk::SetCallback("draw dc polyline = " + callback);
        hk::InsertPolyline(int(points.size()), points.data());
        hk::CloseSegment();
        hk::CloseSegment();
    }
    bool Red(const QImage& img, int x, int y) const { return QColor(img.pixel(x, y)) == QColor(255, 0, 0); }
};

TEST_F(Drawn, ArrowHeadsSitWhereTheirRuleSays)
{
    struct Case
    {
        const char* callback;
        std::vector<hk::Pt> points;
        bool headRight, headLeft; // at pixel x 150 / x 50 on the row y 100
    } cases[] = {
        {"arrow_line", {{-50, 0, 0}, {50, 0, 0}}, true, false},
        {"arrow_line", {{50, 0, 0}, {-50, 0, 0}}, false, true},
        {"arrow_ccw", {{-50, 0, 0}, {0, 0, 0}, {50, 0, 0}}, true, false},
        {"arrow_cw", {{-50, 0, 0}, {0, 0, 0}, {50, 0, 0}}, false, true},
        {"arrow_ccw", {{-50, 0, 0}, {50, 0, 0}}, false, false},  // too few points
        {"arrow_line", {{50, 0, 0}, {-100, 0, 0}}, false, false}, // ends on the left edge
        {"arrow_line", {{-50, 0, 0}, {150, 0, 0}}, false, false}, // ends off the window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.callback) + std::to_string(c.points.size()) + std::to_string(c.points.back().x));
        model.Flush();
        Line(QString::fromLatin1(c.callback), c.points);
        const QImage img = view.RenderImage();
        EXPECT_TRUE(Red(img, 100, 100)); // the line itself
        // inside the head, three pixels off the line, nine behind its tip
        EXPECT_EQ(Red(img, 141, 102), c.headRight);
        EXPECT_EQ(Red(img, 141, 98), c.headRight);
        EXPECT_EQ(Red(img, 59, 102), c.headLeft);
        EXPECT_FALSE(Red(img, 100, 103)); // no head along the middle
    }
}

TEST_F(Drawn, OnePointLineIsOnlyItsPoint)
{
    Line("arrow_line", {{0, 0, 0}});
    const QImage img = view.RenderImage();
    EXPECT_TRUE(Red(img, 100, 100));
    for (const QPoint& p : {QPoint(95, 101), QPoint(105, 99), QPoint(92, 100)})
        EXPECT_FALSE(Red(img, p.x(), p.y()));
}

TEST_F(Drawn, SketchMarkersKeepTheirOwnSizes)
{
    const hk::Key sketch = model.ResetSketchSegment("test tool");
    ASSERT_NE(sketch, hk::InvalidKey);
    hk::OpenSegmentByKey(sketch);
    // two segments, one small and one three times the size
    struct M
    {
        float x;
        double size;
        const char* callback;
    } markers[] = {{-40, 1, "sketch_marker"}, {40, 3, "sketch_marker_contrast"}};
    for (const M& m : markers) {
        hk::OpenSegment(QString());
        hk::SetMarkerSymbol("[*]");
        hk::SetMarkerSize(m.size);
        hk::SetColorByIndex("markers", 1);
        hk::SetCallback(QStringLiteral("draw dc marker = ") + m.callback);
        hk::InsertMarker(m.x, 0, 0);
        hk::CloseSegment();
    }
    hk::CloseSegment();
    const QImage img = view.RenderImage();
    // 8 px and 24 px squares round pixels 60 and 140
    struct Px
    {
        int x;
        bool red;
    } row[] = {{60, true}, {63, true}, {66, false}, {140, true}, {150, true}, {155, false}, {125, false}};
    for (const Px& p : row)
        EXPECT_EQ(Red(img, p.x, 100), p.red) << p.x;
}

} // namespace
