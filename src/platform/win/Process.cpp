/*
 * Starts programs through QProcess and answers file queries in the form of Windows attributes.
 * Both waiting calls share runAndWait, which spins a local event loop until the program ends,
 * fails to start or reaches its time bound; a negative bound means none. FindFiles turns a
 * wildcard into a regular expression and lists one folder, and both it and GetFileAttributes take
 * their flags from attributesOf. Nothing is kept between calls.
 */
#include "platform/win/Process.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

bool CreateProcess(const QString& programFile, const QStringList& arguments, const QString& workingFolder,
                   qint64* processId, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo fi(programFile);
    if (programFile.isEmpty() || !fi.exists())
        return fail(QStringLiteral("program file not found: %1").arg(programFile));
    if (fi.isDir() || !fi.isExecutable())
        return fail(QStringLiteral("not an executable file: %1").arg(programFile));
    qint64 pid = 0;
    if (!QProcess::startDetached(fi.absoluteFilePath(), arguments, workingFolder, &pid))
        return fail(QStringLiteral("could not start %1").arg(programFile));
    if (processId)
        *processId = pid;
    // A caller may reuse one string for several calls, so success wipes an earlier reason.
    if (error)
        error->clear();
    return true;
}

// timeoutMs < 0: no bound.
static ProcessRun runAndWait(const QString& programFile, const QStringList& arguments, const QString& workingFolder,
                             int timeoutMs, int* exitCode, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return ProcessRun::NotStarted;
    };
    const QFileInfo fi(programFile);
    // Unlike CreateProcess, a relative path is refused here, with the same text as a missing file.
    if (programFile.isEmpty() || !fi.isAbsolute() || !fi.exists())
        return fail(QStringLiteral("program file not found: %1").arg(programFile));
    if (fi.isDir() || !fi.isExecutable())
        return fail(QStringLiteral("not an executable file: %1").arg(programFile));
    QProcess process;
    process.setProgram(fi.absoluteFilePath());
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    // The program writes straight to our own output and error streams, so nothing has to be read
    // from it while waiting.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop wait;
    QTimer bound;
    bound.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&process, &QProcess::finished, &wait, &QEventLoop::quit);
    // QProcess does not emit finished when the start fails, so the loop needs this second way out.
    // A crash is followed by finished and is left to that signal.
    QObject::connect(&process, &QProcess::errorOccurred, &wait, [&wait](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            wait.quit();
    });
    QObject::connect(&bound, &QTimer::timeout, &wait, [&] {
        timedOut = true;
        wait.quit();
    });
    process.start();
    // A failed start can be reported inside start() already. Quitting a loop that does not run yet
    // has no effect, so entering it then would wait for a signal that has gone by.
    if (process.state() != QProcess::NotRunning) {
        if (timeoutMs >= 0)
            bound.start(timeoutMs);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (process.error() == QProcess::FailedToStart)
        return fail(QStringLiteral("could not start %1").arg(programFile));
    // The program may end just as the timer fires; it then counts as ended and keeps its real exit
    // code.
    if (timedOut && process.state() != QProcess::NotRunning) {
        process.terminate();
        // The program gets 2 seconds to obey, so a bound of 5000 ms can hold the caller for about
        // 7 seconds or a little more.
        if (!process.waitForFinished(2000)) {
            process.kill();
            process.waitForFinished(-1);
        }
        if (exitCode)
            *exitCode = -1;
        if (error)
            *error = QStringLiteral("%1 did not end within %2 ms").arg(programFile).arg(timeoutMs);
        return ProcessRun::TimedOut;
    }
    // A crash has no exit code of its own and is given as -1, with Ended as the result.
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (error)
        error->clear();
    return ProcessRun::Ended;
}

bool RunProcessAndWait(const QString& programFile, const QStringList& arguments, const QString& workingFolder,
                       int* exitCode, QString* error)
{
    return runAndWait(programFile, arguments, workingFolder, -1, exitCode, error) != ProcessRun::NotStarted;
}

ProcessRun RunProcessAndWaitAtMost(const QString& programFile, const QStringList& arguments,
                                   const QString& workingFolder, int timeoutMs, int* exitCode, QString* error)
{
    // Below zero would mean no bound to runAndWait, so -5 becomes 0.
    return runAndWait(programFile, arguments, workingFolder, std::max(0, timeoutMs), exitCode, error);
}

static DWORD attributesOf(const QFileInfo& fi)
{
    DWORD a = 0;
    if (fi.isDir())
        a |= FILE_ATTRIBUTE_DIRECTORY;
    // The file's own mark, not whether this user may write (root always may).
    if (!(fi.permissions() & QFileDevice::WriteOwner))
        a |= FILE_ATTRIBUTE_READONLY;
    if (fi.fileName().startsWith('.'))
        a |= FILE_ATTRIBUTE_HIDDEN;
    // NORMAL stands alone, for a file with no other mark. A read-only folder named ".cfg" gives
    // 0x10 + 0x01 + 0x02 = 0x13.
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

QList<FindData> FindFiles(const QString& pathPattern)
{
    QList<FindData> out;
    if (pathPattern.isEmpty())
        return out;
    const int slash = pathPattern.lastIndexOf('/');
    // "a*" searches ".", "/a*" searches "/", and "/data/x/a*" searches "/data/x". A path ending in
    // a slash leaves no pattern and finds nothing.
    const QString folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : pathPattern.left(slash);
    const QString pattern = pathPattern.mid(slash + 1);
    if (pattern.isEmpty())
        return out;
    // Only '*' and '?' are wildcards on the device; '[' and the rest are literal.
    QString rx;
    // "log?[1].*" becomes "log.\[1\]\..*"; the anchors added below make it cover the whole name,
    // not a part of it.
    for (QChar c : pattern) {
        if (c == '*')
            rx += QLatin1String(".*");
        else if (c == '?')
            rx += '.';
        else
            rx += QRegularExpression::escape(QString(c));
    }
    const QRegularExpression re(QRegularExpression::anchoredPattern(rx), QRegularExpression::CaseInsensitiveOption);
    QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& fi : entries) {
        if (!re.match(fi.fileName()).hasMatch())
            continue;
        FindData d;
        d.name = fi.fileName();
        d.attributes = attributesOf(fi);
        d.size = fi.isDir() ? 0 : fi.size();
        out.append(d);
    }
    return out;
}

DWORD GetFileAttributes(const QString& path)
{
    if (path.isEmpty())
        return INVALID_FILE_ATTRIBUTES;
    QString p = path;
    // With a trailing slash QFileInfo gives an empty file name, and the hidden mark of "/data/.x/"
    // would be missed. A lone "/" is kept.
    while (p.size() > 1 && p.endsWith('/'))
        p.chop(1);
    const QFileInfo fi(p);
    if (!fi.exists())
        return INVALID_FILE_ATTRIBUTES;
    return attributesOf(fi);
}

bool FolderExists(const QString& path)
{
    const DWORD a = GetFileAttributes(path);
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so it must be ruled out
    // first.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}
