/*
 * Keeps one replaceable host pointer and falls back to the built-in host when null.
 */
#include "view/toolbars/MapBarsHost.h"

namespace {

CMapBarsHost g_builtIn;
CMapBarsHost* g_host = nullptr;

} // namespace

CMapBarsHost& mapBarsHost()
{
    return g_host ? *g_host : g_builtIn;
}

void setMapBarsHost(CMapBarsHost* host)
{
    g_host = host;
}
