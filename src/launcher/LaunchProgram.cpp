#include "launcher/LaunchProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

#include "platform/mfc/App.h"
#include "platform/mfc/WaitCursor.h"
#include "platform/shell/Shortcut.h"
#include "platform/win/Module.h"
#include "platform/win/Process.h"
#include "platform/win/SystemStatus.h"

namespace {

constexpr int kMinimumMegabytes = 12;

QString folderOf(const QString& file)
{
    const int slash = file.lastIndexOf(u'/');
    return slash < 0 ? QString() : file.left(slash + 1);
}

QString shortcutFile(const LauncherBuild& build)
{
    return build.names.ShortcutFile + QStringLiteral(".desktop");
}

// The folder of this machine for a device folder, made when it lies in the
// applications folder (a fresh account has none yet); a missing desktop is
// passed over.
QString shortcutFolder(const LauncherPlaces& places, const QString& device)
{
    const QString folder = places.MapDeviceFolder(device);
    if (!folder.isEmpty() && !places.startMenuFolder.isEmpty() && folder.startsWith(places.startMenuFolder))
        QDir().mkpath(folder);
    return folder;
}

void createShortcut(const QString& folder, const LauncherBuild& build, const QString& target)
{
    // A folder without a counterpart here is passed over, as a missing one is.
    if (!folder.isEmpty())
        SHCreateShortcut(folder + shortcutFile(build), target, build.names.ShortcutName);
}

void renewShortcuts(const LauncherBuild& build, const LauncherPlaces& places)
{
    const QString target = places.launcherFile;
    if (build.profile == ScreenProfile::InstrumentMounted) {
        for (const QString& device : build.names.ShortcutFolders)
            createShortcut(shortcutFolder(places, device), build, target);
        if (!build.names.ExtraShortcutFolder.isEmpty())
            createShortcut(shortcutFolder(places, build.names.ExtraShortcutFolder), build, target);
        return;
    }
    // Hand-held: one shortcut in the start menu, where the user keeps it.
    const QString menu = places.MapDeviceFolder(QStringLiteral("\\Windows\\Start Menu\\"));
    const QString programs = QStringLiteral("\\Windows\\Start Menu\\Programs\\");
    const QString file = shortcutFile(build);
    if (!menu.isEmpty() && QFile::remove(menu + file)) {
        createShortcut(menu, build, target);
        if (const QString folder = places.MapDeviceFolder(programs); !folder.isEmpty())
            QFile::remove(folder + file);
    } else {
        createShortcut(shortcutFolder(places, programs), build, target);
    }
}

bool ensureSystemFolder(const QString& folder)
{
    // Only the user may put files where the launcher takes code from.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (QFileInfo(folder).isDir()) {
        QFile::setPermissions(folder, ownerOnly);
        return true;
    }
    return QDir().mkpath(folder) && QFile::setPermissions(folder, ownerOnly);
}

// Copies a file whole or not at all: written to a new file beside the
// target and renamed over it only once every byte is there (a short write
// near a size limit is not always reported as an error, so the size is
// checked), with the source's modification time (so an unchanged source is
// not copied again) and without write rights for others.
bool copyWhole(const QString& from, const QString& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QTemporaryFile out(QFileInfo(to).absolutePath() + QStringLiteral("/.") + QFileInfo(to).fileName()
                       + QStringLiteral(".XXXXXX"));
    if (!out.open())
        return false;
    char buffer[64 * 1024];
    qint64 copied = 0;
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (out.write(buffer, n) != n)
            return false;
        copied += n;
    }
    if (!out.flush() || copied != in.size() || QFileInfo(out.fileName()).size() != copied)
        return false;
    const QFileDevice::Permissions mode =
        in.permissions() & ~(QFileDevice::WriteGroup | QFileDevice::WriteOther);
    if (!out.setFileTime(QFileInfo(from).lastModified(), QFileDevice::FileModificationTime)
        || !out.setPermissions(mode))
        return false;
    out.close();
    if (::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    out.setAutoRemove(false);
    return true;
}

bool sameSizeAndTime(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    return fa.size() == fb.size() && fa.lastModified() == fb.lastModified();
}

void installInputModule(const QString& folder, const LauncherPlaces& places)
{
    const QString name = QStringLiteral("VarnholtIM.dll");
    const QString installed = places.systemFolder + name;
    const QString shipped = folder + name;
    const QFileInfo there(installed);
    if (there.exists() || there.isSymLink() || !IsUsableCodeFile(shipped))
        return;
    if (ensureSystemFolder(places.systemFolder))
        copyWhole(shipped, installed);
}

} // namespace

QString FindMainProgram(const QString& launcherFolder, const QString& programName)
{
    const QFileInfo fi(QDir(launcherFolder).filePath(programName));
    return (fi.exists() && fi.isFile() && fi.isExecutable()) ? fi.absoluteFilePath() : QString();
}

bool IsUsableCodeFile(const QString& path, QString* why)
{
    const QFileInfo fi(path);
    if (fi.isSymLink()) {
        if (why)
            *why = QStringLiteral("%1 is a link").arg(path);
        return false;
    }
    // The owner and mode rule of the controllers' libraries; links are
    // refused first because that rule follows them.
    return IsTrustedCodeFile(path, why);
}

QString LauncherMemoryQuestion(int megabytes)
{
    return QStringLiteral("Available free memory space is %1MB and a minimum of 12MB is required, continuing may "
                          "cause inconsistent program behaviour. Continue with program start up?")
        .arg(QString::asprintf("%4.1f", double(megabytes)));
}

QString LauncherNotInstalledText(const QString& productTitle)
{
    return QStringLiteral("%1 not installed. Please re-install.").arg(productTitle);
}

int LaunchMainProgram(const LauncherBuild& build, const LauncherPlaces& places, bool* startTried)
{
    if (startTried)
        *startTried = false;
    const QString folder = folderOf(places.launcherFile);
    const QString& name = build.names.MainProgramName;

    installInputModule(folder, places);

    MEMORYSTATUS memory;
    if (GlobalMemoryStatus(&memory, places.procRoot)) {
        const int megabytes = int(memory.dwAvailPhys >> 20);
        if (megabytes < kMinimumMegabytes && AfxMessageBox(LauncherMemoryQuestion(megabytes), MB_YESNO, build.names.ShortcutName) != IDYES)
            return 0;
    }

    QString program = FindMainProgram(folder, name);
    if (program.isEmpty()) {
        const QString packed = folder + name + QStringLiteral(".ex_");
        const QString copy = places.systemFolder + name;
        const bool havePacked = IsUsableCodeFile(packed);
        // A copy that may not be run counts as missing and is replaced.
        const bool haveCopy = IsUsableCodeFile(copy);
        if (!haveCopy && !havePacked) {
            AfxMessageBox(LauncherNotInstalledText(build.names.ProductTitle), MB_OK, build.names.ShortcutName);
            return 0;
        }
        program = copy;
        if (havePacked && !(haveCopy && sameSizeAndTime(packed, copy))) {
            CWaitCursor wait;
            if (!ensureSystemFolder(places.systemFolder) || !copyWhole(packed, copy))
                program = packed;
        }
    }

    // Only a launcher that is about to start its program offers itself in
    // the user's menus.
    renewShortcuts(build, places);
    if (startTried)
        *startTried = true;
    QString error;
    if (!CreateProcess(program, {folder}, QString(), nullptr, &error)) {
        AfxMessageBox(QStringLiteral("%1 could not be started: %2").arg(program, error), MB_OK, build.names.ShortcutName);
        return 0;
    }
    return 1;
}
