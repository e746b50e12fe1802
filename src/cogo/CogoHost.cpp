/*
 * Hands out the installed host, or a built-in do-nothing one otherwise.
 */
#include "cogo/CogoHost.h"

namespace {

CCogoHost g_builtIn;
CCogoHost* g_host = nullptr;

} // namespace

CCogoHost& cogoHost()
{
    return g_host ? *g_host : g_builtIn;
}

void setCogoHost(CCogoHost* host)
{
    g_host = host;
}
