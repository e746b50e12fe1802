#include "totalstation/config/T2BarHost.h"

#include "platform/mfc/App.h"
#include "tools/base/QVBaseApp.h"
#include "totalstation/T2.h"
#include "totalstation/config/ProgramDriver.h"
#include "ui/settings/Offsets.h"
#include "ui/settings/Profiles.h"
#include "ui/settings/SettingsXML.h"

namespace {

CT2BarHost g_builtIn;
CT2BarHost* g_host = nullptr;

} // namespace

int CT2BarHost::GetInstrumentType()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->GetInstrumentType() : 64;
}

T2* CT2BarHost::GetDriver()
{
    return programDriver();
}

int CT2BarHost::IsLandscape()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->IsLandscape() : 1;
}

int CT2BarHost::IsStationOriented()
{
    T2* driver = GetDriver();
    return driver ? driver->IsStationOriented() : 0;
}

int CT2BarHost::IsLaserLayoutMode()
{
    T2* driver = GetDriver();
    return driver && driver->IsLaserLayoutMode() ? 1 : 0;
}

CWnd* CT2BarHost::GetMainWindow()
{
    return AfxGetMainWnd();
}

int CT2BarHost::RunController(BarControllerCall call, int arg, const QString& text)
{
    // Without the program there is no observation controller: nothing
    // starts and a start is refused. The application's host runs the flows
    // that are built.
    (void)call;
    (void)arg;
    (void)text;
    return 0;
}

int CT2BarHost::RunControllerShot(BarControllerCall call, int arg, Shot& shot)
{
    // Without the program there is no observation controller to hand the
    // shot to: a call does nothing and reports 0 (a planar projection
    // counts as failed). The application's host makes these calls.
    (void)call;
    (void)arg;
    (void)shot;
    return 0;
}

int CT2BarHost::StoreShot(const Shot& shot, int kind, int rawMode, Pnt* stored, int* averaged)
{
    // Without the program there is no job to store into.
    (void)shot, (void)kind, (void)rawMode, (void)stored;
    if (averaged)
        *averaged = 0;
    return 0;
}

int CT2BarHost::GetShotOffsets(double* forward, double* right, double* up)
{
    CQVBaseApp* app = QVGetBaseApp();
    CSettingsXML* store = app ? app->GetSettingsXml() : nullptr;
    COffsets* offsets = store ? store->GetOffsets() : nullptr;
    if (!offsets || !offsets->HasValues(0))
        return 0;
    *forward = offsets->StoredFwdBack();
    *right = offsets->StoredRightLeft();
    *up = offsets->StoredUpDown();
    return 1;
}

void CT2BarHost::PlayMeasuredSound()
{
    if (CQVBaseApp* app = QVGetBaseApp())
        app->PlayAppSound(2);
}

int CT2BarHost::GetCheckLevel()
{
    T2* driver = GetDriver();
    const CProfileT2* profile = driver ? driver->GetTsProfile() : nullptr;
    return profile ? profile->GetCheckLevel() : 0;
}

void SetT2BarHost(CT2BarHost* host)
{
    g_host = host;
}

CT2BarHost* GetT2BarHost()
{
    return g_host ? g_host : &g_builtIn;
}
