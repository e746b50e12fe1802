/*
 * Answers dialog requests in a chain: full screen, hot keys and the onboard question are settled
 * here, and the remaining calls go unchanged to the next host. Minimising uses both, with the
 * frame's steps placed around the next host's.
 */
#include "app/FrameDialogHost.h"

#include "app/BuildProfile.h"
#include "app/MainFrame.h"
#include "frame/TrayIcon.h"

void CFrameDialogHost::SetMainFrameFullScreen(int flag) { m_frame->SetFullScreen(flag); }
void CFrameDialogHost::RestoreFullScreen() { m_frame->RestoreFullScreen(); }

void CFrameDialogHost::RegisterHotKeys(int flag, CWnd* window)
{
    // A null window becomes a null handle instead of being dereferenced, and the frame still
    // receives the flag.
    m_frame->RegisterHotKeys(flag, window ? window->GetSafeHwnd() : HWND_NULL);
}

void CFrameDialogHost::MinimiseProgram()
{
    // Full screen is left before the next host minimises, and the tray entry is added last, for
    // the frame's own window.
    m_frame->SetFullScreen(0);
    m_next->MinimiseProgram();
    m_frame->UpdateTrayEntry(m_frame->GetSafeHwnd(), CTrayIcons::ActionAdd);
}

int CFrameDialogHost::IsFullScreenMode() { return m_next->IsFullScreenMode(); }
// Comes from the build profile, so the next host's answer is never asked for.
int CFrameDialogHost::IsOnboardShell() { return BuildProfile::IsOnboard() ? 1 : 0; }
int CFrameDialogHost::FormatBatteryStatus(QString* text) { return m_next->FormatBatteryStatus(text); }
QString CFrameDialogHost::FindHelpFolder() { return m_next->FindHelpFolder(); }
void CFrameDialogHost::SuspendViewRedraws() { m_next->SuspendViewRedraws(); }
void CFrameDialogHost::ResumeViewRedraws() { m_next->ResumeViewRedraws(); }

void CFrameDialogHost::OpenKeypadForControl(CWnd* control, int numberOnly)
{
    m_next->OpenKeypadForControl(control, numberOnly);
}

void CFrameDialogHost::RunCalculator() { m_next->RunCalculator(); }

std::optional<QString> CFrameDialogHost::RunCalculatorForText(CWnd* parent, const QString& start)
{
    return m_next->RunCalculatorForText(parent, start);
}

COLORREF CFrameDialogHost::KeypadTextColour() { return m_next->KeypadTextColour(); }
COLORREF CFrameDialogHost::KeypadKeyColour() { return m_next->KeypadKeyColour(); }
void CFrameDialogHost::OpenHelpFile(const QString& path) { m_next->OpenHelpFile(path); }
CRect CFrameDialogHost::GetScreenRect() { return m_next->GetScreenRect(); }

void CFrameDialogHost::ShowResultsFile(const QString& path, const QString& title, const QString& helpPage)
{
    m_next->ShowResultsFile(path, title, helpPage);
}
