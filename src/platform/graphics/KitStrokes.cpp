#include "platform/graphics/KitStrokes.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRgba64>

#include <algorithm>

namespace hk::detail {

namespace {

QImage* PlainImage(QPainter& p)
{
    QPaintDevice* dev = p.device();
    if (!dev || dev->devType() != QInternal::Image)
        return nullptr;
    auto* img = static_cast<QImage*>(dev);
    const QImage::Format f = img->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    // A shared image would be copied by the first write, away from the
    // buffer the painter draws into.
    if (!img->isDetached() || img->devicePixelRatio() != 1.0)
        return nullptr;
    if (p.hasClipping() || p.opacity() != 1.0 || p.testRenderHint(QPainter::Antialiasing))
        return nullptr;
    const QPainter::CompositionMode mode = p.compositionMode();
    if (mode != QPainter::CompositionMode_SourceOver && mode != QPainter::CompositionMode_Source)
        return nullptr;
    const QPen& pen = p.pen();
    if (pen.style() != Qt::SolidLine || pen.widthF() != 0 || pen.capStyle() != Qt::SquareCap
        || pen.brush().style() != Qt::SolidPattern || !pen.brush().transform().isIdentity()
        || pen.color().alpha() != 255)
        return nullptr;
    return img;
}

// The raster engine's fixed point: 1/64 pixel, cut toward zero.
inline int F26Dot6(double v)
{
    return int(v * 64.);
}

} // namespace

void DrawAxisStrokes(QPainter& painter, std::vector<QLineF>& lines)
{
    QImage* img = PlainImage(painter);
    if (!img)
        return;
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxTranslate)
        return;
    const bool moved = t.type() == QTransform::TxTranslate;
    const double dx = t.dx(), dy = t.dy();
    const QRgb colour = qPremultiply(painter.pen().color().rgba64()).toArgb32();
    // Well inside: the engine neither clips such a stroke nor cuts its caps.
    const double right = img->width() - 2, bottom = img->height() - 2;
    uchar* bits = img->bits();
    const qsizetype stride = img->bytesPerLine();
    auto inside = [&](double x, double y) { return x >= 1 && x <= right && y >= 1 && y <= bottom; };
    size_t kept = 0;
    for (const QLineF& l : lines) {
        double x1 = l.x1(), y1 = l.y1(), x2 = l.x2(), y2 = l.y2();
        if (moved) {
            x1 += dx, y1 += dy, x2 += dx, y2 += dy;
        }
        const bool across = y1 == y2, down = x1 == x2;
        if (across == down || !inside(x1, y1) || !inside(x2, y2)) {
            lines[kept++] = l;
            continue;
        }
        // The square caps reach half a pixel past each end: the pixels from
        // the start's own to the one after the end's, on the row or column
        // the stroke lies in.
        int a = F26Dot6(across ? x1 : y1), b = F26Dot6(across ? x2 : y2);
        if (a > b)
            std::swap(a, b);
        if (b - a < 64) {
            lines[kept++] = l;
            continue;
        }
        const int from = a >> 6, to = (b + 64) >> 6;
        if (across) {
            auto* row = reinterpret_cast<QRgb*>(bits + (F26Dot6(y1) >> 6) * stride);
            std::fill(row + from, row + to, colour);
        } else {
            const int column = F26Dot6(x1) >> 6;
            for (int y = from; y < to; ++y)
                reinterpret_cast<QRgb*>(bits + y * stride)[column] = colour;
        }
    }
    lines.resize(kept);
}

} // namespace hk::detail
