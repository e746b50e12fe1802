/*
 * Runs the splash as a modal dialog inside InitInstance, which returns FALSE because no message
 * loop is needed after it.
 */
#include "launcher/SplashApp.h"

#include "launcher/SplashDlg.h"

CSplashApp::CSplashApp(const LauncherBuild& build, const LauncherPlaces& places) : m_build(build), m_places(places) {}

BOOL CSplashApp::InitInstance()
{
    CSplashDlg dlg(m_build, m_places);
    m_pMainWnd = &dlg;
    m_result = dlg.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}

int CSplashApp::ExitInstance()
{
    return m_result == 1 ? 0 : 1;
}
