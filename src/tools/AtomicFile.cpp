#include "tools/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvfile {

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("no file name"));
    // Replace the file a link points at, not the link.
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink() && !info.canonicalFilePath().isEmpty())
        target = info.canonicalFilePath();
    const QByteArray finalName = QFile::encodeName(target);
    QByteArray tempName = finalName + ".XXXXXX";
    const int fd = ::mkstemp(tempName.data());
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(tempName.constData());
        return fail(QString::fromLocal8Bit(std::strerror(err)));
    };
    // Every byte must reach the disk; a short write is a failure, never a
    // shorter file.
    const char* p = bytes.constData();
    size_t left = static_cast<size_t>(bytes.size());
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return abandon(n < 0 ? errno : EIO);
        p += n;
        left -= static_cast<size_t>(n);
    }
    struct stat st {};
    const mode_t mode = ::stat(finalName.constData(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
        return abandon(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tempName.constData());
        return fail(QString::fromLocal8Bit(std::strerror(err)));
    }
    if (::rename(tempName.constData(), finalName.constData()) != 0) {
        const int err = errno;
        ::unlink(tempName.constData());
        return fail(QString::fromLocal8Bit(std::strerror(err)));
    }
    // Make the rename itself last across a power cut.
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool CanWriteInFolder(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(folder + QStringLiteral("/.write-check-XXXXXX"));
    return probe.open();
}

QString BackupName(const QString& path, int n)
{
    // Before the extension of the file name, never inside a folder name.
    const int slash = path.lastIndexOf(u'/');
    const int dot = path.lastIndexOf(u'.');
    const QString bak = QStringLiteral("_bak%1").arg(n);
    if (dot > slash + 1)
        return path.left(dot) + bak + path.mid(dot);
    return path + bak;
}

QString KeepBackup(const QString& path)
{
    QString backup;
    for (int n = 1;; ++n) {
        backup = BackupName(path, n);
        if (!QFileInfo::exists(backup))
            break;
    }
    return QFile::copy(path, backup) ? backup : QString();
}

} // namespace qvfile
