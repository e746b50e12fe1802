#pragma once

#include <QImage>
#include <QPainter>
#include <memory>

#include "platform/mfc/DC.h"
#include "platform/mfc/Geometry.h"
#include "platform/mfc/WinTypes.h"

// The tools library's off-screen drawing buffer: a bitmap made once in one
// colour, drawn into through its device context and copied to a window in
// one transfer, so a window never shows a half-drawn picture.
class CSTScreenBuffer
{
public:
    CSTScreenBuffer() = default;
    virtual ~CSTScreenBuffer();
    CSTScreenBuffer(const CSTScreenBuffer&) = delete;
    CSTScreenBuffer& operator=(const CSTScreenBuffer&) = delete;

    // A bitmap of that size filled with the colour; a size below one pixel
    // is taken as one. A second call makes a new bitmap.
    BOOL Create(int width, int height, COLORREF colour);
    bool IsCreated() const { return !m_image.isNull(); }
    CSize GetSize() const { return CSize(m_image.width(), m_image.height()); }

    // The buffer's context, open until ReleaseDC; null before Create.
    CDC* GetDC();
    void ReleaseDC();

    // Copies the whole buffer, or the part of the given size from its
    // top-left corner, to the context with its top-left corner at the point.
    void Draw(CDC& dc, CPoint at) const;
    void Draw(CDC& dc, CPoint at, CSize part) const;

    const QImage& GetImage() const { return m_image; }

private:
    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<CDC> m_dc;
};
