#include "totalstation/config/TargetSendHost.h"

namespace {

CTargetSendHost g_builtIn;
CTargetSendHost* g_host = nullptr;

} // namespace

CProgressWnd* CTargetSendHost::ShowProgress(int range, const QString& title, const QString& text)
{
    // pending: the driver's progress window (T2::ShowProgress on the tools
    // progress window) is not built; the work runs without one.
    (void)range;
    (void)title;
    (void)text;
    return nullptr;
}

void CTargetSendHost::HideProgress() {}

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
