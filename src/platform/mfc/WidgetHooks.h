#pragma once

// Internal: the widgets behind framework windows forward their events to the
// owning CWnd. Not for use outside platform/mfc.

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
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
    static void Mouse(CWnd* w, QMouseEvent* e, int kind)
    {
        const CPoint pt(int(e->position().x()), int(e->position().y()));
        if (kind == 0 && e->button() == Qt::LeftButton)
            w->OnLButtonDown(0, pt);
        else if (kind == 1 && e->button() == Qt::LeftButton)
            w->OnLButtonUp(0, pt);
        else if (kind == 2)
            w->OnMouseMove(0, pt);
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
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (m_owner)
            CWndWidgetHooks::Mouse(m_owner, e, 2);
        Base::mouseMoveEvent(e);
    }

private:
    CWnd* m_owner;
};
