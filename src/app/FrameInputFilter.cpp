#include "app/FrameInputFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <cstdint>

#include "app/MainFrame.h"
#include "frame/HotKeys.h"
#include "platform/mfc/VirtualKeys.h"
#include "platform/mfc/WindowStack.h"

bool CFrameInputFilter::eventFilter(QObject* obj, QEvent* e)
{
    auto* w = qobject_cast<QWidget*>(obj);
    QWidget* frameWidget = m_frame->GetWidget();
    if (!w || !frameWidget)
        return false;
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(e);
        // Character keys never stand for the device's application keys.
        if (ke->key() > 0xFF) {
            int id = 0;
            const UINT vk = VirtualKeyFromQt(ke->key());
            if (const HWND target = AppHotKeyTarget(vk, &id)) {
                if (target == m_frame->GetSafeHwnd()) {
                    MSG msg{target, WM_HOTKEY, WPARAM(id), 0};
                    m_frame->PreTranslateMessage(&msg);
                } else {
                    ::PostMessage(target, WM_HOTKEY, WPARAM(id), 0);
                }
                return true;
            }
        }
        if (w->window() != frameWidget || w != (QApplication::focusWidget() ? QApplication::focusWidget() : w))
            return false;
        // Accented letters share their numbers with the device's keys
        // (0xC1-0xCF); they are text for the focused field, nothing else.
        if (ke->key() >= 0x80 && ke->key() <= 0xFF)
            return false;
        MSG msg{m_frame->GetSafeHwnd(), WM_KEYDOWN, WPARAM(VirtualKeyFromQt(ke->key())), 0};
        return m_frame->PreTranslateMessage(&msg) != FALSE;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        if (w->window() != frameWidget || w != m_lastMouseTarget(e, w))
            return false;
        auto* me = static_cast<QMouseEvent*>(e);
        const bool dbl = e->type() == QEvent::MouseButtonDblClick;
        UINT m = dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
        if (me->button() == Qt::RightButton)
            m = dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
        else if (me->button() == Qt::MiddleButton)
            m = dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN;
        const QPoint g = me->globalPosition().toPoint();
        m_frame->m_lastInputPoint = CPoint(g.x(), g.y());
        MSG msg{m_frame->GetSafeHwnd(), m, 0, 0};
        if (m_frame->PreTranslateMessage(&msg))
            return true;
        // A press in a child window (the map) is that window's own.
        if (m == WM_MBUTTONDOWN && w == frameWidget)
            m_frame->WindowProc(WM_MBUTTONDOWN, 0, 0);
        return false;
    }
    case QEvent::Wheel: {
        if (w->window() != frameWidget || w != m_lastMouseTarget(e, w))
            return false;
        auto* we = static_cast<QWheelEvent*>(e);
        const QPoint g = we->globalPosition().toPoint();
        m_frame->m_lastInputPoint = CPoint(g.x(), g.y());
        const int delta = we->angleDelta().y();
        MSG msg{m_frame->GetSafeHwnd(), WM_MOUSEWHEEL, WPARAM(std::intptr_t(delta)), 0};
        if (m_frame->PreTranslateMessage(&msg))
            return true;
        m_frame->WindowProc(WM_MOUSEWHEEL, WPARAM(std::intptr_t(delta)), 0);
        return true;
    }
    case QEvent::WindowActivate:
        if (w == frameWidget) {
            // Under a dialog that covers it the frame never has the focus
            // on the controller: the window system's activation is handed
            // straight back, without the move and the raise of full screen
            // that would bring the frame up and the dialog after it.
            if (WindowSystemStacks()) {
                QWidget* keys = RaiseDialogsOverMain(frameWidget, false);
                if (keys != frameWidget) {
                    GiveKeysTo(keys);
                    return false;
                }
            }
            m_frame->SetFullScreen(1);
        }
        return false;
    default:
        return false;
    }
}

QWidget* CFrameInputFilter::m_lastMouseTarget(QEvent* e, QWidget* w)
{
    const QPoint g = e->type() == QEvent::Wheel ? static_cast<QWheelEvent*>(e)->globalPosition().toPoint()
                                                : static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
    QWidget* under = w->window()->childAt(w->window()->mapFromGlobal(g));
    return under ? under : w->window();
}
