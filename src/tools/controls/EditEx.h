#pragma once

#include <QString>

class QLineEdit;

#include "platform/mfc/Controls.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"

// Edit notifications beyond the framework's focus loss.
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_CHANGE = 0x0300;

// The program's edit field: a single-line field (or a multi-line one for
// viewers), with entry styles from Init's flags, a linked point and a value
// handed back by the map tools beside its text.
class CEditEx : public CEdit
{
public:
    // Flags of Init. The 0x100 and 0x200 bits give the length limit (256 or
    // 512 characters); the low bits say what the map tools may fill in.
    enum : UINT
    {
        StyleNumber = 0x001,    // digits, sign and decimal point only
        StyleDirection = 0x002, // the inverse bar may return a direction
        StyleDistance = 0x004,  // the inverse bar may return a distance
        StyleElevation = 0x008, // a picked point gives its elevation
        StylePoint = 0x010,     // a point name, pickable on the map
        StylePointAny = 0x020,  // a point name that need not be stored yet
        StylePassword = 0x040,
        StyleStation = 0x080,   // a station along a line
        StyleLimit256 = 0x100,
        StyleLimit512 = 0x200,
    };
    // Return states: how the field's value got there.
    enum : int
    {
        ReturnNone = -1,   // typed, or nothing handed back
        ReturnValue = 0,   // a value handed back with its text
        ReturnPicked = 1,  // a value from a picked object
    };

    explicit CEditEx(bool multiLine = false) : m_multiLine(multiLine) {}

    // Sets the entry styles and the page that hosts the field (null: the
    // parent). The host is told when the field takes the focus, so its
    // keypad button opens the keypad for this field.
    void Init(UINT flags, CWnd* host = nullptr);
    UINT GetFlags() const { return m_flags; }
    CWnd* GetHost() const;

    void SetWindowText(const QString& text) override;
    QString GetWindowText() const override;

    void LimitText(int chars);
    int GetLimitText() const { return m_limit; }
    void SetNumberStyle(bool on);
    bool IsNumeric() const { return (m_flags & StyleNumber) != 0; }
    void SetPasswordStyle(bool on);
    bool IsPassword() const { return (m_flags & StylePassword) != 0; }
    void SetReadOnly(BOOL readOnly = TRUE);
    bool IsReadOnly() const;
    // Selection as the framework's: (0, -1) selects all; a negative start
    // removes the selection and puts the caret at end.
    void SetSel(int start, int end);
    void GetSel(int* start, int* end) const;
    // Brings the caret into view (the end of a long text after SetSel(-1, n)).
    void ScrollCaret();

    void SetFontName(const QString& face);
    void SetFontBold(BOOL bold = TRUE);
    void SetFontSize(int pointSize);

    // A map tool hands the field its result: the text is shown and the
    // value and return state are kept until the user types again.
    void ModeReturn(const QString& text, double value = NOVALUE, int state = ReturnValue);
    int GetReturnState() const { return m_returnState; }
    double GetValue() const { return m_value; }

    // The point a pick linked to the field; cleared when the user types.
    void SetPoint(const Pnt& point);
    const Pnt& GetPoint() const { return m_point; }
    bool HasPoint() const { return m_point.Defined != 0; }
    void SetElevationFlag(bool on) { m_elevation = on; }
    bool GetElevationFlag() const { return m_elevation || (m_flags & StyleElevation); }

    // Set by the keypad when it writes the field; the next Enter ends the
    // edit as if typed, which sets the edit-ended marker.
    void SetKeypadMarker(bool on) { m_keypadMarker = on; }
    bool GetKeypadMarker() const { return m_keypadMarker; }
    void SetEditEnded(bool on) { m_editEnded = on; }
    bool IsEditEnded() const { return m_editEnded; }

    bool IsMultiLine() const { return m_multiLine; }
    // Before the window is made only: rows that learn their kind late.
    void SetMultiLine(bool on)
    {
        if (!IsCreated())
            m_multiLine = on;
    }

    // The flags' limit and number style on a line edit; in-place editors of
    // the grid take their cell's flags the same way.
    static void ApplyEntryStyle(QLineEdit* edit, UINT flags);

    // Widget events, public for the widget's hooks.
    void OnFocusIn();
    void OnFocusOut();
    void OnUserEdit();
    BOOL OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    void Notify(WORD code);
    void ApplyStyles();
    void ApplyFont();

    bool m_multiLine;
    UINT m_flags = 0;
    HWND m_host = HWND_NULL;
    int m_limit = 0;
    bool m_readOnly = false;
    QString m_fontName;
    bool m_fontBold = false;
    int m_fontSize = 0;
    int m_returnState = ReturnNone;
    double m_value = NOVALUE;
    Pnt m_point;
    bool m_elevation = false;
    bool m_keypadMarker = false;
    bool m_editEnded = false;
    bool m_settingText = false;
};
