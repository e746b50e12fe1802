#include "app/AppSetupBarsHost.h"

#include <memory>

#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "setup/bars/SetupBarsHost.h"

namespace {

class CAppSetupBarsHost : public CSetupBarsHost
{
public:
    explicit CAppSetupBarsHost(CQuorvexApp* app) : m_app(app) {}

    CSurveyUtility* Units() override { return m_app->GetUtility(); }
    CSvPnts* Points() override { return m_app->GetPoints(); }
    CTDSRaw* RawFile() override { return m_app->GetRawFile(); }
    TraverseCtrl* Traverse() override { return m_app->GetTraverseCtrl(); }
    NDCModel* Model() override { return m_app->GetNdcModel(); }
    NDCView* View() override { return m_app->GetHoopsView(); }
    void AppendCogoHistory(const QString& report) override { m_app->AppendCogoHistory(report); }

    int FrameMode() override
    {
        CMainFrame* frame = QVGetMainFrame();
        return frame ? frame->GetMode() : -1;
    }
    CXGToolbar* ActiveBar() override
    {
        CMainFrame* frame = QVGetMainFrame();
        return frame ? frame->GetActiveBar() : nullptr;
    }
    IFrameMapView* MapView() override
    {
        CMainFrame* frame = QVGetMainFrame();
        return frame ? frame->MapView() : nullptr;
    }
    void SetMapOperator(int code, IPickListener* listener) override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->SetMapOperator(code, listener);
    }
    void SetViewControlState(int on) override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->SetViewControlState(on);
    }
    void ShowTravIntersect(int on) override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ShowTravIntersect(on);
    }
    void ShowResectionToolbar(int on) override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ShowResectionToolbar(on);
    }

private:
    CQuorvexApp* m_app;
};

std::unique_ptr<CAppSetupBarsHost> g_host;

} // namespace

void InstallSetupBarsHost(CQuorvexApp* app)
{
    g_host = std::make_unique<CAppSetupBarsHost>(app);
    setSetupBarsHost(g_host.get());
}

void RemoveSetupBarsHost()
{
    setSetupBarsHost(nullptr);
    g_host.reset();
}
