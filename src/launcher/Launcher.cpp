/*
 * Creates the Qt application before anything else, because the launcher's own path is read from
 * it, then runs the splash application.
 */
#include "launcher/Launcher.h"

#include <QApplication>

#include "launcher/SplashApp.h"

int RunLauncher(int argc, char** argv, const LauncherBuild& build)
{
    // The launcher reads no command line.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication qtApp(qtArgc, argv);
    QCoreApplication::setApplicationName(build.names.ShortcutName);
    CSplashApp app(build, LauncherPlaces::FromEnvironment());
    return app.Run();
}
