#include "totalstation/config/TargetSendHost.h"

#include "totalstation/T2.h"
#include "totalstation/config/ProgramDriver.h"

namespace {

CTargetSendHost g_builtIn;
CTargetSendHost* g_host = nullptr;

} // namespace

CProgressWnd* CTargetSendHost::ShowProgress(int range, const QString& title, const QString& text)
{
    T2* driver = programDriver();
    return driver ? driver->ShowProgress(0, range, title, text) : nullptr;
}

void CTargetSendHost::HideProgress()
{
    if (T2* driver = programDriver())
        driver->HideProgress();
}

int CTargetSendHost::ApplyCurrentTarget(int send, CProgressWnd* progress)
{
    // pending: the instrument bar (CT2DialogBar::ApplyCurrentTarget) is not
    // built, so the bar's current target and EDM mode are not sent.
    (void)send;
    (void)progress;
    return 0;
}

void SetTargetSendHost(CTargetSendHost* host)
{
    g_host = host;
}

CTargetSendHost* GetTargetSendHost()
{
    return g_host ? g_host : &g_builtIn;
}
