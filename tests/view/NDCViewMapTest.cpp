// Map view: prompt line, mouse flags, operators, the model colour mode,
// segment helpers, the redraw steps, and a look at the whole map.

#include "MapViewFixture.h"
#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "platform/resources/ResourceModule.h"
#include "tools/base/QVBaseApp.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

#include <QDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

using Map = MapViewTest;

// Each bit is translated by itself and the results are joined: 1 | 8 gives 16 + 2 = 18, and an
// unknown bit such as 32 is dropped. Window bit 1 becomes 16 while window bit 16 becomes 32, so
// the bits must be read from the input and not from a partly built result.
TEST(MapMouse, WindowKeyFlagsBecomeKitFlags)
{
    struct Case
    {
        unsigned window, kit;
    } cases[] = {{0, 0}, {1, 16}, {2, 64}, {16, 32}, {4, 4}, {8, 2}, {1 | 8, 18}, {2 | 4, 68}, {32, 0},
                 {1 | 2 | 4 | 8 | 16, 16 | 64 | 32 | 4 | 2}};
    for (const Case& c : cases)
        EXPECT_EQ(NDCView::MapMouseFlags(c.window), c.kit) << c.window;
}

// Mode 0 sets the shown and the standing prompt; the other modes change just the shown one. An
// empty text in mode 1 goes back to the standing prompt, in mode 2 it blanks the line. The rows
// form a sequence: the last one shows nothing because the row before it cleared the standing
// prompt.
TEST_F(Map, PromptModesAndColours)
{
    unsigned driverFlags = 0;
    viewServices().driverStateFlags = [&] { return driverFlags; };
    struct Case
    {
        const char* text;
        int mode;
        unsigned flags;
        const char* shown;
        const char* standing;
        QColor colour;
    } cases[] = {
        {"Pick a point", 0, 0, "Pick a point", "Pick a point", QColor(0, 0, 255)},
        {"Drag to pan", 1, 0, "Drag to pan", "Pick a point", QColor(0, 0, 255)},
        {"", 1, 0x800, "Pick a point", "Pick a point", QColor(255, 0, 0)}, // back to the standing prompt
        {"", 2, 0x801, "", "Pick a point", QColor(255, 0, 0)},
        {"Next", 5, 0x400, "Next", "Pick a point", QColor(0, 0, 255)},
        {"", 0, 0, "", "", QColor(0, 0, 255)},
        {"", 1, 0, "", "", QColor(0, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + std::to_string(c.mode));
        // The driver state picks the colour: red for 0x800 and 0x801, blue for 0 and 0x400. It is
        // set before the prompt so that the view sees the new state.
        driverFlags = c.flags;
        const int redraws = view.RedrawCount();
        view.SetPromptText(QString::fromLatin1(c.text), c.mode);
        EXPECT_EQ(view.GetPromptText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(view.GetStandingPrompt(), QString::fromLatin1(c.standing));
        EXPECT_EQ(view.GetPromptColour(), c.colour);
        // Even a call that leaves the line empty redraws once, since the old text has to go.
        EXPECT_EQ(view.RedrawCount(), redraws + 1);
    }
}

// Adds one to a counter of the test on destruction, which makes a delete inside the view visible.
struct CountedOperator : HBaseOperator
{
    CountedOperator(HBaseView* v, int* deleted) : HBaseOperator(v), m_deleted(deleted) {}
    ~CountedOperator() override { ++*m_deleted; }
    int* m_deleted;
};

// The view owns the operator it is given: a new one, or null, deletes the one before it.
TEST_F(Map, OneOperatorAliveAtATime)
{
    int deleted = 0;
    auto* first = new CountedOperator(&view, &deleted);
    view.ReplaceOperator(first);
    EXPECT_EQ(view.GetOperator(), first);
    // Deleting without comparing first would leave the view holding a freed operator.
    view.ReplaceOperator(first); // the same again is kept, not deleted
    EXPECT_EQ(deleted, 0);
    auto* second = new CountedOperator(&view, &deleted);
    view.ReplaceOperator(second);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(view.GetOperator(), second);
    view.ReplaceOperator(nullptr);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(view.GetOperator(), nullptr);
}

TEST_F(Map, ModelColourModeLocksOneColour)
{
    struct Case
    {
        int scheme;
        QColor locked;
    } cases[] = {{1, QColor(33, 16, 16)}, {2, QColor(181, 178, 181)}};
    hk::OpenSegmentByKey(model.GetModelKey());
    const hk::Key child = hk::OpenSegment("design");
    // The child gets a colour of its own, so the test can tell a locked colour from the child's:
    // red must give way in mode 0 and come back in mode 1.
    hk::SetColorByIndex("lines", 1);
    hk::CloseSegment();
    hk::CloseSegment();
    for (const Case& c : cases) {
        // Set before the mode, because the colour that mode 0 locks depends on the scheme.
        model.SetMapColourScheme(c.scheme);
        view.SetModelColourMode(0, 1);
        EXPECT_EQ(view.GetModelColourMode(), 0);
        // Read at the child and not at the model, because the lock has to reach down through the
        // segments below.
        const hk::NetAttributes locked = hk::ShowNetAttributes(child);
        EXPECT_TRUE(locked.colourLocked);
        EXPECT_EQ(locked.lineColour, c.locked);
        view.SetModelColourMode(1, 1);
        EXPECT_EQ(view.GetModelColourMode(), 1);
        const hk::NetAttributes own = hk::ShowNetAttributes(child);
        EXPECT_FALSE(own.colourLocked);
        EXPECT_EQ(own.lineColour, QColor(255, 0, 0));
    }
    // mode 0 without apply only records the mode
    view.SetModelColourMode(0, 0);
    EXPECT_EQ(view.GetModelColourMode(), 0);
    // The loop ended in mode 1 with the lock off, and it must still be off although the recorded
    // mode is now 0.
    EXPECT_FALSE(hk::ShowNetAttributes(child).colourLocked);
}

TEST_F(Map, SegmentHelpers)
{
    const hk::Key extra = hk::CreateSegment("?include library/extra");
    // The include has a key of its own, distinct from that of the segment it shows; this is the
    // key to delete.
    const hk::Key include = view.IncludeInWorkArea(extra);
    EXPECT_EQ(hk::ShowIncludeTarget(include), extra);
    EXPECT_EQ(hk::ShowOwnerByKey(include), view.GetWorkAreaKey());
    view.DeleteByKey(include);
    EXPECT_FALSE(hk::IsValidKey(include));

    hk::OpenSegmentByKey(view.GetHudKey());
    hk::InsertText(0, 0, 0, "hud text");
    hk::InsertLine(0, 0, 0, 1, 1, 0);
    hk::CloseSegment();
    const int redraws = view.RedrawCount();
    view.ClearHud();
    EXPECT_TRUE(hk::FindContents(hk::ShowSegment(view.GetHudKey()), "text,geometry").empty());
    EXPECT_EQ(view.RedrawCount(), redraws + 1);

    HSelectionSet* selection = view.GetSelection();
    ASSERT_NE(selection, nullptr);
    selection->Select(include);
    view.ClearSelection();
    EXPECT_EQ(selection->GetSize(), 0);

    EXPECT_EQ(view.CreateChildWindowDriver(nullptr), hk::InvalidKey);
    QWidget a, b;
    const hk::Key first = view.CreateChildWindowDriver(&a);
    const hk::Key second = view.CreateChildWindowDriver(&b);
    const QString p1 = hk::ShowSegment(first), p2 = hk::ShowSegment(second);
    EXPECT_TRUE(p1.startsWith("/driver/msw/window0+")) << p1.toStdString();
    // The prefix "/driver/msw/window0+" is 20 characters long, so the rest is the running number,
    // which goes up by one for each driver.
    EXPECT_EQ(p2.mid(20).toInt(), p1.mid(20).toInt() + 1);
    // Stands near the end so that it covers all the helpers above: none of them may leave a
    // segment open.
    EXPECT_EQ(hk::OpenDepth(), 0);
    EXPECT_TRUE(view.GetHudFont().bold());
}

TEST_F(Map, RedrawStepsSkipTheRestWhileACameraDrags)
{
    // Labels are painted over the picture of a full redraw, not during a drag.
    view.SetWindowSize(QSize(64, 48));
    int labels = 0, stake = 0, lastMode = -1;
    QSize paintedSize;
    viewServices().drawDesignLabels = [&](QPainter&, QSize size, int mode) {
        ++labels;
        lastMode = mode;
        paintedSize = size;
    };
    // The counts separate the steps of a redraw: labels rise when a picture is rendered, the stake
    // bar when the view updates.
    viewServices().refreshStakeBar = [&] {
        ++stake;
        return true;
    };
    view.RenderImage();
    EXPECT_EQ(labels, 0); // nothing before the first full redraw
    view.SafeUpdate(0);
    view.RenderImage();
    EXPECT_EQ(labels, 1);
    EXPECT_EQ(lastMode, 1);
    EXPECT_EQ(paintedSize, QSize(64, 48));
    EXPECT_EQ(stake, 1);
    // The colour mode is handed on to the label painter, so the next picture must report 0 instead
    // of 1.
    view.SetModelColourMode(0, 1);
    view.SafeUpdate(0);
    view.RenderImage();
    EXPECT_EQ(lastMode, 0);

    int deleted = 0;
    auto* pan = new CountedOperator(&view, &deleted);
    view.ReplaceOperator(pan);
    view.SetToolCode(6);
    // From here the view counts as being dragged. An update still redraws the scene, but leaves
    // out the labels and the stake bar, so their counts stay at 2 until the operator stops.
    pan->SetOperatorStarted(true);
    const int redraws = view.RedrawCount();
    view.SafeUpdate(1);
    view.RenderImage();
    EXPECT_EQ(view.RedrawCount(), redraws + 1);
    EXPECT_EQ(labels, 2); // not painted during the drag
    EXPECT_EQ(stake, 2);
    pan->SetOperatorStarted(false);
    view.SafeUpdate(0);
    view.RenderImage();
    EXPECT_EQ(labels, 3);
    view.SetToolCode(0);
}

TEST_F(Map, NestedGuardsRedrawOnceWithTheScaleBar)
{
    const int redraws = view.RedrawCount();
    {
        // The guards must end before the count is read, hence the inner block. They are destroyed
        // in reverse order, so the one redraw comes when the last guard goes. Unguarded, the
        // prompt and the pan would each redraw once.
        NDCRedrawGuard outer;
        NDCRedrawGuard inner;
        view.SetPromptText("inside", 0);
        view.PanSteps(1, 0);
    }
    EXPECT_EQ(view.RedrawCount(), redraws + 1);
    EXPECT_EQ(view.LastRedrawFlags(), 1);
}

// ---- the map as a person sees it

int CountColour(const QImage& img, const QRect& r, const QColor& c)
{
    // QRect's bottom and right belong to the rectangle, hence <=. The colour must match exactly,
    // so smoothed edge pixels do not count and the limits below stay under the full text area. The
    // rectangle has to lie inside the image.
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += QColor(img.pixel(x, y)) == c;
    return n;
}

TEST_F(Map, SurveyMapTurnedWithArrowsMarkersAndPrompt)
{
    ShippedTextsApp app;
    QWidget window;
    window.resize(640, 480);
    view.AttachWidget(&window);
    window.show();

    const double e0 = 512340.0, n0 = 6001230.0;
    model.ResetScene();
    hk::OpenSegmentByKey(model.GetModelKey());
    hk::OpenSegment("points");
    hk::SetMarkerSymbol("x");
    hk::SetColorByIndex("markers", 2);
    hk::SetColorByIndex("text", 7);
    // Six points, 12 apart to the east, with northings that repeat 0, 7, 14, numbered 1001 to
    // 1006.
    for (int i = 0; i < 6; ++i) {
        const double e = e0 + 12.0 * i, n = n0 + 7.0 * (i % 3);
        model.InsertMarkerXYZ(e, n, 100, 1);
        model.InsertText(e, n, 100, QStringLiteral("    %1").arg(1001 + i), 1);
    }
    hk::CloseSegment();
    const hk::Key drawing = hk::OpenSegment("drawing");
    // The segment is created empty and closed at once; the lines and arcs below reach it through
    // its key.
    hk::CloseSegment();
    hk::CloseSegment();
    const Pnt a("", e0, n0 - 20, 100), b("", e0 + 60, n0 - 20, 100), c("", e0 + 60, n0 + 30, 100);
    model.InsertStyledLine(drawing, &a, &b, 3, "----", 1, 1);
    model.InsertStyledLine(drawing, &b, &c, 3, "----", 1, 1);
    const Pnt centre("", e0 + 30, n0 + 40, 100), s1("", e0 + 10, n0 + 40, 100), s2("", e0 + 50, n0 + 40, 100);
    // The ends lie 20 either side of the centre, so this is a half circle of radius 20; the one
    // below has radius 15.
    model.InsertStyledArcByCentre(drawing, &s1, &s2, &centre, 0, 4, "----", 1, 1);
    const Pnt centre2("", e0 + 30, n0 - 40, 100), t1("", e0 + 15, n0 - 40, 100), t2("", e0 + 45, n0 - 40, 100);
    model.InsertStyledArcByCentre(drawing, &t1, &t2, &centre2, 1, 6, "----", 1, 1);
    const hk::Key sketch = model.ResetSketchSegment("shot");
    const Pnt m1("", e0 - 15, n0 + 10, 100), m2("", e0 + 80, n0 + 10, 100);
    model.InsertSketchMarker(sketch, &m1, 1, "[*]", 1.0, 0, 0);
    model.InsertSketchMarker(sketch, &m2, 1, "[*]", 2.5, 0, 0);

    view.FitToScene();
    view.SetViewRotation(45);
    view.SetPromptText("Pick the first point of the line\nthen the second", 0);
    // Brings the picture up to date with the fit, the turn and the prompt before the window is
    // grabbed.
    view.SafeUpdate(1);
    const QImage shot = window.grab().toImage();
    // The grabbed picture is measured in device pixels, so this also confirms a screen scale of 1.
    // The rectangles below depend on it, and pixels outside the image must not be read.
    ASSERT_EQ(shot.size(), QSize(640, 480));
    const QString out = QStringLiteral(QV_BIN_DIR "/../test-output");
    QDir().mkpath(out);
    // The picture is kept for looking at; the results of mkpath and save are not used, so a
    // directory that cannot be written does not fail the test.
    shot.save(out + "/map-view-turned.png");

    EXPECT_EQ(view.GetRotationLabel(), QStringLiteral(" 45\u00B0"));
    // two prompt lines in blue at the top left, the label at the top right
    const QColor blue(0, 0, 255);
    // The height of one line splits the top left corner into two strips, so each half of the
    // prompt is checked by itself and a lost line break would leave the second strip empty.
    const int lineHeight = QFontMetrics(view.GetHudFont()).height();
    EXPECT_GT(CountColour(shot, QRect(0, 0, 300, lineHeight), blue), 20);
    EXPECT_GT(CountColour(shot, QRect(0, lineHeight, 300, lineHeight), blue), 20);
    EXPECT_GT(CountColour(shot, QRect(590, 20, 50, lineHeight), blue), 5);
    // the sketch markers: a red 20 px square and an 8 px one
    EXPECT_GT(CountColour(shot, shot.rect(), QColor(255, 0, 0)), 20 * 20 + 8 * 8 - 10);
}

} // namespace
