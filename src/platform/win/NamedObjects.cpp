#include "platform/win/NamedObjects.h"

#include <QFile>
#include <QHash>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

static QString safeLockName(const QString& name)
{
    // The name comes from callers, never from outside input, but it must not
    // reach outside the runtime folder however it is spelt.
    QString out;
    for (QChar c : name)
        out += (c.isLetterOrNumber() || c == '_' || c == '-' || c == '.') ? c : QChar('_');
    if (out.isEmpty() || out.startsWith('.'))
        out.prepend("n");
    return out;
}

namespace {

// The file opened (made when missing) and locked by this process, its
// descriptor then written with our process id for whoever wonders who holds
// it; -1 with *elsewhere when another holder has it, or with the system's
// reason in *error.
int lockFile(const QString& path, mode_t mode, bool* elsewhere, QString* error)
{
    const QByteArray native = QFile::encodeName(path);
    int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        *elsewhere = err == EWOULDBLOCK;
        if (!*elsewhere)
            *error = QString::fromLocal8Bit(std::strerror(err));
        ::close(fd);
        return -1;
    }
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + "\n";
    if (::ftruncate(fd, 0) == 0)
        (void)!::write(fd, pid.constData(), size_t(pid.size()));
    return fd;
}

// The file stays: removing it could let a third process lock a new file
// while a second still waits on the old one.
void unlockFile(int fd)
{
    if (fd >= 0) {
        ::flock(fd, LOCK_UN);
        ::close(fd);
    }
}

} // namespace

CSingleInstanceGuard::CSingleInstanceGuard(const QString& name)
{
    const QString folder = GetRuntimeFolder();
    if (folder.isEmpty())
        return;
    m_path = folder + "/" + safeLockName(name) + ".lock";
    QString error;
    m_fd = lockFile(m_path, 0600, &m_exists, &error);
}

CSingleInstanceGuard::~CSingleInstanceGuard() { unlockFile(m_fd); }

CFileLock::CFileLock(const QString& path) : m_path(path)
{
    m_fd = lockFile(path, 0644, &m_elsewhere, &m_error);
}

CFileLock::~CFileLock() { unlockFile(m_fd); }

UINT RegisterWindowMessageW(const QString& name)
{
    static std::mutex lock;
    static QHash<QString, UINT> table;
    static UINT next = 0xC000;
    if (name.isEmpty())
        return 0;
    // Names compare without regard to case, as the system's registration does.
    const QString key = name.toCaseFolded();
    std::lock_guard<std::mutex> g(lock);
    auto it = table.constFind(key);
    if (it != table.constEnd())
        return it.value();
    if (next > 0xFFFF)
        return 0;
    const UINT number = next++;
    table.insert(key, number);
    return number;
}
