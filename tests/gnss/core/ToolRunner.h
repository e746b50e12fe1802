#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// Runs an outside tool that checks our numbers; empty output when it is
// not installed or fails.
inline QString RunTool(const QString& program, const QStringList& args, const QByteArray& input)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return QString();
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return QString();
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

inline bool HaveTool(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}
