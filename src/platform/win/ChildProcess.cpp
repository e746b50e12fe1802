/*
 * Runs one child program at a time through QProcess. Start ends the previous child, checks the
 * file and keeps the new process only once it has started; the other methods ask that process for
 * its state. End and the destructor return only when no child is left running.
 */
#include "platform/win/ChildProcess.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

ChildProcess::ChildProcess() = default;

ChildProcess::~ChildProcess()
{
    End();
}

bool ChildProcess::Start(const QString& programFile, const QStringList& arguments, const QStringList& environment,
                         QString* error)
{
    End();
    const QFileInfo info(programFile);
    if (!info.isFile() || !info.isExecutable()) {
        if (error)
            *error = QStringLiteral("%1 is not an executable file.").arg(programFile);
        return false;
    }
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : environment) {
        // Splits at the first equals sign: "A=b=c" sets A to "b=c". An entry without a name or
        // without the sign is passed over.
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq > 0)
            env.insert(entry.left(eq), entry.mid(eq + 1));
    }
    process->setProcessEnvironment(env);
    // The child writes straight to our own output and error streams, so no pipe can fill up and
    // stall it. Its input is the null device, where a read meets end of file at once.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->start(programFile, arguments, QIODevice::NotOpen);
    if (!process->waitForStarted(-1)) {
        if (error)
            *error = process->errorString();
        return false;
    }
    m_process = std::move(process);
    return true;
}

bool ChildProcess::WaitForEnd(int milliseconds)
{
    if (!IsRunning())
        return true;
    // waitForFinished also returns false when the process has already ended, so the state is asked
    // again before reporting a timeout.
    return m_process->waitForFinished(milliseconds) || !IsRunning();
}

bool ChildProcess::IsRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

qint64 ChildProcess::ProcessId() const
{
    return m_process ? m_process->processId() : 0;
}

void ChildProcess::End()
{
    if (!IsRunning())
        return;
    // A polite request first, with two seconds to comply. The kill cannot be ignored, so the last
    // wait has no time limit.
    m_process->terminate();
    if (!m_process->waitForFinished(2000)) {
        m_process->kill();
        m_process->waitForFinished(-1);
    }
}

int ChildProcess::ExitCode() const
{
    // No process, or one that crashed or was killed by a signal, gives -1.
    return m_process && m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
}
