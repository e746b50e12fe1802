#include "tools/controls/EditEx.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTextCursor>
#include <optional>
#include <type_traits>

#include "platform/mfc/MoreControls.h"
#include "platform/mfc/WidgetHooks.h"

namespace {

// The field's widget tells its window about focus changes and user edits;
// after the window is destroyed it is cut loose and tells nobody.
template <class Base>
class EditWidget : public Base, public CWndHookTarget
{
public:
    EditWidget(CEditEx* owner, QWidget* parent) : Base(parent), m_owner(owner) {}
    void Detach() override { m_owner = nullptr; }

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        Base::focusInEvent(e);
        // The focus back with its window (after a message, or the keys
        // taken by another window for a moment): leaving the field
        // meanwhile may have rewritten its text, which drops the selection
        // and puts the caret at the end. The field takes up where the user
        // was, so that ctrl+a then typing still replaces the text; a text
        // the program changed meanwhile is selected whole.
        if constexpr (std::is_same_v<Base, QLineEdit>) {
            if (e->reason() == Qt::ActiveWindowFocusReason && m_left) {
                if (this->text() != m_left->text)
                    this->selectAll();
                else if (m_left->length > 0)
                    this->setSelection(m_left->start, m_left->length);
                else
                    this->setCursorPosition(m_left->cursor);
            }
            m_left.reset();
        }
        if (m_owner)
            m_owner->OnFocusIn();
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        if constexpr (std::is_same_v<Base, QLineEdit>) {
            m_left.reset();
            if (e->reason() == Qt::ActiveWindowFocusReason)
                m_left = Left{this->text(), this->selectionStart(), int(this->selectedText().size()),
                              this->cursorPosition()};
        }
        Base::focusOutEvent(e);
        if (m_owner)
            m_owner->OnFocusOut();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (m_owner && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter))
            m_owner->OnKeyDown(0x0D, 1, 0);
        Base::keyPressEvent(e);
    }

private:
    CEditEx* m_owner;
    // Where the user was when the focus went with the window.
    struct Left
    {
        QString text;
        int start, length, cursor;
    };
    std::optional<Left> m_left;
};

constexpr UINT kKeyEnter = 0x0D;

} // namespace

QWidget* CEditEx::CreateWidget(QWidget* parent)
{
    if (m_multiLine) {
        auto* e = new EditWidget<QPlainTextEdit>(this, parent);
        e->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        QObject::connect(e, &QPlainTextEdit::textChanged, e, [this] {
            if (!m_settingText)
                OnUserEdit();
        });
        return e;
    }
    auto* e = new EditWidget<QLineEdit>(this, parent);
    QObject::connect(e, &QLineEdit::textEdited, e, [this](const QString&) { OnUserEdit(); });
    return e;
}

void CEditEx::Init(UINT flags, CWnd* host)
{
    m_flags = flags;
    m_host = host ? host->GetSafeHwnd() : HWND_NULL;
    if (flags & StyleLimit512)
        m_limit = 512;
    else if (flags & StyleLimit256)
        m_limit = 256;
    ApplyStyles();
}

CWnd* CEditEx::GetHost() const
{
    if (m_host != HWND_NULL)
        return CWndFromHandle(m_host);
    return GetParent();
}

void CEditEx::ApplyStyles()
{
    if (auto* e = qobject_cast<QLineEdit*>(GetWidget())) {
        // The limit is on typing: a longer text put in by the program is
        // kept whole.
        e->setMaxLength(m_limit > 0 ? qMax(m_limit, int(e->text().size())) : 32767);
        e->setEchoMode((m_flags & StylePassword) ? QLineEdit::Password : QLineEdit::Normal);
        ApplyEntryStyle(e, m_flags & UINT(StyleNumber));
        ShowReadOnly(e, m_readOnly);
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(GetWidget())) {
        t->setReadOnly(m_readOnly);
    }
}

void CEditEx::ApplyEntryStyle(QLineEdit* e, UINT flags)
{
    if (!e)
        return;
    if (flags & StyleLimit512)
        e->setMaxLength(qMax(512, int(e->text().size())));
    else if (flags & StyleLimit256)
        e->setMaxLength(qMax(256, int(e->text().size())));
    if (flags & StyleNumber) {
        // A surveyor's number: sign, digits and one decimal point.
        static const QRegularExpression number(QStringLiteral("[-+]?[0-9]*[.]?[0-9]*"));
        if (!e->validator())
            e->setValidator(new QRegularExpressionValidator(number, e));
        e->setInputMethodHints(Qt::ImhDigitsOnly);
    } else {
        if (const QValidator* v = e->validator()) {
            e->setValidator(nullptr);
            delete v;
        }
        e->setInputMethodHints(Qt::ImhNone);
    }
}

void CEditEx::SetWindowText(const QString& text)
{
    m_settingText = true;
    if (auto* e = qobject_cast<QLineEdit*>(GetWidget())) {
        if (m_limit > 0)
            e->setMaxLength(qMax(m_limit, int(text.size())));
        e->setText(text);
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(GetWidget())) {
        QString plain = text;
        plain.replace(QStringLiteral("\r\r\n"), QStringLiteral("\n")).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        t->setPlainText(plain);
    }
    m_settingText = false;
}

QString CEditEx::GetWindowText() const
{
    if (auto* e = qobject_cast<QLineEdit*>(GetWidget()))
        return e->text();
    if (auto* t = qobject_cast<QPlainTextEdit*>(GetWidget()))
        return t->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    return QString();
}

void CEditEx::LimitText(int chars)
{
    m_limit = chars > 0 ? chars : 0;
    ApplyStyles();
}

void CEditEx::SetNumberStyle(bool on)
{
    m_flags = on ? (m_flags | StyleNumber) : (m_flags & ~UINT(StyleNumber));
    ApplyStyles();
}

void CEditEx::SetPasswordStyle(bool on)
{
    m_flags = on ? (m_flags | StylePassword) : (m_flags & ~UINT(StylePassword));
    ApplyStyles();
}

void CEditEx::SetReadOnly(BOOL readOnly)
{
    m_readOnly = readOnly != FALSE;
    ApplyStyles();
}

bool CEditEx::IsReadOnly() const
{
    return m_readOnly;
}

void CEditEx::SetSel(int start, int end)
{
    if (auto* e = qobject_cast<QLineEdit*>(GetWidget())) {
        const int len = int(e->text().size());
        if (start < 0) {
            e->deselect();
            e->setCursorPosition(qBound(0, end < 0 ? len : end, len));
        } else if (end < 0) {
            e->setSelection(qMin(start, len), len - qMin(start, len));
        } else {
            e->setSelection(qMin(start, len), qBound(0, end, len) - qMin(start, len));
        }
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(GetWidget())) {
        QTextCursor c = t->textCursor();
        const int len = t->document()->characterCount() - 1;
        if (start < 0) {
            c.clearSelection();
            c.setPosition(qBound(0, end < 0 ? len : end, len));
        } else {
            c.setPosition(qMin(start, len));
            c.setPosition(end < 0 ? len : qBound(0, end, len), QTextCursor::KeepAnchor);
        }
        t->setTextCursor(c);
    }
}

void CEditEx::GetSel(int* start, int* end) const
{
    int s = 0, e = 0;
    if (auto* l = qobject_cast<QLineEdit*>(GetWidget())) {
        if (l->hasSelectedText()) {
            s = l->selectionStart();
            e = l->selectionEnd();
        } else {
            s = e = l->cursorPosition();
        }
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(GetWidget())) {
        s = t->textCursor().selectionStart();
        e = t->textCursor().selectionEnd();
    }
    if (start)
        *start = s;
    if (end)
        *end = e;
}

void CEditEx::ScrollCaret()
{
    if (auto* t = qobject_cast<QPlainTextEdit*>(GetWidget()))
        t->ensureCursorVisible();
}

void CEditEx::SetFontName(const QString& face)
{
    m_fontName = face;
    ApplyFont();
}

void CEditEx::SetFontBold(BOOL bold)
{
    m_fontBold = bold != FALSE;
    ApplyFont();
}

void CEditEx::SetFontSize(int pointSize)
{
    m_fontSize = pointSize;
    ApplyFont();
}

void CEditEx::ApplyFont()
{
    QWidget* w = GetWidget();
    if (!w)
        return;
    QFont f = w->font();
    if (!m_fontName.isEmpty()) {
        f.setFamily(m_fontName);
        // A fixed-pitch face the system lacks still gets a fixed-pitch one.
        if (m_fontName.contains(QLatin1String("Courier"), Qt::CaseInsensitive))
            f.setStyleHint(QFont::TypeWriter);
    }
    f.setBold(m_fontBold);
    if (m_fontSize > 0)
        f.setPointSize(m_fontSize);
    w->setFont(f);
}

void CEditEx::ModeReturn(const QString& text, double value, int state)
{
    SetWindowText(text);
    m_value = value;
    m_returnState = state;
    m_editEnded = true;
    SetFocus();
    Notify(EN_CHANGE);
}

void CEditEx::SetPoint(const Pnt& point)
{
    m_point = point;
}

void CEditEx::OnFocusIn()
{
    Notify(EN_SETFOCUS);
    // The host's keypad button works on the field that last had the focus.
    if (CWnd* host = GetHost())
        host->SendMessage(WM_USER, GetDlgCtrlID(), LPARAM(GetSafeHwnd()));
}

void CEditEx::OnFocusOut()
{
    Notify(EN_KILLFOCUS);
    if (m_host != HWND_NULL && GetHost() != GetParent()) {
        if (CWnd* host = GetHost())
            host->SendMessage(WM_COMMAND, MAKELONG(WORD(GetDlgCtrlID()), EN_KILLFOCUS), LPARAM(GetSafeHwnd()));
    }
}

void CEditEx::OnUserEdit()
{
    // Typing over a handed-back value or a picked point drops them.
    m_returnState = ReturnNone;
    m_value = NOVALUE;
    m_point = Pnt();
    m_editEnded = false;
    m_keypadMarker = false;
    Notify(EN_CHANGE);
}

BOOL CEditEx::OnKeyDown(UINT key, UINT, UINT)
{
    if (key != kKeyEnter)
        return FALSE;
    if (m_keypadMarker) {
        // Text written by the keypad counts as typed and ended with Enter.
        m_keypadMarker = false;
        m_returnState = ReturnNone;
        m_value = NOVALUE;
        m_point = Pnt();
        Notify(EN_CHANGE);
    }
    m_editEnded = true;
    return FALSE;
}

LRESULT CEditEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN) {
        OnKeyDown(UINT(wParam), 1, 0);
        // A posted key travels on as a real key press, so the dialog's key
        // handling (Enter moves to the next field) sees it too.
        if (QWidget* w = GetWidget()) {
            const int qtKey = wParam == kKeyEnter ? Qt::Key_Return : int(wParam);
            QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &press);
        }
        return 0;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}

void CEditEx::Notify(WORD code)
{
    if (CWnd* p = GetParent())
        p->SendMessage(WM_COMMAND, MAKELONG(WORD(GetDlgCtrlID()), code), LPARAM(GetSafeHwnd()));
}
