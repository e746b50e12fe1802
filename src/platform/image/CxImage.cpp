#include "platform/image/CxImage.h"

#include <QImageReader>

#include <cstring>

bool CxImage::ReadSize(const QString& path, int* width, int* height)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return false;
    *width = size.width();
    *height = size.height();
    return true;
}

bool CxImage::Load(const QString& path)
{
    m_image = QImage();
    QImageReader reader(path);
    // The caller has weighed the picture against free memory; Qt's own
    // limit would refuse any orthophoto beyond 256 MB.
    reader.setAllocationLimit(0);
    QImage image = reader.read();
    if (image.isNull()) {
        m_error = reader.errorString();
        return false;
    }
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_RGB888: break;
    default: image = image.convertToFormat(QImage::Format_RGB32); break;
    }
    m_image = std::move(image);
    m_error.clear();
    return !m_image.isNull();
}

void CxImage::CopyRowRgb(int row, unsigned char* out) const
{
    const int w = m_image.width();
    if (row < 0 || row >= m_image.height())
        return;
    if (m_image.format() == QImage::Format_RGB888) {
        std::memcpy(out, m_image.constScanLine(row), size_t(w) * 3);
        return;
    }
    const auto* px = reinterpret_cast<const QRgb*>(m_image.constScanLine(row));
    for (int x = 0; x < w; ++x, out += 3) {
        out[0] = uchar(qRed(px[x]));
        out[1] = uchar(qGreen(px[x]));
        out[2] = uchar(qBlue(px[x]));
    }
}
