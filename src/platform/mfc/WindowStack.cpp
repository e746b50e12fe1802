/*
 * Orders top-level windows by a serial number kept as a property on each widget: the higher the
 * number, the later the window came to the front. NoteWindowToFront writes it, while
 * RaiseDialogsOverMain and NextWindowForKeys sort the shown dialogs by it. Nothing is locked and
 * widgets are touched directly, so call these on the UI thread.
 */
#include "platform/mfc/WindowStack.h"

#include <QApplication>
#include <QGuiApplication>
#include <QVariant>
#include <QWindow>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace {

const char* const kFrontSerial = "qvFrontSerial";

qulonglong& lastSerial()
{
    static qulonglong serial = 0;
    return serial;
}

qulonglong serialOf(const QWidget* w)
{
    // A window never noted has no such property and reads as 0, below every noted one, since
    // numbering starts at 1.
    return w->property(kFrontSerial).toULongLong();
}

bool isDialogWindow(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return type == Qt::Dialog || type == Qt::Tool;
}

// The shown dialog windows other than skip, lowest first.
std::vector<QWidget*> shownDialogs(const QWidget* main, const QWidget* skip)
{
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != main && w != skip && w->isVisible() && isDialogWindow(w))
            out.push_back(w);
    // Stable, so dialogs that were never noted, all at 0, keep the order Qt lists them in.
    std::stable_sort(out.begin(), out.end(),
                     [](const QWidget* a, const QWidget* b) { return serialOf(a) < serialOf(b); });
    return out;
}

} // namespace

bool WindowSystemStacks()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void NoteWindowToFront(QWidget* window)
{
    if (window && window->isWindow())
        window->setProperty(kFrontSerial, ++lastSerial());
}

QWidget* RaiseDialogsOverMain(QWidget* main, bool restack)
{
    if (!main)
        return nullptr;
    const std::vector<QWidget*> dialogs = shownDialogs(main, nullptr);
    QWidget* modal = QApplication::activeModalWidget();
    // A hidden modal window, or the main window being modal itself, must not take the keys from
    // the choice below.
    if (modal && (modal == main || !modal->isVisible()))
        modal = nullptr;
    if (restack) {
        for (QWidget* w : dialogs)
            if (w != modal)
                w->raise();
        if (modal)
            modal->raise();
    }
    if (modal)
        return modal;
    const QRect area = main->geometry();
    // One dialog must hold the whole main rectangle: over an 800x480 main window, an 800x440
    // dialog leaves the keys with main. An empty list yields false, so back() is reached only with
    // a dialog present.
    const bool covered = std::any_of(dialogs.begin(), dialogs.end(),
                                     [&area](const QWidget* w) { return w->geometry().contains(area); });
    return covered ? dialogs.back() : main;
}

void GiveKeysTo(QWidget* window)
{
    if (!window)
        return;
    if (QWindow* handle = window->windowHandle())
        handle->requestActivate();
    else
        window->activateWindow();
}

QWidget* NextWindowForKeys(const QWidget* window, QWidget* main)
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window && modal->isVisible())
        return modal;
    const std::vector<QWidget*> dialogs = shownDialogs(main, window);
    if (!dialogs.empty())
        return dialogs.back();
    return main && main != window && main->isVisible() ? main : nullptr;
}
