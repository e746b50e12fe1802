// The level bubble window painted into an image and read at chosen pixels:
// the split and narrow layouts, the bubble's colour and place by tilt, the
// tilt texts' colour, the north arrow by heading, the sensor texts, the
// one-paint display mode and inputs that must not break the drawing.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <atomic>
#include <thread>

#include "gnss/core/G2Data.h"
#include "gnss/core/G2LevelCtrl.h"
#include "platform/mfc/SysDraw.h"
#include "platform/mfc/WindowClasses.h"
#include "tools/controls/STScreenBuffer.h"

namespace {

const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kLightRed(255, 128, 128);
const QColor kGreen(0, 140, 0);
const QColor kLightGreen(81, 255, 81);

struct Tilt
{
    double x = 0, y = 0;
    int rover = 1;
    double heading = 0;
    int headingValid = 0;
    int warnings = 0, errors = 0;
};

G2Data record(const Tilt& t)
{
    G2Data d;
    d.m_Position.m_TiltX = t.x;
    d.m_Position.m_TiltY = t.y;
    d.m_Position.m_RoverMode = t.rover;
    d.m_Position.m_Heading = t.heading;
    d.m_Position.m_HeadingValid = t.headingValid;
    d.m_Position.m_WarningFlags = t.warnings;
    d.m_Position.m_ErrorFlags = t.errors;
    return d;
}

class LevelWindow : public ::testing::Test
{
protected:
    // Paints a window of that client size with the data, as its owner would.
    QImage paint(int w, int h, const Tilt& t, std::function<void(G2LevelCtrl&)> set = {})
    {
        level = std::make_unique<G2LevelCtrl>();
        EXPECT_TRUE(level->Create(nullptr, CRect(0, 0, w, h)));
        level->GetWidget()->resize(w, h);
        if (set)
            set(*level);
        EXPECT_EQ(level->SetTiltData(record(t)), 1);
        return level->GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    static int count(const QImage& img, const QColor& c, const QRect& area)
    {
        int n = 0;
        const QRect r = area.intersected(img.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += img.pixelColor(x, y) == c ? 1 : 0;
        return n;
    }

    // The mean position of the pixels of a colour.
    static QPointF centroid(const QImage& img, const QColor& c)
    {
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y) == c) {
                    sx += x;
                    sy += y;
                    ++n;
                }
        return n ? QPointF(sx / n, sy / n) : QPointF(-1, -1);
    }

    std::unique_ptr<G2LevelCtrl> level;
    const QColor background = ColorFromRef(GetSysColor(COLOR_BTNFACE));
};

TEST_F(LevelWindow, ThreeTimesAsWideSplitsCircleAndTextsNarrowerShowsOnlyTheCircle)
{
    const Tilt t{0.1, 0.1};
    const QImage split = paint(300, 100, t);
    // Circle in the left third, centred at (50, 50), radius 50.
    EXPECT_EQ(split.pixelColor(50, 0), kBlack);
    EXPECT_EQ(split.pixelColor(0, 50), kBlack);
    EXPECT_GT(count(split, kBlack, QRect(100, 0, 200, 100)), 50); // the two tilt texts
    EXPECT_EQ(count(split, kBlack, QRect(100, 0, 200, 50)) > 0, true);
    EXPECT_EQ(count(split, kBlack, QRect(100, 50, 200, 50)) > 0, true);

    const QImage narrow = paint(299, 100, t);
    // Circle in the middle of the whole area, centred at (149, 50).
    EXPECT_EQ(narrow.pixelColor(149, 0), kBlack);
    EXPECT_EQ(narrow.pixelColor(99, 50), kBlack);
    EXPECT_EQ(narrow.pixelColor(50, 0), background);
    EXPECT_EQ(count(narrow, kBlack, QRect(201, 0, 98, 100)), 0); // no texts
}

TEST_F(LevelWindow, BubbleColourByTotalTiltTextColourByEachAxis)
{
    struct Case
    {
        const char* name;
        Tilt tilt;
        QColor pen, fill, text;
    };
    const Case cases[] = {
        {"0.4 and 0.4: 0.566 in all, each axis inside", {0.4, 0.4}, kRed, kLightRed, kBlack},
        {"-0.6 on X", {-0.6, 0.0}, kRed, kLightRed, kRed},
        {"0.3 and 0.3: level", {0.3, 0.3}, kGreen, kLightGreen, kBlack},
        {"level, but the sensor reports an error", {0.0, 0.0, 1, 0, 0, 0, 4}, kRed, kLightRed, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage img = paint(300, 100, c.tilt);
        const QRect circle(0, 0, 100, 100);
        EXPECT_GT(count(img, c.pen, circle), 10);
        EXPECT_GT(count(img, c.fill, circle), 100);
        const QRect texts(100, 0, 200, 100);
        const QColor other = c.text == kRed ? kBlack : kRed;
        EXPECT_GT(count(img, c.text, texts), 50);
        EXPECT_EQ(count(img, other, texts), 0);
    }
    // Without the limit check nothing is red for the tilt.
    const QImage unchecked = paint(300, 100, {0.8, 0.8}, [](G2LevelCtrl& l) { l.m_checkLimit = 0; });
    EXPECT_EQ(count(unchecked, kRed, unchecked.rect()), 0);
    EXPECT_GT(count(unchecked, kLightGreen, unchecked.rect()), 100);
}

TEST_F(LevelWindow, BubblePlacedByTiltDirection)
{
    // 0.4 and 0.4 lie at 45 degrees: right and down of the centre.
    const QPointF c = centroid(paint(300, 100, {0.4, 0.4}), kLightRed);
    EXPECT_NEAR(c.x(), c.y(), 1.0);
    EXPECT_GT(c.x(), 55);
    EXPECT_LT(c.x(), 70);
    // Level: in the middle.
    const QPointF m = centroid(paint(300, 100, {0.0, 0.0}), kLightGreen);
    EXPECT_NEAR(m.x(), 50, 1.0);
    EXPECT_NEAR(m.y(), 50, 1.0);
}

TEST_F(LevelWindow, BeyondFullScaleTheBubbleTouchesTheOuterCircleTwoPixelsInside)
{
    struct Case
    {
        const char* name;
        Tilt tilt;
        int dx, dy; // the direction to walk from the centre
    };
    const Case cases[] = {
        {"X 3", {3, 0}, 1, 0},
        {"X -3", {-3, 0}, -1, 0},
        {"Y 3", {0, 3}, 0, 1},
        {"Y -3", {0, -3}, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage img = paint(300, 100, c.tilt);
        // Walk in from the edge of the circle area: the outer circle, then
        // background, then the bubble's edge.
        int x = 50 + c.dx * 50, y = 50 + c.dy * 50;
        x = std::clamp(x, 0, 99);
        y = std::clamp(y, 0, 99);
        while (img.pixelColor(x, y) != kBlack && std::abs(x - 50) + std::abs(y - 50) > 0) {
            x -= c.dx;
            y -= c.dy;
        }
        ASSERT_EQ(img.pixelColor(x, y), kBlack);
        int gap = 0;
        while (img.pixelColor(x - c.dx, y - c.dy) == background) {
            x -= c.dx;
            y -= c.dy;
            ++gap;
        }
        EXPECT_EQ(gap, 2);
        EXPECT_EQ(img.pixelColor(x - c.dx, y - c.dy), kRed);
    }
    // 10 degrees stays at the same place as 3.
    const QRect circle(0, 0, 100, 100);
    EXPECT_EQ(paint(300, 100, {10, 0}).copy(circle), paint(300, 100, {3, 0}).copy(circle));
}

TEST_F(LevelWindow, NorthArrowByHeading)
{
    struct Case
    {
        double heading;
        QPoint arrow, opposite;
    };
    // Circle of 100: arrow size 15, its centre 41 from the circle's centre.
    const Case cases[] = {
        {0, {50, 9}, {50, 91}},
        {90, {9, 50}, {91, 50}},
        {180, {50, 91}, {50, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        const QImage img = paint(300, 100, {0, 0, 0, c.heading, 1});
        EXPECT_EQ(img.pixelColor(c.arrow), kBlack);
        EXPECT_EQ(img.pixelColor(c.opposite), background);
    }
    // At heading 0 the tip points up, away from the centre: narrow at the
    // top, wide at the bottom.
    const QImage north = paint(300, 100, {0, 0, 0, 0, 1});
    EXPECT_EQ(north.pixelColor(50, 5), kBlack);
    EXPECT_EQ(north.pixelColor(46, 5), background);
    EXPECT_EQ(north.pixelColor(46, 13), kBlack);
    // No arrow for an invalid heading or when the owner hides it.
    EXPECT_EQ(paint(300, 100, {0, 0, 0, 0, 0}).pixelColor(50, 9), background);
    EXPECT_EQ(paint(300, 100, {0, 0, 0, 0, 1}, [](G2LevelCtrl& l) { l.m_showHeading = 0; }).pixelColor(50, 9),
              background);
}

TEST_F(LevelWindow, ErrorTextWinsOverTheWarning)
{
    const QImage error = paint(300, 100, {0, 0, 0, 0, 0, 0, 4});
    const QImage both = paint(300, 100, {0, 0, 0, 0, 0, 4, 4});
    const QImage warning = paint(300, 100, {0, 0, 0, 0, 0, 4, 0});
    const QImage none = paint(300, 100, {0, 0, 0});
    EXPECT_EQ(both, error);
    EXPECT_NE(warning, error);
    EXPECT_NE(warning, none);
    // The text is black, over the circle area only.
    EXPECT_GT(count(warning, kBlack, QRect(0, 30, 100, 70)), count(none, kBlack, QRect(0, 30, 100, 70)));
    EXPECT_EQ(count(warning, kBlack, QRect(100, 0, 200, 100)), 0);
}

TEST_F(LevelWindow, DisplayModeHoldsForOnePaint)
{
    const QImage textsOnly = paint(300, 100, {0.1, 0.1}, [](G2LevelCtrl& l) { l.m_displayMode = 1; });
    EXPECT_EQ(level->m_displayMode, 2);
    EXPECT_EQ(count(textsOnly, kBlack, QRect(0, 0, 100, 100)), 0);
    EXPECT_GT(count(textsOnly, kBlack, QRect(100, 0, 200, 100)), 50);
    const QImage circleOnly = paint(300, 100, {0.1, 0.1}, [](G2LevelCtrl& l) { l.m_displayMode = 0; });
    EXPECT_EQ(count(circleOnly, kBlack, QRect(100, 0, 200, 100)), 0);
    // The next paint is back to both.
    const QImage again = level->GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(count(again, kBlack, QRect(100, 0, 200, 100)), 50);
}

TEST_F(LevelWindow, NoTiltDataShowsTheCirclesOnly)
{
    const QImage img = paint(300, 100, {0.4, 0.4, 0});
    EXPECT_EQ(count(img, kLightRed, img.rect()) + count(img, kLightGreen, img.rect()), 0);
    EXPECT_EQ(count(img, kBlack, QRect(100, 0, 200, 100)), 0);
    EXPECT_EQ(img.pixelColor(50, 0), kBlack);
}

TEST_F(LevelWindow, UnreadableOrHugeTiltsAndEmptyWindowsDrawSafely)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // An unreadable tilt: a red bubble in the middle, red texts.
    for (const Tilt& t : {Tilt{nan, 0.1}, Tilt{0.1, inf}}) {
        const QImage img = paint(300, 100, t);
        const QPointF c = centroid(img, kLightRed);
        EXPECT_NEAR(c.x(), 50, 1.0);
        EXPECT_NEAR(c.y(), 50, 1.0);
        EXPECT_EQ(count(img, kBlack, QRect(100, 0, 200, 100)), 0);
    }
    // A huge tilt is a tilt at full scale; the circle stays whole.
    const QImage huge = paint(300, 100, {1e300, -1e300});
    const QPointF h = centroid(huge, kLightRed);
    EXPECT_LT(std::hypot(h.x() - 50, h.y() - 50), 34);
    // A full scale that is no angle puts the bubble at the edge instead of
    // dividing by it.
    const QImage zeroScale = paint(300, 100, {0.2, 0}, [](G2LevelCtrl& l) { l.m_fullScale = 0; });
    EXPECT_NEAR(centroid(zeroScale, kLightGreen).x(), 81, 1.0);
    // Nothing to draw in: no failure, and the next real size paints.
    paint(0, 0, {0.1, 0.1});
    paint(300, 0, {0.1, 0.1});
    paint(1, 1, {0.1, 0.1});
}

TEST_F(LevelWindow, BuffersAreMadeOnceAtTheMainWindowsSize)
{
    paint(300, 100, {0.1, 0.1});
    const CSTScreenBuffer* buffer = level->GetDrawingBuffer();
    ASSERT_NE(buffer, nullptr);
    // No main window here: 500 x 500.
    EXPECT_EQ(buffer->GetSize().cx, 500);
    EXPECT_EQ(buffer->GetSize().cy, 500);
    level->GetWidget()->resize(400, 120);
    level->GetWidget()->grab();
    EXPECT_EQ(level->GetDrawingBuffer(), buffer);
    // A window larger than the buffers gets buffers of its size, so nothing
    // beyond them shows.
    const QImage wide = paint(640, 200, {0.1, 0.1});
    EXPECT_EQ(level->GetDrawingBuffer()->GetSize().cx, 640);
    EXPECT_EQ(level->GetDrawingBuffer()->GetSize().cy, 500);
    EXPECT_EQ(wide.pixelColor(639, 199), background);
}

TEST_F(LevelWindow, TheWindowClassIsRegisteredOnce)
{
    G2LevelCtrl a, b;
    EXPECT_TRUE(AfxIsWindowClassRegistered(QStringLiteral("G2LevelCtrl")));
    EXPECT_EQ(G2LevelCtrl::RegisterWindowClass(), 1);
    EXPECT_EQ(a.GetClassName(), QStringLiteral("G2LevelCtrl"));
}

// Pictures to look at: the split and the narrow window with a tilted pole,
// north arrow and a sensor warning.
TEST_F(LevelWindow, Screenshots)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const struct
    {
        const char* name;
        int w, h;
        Tilt tilt;
    } shots[] = {
        {"level-split-600x200", 600, 200, {0.42, -0.31, 1, 35, 1}},
        {"level-split-over-limit", 600, 200, {-0.6, 0.2, 1, 300, 1, 4}},
        {"level-narrow-240x240", 240, 240, {0.2, 0.15, 1, 120, 1}},
    };
    for (const auto& s : shots) {
        const QImage img = paint(s.w, s.h, s.tilt);
        EXPECT_TRUE(img.save(folder + QLatin1Char('/') + QLatin1String(s.name) + QStringLiteral(".png")));
    }
    // On a 640 x 480 screen as a dialog places them: a wide window over a
    // narrow one, both children of one window.
    CWnd screen;
    ASSERT_TRUE(screen.Create(nullptr, CRect(0, 0, 640, 480)));
    screen.GetWidget()->resize(640, 480);
    G2LevelCtrl wide, narrow;
    ASSERT_TRUE(wide.Create(&screen, CRect(20, 20, 620, 220)));
    ASSERT_TRUE(narrow.Create(&screen, CRect(200, 230, 440, 470)));
    wide.SetTiltData(record({0.42, -0.31, 1, 35, 1}));
    narrow.m_displayMode = 0;
    narrow.SetTiltData(record({-0.6, 0.2, 1, 300, 1, 4}));
    for (CWnd* w : {static_cast<CWnd*>(&wide), static_cast<CWnd*>(&narrow)})
        w->ShowWindow(SW_SHOW);
    const QImage shot = screen.GetWidget()->grab().toImage();
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/level-screen-640x480.png")));
}

} // namespace

// The owner hands values over on the receiver thread while the window paints
// on this one: each paint reads one hand-over whole, and the last one given is
// what the window shows once the posted repaint has run.
TEST(LevelWindowThreads, ValuesHandedOverOnAReceiverThreadArePaintedWhole)
{
    G2LevelCtrl level;
    ASSERT_TRUE(level.Create(nullptr, CRect(0, 0, 300, 100)));
    level.GetWidget()->resize(300, 100);
    std::atomic<bool> done{false};
    std::thread receiver([&] {
        for (int i = 1; i <= 200; ++i) {
            level.SetTiltSettings(i % 2, 1, 0.01 * i, i % 3 == 0 ? 0 : -1);
            level.SetTiltData(record({0.01 * i, -0.01 * i}));
        }
        done = true;
    });
    while (!done.load()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        level.GetWidget()->grab();
    }
    receiver.join();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    level.GetWidget()->grab(); // a circle-only layout handed over last holds for one paint
    EXPECT_DOUBLE_EQ(level.GetTiltX(), 2.0);
    EXPECT_DOUBLE_EQ(level.GetTiltY(), -2.0);
    EXPECT_EQ(level.GetTiltCompensation(), 0);
    EXPECT_DOUBLE_EQ(level.m_tiltLimit, 2.0);
    const QImage last = level.GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Tilt 2 degrees is past the 1-degree full scale and over the limit check
    // of 2: the texts are red.
    int red = 0;
    for (int y = 0; y < last.height(); ++y)
        for (int x = last.width() / 2; x < last.width(); ++x)
            red += last.pixelColor(x, y) == kRed ? 1 : 0;
    EXPECT_GT(red, 0);
}
