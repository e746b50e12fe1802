#include "scenarios/Desktop.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace scenario {

namespace {

// A descriptor above the standard ones and the one Xvfb is told to write
// to, so that the child's dup2 always makes a fresh, inheritable copy.
int highDescriptor(int fd)
{
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return high;
}

} // namespace

Desktop::Desktop(int width, int height)
{
    int fds[2] = {-1, -1};
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        m_error = QStringLiteral("no pipe for Xvfb");
        return;
    }
    const int readEnd = highDescriptor(fds[0]);
    const int writeEnd = highDescriptor(fds[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd, 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const QByteArray screen = QByteArray::number(width) + 'x' + QByteArray::number(height) + "x24";
    const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", screen.constData(), "-nolisten", "tcp",
                          "-noreset", nullptr};
    const int rc = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(writeEnd);
    if (rc != 0) {
        m_pid = -1;
        ::close(readEnd);
        m_error = QStringLiteral("Xvfb did not start: %1").arg(QString::fromLocal8Bit(strerror(rc)));
        return;
    }
    // The server writes its display number once it takes connections.
    QByteArray number;
    QDeadlineTimer deadline(30000);
    while (!number.endsWith('\n') && !deadline.hasExpired()) {
        pollfd p{readEnd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buf[32];
        const ssize_t n = ::read(readEnd, buf, sizeof buf);
        if (n <= 0)
            break;
        number.append(buf, int(n));
    }
    ::close(readEnd);
    bool isNumber = false;
    number.trimmed().toInt(&isNumber);
    if (!isNumber) {
        m_error = QStringLiteral("Xvfb gave no display number");
        return;
    }
    m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
}

Desktop::~Desktop()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

QProcessEnvironment Desktop::environment(const QProcessEnvironment& base) const
{
    QProcessEnvironment env = base;
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

QString Desktop::xdotool(const QStringList& args, bool* ok) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), args);
    const bool done = p.waitForStarted(10000) && p.waitForFinished(30000);
    if (ok)
        *ok = done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardOutput());
}

QList<Window> Desktop::windows() const
{
    QList<Window> out;
    const QStringList ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                     QStringLiteral(".")})
                                .split(u'\n', Qt::SkipEmptyParts);
    for (const QString& id : ids) {
        bool ok = false;
        const QString name = xdotool({QStringLiteral("getwindowname"), id}, &ok).trimmed();
        if (ok)
            out.append(Window{id.toULong(), name});
    }
    return out;
}

Window Desktop::find(const QString& titlePrefix) const
{
    const QList<Window> all = windows();
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if (it->title.startsWith(titlePrefix))
            return *it;
    return {};
}

Window Desktop::waitFor(const QString& titlePrefix, int ms) const
{
    Window found;
    waitUntil([&] { return bool(found = find(titlePrefix)); }, ms);
    return found ? measured(found) : found;
}

bool Desktop::waitGone(const QString& titlePrefix, int ms) const
{
    return waitUntil([&] { return !find(titlePrefix); }, ms);
}

Window Desktop::waitOnTop(const QString& titlePrefix, int ms) const
{
    Window top;
    waitUntil(
        [&] {
            const QList<Window> all = windows();
            top = !all.isEmpty() && all.last().title.startsWith(titlePrefix) ? all.last() : Window{};
            return bool(top);
        },
        ms);
    return top ? measured(top) : top;
}

unsigned long Desktop::focused() const
{
    bool ok = false;
    const QString id = xdotool({QStringLiteral("getwindowfocus")}, &ok).trimmed();
    return ok ? id.toULong() : 0;
}

int Desktop::visibleCount() const
{
    return int(xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                        QStringLiteral(".")})
                   .split(u'\n', Qt::SkipEmptyParts)
                   .size());
}

QString Desktop::describe() const
{
    QStringList names;
    for (const Window& w : windows())
        names.append(QLatin1Char('[') + w.title + QLatin1Char(']'));
    return names.join(QLatin1Char(' '));
}

Window Desktop::measured(Window w) const
{
    const QStringList lines = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(w.id)})
                                  .split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("WIDTH=")))
            w.width = line.mid(6).toInt();
        else if (line.startsWith(QLatin1String("HEIGHT=")))
            w.height = line.mid(7).toInt();
        else if (line.startsWith(QLatin1String("X=")))
            w.x = line.mid(2).toInt();
        else if (line.startsWith(QLatin1String("Y=")))
            w.y = line.mid(2).toInt();
    }
    return w;
}

void Desktop::click(const Window& w, int x, int y) const
{
    // No --sync: it waits for the pointer to move and stalls some 15 s when
    // it is already there (two taps on one spot). The server handles the
    // move and the press in the order they are sent.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(w.id), QString::number(x),
             QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
}

void Desktop::fill(const Window& w, int x, int y, const QString& text) const
{
    click(w, x, y);
    key(QStringLiteral("ctrl+a"));
    type(text);
}

void Desktop::type(const QString& text) const
{
    // "--" ends the options: a text such as "-2" is typed, not read as one.
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("--"), text});
}

void Desktop::key(const QString& keys) const
{
    xdotool({QStringLiteral("key"), keys});
}

bool Desktop::screenshot(const QString& path) const
{
    QDir().mkpath(QFileInfo(path).path());
    QProcess p;
    p.start(QStringLiteral("import"),
            {QStringLiteral("-display"), m_display, QStringLiteral("-window"), QStringLiteral("root"), path});
    return p.waitForStarted(10000) && p.waitForFinished(30000) && p.exitCode() == 0;
}

QImage Desktop::grab(const QRect& area) const
{
    QProcess p;
    p.start(QStringLiteral("import"), {QStringLiteral("-display"), m_display, QStringLiteral("-window"),
                                       QStringLiteral("root"), QStringLiteral("-crop"),
                                       QStringLiteral("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y()),
                                       QStringLiteral("png:-")});
    if (!p.waitForStarted(10000) || !p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QImage::fromData(p.readAllStandardOutput(), "PNG");
}

} // namespace scenario
