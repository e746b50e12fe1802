// A dialog's embedded graphics view: its own driver window drawn into the
// control's widget, the camera fits, the drag that keeps the grabbed point
// under the stylus (checked on the pictures the widget shows), the
// double-click out to the map, and the segment's lifetime.

#include "MapViewFixture.h"

#include "platform/graphics/Kit.h"
#include "platform/mfc/Wnd.h"
#include "view/NDCControl.h"

#include <QImage>
#include <QScreen>
#include <QWidget>

#include <cstdlib>

namespace {

// Twice as wide as high, like the boxes fitted below, so a fit has no spare room on either axis
// and its edges can be foretold.
constexpr int kW = 240, kH = 120;

// Adds an embedded control with a small drawing to the map view of the base. The control is
// created, its widget sized and only then attached, which gives it the segment the drawing goes
// into.
class EmbeddedView : public MapViewTest
{
protected:
    void SetUp() override
    {
        MapViewTest::SetUp();
        ASSERT_TRUE(control.Create(nullptr, CRect(0, 0, kW, kH), 2611));
        control.GetWidget()->resize(kW, kH);
        control.AttachView();
        ASSERT_TRUE(hk::IsValidKey(control.GetSegmentKey()));
        // A cross of lines and a marker under the control's segment.
        hk::OpenSegmentByKey(control.GetSegmentKey());
        hk::OpenSegment("drawing");
        hk::InsertLine(0, 0, 0, 100, 50, 0);
        hk::InsertLine(0, 50, 0, 100, 0, 0);
        hk::InsertLine(50, -20, 0, 50, 70, 0);
        hk::CloseSegment();
        hk::CloseSegment();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the control goes while the base still has its main view and
        // services in place.
        control.DestroyWindow();
        MapViewTest::TearDown();
    }
    // World position of a pixel in the control. Pixel rows count downwards from the top left
    // corner, while world y grows upwards.
    hk::DPt World(double px, double py) const
    {
        hk::DPt out;
        EXPECT_TRUE(hk::ComputeCoordinates(control.GetSegmentKey(), "local pixels", {px, py, 0}, "world", &out));
        return out;
    }
    // The kit's own rendering of the control's window, brought to a fixed pixel format so that two
    // pictures can be compared whole.
    QImage Picture() const
    {
        hk::Key window = hk::WindowOf(control.GetSegmentKey());
        return hk::RenderImage(window).convertToFormat(QImage::Format_RGB32);
    }
    CNDCControl control;
};

} // namespace

TEST_F(EmbeddedView, OwnsADriverWindowPaintedIntoItsWidget)
{
    const hk::Key key = control.GetSegmentKey();
    EXPECT_EQ(hk::WindowOf(key), key) << "the segment is a window of the kit";
    EXPECT_TRUE(hk::ShowSegment(key).startsWith("/driver/msw/window0+"));
    EXPECT_EQ(hk::ShowWindowSize(key), QSize(kW, kH));
    EXPECT_TRUE(control.IsCreated());
    control.FitCameraToBox(0, 100, 0, 50, 0.1, 0);
    control.ShowWindow(SW_SHOW);
    control.Redraw();
    // The widget shows what the kit draws: the picture differs from a blank one.
    const QImage shown = control.GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, Picture());
    // A picture of the corner's colour only; if nothing had been drawn, the two would be equal.
    QImage blank(shown.size(), QImage::Format_RGB32);
    blank.fill(shown.pixel(0, 0));
    EXPECT_NE(shown, blank);
}

TEST_F(EmbeddedView, FitsTheBoxWithItsMargin)
{
    struct Case
    {
        double xmin, xmax, ymin, ymax, margin;
        int stretched;
        double left, right, bottom, top;
        hk::Projection projection;
    };
    // The margin is a share of the box's extent and is added on every side: 0.1 of 100 by 50 turns
    // 0..100 into -10..110 and 0..50 into -5..55.
    const Case cases[] = {
        {0, 100, 0, 50, 0.1, 0, -10, 110, -5, 55, hk::Projection::Orthographic},
        {0, 100, 0, 50, 0.0, 1, 0, 100, 0, 50, hk::Projection::Stretched},
        {-200, -100, 10, 60, 0.5, 0, -250, -50, -15, 85, hk::Projection::Orthographic},
    };
    for (const Case& c : cases) {
        control.FitCameraToBox(c.xmin, c.xmax, c.ymin, c.ymax, c.margin, c.stretched);
        const hk::Camera cam = hk::ShowNetCamera(control.GetSegmentKey());
        EXPECT_EQ(cam.projection, c.projection);
        EXPECT_NEAR(cam.target.x, (c.xmin + c.xmax) / 2, 1e-9);
        EXPECT_NEAR(cam.target.y, (c.ymin + c.ymax) / 2, 1e-9);
        // The window's edges in world units.
        const hk::DPt tl = World(0, 0), br = World(kW, kH);
        EXPECT_NEAR(tl.x, c.left, 1e-3);
        EXPECT_NEAR(br.x, c.right, 1e-3);
        EXPECT_NEAR(br.y, c.bottom, 1e-3);
        EXPECT_NEAR(tl.y, c.top, 1e-3);
    }
    // The driver's physical size is the screen's pixels over 41 (in cm),
    // which the selection proximity is measured in.
    const QScreen* screen = control.GetWidget()->screen();
    ASSERT_NE(screen, nullptr);
    const double cmWide = screen->size().width() / 41.0;
    // On a screen 1640 pixels wide this gives 1640 / 41 = 40 cm and a proximity of 0.3 * 240 / 40
    // = 1.8 pixels.
    EXPECT_NEAR(hk::SelectionProximityPixels(control.GetSegmentKey()), 0.3 * kW / cmWide, 1e-3);
}

TEST_F(EmbeddedView, DragMovesThePictureWithTheStylus)
{
    // Shows 120 world units over 240 pixels, half a unit per pixel. The press at (100, 60)
    // therefore grabs about (40, 25), and the drag of 20 pixels is worth 10 units.
    control.FitCameraToBox(0, 100, 0, 50, 0.1, 0);
    const QImage before = Picture();
    const CPoint press(100, 60);
    const hk::DPt grabbed = World(press.x, press.y);
    control.OnLButtonDown(MK_LBUTTON, press);
    EXPECT_TRUE(control.IsDragging());
    // The drag comes in four steps, so an error made in each move would add up and show at the
    // end.
    for (int dx = 5; dx <= 20; dx += 5)
        control.OnMouseMove(MK_LBUTTON, CPoint(press.x + dx, press.y));
    control.OnLButtonUp(0, CPoint(press.x + 20, press.y));
    EXPECT_FALSE(control.IsDragging());
    const hk::DPt under = World(press.x + 20, press.y);
    EXPECT_NEAR(under.x, grabbed.x, 1e-3) << "the grabbed point stays under the stylus";
    EXPECT_NEAR(under.y, grabbed.y, 1e-3);
    // The whole picture moved 20 pixels to the right.
    const QImage after = Picture();
    int differing = 0, dark = 0;
    // (the window's edge rows clip the lines a little differently)
    for (int y = 2; y < kH - 2; ++y)
        for (int x = 2; x + 20 < kW - 2; ++x) {
            if (qGray(before.pixel(x, y)) < 128)
                ++dark;
            if (std::abs(qGray(before.pixel(x, y)) - qGray(after.pixel(x + 20, y))) > 64)
                ++differing;
        }
    EXPECT_GT(dark, 100) << "the drawing is there to compare";
    // Only the line ends may round to a neighbouring pixel: two per end.
    EXPECT_LE(differing, 8);
    EXPECT_NE(before, after);
}

TEST_F(EmbeddedView, MoveWithoutPressAndPressWithoutSegmentChangeNothing)
{
    control.FitCameraToBox(0, 100, 0, 50, 0.1, 0);
    const hk::Camera cam = hk::ShowNetCamera(control.GetSegmentKey());
    // The button flag alone starts no drag; without a press before it the move must leave the
    // camera as it was.
    control.OnMouseMove(MK_LBUTTON, CPoint(10, 10));
    const hk::Camera same = hk::ShowNetCamera(control.GetSegmentKey());
    EXPECT_EQ(same.target.x, cam.target.x);
    EXPECT_EQ(same.position.x, cam.position.x);

    // This control is created but never attached, so it has no segment. Its calls must neither
    // fail nor reach the segments of the other control and the map.
    CNDCControl unattached;
    ASSERT_TRUE(unattached.Create(nullptr, CRect(0, 0, 50, 50), 1));
    unattached.OnLButtonDown(MK_LBUTTON, CPoint(5, 5));
    EXPECT_FALSE(unattached.IsDragging());
    unattached.FitCameraToBox(0, 1, 0, 1, 0, 0);
    unattached.CenterOn(3, 4);
    unattached.DestroyWindow();
    EXPECT_TRUE(hk::IsValidKey(control.GetSegmentKey())) << "another control's segment is left alone";
    EXPECT_TRUE(hk::IsValidKey(view.GetSceneKey()));
}

TEST_F(EmbeddedView, CentresTheCameraAboveThePoint)
{
    control.CenterOn(12.5, -3);
    const hk::Camera cam = hk::ShowNetCamera(control.GetSegmentKey());
    EXPECT_DOUBLE_EQ(cam.target.x, 12.5);
    EXPECT_DOUBLE_EQ(cam.target.y, -3);
    EXPECT_DOUBLE_EQ(cam.position.z, -5.0);
}

TEST_F(EmbeddedView, DoubleClickInsideStepsOutToTheMap)
{
    std::vector<CWnd*> asked;
    // The hook notes each request in a local list; TearDown puts the default services back
    // afterwards.
    viewServices().showMapViewBar = [&asked](CWnd* dialog) { asked.push_back(dialog); };
    struct Case
    {
        CPoint at;
        bool inside;
    };
    // The last column and row, 239 and 119, are inside and 240 is outside. Column 0 counts as
    // outside too.
    const Case cases[] = {{{10, 10}, true}, {{kW - 1, kH - 1}, true}, {{0, 10}, false}, {{kW, 10}, false},
                          {{10, kH + 5}, false}, {{-3, -3}, false}};
    for (const Case& c : cases) {
        asked.clear();
        control.OnLButtonDblClk(MK_LBUTTON, c.at);
        EXPECT_EQ(asked.size(), c.inside ? 1u : 0u) << c.at.x << "," << c.at.y;
    }
}

TEST_F(EmbeddedView, DestroyDeletesTheSegment)
{
    // Kept in a variable because the control gives out an invalid key once it is destroyed.
    const hk::Key key = control.GetSegmentKey();
    control.DestroyWindow();
    EXPECT_FALSE(hk::IsValidKey(key));
    EXPECT_FALSE(hk::IsValidKey(control.GetSegmentKey()));
    // Late calls on a destroyed control must pass without harm.
    control.Redraw();
    control.OnLButtonDblClk(MK_LBUTTON, CPoint(10, 10));
    {
        CNDCControl scoped;
        ASSERT_TRUE(scoped.Create(nullptr, CRect(0, 0, 20, 20), 3));
        scoped.AttachView();
        const hk::Key k = scoped.GetSegmentKey();
        ASSERT_TRUE(hk::IsValidKey(k));
        scoped.DestroyWindow();
        EXPECT_FALSE(hk::IsValidKey(k));
    }
}
