#include "platform/image/CxImage.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>

namespace {

struct JpegError
{
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX];
};

[[noreturn]] void JpegExit(j_common_ptr info)
{
    auto* e = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, e->text);
    std::longjmp(e->jump, 1);
}

// Corrupt data libjpeg can go on past (a truncated file is filled grey) is
// decoded as Qt's reader decodes it, without a word on the console.
void JpegQuiet(j_common_ptr, int) {}

bool IsJpeg(std::FILE* f)
{
    unsigned char head[3] = {};
    const bool jpeg = std::fread(head, 1, 3, f) == 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
    std::rewind(f);
    return jpeg;
}

// How many rows go by between two reports to the caller.
constexpr int RowsPerReport = 256;

} // namespace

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

bool CxImage::LoadRgb(const QString& path, int width, int height, unsigned char* out,
                      const std::function<void(int)>& rowsDone)
{
    Destroy();
    // Straight into the caller's buffer: neither Qt's 4-byte picture nor a
    // second copy of the rows is made, and an orthophoto is one large JPEG.
    const int decoded = DecodeJpeg(path, width, height, out, rowsDone);
    if (decoded >= 0)
        return decoded == 1;
    if (!Load(path))
        return false;
    if (GetWidth() != width || GetHeight() != height) {
        Destroy();
        m_error = QStringLiteral("the picture is not %1 x %2").arg(width).arg(height);
        return false;
    }
    const size_t rowBytes = size_t(width) * 3;
    for (int row = 0; row < height; ++row) {
        CopyRowRgb(row, out + row * rowBytes);
        if (rowsDone && (row + 1) % RowsPerReport == 0)
            rowsDone(row + 1);
    }
    Destroy();
    if (rowsDone)
        rowsDone(height);
    return true;
}

int CxImage::DecodeJpeg(const QString& path, int width, int height, unsigned char* out,
                        const std::function<void(int)>& rowsDone)
{
    std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!f)
        return -1;
    if (!IsJpeg(f)) {
        std::fclose(f);
        return -1;
    }
    jpeg_decompress_struct info{};
    JpegError err{};
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegExit;
    err.mgr.emit_message = JpegQuiet;
    // Locals changed after setjmp and read after the jump are volatile.
    volatile int result = -1;
    if (setjmp(err.jump)) {
        m_error = QString::fromLocal8Bit(err.text);
        jpeg_destroy_decompress(&info);
        std::fclose(f);
        return 0;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    // Qt's reader at its default quality: the accurate integer DCT and
    // fancy upsampling, libjpeg's own defaults, asked for all the same.
    // Grey pictures come out with red, green and blue alike, as Qt's
    // conversion gives them; CMYK is left to Qt, which knows Adobe's inverted kind.
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        result = -1;
    } else if (int(info.image_width) != width || int(info.image_height) != height) {
        m_error = QStringLiteral("the picture is not %1 x %2").arg(width).arg(height);
        result = 0;
    } else {
        info.out_color_space = JCS_RGB;
        info.dct_method = JDCT_ISLOW;
        info.do_fancy_upsampling = TRUE;
        jpeg_start_decompress(&info);
        const size_t rowBytes = size_t(width) * 3;
        while (info.output_scanline < info.output_height) {
            JSAMPROW rows[4];
            const int at = int(info.output_scanline);
            for (int i = 0; i < 4; ++i)
                rows[i] = out + size_t(std::min(at + i, height - 1)) * rowBytes;
            jpeg_read_scanlines(&info, rows, 4);
            const int now = int(info.output_scanline);
            if (rowsDone && (now / RowsPerReport != at / RowsPerReport || now == height))
                rowsDone(now);
        }
        jpeg_finish_decompress(&info);
        m_error.clear();
        result = 1;
    }
    jpeg_destroy_decompress(&info);
    std::fclose(f);
    return result;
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
