#pragma once

// Internal: the widgets behind framework windows forward their events to the
// owning CWnd. Not for use outside platform/mfc.

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QWidget>

#include "platform/mfc/DC.h"
#include "platform/mfc/VirtualKeys.h"
#include "platform/mfc/Wnd.h"

class CWndWidgetHooks
{
public:
    static void Paint(CWnd* w, QWidget* widget)
    {
        QPainter p(widget);
        CDC dc(&p);
        w->OnPaint(dc);
    }
    static void Resize(CWnd* w, QResizeEvent* e) { w->OnSize(0, e->size().width(), e->size().height()); }
    static void Move(CWnd* w, QMoveEvent* e) { w->OnWindowMoved(e->pos().x(), e->pos().y()); }
    static void Close(CWnd* w, QCloseEvent* e)
    {
        // The window decides for itself whether a close request destroys it.
        e->ignore();
        w->OnClose();
    }
    static bool Key(CWnd* w, QKeyEvent* e)
    {
        return w->OnKeyDown(VirtualKeyFromQt(e->key()), e->isAutoRepeat() ? 2 : 1, 0) != FALSE;
    }
    // The key and button state a mouse message carries: the buttons held
    // after the event (a press includes its button, a release does not).
    static UINT MouseFlags(const QMouseEvent* e)
    {
        UINT flags = 0;
        const Qt::MouseButtons b = e->buttons();
        if (b & Qt::LeftButton)
            flags |= MK_LBUTTON;
        if (b & Qt::RightButton)
            flags |= MK_RBUTTON;
        if (b & Qt::MiddleButton)
            flags |= MK_MBUTTON;
        if (e->modifiers() & Qt::ShiftModifier)
            flags |= MK_SHIFT;
        if (e->modifiers() & Qt::ControlModifier)
            flags |= MK_CONTROL;
        return flags;
    }
    static void Mouse(CWnd* w, QMouseEvent* e, int kind)
    {
        const CPoint pt(int(e->position().x()), int(e->position().y()));
        const UINT flags = MouseFlags(e);
        if (kind == 0 && e->button() == Qt::LeftButton)
            w->OnLButtonDown(flags, pt);
        else if (kind == 1 && e->button() == Qt::LeftButton)
            w->OnLButtonUp(flags, pt);
        else if (kind == 0 && e->button() == Qt::MiddleButton)
            w->OnMButtonDown(flags, pt);
        else if (kind == 1 && e->button() == Qt::MiddleButton)
            w->OnMButtonUp(flags, pt);
        else if (kind == 2)
            w->OnMouseMove(flags, pt);
        else if (kind == 3 && e->button() == Qt::LeftButton)
            w->OnLButtonDblClk(flags, pt);
    }
};

// Lets a window cut its widget loose when it is destroyed, so events that Qt
// still delivers to the widget before deleting it never reach a gone window.
class CWndHookTarget
{
public:
    virtual ~CWndHookTarget() = default;
    virtual void Detach() = 0;
};

template <class Base>
class HookedWidget : public Base, public CWndHookTarget
{
public:
    HookedWidget(CWnd* owner, QWidget* parent) : Base(parent), m_owner(owner) {}
    void Detach() override { m_owner = nullptr; }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        if (m_owner)
            CWndWidgetHooks::Paint(m_owner, this);
        else
            Base::paintEvent(e);
    }
    void resizeEvent(QResizeEvent* e) override
    {
        Base::resizeEvent(e);
        if (m_owner)
            CWndWidgetHooks::Resize(m_owner, e);
    }
    void moveEvent(QMoveEvent* e) override
    {
        Base::moveEvent(e);
        if (m_owner)
            CWndWidgetHooks::Move(m_owner, e);
    }
    void closeEvent(QCloseEvent* e) override
    {
        if (m_owner)
            CWndWidgetHooks::Close(m_owner, e);
        else
            Base::closeEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (!m_owner || !CWndWidgetHooks::Key(m_owner, e))
            Base::keyPressEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (m_owner)
            CWndWidgetHooks::Mouse(m_owner, e, 0);
        Base::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (m_owner)
            CWndWidgetHooks::Mouse(m_owner, e, 1);
        Base::mouseReleaseEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (m_owner)
            CWndWidgetHooks::Mouse(m_owner, e, 3);
        Base::mouseDoubleClickEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (m_owner)
            CWndWidgetHooks::Mouse(m_owner, e, 2);
        Base::mouseMoveEvent(e);
    }

private:
    CWnd* m_owner;
};
