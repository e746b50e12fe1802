/*
 * Answers the dialogs' questions by forwarding to the application object, the build profile or the
 * main frame; it keeps no state beyond the application pointer.
 */
#include "app/AppDialogHost.h"

#include "app/BuildProfile.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "cogo/DlgResults.h"

int CAppDialogHost::FormatBatteryStatus(QString* text)
{
    return m_app->FormatBatteryStatus(text);
}

int CAppDialogHost::IsOnboardShell()
{
    return BuildProfile::IsOnboard() ? 1 : 0;
}

QString CAppDialogHost::FindHelpFolder()
{
    return m_app->FindHelpFolder();
}

CRect CAppDialogHost::GetScreenRect()
{
    // Full-screen dialogs cover the program's screen, which is the main
    // window's area on a desktop.
    if (CMainFrame* frame = QVGetMainFrame(); frame && frame->GetWidget())
        return frame->GetWindowRect();
    // Without a main window the screen size held by the application is used, with the origin at
    // 0,0.
    return CRect(0, 0, m_app->ScreenWidth, m_app->ScreenHeight);
}

COLORREF CAppDialogHost::KeypadTextColour()
{
    return m_app->KeyPadTextColor;
}

COLORREF CAppDialogHost::KeypadKeyColour()
{
    return m_app->KeyPadBackGroundColor;
}

void CAppDialogHost::ShowResultsFile(const QString& path, const QString& title, const QString& helpPage)
{
    ShowResultsWindow(QVGetMainFrame(), path, title, helpPage);
}
