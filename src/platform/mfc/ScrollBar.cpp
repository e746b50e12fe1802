/*
 * Implements a vertical scroll bar and a horizontal track bar over Qt's sliders, plus the painted
 * look of the scroll bar. In both, the members hold the true range and position, and Apply copies
 * them into the widget. On a user's action the scroll bar puts the slider back and sends
 * WM_VSCROLL, leaving the owner to answer with SetScrollPos; the track bar takes the new position
 * first and then sends WM_HSCROLL. Both set m_applying while they change the widget themselves, so
 * that their own signal handlers do not take the change for a user's action.
 */
#include "platform/mfc/ScrollBar.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <algorithm>

#include "platform/mfc/SysDraw.h"

namespace {

// Qt draws the arrows; the trough and the thumb are painted over them in the
// system colours, the thumb with the raised edge of a button.
class ControllerScrollBarStyle : public QProxyStyle
{
public:
    // A fresh style of the application's kind is created because QProxyStyle takes ownership of
    // its base; given the application's own style object, it would take that over.
    ControllerScrollBarStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        // The base paints the whole control first, arrows included. Other controls need nothing
        // more and leave below.
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar)
            return;
        const QColor face = ColorFromRef(GetSysColor(COLOR_BTNFACE));
        const QColor light = ColorFromRef(GetSysColor(COLOR_BTNHIGHLIGHT));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        // The trough: half way between the face and white, as the dithered
        // trough of the controller reads.
        const QColor trough((face.red() + light.red()) / 2, (face.green() + light.green()) / 2,
                            (face.blue() + light.blue()) / 2);
        painter->fillRect(subControlRect(control, bar, SC_ScrollBarGroove, widget), trough);
        const QRect thumb = subControlRect(control, bar, SC_ScrollBarSlider, widget);
        // With nothing to scroll only the trough is painted. The thumb must be over 2 pixels each
        // way because the inner frame is one pixel smaller on every side: 3 pixels leave it 1.
        if (bar->maximum > bar->minimum && thumb.width() > 2 && thumb.height() > 2) {
            painter->fillRect(thumb, face);
            // The bottom and right lines come last, so the two corners shared with the light lines
            // take the dark colour.
            const auto frame = [painter](QRect r, const QColor& topLeft, const QColor& bottomRight) {
                painter->setPen(topLeft);
                painter->drawLine(r.topLeft(), r.topRight());
                painter->drawLine(r.topLeft(), r.bottomLeft());
                painter->setPen(bottomRight);
                painter->drawLine(r.bottomLeft(), r.bottomRight());
                painter->drawLine(r.topRight(), r.bottomRight());
            };
            frame(thumb, light, ColorFromRef(GetSysColor(COLOR_3DDKSHADOW)));
            frame(thumb.adjusted(1, 1, -1, -1), face, ColorFromRef(GetSysColor(COLOR_BTNSHADOW)));
        }
        painter->restore();
    }
};

} // namespace

void UseControllerScrollBarLook(QScrollBar* bar)
{
    if (!bar || !qApp)
        return;
    // One style for every bar, living as long as the application; a bar
    // never takes ownership of its style.
    static QPointer<ControllerScrollBarStyle> style;
    // The QPointer turns null when the application deletes the style with its other children, so a
    // later application object would get a new one instead of a dangling pointer.
    if (!style) {
        style = new ControllerScrollBarStyle;
        style->setParent(qApp);
    }
    bar->setStyle(style);
}

QWidget* CScrollBar::CreateWidget(QWidget* parent)
{
    auto* bar = new QScrollBar(Qt::Vertical, parent);
    bar->setFocusPolicy(Qt::NoFocus);
    UseControllerScrollBarLook(bar);
    // Qt emits actionTriggered when the slider position has moved but before the value follows it,
    // which leaves room to change the position here. Stepping down from 10, track is 11, the
    // slider goes back to 10 and the owner gets SB_LINEDOWN with 11; the bar moves if the owner
    // calls SetScrollPos(11).
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [this, bar](int action) {
        if (m_applying)
            return;
        UINT code = SB_ENDSCROLL;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
        case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
        default: return;
        }
        const int track = bar->sliderPosition();
        // Kept for the release: the slider is put back below, so by then the widget no longer
        // knows where the drag had got to.
        m_lastTrack = track;
        // Undo Qt's own step; the owner's answer sets the position.
        m_applying = true;
        bar->setSliderPosition(m_pos);
        m_applying = false;
        SendRequest(code, track);
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [this] {
        if (!m_applying)
            SendRequest(SB_THUMBPOSITION, m_lastTrack);
    });
    return bar;
}

// The position travels in 16 bits: SB_THUMBTRACK at 300 gives 0x012C0005, while 70000 would arrive
// as 4464. Without a parent nothing is sent.
void CScrollBar::SendRequest(UINT code, int trackPos)
{
    if (CWnd* owner = GetParent()) {
        const WPARAM wp = WPARAM(code & 0xFFFF) | (WPARAM(trackPos & 0xFFFF) << 16);
        owner->SendMessage(WM_VSCROLL, wp, LPARAM(GetSafeHwnd()));
    }
}

void CScrollBar::SetScrollRange(int minPos, int maxPos, int page)
{
    m_min = minPos;
    m_max = std::max(minPos, maxPos);
    m_page = std::max(0, page);
    // The highest position leaves a full page in view: 0 to 99 with a page of 10 ends at 90, and a
    // page of 0 or 1 ends at 99. The outer max holds that limit at m_min when the page exceeds the
    // range, as std::clamp needs its bounds in order.
    m_pos = std::clamp(m_pos, m_min, std::max(m_min, m_max - std::max(0, m_page - 1)));
    Apply();
}

// Sends the owner nothing, so it can be called from within the WM_VSCROLL handler.
int CScrollBar::SetScrollPos(int pos)
{
    const int old = m_pos;
    const int top = std::max(m_min, m_max - std::max(0, m_page - 1));
    m_pos = std::clamp(pos, m_min, top);
    Apply();
    return old;
}

int CScrollBar::GetPreferredWidth() const
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

void CScrollBar::Apply()
{
    auto* bar = qobject_cast<QScrollBar*>(GetWidget());
    if (!bar)
        return;
    m_applying = true;
    // Qt's maximum is the last position, not the last line, and the page step sets the thumb's
    // share: 0 to 90 with a step of 10 gives a tenth of the trough. The range must precede the
    // value, which Qt would otherwise clamp to the old range.
    bar->setRange(m_min, std::max(m_min, m_max - std::max(0, m_page - 1)));
    bar->setPageStep(std::max(1, m_page));
    bar->setSingleStep(1);
    bar->setValue(m_pos);
    bar->setSliderPosition(m_pos);
    m_applying = false;
}

QWidget* CSliderCtrl::CreateWidget(QWidget* parent)
{
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setFocusPolicy(Qt::NoFocus);
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [this, bar](int action) {
        if (m_applying)
            return;
        UINT code = TB_ENDTRACK;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: code = TB_LINEUP; break;
        case QAbstractSlider::SliderSingleStepAdd: code = TB_LINEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = TB_PAGEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = TB_PAGEDOWN; break;
        case QAbstractSlider::SliderMove: code = TB_THUMBTRACK; break;
        case QAbstractSlider::SliderToMinimum: code = TB_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = TB_BOTTOM; break;
        default: return;
        }
        // The slider position already holds the action's result.
        Step(code, bar->sliderPosition());
    });
    // Ends a drag: Step sends TB_THUMBPOSITION and then TB_ENDTRACK, which the tracking messages
    // before it left out.
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [this, bar] {
        if (!m_applying)
            Step(TB_THUMBPOSITION, bar->sliderPosition());
    });
    return bar;
}

// Takes the position to go to, not a distance. It is stored and applied before Notify, so an owner
// that asks with TBM_GETPOS while handling the message gets the new value.
void CSliderCtrl::Step(UINT code, int pos)
{
    m_pos = std::clamp(pos, m_min, m_max);
    Apply();
    Notify(code);
    // A drag ends with the release; every other step ends at once.
    if (code != TB_THUMBTRACK && code != TB_ENDTRACK)
        Notify(TB_ENDTRACK);
}

void CSliderCtrl::Notify(UINT code)
{
    if (CWnd* owner = GetParent()) {
        // Other codes carry 0 in the high word, and the owner has to ask for the position.
        const bool thumb = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
        const WPARAM wp = WPARAM(code & 0xFFFF) | (thumb ? WPARAM(m_pos & 0xFFFF) << 16 : 0);
        owner->SendMessage(WM_HSCROLL, wp, LPARAM(GetSafeHwnd()));
    }
}

void CSliderCtrl::SetRange(int minPos, int maxPos, BOOL /*redraw*/)
{
    m_min = minPos;
    // A maximum below the minimum is raised to it, which keeps the bounds in order for each
    // std::clamp here.
    m_max = std::max(minPos, maxPos);
    m_pos = std::clamp(m_pos, m_min, m_max);
    Apply();
}

void CSliderCtrl::SetPos(int pos)
{
    m_pos = std::clamp(pos, m_min, m_max);
    Apply();
}

LRESULT CSliderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case TBM_GETPOS: return m_pos;
    // The position comes in lParam; wParam is not used. The owner is not notified.
    case TBM_SETPOS: SetPos(int(lParam)); return 0;
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}

void CSliderCtrl::Apply()
{
    auto* bar = qobject_cast<QSlider*>(GetWidget());
    if (!bar)
        return;
    m_applying = true;
    bar->setRange(m_min, m_max);
    // A page is a tenth of the range, rounded down but at least 1: 0 to 50 pages by 5, 0 to 5 by
    // 1.
    bar->setPageStep(std::max(1, (m_max - m_min) / 10));
    bar->setValue(m_pos);
    bar->setSliderPosition(m_pos);
    m_applying = false;
}
