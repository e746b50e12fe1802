#pragma once

#include <QImage>
#include <QPixmap>
#include <vector>

#include "platform/mfc/WinTypes.h"

// An image by number from the default (untranslated) language module; null
// when the application, the module or the file is missing. Decoded once.
QImage LoadToolsImage(int id);

// A list of equally sized images, cut from a strip bitmap or added one by
// one; grids and buttons draw from it by index.
class CImageList
{
public:
    // Cuts the strip bitmap of that number into images cx pixels wide; the
    // mask colour becomes transparent. A strip of square images drawn at a
    // whole multiple of cx (a high-resolution strip) is cut by its height.
    // False (and an empty list) when the bitmap is missing.
    bool Create(int bitmapId, int cx, COLORREF mask);
    bool Create(const QImage& strip, int cx, COLORREF mask);
    // Scales every image to size x size (screen scaling of 16 x 16 lists).
    void ScaleTo(int size);
    int Add(const QImage& image);
    int GetImageCount() const { return int(m_images.size()); }
    // A null pixmap for an index the list lacks.
    QPixmap Get(int index) const;
    QSize GetImageSize() const;

private:
    std::vector<QPixmap> m_images;
};
