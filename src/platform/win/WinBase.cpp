/*
 * Supplies the tick count, sleeping and folder lookups on top of the C++ clock, POSIX calls and
 * Qt. SetStartFolder and GetProgramFolder share one static string, which is to be set before other
 * threads read it. An empty string from a folder function means that no usable folder was found.
 */
#include "platform/win/WinBase.h"
#include "platform/win/StartFolder.h"

#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

DWORD GetTickCount()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
    // Keeps the low 32 bits: 4294967301 ms since the clock's epoch come out as 5.
    return DWORD(std::uint64_t(ms) & 0xFFFFFFFFu);
}

void Sleep(DWORD ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

QString GetModuleFileName()
{
    char buf[4096];
    // readlink writes no terminating zero, so the string is built from the length it returns.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0)
        return QString();
    return QString::fromLocal8Bit(buf, int(n));
}

static QString withoutTrailingSlash(QString p)
{
    // The size check leaves the root folder as "/".
    while (p.size() > 1 && p.endsWith('/'))
        p.chop(1);
    return p;
}

namespace {

QString& startFolder()
{
    static QString folder;
    return folder;
}

} // namespace

bool SetStartFolder(const QString& folder)
{
    if (folder.isEmpty()) {
        startFolder().clear();
        return true;
    }
    if (!QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir())
        return false;
    startFolder() = withoutTrailingSlash(QDir::cleanPath(folder));
    return true;
}

QString GetProgramFolder()
{
    const QString env = qEnvironmentVariable("QV_PROGRAM_FOLDER");
    if (!env.isEmpty())
        return withoutTrailingSlash(env);
    if (!startFolder().isEmpty())
        return startFolder();
    const QString exe = GetModuleFileName();
    if (exe.isEmpty())
        return QString();
    return withoutTrailingSlash(QFileInfo(exe).absolutePath());
}

QString GetRuntimeFolder()
{
    QString dir = qEnvironmentVariable("QV_RUNTIME_DIR");
    if (dir.isEmpty())
        dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty()) {
        dir = QStringLiteral("/tmp/qv-%1").arg(::getuid());
        // Private to the user: another user must not be able to plant locks,
        // so a folder of that name that is not ours (or is a link) is refused.
        const QByteArray native = QFile::encodeName(dir);
        ::mkdir(native.constData(), 0700);
        // mkdir's result is not looked at, since the folder may exist already; lstat decides, and
        // it does not follow a link.
        struct stat st{};
        if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            return QString();
    } else {
        QDir().mkpath(dir);
    }
    return withoutTrailingSlash(dir);
}
