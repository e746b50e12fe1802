/*
 * Plain value types for points, sizes and rectangles in whole pixels, with conversions to Qt's
 * types. A rectangle stores its four edges and derives width and height from them, so nothing
 * stops it from being inverted.
 */
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Framework rectangles are right/bottom exclusive, which QRect is not; these
// keep the framework's arithmetic so ported geometry stays pixel-exact.
struct CPoint
{
    int x = 0;
    int y = 0;
    CPoint() = default;
    CPoint(int px, int py) : x(px), y(py) {}
    QPoint ToQt() const { return QPoint(x, y); }
    bool operator==(const CPoint&) const = default;
};

struct CSize
{
    int cx = 0;
    int cy = 0;
    CSize() = default;
    CSize(int w, int h) : cx(w), cy(h) {}
    bool operator==(const CSize&) const = default;
};

struct CRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    CRect() = default;
    CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    // Adds the width to x because QRect::right() is one less: x 10 and width 30 give right 40,
    // where QRect::right() says 39.
    static CRect FromQt(const QRect& r) { return CRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height()); }
    QRect ToQt() const { return QRect(left, top, Width(), Height()); }

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division drops the half towards zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    bool IsRectEmpty() const { return Width() <= 0 || Height() <= 0; }
    bool PtInRect(CPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    void SetRectEmpty() { left = top = right = bottom = 0; }
    void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    // Both sides move, so the width shrinks by twice dx. Edges 0 and 10 deflated by 6 become 6 and
    // 4: width -2, which IsRectEmpty reports as empty.
    void DeflateRect(int dx, int dy) { left += dx; right -= dx; top += dy; bottom -= dy; }
    void InflateRect(int dx, int dy) { DeflateRect(-dx, -dy); }
    bool operator==(const CRect&) const = default;
};
