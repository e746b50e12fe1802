// Map overlays: the staking arrow and its two thinning rules, the overlay of
// the instrument type, the north arrow and the scale bar, checked in the
// scene and in the rendered picture.

#include "MapViewFixture.h"
#include "platform/graphics/Kit.h"
#include "tools/QvConst.h"

#include <QDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr double E0 = 512000.0, N0 = 6001000.0, Z0 = 100.0;

// An application whose instrument type a test chooses.
class InstrumentApp : public ShippedTextsApp
{
public:
    int GetInstrumentType() override { return type; }
    int type = 2;
};

class Overlays : public MapViewTest
{
protected:
    void SetUp() override
    {
        MapViewTest::SetUp();
        view.SetWindowSize(QSize(640, 480));
        // the model frame starts at a survey point, as after drawing the job
        double x = E0, y = N0, z = Z0;
        model.ShiftToOrigin(x, y, z);
        viewServices().canSearch = [this] { return canSearch; };
        viewServices().showTrackedPosition = [this](double n, double e, double, double, double) {
            stakeBar.push_back({n, e});
        };
        SetField(50, 30);
    }
    void SetField(float width, float height)
    {
        const float position[3] = {0, 0, 1000}, target[3] = {0, 0, 0}, field[2] = {width, height};
        view.SetCameraState(position, target, field);
    }
    // The position marker of the staking overlay in world units; none when
    // nothing is drawn.
    std::optional<hk::DPt> ArrowMarker() const
    {
        for (const hk::Found& f : hk::FindContents(hk::ShowSegment(view.GetTargetKey()), "marker")) {
            hk::GeometryInfo g;
            if (hk::ShowGeometry(f.key, &g) && !g.points.empty())
                return hk::DPt{g.points[0].x + model.OriginX(), g.points[0].y + model.OriginY(),
                               g.points[0].z + model.OriginZ()};
        }
        return std::nullopt;
    }
    bool ArrowAt(double north, double east) const
    {
        const auto m = ArrowMarker();
        return m && std::fabs(m->y - north) < 1e-3 && std::fabs(m->x - east) < 1e-3;
    }
    InstrumentApp app;
    bool canSearch = true;
    struct Seen
    {
        double north, east;
    };
    std::vector<Seen> stakeBar;
};

TEST_F(Overlays, InitBuildsTheOverlaySegmentsHidden)
{
    const QString scene = hk::ShowSegment(view.GetSceneKey());
    for (const char* path : {"/workarea/orientation", "/workarea/target", "/workarea/target/arrow",
                             "/hud/northarrow/arrow"})
        EXPECT_TRUE(hk::SegmentExists(scene + path)) << path;
    view.SafeUpdate(1); // the scale bar comes with the first full redraw
    EXPECT_TRUE(hk::SegmentExists(scene + "/hud/scalebar"));
    const auto polygons = hk::FindContents(scene + "/workarea/target/arrow", "polygon");
    ASSERT_EQ(polygons.size(), 1u);
    hk::GeometryInfo g;
    ASSERT_TRUE(hk::ShowGeometry(polygons[0].key, &g));
    ASSERT_EQ(g.points.size(), 3u);
    EXPECT_FLOAT_EQ(g.points[2].y, 1.0f); // the tip along +y
    EXPECT_EQ(hk::ShowNetAttributes(view.GetTargetKey()).visible, 0u);
    EXPECT_FALSE(view.IsStakeArrowShown());
    EXPECT_FALSE(ArrowMarker());
}

TEST_F(Overlays, RefreshBeforeAnyPositionDrawsNothing)
{
    view.DrawStakeArrow(1);
    EXPECT_FALSE(view.IsStakeArrowShown());
    EXPECT_FALSE(ArrowMarker());
    EXPECT_EQ(hk::ShowNetAttributes(view.GetTargetKey()).visible, 0u);
}

TEST_F(Overlays, TotalStationPositionsAreThinnedByTheMillimetreStep)
{
    struct Case
    {
        const char* what;
        int type;
        bool search;
        int forced;
        double dn, de, dz;
        bool updates;
    } cases[] = {
        {"0.0009 everywhere", 2, true, 0, 0.0009, 0.0009, 0.0009, false},
        {"0.0011 north", 2, true, 0, 0.0011, 0, 0, true},
        {"0.0011 east", 2, true, 0, 0, 0.0011, 0, true},
        {"0.0011 up", 2, true, 0, 0, 0, 0.0011, true},
        {"-0.0011 east", 2, true, 0, 0, -0.0011, 0, true},
        {"mechanical instrument", 2, false, 0, 0.0009, 0.0009, 0.0009, true},
        {"laser meter without search", 256, false, 0, 0, 0, 0, true},
        {"laser meter with search", 256, true, 0, 0.0009, 0, 0, false},
        {"demo instrument", 3, true, 0, 0, 0, 0, true},
        {"other instrument", 64, false, 0, 0.0009, 0.0009, 0.0009, false},
        {"forced", 2, true, 1, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.type = c.type;
        canSearch = c.search;
        view.ClearStakeArrow();
        // the first position of a run always shows; the speed keeps the
        // arrow's own thinning out of the way
        view.UpdateStakePosition(N0, E0, Z0, 1.0, 45);
        ASSERT_TRUE(ArrowAt(N0, E0));
        stakeBar.clear();
        view.SetStakeRedrawForced(c.forced);
        view.UpdateStakePosition(N0 + c.dn, E0 + c.de, Z0 + c.dz, 1.0, 45);
        EXPECT_EQ(stakeBar.size(), c.updates ? 1u : 0u);
        EXPECT_TRUE(c.updates ? ArrowAt(N0 + c.dn, E0 + c.de) : ArrowAt(N0, E0));
        if (c.updates)
            EXPECT_EQ(view.GetStakeRedrawForced(), 0);
    }
}

TEST_F(Overlays, ThinnedPositionsStillMoveTheComparisonPoint)
{
    app.type = 2;
    view.UpdateStakePosition(N0, E0, Z0, 1.0, 0);
    stakeBar.clear();
    // three steps of 0.0006: each is under the step, though together they are not
    for (int i = 1; i <= 3; ++i)
        view.UpdateStakePosition(N0 + 0.0006 * i, E0, Z0, 1.0, 0);
    EXPECT_TRUE(stakeBar.empty());
    EXPECT_TRUE(ArrowAt(N0, E0));
}

TEST_F(Overlays, GnssPositionsAreThinnedAndNeverReachTheStakeBar)
{
    app.type = 16;
    view.UpdateGnssStakePosition(N0, E0, Z0, 1.0, 10);
    ASSERT_TRUE(ArrowAt(N0, E0));
    view.UpdateGnssStakePosition(N0 + 0.0009, E0 - 0.0009, Z0, 1.0, 10);
    EXPECT_TRUE(ArrowAt(N0, E0));
    view.UpdateGnssStakePosition(N0, E0 + 0.0011 + 0.0009, Z0, 1.0, 10);
    EXPECT_TRUE(ArrowAt(N0, E0 + 0.002));
    EXPECT_TRUE(stakeBar.empty());
}

TEST_F(Overlays, ArrowRedrawsOnlyAfterAHundredthOfTheFieldUnlessMoving)
{
    // a field of 50 x 30: the arrow waits for 0.3 in north or east
    struct Case
    {
        const char* what;
        double lastSpeed, dn, de, speed;
        bool redrawn;
    } cases[] = {
        {"0.29 north", 0, 0.29, 0, 0, false},
        {"0.31 north", 0, 0.31, 0, 0, true},
        {"0.31 east", 0, 0, -0.31, 0, true},
        {"0.29 both ways", 0, 0.29, 0.29, 0.09, false},
        {"moving now", 0, 0.01, 0, 0.1, true},
        {"moving at the last drawing", 0.1, 0.01, 0, 0, true},
        {"walking pace both times", 0.09, 0.01, 0, 0.09, false},
        {"exactly 0.1 is not slow", 0.1, 0, 0, 0.1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.ClearStakeArrow();
        view.DrawStakeArrow(0, N0, E0, Z0, c.lastSpeed, 0);
        ASSERT_TRUE(ArrowAt(N0, E0));
        const hk::Key before = hk::FindContents(hk::ShowSegment(view.GetTargetKey()), "marker").at(0).key;
        view.DrawStakeArrow(0, N0 + c.dn, E0 + c.de, Z0, c.speed, 0);
        const hk::Key after = hk::FindContents(hk::ShowSegment(view.GetTargetKey()), "marker").at(0).key;
        EXPECT_EQ(before != after, c.redrawn);
        EXPECT_EQ(ArrowAt(N0 + c.dn, E0 + c.de), c.redrawn || (c.dn == 0 && c.de == 0));
    }
}

TEST_F(Overlays, BrokenTrackValuesNeitherDrawNorMoveTheLastPosition)
{
    app.type = 2;
    view.UpdateStakePosition(N0, E0, Z0, 1.0, 0);
    ASSERT_TRUE(ArrowAt(N0, E0));
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const double bad[][3] = {{nan, E0 + 5, Z0}, {N0 + 5, inf, Z0}, {N0 + 5, E0, -inf}, {NOVALUE, E0 + 5, Z0},
                             {N0 + 5, NOVALUE, Z0}, {N0 + 5, E0 + 5, NOVALUE}};
    stakeBar.clear();
    for (const auto& b : bad) {
        view.UpdateStakePosition(b[0], b[1], b[2], 1.0, 0);
        view.UpdateGnssStakePosition(b[0], b[1], b[2], 1.0, 0);
        view.DrawStakeArrow(0, b[0], b[1], b[2], 1.0, 0);
    }
    EXPECT_TRUE(stakeBar.empty());
    EXPECT_TRUE(ArrowAt(N0, E0));
    // the last position is still the good one: a millimetre step from it is thinned
    view.UpdateStakePosition(N0 + 0.0009, E0, Z0, 1.0, 0);
    EXPECT_TRUE(stakeBar.empty());
    // broken speed and heading count as none: the outline arrow at the place
    view.UpdateStakePosition(N0 + 1, E0, Z0, std::nan(""), inf);
    EXPECT_TRUE(ArrowAt(N0 + 1, E0));
}

TEST_F(Overlays, StationLineOnlyWithAStationAndNotForGnss)
{
    Pnt station("ST", E0 - 20, N0 + 20, Z0);
    bool haveStation = true;
    viewServices().stationPoint = [&](Pnt* out) {
        *out = station;
        return haveStation;
    };
    struct Case
    {
        int type;
        bool station;
        size_t lines;
    } cases[] = {{2, true, 1}, {2, false, 0}, {3, true, 1}, {4, true, 0}, {16, true, 0}, {32, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        app.type = c.type;
        haveStation = c.station;
        view.ClearStakeArrow();
        view.DrawStakeArrow(0, N0, E0, Z0, 0, 0);
        const auto lines = hk::FindContents(hk::ShowSegment(view.GetTargetKey()), "polyline");
        ASSERT_EQ(lines.size(), c.lines);
        if (c.lines) {
            hk::GeometryInfo g;
            ASSERT_TRUE(hk::ShowGeometry(lines[0].key, &g));
            ASSERT_EQ(g.points.size(), 2u);
            EXPECT_NEAR(g.points[1].x + model.OriginX(), E0 - 20, 1e-3);
            EXPECT_NEAR(g.points[1].y + model.OriginY(), N0 + 20, 1e-3);
            EXPECT_EQ(hk::ShowNetAttributes(view.GetTargetKey()).linePattern, "....");
        }
    }
}

TEST_F(Overlays, InstrumentTypeChoosesTheOrientationOverlay)
{
    struct Case
    {
        int type;
        bool shown;
        bool clearsPrompt;
    } cases[] = {{2, true, false},  {3, true, false},  {256, true, false}, {4, false, true},
                 {16, false, true}, {32, false, true}, {64, false, false}, {1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        app.type = c.type;
        view.SetPromptText("Aim at the prism", 0);
        view.DrawStakeArrow(0, N0, E0, Z0, 0, 0);
        EXPECT_EQ(view.ShowInstrumentOverlay(), 1); // the arrow was shown
        EXPECT_FALSE(view.IsStakeArrowShown());
        EXPECT_EQ(hk::ShowNetAttributes(view.GetOrientationKey()).visible != 0, c.shown);
        EXPECT_EQ(view.GetPromptText().isEmpty(), c.clearsPrompt);
        EXPECT_EQ(view.GetStandingPrompt().isEmpty(), c.clearsPrompt);
        EXPECT_EQ(view.ShowInstrumentOverlay(), 0);
    }
}

TEST_F(Overlays, ResetStakeOverlayEmptiesTheWorkArea)
{
    view.DrawStakeArrow(0, N0, E0, Z0, 1, 0);
    model.DrawWorkAreaMarker(Pnt("M", E0 + 1, N0 + 1, Z0), 3175, 0, 1, nullptr, NOVALUE, NOVALUE, 0);
    model.ResetSketchSegment("tool");
    view.ResetStakeOverlay();
    EXPECT_FALSE(view.IsStakeArrowShown());
    EXPECT_FALSE(ArrowMarker());
    const QString work = hk::ShowSegment(view.GetWorkAreaKey());
    EXPECT_FALSE(hk::SegmentExists(work + "/sketch"));
    EXPECT_TRUE(hk::SegmentExists(work + "/target/arrow"));
    EXPECT_TRUE(hk::SegmentExists(work + "/orientation"));
}

// ---- scale bar

TEST(ScaleBar, RoundLengthAndDecimalsAcrossTheRanges)
{
    struct Case
    {
        double x, length;
        int decimals;
    } cases[] = {
        {0.37, 0.4, 1},   {0.95, 1.0, 0},   {0.1, 0.1, 1},    {0.999, 1.0, 0},  {0.0123, 0.02, 2},
        {0.05, 0.05, 2},  {1.0, 2.0, 0},    {1.9, 2.0, 0},    {2.0, 2.0, 0},    {3.5, 4.0, 0},
        {9.99, 10.0, 0},  {10.0, 10.0, 0},  {35.0, 40.0, 0},  {99.0, 100.0, 0}, {100.0, 100.0, 0},
        {350.0, 350.0, 0}, {351.0, 400.0, 0}, {999.0, 1000.0, 0}, {1234.0, 1500.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const NDCScaleBarLength r = NDCView::ScaleBarLength(c.x);
        EXPECT_NEAR(r.length, c.length, 1e-12);
        EXPECT_EQ(r.decimals, c.decimals);
    }
    for (double bad : {0.0, -3.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(NDCView::ScaleBarLength(bad).length, 0.0) << bad;
}

TEST_F(Overlays, ScaleBarOnlyInPlanViewWithTheSwitchOn)
{
    bool on = true;
    viewServices().showScaleBar = [&] { return on; };
    // 640 pixels show 100 units: 0.35 window units are 17.5 units, a 20 bar
    SetField(100, 75);
    struct Case
    {
        int viewMode;
        bool on;
        bool bar;
    } cases[] = {{2, true, true}, {2, false, false}, {4, true, false}, {1, true, false}, {8, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewMode);
        view.SetViewMode(c.viewMode);
        on = c.on;
        QString label = "old";
        int x = -1;
        view.DrawScaleBar(&label, &x);
        const QString bar = hk::ShowSegment(view.GetHudKey()) + "/scalebar";
        const auto lines = hk::FindContents(bar, "polyline");
        ASSERT_EQ(lines.size(), c.bar ? 1u : 0u);
        EXPECT_EQ(label, c.bar ? QString("20") : QString());
        if (c.bar) {
            hk::GeometryInfo g;
            ASSERT_TRUE(hk::ShowGeometry(lines[0].key, &g));
            EXPECT_FLOAT_EQ(g.points[0].x, 0.95f);
            EXPECT_NEAR(g.points[1].x, 0.95 - 20.0 / 50.0, 1e-6); // 50 units per window unit
            EXPECT_EQ(x, int(std::lround((624 + (0.95 - 0.4 + 1) / 2 * 640) / 2)));
        }
    }
    view.SetViewMode(2);
}

// ---- rendered overlays

int CountColour(const QImage& img, const QRect& r, const QColor& c)
{
    int n = 0;
    const QRect in = r.intersected(img.rect());
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            n += QColor(img.pixel(x, y)) == c;
    return n;
}

const QColor kBlue(0, 0, 255);

TEST_F(Overlays, ScaleBarEndsAtNinetyFivePercentOfTheWindow)
{
    SetField(100, 75);
    view.SetViewMode(2);
    view.SafeUpdate(1);
    const QImage img = view.RenderImage();
    const int y = int((1 + 0.95) / 2 * 480); // 468
    // the bar is 0.4 window units (128 pixels) long and ends at x = 624
    EXPECT_GT(CountColour(img, QRect(500, y - 2, 120, 5), kBlue), 120);
    EXPECT_EQ(CountColour(img, QRect(628, y - 3, 12, 7), kBlue), 0);
    EXPECT_EQ(CountColour(img, QRect(480, y - 3, 12, 7), kBlue), 0);
    EXPECT_EQ(view.GetScaleBarLabel(), "20");
}

TEST_F(Overlays, ArrowKeepsItsPixelSizeAndPointsAlongTheHeading)
{
    app.type = 2;
    for (float width : {40.0f, 400.0f}) {
        SCOPED_TRACE(width);
        SetField(width, width * 0.75f);
        // centred on the staked position, heading east, moving
        const float position[3] = {0, 0, 1000}, target[3] = {0, 0, 0}, field[2] = {width, width * 0.75f};
        view.SetCameraState(position, target, field);
        view.ClearStakeArrow();
        view.DrawStakeArrow(0, N0, E0, Z0, 1.5, 90);
        const QImage img = view.RenderImage();
        // the tip is 15 pixels east of the position (at 320, 240), the base 7.5 west
        EXPECT_GT(CountColour(img, QRect(330, 236, 4, 9), kBlue), 8);
        EXPECT_GT(CountColour(img, QRect(322, 236, 6, 9), kBlue), 30); // filled
        EXPECT_EQ(CountColour(img, QRect(337, 230, 8, 21), kBlue), 0);
        EXPECT_EQ(CountColour(img, QRect(300, 230, 11, 21), kBlue), 0);
        // the same number of pixels at both zooms
        EXPECT_NEAR(CountColour(img, QRect(300, 220, 40, 40), kBlue), 15 * 22.5 / 2, 40);
    }
}

TEST_F(Overlays, SlowArrowIsAnOutlineTurnedTowardTheStation)
{
    app.type = 2;
    const Pnt station("ST", E0 - 100, N0, Z0); // due west
    viewServices().stationPoint = [&](Pnt* out) {
        *out = station;
        return true;
    };
    const float position[3] = {0, 0, 1000}, target[3] = {0, 0, 0}, field[2] = {40, 30};
    view.SetCameraState(position, target, field);
    view.DrawStakeArrow(0, N0, E0, Z0, 0.05, 90);
    const QImage img = view.RenderImage();
    // tip toward the west: blue edges left of the position, none to the east beyond the base
    EXPECT_GT(CountColour(img, QRect(303, 232, 12, 17), kBlue), 3);
    EXPECT_EQ(CountColour(img, QRect(330, 225, 10, 31), kBlue), 0);
    // an outline: the inside between the edges stays unfilled
    EXPECT_LT(CountColour(img, QRect(312, 238, 8, 5), kBlue), 20);
}

TEST_F(Overlays, NorthArrowSitsInsetFromTheTopRightCorner)
{
    model.SetBitmapLoader([](int id) {
        return QImage(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources/images/%1.png").arg(id));
    });
    view.SetViewRotation(30);
    int w = 0, h = 0;
    model.GetCachedImageSize(2868, &w, &h);
    ASSERT_GT(w, 0);
    const QImage img = view.RenderImage();
    // the picture's centre lies w pixels from the right and h from the top
    const QColor red(200, 16, 16);
    EXPECT_GT(CountColour(img, QRect(640 - w - w / 2, h - h / 2, w, h), red), 20);
    EXPECT_EQ(CountColour(img, QRect(0, 0, 640 - 2 * w, 480), red), 0);
    EXPECT_EQ(view.GetRotationLabel(), QStringLiteral(" 30\u00B0"));
    // turned back to north: the picture stays, the label is the north text
    view.SetViewRotation(0);
    EXPECT_EQ(view.GetRotationLabel(), CLoadStr(28265));
    EXPECT_GT(CountColour(view.RenderImage(), QRect(640 - w - w / 2, h - h / 2, w, h), red), 20);
}

// Staking turns the map toward the target or the instrument: the north
// arrow turns with it and keeps pointing north, also against the job's own
// orientation of the coordinates.
TEST_F(Overlays, NorthArrowPointsNorthOnATurnedMap)
{
    model.SetBitmapLoader([](int id) {
        return QImage(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources/images/%1.png").arg(id));
    });
    view.SetViewRotation(0);
    int w = 0, h = 0;
    model.GetCachedImageSize(2868, &w, &h);
    ASSERT_GT(w, 0);
    // Where the letter N (16, 16, 176) lies from the red arrow (200, 16, 16):
    // the way the picture points.
    auto pointing = [&](const QImage& img) {
        double rx = 0, ry = 0, bx = 0, by = 0;
        int reds = 0, blues = 0;
        const QRect around(640 - w - h, 0, 2 * h, 2 * h);
        for (int y = std::max(0, around.top()); y <= around.bottom(); ++y)
            for (int x = around.left(); x <= std::min(639, around.right()); ++x) {
                const QColor c(img.pixel(x, y));
                if (c.red() > 150 && c.green() < 110 && c.blue() < 110) {
                    rx += x, ry += y, ++reds;
                } else if (c.blue() > 140 && c.red() >= 10 && c.red() < 40 && c.green() >= 10 && c.green() < 40) {
                    // the letter's own blue, not the rotation label's
                    bx += x, by += y, ++blues;
                }
            }
        EXPECT_GT(reds, 10);
        EXPECT_GT(blues, 3);
        // Screen degrees clockwise from up.
        const double dx = bx / std::max(1, blues) - rx / std::max(1, reds);
        const double dy = by / std::max(1, blues) - ry / std::max(1, reds);
        return std::fmod(std::atan2(dx, -dy) * 180 / M_PI + 360, 360);
    };
    // The letter stands a little left of the arrow: the upright picture is
    // the reference.
    const double upright = pointing(view.RenderImage());
    struct Case
    {
        double turn, oriented, north; // north on the screen, clockwise from up
    };
    for (const Case& c : {Case{0, 0, 0}, Case{90, 0, 270}, Case{180, 0, 180}, Case{270, 0, 90}, Case{30, 0, 330},
                          Case{120, 30, 270}, Case{30, 30, 0}}) {
        SCOPED_TRACE(QStringLiteral("turn %1, oriented %2").arg(c.turn).arg(c.oriented).toStdString());
        viewServices().coordinatesOriented = [&c] { return c.oriented; };
        view.SetViewRotation(c.turn);
        const double got = pointing(view.RenderImage()) - upright;
        const double off = std::fabs(std::remainder(got - c.north, 360.0));
        EXPECT_LT(off, 8) << "north drawn at " << got << " upright " << upright;
    }
}

// The staking run's long label ("To instrument") is drawn whole inside the
// map rather than cut off at its right edge, where the instrument bar starts.
TEST_F(Overlays, ALongRotationLabelEndsInsideTheWindow)
{
    model.SetBitmapLoader([](int id) {
        return QImage(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources/images/%1.png").arg(id));
    });
    const QString label = QStringLiteral("To instrument");
    view.SetViewRotation(30, &label);
    int w = 0, h = 0;
    model.GetCachedImageSize(2868, &w, &h);
    ASSERT_GT(w, 0);
    ASSERT_EQ(view.GetRotationLabel(), label);
    const QImage img = view.RenderImage();
    const int textWidth = QFontMetrics(view.GetHudFont()).horizontalAdvance(label);
    int left = img.width(), right = -1;
    for (int y = 0; y < 100; ++y)
        for (int x = img.width() / 2; x < img.width() - w - w / 2; ++x) {
            const QColor c(img.pixel(x, y));
            if (c.blue() > 150 && c.red() < 120 && c.green() < 120) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    ASSERT_GE(right, 0) << "no label drawn";
    // The whole text lies left of the north arrow's picture (whose centre is
    // w from the right): neither cut at the window's edge nor under the arrow.
    EXPECT_GE(right - left + 1, textWidth - 4) << "the text is cut: " << left << ".." << right;
}

// On a map turned for staking the turned picture of the north arrow is
// wider than the upright one: the long label still ends left of it.
TEST_F(Overlays, ALongRotationLabelEndsLeftOfTheTurnedArrow)
{
    model.SetBitmapLoader([](int id) {
        return QImage(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources/images/%1.png").arg(id));
    });
    const QString label = QStringLiteral("To instrument");
    for (double turn : {0.0, 45.0, 90.0, 150.0, 250.0}) {
        SCOPED_TRACE(turn);
        view.SetViewRotation(turn, &label);
        const QImage img = view.RenderImage();
        int labelRight = -1, arrowLeft = img.width();
        for (int y = 0; y < 100; ++y)
            for (int x = img.width() / 2; x < img.width(); ++x) {
                const QColor c(img.pixel(x, y));
                if (c.blue() > 150 && c.red() < 10 && c.green() < 10)
                    labelRight = std::max(labelRight, x); // the label's pure blue
                else if ((c.red() > 150 && c.green() < 110) || (c.red() >= 10 && c.red() < 40 && c.blue() > 100))
                    arrowLeft = std::min(arrowLeft, x); // the arrow's red and its letter
            }
        ASSERT_GE(labelRight, 0) << "no label drawn";
        ASSERT_LT(arrowLeft, img.width()) << "no arrow drawn";
        EXPECT_LT(labelRight, arrowLeft) << "the label runs under the arrow";
    }
    view.SetViewRotation(0, nullptr);
}

} // namespace
