// A pan reuses the picture of a large include: what it shows must be what a
// drawing from scratch shows.

#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Lines cut by an edge of the picture are stepped from where they enter it,
// so two right pictures may differ by a pixel along them: every pixel of
// each must have its colour within one pixel in the other.
bool AlikeWithinAPixel(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    auto covered = [](const QImage& x, const QImage& y) {
        for (int j = 0; j < x.height(); ++j)
            for (int i = 0; i < x.width(); ++i) {
                bool found = false;
                for (int dj = -1; dj <= 1 && !found; ++dj)
                    for (int di = -1; di <= 1 && !found; ++di) {
                        const int u = i + di, v = j + dj;
                        found = u >= 0 && v >= 0 && u < y.width() && v < y.height() && y.pixel(u, v) == x.pixel(i, j);
                    }
                if (!found)
                    return false;
            }
        return true;
    };
    return covered(a, b) && covered(b, a);
}

// How far the strip drawn after a pan reaches into the moved picture.
constexpr int kOverlap = 3;

class KitPan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = hk::CreateWindow("pan test", QSize(200, 160));
        hk::OpenSegmentByKey(window);
        hk::SetColorByValue("windows", Qt::black);
        scene = hk::OpenSegment("scene");
        hk::SetCameraPosition(0, 0, 100);
        hk::SetCameraTarget(0, 0, 0);
        hk::SetCameraField(200, 160); // a scene unit is a pixel
        hk::IncludeSegment("?include library/big");
        hk::CloseSegment();
        hk::CloseSegment();
        // enough items to be kept as a picture of its own; markers, labels
        // and lines crossing every strip edge, on whole pixels
        hk::OpenSegment("?include library/big");
        hk::SetColorByValue("markers", Qt::yellow);
        hk::SetColorByValue("lines", Qt::cyan);
        hk::SetColorByValue("text", Qt::white);
        hk::SetMarkerSymbol("x");
        hk::SetTextFont("name=sans, size=9px");
        std::mt19937 rng(3);
        std::uniform_int_distribution<int> c(-800, 800); // about 80 in view, few overlapping
        for (int i = 0; i < 6000; ++i) {
            const float x = float(c(rng)) + OffGrid(), y = float(c(rng)) + OffGrid() / 2;
            if (i % 3 == 0)
                hk::InsertLine(x, y, 0, x + 37, y - 23, 0);
            else if (i % 3 == 1)
                hk::InsertMarker(x, y, 0);
            else if (i % 50 == 2)
                hk::InsertText(x, y, 0, QStringLiteral("P%1").arg(i));
            else
                hk::InsertMarker(x, y + 1, 0);
        }
        hk::CloseSegment();
        hk::RenderImage(window);
        hk::UpdateOptionByKey(window, "redraw everything");
        hk::RenderImage(window); // the include is now a picture of its own
    }
    // How far the items lie from whole pixels; on them (0), a rounding in the
    // last place of a projection may move a stroke by a pixel either way.
    virtual float OffGrid() const { return 0; }
    void TearDown() override
    {
        hk::DeleteByKey(window);
        hk::DeleteSegment("?include library/big");
    }
    void Move(double dx, double dy)
    {
        hk::OpenSegmentByKey(scene);
        hk::Camera c;
        hk::ShowCamera(&c);
        hk::SetCameraTarget(c.target.x + dx, c.target.y + dy, c.target.z);
        hk::SetCameraPosition(c.position.x + dx, c.position.y + dy, c.position.z);
        hk::CloseSegment();
    }
    QImage Fresh()
    {
        hk::DropRenderCaches();
        return hk::RenderImage(window).copy();
    }
    hk::Key window = hk::InvalidKey, scene = hk::InvalidKey;
    HDB db;
};

class KitPanOffGrid : public KitPan
{
protected:
    float OffGrid() const override { return 0.37f; }
};

TEST_F(KitPan, WholePixelPansMoveThePictureAndDrawTheUncoveredStrips)
{
    const struct
    {
        int dx, dy;
    } moves[] = {{20, 0}, {0, -16}, {-35, 12}, {7, 40}, {-90, -70}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.dx * 1000 + m.dy);
        const QImage before = hk::RenderImage(window).copy();
        Move(m.dx, m.dy);
        const quint64 layers = hk::LayerRenderCount();
        const QImage panned = hk::RenderImage(window).copy();
        EXPECT_EQ(hk::LayerRenderCount(), layers); // moved, not drawn again
        const QImage fresh = Fresh();
        // what stays in view is the old picture moved, but for a few pixels
        // beside the uncovered strips; what comes into view is drawn as a
        // fresh picture draws it
        const QRect kept = QRect(0, 0, 200, 160).intersected(QRect(-m.dx, m.dy, 200, 160));
        const QRect moved = kept.adjusted(m.dx < 0 ? kOverlap : 0, m.dy > 0 ? kOverlap : 0, m.dx > 0 ? -kOverlap : 0,
                                          m.dy < 0 ? -kOverlap : 0);
        EXPECT_TRUE(panned.copy(moved) == before.copy(moved.translated(m.dx, -m.dy)));
        QImage fromNew = fresh.copy();
        QImage strips = panned.copy();
        for (int y = kept.top(); y <= kept.bottom(); ++y)
            for (int x = kept.left(); x <= kept.right(); ++x)
                strips.setPixel(x, y, 0xff000000), fromNew.setPixel(x, y, 0xff000000);
        // lines crossing into the strip are cut there: a pixel either way
        EXPECT_TRUE(AlikeWithinAPixel(strips, fromNew));
        hk::RenderImage(window); // the picture again, for the next move
    }
}

// A line running across the edge of an uncovered strip must go on there as
// it would in a fresh picture: stepped from its own ends, not from where it
// enters the strip, or the map shows a one-pixel jog along the strip's edge
// after every pan.
TEST_F(KitPanOffGrid, WholePixelPansLeaveNoSeamAlongTheStripEdges)
{
    const struct
    {
        int dx, dy;
    } moves[] = {{20, 0}, {0, -16}, {-35, 12}, {7, 40}, {-3, 1}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.dx * 1000 + m.dy);
        hk::RenderImage(window);
        Move(m.dx, m.dy);
        const QImage panned = hk::RenderImage(window).copy();
        hk::DropRenderCaches();
        hk::RenderImage(window);
        hk::UpdateOptionByKey(window, "redraw everything");
        const QImage fresh = hk::RenderImage(window).copy(); // a picture of its own again
        // the pixels on both sides of each strip's edge, as a fresh picture
        // of its own shows them
        std::vector<QRect> edges;
        if (m.dx != 0)
            edges.emplace_back((m.dx > 0 ? 200 - m.dx : -m.dx) - 4, 0, 8, 160);
        if (m.dy != 0)
            edges.emplace_back(0, (m.dy > 0 ? m.dy : 160 + m.dy) - 4, 200, 8);
        for (const QRect& edge : edges) {
            SCOPED_TRACE(edge.x() * 1000 + edge.y());
            EXPECT_TRUE(panned.copy(edge) == fresh.copy(edge));
        }
        hk::RenderImage(window);
    }
}

TEST_F(KitPanOffGrid, PartPixelPansDoNotDrift)
{
    const QImage start = hk::RenderImage(window).copy();
    for (int i = 0; i < 10; ++i)
        Move(0.3, -0.2);
    hk::RenderImage(window);
    for (int i = 0; i < 10; ++i)
        Move(-0.3, 0.2);
    EXPECT_TRUE(hk::RenderImage(window) == start);
}

TEST_F(KitPan, ChangedContentsOrLargeMovesAreDrawnAgain)
{
    const quint64 before = hk::LayerRenderCount();
    Move(150, 0); // most of the picture is new
    hk::RenderImage(window);
    EXPECT_EQ(hk::LayerRenderCount(), before + 1);
    hk::OpenSegment("?include library/big");
    hk::InsertMarker(0, 0, 0);
    hk::CloseSegment();
    Move(10, 0);
    hk::RenderImage(window);
    EXPECT_EQ(hk::LayerRenderCount(), before + 2);
}

} // namespace

namespace {

TEST_F(KitPan, AZoomStepShowsThePictureScaledThenTheDetail)
{
    for (double factor : {1.25, 0.75}) {
        SCOPED_TRACE(factor);
        hk::RenderImage(window);
        const quint64 layers = hk::LayerRenderCount();
        hk::OpenSegmentByKey(scene);
        hk::ZoomCamera(factor);
        hk::CloseSegment();
        const QImage scaled = hk::RenderImage(window).copy();
        EXPECT_EQ(hk::LayerRenderCount(), layers) << "the step itself only scales";
        // the same camera again: the step has settled and the detail is drawn
        const QImage settled = hk::RenderImage(window).copy();
        EXPECT_EQ(hk::LayerRenderCount(), layers + 1);
        // a third look changes nothing
        hk::RenderImage(window);
        EXPECT_EQ(hk::LayerRenderCount(), layers + 1);
        EXPECT_TRUE(settled == Fresh());
        // the scaled picture is the settled one within the scaling's blur: most
        // pixels agree within a pixel
        int alike = 0, total = 0;
        for (int y = 20; y < 140; ++y)
            for (int x = 20; x < 180; ++x) {
                ++total;
                bool found = false;
                for (int dy = -1; dy <= 1 && !found; ++dy)
                    for (int dx = -1; dx <= 1 && !found; ++dx)
                        found = settled.pixel(x + dx, y + dy) == scaled.pixel(x, y);
                alike += found;
            }
        EXPECT_GT(alike, total * 9 / 10);
    }
}

} // namespace
