/*
 * Keeps an image and, on demand, one painter with a CDC on it; both are closed before the image is
 * replaced.
 */
#include "tools/controls/STScreenBuffer.h"

#include <algorithm>

CSTScreenBuffer::~CSTScreenBuffer()
{
    ReleaseDC();
}

BOOL CSTScreenBuffer::Create(int width, int height, COLORREF colour)
{
    // A QPainter must not be active on an image that is being replaced.
    ReleaseDC();
    m_image = QImage(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    if (m_image.isNull())
        return FALSE;
    m_image.fill(ColorFromRef(colour));
    return TRUE;
}

CDC* CSTScreenBuffer::GetDC()
{
    if (m_image.isNull())
        return nullptr;
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>(&m_image);
        m_dc = std::make_unique<CDC>(m_painter.get());
    }
    return m_dc.get();
}

void CSTScreenBuffer::ReleaseDC()
{
    // The context was made from the painter's pointer, so it goes first.
    m_dc.reset();
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
    }
}

void CSTScreenBuffer::Draw(CDC& dc, CPoint at) const
{
    Draw(dc, at, GetSize());
}

void CSTScreenBuffer::Draw(CDC& dc, CPoint at, CSize part) const
{
    QPainter* p = dc.GetPainter();
    // A part larger than the buffer is cut to it.
    const int w = std::min(part.cx, m_image.width());
    const int h = std::min(part.cy, m_image.height());
    if (!p || w <= 0 || h <= 0)
        return;
    p->drawImage(QPoint(at.x, at.y), m_image, QRect(0, 0, w, h));
}
