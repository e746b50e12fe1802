/*
 * Shows the calculator: a key grid with the stack list and the entry line laid over blank parts of
 * it. Keys from the grid or the keyboard become either text in the entry line or a command code.
 * While m_entering is set, a number is being typed; an arithmetic command pushes it first, then
 * runs on the stack object, and the list is redrawn from that object. Opening can load a saved
 * stack and push a start value on top of it; both OK and Cancel save the stack before closing.
 */
#include "cogo/CalculatorDlg.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QWidget>

#include "cogo/CogoHost.h"
#include "tools/base/QVBaseApp.h"
#include "tools/AtomicFile.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"

namespace {

constexpr COLORREF PressedColour = RGB(80, 80, 80);
constexpr int CmdType = 0, CmdBksp = 3, CmdEnter = 4, CmdCancel = 5, CmdOk = 6, CmdEdit = 265, CmdSwap = 270,
              CmdClear = 275, CmdSign = 276, CmdDrop = 280, CmdEex = 281;

// Virtual keys the calculator takes from the keyboard.
constexpr UINT VkReturn = 0x0D, VkNumpad0 = 0x60, VkNumpad9 = 0x69, VkMultiply = 0x6A, VkAdd = 0x6B,
               VkSubtract = 0x6D, VkDecimal = 0x6E, VkDivide = 0x6F, VkPeriod = 0xBE;

// Tells whether Shift stays down after a command. The inverse, power and logarithm functions
// release it only when X holds a value, so on an empty stack, where they are refused, Shift is
// kept for another try.
bool LeavesShiftOn(int command, bool xEmpty)
{
    switch (command) {
    case 286: case 287: case 289: case 291: case 263: case 293: return false;
    case 266: case 267: case 268: case 283: case 284: case 285: case 273: case 288: case 278: case 290: return xEmpty;
    default: return true;
    }
}

// A number in the "C" form; 0 when unreadable.
double ReadPlain(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

} // namespace

CCalculatorDlg::CCalculatorDlg(CWnd* parent)
    : CXGDialog(Template, parent), m_keypad(GetDialogHost().KeypadTextColour())
{
}

CCalculatorDlg::~CCalculatorDlg()
{
    // The keypad window is taken down while this dialog object is still whole, before its members
    // are destroyed.
    if (m_keypad.IsCreated())
        m_keypad.DestroyWindow();
}

// Accepts the folder with or without its closing slash.
QString CCalculatorDlg::StackFilePath() const
{
    QString folder = m_stackFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("CalcStack.bin");
}

QString CCalculatorDlg::GetResultText() const
{
    // Cancel sets m_returnResult to 0, so the caller gets no text even though the stack may hold a
    // value. Otherwise X comes with its unit, for example 12.5_m.
    if (m_stack.IsEmpty(0) || m_returnResult != 1)
        return QString();
    return FormatValue(m_stack.Value(0)) + CCalcStack::Suffix(m_stack.Unit(0));
}

// The order matters: the keys must exist before the controls can be placed over their cells, and a
// saved stack must be loaded before the start value is pushed.
BOOL CCalculatorDlg::OnInitDialog()
{
    if (!m_fontMade) {
        m_font = QFont(QStringLiteral("Calabri"));
        m_font.setPointSizeF(DlgScaleY2(90) / 10.0);
        m_fontMade = true;
    }
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(0);
    m_bCalculatorArea = 0;
    m_bKeyboardArea = 0;
    SetHelpPage(QStringLiteral("Calculator_Overview.htm"));
    m_stackList.Create(this, CRect(), IdStackList);
    m_entryEdit.Create(this, CRect(), IdEntry);
    CXGDialog::OnInitDialog();

    const CRect client = GetClientRect();
    m_keypad.Create(this, CRect(0, DlgScaleY(20), client.right, client.bottom), IdKeypad);
    m_keypad.SetGridSize(8, 8);
    BuildKeys();
    // The list and the entry line lie over the grid's invisible keys.
    for (QWidget* w : {m_stackList.GetWidget(), m_entryEdit.GetWidget()}) {
        if (w) {
            w->setFont(m_font);
            w->raise();
        }
    }
    // Must follow BuildKeys, since the cell rectangles it asks for come from the grid; the column
    // width below depends on them too.
    PlaceControls();
    m_stackList.SetHeaderVisible(false);
    m_stackList.InsertColumn(0, QString(), LVCFMT_LEFT,
                             std::max(0, m_keypad.GetCellRect(0, 0, 5, 3).Width() - 30));

    if (m_persist == 1)
        LoadStack();
    SetEntryMode(false);
    RefreshList(true);
    if (!m_startText.isEmpty())
        ReadStartText();
    // FALSE tells the framework that the focus has already been set, here by SetEntryMode.
    return FALSE;
}

// Lays out the keys on the eight by eight grid. The codes from 256 up are the command numbers that
// RunCommand and CCalcStack::Run switch on, so a key and its case must change together.
void CCalculatorDlg::BuildKeys()
{
    const COLORREF c = GetDialogHost().KeypadKeyColour();
    auto key = [&](const QString& label, int code, int col, int row, int cs = 1, int rs = 1) {
        m_keypad.AddKey(KeypadKey(KeypadLabels(label, code, 80), col, row, cs, rs, c, PressedColour));
    };
    // Gives one key two labels and two codes. The second label set may use a smaller size, such as
    // 70 for the longer conversion names.
    auto shifted = [&](const QString& label, const QString& shift, int code, int shiftCode, int col, int row,
                       int secondSize = 80) {
        m_keypad.AddKey(KeypadKey(KeypadLabels(label, shift, code, shiftCode, 80),
                                  KeypadLabels(label, shift, code, shiftCode, secondSize), col, row, 1, 1, c,
                                  PressedColour));
    };
    m_keypad.ClearKeys();
    // The two fillers keep free the areas of the list, five by three cells, and of the entry line,
    // four by one. PlaceControls uses the same cells, so both places must be changed together.
    key(QStringLiteral("INVISIBLE"), KEYPAD_FILLER, 0, 0, 5, 3);
    key(QStringLiteral("INVISIBLE"), KEYPAD_FILLER, 0, 3, 4, 1);
    key(QStringLiteral("Meter"), 256, 5, 0);
    key(QStringLiteral("Feet"), 257, 6, 0);
    key(QStringLiteral("FTUS"), 258, 7, 0);
    key(QStringLiteral("Deg"), 259, 5, 1);
    key(QStringLiteral("Rad"), 260, 6, 1);
    key(QStringLiteral("Grad"), 261, 7, 1);
    shifted(QStringLiteral("P->R"), QStringLiteral("R->P"), 262, 291, 5, 2, 70);
    shifted(QStringLiteral("DMS->"), QStringLiteral("->DMS"), 292, 263, 6, 2, 70);
    shifted(QStringLiteral("DMS+"), QStringLiteral("DMS-"), 264, 293, 7, 2);
    key(QStringLiteral("Edit"), CmdEdit, 4, 3);
    shifted(QStringLiteral("Sin"), QStringLiteral("ASin"), 266, 283, 5, 3);
    shifted(QStringLiteral("Cos"), QStringLiteral("ACos"), 267, 284, 6, 3);
    shifted(QStringLiteral("Tan"), QStringLiteral("ATan"), 268, 285, 7, 3);
    const char* digits[3][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}};
    // Digit keys share one code, and their label is the text typed, so the label must stay the
    // bare digit. Row 1, column 2 of the table is the 6 in grid row 5.
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            key(QString::fromLatin1(digits[r][col]), CmdType, col, 4 + r);
    key(QString(QChar(0xF7)), 269, 3, 4);
    key(QStringLiteral("Swap"), CmdSwap, 4, 4);
    shifted(QStringLiteral("1/x"), QStringLiteral("pi"), 271, 286, 5, 4);
    shifted(QString(QChar(0x221A)) + QLatin1Char('x'), QLatin1Char('x') + QString(QChar(0x221A)) + QLatin1Char('y'),
            272, 287, 6, 4);
    shifted(QStringLiteral("Log"), QStringLiteral("10^x"), 273, 288, 7, 4);
    key(QString(QChar(0xD7)), 274, 3, 5);
    key(QStringLiteral("Clear"), CmdClear, 4, 5);
    key(QStringLiteral("+/-"), CmdSign, 5, 5);
    shifted(QStringLiteral("x^2"), QStringLiteral("y^x"), 277, 289, 6, 5);
    shifted(QStringLiteral("Ln"), QStringLiteral("e^x"), 278, 290, 7, 5);
    key(QStringLiteral("-"), 279, 3, 6);
    key(QStringLiteral("Drop"), CmdDrop, 4, 6);
    key(QStringLiteral("EEX"), CmdEex, 5, 6);
    key(QStringLiteral("Shift"), KEYPAD_SHIFT, 6, 6, 2, 1);
    key(QStringLiteral("0"), CmdType, 0, 7);
    key(QStringLiteral("."), CmdType, 1, 7);
    // Both states carry the same code, so the key deletes with or without Shift.
    m_keypad.AddKey(KeypadKey(KeypadLabels(QString(QChar(0x232B)), CmdBksp, 80),
                              KeypadLabels(QStringLiteral("Bksp"), CmdBksp, 80), 2, 7, 1, 1, c, PressedColour));
    key(QStringLiteral("+"), 282, 3, 7);
    key(QStringLiteral("Enter"), CmdEnter, 4, 7, 2, 1);
    m_keypad.AddKey(KeypadKey(KeypadLabels(QStringLiteral("OK"), QStringLiteral("Cancel"), CmdOk, CmdCancel, 80), 6, 7,
                              2, 1, c, PressedColour));
    // Fonts and rectangles are worked out once all the keys have been added.
    m_keypad.CreateKeyFonts();
    m_keypad.RecalcKeyRects();
}

void CCalculatorDlg::PlaceControls()
{
    // A size message can arrive before the keypad has been created; there is nothing to place
    // then.
    if (!m_keypad.IsCreated())
        return;
    const CRect client = GetClientRect();
    const int top = DlgScaleY(20);
    const CRect r(0, top, client.right, client.bottom);
    m_keypad.MoveWindow(r);
    // The keypad is given its new size before its cells are asked for, as the list and the entry
    // line follow from them.
    m_keypad.OnSize(0, r.Width(), r.Height());
    CRect entry = m_keypad.GetCellRect(0, 3, 4, 1);
    // Cell rectangles count from the keypad's own corner, so they are moved down by its top to fit
    // the dialog.
    entry.OffsetRect(0, top);
    m_entryEdit.MoveWindow(entry);
    CRect list = m_keypad.GetCellRect(0, 0, 5, 3);
    list.OffsetRect(0, top);
    m_stackList.MoveWindow(list);
}

void CCalculatorDlg::OnSize(UINT type, int cx, int cy)
{
    CXGDialog::OnSize(type, cx, cy);
    PlaceControls();
}

LRESULT CCalculatorDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYPAD_KEY) {
        OnKey(int(wParam));
        return 0;
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CCalculatorDlg::OnKey(int index)
{
    // The index comes from a message parameter, so it is checked before the key is looked up.
    if (index < 0 || index >= m_keypad.GetKeyCount())
        return;
    const int code = m_keypad.GetKeyCode(index);
    if (code == CmdType)
        InsertText(m_keypad.GetKeyText(index));
    else
        RunCommand(code);
}

void CCalculatorDlg::Tell(const QString& text)
{
    CPrompt prompt(CLoadStr(TextMessageTitle), this);
    prompt.ShowMessage(text);
}

// Commands that concern the window or the entry line are finished inside the switch and return.
// Those that break out go to the stack, followed by the message, the Shift state and the list.
void CCalculatorDlg::RunCommand(int command)
{
    switch (command) {
    case KEYPAD_SHIFT:
    case KEYPAD_FILLER: return;
    case CmdBksp: Backspace(); return;
    case CmdEnter: Enter(true, true); return;
    case CmdCancel:
        SaveStack();
        // Cancel also closes through OnOK; the cleared flag is what tells the caller, by way of
        // GetResultText, that there is no result.
        m_returnResult = 0;
        CXGDialog::OnOK();
        return;
    case CmdOk:
        // The file takes the stack as it was; a typed number is only returned.
        SaveStack();
        // With reporting off, a line that cannot be read is pushed as 0 and does not hold the
        // dialog open.
        if (m_entering)
            Enter(true, false);
        CXGDialog::OnOK();
        return;
    case CmdEex: InsertText(QStringLiteral("E")); return;
    case CmdEdit: EditX(); return;
    case CmdSwap:
        // Swap and Clear do nothing while a number is being typed; the line has to be entered or
        // dropped first.
        if (!m_entering)
            Swap();
        return;
    case CmdClear:
        if (!m_entering) {
            m_stack.Clear();
            RefreshList(false);
        }
        return;
    case CmdSign:
        // The sign key changes the typed text while entering, otherwise X. Drop likewise discards
        // the typed line first and only then an entry.
        if (m_entering) {
            ToggleEntrySign();
            return;
        }
        break;
    case CmdDrop:
        if (m_entering) {
            SetEntryMode(false);
            return;
        }
        break;
    default:
        if (command < 256 || command > 293)
            return;
        // A number that cannot be read stays in the line with its message.
        if (m_entering && !Enter(false, true))
            return;
        break;
    }
    // Run answers with a message id when it refuses, and 0 means it went through. Typing 5, Enter,
    // 3 and + gets here with 3 just pushed, and leaves 8.
    if (const int refused = m_stack.Run(command))
        Tell(CLoadStr(refused));
    if (!LeavesShiftOn(command, m_stack.IsEmpty(0)) && m_keypad.IsShift()) {
        m_keypad.SetToggleKeysState(false);
        m_keypad.Invalidate(FALSE);
    }
    RefreshList(false);
}

// Pushes the typed number, or a second copy of X when nothing is typed. It returns false if there
// is nothing to copy or if a number was refused with a message; the line then stays open for
// correction.
bool CCalculatorDlg::Enter(bool refresh, bool report)
{
    const QString line = m_entryEdit.GetWindowText();
    if (m_entering && !line.isEmpty()) {
        QString why;
        bool ok = true;
        CSurveyUtility* u = cogoHost().Units();
        // The job's units decide how the text is read; without the unit helper only a plain number
        // is understood. Either way the entry is pushed as Plain, and a unit key tags it later.
        double v = u ? u->RecallDistance(line, UL_Job, UL_Job, 0, &why, 0, 0, &ok) : line.trimmed().toDouble(&ok);
        if (!ok && why.isEmpty())
            why = CLoadStr(CCalcStack::TextNaN);
        if (!ok && report) {
            Tell(why);
            return false;
        }
        m_stack.Push(ok ? v : 0.0, CCalcStack::Plain);
    } else {
        if (m_stack.IsEmpty(0))
            return false;
        m_stack.Push(m_stack.Value(0), m_stack.Unit(0));
    }
    if (refresh)
        RefreshList(false);
    SetEntryMode(false);
    return true;
}

// Switches between typing and the stack. Leaving clears the line, so its text must be read before
// this is called, as Enter does.
void CCalculatorDlg::SetEntryMode(bool on)
{
    m_entryEdit.LimitText(20);
    m_entryEdit.EnableWindow(on);
    m_entering = on;
    if (on) {
        m_entryEdit.SetFocus();
    } else {
        m_entryEdit.SetWindowText(QString());
        m_stackList.SetFocus();
    }
}

void CCalculatorDlg::SetEntryText(const QString& text, int selStart, int selEnd)
{
    m_entryEdit.SetWindowText(text);
    m_entryEdit.SetSel(selStart, selEnd);
    m_entryEdit.ScrollCaret();
}

void CCalculatorDlg::InsertText(const QString& text)
{
    if (text.isEmpty())
        return;
    if (!m_entering)
        SetEntryMode(true);
    // Replaces the selection, or inserts at the caret when nothing is selected. With the 2 of 125
    // selected, typing 7 gives 175.
    int start = 0, end = 0;
    m_entryEdit.GetSel(&start, &end);
    QString line = m_entryEdit.GetWindowText();
    // Keeps the selection inside the present text, so replace cannot run past its end.
    start = std::clamp(start, 0, int(line.size()));
    end = std::clamp(end, start, int(line.size()));
    line.replace(start, end - start, text);
    if (line.size() > 20)
        return; // the line's limit
    // One place further is enough, since the callers pass one character at a time.
    SetEntryText(line, start + 1, start + 1);
}

void CCalculatorDlg::Backspace()
{
    if (!m_entering)
        return;
    int start = 0, end = 0;
    m_entryEdit.GetSel(&start, &end);
    QString line = m_entryEdit.GetWindowText();
    start = std::clamp(start, 0, int(line.size()));
    end = std::clamp(end, start, int(line.size()));
    if (end > start) {
        line.remove(start, end - start);
    } else {
        if (start == 0)
            return; // nothing before the caret
        // Steps back first, so the same value names the character to delete and the new caret
        // place: in 12E5 with the caret at 3, the E goes and the caret stands at 2.
        line.remove(--start, 1);
    }
    SetEntryText(line, start, start);
}

// Changes the sign of the part the caret is in. In 1.5E3 with the caret at the end it gives
// 1.5E-3; with the caret before the E it gives -1.5E3.
void CCalculatorDlg::ToggleEntrySign()
{
    int caret = 0, end = 0;
    m_entryEdit.GetSel(&caret, &end);
    QString line = m_entryEdit.GetWindowText();
    int pos = 0;
    const int e = line.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    if (e >= 0 && e < caret)
        pos = e + 1;
    if (pos < line.size() && line[pos] == QLatin1Char('-')) {
        line[pos] = QLatin1Char('+');
    } else if (pos < line.size() && line[pos] == QLatin1Char('+')) {
        line[pos] = QLatin1Char('-');
    } else {
        if (line.size() >= 20)
            return;
        // An existing sign is flipped in place, so only this insertion lengthens the line and
        // moves the caret along.
        line.insert(pos, QLatin1Char('-'));
        ++caret;
    }
    SetEntryText(line, caret, caret);
}

void CCalculatorDlg::EditX()
{
    if (m_entering)
        return;
    if (m_stack.IsEmpty(0)) {
        Tell(CLoadStr(CCalcStack::TextTooFew));
        return;
    }
    // The text is taken before the drop removes X. It has ten digits and no unit, so entering it
    // again yields a rounded, plain number.
    const QString text = FormatValue(m_stack.Value(0));
    m_stack.Drop();
    RefreshList(false);
    SetEntryMode(true);
    SetEntryText(text, int(text.size()), int(text.size()));
}

void CCalculatorDlg::Swap()
{
    const int row = m_stackList.GetNextItem(-1, LVNI_SELECTED);
    const bool one = row >= 0 && m_stackList.GetNextItem(row, LVNI_SELECTED) < 0;
    // The list shows X in its bottom row, so row 19 is entry 0 and row 17 is entry 2. With no row
    // or several rows selected, -1 asks for the exchange of X and Y.
    const int entry = one ? CCalcStack::Size - 1 - row : -1;
    if (const int refused = m_stack.Swap(entry))
        Tell(CLoadStr(refused));
    RefreshList(false);
}

// Redraws from the stack and clears the selection, which is why Swap reads the selected row first.
void CCalculatorDlg::RefreshList(bool reset)
{
    if (!m_stackList.IsCreated())
        return;
    if (reset || m_stackList.GetItemCount() != CCalcStack::Size) {
        m_stackList.DeleteAllItems();
        for (int r = 0; r < CCalcStack::Size; ++r)
            m_stackList.InsertItem(r, QString());
    }
    for (int r = 0; r < CCalcStack::Size; ++r) {
        const QString text = m_stack.RowText(CCalcStack::Size - 1 - r);
        // Only rows whose text differs are written, so unchanged ones are not touched.
        if (m_stackList.GetItemText(r, 0) != text)
            m_stackList.SetItemText(r, 0, text);
        m_stackList.SetItemState(r, 0, LVIS_SELECTED);
    }
    m_stackList.EnsureVisible(CCalcStack::Size - 1);
}

void CCalculatorDlg::ReadStartText()
{
    QString text = m_startText;
    double v = 0.0;
    const QChar degree(0xB0);
    if (text.contains(degree)) {
        // A bearing or azimuth: its degrees, minutes and seconds packed.
        text.remove(QLatin1Char('.'));
        text.remove(QLatin1Char('\''));
        text.remove(QLatin1Char('"'));
        // The decimal point of the seconds had to go before this line puts in a new one.
        // N12°30'45.5"E ends as 12.30455, the packed form that DMS-> expects.
        text.replace(degree, QLatin1Char('.'));
        text = text.toLower();
        for (const char letter : {'n', 's', 'e', 'w'})
            text.remove(QLatin1Char(letter));
        v = ReadPlain(text);
    } else if (!text.contains(QLatin1Char('\'')) || !text.contains(QLatin1Char('"'))) {
        text.remove(QLatin1Char('+')); // a station such as 1+234.5
        v = ReadPlain(text);
    } else {
        CSurveyUtility* u = cogoHost().Units();
        // Only text holding both marks, feet and inches, gets to this branch.
        v = u ? u->RecallDistance(text, UL_Job, UL_Job, 1, nullptr, 0, 0) : ReadPlain(text);
    }
    const QString shown = FormatValue(v);
    // Cleared so that the start text is used once and not pushed again.
    m_startText.clear();
    SetEntryMode(true);
    SetEntryText(shown, 0, -1);
    // Goes through the entry line like typed input, so entry mode had to be switched on first.
    Enter(true, true);
}

// Takes keys before the focused control sees them. Returning TRUE ends their handling, so Return
// enters a number instead of reaching the dialog's default handling.
BOOL CCalculatorDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN) {
        const UINT key = UINT(pMsg->wParam);
        QString typed;
        if (key >= '0' && key <= '9')
            typed = QChar(char16_t(key));
        else if (key >= VkNumpad0 && key <= VkNumpad9)
            typed = QChar(char16_t('0' + (key - VkNumpad0)));
        else if (key == VkDecimal || key == VkPeriod)
            typed = QStringLiteral(".");
        if (key == VkReturn) {
            Enter(true, true);
            return TRUE;
        }
        // Operator keys act even while a number is being typed; RunCommand then pushes that number
        // first.
        const int command = key == VkMultiply ? 274 : key == VkAdd ? 282 : key == VkSubtract ? 279
                                                                      : key == VkDivide   ? 269 : 0;
        if (command) {
            RunCommand(command);
            return TRUE;
        }
        // Only the first character is taken here. Once the entry line is open, further typing goes
        // to the edit control itself.
        if (!typed.isEmpty() && !m_entering) {
            InsertText(typed);
            return TRUE;
        }
    }
    return CXGDialog::PreTranslateMessage(pMsg);
}

void CCalculatorDlg::LoadStack()
{
    if (m_persist != 1)
        return;
    QFile file(StackFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    // At most the size of a full stack is read. If the file cannot be opened, the stack stays as
    // it is.
    m_stack.FromBytes(file.read(CCalcStack::FileSize));
}

bool CCalculatorDlg::SaveStack()
{
    // With saving switched off there is nothing to do, and that counts as success.
    if (m_persist != 1)
        return true;
    return qvfile::WriteFileAtomically(StackFilePath(), m_stack.ToBytes());
}
