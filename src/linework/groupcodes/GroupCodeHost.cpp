/*
 * Gives the fallback answers of the group-code host and keeps the pointer through which callers
 * reach the installed one. The settings store is looked up through the base application at each
 * call, so without an application the set is null and saving returns 0. Figures and line mode go
 * on to the figures host.
 */
#include "linework/groupcodes/GroupCodeHost.h"

#include "linework/figures/FiguresHost.h"
#include "linework/groupcodes/GroupCodeDlgs.h"
#include "linework/groupcodes/GroupCodes.h"
#include "tools/base/QVBaseApp.h"

namespace {
GroupCodeHost g_default;
GroupCodeHost* g_host = nullptr;

CSettingsXML* settingsStore() { return QVGetBaseApp() ? QVGetBaseApp()->GetSettingsXml() : nullptr; }
} // namespace

CGroupCodeEngine* GroupCodeHost::engine()
{
    if (CGroupCodeEngine* project = projectEngine())
        return project;
    return defaults();
}

CGroupCodeEngine* GroupCodeHost::defaults()
{
    CSettingsXML* settings = settingsStore();
    return settings ? settings->GetGroupCodeDefaults() : nullptr;
}

int GroupCodeHost::saveSettings()
{
    CSettingsXML* settings = settingsStore();
    return settings ? settings->Save() : 0;
}

CFigures* GroupCodeHost::figures() { return figuresHost().figures(); }

void GroupCodeHost::setLineMode(int mode) { figuresHost().setLineMode(mode); }

int GroupCodeHost::editGroupCodes(CWnd* parent) { return groupcodes::EditGroupCodes(parent); }

GroupCodeHost& groupCodeHost() { return g_host ? *g_host : g_default; }

// Only the pointer is kept, so the host must outlive its installation.
void setGroupCodeHost(GroupCodeHost* host) { g_host = host; }
