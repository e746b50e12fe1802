/*
 * Checks a file's path, kind, owner and mode before it is opened as a shared library, and wraps
 * the dl calls so that null arguments do nothing. LoadLibrary runs the check first; only an
 * accepted path reaches dlopen, in its canonical form. The handle then serves GetProcAddress until
 * FreeLibrary gives it back.
 */
#include "platform/win/Module.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void say(QString* why, const QString& text)
{
    if (why)
        *why = text;
}

} // namespace

bool IsTrustedCodeFile(const QString& path, QString* why)
{
    if (path.isEmpty()) {
        say(why, QStringLiteral("no file is set"));
        return false;
    }
    if (!QDir::isAbsolutePath(path)) {
        say(why, QStringLiteral("%1 is not an absolute path").arg(path));
        return false;
    }
    // The file that would be loaded, after any links: its own owner and mode
    // are what count.
    const QString real = QFileInfo(path).canonicalFilePath();
    struct stat st {};
    // canonicalFilePath is empty for a missing file or a dangling link, and stat is then skipped.
    if (real.isEmpty() || ::stat(real.toLocal8Bit().constData(), &st) != 0) {
        say(why, QStringLiteral("%1 does not exist").arg(path));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        say(why, QStringLiteral("%1 is not a regular file").arg(path));
        return false;
    }
    if (st.st_uid != 0 && st.st_uid != ::geteuid()) {
        say(why, QStringLiteral("%1 belongs to another user").arg(path));
        return false;
    }
    if (st.st_mode & S_IWOTH) {
        say(why, QStringLiteral("%1 may be changed by other users").arg(path));
        return false;
    }
    return true;
}

HMODULE LoadLibrary(const QString& path, QString* why)
{
    if (!IsTrustedCodeFile(path, why))
        return nullptr;
    const QByteArray real = QFileInfo(path).canonicalFilePath().toLocal8Bit();
    // RTLD_NOW resolves every function here, so a missing symbol fails the load and not a later
    // call.
    HMODULE h = ::dlopen(real.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = ::dlerror();
        say(why, QString::fromLocal8Bit(e ? e : "the library could not be loaded"));
    }
    return h;
}

void* GetProcAddress(HMODULE module, const char* name)
{
    return module && name ? ::dlsym(module, name) : nullptr;
}

void FreeLibrary(HMODULE module)
{
    if (module)
        ::dlclose(module);
}
