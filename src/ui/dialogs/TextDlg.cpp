/*
 * Runs a modal viewer for a block of text, with a footer that is either static text or a check
 * box. ShowText stores its arguments and enters the modal loop, and OnInitDialog creates the
 * controls from them, so all options must be set earlier. Placement waits for painting: the base
 * class paints first, then LayoutText divides the area between text and footer. Focus landing in
 * the text is passed on to the right button. The footer state is kept in a member that outlives
 * the controls.
 */
#include "ui/dialogs/TextDlg.h"

#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>

#include "platform/mfc/MoreControls.h"
#include "tools/TextLines.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"

namespace {

// Evaluated while the dialog is constructed; without an application object the normal template is
// used.
UINT TextTemplate()
{
    CQVBaseApp* app = DlgBaseApp();
    return (app && app->IsLargeFont()) ? CTextDlg::TemplateLargeFont : CTextDlg::TemplateNormal;
}

} // namespace

CTextDlg::CTextDlg(CWnd* pParent) : CXGDialog(TextTemplate(), pParent) {}

CTextDlg::~CTextDlg() = default;

int CTextDlg::ShowText(QString title, QString text, int twoButtons, QString footer)
{
    SetTitle(title);
    m_text = std::move(text);
    m_twoButtons = twoButtons;
    m_footer = std::move(footer);
    // Only an empty footer counts as none; a single blank still takes up its place.
    m_footerShown = !m_footer.isEmpty();
    return DoModal();
}

BOOL CTextDlg::OnInitDialog()
{
    if (m_twoButtons == 0) {
        SetButtonLayout(2);
        SetRightButton(GetAltRightButtonText(), -1, -1);
    }
    m_edit.Create(this, CRect(), IdText);
    // Just one of the two footer controls is created, and later code asks m_footerBox.IsCreated()
    // to learn which.
    if (m_footerCheckBox && m_footerShown) {
        m_footerBox.Create(this, CRect(), IdFooter);
        m_footerBox.SetCheck(m_footerState);
    } else {
        m_footerCtrl.Create(this, CRect(), IdFooter);
    }
    if (auto* label = qobject_cast<QLabel*>(m_footerCtrl.GetWidget())) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    CXGDialog::OnInitDialog();

    m_edit.SetWindowText(m_text);
    if (m_footerBox.IsCreated())
        m_footerBox.SetWindowText(m_footer);
    else
        m_footerCtrl.SetWindowText(m_footer);
    m_edit.SetFontName(QStringLiteral("Courier New"));
    // The onboard screens show reports at regular weight.
    if (!GetDialogHost().IsOnboardShell())
        m_edit.SetFontBold(TRUE);
    if (GetTemplateId() == TemplateLargeFont) {
        if (QWidget* w = m_edit.GetWidget())
            m_edit.SetFontSize(qMax(1, w->font().pointSize()) * 4 / 3);
    }
    // Comes after the text and font are set, since both decide where the end lies.
    ShowEnd();
    m_edit.SetReadOnly(TRUE);
    SetLayoutNeeded(true);
    m_textLayoutNeeded = true;
    return TRUE;
}

void CTextDlg::ShowEnd()
{
    m_edit.SetSel(-1, m_fromTop ? 0 : int(m_edit.GetWindowText().size()));
    m_edit.ScrollCaret();
}

void CTextDlg::SetFooterState(int state)
{
    // Any nonzero state counts as ticked. Before the box exists the value is only stored, and
    // OnInitDialog applies it.
    m_footerState = state ? 1 : 0;
    if (m_footerBox.IsCreated())
        m_footerBox.SetCheck(m_footerState);
}

BOOL CTextDlg::OnCommand(UINT id)
{
    if (id == XGDlg::IdMiddle) {
        OnMiddleButton();
        return TRUE;
    }
    return CXGDialog::OnCommand(id);
}

LRESULT CTextDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A command message carries the control id in the low word and the notice in the high word.
    // The tick is stored at each tap, so it is known however the dialog ends.
    if (message == WM_COMMAND && LOWORD(wParam) == IdFooter && HIWORD(wParam) == BN_CLICKED) {
        m_footerState = m_footerBox.GetCheck();
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IdText && HIWORD(wParam) == EN_SETFOCUS) {
        OnEditSetFocus();
        return 0;
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CTextDlg::OnMiddleButton()
{
    // Taken from the control now, so GetText gives the shown text after the dialog ends.
    m_text = m_edit.GetWindowText();
    EndDialog(int(XGDlg::IdMiddle));
}

void CTextDlg::OnEditSetFocus()
{
    // The text never keeps the focus: no caret, no input panel.
    ShowEnd();
    if (CBottomButton* right = GetRightButton())
        right->SetFocus();
}

void CTextDlg::OnPaint(CDC& dc)
{
    // Read before the base class paints, as the request could be cleared there; the text is laid
    // out afterwards so that its placement is the last.
    const bool relayout = IsLayoutNeeded() || m_textLayoutNeeded;
    CXGDialog::OnPaint(dc);
    if (relayout)
        LayoutText();
}

void CTextDlg::LayoutText()
{
    m_textLayoutNeeded = false;
    CRect r = GetClientRect();
    LayoutControls(r);
    const int w = r.Width();
    const int h = r.Height();
    if (!m_footerShown) {
        m_edit.MoveWindow(r.left + DlgScaleX(1), r.top + DlgScaleY(1), w - DlgScaleX(2), h - DlgScaleY(2));
        if (m_footerCtrl.IsCreated())
            m_footerCtrl.ShowWindow(SW_HIDE);
        return;
    }
    int textH = 0;
    // From here on both kinds of footer are handled through their common window class.
    CWnd& footer = m_footerBox.IsCreated() ? static_cast<CWnd&>(m_footerBox) : m_footerCtrl;
    QString shown = m_footer;
    if (QWidget* f = footer.GetWidget()) {
        const QFontMetrics fm(f->font());
        if (m_footerBox.IsCreated()) {
            // "...within tolerance" whole on two lines, not cut at the edge.
            const int mark = f->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, f)
                             + f->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, f);
            // A check box draws its caption on one line: the footer goes to it
            // broken into lines of its room.
            shown = BreakIntoLines(m_footer, fm, qMax(1, w - DlgScaleX(10) - mark - DlgScaleX(4))).join(u'\n');
            textH = fm.lineSpacing() * int(shown.count(u'\n') + 1);
        } else {
            const int width = qMax(1, w - DlgScaleX(10) - DlgScaleX(25));
            // The height of 100000 is just ample room; the wrapped text's own height is what
            // counts.
            textH = fm.boundingRect(QRect(0, 0, width, 100000), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_footer)
                        .height();
        }
    }
    const int footerH = textH + DlgScaleY(8);
    m_edit.MoveWindow(r.left + DlgScaleX(1), r.top + DlgScaleY(1), w - DlgScaleX(2), h - DlgScaleY(3) - footerH);
    // A footer of more than one line still ends above the buttons.
    const int top = r.bottom - qMax(DlgScaleY(20), footerH);
    footer.MoveWindow(r.left + DlgScaleX(10), top, w - DlgScaleX(10), footerH);
    footer.SetWindowText(shown);
    footer.ShowWindow(SW_SHOW);
}

void ShowTextFile(const QString& path, const QString& title, const QString& helpPage)
{
    GetDialogHost().ShowResultsFile(path, title, helpPage);
}

void ShowTextFileInViewer(const QString& path, const QString& title, const QString& helpPage)
{
    // Stays empty when the file cannot be opened, and the viewer then opens with no text. The
    // content is read as UTF-8.
    QString text;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(f.readAll());
    CTextDlg viewer;
    if (!helpPage.isEmpty())
        viewer.SetHelpPage(helpPage);
    viewer.ShowText(title, text, 0, QString());
}
