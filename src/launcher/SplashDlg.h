#pragma once

#include <QIcon>
#include <QImage>
#include <QPoint>
#include <QSize>

#include "launcher/LauncherBuild.h"
#include "platform/mfc/Dialog.h"

class QPainter;

// The full-screen splash: the picture for the screen's orientation with the
// version text, and after half a second the start of the main program.
class CSplashDlg : public CDialog
{
public:
    static constexpr UINT IDD = 102;
    static constexpr UINT StartTimer = 1;
    static constexpr UINT WaitTimer = 2;

    CSplashDlg(const LauncherBuild& build, const LauncherPlaces& places, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnPaint(CDC& dc) override;
    void OnTimer(UINT id) override;

    // The design origins of the version text and the overlay for a screen
    // (landscape, portrait, portrait with the picture stretched). Always 1.
    static int GetTextOrigins(QPoint* version, QPoint* overlay, bool stretched, QSize screen);
    // Draws picture and texts for a screen of that size.
    void Paint(QPainter& painter, QSize screen) const;
    // The picture that the initialisation chose (null when it is missing).
    const QImage& Picture() const { return m_picture; }
    static QString VersionText();

    // Test seams: the screen size (the primary screen's by default) and the
    // two pictures (the built-in ones by default).
    void SetScreenSize(QSize size) { m_screenOverride = size; }
    void SetPictures(const QImage& landscape, const QImage& portrait);
    bool HidTaskBar() const { return m_taskBar != HWND_NULL; }
    // What the splash ended with (1 started, 2 not), 0 while it runs.
    int EndResult() const { return m_endResult; }

private:
    QSize screenSize() const;
    void showTaskBarAgain();
    void end();

    LauncherBuild m_build;
    LauncherPlaces m_places;
    QIcon m_symbol;   // image 128
    QImage m_landscape, m_portrait;
    bool m_picturesSet = false;
    QImage m_picture;
    QSize m_screenOverride;
    HWND m_taskBar = HWND_NULL;
    int m_started = 0;
    int m_endResult = 0;
};
