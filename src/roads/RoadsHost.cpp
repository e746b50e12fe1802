#include "roads/RoadsHost.h"

namespace {

CRoadsHost g_builtIn;
CRoadsHost* g_host = nullptr;

} // namespace

CRoadsHost& roadsHost()
{
    return g_host ? *g_host : g_builtIn;
}

void setRoadsHost(CRoadsHost* host)
{
    g_host = host;
}
