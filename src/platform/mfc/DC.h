#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QString>

#include "platform/mfc/Geometry.h"
#include "platform/mfc/WinTypes.h"

constexpr UINT DT_LEFT = 0x0;
constexpr UINT DT_CENTER = 0x1;
constexpr UINT DT_RIGHT = 0x2;
constexpr UINT DT_VCENTER = 0x4;
constexpr UINT DT_BOTTOM = 0x8;
constexpr UINT DT_WORDBREAK = 0x10;
constexpr UINT DT_NOCLIP = 0x100;
constexpr UINT DT_SINGLELINE = 0x20;
constexpr UINT DT_NOPREFIX = 0x800;
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

QColor ColorFromRef(COLORREF c);
// Qt alignment of DrawText format bits (top and left unless they say else).
Qt::Alignment AlignmentFromFormat(UINT format);
COLORREF RefFromColor(const QColor& c);

// A device context over a QPainter: the drawing calls that the program's
// painting code makes, with the framework's colour and rectangle conventions.
class CDC
{
public:
    explicit CDC(QPainter* painter) : m_p(painter) {}

    QPainter* GetPainter() const { return m_p; }

    void FillSolidRect(const CRect& r, COLORREF c);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF c) { FillSolidRect(CRect(x, y, x + cx, y + cy), c); }
    COLORREF SetTextColor(COLORREF c);
    COLORREF SetBkColor(COLORREF c);
    int SetBkMode(int mode);
    void SelectFont(const QFont& f);
    void SetPen(COLORREF c, int width = 1);
    void SetBrush(COLORREF c);
    void SetNullBrush();

    void TextOut(int x, int y, const QString& text);
    int DrawText(const QString& text, const CRect& r, UINT format);
    CSize GetTextExtent(const QString& text) const;

    void MoveTo(int x, int y) { m_cur = CPoint(x, y); }
    void LineTo(int x, int y);
    void Rectangle(const CRect& r);
    void Ellipse(const CRect& r);
    void SetPixel(int x, int y, COLORREF c);
    void DrawImage(const CRect& r, const QImage& img);

protected:
    // Off-screen contexts make their painter after the base.
    void Rebind(QPainter* painter) { m_p = painter; }

private:
    QPainter* m_p;
    CPoint m_cur;
    COLORREF m_text = 0;
    COLORREF m_bk = 0xFFFFFF;
    int m_bkMode = OPAQUE;
};
