#pragma once

#include <QFont>
#include <QString>

#include "cogo/CalcStack.h"
#include "platform/mfc/ListCtrl.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/KeypadControl.h"
#include "ui/dialogs/XGDialog.h"

// The reverse-Polish calculator: the stack list, the entry line and an 8 by
// 8 key grid with a shift layer. Modal; with persistence on, the stack is
// kept in "CalcStack.bin" of the stack folder across runs.
class CCalculatorDlg : public CXGDialog
{
public:
    static constexpr UINT Template = 2664;
    static constexpr UINT IdStackList = 2701;
    static constexpr UINT IdEntry = 2663;
    static constexpr UINT IdKeypad = 65535;
    static constexpr int TextTitle = 20639;
    static constexpr int TextMessageTitle = 20688;

    explicit CCalculatorDlg(CWnd* parent = nullptr);
    ~CCalculatorDlg() override;

    void SetStartText(const QString& text) { m_startText = text; }
    void SetReturnResult(int on) { m_returnResult = on; }
    int GetReturnResult() const { return m_returnResult; }
    void SetPersist(int on, const QString& folder)
    {
        m_persist = on;
        m_stackFolder = folder;
    }
    QString StackFilePath() const;
    // X with its suffix when X is set and a result is asked for; else empty.
    QString GetResultText() const;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // A tap of the key grid (its key index).
    void OnKey(int index);
    // A command of the key table, as the key would run it.
    void RunCommand(int command);
    // Pushes the entry line (or duplicates X); false when it stopped.
    bool Enter(bool refresh, bool report);
    void InsertText(const QString& text);
    void SetEntryMode(bool on);
    void RefreshList(bool reset);
    void LoadStack();
    // False when the file could not be written; the old file then stays.
    bool SaveStack();

    static double RoundSnap(double v) { return CCalcStack::RoundSnap(v); }
    static double DmsToDeg(double x) { return CCalcStack::DmsToDeg(x); }
    static double DegToDms(double x) { return CCalcStack::DegToDms(x); }
    static QString FormatValue(double v) { return CCalcStack::FormatValue(v); }

    // State, for the tests.
    CCalcStack& Stack() { return m_stack; }
    bool IsEntering() const { return m_entering; }
    CListCtrl& StackList() { return m_stackList; }
    CEditEx& EntryLine() { return m_entryEdit; }
    CKeypadControl& Keypad() { return m_keypad; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void BuildKeys();
    void PlaceControls();
    void Backspace();
    void ToggleEntrySign();
    void EditX();
    void Swap();
    void Tell(const QString& text);
    void ReadStartText();
    void SetEntryText(const QString& text, int selStart, int selEnd);

    CListCtrl m_stackList;
    CEditEx m_entryEdit;
    CKeypadControl m_keypad;
    QString m_startText;
    CCalcStack m_stack;
    bool m_entering = false;
    int m_returnResult = 1;
    int m_persist = 0;
    QString m_stackFolder;
    QFont m_font;
    bool m_fontMade = false;
};
