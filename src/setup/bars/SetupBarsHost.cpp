/*
 * Hands out the installed host, or a built-in one when none is set.
 */
#include "setup/bars/SetupBarsHost.h"

namespace {

CSetupBarsHost g_builtIn;
CSetupBarsHost* g_host = nullptr;

} // namespace

CSetupBarsHost& setupBarsHost()
{
    return g_host ? *g_host : g_builtIn;
}

void setSetupBarsHost(CSetupBarsHost* host)
{
    g_host = host;
}
