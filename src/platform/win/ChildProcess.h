#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

// A program this one starts and watches: an argument list that reaches it
// whole (no shell), variables added to our environment, waits bounded by
// the caller, and an end that kills and reaps it.
class ChildProcess
{
public:
    ChildProcess();
    ~ChildProcess(); // a program still running is ended and reaped

    // false, with the reason in *error, when the file is missing, not
    // executable, or cannot be started.
    bool Start(const QString& programFile, const QStringList& arguments, const QStringList& environment = {},
               QString* error = nullptr);
    // true when the program has ended (now or within the time).
    bool WaitForEnd(int milliseconds);
    bool IsRunning() const;
    qint64 ProcessId() const;
    // Asks it to end, then kills it; returns once it is reaped.
    void End();
    int ExitCode() const;

private:
    std::unique_ptr<QProcess> m_process;
};
