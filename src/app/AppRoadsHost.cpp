#include "app/AppRoadsHost.h"

#include <memory>

#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "roads/RoadsHost.h"
#include "stakeout/StkManager.h"

namespace {

class CAppRoadsHost : public CRoadsHost
{
public:
    explicit CAppRoadsHost(CQuorvexApp* app) : m_app(app) {}

    int DynamicHorizontal() override
    {
        StkManager* stake = m_app->GetStakeManager();
        return stake ? stake->DynamicHorizontal : 1;
    }
    int EnterSelectPoint(int on, const QString& prompt, PointPicked done) override
    {
        CMainFrame* frame = m_app->GetMainFrame();
        if (!frame)
            return 0;
        frame->EnterSelectPoint(on, prompt, QString(), std::move(done));
        return 1;
    }
    int SelectLineForChain() override
    {
        CMainFrame* frame = m_app->GetMainFrame();
        if (!frame)
            return 0;
        frame->ShowSelectLineToolbar(1, CMainFrame::LineCaller::AlignEditor, 0);
        return 1;
    }
    int ShowMapViewBar(CWnd* returnTo) override
    {
        CMainFrame* frame = m_app->GetMainFrame();
        return frame && frame->ShowMapViewBar(1, returnTo) ? 1 : 0;
    }

private:
    CQuorvexApp* m_app;
};

std::unique_ptr<CAppRoadsHost> g_host;

} // namespace

void InstallRoadsHost(CQuorvexApp* app)
{
    g_host = std::make_unique<CAppRoadsHost>(app);
    setRoadsHost(g_host.get());
}

void RemoveRoadsHost()
{
    setRoadsHost(nullptr);
    g_host.reset();
}
