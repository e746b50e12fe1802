/*
 * Runs an on-screen keyboard whose keys edit a text field laid over the top row of the key grid.
 * The grid reports a press as WM_KEYPAD_KEY; WindowProc passes the key index to OnKeyPressed,
 * which switches on the key's code to edit the text, swap the layout, calculate or end the dialog.
 * A calculation lives in m_dOperand and m_nPendingOp between two presses, while its second operand
 * is simply what the field holds. m_strText brings the text in at OnInitDialog and carries it out
 * when the dialog is accepted. Each layout must set the grid size, add its keys and recalculate
 * their rectangles, in that order.
 */
#include "ui/dialogs/KeyPadDlg.h"

#include <QRegularExpression>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "platform/mfc/DC.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"

namespace {

constexpr UINT kKeyEnter = 0x0D;
constexpr UINT kKeyEscape = 0x1B;
constexpr COLORREF OnColour = RGB(80, 80, 80);

// Unicode labels that are awkward to write in the source.
const QString Grave = QString(QChar(0x60));
const QString Bar = QString(QChar(0x7C));
const QString Apostrophe = QString(QChar(0x27));
const QString Backslash = QString(QChar(0x5C));
const QString Quote = QString(QChar(0x22));
const QString Yen = QString(QChar(0xA5));
const QString PlusMinus = QString(QChar(0xB1));
const QString Degree = QString(QChar(0xB0));
const QString Times = QString(QChar(0xD7));
const QString Divide = QString(QChar(0xF7));
const QString EraseLeft = QString(QChar(0x232B));
const QString ReturnSymbol = QString(QChar(0x23CE));
const QString UpArrow = QString(QChar(0x21E7));

// Code 0 is CodeType, so a key made with the default code types its own label; One("5") inserts
// "5".
KeypadLabels One(const QString& text, int code = 0, int size = 80)
{
    return KeypadLabels(text, code, size);
}

// Only the third label can have a code of its own. Three("z", "Z", "Esc", CodeEsc) types z or Z
// from the first two, while the third acts as a command.
KeypadLabels Three(const QString& n, const QString& s, const QString& y, int yc = 0)
{
    return KeypadLabels(n, s, y, 0, 0, yc, 80);
}

} // namespace

CKeyPadDlg::CKeyPadDlg(CWnd* pParent)
    : CXGDialog(Template, pParent), m_grid(GetDialogHost().KeypadTextColour())
{
}

CKeyPadDlg::~CKeyPadDlg() = default;

BOOL CKeyPadDlg::OnInitDialog()
{
    // Face asked for by the layout; a face without a glyph falls back per
    // character to an installed font that has it.
    m_editFont = QFont(QStringLiteral("Arial Unicode MS"));
    // The scaled height is in tenths of a point, so an unscaled 110 would give 11 points.
    m_editFont.setPointSizeF(DlgScaleY2(110) / 10.0);

    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(0);
    m_bCalculatorArea = 0;
    m_bKeyboardArea = 0;
    SetHelpPage(QStringLiteral("Keypad.htm"));
    m_edit.Create(this, CRect(), IdEdit);
    CXGDialog::OnInitDialog();

    m_edit.SetWindowText(m_strText);
    if (m_bPassword)
        m_edit.SetPasswordStyle(true);
    m_edit.SetFocus();
    // By the edit control convention the default range 0 to -1 selects the whole text, so the
    // first key pressed replaces it.
    m_edit.SetSel(m_nSelStart, m_nSelEnd);
    m_edit.ScrollCaret();
    if (m_nLimitText > 0)
        m_edit.LimitText(m_nLimitText);
    if (QWidget* w = m_edit.GetWidget())
        w->setFont(m_editFont);

    const CRect client = GetClientRect();
    m_grid.Create(this, CRect(0, DlgScaleY(20), client.right, client.bottom), IdGrid);
    // The field lies over the grid's filler key, so it must stay above it.
    if (QWidget* w = m_edit.GetWidget())
        w->raise();
    // The grid has no keys yet, so this only sizes it; the field gets its place when
    // ShowFullKeyboard adds the filler.
    PlaceGrid();
    ShowFullKeyboard();
    // FALSE tells the framework that the focus is already set; TRUE would let it move the focus to
    // the first control.
    return FALSE;
}

// Also reached from OnSize, which may run before OnInitDialog has created the grid, hence the
// early return. Key 0 must be the filler, because the field is placed over it; both Build methods
// add it first.
void CKeyPadDlg::PlaceGrid()
{
    if (!m_grid.IsCreated())
        return;
    const CRect client = GetClientRect();
    const CRect r(0, DlgScaleY(20), client.right, client.bottom);
    m_grid.MoveWindow(r);
    m_grid.OnSize(0, r.Width(), r.Height());
    if (m_grid.GetKeyCount() > 0)
        PlaceEdit(m_grid.GetKey(0));
}

// Cell rectangles are relative to the grid, which starts DlgScaleY(20) below the top of the
// dialog. The shift turns them into dialog coordinates, so it must match the top used in
// PlaceGrid.
void CKeyPadDlg::PlaceEdit(const KeypadKey& filler)
{
    CRect r = m_grid.GetCellRect(filler.column, filler.row, filler.columnSpan, filler.rowSpan);
    r.OffsetRect(0, DlgScaleY(20));
    m_edit.MoveWindow(r);
}

void CKeyPadDlg::OnSize(UINT type, int cx, int cy)
{
    CXGDialog::OnSize(type, cx, cy);
    PlaceGrid();
}

void CKeyPadDlg::OnPaint(CDC& dc)
{
    CXGDialog::OnPaint(dc);
    const CRect client = GetClientRect();
    dc.FillSolidRect(CRect(0, DlgScaleY(20), client.right, client.bottom), m_grid.GetBackgroundColour());
}

void CKeyPadDlg::ShowFullKeyboard()
{
    m_bFullKeyboard = true;
    m_grid.SetGridSize(10, 8);
    m_grid.SetToggleKeysState(true);
    BuildFullKeyboard();
    m_grid.RecalcKeyRects();
    m_grid.Invalidate(FALSE);
}

// Twelve columns divide evenly into keys three or four columns wide. Landscape puts the operators
// beside the digits and needs rows 0 to 6; portrait gives them a row of their own and needs rows 0
// to 7.
void CKeyPadDlg::ShowNumericPad()
{
    m_bFullKeyboard = false;
    CQVBaseApp* app = DlgBaseApp();
    m_grid.SetGridSize(12, app && app->IsLandscape() ? 7 : 8);
    BuildNumericPad();
    m_grid.RecalcKeyRects();
    m_grid.Invalidate(FALSE);
}

void CKeyPadDlg::BuildFullKeyboard()
{
    const COLORREF c = GetDialogHost().KeypadKeyColour();
    auto add = [&](const KeypadLabels& l, int col, int row, int cs = 1, int rs = 1, bool on = false) {
        m_grid.AddKey(KeypadKey(l, col, row, cs, rs, c, OnColour, on));
    };
    // Takes two label sets for one key, a symbol and a word, both with the same code, so the key
    // does the same whichever is shown.
    auto addAlt = [&](const KeypadLabels& alt, const KeypadLabels& l, int col, int row, int rs = 1, bool on = false) {
        m_grid.AddKey(KeypadKey(alt, l, col, row, 1, rs, c, OnColour, on));
    };
    m_grid.ClearKeys();
    const KeypadKey filler(One(QStringLiteral("EDIT_FILLER"), KEYPAD_FILLER), 0, 0, 9, 1, c, OnColour);
    m_grid.AddKey(filler);
    PlaceEdit(filler);
    addAlt(One(EraseLeft, CodeBksp, 70), One(QStringLiteral("Bksp"), CodeBksp, 70), 9, 0);
    const QString digits = QStringLiteral("1234567890");
    for (int i = 0; i < 10; ++i)
        add(One(digits.mid(i, 1)), i, 1);
    const QString row2[][3] = {{"q", "Q", "~"}, {"w", "W", Grave}, {"e", "E", "$"}, {"r", "R", "%"}, {"t", "T", "^"},
                               {"y", "Y", "&"}, {"u", "U", Bar},   {"i", "I", "_"}, {"o", "O", "("}, {"p", "P", ")"}};
    for (int i = 0; i < 10; ++i)
        add(Three(row2[i][0], row2[i][1], row2[i][2]), i, 2);
    const QString row3[][3] = {{"a", "A", ":"}, {"s", "S", Apostrophe}, {"d", "D", "{"}, {"f", "F", "}"}, {"g", "G", "["},
                               {"h", "H", "]"}, {"j", "J", "<"},        {"k", "K", ">"}, {"l", "L", Backslash}};
    for (int i = 0; i < 9; ++i)
        add(Three(row3[i][0], row3[i][1], row3[i][2]), i, 3);
    // Enter covers rows 3 and 4 of column 9. That is why the letters in row 3 stop at column 8 and
    // row 4 ends there with "=".
    addAlt(One(ReturnSymbol, CodeEnter, 80), One(QStringLiteral("Enter"), CodeEnter, 70), 9, 3, 2);
    addAlt(One(UpArrow, KEYPAD_SHIFT, 100), One(QStringLiteral("Shift"), KEYPAD_SHIFT, 70), 0, 4, 1, true);
    add(Three("z", "Z", "Esc", CodeEsc), 1, 4);
    add(Three("x", "X", "Ctrl", CodeCtrl), 2, 4);
    add(Three("c", "C", "Alt", CodeAlt), 3, 4);
    const QString row4[][3] = {{"v", "V", Yen}, {"b", "B", PlusMinus}, {"n", "N", "!"}, {"m", "M", "?"}};
    for (int i = 0; i < 4; ++i)
        add(Three(row4[i][0], row4[i][1], row4[i][2]), 4 + i, 4);
    add(One(QStringLiteral("=")), 8, 4);
    add(One(QStringLiteral("Sym"), KEYPAD_SYM, 70), 0, 5);
    const QString row5[] = {"+", "-", "*", "/", Degree, Apostrophe, Quote, "#"};
    for (int i = 0; i < 8; ++i)
        add(One(row5[i]), 1 + i, 5);
    add(One(QStringLiteral("Num"), CodeNum, 70), 9, 5);
    add(One(QStringLiteral("Calc"), CodeCalc, 70), 0, 6);
    add(One(QStringLiteral(",")), 1, 6);
    // Space fills columns 2 to 7, between the comma in column 1 and the point in column 8.
    add(One(QStringLiteral("Space"), CodeSpace), 2, 6, 6);
    add(One(QStringLiteral(".")), 8, 6);
    add(One(QStringLiteral("@")), 9, 6);
    add(One(QStringLiteral("OK"), CodeOk), 0, 7, 5);
    add(One(QStringLiteral("Cancel"), CodeCancel), 5, 7, 5);
    m_grid.CreateKeyFonts();
    m_grid.RecalcKeyRects();
}

void CKeyPadDlg::BuildNumericPad()
{
    const COLORREF c = GetDialogHost().KeypadKeyColour();
    CQVBaseApp* app = DlgBaseApp();
    const bool landscape = app && app->IsLandscape();
    const int size = landscape ? 120 : 80;
    // One row of keys, left to right, each with its column span.
    struct K
    {
        QString label;
        int code;
        int span;
    };
    // Each key starts where the one before it ended, so the spans of a row must add up to 12. With
    // spans 4, 4, 4 the keys start at columns 0, 4 and 8.
    auto row = [&](int r, std::initializer_list<K> keys) {
        int col = 0;
        for (const K& k : keys) {
            m_grid.AddKey(KeypadKey(One(k.label, k.code, size), col, r, k.span, 1, c, OnColour));
            col += k.span;
        }
    };
    m_grid.ClearKeys();
    const KeypadKey filler(One(QStringLiteral("EDIT_FILLER"), KEYPAD_FILLER), 0, 0, landscape ? 9 : 10, 1, c, OnColour);
    m_grid.AddKey(filler);
    PlaceEdit(filler);
    // Backspace takes the columns the filler leaves free: 3 in landscape (12 - 9) and 2 in
    // portrait (12 - 10).
    m_grid.AddKey(KeypadKey(One(EraseLeft, CodeBksp, size), One(QStringLiteral("Bksp"), CodeBksp, size),
                            filler.columnSpan, 0, 12 - filler.columnSpan, 1, c, OnColour));
    if (landscape) {
        row(1, {{"1", 0, 3}, {"2", 0, 3}, {"3", 0, 3}, {"+", CodeAdd, 3}});
        row(2, {{"4", 0, 3}, {"5", 0, 3}, {"6", 0, 3}, {"-", CodeSub, 3}});
        row(3, {{"7", 0, 3}, {"8", 0, 3}, {"9", 0, 3}, {Times, CodeMul, 3}});
        row(4, {{",", 0, 3}, {"0", 0, 3}, {".", 0, 3}, {Divide, CodeDiv, 3}});
        row(5, {{Degree, 0, 3}, {Apostrophe, 0, 3}, {Quote, 0, 3}, {"=", CodeEquals, 3}});
        row(6, {{"OK", CodeOk, 4}, {"Alpha", CodeAlpha, 4}, {"Cancel", CodeCancel, 4}});
    } else {
        row(1, {{"1", 0, 4}, {"2", 0, 4}, {"3", 0, 4}});
        row(2, {{"4", 0, 4}, {"5", 0, 4}, {"6", 0, 4}});
        row(3, {{"7", 0, 4}, {"8", 0, 4}, {"9", 0, 4}});
        row(4, {{",", 0, 4}, {"0", 0, 4}, {".", 0, 4}});
        row(5, {{"+", CodeAdd, 3}, {"-", CodeSub, 3}, {Times, CodeMul, 3}, {Divide, CodeDiv, 3}});
        row(6, {{Degree, 0, 3}, {Apostrophe, 0, 3}, {Quote, 0, 3}, {"=", CodeEquals, 3}});
        row(7, {{"OK", CodeOk, 4}, {"Alpha", CodeAlpha, 4}, {"Cancel", CodeCancel, 4}});
    }
    m_grid.CreateKeyFonts();
    m_grid.RecalcKeyRects();
}

// Replacing the whole text loses the caret, so it is set again as an empty selection. The focus
// returns to the field so that a hardware keyboard can go on typing there.
void CKeyPadDlg::PutText(const QString& text, int caret)
{
    m_edit.SetWindowText(text);
    m_edit.SetSel(caret, caret);
    m_edit.ScrollCaret();
    m_edit.SetFocus();
}

// Puts the typed text in place of the selection, or at the caret when nothing is selected. In
// digits-only mode a text without a digit, such as a space, is dropped before the selection is
// touched.
void CKeyPadDlg::InsertKeyText(const QString& typed)
{
    if (m_bDigitsOnly && !typed.contains(QRegularExpression(QStringLiteral("[0-9]"))))
        return;
    QString text = m_edit.GetWindowText();
    int start = 0, end = 0;
    m_edit.GetSel(&start, &end);
    if (end > start)
        text.remove(start, end - start);
    // The length is checked after the selection is gone, so a full field still accepts a key that
    // replaces something: with limit 4 and two characters of "1234" selected, 2 < 4 lets the key
    // in. Without a limit, 32767 applies.
    const int limit = m_edit.GetLimitText() > 0 ? m_edit.GetLimitText() : 32767;
    int caret = start;
    if (text.size() < limit) {
        text.insert(start, typed);
        caret = start + int(typed.size());
    }
    PutText(text, caret);
}

// Removes the selection, or else the one character before the caret: "abc" with the caret at 2
// becomes "ac" with the caret at 1. At the start with no selection the text stays the same.
void CKeyPadDlg::Backspace()
{
    QString text = m_edit.GetWindowText();
    int start = 0, end = 0;
    m_edit.GetSel(&start, &end);
    int caret = start;
    if (end > start) {
        text.remove(start, end - start);
    } else if (start > 0) {
        text.remove(start - 1, 1);
        caret = start - 1;
    }
    PutText(text, caret);
}

bool CKeyPadDlg::ParseNumber(const QString& text, double* value)
{
    if (text.isEmpty()) {
        *value = 0.0;
        return true;
    }
    // The "C" locale whatever the user's: a decimal comma is not a number here.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QByteArray bytes = text.toUtf8();
    char* end = nullptr;
    const double v = strtod_l(bytes.constData(), &end, cLocale);
    // The number must reach the last byte: "12a" stops after two of three and fails. The finite
    // test rejects "inf" and "nan", which strtod accepts, and overflows such as "1e999". On
    // failure *value is left untouched.
    if (end != bytes.constData() + bytes.size() || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// Six decimals are kept: 2.5 goes from "2.500000" to "2.5", and 3 from "3.000000" through "3." to
// "3". Anything that rounds to zero at six decimals loses its value.
QString CKeyPadDlg::FormatResult(double value)
{
    QString s = QString::number(value, 'f', 6); // always the "C" form
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

// Returns true when nothing is pending, so a second "=" does nothing. On false the field, the
// operand and the operation all stay as they were, and the user can correct the number and try
// again.
bool CKeyPadDlg::EvaluatePending()
{
    if (m_nPendingOp == 0)
        return true;
    double v = 0.0;
    if (!ParseNumber(m_edit.GetWindowText(), &v))
        return false;
    double r = 0.0;
    switch (m_nPendingOp) {
    case 1: r = m_dOperand + v; break;
    case 2: r = m_dOperand - v; break;
    case 3: r = m_dOperand * v; break;
    case 4:
        // An empty field reads as 0, so pressing "=" straight after the divide key is refused here
        // too.
        if (v == 0.0)
            return false;
        r = m_dOperand / v;
        break;
    default: return false;
    }
    if (!std::isfinite(r))
        return false; // an overflow would show "inf", which is no number to go on with
    const QString s = FormatResult(r);
    PutText(s, int(s.size()));
    m_nPendingOp = 0;
    return true;
}

// Operations chain from left to right without precedence: 2 + 3 × 4 settles 2 + 3 to 5 when × is
// pressed, then gives 20. The next operand is read back from the field, so the rounding of
// FormatResult carries on: 1 ÷ 3 × 3 gives 0.999999. On an empty field the first operand is 0, so
// "-" then 5 gives -5.
bool CKeyPadDlg::BeginOperation(int operation)
{
    if (m_nPendingOp != 0 && !EvaluatePending())
        return false;
    double v = 0.0;
    if (!ParseNumber(m_edit.GetWindowText(), &v))
        return false;
    m_dOperand = v;
    m_nPendingOp = operation;
    PutText(QString(), 0);
    return true;
}

// The text is copied before OnOK ends the dialog; after a cancel m_strText still holds what the
// caller put in.
void CKeyPadDlg::EndOk()
{
    m_strText = m_edit.GetWindowText();
    OnOK();
}

// The calculator's answer decides how the keypad goes on: no value keeps it open, an empty text
// cancels it as well, and any other text is accepted at once as the result.
void CKeyPadDlg::RunCalc()
{
    const std::optional<QString> result = GetDialogHost().RunCalculatorForText(this, m_edit.GetWindowText());
    if (!result)
        return; // no calculator: the text stays as it is
    if (result->isEmpty()) {
        OnCancel();
        return;
    }
    m_edit.SetWindowText(*result);
    m_strText = *result;
    OnOK();
}

void CKeyPadDlg::OnKeyPressed(int index)
{
    if (index < 0)
        return;
    switch (m_grid.GetKeyCode(index)) {
    case CodeType: InsertKeyText(m_grid.GetKeyText(index)); break;
    case CodeSpace: InsertKeyText(QStringLiteral(" ")); break;
    case CodeCalc: RunCalc(); break;
    case CodeBksp: Backspace(); break;
    case CodeEnter:
    case CodeOk:
        // On the numeric pad a pending calculation is finished first, so 7 + 5 followed by OK
        // returns "12". If it can't be worked out, the dialog stays open with the text unchanged.
        if (!m_bFullKeyboard && m_nPendingOp != 0 && !EvaluatePending())
            return;
        EndOk();
        break;
    case CodeCancel:
    case CodeEsc: OnCancel(); break;
    case CodeNum: ShowNumericPad(); break;
    case CodeAlpha:
        // The full keyboard has no calculation keys, so the pending operation must be settled
        // before the pad goes away; if that fails, the pad stays.
        if (m_nPendingOp != 0 && !EvaluatePending())
            return;
        ShowFullKeyboard();
        break;
    case CodeAdd: BeginOperation(1); break;
    case CodeSub: BeginOperation(2); break;
    case CodeMul: BeginOperation(3); break;
    case CodeDiv: BeginOperation(4); break;
    case CodeEquals: EvaluatePending(); break;
    default: break;
    }
}

LRESULT CKeyPadDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYPAD_KEY) {
        OnKeyPressed(int(wParam));
        return 0;
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

// Sees hardware keys before the field does; returning TRUE consumes the key.
BOOL CKeyPadDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN) {
        const UINT key = UINT(pMsg->wParam);
        // Virtual keys '0' to '9' are the digit characters; nothing else is.
        const bool swallow = m_bDigitsOnly && !(key >= '0' && key <= '9');
        // Escape and Enter are tested before swallow, which is true for them as well in
        // digits-only mode; the other order would leave the dialog deaf to both.
        if (key == kKeyEscape) {
            OnCancel();
            return TRUE;
        }
        if (key == kKeyEnter) {
            EndOk();
            return TRUE;
        }
        if (swallow)
            return TRUE;
    }
    return CXGDialog::PreTranslateMessage(pMsg);
}
