#pragma once

#include <QFont>
#include <QString>

#include "tools/controls/EditEx.h"
#include "ui/dialogs/KeypadControl.h"
#include "ui/dialogs/XGDialog.h"

// The on-screen keyboard for one edit field: a full keyboard with Shift and
// Sym pages and a numeric pad with a pending four-function calculation. The
// text comes back through GetText after OK.
class CKeyPadDlg : public CXGDialog
{
public:
    static constexpr UINT Template = 2870;
    static constexpr UINT IdEdit = 2888;
    static constexpr UINT IdGrid = 3498;
    static constexpr int TextTitle = 15035;

    // The dialog's own key codes (7, 8 and 13 are the grid's).
    enum : int
    {
        CodeType = 0, CodeCalc = 1, CodeSpace = 2, CodeBksp = 3, CodeEnter = 4, CodeCancel = 5, CodeOk = 6,
        CodeCtrl = 9, CodeAlt = 10, CodeEsc = 11,
        CodeNum = 256, CodeAlpha = 257, CodeAdd = 258, CodeSub = 259, CodeMul = 260, CodeDiv = 261, CodeEquals = 262,
    };

    explicit CKeyPadDlg(CWnd* pParent = nullptr);
    ~CKeyPadDlg() override;

    QString GetText() const { return m_strText; }

    QString m_strText;
    bool m_bDigitsOnly = false;
    bool m_bPassword = false;
    int m_nLimitText = 0;
    int m_nSelStart = 0;
    int m_nSelEnd = -1;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void ShowFullKeyboard();
    void ShowNumericPad();
    void OnKeyPressed(int index);
    bool EvaluatePending();
    bool BeginOperation(int operation);
    void InsertKeyText(const QString& text);

    // Reads a whole text as a number in the "C" locale; an empty text is 0.
    static bool ParseNumber(const QString& text, double* value);
    // "%f" with trailing zeros and a trailing point removed.
    static QString FormatResult(double value);

    // State, for the tests.
    CKeypadControl& Grid() { return m_grid; }
    CEditEx& Edit() { return m_edit; }
    bool IsFullKeyboard() const { return m_bFullKeyboard; }
    int GetPendingOperation() const { return m_nPendingOp; }
    double GetOperand() const { return m_dOperand; }

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint(CDC& dc) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void BuildFullKeyboard();
    void BuildNumericPad();
    void PlaceGrid();
    void PlaceEdit(const KeypadKey& filler);
    void PutText(const QString& text, int caret);
    void Backspace();
    void RunCalc();
    void EndOk();

    CEditEx m_edit;
    CKeypadControl m_grid;
    QFont m_editFont;
    bool m_bFullKeyboard = true;
    double m_dOperand = 0.0;
    int m_nPendingOp = 0;
};
