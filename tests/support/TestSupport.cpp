#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

} // namespace qvtest
