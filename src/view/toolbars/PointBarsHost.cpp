/*
 * Keeps one replaceable point host pointer and uses the built-in host when null.
 */
#include "view/toolbars/PointBarsHost.h"

namespace {

CPointBarsHost g_builtIn;
CPointBarsHost* g_host = nullptr;

} // namespace

CPointBarsHost& pointBarsHost()
{
    return g_host ? *g_host : g_builtIn;
}

void setPointBarsHost(CPointBarsHost* host)
{
    g_host = host;
}
