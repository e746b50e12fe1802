#include "platform/mfc/SysDraw.h"

#include <QPainter>
#include <QPolygon>

COLORREF GetSysColor(int index)
{
    switch (index) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT: return RGB(10, 36, 106);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(212, 208, 200);
    case COLOR_BTNSHADOW: return RGB(128, 128, 128);
    case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW: return RGB(64, 64, 64);
    default: return RGB(0, 0, 0);
    }
}

namespace {

void Frame(QPainter* p, const CRect& r, COLORREF topLeft, COLORREF bottomRight)
{
    if (r.Width() < 1 || r.Height() < 1)
        return;
    p->setPen(ColorFromRef(topLeft));
    p->drawLine(r.left, r.top, r.right - 1, r.top);
    p->drawLine(r.left, r.top, r.left, r.bottom - 1);
    p->setPen(ColorFromRef(bottomRight));
    p->drawLine(r.left, r.bottom - 1, r.right - 1, r.bottom - 1);
    p->drawLine(r.right - 1, r.top, r.right - 1, r.bottom - 1);
}

} // namespace

void DrawEdge(CDC& dc, const CRect& r, UINT edge, UINT)
{
    QPainter* p = dc.GetPainter();
    p->save();
    if (edge & BDR_SUNKENOUTER)
        Frame(p, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    else if (edge & BDR_RAISEDOUTER)
        Frame(p, r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    p->restore();
}

void DrawFrameControl(CDC& dc, const CRect& r, UINT type, UINT state)
{
    if (r.Width() < 1 || r.Height() < 1)
        return;
    QPainter* p = dc.GetPainter();
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    const bool inactive = (state & DFCS_INACTIVE) != 0;
    if (type == DFC_BUTTON && (state & DFCS_BUTTONPUSH)) {
        p->fillRect(r.ToQt(), ColorFromRef(GetSysColor(COLOR_BTNFACE)));
        if (state & DFCS_PUSHED)
            Frame(p, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        else {
            Frame(p, r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
            CRect inner = r;
            inner.DeflateRect(1, 1);
            Frame(p, inner, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW));
        }
    } else if (type == DFC_BUTTON) {
        // Check box: a sunken white square with a tick when checked.
        p->fillRect(r.ToQt(), ColorFromRef(GetSysColor(inactive ? COLOR_BTNFACE : COLOR_WINDOW)));
        Frame(p, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        CRect inner = r;
        inner.DeflateRect(1, 1);
        Frame(p, inner, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_BTNFACE));
        if (state & DFCS_CHECKED) {
            const int w = r.Width();
            const int h = r.Height();
            QPen pen(ColorFromRef(GetSysColor(inactive ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT)), qMax(1, w / 7));
            p->setPen(pen);
            const QPolygon tick({QPoint(r.left + w * 3 / 14 + 1, r.top + h / 2),
                                 QPoint(r.left + w * 6 / 14, r.top + h * 10 / 14),
                                 QPoint(r.left + w * 11 / 14, r.top + h * 4 / 14)});
            p->drawPolyline(tick);
        }
    } else if (type == DFC_SCROLL) {
        p->fillRect(r.ToQt(), ColorFromRef(GetSysColor(COLOR_BTNFACE)));
        Frame(p, r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        // The arrow: a small triangle pointing down, centred.
        const int half = qMax(1, qMin(r.Width(), r.Height()) / 4);
        const CPoint c = r.CenterPoint();
        const QColor arrow = ColorFromRef(GetSysColor(inactive ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        p->setPen(Qt::NoPen);
        p->setBrush(arrow);
        p->drawPolygon(QPolygon({QPoint(c.x - half, c.y - half / 2), QPoint(c.x + half, c.y - half / 2),
                                 QPoint(c.x, c.y + half / 2 + 1)}));
    }
    p->restore();
}
