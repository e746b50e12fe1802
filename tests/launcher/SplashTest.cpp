/*
 * Drives the launcher's splash dialog by hand: each test builds a CSplashDlg, gives it a screen
 * size, creates it modeless and then calls Paint or OnTimer itself instead of waiting for
 * messages. Painting is judged by single pixels of an off-screen image. Starting is judged by the
 * timers left set, the message boxes asked and EndResult, which is 0 while the dialog still waits,
 * 1 after a start and 2 when nothing was started. Screen size and test pictures go in before
 * CreateModeless, and DestroyWindow closes each dialog before the next one is made.
 */
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "LauncherSupport.h"
#include "launcher/SplashDlg.h"
#include "platform/mfc/App.h"

namespace {

using namespace launchertest;

// Flat pictures with a block of another colour in the bottom-right corner,
// so a pixel tells which picture is drawn and how far it reaches.
const QColor kLandscape(0, 150, 0), kLandscapeCorner(0, 0, 150);
const QColor kPortrait(150, 0, 150), kPortraitCorner(150, 150, 0);

QImage picture(int w, int h, QColor fill, QColor corner)
{
    QImage img(w, h, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the fill must come before the block is drawn.
    img.fill(fill);
    QPainter p(&img);
    // At 640x480 the block covers x 624 to 639 and y 464 to 479, so its colour at (639, 479) shows
    // an unscaled picture that starts at the origin.
    p.fillRect(QRect(w - 16, h - 16, 16, 16), corner);
    return img;
}

// No channel of the test pictures exceeds 150, so a limit of 200 finds text and overlay but never
// a picture, and still accepts slightly blended glyph edges.
bool isWhite(QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200; }
bool isRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80; }

// The top-left corner of the pixels that pass, or (-1, -1).
QPoint topLeftOf(const QImage& img, bool (*pass)(QRgb))
{
    // The smallest x and the smallest y are searched apart, so the result is the corner of the
    // bounding box and need not be a passing pixel itself. Both start one past the image, which
    // leaves x0 at the width if nothing passes.
    int x0 = img.width(), y0 = img.height();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (pass(img.pixel(x, y))) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
            }
    return x0 == img.width() ? QPoint(-1, -1) : QPoint(x0, y0);
}

struct Shown
{
    QImage screen;
    QImage picture;
};

// Paints one splash off screen and returns it with the picture the dialog chose. Both are copied
// out before the window is destroyed.
Shown paint(QSize size, ScreenProfile profile, const QString& overlay)
{
    Tree tree;
    LauncherBuild build = MakeLauncherBuild("marrowby", profile);
    build.SplashOverlayText = overlay;
    CSplashDlg dlg(build, tree.Places());
    dlg.SetScreenSize(size);
    dlg.SetPictures(picture(640, 480, kLandscape, kLandscapeCorner), picture(480, 640, kPortrait, kPortraitCorner));
    dlg.CreateModeless();
    // The start timer is set on creation; without it the dialog cannot go on to start a program
    // while only its painting is wanted.
    dlg.KillTimer(CSplashDlg::StartTimer);
    // The image is deliberately left unfilled here: a black probe has to get its colour from
    // Paint.
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    dlg.Paint(p, size);
    p.end();
    Shown s{img, dlg.Picture()};
    dlg.DestroyWindow();
    return s;
}

// Checks which picture is chosen, how far it reaches, where the text begins and whether the
// overlay appears, for each pair of screen and profile.
TEST(Splash, PictureAndTextsByScreenAndProfile)
{
    using P = ScreenProfile;
    const QColor black(0, 0, 0);
    struct Probe { QPoint at; QColor colour; };
    struct Case
    {
        QSize screen;
        P profile;
        const char* overlay;
        bool portraitPicture;
        std::vector<Probe> probes;
        QPoint version; // where the white text starts, in pixels
    };
    // Mounted text offsets are twice the hand-held ones, as in (288, 122) against (144, 61), so
    // the overlay's shift of 10 shows as 20 pixels, from 122 to 142. At 240x320 the corner block
    // shrinks to 8 pixels and begins at (232, 312), hence the probe at (231, 311) just outside it.
    // Hand-held at 800x480 scales by 1.25 to a height of 600, which pushes the block below the
    // screen.
    const Case cases[] = {
        // 0.6 exactly: stretched over the whole screen.
        {{480, 800}, P::InstrumentMounted, "SKIP_SPLASH_OVERLAY", true, {{{479, 799}, kPortraitCorner}, {{240, 700}, kPortrait}}, {160, 132}},
        {{480, 800}, P::HandHeld, "SKIP_SPLASH_OVERLAY", true, {{{479, 799}, kPortraitCorner}}, {80, 66}},
        // At its own size.
        {{480, 640}, P::InstrumentMounted, "SKIP_SPLASH_OVERLAY", true, {{{479, 639}, kPortraitCorner}, {{100, 500}, kPortrait}}, {160, 112}},
        {{480, 640}, P::HandHeld, "", true, {{{479, 639}, kPortraitCorner}}, {80, 56}},
        {{640, 480}, P::InstrumentMounted, "SPLASH_OVERLAY", false, {{{639, 479}, kLandscapeCorner}, {{20, 400}, kLandscape}}, {288, 122}},
        {{640, 480}, P::HandHeld, "SKIP_SPLASH_OVERLAY", false, {{{639, 479}, kLandscapeCorner}}, {144, 61}},
        // Wider than the picture: the mounted profile leaves the rest dark,
        // the hand-held one scales the picture to the width.
        {{800, 480}, P::InstrumentMounted, "SKIP_SPLASH_OVERLAY", false, {{{639, 479}, kLandscapeCorner}, {{700, 100}, black}}, {288, 122}},
        {{800, 480}, P::HandHeld, "SKIP_SPLASH_OVERLAY", false, {{{700, 100}, kLandscape}, {{799, 479}, kLandscape}}, {144, 61}},
        // Half size: scale 2.
        {{240, 320}, P::HandHeld, "SKIP_SPLASH_OVERLAY", true, {{{239, 319}, kPortraitCorner}, {{231, 311}, kPortrait}}, {80, 56}},
        // A drawn overlay on a screen wider than 1.5 moves both texts down by 10.
        {{800, 480}, P::InstrumentMounted, "DEMO", false, {{{639, 479}, kLandscapeCorner}}, {288, 142}},
        {{640, 480}, P::HandHeld, "DEMO", false, {{{639, 479}, kLandscapeCorner}}, {144, 61}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 %3 %4")
                         .arg(c.screen.width())
                         .arg(c.screen.height())
                         .arg(c.profile == P::HandHeld ? "hand-held" : "mounted", c.overlay)
                         .toStdString());
        const Shown s = paint(c.screen, c.profile, QString::fromLatin1(c.overlay));
        // Picture() gives the picture at its source size, so the width is 480 even on the
        // 240-pixel screen.
        ASSERT_EQ(s.picture.width(), c.portraitPicture ? 480 : 640);
        for (const Probe& probe : c.probes)
            EXPECT_EQ(QColor(s.screen.pixel(probe.at)), probe.colour) << probe.at.x() << "," << probe.at.y();
        // The expected point is the origin of the text, while the search finds inked pixels, which
        // begin a little further right and down. For (160, 132) the range is x 160 to 164 and y
        // 132 to 146.
        const QPoint white = topLeftOf(s.screen, isWhite);
        EXPECT_GE(white.x(), c.version.x());
        EXPECT_LE(white.x(), c.version.x() + 4);
        EXPECT_GE(white.y(), c.version.y());
        EXPECT_LE(white.y(), c.version.y() + 14);
        const QPoint red = topLeftOf(s.screen, isRed);
        // An empty text, SPLASH_OVERLAY and SKIP_SPLASH_OVERLAY all mean that no overlay is drawn;
        // of the texts used here only DEMO is.
        if (QString::fromLatin1(c.overlay) == "DEMO")
            EXPECT_NE(red, QPoint(-1, -1)) << "the overlay is drawn";
        else
            EXPECT_EQ(red, QPoint(-1, -1)) << "no overlay";
    }
}

TEST(Splash, MissingPicturesPaintTheTextAlone)
{
    Tree tree;
    CSplashDlg dlg(MakeLauncherBuild("marrowby", ScreenProfile::InstrumentMounted), tree.Places());
    dlg.SetScreenSize({640, 480});
    // Null images are a valid input: the background must still be painted black and the text drawn
    // over it.
    dlg.SetPictures(QImage(), QImage());
    dlg.CreateModeless();
    QImage img(640, 480, QImage::Format_RGB32);
    QPainter p(&img);
    dlg.Paint(p, {640, 480});
    p.end();
    EXPECT_EQ(QColor(img.pixel(600, 400)), QColor(0, 0, 0));
    EXPECT_NE(topLeftOf(img, isWhite), QPoint(-1, -1));
    dlg.DestroyWindow();
}

TEST(Splash, TheBuiltInPicturesAreThereForBothOrientations)
{
    Tree tree;
    for (const QSize screen : {QSize(640, 480), QSize(480, 640)}) {
        CSplashDlg dlg(MakeLauncherBuild("marrowby", ScreenProfile::HandHeld), tree.Places());
        dlg.SetScreenSize(screen);
        dlg.CreateModeless();
        // SetPictures is not called here, so the size shows that a built-in picture was loaded and
        // that it fits the orientation without scaling.
        EXPECT_EQ(dlg.Picture().size(), screen);
        EXPECT_EQ(dlg.GetWindowText(), "Starting Varnholt Tarvolin");
        EXPECT_EQ(dlg.GetTimerElapse(CSplashDlg::StartTimer), 500u);
        dlg.DestroyWindow();
    }
}

// The device's task bar, as a window of this program for the test.
class TaskBar : public CWnd
{
public:
    QString GetClassName() const override { return QStringLiteral("HHTaskBar"); }
};

TEST(Splash, TheTaskBarComesBackWhenNothingIsStarted)
{
    TaskBar bar;
    ASSERT_TRUE(bar.Create(nullptr, CRect(0, 0, 100, 20)));
    bar.ShowWindow(SW_SHOW);
    // Makes sure that the lookup by class name finds this window; otherwise the visibility checks
    // below would prove nothing.
    ASSERT_EQ(FindWindow("HHTaskBar"), bar.GetSafeHwnd());

    // visibleAfter also stands for "nothing was started": it selects the expected EndResult and
    // decides whether a start record is awaited.
    struct Case { const char* name; bool install; int answer; int boxes; bool visibleAfter; };
    for (const Case c : {Case{"declined at the memory question", true, IDNO, 1, true},
                         Case{"nothing installed", false, IDYES, 2, true},
                         Case{"started", true, IDYES, 1, false}}) {
        SCOPED_TRACE(c.name);
        // Shown again each round so that the dialog has a visible bar to hide.
        bar.ShowWindow(SW_SHOW);
        Tree tree;
        // The small memory figure brings up the memory question, which accounts for one box in
        // each case; the second box appears when no program is found.
        WriteMeminfo(tree.proc, 4 * 1024);
        if (c.install)
            WriteExecutable(tree.install + "tessaline", StandIn(tree.records, "beside"));
        int asked = 0;
        SetMessageBoxHook([&](const QString&, const QString&, UINT) {
            ++asked;
            return c.answer;
        });
        CSplashDlg dlg(MakeLauncherBuild("tessaline", ScreenProfile::InstrumentMounted), tree.Places("lumenquay"));
        dlg.SetScreenSize({640, 480});
        dlg.CreateModeless();
        EXPECT_TRUE(dlg.HidTaskBar());
        EXPECT_FALSE(bar.IsWindowVisible());
        dlg.OnTimer(CSplashDlg::StartTimer);
        // The hook refers to locals of this round, so it is removed before they go out of scope.
        SetMessageBoxHook(nullptr);
        EXPECT_EQ(asked, c.boxes);
        EXPECT_FALSE(dlg.IsTimerSet(CSplashDlg::StartTimer));
        EXPECT_EQ(bar.IsWindowVisible(), c.visibleAfter);
        EXPECT_EQ(dlg.EndResult(), c.visibleAfter ? 2 : 1);
        if (!c.visibleAfter)
            EXPECT_EQ(WaitForRecord(tree.records + "/started-beside").value(1), tree.install);
        dlg.DestroyWindow();
    }
    // Another program's window of that class name is not looked at by name.
    EXPECT_EQ(FindWindow("HHTaskBar", "some caption"), HWND_NULL);
    EXPECT_EQ(FindWindow("Shell_TrayWnd"), HWND_NULL);
}

TEST(Splash, TheWaitAfterAStartIsATimerThatEndsTheSplash)
{
    Tree tree;
    WriteExecutable(tree.install + "marrowby", StandIn(tree.records, "beside"));
    LauncherPlaces places = tree.Places();
    // With a wait set, OnTimer returns at once and leaves the rest to WaitTimer; the result stays
    // 0 until that timer fires.
    places.startWaitMs = 10000;
    CSplashDlg dlg(MakeLauncherBuild("marrowby", ScreenProfile::HandHeld), places);
    dlg.SetScreenSize({480, 640});
    dlg.CreateModeless();
    dlg.OnTimer(CSplashDlg::StartTimer);
    EXPECT_EQ(dlg.GetTimerElapse(CSplashDlg::WaitTimer), 10000u);
    EXPECT_EQ(dlg.EndResult(), 0) << "still waiting";
    dlg.OnTimer(CSplashDlg::WaitTimer);
    EXPECT_FALSE(dlg.IsTimerSet(CSplashDlg::WaitTimer));
    EXPECT_EQ(dlg.EndResult(), 1);
    dlg.DestroyWindow();
}

} // namespace
