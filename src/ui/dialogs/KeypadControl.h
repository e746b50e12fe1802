#pragma once

#include <QFont>
#include <QString>
#include <map>
#include <vector>

#include "platform/mfc/Controls.h"
#include "platform/mfc/Geometry.h"
#include "platform/mfc/WinTypes.h"

// The notification a key grid posts to its parent: wParam = key index.
constexpr UINT WM_KEYPAD_KEY = WM_USER + 1;

// Key codes the grid itself acts on; every other code is the owner's.
constexpr int KEYPAD_SHIFT = 7;
constexpr int KEYPAD_SYM = 8;
constexpr int KEYPAD_FILLER = 13;

// One label set of a key: normal, Shift and Sym label with their codes.
struct KeypadLabels
{
    QString label, shiftLabel, symLabel;
    int code = 0, shiftCode = 0, symCode = 0;
    int pointSize = 80; // tenths of a point, before screen scaling

    KeypadLabels() = default;
    KeypadLabels(const QString& text, int c, int size)
        : label(text), shiftLabel(text), symLabel(text), code(c), shiftCode(c), symCode(c), pointSize(size) {}
    KeypadLabels(const QString& text, const QString& shift, int c, int sc, int size)
        : label(text), shiftLabel(shift), code(c), shiftCode(sc), pointSize(size) {}
    KeypadLabels(const QString& text, const QString& shift, const QString& sym, int c, int sc, int yc, int size)
        : label(text), shiftLabel(shift), symLabel(sym), code(c), shiftCode(sc), symCode(yc), pointSize(size) {}
};

struct KeypadKey
{
    KeypadLabels alternate;
    KeypadLabels labels;
    int column = 0, row = 0, columnSpan = 1, rowSpan = 1;
    CRect rect;
    bool on = false;
    COLORREF colour = 0;
    COLORREF onColour = 0;

    KeypadKey() = default;
    KeypadKey(const KeypadLabels& l, int col, int r, int cs, int rs, COLORREF c, COLORREF onC, bool isOn = false)
        : alternate(l), labels(l), column(col), row(r), columnSpan(cs), rowSpan(rs), on(isOn), colour(c), onColour(onC) {}
    KeypadKey(const KeypadLabels& alt, const KeypadLabels& l, int col, int r, int cs, int rs, COLORREF c, COLORREF onC,
              bool isOn = false)
        : alternate(alt), labels(l), column(col), row(r), columnSpan(cs), rowSpan(rs), on(isOn), colour(c), onColour(onC) {}
};

// A grid of touch keys drawn by the program. It knows only Shift, Sym and
// filler keys; a completed tap is posted to the parent as WM_KEYPAD_KEY at
// release, so a held key never repeats.
class CKeypadControl : public CStatic
{
public:
    // The label colour: the keypad text colour of the program at construction.
    explicit CKeypadControl(COLORREF textColour = RGB(255, 255, 255));
    ~CKeypadControl() override;

    void SetGridSize(int columns, int rows);
    CRect GetCellRect(int column, int row, int columnSpan, int rowSpan) const;
    void AddKey(const KeypadKey& key);
    void ClearKeys();
    void CreateKeyFonts();
    void RecalcKeyRects();
    QString GetKeyText(int index) const;
    int GetKeyCode(int index) const;
    void SetToggleKeysState(bool on);
    void SetSymbolKeysState(bool on);

    COLORREF GetBackgroundColour() const { return m_background; }
    COLORREF GetTextColour() const { return m_text; }
    bool IsShift() const { return m_shift; }
    bool IsSym() const { return m_sym; }
    int GetPressedKey() const { return m_pressed; }
    int GetKeyCount() const { return int(m_keys.size()); }
    const KeypadKey& GetKey(int index) const { return m_keys.at(std::size_t(index)); }
    int GetCellWidth() const { return m_cellWidth; }
    int GetCellHeight() const { return m_cellHeight; }
    int GetGridLeft() const { return m_gridLeft; }
    int GetGridTop() const { return m_gridTop; }
    int GetFontCount() const { return int(m_fonts.size()); }
    void SetAlternateLabels(bool on) { m_alternate = on; }

    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    void OnLButtonUp(UINT flags, CPoint pt) override;
    void OnMouseMove(UINT flags, CPoint pt) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    const KeypadLabels& InUse(const KeypadKey& k) const { return m_alternate ? k.alternate : k.labels; }
    void RecalcMetrics();
    int HitTest(CPoint pt) const;

    bool m_alternate = false;
    QString m_faceName = QStringLiteral("Tahoma");
    COLORREF m_filler = RGB(255, 0, 255);
    COLORREF m_background = RGB(20, 20, 20);
    COLORREF m_text;
    COLORREF m_pressedText = RGB(0, 0, 0);
    bool m_shift = false;
    bool m_sym = false;
    int m_clientWidth = 0, m_clientHeight = 0;
    int m_columns = 0, m_rows = 0;
    int m_cellHeight = 0, m_cellWidth = 0;
    int m_gridLeft = 0, m_gridTop = 0;
    int m_pressed = -1;
    std::vector<KeypadKey> m_keys;
    std::map<int, QFont> m_fonts; // by unscaled point size
    bool m_layoutChanged = false;
};
