/*
 * Shows the splash over the whole screen and starts the main program from a timer. OnInitDialog
 * chooses the picture and sets StartTimer; when that fires, OnTimer calls LaunchMainProgram and
 * then either ends the dialog or sets WaitTimer to keep the splash up longer. Paint works from the
 * build table, the screen size and the chosen picture. The task bar window is remembered while it
 * is hidden, so that a failed start can show it again.
 */
#include "launcher/SplashDlg.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include "launcher/LaunchProgram.h"
#include "platform/mfc/DC.h"
#include "platform/shell/Shell.h"

namespace {

QIcon builtInSymbol()
{
    QIcon icon;
    for (const int size : {16, 32, 48, 64})
        icon.addFile(QStringLiteral(":/launcher/symbol128-%1.png").arg(size), QSize(size, size));
    return icon;
}

QFont tahoma(int points)
{
    QFont font(QStringLiteral("Tahoma"));
    // Where Tahoma is missing the system's sans face stands in.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(points);
    return font;
}

} // namespace

CSplashDlg::CSplashDlg(const LauncherBuild& build, const LauncherPlaces& places, CWnd* parent)
    : CDialog(IDD, parent), m_build(build), m_places(places), m_symbol(builtInSymbol())
{
}

// Must be called before OnInitDialog, which makes the choice between the two. A null picture
// counts as set too, and Paint then leaves the background black.
void CSplashDlg::SetPictures(const QImage& landscape, const QImage& portrait)
{
    m_landscape = landscape;
    m_portrait = portrait;
    m_picturesSet = true;
}

QString CSplashDlg::VersionText()
{
    const QString version = QStringLiteral("3.1.") + QStringLiteral("23.") + QStringLiteral("0") + QString();
    return QStringLiteral("Version:  ") + version;
}

QSize CSplashDlg::screenSize() const
{
    if (m_screenOverride.isValid())
        return m_screenOverride;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(640, 480);
}

BOOL CSplashDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    QWidget* w = GetWidget();
    // Frameless over the whole screen, and shown last, so above what was
    // there; not kept above everything, or the launcher's own questions
    // would open behind it.
    if (w)
        w->setWindowFlags(w->windowFlags() | Qt::FramelessWindowHint);
    if (m_build.profile == ScreenProfile::HandHeld) {
        if (w)
            SHFullScreen(w, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON);
        if (const HWND menu = FindWindow(QStringLiteral("menu_worker"), QString()))
            ::ShowWindow(menu, SW_HIDE);
    }
    const QSize screen = screenSize();
    if (!m_picturesSet) {
        m_landscape = QImage(QStringLiteral(":/launcher/splash144.png"));
        m_portrait = QImage(QStringLiteral(":/launcher/splash145.png"));
    }
    // A square screen counts as portrait, here as in GetTextOrigins, so picture and text positions
    // agree.
    m_picture = screen.width() > screen.height() ? m_landscape : m_portrait;
    if (w) {
        w->setWindowIcon(m_symbol);
        w->setGeometry(0, 0, screen.width(), screen.height());
    }
    // The start waits for the timer so that the splash can be painted first; LaunchMainProgram may
    // copy files and ask questions before it returns.
    SetTimer(StartTimer, 500);
    Invalidate();
    SetWindowText(QStringLiteral("Starting %1").arg(m_build.names.ShortcutName));
    if (m_build.profile == ScreenProfile::InstrumentMounted) {
        m_taskBar = FindWindow(QStringLiteral("HHTaskBar"));
        if (m_taskBar)
            ::ShowWindow(m_taskBar, SW_HIDE);
    }
    return TRUE;
}

int CSplashDlg::GetTextOrigins(QPoint* version, QPoint* overlay, bool stretched, QSize screen)
{
    if (screen.width() > screen.height()) {
        *version = QPoint(144, 61);
        *overlay = QPoint(10, 50);
    } else {
        *version = stretched ? QPoint(80, 66) : QPoint(80, 56);
        *overlay = QPoint(10, 80);
    }
    return 1;
}

void CSplashDlg::Paint(QPainter& painter, QSize screen) const
{
    const int W = screen.width(), H = screen.height();
    painter.fillRect(QRect(0, 0, W, H), Qt::black);
    // A 480 by 800 screen gives exactly 0.6 and is tall, so the picture fills it without regard to
    // its proportions; 240 by 320 gives 0.75 and is not.
    const bool tall = H > W && W > 0 && H > 0 && double(W) / double(H) <= 0.6;
    bool stretched = false;
    if (!m_picture.isNull() && W > 0 && H > 0) {
        const int bw = m_picture.width(), bh = m_picture.height();
        if (tall) {
            painter.drawImage(QRect(0, 0, W, H), m_picture);
            stretched = true;
        } else if (m_build.profile == ScreenProfile::InstrumentMounted) {
            painter.drawImage(QPoint(0, 0), m_picture);
        } else {
            // One scale, taken from the picture's longer side, keeps its proportions: a 240 by 320
            // picture on a 480 by 640 screen gives 320 / 640 = 0.5 and is drawn at 480 by 640.
            const double scale = bw > bh ? double(bw) / W : double(bh) / H;
            if (scale == 1.0)
                painter.drawImage(QPoint(0, 0), m_picture);
            else
                painter.drawImage(QRect(0, 0, int(bw * (1.0 / scale)), int(bh * (1.0 / scale))), m_picture);
        }
    }
    QPoint version, overlay;
    GetTextOrigins(&version, &overlay, stretched, screen);
    const bool mounted = m_build.profile == ScreenProfile::InstrumentMounted;
    // Origins are doubled together with the font sizes, so the version text designed for (80, 56)
    // starts at (160, 112) on the mounted controller.
    const int factor = mounted ? 2 : 1;
    auto drawAt = [&](QPoint design, const QString& text) {
        const QPoint at = design * factor;
        // The size is kept at 1 or more for a screen that ends before the text's origin.
        painter.drawText(QRect(at.x(), at.y(), std::max(1, W - at.x()), std::max(1, H - at.y())),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    };
    if (m_build.DrawsOverlay()) {
        // Both texts move down by 10 design units on a wide screen: 800 by 480 gives 1.67 and
        // shifts, 640 by 480 gives 1.33 and does not.
        if (H > 0 && double(W) / double(H) > 1.5) {
            overlay.ry() += 10;
            version.ry() += 10;
        }
        painter.setPen(QColor(255, 0, 0));
        painter.setFont(tahoma(mounted ? 140 : 70));
        drawAt(overlay, m_build.SplashOverlayText);
    }
    painter.setPen(Qt::white);
    painter.setFont(tahoma(mounted ? 20 : 10));
    drawAt(version, VersionText());
}

void CSplashDlg::OnPaint(CDC& dc)
{
    const QSize screen = screenSize();
    if (QWidget* w = GetWidget(); w && w->geometry() != QRect(0, 0, screen.width(), screen.height()))
        w->setGeometry(0, 0, screen.width(), screen.height());
    if (QPainter* p = dc.GetPainter())
        Paint(*p, screen);
}

void CSplashDlg::end()
{
    m_endResult = m_started == 1 ? 1 : 2;
    EndDialog(m_endResult);
}

void CSplashDlg::showTaskBarAgain()
{
    if (m_taskBar)
        ::ShowWindow(m_taskBar, SW_SHOW);
    // Forgetting the window makes a second call do nothing and lets HidTaskBar answer false.
    m_taskBar = HWND_NULL;
}

void CSplashDlg::OnTimer(UINT id)
{
    if (id == StartTimer) {
        // The timer repeats until it is killed, and message boxes during the launch let timers
        // run, so it is stopped first; otherwise the program could be started twice.
        KillTimer(StartTimer);
        bool tried = false;
        m_started = LaunchMainProgram(m_build, m_places, &tried);
        // A start that started nothing leaves the controller as it was.
        if (m_started != 1)
            showTaskBarAgain();
        // A start that was tried keeps the splash for the wait even when it failed; a declined
        // memory question or a missing installation ends it at once.
        if (tried && m_places.startWaitMs > 0)
            SetTimer(WaitTimer, UINT(m_places.startWaitMs));
        else
            end();
        return;
    }
    if (id == WaitTimer) {
        KillTimer(WaitTimer);
        end();
        return;
    }
    CDialog::OnTimer(id);
}
