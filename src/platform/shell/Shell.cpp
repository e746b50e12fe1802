/*
 * Keeps the shell state as dynamic properties on the window itself, so it lasts as long as the
 * window and reads as false where it was not set. SHFullScreen checks the flags before it changes
 * anything, then the three query functions read the properties back. The input panel is one shared
 * object whose setters signal only real changes.
 */
#include "platform/shell/Shell.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

static const char* kTaskBarHidden = "qvTaskBarHidden";
static const char* kSipButtonHidden = "qvSipButtonHidden";
static const char* kStartIconHidden = "qvStartIconHidden";

bool SHFullScreen(QWidget* window, unsigned flags)
{
    if (!window || !window->isWindow())
        return false;
    // Contradicting flags in one call are refused rather than guessed at.
    if (((flags & SHFS_SHOWTASKBAR) && (flags & SHFS_HIDETASKBAR))
        || ((flags & SHFS_SHOWSIPBUTTON) && (flags & SHFS_HIDESIPBUTTON))
        || ((flags & SHFS_SHOWSTARTICON) && (flags & SHFS_HIDESTARTICON)))
        return false;
    if (flags & SHFS_HIDESIPBUTTON)
        window->setProperty(kSipButtonHidden, true);
    if (flags & SHFS_SHOWSIPBUTTON)
        window->setProperty(kSipButtonHidden, false);
    if (flags & SHFS_HIDESTARTICON)
        window->setProperty(kStartIconHidden, true);
    if (flags & SHFS_SHOWSTARTICON)
        window->setProperty(kStartIconHidden, false);
    if (flags & SHFS_HIDETASKBAR) {
        window->setProperty(kTaskBarHidden, true);
        // The show functions would make a hidden window appear, so a hidden one only gets its
        // state changed and comes up full screen when it is shown later.
        if (window->isVisible())
            window->showFullScreen();
        else
            window->setWindowState(window->windowState() | Qt::WindowFullScreen);
    }
    if (flags & SHFS_SHOWTASKBAR) {
        window->setProperty(kTaskBarHidden, false);
        if (window->isVisible())
            window->showNormal();
        else
            window->setWindowState(window->windowState() & ~Qt::WindowFullScreen);
    }
    return true;
}

bool IsTaskBarHidden(const QWidget* window)
{
    return window && window->property(kTaskBarHidden).toBool();
}

bool IsSipButtonHidden(const QWidget* window)
{
    return window && window->property(kSipButtonHidden).toBool();
}

bool IsStartIconHidden(const QWidget* window)
{
    return window && window->property(kStartIconHidden).toBool();
}

CInputPanel& CInputPanel::Instance()
{
    static CInputPanel panel;
    return panel;
}

void CInputPanel::SetOpen(bool open)
{
    if (open == m_open)
        return;
    // The new state is stored before the signal goes out, so a slot that asks IsOpen or GetHeight
    // already gets the new values.
    m_open = open;
    emit StateChanged(m_open, GetHeight());
}

void CInputPanel::SetOpenHeight(int pixels)
{
    pixels = qMax(0, pixels);
    if (pixels == m_openHeight)
        return;
    m_openHeight = pixels;
    // A closed panel reports height 0 whatever is stored, so listeners hear of the new height only
    // when the panel opens.
    if (m_open)
        emit StateChanged(m_open, GetHeight());
}

void MessageBeep(unsigned /*type*/)
{
    QApplication::beep();
}
