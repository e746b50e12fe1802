#include "totalstation/config/T2BarHost.h"

#include "platform/mfc/App.h"
#include "tools/base/QVBaseApp.h"
#include "totalstation/T2.h"
#include "totalstation/config/ProgramDriver.h"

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

void SetT2BarHost(CT2BarHost* host)
{
    g_host = host;
}

CT2BarHost* GetT2BarHost()
{
    return g_host ? g_host : &g_builtIn;
}
