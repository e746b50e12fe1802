#include "app/AppRoadsHost.h"

#include <memory>

#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "roads/RoadsHost.h"
#include "stakeout/StkManager.h"
#include "stakeout/bar/StakeBar.h"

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

    void ShowStakePointBar(AlignmentQV* alignment, const Pnt& point, double station, double offset,
                           CAlignStakeRefLogic* refLineLogic) override
    {
        CMainFrame* frame = QVGetMainFrame();
        if (!frame)
            return;
        // From-stake-line flag 0, the station and the signed offset.
        StakePointArgs args;
        args.values[0] = 0;
        args.values[1] = station;
        args.values[2] = offset;
        args.refLineLogic = refLineLogic;
        frame->ShowStakePointBar(1, alignment, &point, args);
    }
    void SetStakeHingePoint(const Pnt& hinge) override
    {
        CMainFrame* frame = QVGetMainFrame();
        if (auto* bar = frame ? dynamic_cast<CStakeBar*>(frame->GetBar(FrameBar::Staking)) : nullptr)
            bar->SetHingePoint(hinge);
    }
    void LeaveMapViewBar() override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ShowMapViewBar(0, nullptr);
    }
    void SetActiveSurface(SurfaceQV* surface) override { m_app->SetActiveSurface(surface); }
    void SaveSettings() override { m_app->SaveSettings(); }

private:
    CQuorvexApp* m_app;
};

std::unique_ptr<CAppRoadsHost> g_host;

} // namespace

void InstallRoadsHost(CQuorvexApp* app)
{
    g_host = std::make_unique<CAppRoadsHost>(app);
    setRoadsHost(g_host.get());
    InstallRoadDialogs();
}

void RemoveRoadsHost()
{
    StkManager::SetAlignStakeMaker(nullptr);
    StkManager::SetStakeRefMaker(nullptr);
    setRoadsHost(nullptr);
    g_host.reset();
}
