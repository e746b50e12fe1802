/*
 * Runs a text or number row of the option tree: a real Qt field covers the value area while the
 * row is edited, and at other times DrawValue paints the text. CreateEditItem makes the field,
 * hangs an EditRowWatch on it and leaves it hidden; Activate shows it and gives it the focus. The
 * watch keeps m_bFocus and commits the value when the focus goes. It also offers key presses to
 * ForwardKey first, which sends those that leave the row to the list as WM_KEYDOWN.
 */
#include "ui/dialogs/OptionTreeItemEdit.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTextBlock>
#include <algorithm>
#include <charconv>

#include "platform/mfc/SysDraw.h"
#include "platform/mfc/WidgetHooks.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/OptionTree.h"

namespace {

// The leading number of a text, as a scanf conversion reads it: blanks
// first, then a sign and the number; what follows is ignored.
template <class T>
T ReadLeading(const QString& text, bool* ok)
{
    // Blanks and the sign are skipped by hand because from_chars accepts neither a blank nor a
    // plus. "  -12abc" gives -12: two blanks passed, the sign noted, 12 read up to the a. The
    // decimal mark is a dot in any locale, so "1,5" reads as 1.
    const std::string s = text.toStdString();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    T value{};
    const char* first = s.data() + i;
    const char* last = s.data() + s.size();
    std::from_chars_result r;
    if constexpr (std::is_floating_point_v<T>)
        r = std::from_chars(first, last, value, std::chars_format::general);
    else
        r = std::from_chars(first, last, value);
    // A text without a number and a number too large for T both fail here, giving 0 with ok false;
    // "99999999999" read as an int is such a case.
    const bool read = r.ec == std::errc() && r.ptr != first;
    if (ok)
        *ok = read;
    if (!read)
        return T{};
    return negative ? T(-value) : value;
}

} // namespace

// Watches the field's widget: keys that leave the row and focus changes.
class EditRowWatch : public QObject
{
public:
    EditRowWatch(COptionTreeItemEdit* owner, QObject* parent) : QObject(parent), m_owner(owner) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            // Qt reports Shift+Tab as a key of its own, so it is turned back into Tab with the
            // shift flag.
            const bool backTab = k->key() == Qt::Key_Backtab;
            const UINT key = backTab ? otkey::Tab : VirtualKeyFromQt(k->key());
            const UINT flags = (backTab || (k->modifiers() & Qt::ShiftModifier)) ? OT_KEY_SHIFT : 0;
            if (m_owner->ForwardKey(key, flags))
                return true;
            // Tab never types, nor does Enter in a single-line field.
            return key == otkey::Tab || (key == otkey::Return && !m_owner->IsMultiLine());
        }
        case QEvent::FocusIn:
            m_owner->OnSetFocusWnd();
            return false;
        case QEvent::FocusOut:
            // The field's context menu takes the focus with this reason; the edit goes on behind
            // it, so nothing is committed.
            if (static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
                m_owner->OnKillFocusWnd();
            return false;
        default:
            return false;
        }
    }

private:
    COptionTreeItemEdit* m_owner;
};

COptionTreeItemEdit::COptionTreeItemEdit()
{
    m_nKind = KindEdit;
}

COptionTreeItemEdit::~COptionTreeItemEdit()
{
    // Done here while m_pWatch still exists, so the watch goes before the widget and cannot call
    // back into a half-destroyed item.
    DestroyItemWindow();
}

BOOL COptionTreeItemEdit::CreateEditItem(DWORD dwOptions, DWORD dwAddStyle, int maxLength)
{
    COptionTree* tree = GetTree();
    if (!tree)
        return FALSE;
    DestroyItemWindow();
    const bool multi = (dwOptions & OT_EDIT_MULTILINE) != 0;
    SetMultiLine(multi);
    if (!CEditEx::Create(&tree->GetList(), GetValueRect(), UINT(GetItemID()), QString()))
        return FALSE;
    GetWidget()->setFont(COptionTree::GetNormalFont());
    m_dwOptions = dwOptions;
    m_dwAddStyle = dwAddStyle;
    if (multi)
        SetRowHeight(DlgScaleY(75));
    if (dwOptions & OT_EDIT_READONLY)
        SetItemReadOnly(TRUE);
    // Registered with the page that holds the tree, so its keypad serves the row.
    UINT flags = CEditEx::StyleLimit256;
    if (dwOptions & OT_EDIT_PASSWORD)
        flags |= CEditEx::StylePassword;
    Init(flags, tree->GetParent());
    if (maxLength > 0)
        LimitText(maxLength);
    if (auto* line = qobject_cast<QLineEdit*>(GetWidget()); line && (dwOptions & OT_EDIT_NUMERICAL)) {
        static const QRegularExpression digits(QStringLiteral("[0-9]*"));
        line->setValidator(new QRegularExpressionValidator(digits, line));
        line->setInputMethodHints(Qt::ImhDigitsOnly);
    }
    if (auto* line = qobject_cast<QLineEdit*>(GetWidget()); line && (dwOptions & OT_EDIT_UPPERCASE)) {
        line->setInputMethodHints(line->inputMethodHints() | Qt::ImhPreferUppercase);
        QObject::connect(line, &QLineEdit::textEdited, line, [line](const QString& text) {
            const QString upper = text.toUpper();
            // Counted from the end, as a capital may be longer than its letter.
            if (upper == text)
                return;
            // With the caret behind the sharp s in "aßb", fromEnd is 1; the capitals "ASSB" have 4
            // characters, so the caret lands at 3, still before the B. setText does not emit
            // textEdited, so this handler is not entered again.
            const int fromEnd = int(text.size()) - line->cursorPosition();
            line->setText(upper);
            line->setCursorPosition(std::max(0, int(upper.size()) - fromEnd));
        });
    }
    SetSel(0, 0);
    ScrollCaret();
    m_pWatch = new EditRowWatch(this, GetWidget());
    GetWidget()->installEventFilter(m_pWatch);
    MoveWindow(GetValueRect());
    ShowWindow(SW_HIDE);
    return TRUE;
}

QString COptionTreeItemEdit::GetEditText() const
{
    return GetWindowText();
}

void COptionTreeItemEdit::SetEditText(const QString& text)
{
    SetWindowText(text);
}

int COptionTreeItemEdit::GetEditInt(bool* ok) const
{
    if (!IsCreated()) {
        if (ok)
            *ok = false;
        return 0;
    }
    return ReadLeading<int>(GetWindowText(), ok);
}

double COptionTreeItemEdit::GetEditDouble(bool* ok) const
{
    if (!IsCreated()) {
        if (ok)
            *ok = false;
        return 0.0;
    }
    return ReadLeading<double>(GetWindowText(), ok);
}

void COptionTreeItemEdit::SetEditInt(int value)
{
    if (IsCreated())
        SetWindowText(QString::asprintf("%d", value));
}

void COptionTreeItemEdit::SetEditDouble(double value, int decimals)
{
    // asprintf writes a dot in any locale, which GetEditDouble can read back: 2.5 with 2 decimals
    // becomes "2.50". Without a window the value is dropped.
    if (IsCreated())
        SetWindowText(QString::asprintf("%.*f", decimals, value));
}

QString COptionTreeItemEdit::GetShownText() const
{
    const QString text = GetWindowText();
    if (m_dwOptions & OT_EDIT_PASSWORD)
        return QString(text.size(), u'*');
    return text;
}

void COptionTreeItemEdit::DrawValue(CDC* pDC, const CRect& rcValue)
{
    // While the row has the focus the field itself is on show, so nothing is painted under it.
    if (m_bFocus || !GetTree() || !pDC)
        return;
    if (IsCreated()) {
        MoveWindow(rcValue, FALSE);
        const QString text = GetWindowText();
        // A text set by code can exceed the limit; with a limit of 4, "ABCDE" is cut to "ABCD" in
        // the field itself, not just in the drawing.
        if (GetLimitText() > 0 && text.size() > GetLimitText())
            SetWindowText(text.left(GetLimitText()));
    }
    QPainter* p = pDC->GetPainter();
    p->save();
    pDC->SelectFont(COptionTree::GetNormalFont());
    const COLORREF oldColour = pDC->SetTextColor(GetValueTextColor());
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    QString shown = GetShownText();
    if (m_dwOptions & OT_EDIT_MULTILINE) {
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        pDC->DrawText(shown, rcValue, DT_NOPREFIX);
    } else {
        pDC->DrawText(shown, rcValue, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    pDC->SetBkMode(oldMode);
    pDC->SetTextColor(oldColour);
    p->restore();
}

void COptionTreeItemEdit::Activate()
{
    if (!IsCreated())
        return;
    // Shown before SetFocus, as Qt gives no focus to a hidden widget. The whole text is selected,
    // so typing replaces it.
    ShowWindow(SW_SHOW);
    SetSel(0, -1);
    ScrollCaret();
    MoveWindow(GetValueRect());
    SetFocus();
}

void COptionTreeItemEdit::Refresh()
{
    if (!IsCreated())
        return;
    MoveWindow(GetValueRect());
    if (!m_bFocus)
        Hide();
}

void COptionTreeItemEdit::Move()
{
    if (IsCreated())
        MoveWindow(GetValueRect());
}

void COptionTreeItemEdit::Hide()
{
    if (!IsCreated())
        return;
    // Comes before the hiding, since Qt passes the focus of a widget being hidden to the next one
    // in the tab order.
    FocusListBeforeHiding(GetWidget());
    ShowWindow(SW_HIDE);
}

void COptionTreeItemEdit::Deactivate()
{
    Hide();
}

void COptionTreeItemEdit::DestroyItemWindow()
{
    // The window going takes the focus with it: that is no edit to commit.
    delete m_pWatch.data();
    CWnd::DestroyWindow();
}

bool COptionTreeItemEdit::ForwardKey(UINT key, UINT flags)
{
    COptionTree* tree = GetTree();
    if (!tree)
        return false;
    int start = 0, end = 0;
    GetSel(&start, &end);
    int length = 0;
    bool firstLine = true, lastLine = true;
    if (auto* line = qobject_cast<QLineEdit*>(GetWidget())) {
        length = int(line->text().size());
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(GetWidget())) {
        // The count includes the document's final paragraph separator, so "abc" counts 4 and has a
        // length of 3.
        length = text->document()->characterCount() - 1;
        const QTextBlock block = text->textCursor().block();
        firstLine = block == text->document()->firstBlock();
        lastLine = block == text->document()->lastBlock();
    }
    const bool wantReturn = (m_dwAddStyle & ES_WANTRETURN) != 0;
    UINT sendKey = 0;
    switch (key) {
    case otkey::Return:
        // Enter goes out as Tab, because Return in the list would just open the selected row
        // again.
        if (!wantReturn)
            sendKey = otkey::Tab;
        break;
    case otkey::Tab: sendKey = otkey::Tab; break;
    case otkey::Up:
        if (!wantReturn || firstLine)
            sendKey = otkey::Up;
        break;
    case otkey::Down:
        if (!wantReturn || lastLine)
            sendKey = otkey::Down;
        break;
    case otkey::Left:
        // Left and Right leave the row only when the caret has nowhere to go: in "abc", Right at 3
        // goes to the next row, while at 2 it moves the caret. With a selection, such as the one
        // Activate makes, the key stays in the field.
        if (start == 0 && end == 0)
            sendKey = otkey::Up;
        break;
    case otkey::Right:
        if (start == length && end == length)
            sendKey = otkey::Down;
        break;
    default: break;
    }
    if (!sendKey)
        return false;
    tree->GetList().SendMessage(WM_KEYDOWN, sendKey, LPARAM(flags));
    return true;
}

void COptionTreeItemEdit::OnSetFocusWnd()
{
    m_bFocus = TRUE;
}

void COptionTreeItemEdit::OnKillFocusWnd()
{
    if (!GetTree())
        return;
    // Cleared before the commit, so that a redraw during it already paints the text; DrawValue
    // skips a row that has the focus.
    m_bFocus = FALSE;
    ClearCommitted();
    CommitChanges();
}
