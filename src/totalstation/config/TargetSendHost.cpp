/*
 * Passes requests for a progress window and for sending the current target on to the driver and
 * the instrument bar, through a host that can be replaced. Without a driver or bar the built-in
 * host answers null or 0.
 */
#include "totalstation/config/TargetSendHost.h"

#include "totalstation/T2.h"
#include "totalstation/config/ProgramDriver.h"
#include "totalstation/config/T2DialogBar.h"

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
    CT2DialogBar* bar = CT2DialogBar::GetInstance();
    return bar ? bar->ApplyCurrentTarget(send, progress) : 0;
}

void SetTargetSendHost(CTargetSendHost* host)
{
    g_host = host;
}

CTargetSendHost* GetTargetSendHost()
{
    // Decided at each call, so a newly set host takes effect at the next fetch.
    return g_host ? g_host : &g_builtIn;
}
