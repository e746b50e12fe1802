/*
 * Fills the two tables the launcher works from: the names and profile of one launcher, and the
 * folders that stand in here for the device's. A folder is either empty, meaning there is no such
 * place, or ends in a slash, so that file names can be joined to it directly. MapDeviceFolder
 * answers from the places already filled in and does not look at the disk.
 */
#include "launcher/LauncherBuild.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {

QString withSlash(const QString& folder)
{
    // An empty folder stays empty; a slash added here would turn a missing place into the root
    // folder.
    if (folder.isEmpty())
        return folder;
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

LauncherBuild MakeLauncherBuild(const QString& mainProgramName, ScreenProfile profile)
{
    LauncherBuild build;
    build.names.MainProgramName = mainProgramName;
    build.names.ProductTitle = LauncherProductTitle();
    build.names.ShortcutName = LauncherProductTitle();
    // Only the title is lowered: for a program named Main the result is varnholt-tarvolin-Main.
    build.names.ShortcutFile = LauncherProductTitle().toLower().replace(u' ', u'-') + u'-' + mainProgramName;
    build.profile = profile;
    return build;
}

LauncherPlaces LauncherPlaces::FromEnvironment()
{
    LauncherPlaces places;
    places.launcherFile = QCoreApplication::applicationFilePath();
    const QString system = qEnvironmentVariable("QV_LAUNCHER_SYSTEM_FOLDER");
    places.systemFolder = withSlash(
        !system.isEmpty() ? system
                          : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                + QStringLiteral("/varnholt-tarvolin/system"));
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Without a desktop folder of its own the user's home is reported: no
    // shortcut goes there.
    if (!desktop.isEmpty() && QDir(desktop) != QDir::home())
        places.desktopFolder = withSlash(desktop);
    places.startMenuFolder = withSlash(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation));
    if (const QString proc = qEnvironmentVariable("QV_LAUNCHER_PROC"); !proc.isEmpty())
        places.procRoot = proc;
    // Text that is no number, or a negative one, leaves the default wait; 0 is accepted and means
    // no wait.
    bool ok = false;
    if (const int wait = qEnvironmentVariableIntValue("QV_LAUNCHER_WAIT_MS", &ok); ok && wait >= 0)
        places.startWaitMs = wait;
    return places;
}

QString LauncherPlaces::MapDeviceFolder(const QString& deviceFolder) const
{
    // Case does not matter, but the closing backslash does: without it a folder counts as unknown.
    const QString key = deviceFolder.toLower();
    if (key == QLatin1String("\\windows\\desktop\\"))
        return desktopFolder;
    if (key == QLatin1String("\\windows\\start menu\\"))
        return startMenuFolder;
    if (key == QLatin1String("\\windows\\start menu\\programs\\"))
        return startMenuFolder.isEmpty() ? QString() : startMenuFolder + QStringLiteral("Programs/");
    return QString();
}
