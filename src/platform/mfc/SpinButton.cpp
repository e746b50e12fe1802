/*
 * Two arrow buttons step the number in a buddy field. No value is stored here: Step reads the
 * buddy's text through GetPos, adds the change and writes it back through SetPos, which keeps it
 * within the range.
 */
#include "platform/mfc/SpinButton.h"

#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

QWidget* CSpinButtonCtrl::CreateWidget(QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int delta : {1, -1}) {
        auto* b = new QToolButton(w);
        b->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Holding an arrow down repeats clicked, and so Step.
        b->setAutoRepeat(true);
        QObject::connect(b, &QToolButton::clicked, w, [this, delta] { Step(delta); });
        layout->addWidget(b);
    }
    return w;
}

void CSpinButtonCtrl::SetRange(int lower, int upper)
{
    // Reversed bounds are swapped because std::clamp needs them in order. The buddy's text stays
    // as it is until the next SetPos.
    m_lower = std::min(lower, upper);
    m_upper = std::max(lower, upper);
}

void CSpinButtonCtrl::GetRange(int* lower, int* upper) const
{
    if (lower)
        *lower = m_lower;
    if (upper)
        *upper = m_upper;
}

int CSpinButtonCtrl::GetPos() const
{
    bool ok = false;
    // With a range of 0 to 100, 250 reads as 100, and text that is no number leaves ok false and
    // reads as 0.
    const int v = m_buddy ? m_buddy->GetWindowText().trimmed().toInt(&ok) : 0;
    return ok ? std::clamp(v, m_lower, m_upper) : m_lower;
}

void CSpinButtonCtrl::SetPos(int pos)
{
    if (m_buddy)
        m_buddy->SetWindowText(QString::number(std::clamp(pos, m_lower, m_upper)));
}

void CSpinButtonCtrl::Step(int delta)
{
    SetPos(GetPos() + delta);
}
