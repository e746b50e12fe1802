#include "ui/KeyMapHost.h"

namespace {

CKeyMapHost g_builtIn;
CKeyMapHost* g_host = nullptr;

} // namespace

CKeyMapHost& GetKeyMapHost()
{
    return g_host ? *g_host : g_builtIn;
}

void SetKeyMapHost(CKeyMapHost* host)
{
    g_host = host;
}
