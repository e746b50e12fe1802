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

CSingleInstanceGuard::CSingleInstanceGuard(const QString& name)
{
    const QString folder = GetRuntimeFolder();
    if (folder.isEmpty())
        return;
    m_path = folder + "/" + safeLockName(name) + ".lock";
    const QByteArray native = QFile::encodeName(m_path);
    m_fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return;
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        m_exists = (errno == EWOULDBLOCK);
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    // The holder's process id, for whoever wonders which instance runs.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + "\n";
    if (::ftruncate(m_fd, 0) == 0)
        (void)!::write(m_fd, pid.constData(), size_t(pid.size()));
}

CSingleInstanceGuard::~CSingleInstanceGuard()
{
    if (m_fd >= 0) {
        // The file stays: removing it could let a third process lock a new
        // file while a second still waits on the old one.
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
}

CFileLock::CFileLock(const QString& path) : m_path(path)
{
    const QByteArray native = QFile::encodeName(path);
    m_fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        m_elsewhere = err == EWOULDBLOCK;
        if (!m_elsewhere)
            m_error = QString::fromLocal8Bit(std::strerror(err));
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    // The holder's process id, for whoever wonders who holds it.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + "\n";
    if (::ftruncate(m_fd, 0) == 0)
        (void)!::write(m_fd, pid.constData(), size_t(pid.size()));
}

CFileLock::~CFileLock()
{
    if (m_fd >= 0) {
        // The file stays, as the instance guard's does.
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
}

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
