#pragma once

#include <QImage>
#include <QPainter>
#include <memory>

#include "platform/mfc/DC.h"

// A device context that draws into an off-screen bitmap: measure text or
// prepare a picture without a window. Close ends the drawing and hands the
// bitmap over.
class CBitmapDC : public CDC
{
public:
    // A bitmap of width x height pixels; the font of the other context, when
    // given, is selected so measurements match it.
    CBitmapDC(int width, int height, const CDC* compatible = nullptr);
    ~CBitmapDC();
    CBitmapDC(const CBitmapDC&) = delete;
    CBitmapDC& operator=(const CBitmapDC&) = delete;

    // The bitmap; drawing ends (later calls draw nothing).
    QImage Close();
    bool IsOpen() const { return m_painter != nullptr; }
    // Measures text as the selected font draws it.
    CSize GetStringExtent(const QString& text) const { return GetTextExtent(text); }

private:
    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
    QImage m_closed;
    QImage m_scratch;
    std::unique_ptr<QPainter> m_scratchPainter;
};
