#pragma once

#include <QImage>
#include <QString>

#include <functional>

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
    // The whole picture straight into out: rows of red, green, blue bytes,
    // top row first, 3 x width each, in a buffer the caller sized from
    // ReadSize. A JPEG is decoded by libjpeg into out itself, with the
    // values Qt's reader gives; other formats go through Load. False when
    // the file is no picture of that size. rowsDone is told the rows
    // written so far, now and then.
    bool LoadRgb(const QString& path, int width, int height, unsigned char* out,
                 const std::function<void(int rowsDone)>& rowsDone = {});
    bool IsValid() const { return !m_image.isNull(); }
    int GetWidth() const { return m_image.width(); }
    int GetHeight() const { return m_image.height(); }
    // One row, counted from the top, as red, green, blue bytes (3 x width).
    void CopyRowRgb(int row, unsigned char* out) const;
    void Destroy() { m_image = QImage(); }
    QString GetLastError() const { return m_error; }

private:
    // 1 when decoded, 0 when libjpeg failed, -1 when the file is a JPEG
    // whose colours this path does not convert (CMYK), or no JPEG at all.
    int DecodeJpeg(const QString& path, int width, int height, unsigned char* out,
                   const std::function<void(int)>& rowsDone);

    QImage m_image;
    QString m_error;
};
