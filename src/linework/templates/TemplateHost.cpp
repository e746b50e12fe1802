/*
 * Keeps the one replaceable host pointer and answers with the defaults while none is set.
 */
#include "linework/templates/TemplateHost.h"

namespace {
TemplateHost g_default;
TemplateHost* g_host = nullptr;
} // namespace

TemplateHost& templateHost()
{
    return g_host ? *g_host : g_default;
}

void setTemplateHost(TemplateHost* host)
{
    g_host = host;
}
