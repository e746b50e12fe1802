#include "platform/win/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvfile {

namespace {

// Distinct from any name a user gives a file, so that start-up can remove
// leftovers without touching "Settings.xml.backup".
const char kTempMark[] = ".saving-";

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

} // namespace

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
    QByteArray tempName = finalName + kTempMark + "XXXXXX";
    const int fd = ::mkstemp(tempName.data());
    if (fd < 0)
        return fail(errnoText(errno));
    auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(tempName.constData());
        return fail(errnoText(err));
    };
    // A short write is a failure, never a shorter file.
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
    // Delayed allocation can fail only here (NFS, some file systems report
    // ENOSPC at fsync or close), so both are checked before the rename.
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
        return abandon(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tempName.constData());
        return fail(errnoText(err));
    }
    if (::rename(tempName.constData(), finalName.constData()) != 0) {
        const int err = errno;
        ::unlink(tempName.constData());
        return fail(errnoText(err));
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

int RemoveSaveLeftovers(const QString& folder)
{
    if (folder.isEmpty())
        return 0;
    QDir dir(folder);
    int removed = 0;
    const QString pattern = QStringLiteral("*") + QLatin1String(kTempMark) + QStringLiteral("??????");
    for (const QString& name : dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System))
        if (dir.remove(name))
            ++removed;
    return removed;
}

} // namespace qvfile
