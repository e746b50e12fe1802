#include "ui/dialogs/WaitChannel.h"

#include <chrono>
#include <thread>

#include "messages/RegisteredMessages.h"
#include "platform/mfc/Wnd.h"
#include "ui/dialogs/WaitDlg.h"

CWaitChannel::~CWaitChannel()
{
    std::lock_guard<std::mutex> g(m_lock);
    delete m_dlg;
    m_dlg = nullptr;
}

bool CWaitChannel::RunWaitDialog(const QString& heading, const QString& statusText)
{
    CWaitDlg* dlg = nullptr;
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_dlg)
            return false;
        m_dlg = new CWaitDlg();
        m_dlg->SetHeading(heading);
        m_dlg->SetStatusText(statusText);
        // What a quick worker sent before the box existed.
        if (!m_early.error.isEmpty())
            m_dlg->SetError(m_early.error);
        if (!m_early.notice.isEmpty())
            m_dlg->SetNotice(m_early.notice);
        if (m_early.ended)
            m_dlg->EndWhenOpen();
        m_early = Early();
        dlg = m_dlg;
    }
    const int result = dlg->DoModal();
    {
        // Deleted under the lock: a worker never uses a box being deleted.
        std::lock_guard<std::mutex> g(m_lock);
        delete m_dlg;
        m_dlg = nullptr;
    }
    return result == 1;
}

void CWaitChannel::SetWaitText(const QString& text)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_dlg)
        return;
    m_dlg->SetStatusText(text);
    if (m_dlg->IsWindowReady())
        PostMessage(m_dlg->GetSafeHwnd(), QvMessages().WaitUpdate, 0, 0);
}

void CWaitChannel::SetWaitError(const QString& text)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (m_dlg)
        m_dlg->SetError(text);
    else if (m_early.error.isEmpty())
        m_early.error = text;
}

void CWaitChannel::SetWaitNotice(const QString& text)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (m_dlg)
        m_dlg->SetNotice(text);
    else if (m_early.notice.isEmpty())
        m_early.notice = text;
}

void CWaitChannel::EndWait(const QString& errorText)
{
    bool sawDialog = false;
    for (;;) {
        {
            std::lock_guard<std::mutex> g(m_lock);
            if (!m_dlg) {
                if (sawDialog)
                    return; // the box went away while we waited
                // No box yet: the next one ends as soon as it is open.
                if (m_early.error.isEmpty())
                    m_early.error = errorText;
                m_early.ended = true;
                return;
            }
            sawDialog = true;
            if (m_dlg->IsWindowReady()) {
                if (!errorText.isEmpty())
                    m_dlg->SetError(errorText);
                PostMessage(m_dlg->GetSafeHwnd(), QvMessages().WaitUpdate, 1, 0);
                return;
            }
        }
        // No lock while sleeping: the UI thread needs it to open the box.
        std::this_thread::sleep_for(std::chrono::milliseconds(m_pollMs));
    }
}

bool CWaitChannel::HasWaitDialog() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_dlg != nullptr;
}
