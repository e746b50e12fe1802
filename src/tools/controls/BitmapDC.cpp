/*
 * Paints into an off-screen image through a painter bound to the base context, which closing
 * rebinds to a one-pixel scratch image.
 */
#include "tools/controls/BitmapDC.h"

// Sizes below 1 become 1, so 0 x 20 gives 1 x 20: QPainter cannot paint on a null image.
CBitmapDC::CBitmapDC(int width, int height, const CDC* compatible)
    : CDC(nullptr), m_image(qMax(1, width), qMax(1, height), QImage::Format_RGB32)
{
    m_image.fill(Qt::white);
    m_painter = std::make_unique<QPainter>(&m_image);
    if (compatible && compatible->GetPainter())
        m_painter->setFont(compatible->GetPainter()->font());
    Rebind(m_painter.get());
}

CBitmapDC::~CBitmapDC()
{
    Close();
}

QImage CBitmapDC::Close()
{
    // Later calls, the destructor's included, skip this and return the image already kept.
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
        // Drawing after Close goes to a scratch bitmap, never to freed memory.
        m_closed = m_image;
        m_scratch = QImage(1, 1, QImage::Format_RGB32);
        m_scratchPainter = std::make_unique<QPainter>(&m_scratch);
        Rebind(m_scratchPainter.get());
    }
    return m_closed;
}
