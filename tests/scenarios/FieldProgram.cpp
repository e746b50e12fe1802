#include "scenarios/FieldProgram.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace scenario {

bool CopyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

void CopyRuntimeFiles(const QString& folder)
{
    for (const char* sub : {"kvresources", "Mapping"})
        CopyTree(QStringLiteral(QV_BIN_DIR "/") + QLatin1String(sub), folder + QLatin1Char('/') + QLatin1String(sub));
}

FieldProgram::FieldProgram(const Desktop& desktop, const QString& program) : m_desktop(desktop), m_program(program)
{
    const QString root = m_root.path();
    for (const char* sub : {"/Programs", "/Projects", "/home", "/home/.config", "/home/.local/share", "/home/.cache",
                            "/runtime"})
        QDir().mkpath(root + QLatin1String(sub));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // What the build puts beside the programs, copied: the program writes
    // into its folder (registry, settings, user coordinate systems).
    CopyRuntimeFiles(programFolder());
}

namespace {

// A program file of the build placed in an installation folder: linked
// where the file system lets us (the same file, no copy of its size), else
// copied.
bool InstallProgramFile(const QString& program, const QString& folder)
{
    const QString from = QStringLiteral(QV_BIN_DIR "/") + program;
    const QString to = folder + QLatin1Char('/') + program;
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::ExeOwner);
}

// Our child whose program file is path, 0 when there is none.
pid_t ChildRunning(const QString& path)
{
    const QString wanted = QFileInfo(path).canonicalFilePath();
    const QString parent = QStringLiteral("PPid:\t%1\n").arg(::getpid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly) || !QString::fromLatin1(status.readAll()).contains(parent))
            continue;
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == wanted)
            return pid_t(pid);
    }
    return 0;
}

} // namespace

FieldProgram::~FieldProgram()
{
    if (running())
        stop();
}

void FieldProgram::installSettings(const QByteArray& settingsXml) const
{
    QFile f(programFolder() + QStringLiteral("/Settings.xml"));
    if (f.open(QIODevice::WriteOnly))
        f.write(settingsXml);
}

void FieldProgram::installScreenSize(int width, int height) const
{
    QFile f(programFolder() + QStringLiteral("/Korvath.ini"));
    if (f.open(QIODevice::WriteOnly))
        f.write("[DISPLAY]\r\nResolutionTestH=" + QByteArray::number(width) + "\r\nResolutionTestV=" +
                QByteArray::number(height) + "\r\n");
}

void FieldProgram::installLocalService(int port) const
{
    QFile f(programFolder() + QStringLiteral("/Korvath.ini"));
    if (f.open(QIODevice::Append))
        f.write("[INSTRUMENT_LINK]\r\nLocalServicePort=" + QByteArray::number(port) + "\r\n");
}

void FieldProgram::prepareProcess(bool withFolder)
{
    // Nothing of the test process's own set-up reaches the program: it
    // finds its folders as an installed program does.
    QProcessEnvironment env;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const char* keep : {"PATH", "LANG", "LC_ALL", "TZ"})
        if (system.contains(QLatin1String(keep)))
            env.insert(QLatin1String(keep), system.value(QLatin1String(keep)));
    const QString root = m_root.path();
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/home/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/home/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/home/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    if (withFolder)
        env.insert(QStringLiteral("QV_PROGRAM_FOLDER"), programFolder());
    // No session bus of the machine's: without an address the toolkit
    // would have one started on the virtual screen, which outlives it.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + root + QStringLiteral("/runtime/no-session-bus"));
    for (auto it = m_ports.cbegin(); it != m_ports.cend(); ++it)
        env.insert(QStringLiteral("QV_COM%1").arg(it.key()), it.value());
    for (auto it = m_environment.cbegin(); it != m_environment.cend(); ++it)
        env.insert(it.key(), it.value());
    m_process.setProcessEnvironment(m_desktop.environment(env));
    m_process.setWorkingDirectory(root + QStringLiteral("/home"));
    // Into a file: the scenario polls without an event loop, and a full
    // pipe would stall the program.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(root + QStringLiteral("/program.log"));
}

bool FieldProgram::start()
{
    m_launched = 0;
    prepareProcess(true);
    m_process.start(QStringLiteral(QV_BIN_DIR "/") + m_program, {});
    return m_process.waitForStarted(30000);
}

bool FieldProgram::startThroughLauncher(const QString& launcher)
{
    if (!InstallProgramFile(launcher, programFolder()) || !InstallProgramFile(m_program, programFolder()))
        return false;
    m_launched = 0;
    m_launchedEnded = false;
    m_launchedExit = -1;
    // The program folder is the one the launcher hands its program; the
    // launcher's wait after the start only lengthens the scenario.
    m_environment.insert(QStringLiteral("QV_LAUNCHER_WAIT_MS"), QStringLiteral("0"));
    prepareProcess(false);
    // The program outlives the launcher: it comes to us, so that its end
    // and exit code are ours to see, as for a program we start ourselves.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    m_process.start(programFolder() + QLatin1Char('/') + launcher, {});
    const bool ended = m_process.waitForFinished(60000) && m_process.exitStatus() == QProcess::NormalExit
                       && m_process.exitCode() == 0;
    if (ended)
        m_launched = ChildRunning(programFolder() + QLatin1Char('/') + m_program);
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    return m_launched > 0;
}

bool FieldProgram::reapLaunched(bool block) const
{
    if (m_launchedEnded)
        return true;
    int status = 0;
    const pid_t got = ::waitpid(m_launched, &status, block ? 0 : WNOHANG);
    if (got != m_launched)
        return false;
    m_launchedEnded = true;
    m_launchedExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

bool FieldProgram::running() const
{
    if (m_launched > 0)
        return !reapLaunched(false);
    return m_process.state() == QProcess::Running;
}

int FieldProgram::stop(int ms)
{
    if (m_launched > 0) {
        if (!reapLaunched(false)) {
            ::kill(m_launched, SIGTERM);
            if (waitForEnd(ms) == -1 && !m_launchedEnded) {
                ::kill(m_launched, SIGKILL);
                reapLaunched(true);
                return -1;
            }
        }
        return m_launchedExit;
    }
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    m_process.terminate();
    if (!m_process.waitForFinished(ms)) {
        m_process.kill();
        m_process.waitForFinished(10000);
        return -1;
    }
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

int FieldProgram::waitForEnd(int ms)
{
    if (m_launched > 0) {
        QDeadlineTimer deadline(ms);
        while (!reapLaunched(false) && !deadline.hasExpired())
            QThread::msleep(15);
        return m_launchedEnded ? m_launchedExit : -1;
    }
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(ms))
        return -1;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QString FieldProgram::output() const
{
    QFile f(m_root.path() + QStringLiteral("/program.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

} // namespace scenario
