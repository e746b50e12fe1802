// A picture of part of a large segment visits only the items near that part:
// it must show exactly what a walk over every item shows, at the edges too.

#include "platform/graphics/HDB.h"
#include "platform/graphics/Kit.h"
#include "platform/graphics/KitViewIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

struct ViewCase
{
    const char* name;
    hk::DPt up;       // of the camera: a turned map
    double tilt = 0;  // the camera's offset in y from straight above
    bool modelled = false; // the points' segment scaled and moved
    bool turnedLabels = false;
    double panX = 0;  // a pan after the zoom has settled
};

// A 200 x 160 window looking at a field of 400 x 320 scene units about the
// origin; zoomed in twice, a scene unit is a pixel and the view -100..100 by
// -80..80. An include with two large segments (labels to the right of their
// points, and to the left) holds points, labels and lines all about the
// view's edges, a line across all of it, and points just outside the view
// whose labels or highlighted markers reach in.
class KitIndex : public ::testing::TestWithParam<ViewCase>
{
protected:
    void SetUp() override
    {
        const ViewCase& c = GetParam();
        window = hk::CreateWindow("index test", QSize(200, 160));
        hk::OpenSegmentByKey(window);
        hk::SetColorByValue("windows", Qt::black);
        scene = hk::OpenSegment("scene");
        hk::SetCameraPosition(0, -c.tilt, 100);
        hk::SetCameraTarget(0, 0, 0);
        hk::SetCameraUpVector(c.up.x, c.up.y, c.up.z);
        hk::SetCameraField(400, 320);
        hk::IncludeSegment("?include library/big");
        hk::CloseSegment();
        hk::CloseSegment();
        hk::OpenSegment("?include library/big");
        right = Fill("right", 11, "<v", c);
        left = Fill("left", 12, ".>", c);
        hk::CloseSegment();
        // the large include becomes a picture of its own
        hk::RenderImage(window);
        hk::UpdateOptionByKey(window, "redraw everything");
        hk::RenderImage(window);
    }
    void TearDown() override
    {
        hk::SetViewIndexing(true);
        hk::DeleteByKey(window);
        hk::DeleteSegment("?include library/big");
    }
    hk::Key Fill(const char* name, unsigned seed, const char* align, const ViewCase& c)
    {
        const hk::Key seg = hk::OpenSegment(name);
        hk::SetColorByValue("markers", Qt::yellow);
        hk::SetColorByValue("lines", Qt::cyan);
        hk::SetColorByValue("text", Qt::white);
        hk::SetMarkerSymbol(seed % 2 ? "x" : "+");
        hk::SetTextFont("name=sans, size=9px");
        hk::SetTextAlignment(align);
        if (c.turnedLabels)
            hk::SetTextPath(0.8f, 0.6f, 0);
        if (c.modelled) {
            hk::ScaleObject(1.25, 0.8, 1);
            hk::TranslateObject(7.5, -3.25, 0);
        }
        std::mt19937 rng(seed);
        // close together, so that the index's cells are a few pixels wide
        std::uniform_real_distribution<float> across(-130, 130), edge(-9, 9), z(-30, 30);
        // about each of the view's four edges, and elsewhere
        auto place = [&](int i, float* x, float* y) {
            const float along = across(rng);
            switch (i % 5) {
            case 0: *x = -100 + edge(rng), *y = along; break;
            case 1: *x = 100 + edge(rng), *y = along; break;
            case 2: *x = along, *y = -80 + edge(rng); break;
            case 3: *x = along, *y = 80 + edge(rng); break;
            default: *x = across(rng), *y = across(rng); break;
            }
        };
        for (int i = 0; i < 3000; ++i) {
            float x, y;
            place(i, &x, &y);
            const float h = z(rng);
            if (i % 3 == 0) {
                hk::InsertLine(x, y, h, x + edge(rng) * 3, y - edge(rng) * 3, h);
            } else {
                hk::InsertMarker(x, y, h);
                hk::InsertText(x, y, h, QStringLiteral("P%1").arg(i));
            }
        }
        hk::InsertLine(-1000, -50, 0, 1000, 60, 0); // across every cell
        // just outside the view: the label reaches in, and the marker once
        // highlighted larger
        const float outside = align[0] == '<' ? -104.5f : 104.5f;
        edgeMarkers.push_back(hk::InsertMarker(outside, 20, 0));
        edgeLabels.push_back(hk::InsertText(outside, 20, 0, QStringLiteral("edge label")));
        edgeMarkers.push_back(hk::InsertMarker(20, outside < 0 ? -115.5f : 115.5f, 0));
        hk::CloseSegment();
        return seg;
    }
    void Zoom(double factor)
    {
        hk::OpenSegmentByKey(scene);
        hk::ZoomCamera(factor);
        hk::CloseSegment();
    }
    void Pan(double dx)
    {
        hk::OpenSegmentByKey(scene);
        hk::Camera c;
        hk::ShowCamera(&c);
        hk::SetCameraTarget(c.target.x + dx, c.target.y, c.target.z);
        hk::SetCameraPosition(c.position.x + dx, c.position.y, c.position.z);
        hk::CloseSegment();
    }
    // The picture as a walk over every item draws it.
    QImage Everything()
    {
        hk::SetViewIndexing(false);
        hk::DropRenderCaches();
        const QImage all = hk::RenderImage(window).copy();
        hk::SetViewIndexing(true);
        return all;
    }
    hk::Key window = hk::InvalidKey, scene = hk::InvalidKey, right = hk::InvalidKey, left = hk::InvalidKey;
    std::vector<hk::Key> edgeMarkers, edgeLabels;
    HDB db;
};

int Lit(const QImage& img, const QRect& area)
{
    int lit = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            lit += img.pixel(x, y) != 0xff000000;
    return lit;
}

TEST_P(KitIndex, ASettledZoomShowsWhatAWalkOverEveryItemShows)
{
    hk::Highlight hl;
    hl.keys = edgeMarkers;
    hl.keys.push_back(edgeLabels.front());
    hl.keys.push_back(hk::FindContents(hk::ShowSegment(right), "polyline").front().key);
    hl.markerFactor = 10;
    hl.lineWeight = 3;
    const double pan = GetParam().panX;
    // the zoom step, settled, and a pan after it: with the index or without
    auto settle = [&](bool indexing) {
        hk::SetViewIndexing(indexing);
        Zoom(2);
        hk::RenderImage(window); // scaled
        QImage settled = hk::RenderImage(window).copy();
        if (pan != 0) {
            Pan(pan);
            settled = hk::RenderImage(window).copy();
            Pan(-pan);
        }
        Zoom(0.5);
        hk::DropRenderCaches();
        hk::RenderImage(window);
        hk::SetViewIndexing(true);
        return settled;
    };
    for (bool highlighted : {false, true}) {
        SCOPED_TRACE(highlighted ? "highlighted" : "plain");
        hk::SetWindowHighlight(window, highlighted ? hl : hk::Highlight());
        const QImage indexed = settle(true);
        const QImage walked = settle(false);
        ASSERT_TRUE(indexed == walked);
        if (pan == 0) {
            // and as a fresh picture of the same view shows it
            Zoom(2);
            EXPECT_TRUE(indexed == Everything());
            Zoom(0.5);
            hk::DropRenderCaches();
            hk::RenderImage(window);
        }
        // not two empty pictures: both edges are busy
        EXPECT_GT(Lit(indexed, QRect(0, 0, 4, 160)), 20);
        EXPECT_GT(Lit(indexed, QRect(196, 0, 4, 160)), 20);
    }
}

const ViewCase kCases[] = {
    {"plan", {0, 1, 0}},
    {"turned", {0.5, std::sqrt(0.75), 0}, 0, false, true},
    {"tilted", {0, 1, 0}, 60},
    {"modelled", {0, 1, 0}, 0, true},
    {"panned", {0, 1, 0}, 0, false, false, 23},
};

INSTANTIATE_TEST_SUITE_P(Views, KitIndex, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ViewCase>& i) { return std::string(i.param.name); });

// Items added while the whole of the segment is in view: the next view of
// part of it shows them too, as does a line grown by ink.
TEST_P(KitIndex, ItemsAddedInAViewOfEverythingShowOnceZoomedIn)
{
    hk::OpenSegmentByKey(right);
    hk::InsertMarker(-103, -30, 0);
    hk::InsertText(-103, -30, 0, QStringLiteral("added later"));
    hk::RestartInk();
    hk::InsertInk(-300, 70, 0);
    hk::InsertInk(-250, 70, 0);
    hk::CloseSegment();
    hk::RenderImage(window);
    hk::OpenSegmentByKey(right);
    hk::InsertInk(300, 70, 0); // now across the view
    hk::CloseSegment();
    hk::RenderImage(window);
    Zoom(2);
    hk::RenderImage(window);
    const QImage settled = hk::RenderImage(window).copy();
    EXPECT_TRUE(settled == Everything());
    if (std::string(GetParam().name) == "plan") {
        int cyan = 0;
        for (int x = 0; x < 200; ++x)
            cyan += settled.pixel(x, 10) == qRgb(0, 255, 255);
        EXPECT_GT(cyan, 40) << "the line grown across the view";
    }
}

// The edge label itself, alone in a view that shows none of its point.
TEST(KitIndexEdges, ALabelWhosePointIsOutsideTheViewStillReachesIn)
{
    HDB db;
    const hk::Key window = hk::CreateWindow("edge", QSize(200, 160));
    hk::OpenSegmentByKey(window);
    hk::SetColorByValue("windows", Qt::black);
    hk::SetCameraPosition(0, 0, 100);
    hk::SetCameraTarget(0, 0, 0);
    hk::SetCameraField(200, 160);
    hk::OpenSegment("points");
    hk::SetColorByValue("text", Qt::white);
    hk::SetTextFont("name=sans, size=9px");
    for (int i = 0; i < 2000; ++i)
        hk::InsertText(float(400 + i % 40), float(i / 40), 0, QStringLiteral("far"));
    hk::InsertText(-104, 0, 0, QStringLiteral("WWWWWW"));
    hk::CloseSegment();
    hk::CloseSegment();
    const QImage picture = hk::RenderImage(window).copy();
    EXPECT_GT(Lit(picture, QRect(0, 60, 10, 30)), 5);
    hk::SetViewIndexing(false);
    hk::DropRenderCaches();
    EXPECT_TRUE(hk::RenderImage(window) == picture);
    hk::SetViewIndexing(true);
}

// A zoomed-in view visits a small part of the include but must still count
// all it holds: a large include stays a picture of its own, shown scaled at
// the next zoom step and drawn once that settles.
TEST_P(KitIndex, AZoomedInIncludeStaysAPictureOfItsOwn)
{
    for (double factor : {3.0, 1.5}) {
        SCOPED_TRACE(factor);
        const quint64 layers = hk::LayerRenderCount();
        Zoom(factor);
        hk::RenderImage(window);
        EXPECT_EQ(hk::LayerRenderCount(), layers) << "the step itself only scales";
        hk::RenderImage(window);
        EXPECT_EQ(hk::LayerRenderCount(), layers + 1);
    }
}

} // namespace
