#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace qvtest {

// The way the map's north-arrow picture points on the screen, in degrees
// clockwise from up: from its red arrow to its blue letter N, seen inside
// the part of the image given. Pixels counts what was found of each
// (reds, blues), so that a caller can tell a picture that is not there.
struct ArrowPointing
{
    double degrees = 0;
    int reds = 0, blues = 0;
};

inline ArrowPointing NorthArrowPointing(const QImage& img, const QRect& part)
{
    double rx = 0, ry = 0, bx = 0, by = 0;
    ArrowPointing out;
    const QRect inside = part & img.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c(img.pixel(x, y));
            if (c.red() > 150 && c.green() < 110 && c.blue() < 110) {
                rx += x, ry += y, ++out.reds;
            } else if (c.blue() > 140 && c.blue() < 215 && c.red() >= 10 && c.red() < 40 && c.green() >= 10
                       && c.green() < 40) {
                // the letter's own blue (16, 16, 176), not a label's pure
                // blue, whose edges on a white map are blue 255
                bx += x, by += y, ++out.blues;
            }
        }
    const double dx = bx / std::max(1, out.blues) - rx / std::max(1, out.reds);
    const double dy = by / std::max(1, out.blues) - ry / std::max(1, out.reds);
    out.degrees = std::atan2(dx, -dy) * 180 / M_PI;
    return out;
}

} // namespace qvtest
