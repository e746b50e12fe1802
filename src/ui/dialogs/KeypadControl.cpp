/*
 * Lays out and paints a grid of keys, follows one press at a time and reports it to the parent
 * window by key index. AddKey only stores a key and flags the layout; the next OnPaint then works
 * out the key rectangles and fonts, while OnSize redoes the rectangles at once. OnPaint and
 * HitTest read the same stored rectangles, so drawing and touch agree. The Shift and Sym flags
 * choose which label and code GetKeyText and GetKeyCode return for a key, with Sym taking
 * precedence.
 */
#include "ui/dialogs/KeypadControl.h"

#include <QWidget>

#include "platform/mfc/WidgetHooks.h"
#include "tools/controls/BitmapDC.h"
#include "ui/dialogs/DialogHost.h"

namespace {

constexpr int Gap = 2;

class KeypadWidget : public HookedWidget<QWidget>
{
public:
    KeypadWidget(CWnd* owner, QWidget* parent) : HookedWidget<QWidget>(owner, parent)
    {
        // The paint covers the whole client area: no erase, no flicker.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }
};

} // namespace

CKeypadControl::CKeypadControl(COLORREF textColour) : m_text(textColour) {}

CKeypadControl::~CKeypadControl()
{
    m_fonts.clear();
    m_keys.clear();
}

QWidget* CKeypadControl::CreateWidget(QWidget* parent)
{
    return new KeypadWidget(this, parent);
}

void CKeypadControl::RecalcMetrics()
{
    // Both counts are divisors below, so an unset grid leaves the metrics as they were.
    if (m_columns <= 0 || m_rows <= 0)
        return;
    m_cellHeight = (m_clientHeight - Gap * m_rows) / m_rows;
    // One gap more than there are columns is held back: a client 200 wide with 4 columns gives
    // (200 - 8 - 2) / 4 = 47. The grid then takes 4 * 49 = 196 and starts at 2, which centres it.
    m_cellWidth = (m_clientWidth - Gap * m_columns - Gap) / m_columns;
    m_gridLeft = (m_clientWidth - m_columns * (m_cellWidth + Gap)) / 2;
    m_gridTop = (m_clientHeight - m_rows * (m_cellHeight + Gap)) / 2;
}

// Updates the metrics only. Rectangles already stored in the keys stay until RecalcKeyRects runs:
// from OnSize, by a direct call or in the first paint after AddKey.
void CKeypadControl::SetGridSize(int columns, int rows)
{
    m_columns = columns;
    m_rows = rows;
    RecalcMetrics();
}

// A span includes the gaps inside it but not the one after it: with cells 47 wide, a span of 2 is
// 2 * 49 - 2 = 96. The result is empty while the metrics are unknown or for negative input; column
// and row are not checked against the grid size.
CRect CKeypadControl::GetCellRect(int column, int row, int columnSpan, int rowSpan) const
{
    if (m_cellWidth <= 0 || m_cellHeight <= 0 || column < 0 || row < 0 || columnSpan < 0 || rowSpan < 0)
        return CRect();
    const int left = m_gridLeft + column * (m_cellWidth + Gap);
    const int top = m_gridTop + row * (m_cellHeight + Gap);
    return CRect(left, top, left + columnSpan * (m_cellWidth + Gap) - Gap, top + rowSpan * (m_cellHeight + Gap) - Gap);
}

void CKeypadControl::AddKey(const KeypadKey& key)
{
    m_keys.push_back(key);
    m_layoutChanged = true;
}

void CKeypadControl::ClearKeys()
{
    m_keys.clear();
    m_fonts.clear();
}

void CKeypadControl::CreateKeyFonts()
{
    for (const KeypadKey& k : m_keys) {
        const int size = InUse(k).pointSize;
        if (m_fonts.count(size))
            continue;
        const int scaled = DlgScaleY2(size);
        if (scaled <= 0)
            continue; // not cached: keys of this size keep the previous font
        // Labels such as the degree or division sign come from whichever
        // installed font has the glyph when the face lacks it.
        QFont f(m_faceName);
        // Sizes are tenths of a point: a scaled value of 95 sets 9.5 points.
        f.setPointSizeF(scaled / 10.0);
        m_fonts.emplace(size, f);
    }
}

void CKeypadControl::RecalcKeyRects()
{
    if (m_columns <= 0 || m_rows <= 0)
        return;
    RecalcMetrics();
    for (KeypadKey& k : m_keys)
        k.rect = GetCellRect(k.column, k.row, k.columnSpan, k.rowSpan);
}

QString CKeypadControl::GetKeyText(int index) const
{
    if (index < 0 || index >= int(m_keys.size()))
        return QString();
    const KeypadLabels& l = InUse(m_keys[std::size_t(index)]);
    return m_sym ? l.symLabel : m_shift ? l.shiftLabel : l.label;
}

int CKeypadControl::GetKeyCode(int index) const
{
    if (index < 0 || index >= int(m_keys.size()))
        return 0;
    const KeypadLabels& l = InUse(m_keys[std::size_t(index)]);
    return m_sym ? l.symCode : m_shift ? l.shiftCode : l.code;
}

void CKeypadControl::SetToggleKeysState(bool on)
{
    // Set before the loop because GetKeyCode reads it: keys are matched by their code in the new
    // state. With Sym off, a Shift key needs KEYPAD_SHIFT as both code and shiftCode for its lit
    // state to follow the switch both ways.
    m_shift = on;
    for (int i = 0; i < int(m_keys.size()); ++i)
        if (GetKeyCode(i) == KEYPAD_SHIFT)
            m_keys[std::size_t(i)].on = on;
}

void CKeypadControl::SetSymbolKeysState(bool on)
{
    m_sym = on;
    for (int i = 0; i < int(m_keys.size()); ++i)
        if (GetKeyCode(i) == KEYPAD_SYM)
            m_keys[std::size_t(i)].on = on;
}

void CKeypadControl::OnPaint(CDC& dc)
{
    if (m_layoutChanged) {
        RecalcKeyRects();
        CreateKeyFonts();
        m_layoutChanged = false;
    }
    const CRect client = GetClientRect();
    CBitmapDC mem(client.Width(), client.Height(), &dc);
    mem.FillSolidRect(client, m_background);
    mem.SetTextColor(m_text);
    mem.SetBkMode(OPAQUE);
    int selected = -1;
    for (int i = 0; i < int(m_keys.size()); ++i) {
        const KeypadKey& k = m_keys[std::size_t(i)];
        if (k.columnSpan <= 0 || k.rowSpan <= 0)
            continue;
        if (GetKeyCode(i) == KEYPAD_FILLER) {
            mem.FillSolidRect(k.rect, m_filler);
            continue;
        }
        COLORREF fill = k.on ? k.onColour : k.colour;
        const bool pressed = i == m_pressed;
        if (pressed) {
            // A pressed key takes the text colour as its fill. The text colour is put back after
            // the label, since the following keys rely on it.
            mem.SetTextColor(m_pressedText);
            fill = m_text;
        }
        mem.FillSolidRect(k.rect, fill);
        // The background mode is opaque, so without this the label would stand in a box of an
        // earlier key's colour.
        mem.SetBkColor(fill);
        const int size = InUse(k).pointSize;
        if (size != selected) {
            if (auto f = m_fonts.find(size); f != m_fonts.end())
                mem.SelectFont(f->second);
            selected = size;
        }
        // Our text drawing knows no mnemonic prefix, so a lone "&" is drawn as it stands.
        const QString label = GetKeyText(i);
        const int room = k.rect.Width() - 2;
        const int wide = mem.GetTextExtent(label).cx;
        if (wide > room && room > 0 && mem.GetPainter()) {
            // A fallback face wider than the one asked for would clip the
            // label: this key alone gets a smaller copy of the font.
            const QFont saved = mem.GetPainter()->font();
            QFont smaller = saved;
            // For example, a 12 point label 60 wide with room for 45 is drawn at 12 * 45 / 60 = 9
            // points. The saved font must go back in, as following keys of the same size do not
            // select theirs again.
            smaller.setPointSizeF(saved.pointSizeF() * room / wide);
            mem.SelectFont(smaller);
            mem.DrawText(label, k.rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            mem.SelectFont(saved);
        } else {
            mem.DrawText(label, k.rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        if (pressed)
            mem.SetTextColor(m_text);
    }
    dc.DrawImage(client, mem.Close());
}

void CKeypadControl::OnSize(UINT, int cx, int cy)
{
    m_clientWidth = cx;
    m_clientHeight = cy;
    RecalcKeyRects();
}

int CKeypadControl::HitTest(CPoint pt) const
{
    for (int i = 0; i < int(m_keys.size()); ++i) {
        const KeypadKey& k = m_keys[std::size_t(i)];
        if (k.columnSpan > 0 && k.rowSpan > 0 && !k.rect.IsRectEmpty() && k.rect.PtInRect(pt))
            return i;
    }
    return -1;
}

void CKeypadControl::OnLButtonDown(UINT, CPoint pt)
{
    const int hit = HitTest(pt);
    if (hit < 0)
        return;
    m_pressed = hit;
    Invalidate(FALSE);
}

// Sliding onto another key cancels the press; moving into a gap or off the grid keeps it.
void CKeypadControl::OnMouseMove(UINT, CPoint pt)
{
    if (m_pressed < 0)
        return;
    const int hit = HitTest(pt);
    if (hit >= 0 && hit != m_pressed) {
        m_pressed = -1;
        Invalidate(FALSE);
    }
}

// The release point is ignored: the key still held in m_pressed is the one reported.
void CKeypadControl::OnLButtonUp(UINT, CPoint)
{
    if (m_pressed < 0)
        return;
    const int index = m_pressed;
    // Read before the toggles below, which change what GetKeyCode returns.
    const int code = GetKeyCode(index);
    if (code == KEYPAD_SHIFT) {
        SetToggleKeysState(!m_shift);
        Invalidate(FALSE);
    } else if (code == KEYPAD_SYM) {
        SetSymbolKeysState(!m_sym);
        Invalidate(FALSE);
    }
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_KEYPAD_KEY, WPARAM(index), 0);
    m_pressed = -1;
    Invalidate(FALSE);
}
