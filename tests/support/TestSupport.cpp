/*
 * Gives tests real operating-system conditions to work against: files in a temporary folder,
 * writes cut off by a size limit, folders and small disks that refuse writes, and runs of xmllint
 * and gpsfake. The guard objects change process, folder or mount state in their constructors and
 * undo it in their destructors, so nested ones have to go in reverse order. Whether a guard took
 * effect is kept in a flag, which a test should ask before relying on it. SmallDisk refuses a save
 * either through a filler file or through a ReadOnlyMount laid over its own tmpfs.
 */
#include "TestSupport.h"
#include "Xmllint.h"
#include "Gpsfake.h"
#include <QElapsedTimer>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace qvtest {

TempFolder::TempFolder() = default;

void TempFolder::write(const QString& name, const QByteArray& bytes) const
{
    QFile f(file(name));
    // The name may hold subfolders, such as "a/b.txt"; opening a file for writing does not create
    // them, so they are made first.
    QFileInfo(f).dir().mkpath(".");
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray TempFolder::read(const QString& name) const
{
    return ReadAll(file(name));
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // An unreadable file and an empty one both come back as an empty array.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

FileSizeLimit::FileSizeLimit(unsigned long long bytes)
{
    rlimit old{};
    if (getrlimit(RLIMIT_FSIZE, &old) != 0)
        return;
    m_old = old.rlim_cur;
    // Past the limit the kernel sends SIGXFSZ, whose default action ends the process. With the
    // signal ignored, the write fails with EFBIG instead.
    m_oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old;
    // Just the soft limit moves. The hard limit stays, so the destructor can raise the soft one
    // back without privilege.
    tight.rlim_cur = bytes;
    m_active = setrlimit(RLIMIT_FSIZE, &tight) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    if (m_active) {
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        old.rlim_cur = m_old;
        setrlimit(RLIMIT_FSIZE, &old);
    }
    signal(SIGXFSZ, m_oldHandler);
}

namespace {

// Whether a new file can be made in the folder now.
bool Writable(const QString& folder)
{
    // Creating a real file is the test, because permission bits say nothing about what root may
    // do.
    QFile probe(folder + "/.probe-unwritable");
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

bool Chattr(const QString& flag, const QString& folder)
{
    const QString tool = QStandardPaths::findExecutable("chattr");
    if (tool.isEmpty())
        return false;
    QProcess p;
    p.start(tool, {flag, folder});
    // A file system that lacks the flag makes chattr exit with a non-zero code, which counts as
    // failure like a crash or a time-out.
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

UnwritableFolder::UnwritableFolder(const QString& folder) : m_folder(folder)
{
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    // Without root the permission bits are enough; the immutable flag is tried when a file can
    // still be made.
    if (Writable(folder))
        m_immutable = Chattr("+i", folder);
    // Probed again, so made() tells what the folder does now and not which steps were tried.
    m_made = !Writable(folder);
}

UnwritableFolder::~UnwritableFolder()
{
    // The flag has to go first: an immutable folder refuses a change of permissions, even from
    // root.
    if (m_immutable)
        Chattr("-i", m_folder);
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                        | QFile::ExeGroup);
}

// m_dir is declared before m_at, so the temporary folder exists when its path is taken here.
SmallDisk::SmallDisk(unsigned long long bytes) : m_at(m_dir.path())
{
    mount(bytes);
}

SmallDisk::SmallDisk(unsigned long long bytes, const QString& at) : m_at(QDir(at).absolutePath())
{
    QDir().mkpath(m_at);
    mount(bytes);
}

void SmallDisk::mount(unsigned long long bytes)
{
    if (::geteuid() != 0) {
        m_why = QStringLiteral("mounting a small disk needs root");
        return;
    }
    const QByteArray where = QFile::encodeName(m_at);
    // For 65536 bytes this reads "size=65536,mode=0755"; tmpfs rounds the size up to whole pages.
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        m_why = QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    // The read-only bind mount lies on top of the tmpfs, so it is taken off before the disk
    // beneath it.
    m_readOnly.reset();
    if (m_mounted)
        ::umount2(QFile::encodeName(m_at).constData(), MNT_DETACH);
}

// Writes 4096-byte blocks until one fails, retrying after an interrupting signal, then single
// bytes. True means the last write failed with ENOSPC, not with some other error.
bool SmallDisk::fill()
{
    if (!m_mounted)
        return false;
    const int fd = ::open(QFile::encodeName(file(QStringLiteral(".filler"))).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    static const char block[4096] = {};
    for (;;) {
        const ssize_t n = ::write(fd, block, sizeof block);
        if (n > 0)
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    // The last few bytes of a page may still fit.
    while (::write(fd, block, 1) == 1) {
    }
    // Read before close, which may overwrite errno.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

bool SmallDisk::put(const QString& name, const QByteArray& bytes)
{
    if (!m_mounted)
        return false;
    QFile f(file(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        m_why = QStringLiteral("cannot write %1 on the small disk").arg(name);
        return false;
    }
    return true;
}

void SmallDisk::release()
{
    QFile::remove(file(QStringLiteral(".filler")));
}

// Files a test needs on the disk must be put there first. A full disk can be undone with
// release(); the read-only mount is held in m_readOnly and stays after this call returns.
bool SmallDisk::refuse(Refusal r)
{
    if (!m_mounted)
        return false;
    if (r == Full) {
        if (fill())
            return true;
        m_why = QStringLiteral("the small disk did not fill");
        return false;
    }
    m_readOnly = std::make_unique<ReadOnlyMount>(path());
    if (m_readOnly->mounted())
        return true;
    m_why = m_readOnly->why();
    return false;
}

ReadOnlyMount::ReadOnlyMount(const QString& folder) : m_folder(QFile::encodeName(folder))
{
    if (::geteuid() != 0) {
        m_why = QStringLiteral("a read-only bind mount needs root");
        return;
    }
    if (::mount(m_folder.constData(), m_folder.constData(), nullptr, MS_BIND, nullptr) != 0) {
        m_why = QStringLiteral("cannot bind-mount: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // Linux ignores the read-only flag on the first bind call, so a second call remounts the bind
    // with it.
    if (::mount(nullptr, m_folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        // The reason is built before the unmount, which could change errno.
        m_why = QStringLiteral("cannot make the bind mount read-only: ") + QString::fromLocal8Bit(std::strerror(errno));
        ::umount2(m_folder.constData(), MNT_DETACH);
        return;
    }
    m_mounted = true;
}

ReadOnlyMount::~ReadOnlyMount()
{
    if (m_mounted)
        ::umount2(m_folder.constData(), MNT_DETACH);
}

QString dataFile(const QString& relative)
{
    return QString::fromUtf8(QV_TEST_DATA_ROOT) + "/" + relative;
}

QString sharedData(const QString& relative)
{
    // A worktree beside others may name the shared folder in the environment.
    const QString root = qEnvironmentVariableIsEmpty("QV_SHARED_DATA") ? QString::fromUtf8(QV_SHARED_DATA_ROOT)
                                                                      : qEnvironmentVariable("QV_SHARED_DATA");
    const QString p = root + "/" + relative;
    return QFileInfo::exists(p) ? p : QString();
}

// A time-out after 30 seconds and a crash also give -1; in the time-out case out is left
// untouched.
int RunXmllint(const QStringList& args, QString* out)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (tool.isEmpty())
        return -1;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, args);
    if (!p.waitForFinished(30000))
        return -1;
    if (out)
        *out = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool HaveGpsfake()
{
    return !QStandardPaths::findExecutable(QStringLiteral("gpsfake")).isEmpty();
}

// Retries until done accepts the output or too little of the budget is left. With budgetMs 10000
// the first wait is about 9000 ms and gpsfake gets -W 8; if that run is killed, 9000 + 3000 is
// past the budget and the loop ends. The result is the last finished run's output, accepted or
// not, and empty when no run finished.
QByteArray RunGpsfake(const QString& log, double cycleSeconds, int budgetMs,
                      const std::function<bool(const QByteArray&)>& done)
{
    if (!HaveGpsfake())
        return {};
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    // A healthy run of a short log takes a second or two.
    constexpr int kRunMs = 12000;
    while (clock.elapsed() + 3000 < budgetMs) {
        // gpsfake's own time-out first, our kill a little after it.
        const int wait = int(qMin<qint64>(kRunMs, budgetMs - clock.elapsed() - 1000));
        // Binding to port 0 lets the kernel choose a free port, which getsockname reads back. The
        // socket is closed so that the port can be used; if no port is found, -P is left out.
        int port = 0;
        if (const int fd = ::socket(AF_INET, SOCK_STREAM, 0); fd >= 0) {
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t len = sizeof a;
            if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
                port = ntohs(a.sin_port);
            ::close(fd);
        }
        QProcess fake;
        QStringList args{QStringLiteral("-1"), QStringLiteral("-p"), QStringLiteral("-q"),
                         QStringLiteral("-W"), QString::number(qMax(1, wait / 1000 - 1)),
                         QStringLiteral("-c"), QString::number(cycleSeconds)};
        if (port)
            args << QStringLiteral("-P") << QString::number(port);
        args << log;
        // Its own group, so a kill takes the gpsd it started too.
        fake.setChildProcessModifier([] { ::setpgid(0, 0); });
        fake.start(QStringLiteral("gpsfake"), args);
        if (!fake.waitForFinished(wait)) {
            // A negative process id addresses the whole group that the child made for itself.
            if (fake.processId() > 0)
                ::kill(-pid_t(fake.processId()), SIGKILL);
            fake.waitForFinished(5000);
            continue;
        }
        out = fake.readAllStandardOutput();
        // Without a done test the first run that finishes is accepted.
        if (!done || done(out))
            break;
    }
    return out;
}

} // namespace qvtest
