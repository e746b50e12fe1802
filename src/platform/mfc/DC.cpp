#include "platform/mfc/DC.h"

#include <QFontMetrics>
#include <QImage>

QColor ColorFromRef(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

Qt::Alignment AlignmentFromFormat(UINT format)
{
    Qt::Alignment a;
    if (format & DT_CENTER)
        a |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        a |= Qt::AlignRight;
    else
        a |= Qt::AlignLeft;
    if (format & DT_VCENTER)
        a |= Qt::AlignVCenter;
    else if (format & DT_BOTTOM)
        a |= Qt::AlignBottom;
    else
        a |= Qt::AlignTop;
    return a;
}

COLORREF RefFromColor(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

void CDC::FillSolidRect(const CRect& r, COLORREF c)
{
    m_p->fillRect(r.ToQt(), ColorFromRef(c));
}

COLORREF CDC::SetTextColor(COLORREF c)
{
    const COLORREF old = m_text;
    m_text = c;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF c)
{
    const COLORREF old = m_bk;
    m_bk = c;
    return old;
}

int CDC::SetBkMode(int mode)
{
    const int old = m_bkMode;
    m_bkMode = mode;
    return old;
}

void CDC::SelectFont(const QFont& f)
{
    m_p->setFont(f);
}

void CDC::SetPen(COLORREF c, int width)
{
    m_p->setPen(QPen(ColorFromRef(c), width));
}

void CDC::SetBrush(COLORREF c)
{
    m_p->setBrush(ColorFromRef(c));
}

void CDC::SetNullBrush()
{
    m_p->setBrush(Qt::NoBrush);
}

void CDC::TextOut(int x, int y, const QString& text)
{
    const QFontMetrics fm(m_p->font());
    const QRect box(x, y, fm.horizontalAdvance(text), fm.height());
    if (m_bkMode == OPAQUE)
        m_p->fillRect(box, ColorFromRef(m_bk));
    const QPen saved = m_p->pen();
    m_p->setPen(ColorFromRef(m_text));
    m_p->drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
    m_p->setPen(saved);
}

int CDC::DrawText(const QString& text, const CRect& r, UINT format)
{
    int flags = int(AlignmentFromFormat(format));
    if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (format & DT_SINGLELINE)
        flags |= Qt::TextSingleLine;
    if (format & DT_NOCLIP)
        flags |= Qt::TextDontClip;
    if (m_bkMode == OPAQUE)
        m_p->fillRect(r.ToQt(), ColorFromRef(m_bk));
    const QPen saved = m_p->pen();
    m_p->setPen(ColorFromRef(m_text));
    QRect bound;
    m_p->drawText(r.ToQt(), flags, text, &bound);
    m_p->setPen(saved);
    return bound.height();
}

CSize CDC::GetTextExtent(const QString& text) const
{
    const QFontMetrics fm(m_p->font());
    return CSize(fm.horizontalAdvance(text), fm.height());
}

void CDC::LineTo(int x, int y)
{
    m_p->drawLine(m_cur.x, m_cur.y, x, y);
    m_cur = CPoint(x, y);
}

void CDC::Rectangle(const CRect& r)
{
    m_p->drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
}

void CDC::Ellipse(const CRect& r)
{
    m_p->drawEllipse(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
}

void CDC::SetPixel(int x, int y, COLORREF c)
{
    const QPen saved = m_p->pen();
    m_p->setPen(ColorFromRef(c));
    m_p->drawPoint(x, y);
    m_p->setPen(saved);
}

void CDC::DrawImage(const CRect& r, const QImage& img)
{
    m_p->drawImage(r.ToQt(), img);
}
