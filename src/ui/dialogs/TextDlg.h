#pragma once

#include <QString>

#include "platform/mfc/Controls.h"
#include "platform/mfc/MoreControls.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/XGDialog.h"

// Shows a block of text read-only in a fixed-pitch font (reports,
// instrument information) with an optional footer line. The end of a long
// text is in view first (its start, for a report read from the top); the
// text never keeps the focus.
class CTextDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateLargeFont = 2203;
    static constexpr UINT TemplateNormal = 2204;
    static constexpr UINT IdText = 1015;
    static constexpr UINT IdFooter = 1401;

    explicit CTextDlg(CWnd* pParent = nullptr);
    ~CTextDlg() override;

    // Runs the dialog: IDOK from the left button, IDCANCEL from the right
    // one, 2624 from a middle button. With twoButtons 0 only the right
    // button shows, with the alternative right-button text.
    virtual int ShowText(QString title, QString text, int twoButtons, QString footer);
    // Set before ShowText: a shown footer is a check box whose state the
    // caller reads afterwards (GetFooterState), for "do not show again".
    void SetFooterCheckBox(int on) { m_footerCheckBox = on ? 1 : 0; }
    int GetFooterState() const { return m_footerState; }
    // Set before ShowText: the text opens at its first line, not its end.
    void SetShowFromTop(bool on) { m_fromTop = on; }
    // Ticks or clears the footer's check box as a tap would.
    void SetFooterState(int state);

    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // For the tests and callers that look at the shown state.
    CEditEx& TextEdit() { return m_edit; }
    CStatic& FooterControl() { return m_footerCtrl; }
    CCheckBox& FooterCheckBox() { return m_footerBox; }
    bool IsFooterCheckBox() const { return m_footerCheckBox != 0; }
    const QString& GetText() const { return m_text; }
    bool IsFooterShown() const { return m_footerShown; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void OnMiddleButton();
    void OnEditSetFocus();
    void ShowEnd();
    void LayoutText();

    CEditEx m_edit{true};
    QString m_text;
    int m_footerState = 0; // the footer check box's state
    int m_footerCheckBox = 0;
    CCheckBox m_footerBox;
    QString m_footer = QStringLiteral(" ");
    CStatic m_footerCtrl;
    bool m_footerShown = false;
    int m_twoButtons = 1;
    bool m_textLayoutNeeded = true;
    bool m_fromTop = false;
};

// Shows a text file in the window the dialog host gives for it (the
// program's results window); the help page is optional.
void ShowTextFile(const QString& path, const QString& title, const QString& helpPage = QString());
// The text viewer on a text file, read without creating a missing file: the
// dialog host's fall-back for ShowTextFile.
void ShowTextFileInViewer(const QString& path, const QString& title, const QString& helpPage = QString());
