/*
 * Builds and runs a small modal dialog that shows a message with buttons, and optionally a check
 * box or a one-line text field. The asking methods choose buttons and captions, then go through
 * RunPrompt, which stores the texts and mode bits and enters the modal loop. OnInitDialog creates
 * and fills the controls but leaves them hidden. Their places depend on the button row, so
 * LayoutPrompt runs from the first paint that finds the right button created. Answers are copied
 * into members, where the caller reads them after the dialog has closed.
 */
#include "ui/dialogs/Prompt.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QValidator>
#include <QWidget>

#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"

namespace {

// The limit holds for typing only: a longer initial text stays whole, and
// typing into it may shorten it but never lengthen it.
class TypingLimit : public QValidator
{
public:
    // The length starts at that of the text already in the edit, so this must be built after the
    // initial text is set.
    TypingLimit(QLineEdit* edit, int maximum) : QValidator(edit), m_max(maximum), m_last(int(edit->text().size()))
    {
        // The edit's own text is already the new one while validating.
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { m_last = int(t.size()); });
    }
    State validate(QString& input, int&) const override
    {
        // With a maximum of 10 and an initial text of 15, deleting one character gives 14, which
        // passes as not longer than 15. The remembered length is then 14, so typing one more gives
        // 15 and is refused.
        if (input.size() <= m_max || input.size() <= m_last)
            return Acceptable;
        return Invalid;
    }

private:
    int m_max;
    int m_last;
};

// Does nothing when the widget is no line edit or already has a validator, so an existing rule is
// never replaced. The edit owns the new validator as its parent.
void LimitTyping(QWidget* w, int maximum)
{
    auto* edit = qobject_cast<QLineEdit*>(w);
    if (!edit || edit->validator())
        return;
    edit->setValidator(new TypingLimit(edit, maximum));
}

} // namespace

CPrompt::CPrompt(const QString& title, CWnd* pParent, int soundKind, int autoCloseMs)
    : CXGDialog(TemplateId, pParent), m_sound(soundKind), m_autoClose(autoCloseMs)
{
    SetTitle(title);
    MapCommand(XGDlg::IdMiddle, [this] { EndDialog(int(XGDlg::IdMiddle)); });
    // Copied at every tap, because DoDataExchange(true) runs only from OnOK and the state must
    // also be right after the other buttons.
    MapCommand(IdCheckBox, [this] { m_check = m_checkBox.GetCheck(); });
}

CPrompt::~CPrompt()
{
    // The controls go before the dialog window they live in.
    CXGDialog::DestroyWindow();
}

int CPrompt::RunPrompt(const QString& message, int focusLeft, const QString& checkCaption)
{
    m_message = message;
    m_checkCaption = checkCaption;
    // The choice is stored the other way round: 1 stands for the right button, 0 for the left.
    m_nFocusChoice = focusLeft == 0 ? 1 : 0;
    if (!checkCaption.isEmpty())
        m_mode |= ModeCheckBox;
    const int result = DoModal();
    // IDCANCEL becomes 0, so callers can test the result as a yes or no; other results pass
    // unchanged.
    return result == IDCANCEL ? 0 : result;
}

int CPrompt::ShowMessage(const QString& message, const QString& checkCaption, const QString& buttonText,
                         int image, int disabledImage)
{
    // Layout 2 has only the right button, and OnInitDialog focuses it whatever focusLeft says.
    SetButtonLayout(2);
    SetRightButton(buttonText.isEmpty() ? GetDefaultLeftButtonText() : buttonText, image, disabledImage);
    return RunPrompt(message, 1, checkCaption);
}

int CPrompt::ShowNotice(const QString& message, const QString& checkCaption, const QString& buttonText,
                        int image, int disabledImage)
{
    SetButtonLayout(2);
    SetRightButton(buttonText.isEmpty() ? CLoadStr(TextNotice) : buttonText, image, disabledImage);
    return RunPrompt(message, 0, checkCaption);
}

int CPrompt::AskYesNo(const QString& message, int focusLeft, const QString& checkCaption,
                      const QString& leftText, const QString& rightText)
{
    SetButtonLayout(1);
    SetLeftButton(leftText.isEmpty() ? CLoadStr(TextYes) : leftText, XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    SetRightButton(rightText.isEmpty() ? CLoadStr(TextNo) : rightText, XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
    return RunPrompt(message, focusLeft, checkCaption);
}

int CPrompt::AskOKCancel(const QString& message, const QString& checkCaption)
{
    SetButtonLayout(1);
    SetLeftButton(CLoadStr(TextNotice), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    return RunPrompt(message, 1, checkCaption);
}

int CPrompt::Prompt(const QString& message, int focusLeft, const QString& checkCaption)
{
    // Leaves layout and captions as they stand, so a caller wanting others sets them first.
    return RunPrompt(message, focusLeft, checkCaption);
}

int CPrompt::PromptThreeButtons(const QString& message, int focusLeft, const QString& checkCaption)
{
    SetButtonLayout(3);
    return RunPrompt(message, focusLeft, checkCaption);
}

int CPrompt::AskText(const QString& message, const QString& initialText, int maxLength)
{
    // Overwritten only by OnOK, so after a cancel GetInputText still gives the initial text.
    m_entered = initialText;
    m_mode |= ModeTextEntry;
    m_maxLength = maxLength;
    return RunPrompt(message, 0, QString());
}

// With save true the controls are read into the members, otherwise the members are written to the
// controls. A control that was not created leaves its member alone.
void CPrompt::DoDataExchange(bool save)
{
    if (save) {
        if (m_checkBox.IsCreated())
            m_check = m_checkBox.GetCheck();
        if (m_entry.IsCreated())
            m_entered = m_entry.GetWindowText();
        return;
    }
    m_label.SetWindowText(m_message);
    m_scroll.SetWindowText(m_scrollCopy);
    m_checkBox.SetCheck(m_check);
    m_entry.SetWindowText(m_entered);
}

BOOL CPrompt::OnInitDialog()
{
    // The controls of the prompt's template.
    m_label.Create(this, CRect(), IdMessage);
    m_scroll.Create(this, CRect(), IdScrollMessage);
    m_checkBox.Create(this, CRect(), IdCheckBox);
    m_entry.Create(this, CRect(), IdEntry);

    CXGDialog::OnInitDialog();

    m_scrollCopy = m_message;
    // Only the scrolling field gets this form: "a\nb" becomes "a\r\r\nb", while the label keeps
    // the message as given.
    m_scrollCopy.replace("\n", "\r\r\n");

    m_label.ShowWindow(SW_HIDE);
    m_scroll.ShowWindow(SW_HIDE);
    m_scroll.SetReadOnly(TRUE);
    m_checkBox.ShowWindow(SW_HIDE);
    m_checkBox.SetWindowText(m_checkCaption);
    m_entry.ShowWindow(SW_HIDE);
    m_entry.SetWindowText(m_entered);
    m_entry.Init(CEditEx::StyleLimit256);
    // The limit is in place before anything can be typed, not only after
    // the first paint; the prompt's own limit replaces the field's.
    if ((m_mode & ModeTextEntry) && m_maxLength > 0) {
        // LimitTyping gives way to a validator already on the edit, so the field's own limit is
        // dealt with first.
        m_entry.LimitText(0);
        LimitTyping(m_entry.GetWidget(), m_maxLength);
    }

    if (m_mode & ModeTextEntry) {
        m_entry.SetFocus();
        // Selects the whole initial text, so the first typed character replaces it.
        m_entry.SetSel(0, -1);
    } else if (m_nFocusChoice == 1 || GetButtonLayout() == 2) {
        if (GetRightButton())
            GetRightButton()->SetFocus();
    } else if (GetLeftButton()) {
        GetLeftButton()->SetFocus();
    }

    if (CQVBaseApp* app = DlgBaseApp())
        app->PlayAppSound(m_sound);

    DoDataExchange(false);
    SetLayoutNeeded(true);
    if (m_autoClose != 0)
        SetTimer(AutoCloseTimerId, UINT(m_autoClose));
    // FALSE tells the framework that the focus has been set here and must stay.
    return FALSE;
}

void CPrompt::OnOK()
{
    DoDataExchange(true);
    CXGDialog::OnOK();
}

BOOL CPrompt::PreTranslateMessage(MSG* pMsg)
{
    // Return (13) accepts the text before the field gets the key.
    if ((m_mode & ModeTextEntry) && pMsg->message == WM_KEYDOWN && pMsg->wParam == 13) {
        OnOK();
        return TRUE;
    }
    return CXGDialog::PreTranslateMessage(pMsg);
}

void CPrompt::OnTimer(UINT id)
{
    if (id == AutoCloseTimerId) {
        // Stopped first, so the close is posted just once.
        KillTimer(AutoCloseTimerId);
        PostMessage(WM_CLOSE);
        return;
    }
    CXGDialog::OnTimer(id);
}

// Height of the text when word-wrapped to the width; 0 for an empty text or a missing control. The
// width is raised to at least 1.
int CPrompt::MeasureWrapped(const QWidget* w, const QString& text, int width) const
{
    if (!w || text.isEmpty())
        return 0;
    const QFontMetrics fm(w->font());
    const QRect r = fm.boundingRect(QRect(0, 0, qMax(1, width), 2 * qMax(1, width)),
                                    Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    return r.height();
}

void CPrompt::LayoutPrompt()
{
    CRect r = GetClientRect();
    LayoutControls(r);
    const int w = r.Width() - DlgScaleX(10);
    const int x = r.left + DlgScaleX(5);
    const int y = r.top + DlgScaleY(5);
    if (m_mode & ModeCheckBox) {
        const int h = MeasureWrapped(m_checkBox.GetWidget(), m_checkCaption, w - DlgScaleX(25));
        const int b = h + DlgScaleY(10);
        // Unscaled, with a height of 200 and a caption of 16, b is 26 and the message gets 200 -
        // 10 - 26 = 164, leaving a margin of 5 above and below.
        const int msgH = r.Height() - DlgScaleY(10) - b;
        m_label.MoveWindow(x, y, w, msgH);
        m_scroll.MoveWindow(x, y, w, msgH);
        m_checkBox.MoveWindow(x, y + msgH, w, b);
        m_checkBox.ShowWindow(SW_SHOW);
    } else if (m_mode & ModeTextEntry) {
        // The measured height is at the base resolution and then scaled.
        const int h = DlgScaleY(MeasureWrapped(m_label.GetWidget(), m_message, w - DlgScaleX(25)));
        // The field starts a third of the way down and the message ends right above it. Unscaled,
        // for a height of 300 and a text of 40, m is 60 and the label covers 40 to 100; a text of
        // 120 is capped at 100.
        const int t = r.Height() / 3;
        int m = h + DlgScaleY(20);
        if (t - m < 0)
            m = t;
        m_label.MoveWindow(x, y + t - m, w, m);
        m_scroll.MoveWindow(x, y + t - m, w, m);
        const int entryH = m_entry.GetWidget() ? m_entry.GetWidget()->height() : 0;
        m_entry.MoveWindow(x, y + t, w, entryH > 0 ? entryH : DlgScaleY(20));
        m_entry.ShowWindow(SW_SHOW);
    } else {
        m_label.MoveWindow(x, y, w, r.Height() - DlgScaleY(10));
        m_scroll.MoveWindow(x, y, w, r.Height() - DlgScaleY(10));
    }
    // A message taller than its place goes to the scrolling field, shown
    // from its first line, so it never hides the buttons.
    const CRect labelRect = m_label.GetClientRect();
    // Measured against the label's new size, so this has to follow the moves above.
    const bool fits = MeasureWrapped(m_label.GetWidget(), m_message, labelRect.Width()) <= labelRect.Height();
    // In text entry mode the label stays even when the message does not fit.
    if (!fits && !(m_mode & ModeTextEntry)) {
        m_label.ShowWindow(SW_HIDE);
        m_scroll.ShowWindow(SW_SHOW);
    } else {
        m_scroll.ShowWindow(SW_HIDE);
        m_label.ShowWindow(SW_SHOW);
    }
    SetLayoutNeeded(false);
}

bool CPrompt::IsShowingScrollingMessage() const
{
    // Asks for the control's own hidden flag, which does not depend on whether the dialog itself
    // is on screen.
    return m_scroll.GetWidget() && !m_scroll.GetWidget()->isHidden();
}

void CPrompt::OnPaint(CDC& dc)
{
    if (IsLayoutNeeded() && GetRightButton() && GetRightButton()->IsCreated())
        LayoutPrompt();
    CXGDialog::OnPaint(dc);
}
