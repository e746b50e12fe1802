#include "TestSupport.h"
#include "Xmllint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <sys/resource.h>

namespace qvtest {

TempFolder::TempFolder() = default;

void TempFolder::write(const QString& name, const QByteArray& bytes) const
{
    QFile f(file(name));
    QFileInfo(f).dir().mkpath(".");
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray TempFolder::read(const QString& name) const
{
    QFile f(file(name));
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
    m_oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old;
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
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

UnwritableFolder::UnwritableFolder(const QString& folder) : m_folder(folder)
{
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    if (Writable(folder))
        m_immutable = Chattr("+i", folder);
    m_made = !Writable(folder);
}

UnwritableFolder::~UnwritableFolder()
{
    if (m_immutable)
        Chattr("-i", m_folder);
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                        | QFile::ExeGroup);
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

} // namespace qvtest
