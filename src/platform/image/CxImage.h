#pragma once

#include <QImage>
#include <QString>

// A picture file read through Qt's image readers (JPEG, and TIFF where the
// image-formats plugins are installed); the format is found from the file's
// contents. The size can be read from the header alone, so a caller can
// refuse a picture too large for memory before anything is decoded.
class CxImage
{
public:
    // Width and height from the file's header; false when no reader knows it.
    static bool ReadSize(const QString& path, int* width, int* height);

    bool Load(const QString& path);
    bool IsValid() const { return !m_image.isNull(); }
    int GetWidth() const { return m_image.width(); }
    int GetHeight() const { return m_image.height(); }
    // One row, counted from the top, as red, green, blue bytes (3 x width).
    void CopyRowRgb(int row, unsigned char* out) const;
    void Destroy() { m_image = QImage(); }
    QString GetLastError() const { return m_error; }

private:
    QImage m_image;
    QString m_error;
};
