#include "platform/mfc/ScrollBar.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>


QWidget* CScrollBar::CreateWidget(QWidget* parent)
{
    auto* bar = new QScrollBar(Qt::Vertical, parent);
    bar->setFocusPolicy(Qt::NoFocus);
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
    m_pos = std::clamp(m_pos, m_min, std::max(m_min, m_max - std::max(0, m_page - 1)));
    Apply();
}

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
    bar->setRange(m_min, std::max(m_min, m_max - std::max(0, m_page - 1)));
    bar->setPageStep(std::max(1, m_page));
    bar->setSingleStep(1);
    bar->setValue(m_pos);
    bar->setSliderPosition(m_pos);
    m_applying = false;
}
