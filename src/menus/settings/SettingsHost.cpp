/*
 * Holds the installed host as a plain pointer and never deletes it.
 */
#include "menus/settings/SettingsHost.h"

namespace {

CSettingsHost* g_host = nullptr;

} // namespace

CSettingsHost* settingsHost()
{
    return g_host;
}

void setSettingsHost(CSettingsHost* host)
{
    g_host = host;
}
