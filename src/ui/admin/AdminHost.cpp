#include "ui/admin/AdminHost.h"

namespace {

CAdminHost g_builtIn;
CAdminHost* g_host = nullptr;

} // namespace

CAdminHost& GetAdminHost()
{
    return g_host ? *g_host : g_builtIn;
}

void SetAdminHost(CAdminHost* host)
{
    g_host = host;
}
