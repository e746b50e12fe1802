// The map overlays as a person sees them: a staked point with the arrow
// walking toward it, the outline arrow turned to the station with its dotted
// line, and a turned map with the north arrow, the scale bar and a prompt;
// landscape and portrait. The pictures are kept in test-output.

#include "MapViewFixture.h"
#include "support/NorthArrowPicture.h"
#include "platform/graphics/Kit.h"
#include "tools/HiDpi.h"

#include <QDir>
#include <cmath>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

constexpr double E0 = 512340.0, N0 = 6001230.0, Z0 = 100.0;

class TotalStationApp : public ShippedTextsApp
{
public:
    int GetInstrumentType() override { return 2; }
};

class Screens : public MapViewTest, public ::testing::WithParamInterface<QSize>
{
protected:
    void SetUp() override
    {
        MapViewTest::SetUp();
        const QSize size = GetParam();
        app.GetHiDpi()->InitScaling(size.width(), size.height());
        window.resize(size);
        view.SetWindowSize(size);
        view.AttachWidget(&window);
        window.show();
        model.SetBitmapLoader([](int id) {
            return QImage(QStringLiteral(QV_SOURCE_DIR "/resources/kvresources/images/%1.png").arg(id));
        });
        viewServices().stationPoint = [](Pnt* out) {
            *out = Pnt("ST", E0 - 35, N0 - 25, Z0);
            return true;
        };
        model.ResetScene();
        view.ResetStakeOverlay();
        hk::OpenSegmentByKey(model.GetModelKey());
        hk::OpenSegment("points");
        hk::SetMarkerSymbol("x");
        hk::SetColorByIndex("markers", 2);
        hk::SetColorByIndex("text", 7);
        const double pts[][2] = {{0, 0}, {18, 6}, {30, 22}, {-12, 15}, {8, 30}, {-35, -25}, {25, -12}};
        for (int i = 0; i < 7; ++i) {
            model.InsertMarkerXYZ(E0 + pts[i][0], N0 + pts[i][1], Z0, 1);
            model.InsertText(E0 + pts[i][0], N0 + pts[i][1], Z0, QStringLiteral("    %1").arg(101 + i), 1);
        }
        hk::CloseSegment();
        hk::CloseSegment();
        view.FitToScene();
    }
    void TearDown() override
    {
        hk::DetachWidget(view.GetViewKey());
        MapViewTest::TearDown();
    }
    QImage Shot(const QString& name)
    {
        view.SafeUpdate(1);
        const QImage img = window.grab().toImage();
        const QString out = QStringLiteral(QV_BIN_DIR "/../test-output");
        QDir().mkpath(out);
        const QSize s = GetParam();
        img.save(out + QStringLiteral("/map-%1-%2x%3.png").arg(name).arg(s.width()).arg(s.height()));
        return img;
    }
    // Pixels of the colour inside a square around a world position.
    int Around(const QImage& img, double e, double n, int half, const QColor& c)
    {
        hk::DPt px;
        EXPECT_TRUE(hk::ComputeCoordinates(view.GetSceneKey(), "world",
                                           {model.RelativeX(e), model.RelativeY(n), 0}, "local pixels", &px));
        int count = 0;
        for (int y = int(px.y) - half; y <= int(px.y) + half; ++y)
            for (int x = int(px.x) - half; x <= int(px.x) + half; ++x)
                count += img.rect().contains(x, y) && QColor(img.pixel(x, y)) == c;
        return count;
    }
    TotalStationApp app;
    QWidget window;
};

const QColor kBlue(0, 0, 255);

TEST_P(Screens, ArrowWalksTowardTheStakedPoint)
{
    view.SetPromptText("Stake 103", 0);
    // walking north-east toward point 103 at (30, 22)
    for (int i = 0; i <= 6; ++i)
        view.UpdateStakePosition(N0 - 10 + 4 * i, E0 - 8 + 5 * i, Z0, 1.2, 51.3);
    const QImage img = Shot("arrow-moving");
    EXPECT_GT(Around(img, E0 + 22, N0 + 14, 14, kBlue), 40); // the filled arrow
    EXPECT_EQ(Around(img, E0 - 8, N0 - 10, 14, kBlue), 0);   // nothing left behind
}

TEST_P(Screens, StandingStillTheOutlinePointsToTheStation)
{
    view.SetPromptText("Stake 103", 0);
    view.UpdateStakePosition(N0 + 20, E0 + 26, Z0, 0, 0);
    const QImage img = Shot("arrow-station");
    // the outline arrow at the position, the dotted line in the map's text colour on the way to the station
    EXPECT_GT(Around(img, E0 + 26, N0 + 20, 14, kBlue), 10);
    EXPECT_GT(Around(img, E0 - 4.5, N0 - 2.5, 6, QColor(255, 255, 255)), 0);
}

TEST_P(Screens, TurnedMapWithNorthArrowScaleBarAndPrompt)
{
    view.SetViewRotation(30);
    view.ZoomStep(-1); // the turned block fits again
    view.SetPromptText("Drag to pan the map", 0);
    const QImage img = Shot("north-scale");
    EXPECT_FALSE(view.GetScaleBarLabel().isEmpty());
    const int w = img.width(), h = img.height();
    int bar = 0;
    for (int x = w / 2; x < w; ++x)
        bar += QColor(img.pixel(x, int((1 + 0.95) / 2 * h))) == kBlue;
    EXPECT_GT(bar, w / 10);
    // the label stands clear above the bar (4 pixels thick on this screen)
    const int gapRow = int((1 + 0.95) / 2 * h) - 3;
    int onGap = 0, label = 0;
    for (int x = 0; x < w; ++x) {
        onGap += QColor(img.pixel(x, gapRow)) == kBlue;
        for (int y = gapRow - 30; y < gapRow; ++y)
            label += QColor(img.pixel(x, y)) == kBlue;
    }
    EXPECT_EQ(onGap, 0);
    EXPECT_GT(label, 30);
    int arrowRed = 0;
    for (int y = 0; y < h / 4; ++y)
        for (int x = w * 3 / 4; x < w; ++x)
            arrowRed += QColor(img.pixel(x, y)) == QColor(200, 16, 16);
    EXPECT_GT(arrowRed, 20);
}

// Staking a road with the map turned toward the instrument: the north
// arrow points to north and the station labels along the road read upright.
TEST_P(Screens, TurnedForStakingNorthArrowAndStationLabels)
{
    for (int i = 0; i < 4; ++i) {
        const QString label = QStringLiteral("0+%1").arg(i * 20, 3, 10, QLatin1Char('0'));
        model.DrawWorkAreaMarker(Pnt("", E0 - 30 + i * 20, N0 - 5, Z0), 1448, 8, 0, &label, 0.0, 8, 0);
    }
    view.SetViewRotation(150, nullptr);
    const QImage img = Shot("staking-turned");
    // The arrow's red stands below-left of its letter: north lies down and
    // to the left on a map turned by 150 degrees.
    const int w = img.width();
    double rx = 0, ry = 0, bx = 0, by = 0;
    int reds = 0, blues = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = w - 80; x < w; ++x) {
            const QColor c(img.pixel(x, y));
            if (c.red() > 150 && c.green() < 110 && c.blue() < 110)
                rx += x, ry += y, ++reds;
            else if (c.blue() > 140 && c.red() >= 10 && c.red() < 40)
                bx += x, by += y, ++blues;
        }
    ASSERT_GT(reds, 10);
    ASSERT_GT(blues, 3);
    EXPECT_GT(by / blues, ry / reds) << "the letter N below the arrow";
    EXPECT_LT(bx / blues, rx / reds) << "and to its left";
}

// The north arrow against the map it is drawn over: for each turn of the
// map, the way the picture points (its letter seen from its arrow) is the
// way the map's own north runs on the screen, from a point to one due
// north of it, also with the job's coordinates oriented.
TEST_P(Screens, TheNorthArrowPointsWhereTheMapsNorthLies)
{
    const int w = window.width();
    // Screen degrees clockwise from up that the arrow picture points.
    auto pointing = [&](const QImage& img) {
        const qvtest::ArrowPointing p = qvtest::NorthArrowPointing(img, QRect(w - 90, 0, 90, 90));
        EXPECT_GT(p.reds, 10);
        EXPECT_GT(p.blues, 3);
        return p.degrees;
    };
    // Where the map draws north: from a point to one 30 m north of it.
    auto mapNorth = [&] {
        hk::DPt a, b;
        EXPECT_TRUE(hk::ComputeCoordinates(view.GetSceneKey(), "world", {model.RelativeX(E0), model.RelativeY(N0), 0},
                                           "local pixels", &a));
        EXPECT_TRUE(hk::ComputeCoordinates(view.GetSceneKey(), "world",
                                           {model.RelativeX(E0), model.RelativeY(N0 + 30), 0}, "local pixels", &b));
        return std::atan2(b.x - a.x, -(b.y - a.y)) * 180 / M_PI;
    };
    view.SetViewRotation(0, nullptr);
    const double upright = pointing(Shot("north-upright"));
    EXPECT_NEAR(std::remainder(mapNorth(), 360.0), 0.0, 1.0) << "an unturned map has north up";
    struct Case
    {
        double turn, oriented;
    };
    for (const Case& c : {Case{30, 0}, Case{90, 0}, Case{150, 0}, Case{200, 0}, Case{300, 0}, Case{120, 30}}) {
        SCOPED_TRACE(QStringLiteral("turn %1, oriented %2").arg(c.turn).arg(c.oriented).toStdString());
        viewServices().coordinatesOriented = [&c] { return c.oriented; };
        view.SetViewRotation(c.turn, nullptr);
        const QImage img = Shot(QStringLiteral("north-%1").arg(int(c.turn)));
        const double arrow = pointing(img) - upright;
        // The picture's centroids move a little as its pixels turn.
        EXPECT_LT(std::fabs(std::remainder(arrow - mapNorth(), 360.0)), 12.0)
            << "arrow " << arrow << ", the map's north " << mapNorth();
    }
    viewServices().coordinatesOriented = [] { return 0.0; };
    view.SetViewRotation(0, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Orientations, Screens, ::testing::Values(QSize(640, 480), QSize(480, 640)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             return info.param.width() > info.param.height() ? std::string("Landscape")
                                                                             : std::string("Portrait");
                         });

} // namespace
