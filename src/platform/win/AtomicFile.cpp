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

AtomicFileWriter::AtomicFileWriter(const QString& path, LinkAtPath links)
{
    if (path.isEmpty()) {
        m_error = QStringLiteral("no file name");
        return;
    }
    // Replace the file a link points at, not the link.
    QString target = path;
    const QFileInfo info(path);
    if (links == LinkAtPath::Follow && info.isSymLink() && !info.canonicalFilePath().isEmpty())
        target = info.canonicalFilePath();
    m_finalName = QFile::encodeName(target);
    m_tempName = m_finalName + kTempMark + "XXXXXX";
    m_fd = ::mkstemp(m_tempName.data());
    if (m_fd < 0)
        m_error = errnoText(errno);
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_tempName.constData());
    }
}

void AtomicFileWriter::Abandon(int err)
{
    if (m_error.isEmpty())
        m_error = errnoText(err);
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_tempName.constData());
        m_fd = -1;
    }
}

bool AtomicFileWriter::Write(const char* p, qint64 size)
{
    if (!IsGood())
        return false;
    // A short write is a failure, never a shorter file.
    size_t left = size > 0 ? static_cast<size_t>(size) : 0;
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            Abandon(n < 0 ? errno : EIO);
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool AtomicFileWriter::Commit(QString* error)
{
    auto fail = [&]() {
        if (error)
            *error = m_error;
        return false;
    };
    if (!IsGood())
        return fail();
    // The mode of the file replaced; a link replaced gives none of its own.
    struct stat st {};
    const mode_t mode = ::lstat(m_finalName.constData(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : 0644;
    // Delayed allocation can fail only here (NFS, some file systems report
    // ENOSPC at fsync or close), so both are checked before the rename.
    if (::fchmod(m_fd, mode) != 0 || ::fsync(m_fd) != 0) {
        Abandon(errno);
        return fail();
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 || ::rename(m_tempName.constData(), m_finalName.constData()) != 0) {
        m_error = errnoText(errno);
        ::unlink(m_tempName.constData());
        return fail();
    }
    // Make the rename itself last across a power cut.
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(m_finalName)).absolutePath());
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    return WriteFileAtomically(path, bytes, LinkAtPath::Follow, error);
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, LinkAtPath links, QString* error)
{
    AtomicFileWriter writer(path, links);
    if (!writer.Write(bytes)) {
        if (error)
            *error = writer.ErrorText();
        return false;
    }
    return writer.Commit(error);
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
