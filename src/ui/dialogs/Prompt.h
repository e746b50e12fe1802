/*
 * Declares a modal prompt whose object carries both the question and the answer. One asking method
 * is called per object; it blocks until the dialog closes and returns the button result. The check
 * state and entered text live in members rather than in the controls, so the getters work once the
 * windows are gone. Mode bits decide which optional control the layout shows.
 */
#pragma once

#include <QString>

#include "platform/mfc/Controls.h"
#include "platform/mfc/MoreControls.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

// The program's message box and one-line text prompt. Made on the stack,
// asked once, destroyed. Results: 1 left button, 0 right button (Cancel or
// a close), 2624 middle button.
class CPrompt : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 555;
    static constexpr UINT IdMessage = 2626;
    static constexpr UINT IdScrollMessage = 2810;
    static constexpr UINT IdCheckBox = 1402;
    static constexpr UINT IdEntry = 2978;
    static constexpr UINT AutoCloseTimerId = 543;
    // Bits of m_mode. The layout tests the check box first, so a prompt shows either the check box
    // or the text field.
    static constexpr int ModeCheckBox = 1;
    static constexpr int ModeTextEntry = 2;
    // String ids loaded with CLoadStr for the default captions.
    static constexpr int TextYes = 24061;
    static constexpr int TextNo = 24062;
    static constexpr int TextNotice = 24064;

    // With autoCloseMs 0 the prompt waits for the user; otherwise it closes itself after that many
    // milliseconds.
    CPrompt(const QString& title, CWnd* pParent = nullptr, int soundKind = 4, int autoCloseMs = 0);
    ~CPrompt() override;

    // One right-hand button; the result is 0 once it closes.
    int ShowMessage(const QString& message, const QString& checkCaption = QString(),
                    const QString& buttonText = QString(), int image = XGDlg::ImageOk,
                    int disabledImage = XGDlg::ImageOkDisabled);
    // Differs from ShowMessage only in the default caption, used when buttonText is empty.
    int ShowNotice(const QString& message, const QString& checkCaption = QString(),
                   const QString& buttonText = QString(), int image = XGDlg::ImageOk,
                   int disabledImage = XGDlg::ImageOkDisabled);
    int AskYesNo(const QString& message, int focusLeft = 1, const QString& checkCaption = QString(),
                 const QString& leftText = QString(), const QString& rightText = QString());
    int AskOKCancel(const QString& message, const QString& checkCaption = QString());
    int Prompt(const QString& message, int focusLeft = 1, const QString& checkCaption = QString());
    int PromptThreeButtons(const QString& message, int focusLeft = 1, const QString& checkCaption = QString());
    // A maxLength of 0 leaves the field's own limit in force.
    int AskText(const QString& message, const QString& initialText, int maxLength = 0);
    int RunPrompt(const QString& message, int focusLeft, const QString& checkCaption);

    QString GetInputText() const { return m_entered; }
    // Called before asking, it presets the box, since the member is written to the control on
    // opening.
    void SetCheck(int state) { m_check = state; }
    int GetCheck() const { return m_check; }
    int GetModeBits() const { return m_mode; }
    QString GetMessage() const { return m_message; }
    QString GetScrollCopy() const { return m_scrollCopy; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    QString GetScriptText() const override { return m_message; }

    // The controls, for tests and screenshots.
    CStaticEx& MessageLabel() { return m_label; }
    CMultiLineEdit& ScrollingMessage() { return m_scroll; }
    CCheckBox& CheckBox() { return m_checkBox; }
    CEditEx& Entry() { return m_entry; }
    bool IsShowingScrollingMessage() const;

protected:
    void OnPaint(CDC& dc) override;
    void OnTimer(UINT id) override;

private:
    void DoDataExchange(bool save);
    void LayoutPrompt();
    int MeasureWrapped(const QWidget* w, const QString& text, int width) const;

    CStaticEx m_label;
    CMultiLineEdit m_scroll;
    CCheckBox m_checkBox;
    CEditEx m_entry;

    QString m_message;
    // The message with its line ends changed for the scrolling field; filled on opening.
    QString m_scrollCopy;
    QString m_entered;
    QString m_checkCaption;
    int m_check = 0;
    // Bits are added and never cleared, which is why an object serves one question.
    int m_mode = 0;
    int m_maxLength = 0;
    int m_sound;
    int m_autoClose;
};
