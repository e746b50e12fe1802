#pragma once

#include <QString>
#include <QStringList>

// What tells the three launchers apart: fixed when each is built (its
// main.cpp passes its own table), never read from a file or the command line.
enum class ScreenProfile
{
    InstrumentMounted, // the controller on the instrument: the task bar is hidden, texts at twice the design size
    HandHeld,
};

struct LauncherNames
{
    QString MainProgramName; // the main program's file name
    QString ProductTitle;
    QString ShortcutName;    // window caption and shortcut name
    // The shortcut's file name without extension: one per launcher, as the
    // launchers share their shortcut name and may be installed side by side.
    QString ShortcutFile;
    // The device's shortcut folders, in order (each ends in a backslash).
    QStringList ShortcutFolders{QStringLiteral("\\Windows\\Desktop\\"), QStringLiteral("\\Windows\\Start Menu\\"),
                                QStringLiteral("\\Windows\\Start Menu\\Programs\\"),
                                QStringLiteral("\\Windows\\Programs\\"), QStringLiteral("\\Program Files\\")};
    QString ExtraShortcutFolder; // empty, or a sixth folder ending in a backslash
};

struct LauncherBuild
{
    LauncherNames names;
    // "SPLASH_OVERLAY", "SKIP_SPLASH_OVERLAY" and "" draw no overlay.
    QString SplashOverlayText = QStringLiteral("SKIP_SPLASH_OVERLAY");
    ScreenProfile profile = ScreenProfile::HandHeld;

    bool DrawsOverlay() const
    {
        return !SplashOverlayText.isEmpty() && SplashOverlayText != QLatin1String("SPLASH_OVERLAY")
               && SplashOverlayText != QLatin1String("SKIP_SPLASH_OVERLAY");
    }
};

// The product title that every launcher shows and names its shortcuts by.
inline QString LauncherProductTitle() { return QStringLiteral("Varnholt Tarvolin"); }

// A build table for a main program file name and a screen profile.
LauncherBuild MakeLauncherBuild(const QString& mainProgramName, ScreenProfile profile);

// Where the device's folders are on this machine. Each folder ends in '/'.
struct LauncherPlaces
{
    QString launcherFile;     // the launcher's own full path
    QString systemFolder;     // what "\Windows\" stands for: a folder of the user's own
    QString desktopFolder;    // "\Windows\Desktop\" (empty: none)
    QString startMenuFolder;  // "\Windows\Start Menu\": the applications folder
    QString procRoot = QStringLiteral("/proc");
    int startWaitMs = 10000;  // how long the splash stays after the start

    // From this process: the system folder is $QV_LAUNCHER_SYSTEM_FOLDER or
    // a folder in the user's data location; the desktop and applications
    // folders are the XDG ones; QV_LAUNCHER_PROC and QV_LAUNCHER_WAIT_MS
    // move the memory status and the wait (scripted runs and tests).
    static LauncherPlaces FromEnvironment();

    // The folder of this machine for a device folder; empty for one that has
    // no counterpart here ("\Windows\Programs\", "\Program Files\").
    QString MapDeviceFolder(const QString& deviceFolder) const;
};
