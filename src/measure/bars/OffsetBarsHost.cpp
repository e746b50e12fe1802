/*
 * Hands out the installed host, or a built-in one when none is set.
 */
#include "measure/bars/OffsetBarsHost.h"

namespace {

COffsetBarsHost g_builtIn;
COffsetBarsHost* g_host = nullptr;

} // namespace

COffsetBarsHost& offsetBarsHost()
{
    return g_host ? *g_host : g_builtIn;
}

void setOffsetBarsHost(COffsetBarsHost* host)
{
    g_host = host;
}
