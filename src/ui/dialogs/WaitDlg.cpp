#include "ui/dialogs/WaitDlg.h"

#include <QFont>
#include <QGroupBox>
#include <QWidget>

#include "messages/RegisteredMessages.h"
#include "platform/mfc/DC.h"
#include "platform/shell/Shell.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/dialogs/XGDialog.h"

class CWaitDlg::Frame : public CWnd
{
protected:
    QWidget* CreateWidget(QWidget* parent) override { return new QGroupBox(parent); }
};

CWaitDlg::CWaitDlg() : CDialog(TemplateId, nullptr), m_frame(std::make_unique<Frame>())
{
    // Ended by its worker, never by a person: no scripted answers.
    SetScriptedRuns(false);
    MapMessage(QvMessages().WaitUpdate, [this](WPARAM w, LPARAM) { return OnWaitUpdate(w); });
}

CWaitDlg::~CWaitDlg()
{
    CWaitDlg::DestroyWindow();
}

void CWaitDlg::SetHeading(const QString& text)
{
    std::lock_guard<std::mutex> g(m_textLock);
    m_headingText = text;
}

void CWaitDlg::SetStatusText(const QString& text)
{
    std::lock_guard<std::mutex> g(m_textLock);
    m_statusText = text;
}

void CWaitDlg::SetError(const QString& text)
{
    std::lock_guard<std::mutex> g(m_textLock);
    if (m_errorText.isEmpty())
        m_errorText = text;
}

void CWaitDlg::SetNotice(const QString& text)
{
    std::lock_guard<std::mutex> g(m_textLock);
    if (m_noticeText.isEmpty())
        m_noticeText = text;
}

QString CWaitDlg::GetHeading() const
{
    std::lock_guard<std::mutex> g(m_textLock);
    return m_headingText;
}

QString CWaitDlg::GetStatusText() const
{
    std::lock_guard<std::mutex> g(m_textLock);
    return m_statusText;
}

QString CWaitDlg::GetError() const
{
    std::lock_guard<std::mutex> g(m_textLock);
    return m_errorText;
}

QString CWaitDlg::GetNotice() const
{
    std::lock_guard<std::mutex> g(m_textLock);
    return m_noticeText;
}

void CWaitDlg::WriteTexts()
{
    QString heading, status;
    {
        std::lock_guard<std::mutex> g(m_textLock);
        heading = m_headingText;
        status = m_statusText;
    }
    m_heading.SetWindowText(heading);
    m_status.SetWindowText(status);
}

BOOL CWaitDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    QWidget* w = GetWidget();
    const bool onboard = GetDialogHost().IsOnboardShell();
    // The box stays small and centred; only the shell's marks are wanted.
    if (!onboard && GetDialogHost().IsFullScreenMode() && w)
        PrepareFullScreenWindow(w);
    if (w)
        w->setWindowFlag(Qt::FramelessWindowHint);

    m_frame->Create(this, CRect(), IdFrame);
    m_progress.Create(this, CRect(), IdProgress);
    m_heading.Create(this, CRect(), IdHeading);
    m_status.Create(this, CRect(), IdStatus);
    for (CWnd* c : {m_frame.get(), static_cast<CWnd*>(&m_progress), static_cast<CWnd*>(&m_heading), static_cast<CWnd*>(&m_status)})
        c->ShowWindow(SW_SHOW);

    QFont normal(QStringLiteral("Tahoma"));
    normal.setPointSizeF(DlgScaleY2(80) / 10.0);
    QFont bold = normal;
    bold.setWeight(QFont::Bold);
    if (m_heading.GetWidget())
        m_heading.GetWidget()->setFont(bold);
    if (m_status.GetWidget())
        m_status.GetWidget()->setFont(normal);
    m_heading.SetTextColor(RGB(0, 0, 0));
    m_status.SetTextColor(RGB(0, 0, 0));

    // The template's geometry; a high-resolution screen scales it.
    const bool hd = DlgIsHD();
    const int a = hd ? DlgScaleX2(10) : 10;
    const int W = hd ? DlgScaleX2(BaseWidth) : BaseWidth;
    const int H = hd ? DlgScaleY2(BaseHeight) : BaseHeight;
    const int f = hd ? DlgScaleY2(BaseHeadingHeight) : BaseHeadingHeight;
    const int g = hd ? DlgScaleY2(BaseProgressHeight) : BaseProgressHeight;
    MoveWindow(0, 0, W, H);
    m_frame->MoveWindow(a, a, W - 2 * a, H - 2 * a);
    m_heading.MoveWindow(2 * a, 2 * a, W - 4 * a, f);
    m_progress.MoveWindow(2 * a, f + 3 * a, W - 4 * a, g);
    m_status.MoveWindow(2 * a, f + g + 4 * a, W - 4 * a, BaseStatusHeight);

    if (onboard)
        CentreOnOwner();
    else
        Centre();
    WriteTexts();

    m_progress.SetRange(0, 10);
    m_progress.SetPos(0);
    SetTimer(ProgressTimerId, ProgressTimerMs);
    m_windowReady = true;
    if (m_endWhenOpen)
        PostMessage(QvMessages().WaitUpdate, 1, 0);
    return TRUE;
}

void CWaitDlg::Centre()
{
    const CRect desk = GetDialogHost().GetScreenRect();
    const CRect wr = GetWindowRect();
    const int x = desk.left + (desk.Width() - wr.Width()) / 2;
    const int y = desk.top + (desk.Height() - wr.Height()) / 2;
    m_position = CRect(x, y, x + wr.Width(), y + wr.Height());
    if (QWidget* w = GetWidget())
        w->move(x, y);
    m_positioned = true;
}

void CWaitDlg::CentreOnOwner()
{
    CenterWindow();
    m_position = GetWindowRect();
    m_positioned = true;
}

BOOL CWaitDlg::DestroyWindow()
{
    m_windowReady = false;
    return CDialog::DestroyWindow();
}

void CWaitDlg::OnTimer(UINT id)
{
    if (id == ProgressTimerId) {
        if (++m_step > 10)
            m_step = 0;
        m_progress.SetPos(m_step);
        return;
    }
    CDialog::OnTimer(id);
}

void CWaitDlg::OnPaint(CDC& dc)
{
    // Onboard the box stays where it was put, by the program or by hand.
    if (m_positioned && !GetDialogHost().IsOnboardShell()) {
        QWidget* w = GetWidget();
        if (w && (w->x() != m_position.left || w->y() != m_position.top))
            w->move(m_position.left, m_position.top);
    }
    dc.FillSolidRect(GetClientRect(), RGB(255, 255, 255));
}

LRESULT CWaitDlg::OnWaitUpdate(WPARAM wParam)
{
    if (wParam == 0) {
        WriteTexts();
        return 0;
    }
    // A second end request while the closing prompt is up is not a second end.
    if (m_ending)
        return 0;
    m_ending = true;
    const QString heading = GetHeading();
    const QString error = GetError();
    const QString notice = GetNotice();
    int result = IDOK;
    if (!error.isEmpty()) {
        CPrompt prompt(heading, nullptr, 4, 0);
        prompt.ShowMessage(error, QString(), QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
        result = IDCANCEL;
    } else if (!notice.isEmpty()) {
        CPrompt prompt(heading, nullptr, 4, 0);
        prompt.ShowMessage(notice, QString(), QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    }
    EndDialog(result);
    return 0;
}
