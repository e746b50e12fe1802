#pragma once

#include "launcher/LauncherBuild.h"
#include "platform/mfc/App.h"

// The launcher's application: runs the splash and ends with it. The exit
// status is 0 when the main program was started, 1 otherwise.
class CSplashApp : public CWinApp
{
public:
    CSplashApp(const LauncherBuild& build, const LauncherPlaces& places);
    BOOL InitInstance() override;
    int ExitInstance() override;

private:
    LauncherBuild m_build;
    LauncherPlaces m_places;
    int m_result = 2;
};
