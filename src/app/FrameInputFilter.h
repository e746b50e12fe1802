#pragma once

#include <QObject>

class CMainFrame;
class QEvent;
class QWidget;

// Offers the frame's input to its pre-translation before the widgets see it,
// and turns registered hardware keys into WM_HOTKEY.
class CFrameInputFilter : public QObject
{
public:
    explicit CFrameInputFilter(CMainFrame* frame) : m_frame(frame) {}

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    // Mouse events travel up the parents when ignored; offer them once, at
    // the widget under the pointer.
    static QWidget* m_lastMouseTarget(QEvent* e, QWidget* w);

    CMainFrame* m_frame;
};
