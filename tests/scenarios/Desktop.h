#pragma once
// A virtual screen of the scenario's own and the hands that work on it: an
// Xvfb started with -displayfd (no display number is guessed), windows found
// by their titles, the screen read and clicks, keys and typed text sent over
// a connection of its own. Waits poll a state with a deadline.

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

#include <sys/types.h>

struct _XDisplay;

namespace scenario {

// Polls cond every few milliseconds until it holds or ms have passed; the
// condition's last value. Generous deadlines keep a busy machine from failing
// a scenario; the poll itself is short.
template <class Cond>
bool waitUntil(Cond cond, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    for (;;) {
        if (cond())
            return true;
        if (deadline.hasExpired())
            return cond();
        QThread::msleep(15);
    }
}

struct Window
{
    unsigned long id = 0;
    QString title;
    int width = 0, height = 0;
    // Top-left corner on the screen.
    int x = 0, y = 0;
    explicit operator bool() const { return id != 0; }
};

class Desktop
{
public:
    // Starts Xvfb on a free display of its own choosing (640 x 480, the
    // controller's screen); ok() says whether it came up.
    Desktop(int width = 640, int height = 480);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    bool ok() const { return !m_display.isEmpty(); }
    QString display() const { return m_display; }
    QString error() const { return m_error; }

    // The visible top-level windows, newest last.
    QList<Window> windows() const;
    // The newest visible window whose title starts with prefix.
    Window find(const QString& titlePrefix) const;
    // Waits for such a window; an empty Window when none came.
    Window waitFor(const QString& titlePrefix, int ms = 30000) const;
    // Waits until no visible window has that title prefix.
    bool waitGone(const QString& titlePrefix, int ms = 30000) const;
    // Waits until the newest window has that title prefix: the window a
    // person sees on top.
    Window waitOnTop(const QString& titlePrefix, int ms = 30000) const;
    // Every visible top-level window, named or not (a list's popup has no
    // name).
    int visibleCount() const;
    // Names of the windows shown, for failure messages.
    QString describe() const;

    // The window with its size filled in.
    Window measured(Window w) const;
    // Whether the keyboard's focus lies in the window.
    bool hasFocus(const Window& w) const;

    // Waits until the window has been drawn since it was last mapped: a
    // person taps what they see, and a window places its controls as it
    // first draws. False when ms passed first.
    bool awaitDrawn(const Window& w, int ms = 5000) const;

    // A left click at a point of the window (its own coordinates), once the
    // window has been drawn.
    void click(const Window& w, int x, int y) const;
    // The left button pressed at one point of the window, the pointer moved
    // to another in steps, as a hand drags, and released there.
    void drag(const Window& w, int x0, int y0, int x1, int y1, int steps = 8) const;
    // A click that selects a field's whole text, then the text typed over it.
    void fill(const Window& w, int x, int y, const QString& text) const;
    void type(const QString& text) const;
    // One key or chord by its X name ("Return", "Tab", "ctrl+a").
    void key(const QString& keys) const;

    // The whole screen as a PNG at path; false when the tool failed.
    bool screenshot(const QString& path) const;
    // A part of the screen as it shows now (screen coordinates); a null
    // image when the tool failed. What a person sees change where no window
    // comes or goes: a bar that shows other buttons.
    QImage grab(const QRect& area) const;

    // The environment a program on this screen needs.
    QProcessEnvironment environment(const QProcessEnvironment& base) const;

private:
    QString xdotool(const QStringList& args, bool* ok = nullptr) const;
    // The scenario's own connection to the screen, opened on first use.
    _XDisplay* connection() const;
    // Waits a moment for the newest window to have the keyboard.
    void awaitFocus() const;
    // Takes what the server has told of windows mapped and of drawing.
    void readEvents() const;

    pid_t m_pid = -1;
    mutable _XDisplay* m_x = nullptr;
    // The damage extension's first event number, -1 without it.
    mutable int m_damageEvent = -1;
    // Windows mapped and not drawn into since, by their place on the screen.
    mutable QHash<unsigned long, QRect> m_undrawn;
    QString m_display;
    QString m_error;
};

} // namespace scenario
