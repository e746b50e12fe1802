/*
 * Hands out one shared background host: the installed one, else a built-in default.
 */
#include "view/background/BackgroundHost.h"

namespace {

CBackgroundHost g_builtIn;
CBackgroundHost* g_host = nullptr;

} // namespace

CBackgroundHost& backgroundHost()
{
    return g_host ? *g_host : g_builtIn;
}

void setBackgroundHost(CBackgroundHost* host)
{
    g_host = host;
}
