#include "platform/mfc/CmdUI.h"

#include "platform/mfc/Wnd.h"

void CCmdUI::Enable(BOOL on)
{
    m_enableCalled = true;
    m_enabled = on != FALSE;
    // Setting the same state again would only repaint the control.
    if (m_pOther && m_pOther->IsWindowEnabled() != (on ? TRUE : FALSE))
        m_pOther->EnableWindow(on);
}

void CCmdUI::SetCheck(int check)
{
    if (m_pOther && m_pOther->GetCheckState() != check)
        m_pOther->SetCheckState(check);
}

void CCmdUI::SetText(const QString& text)
{
    if (m_pOther && m_pOther->GetWindowText() != text)
        m_pOther->SetWindowText(text);
}
