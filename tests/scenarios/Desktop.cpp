#include "scenarios/Desktop.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Last: Xlib's macros (None, Bool, Status) must not reach the headers above.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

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
    // Watching from the start: every window the program maps is seen drawn.
    connection();
}

Desktop::~Desktop()
{
    if (m_x)
        XCloseDisplay(m_x);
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

// The screen's windows are read over one connection of the scenario's own:
// a process per question (xdotool's search and name reads) took some 25 ms
// each, most of a scenario's time. The order is xdotool's, which the
// scenarios were written against: each level of the tree in stacking order,
// bottom first, before the levels below it.
_XDisplay* Desktop::connection() const
{
    if (!m_x && ok()) {
        // A window may go between the question and its answer: such errors
        // leave the answer empty instead of ending the test process.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        m_x = XOpenDisplay(m_display.toLatin1().constData());
        // Maps and drawing come in the server's order on this connection, so
        // a window's first drawing is never taken for one before its map.
        int events = 0, errors = 0;
        if (m_x && XDamageQueryExtension(m_x, &events, &errors)) {
            m_damageEvent = events;
            XDamageCreate(m_x, DefaultRootWindow(m_x), XDamageReportRawRectangles);
        }
        if (m_x)
            XSelectInput(m_x, DefaultRootWindow(m_x), SubstructureNotifyMask);
    }
    return m_x;
}

void Desktop::readEvents() const
{
    Display* x = connection();
    while (x && XPending(x)) {
        XEvent e;
        XNextEvent(x, &e);
        if (e.type == MapNotify) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(x, e.xmap.window, &a))
                m_undrawn.insert(e.xmap.window, QRect(a.x, a.y, a.width, a.height));
        } else if (e.type == ConfigureNotify && m_undrawn.contains(e.xconfigure.window)) {
            const XConfigureEvent& c = e.xconfigure;
            m_undrawn.insert(c.window, QRect(c.x, c.y, c.width, c.height));
        } else if (e.type == UnmapNotify) {
            m_undrawn.remove(e.xunmap.window);
        } else if (e.type == DestroyNotify) {
            m_undrawn.remove(e.xdestroywindow.window);
        } else if (m_damageEvent >= 0 && e.type == m_damageEvent + XDamageNotify) {
            const XRectangle& r = reinterpret_cast<const XDamageNotifyEvent&>(e).area;
            const QRect area(r.x, r.y, r.width, r.height);
            for (auto it = m_undrawn.begin(); it != m_undrawn.end();)
                it = it.value().intersects(area) ? m_undrawn.erase(it) : std::next(it);
        }
    }
}

bool Desktop::awaitDrawn(const Window& w, int ms) const
{
    return waitUntil(
        [&] {
            readEvents();
            return !m_undrawn.contains(w.id);
        },
        ms);
}

namespace {

QString windowName(Display* x, ::Window w)
{
    const Atom netName = XInternAtom(x, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    QString name;
    if (XGetWindowProperty(x, w, netName, 0, 65536, False, utf8, &type, &format, &items, &after, &data) == Success &&
        data && items > 0)
        name = QString::fromUtf8(reinterpret_cast<const char*>(data), int(items));
    if (data)
        XFree(data);
    if (!name.isEmpty())
        return name;
    XTextProperty text{};
    if (XGetWMName(x, w, &text) && text.value) {
        name = QString::fromLocal8Bit(reinterpret_cast<const char*>(text.value), int(text.nitems));
        XFree(text.value);
    }
    return name;
}

bool viewable(Display* x, ::Window w)
{
    XWindowAttributes a{};
    return XGetWindowAttributes(x, w, &a) && a.map_state == IsViewable;
}

bool hasClass(Display* x, ::Window w)
{
    XClassHint hint{};
    if (!XGetClassHint(x, w, &hint))
        return false;
    const bool named = hint.res_class && *hint.res_class;
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return named;
}

// Viewable windows that pass keep, each level before the ones below it.
template <class Keep>
void visibleWindows(Display* x, ::Window parent, const Keep& keep)
{
    ::Window root = 0, up = 0;
    ::Window* children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(x, parent, &root, &up, &children, &n))
        return;
    for (unsigned int i = 0; i < n; ++i)
        if (viewable(x, children[i]))
            keep(children[i]);
    for (unsigned int i = 0; i < n; ++i)
        visibleWindows(x, children[i], keep);
    if (children)
        XFree(children);
}

} // namespace

QList<Window> Desktop::windows() const
{
    QList<Window> out;
    Display* x = connection();
    if (!x)
        return out;
    visibleWindows(x, DefaultRootWindow(x), [&](::Window w) {
        const QString name = windowName(x, w);
        if (!name.isEmpty())
            out.append(Window{w, name});
    });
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

bool Desktop::hasFocus(const Window& w) const
{
    Display* x = connection();
    if (!x)
        return false;
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    // Up to the top-level window the focus lies in.
    while (focus != 0 && focus != PointerRoot && focus != w.id) {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(x, focus, &root, &parent, &children, &n))
            return false;
        if (children)
            XFree(children);
        if (parent == root)
            break;
        focus = parent;
    }
    return focus == w.id;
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

int Desktop::visibleCount() const
{
    Display* x = connection();
    if (!x)
        return 0;
    int n = 0;
    visibleWindows(x, DefaultRootWindow(x), [&](::Window w) { n += hasClass(x, w); });
    return n;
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
    Display* x = connection();
    XWindowAttributes a{};
    if (!x || !XGetWindowAttributes(x, w.id, &a))
        return w;
    w.width = a.width;
    w.height = a.height;
    w.x = a.x;
    w.y = a.y;
    // Inside another window: where it lies on the screen.
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(x, w.id, &root, &parent, &children, &n)) {
        if (children)
            XFree(children);
        ::Window child = 0;
        if (parent != a.root)
            XTranslateCoordinates(x, w.id, a.root, 0, 0, &w.x, &w.y, &child);
    }
    return w;
}

namespace {

KeyCode keyCode(Display* x, const QString& name)
{
    static const QHash<QString, QString> modifiers{{QStringLiteral("ctrl"), QStringLiteral("Control_L")},
                                                   {QStringLiteral("shift"), QStringLiteral("Shift_L")},
                                                   {QStringLiteral("alt"), QStringLiteral("Alt_L")},
                                                   {QStringLiteral("super"), QStringLiteral("Super_L")}};
    const KeySym sym = XStringToKeysym(modifiers.value(name.toLower(), name).toLatin1().constData());
    return sym == NoSymbol ? 0 : XKeysymToKeycode(x, sym);
}

// The key and whether shift is held for one character; no key when the
// keyboard has none for it.
struct Stroke
{
    KeyCode code = 0;
    bool shift = false;
};

Stroke strokeFor(Display* x, QChar c)
{
    const char16_t u = c.unicode();
    const KeySym sym = u == u'\n' ? XK_Return : u == u'\t' ? XK_Tab : u < 0x100 ? KeySym(u) : KeySym(0x01000000u | u);
    const KeyCode code = XKeysymToKeycode(x, sym);
    if (!code)
        return {};
    if (XkbKeycodeToKeysym(x, code, 0, 0) == sym)
        return {code, false};
    if (XkbKeycodeToKeysym(x, code, 0, 1) == sym)
        return {code, true};
    return {};
}

void tap(Display* x, KeyCode code)
{
    XTestFakeKeyEvent(x, code, True, CurrentTime);
    XTestFakeKeyEvent(x, code, False, CurrentTime);
}

} // namespace

// Pointer and keys go through the XTest extension on the scenario's own
// connection, as xdotool sends them, without a process per tap; xdotool
// stays for what the keyboard has no key for.
void Desktop::click(const Window& w, int x, int y) const
{
    awaitDrawn(w);
    Display* d = connection();
    const Window at = measured(w);
    if (!d || !at.id)
        return;
    XTestFakeMotionEvent(d, DefaultScreen(d), at.x + x, at.y + y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
}

void Desktop::drag(const Window& w, int x0, int y0, int x1, int y1, int steps) const
{
    awaitDrawn(w);
    Display* d = connection();
    const Window at = measured(w);
    if (!d || !at.id)
        return;
    steps = std::max(1, steps);
    XTestFakeMotionEvent(d, DefaultScreen(d), at.x + x0, at.y + y0, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    for (int i = 1; i <= steps; ++i) {
        XTestFakeMotionEvent(d, DefaultScreen(d), at.x + x0 + (x1 - x0) * i / steps, at.y + y0 + (y1 - y0) * i / steps,
                             CurrentTime);
        XSync(d, False);
    }
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
}

void Desktop::fill(const Window& w, int x, int y, const QString& text) const
{
    click(w, x, y);
    key(QStringLiteral("ctrl+a"));
    type(text);
}

// Keys go where the keyboard's focus is when the server takes them. A
// window that has just come takes the focus a moment later, and no person
// is quick enough to type into the one under it meanwhile: the keys wait
// for the newest window to have the focus, or for a moment to pass.
void Desktop::awaitFocus() const
{
    Display* x = connection();
    if (!x)
        return;
    // Windows the server places without a window manager (notes, popups)
    // never take the focus; a popup grabs the keys instead.
    QList<Window> all = windows();
    while (!all.isEmpty()) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(x, all.last().id, &a) && !a.override_redirect)
            break;
        all.removeLast();
    }
    if (!all.isEmpty())
        waitUntil([&] { return hasFocus(all.last()); }, 5000);
}

void Desktop::type(const QString& text) const
{
    awaitFocus();
    Display* d = connection();
    QList<Stroke> strokes;
    for (QChar c : text) {
        const Stroke s = d ? strokeFor(d, c) : Stroke{};
        if (!s.code) {
            // "--" ends the options: a text such as "-2" is typed, not read as one.
            xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("--"), text});
            return;
        }
        strokes.append(s);
    }
    const KeyCode shift = keyCode(d, QStringLiteral("shift"));
    for (const Stroke& s : strokes) {
        if (s.shift)
            XTestFakeKeyEvent(d, shift, True, CurrentTime);
        tap(d, s.code);
        if (s.shift)
            XTestFakeKeyEvent(d, shift, False, CurrentTime);
    }
    if (d)
        XSync(d, False);
}

void Desktop::key(const QString& keys) const
{
    awaitFocus();
    Display* d = connection();
    QList<KeyCode> chord;
    for (const QString& name : keys.split(u'+'))
        chord.append(d ? keyCode(d, name) : KeyCode(0));
    if (chord.contains(KeyCode(0))) {
        xdotool({QStringLiteral("key"), keys});
        return;
    }
    for (KeyCode c : chord)
        XTestFakeKeyEvent(d, c, True, CurrentTime);
    for (auto it = chord.crbegin(); it != chord.crend(); ++it)
        XTestFakeKeyEvent(d, *it, False, CurrentTime);
    XSync(d, False);
}

bool Desktop::screenshot(const QString& path) const
{
    QDir().mkpath(QFileInfo(path).path());
    Display* x = connection();
    if (!x)
        return false;
    const QImage all = grab(QRect(0, 0, DisplayWidth(x, DefaultScreen(x)), DisplayHeight(x, DefaultScreen(x))));
    return !all.isNull() && all.save(path, "PNG");
}

QImage Desktop::grab(const QRect& area) const
{
    Display* x = connection();
    if (!x)
        return {};
    const QRect shown = area.intersected(QRect(0, 0, DisplayWidth(x, DefaultScreen(x)), DisplayHeight(x, DefaultScreen(x))));
    if (shown.isEmpty())
        return {};
    XImage* image = XGetImage(x, DefaultRootWindow(x), shown.x(), shown.y(), unsigned(shown.width()),
                              unsigned(shown.height()), AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage out(shown.size(), QImage::Format_RGB32);
    for (int row = 0; row < shown.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(row));
        for (int col = 0; col < shown.width(); ++col)
            line[col] = 0xFF000000u | (XGetPixel(image, col, row) & 0xFFFFFFu);
    }
    XDestroyImage(image);
    return out;
}

} // namespace scenario
