/*
 * Hands out one process-wide host, falling back to a built-in one that does nothing.
 */
#include "design/surface/dialogs/SurfaceDialogsHost.h"

namespace {

CSurfaceDialogsHost g_builtIn;
CSurfaceDialogsHost* g_host = nullptr;

} // namespace

CSurfaceDialogsHost& surfaceDialogsHost()
{
    return g_host ? *g_host : g_builtIn;
}

void setSurfaceDialogsHost(CSurfaceDialogsHost* host)
{
    g_host = host;
}
