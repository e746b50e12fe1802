// What the instrument tool bar asks of the program, and the bar's slot in
// the main window.
#include "app/AppT2BarHost.h"

#include <memory>

#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "app/ResectionToolbar.h"
#include "setup/TraverseCtrl.h"
#include "gnss/core/G2.h"
#include "job/points/CSvPnts.h"
#include "menus/MenuApp.h"
#include "tools/IniConfig.h"
#include "totalstation/config/T2BarHost.h"
#include "totalstation/config/T2DialogBar.h"
#include "view/NDCView.h"

namespace {

CResectionToolbar* resectionBar()
{
    CMainFrame* frame = QVGetMainFrame();
    return frame ? dynamic_cast<CResectionToolbar*>(frame->GetBar(FrameBar::Resection)) : nullptr;
}

class CAppT2BarHost : public CT2BarHost
{
public:
    explicit CAppT2BarHost(CQuorvexApp* app) : m_app(app) {}

    int IsReceiverOnline() override
    {
        G2* g2 = m_app->GetG2();
        return g2 ? g2->IsReceiverOnline() : 0;
    }
    // pending: the GNSS manager's reference-position flag (set once a
    // reference position is known) is not built; a reference receiver's
    // mode button stays disabled.
    int IsReferencePositionSet() override { return 0; }

    int GetDefaultMeasureMode() override
    {
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        const int mode = ctrl ? ctrl->DefaultMeasureMode : 2;
        return mode == 1 || mode == 2 ? mode : 2;
    }

    CWnd* GetMainWindow() override { return m_app->GetMainFrame(); }
    int IsGroupCodeBarActive() override
    {
        CMainFrame* frame = m_app->GetMainFrame();
        return frame && frame->GetActiveBar() && frame->GetActiveBar() == frame->GetBar(FrameBar::GroupCode);
    }
    void ShowGroupCodeToolbar(int on) override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowGroupCodeToolbar(on);
    }
    void ShowResectionToolbar(int on) override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowResectionToolbar(on);
    }
    int ResectionCanMeasure() override
    {
        CResectionToolbar* bar = resectionBar();
        return bar && bar->HasPoint() ? 1 : 0;
    }
    void ShowInvertTool() override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowInvertTool(1);
    }
    void ShowBaselineToolbar() override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowBaselineToolbar(1);
    }
    void EndReferenceLine() override
    {
        if (NDCView* view = m_app->GetHoopsView())
            view->SetPromptText(QString(), 0);
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowTopoToolbars(1, nullptr);
    }
    // pending: the staking bar (CStakeBar::OnStoreStakedPoint, EndStaking)
    // and the stake manager's point-stake mode are not built.

    void RunMenuPage(int page) override
    {
        CMenuApp* menu = m_app->GetMenuApp();
        if (!menu)
            return;
        NDCRedrawGuard guard;
        menu->PushPage(page);
        menu->Show();
    }
    // pending: the driver's instrument functions menu (T2::ShowInstrumentMenu)
    // is not built; the instrument button opens nothing.

    int GetJobPointCount() override
    {
        CSvPnts* points = m_app->GetPoints();
        return points ? points->GetPointCount() : 0;
    }
    int RunController(BarControllerCall call, int arg, const QString& text) override
    {
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        if (!ctrl)
            return 0;
        switch (call) {
        case BarControllerCall::RunStationSetup: ctrl->RunStationSetup(arg); return 1;
        case BarControllerCall::TurnToBacksight: ctrl->TurnToBacksight(); return 1;
        case BarControllerCall::DrawSetup: ctrl->DrawSetup(); return 1;
        default:
            // pending: the measurement-mode dialogs, multi-set rounds, room
            // set-up, benchmark, check shot and move-instrument flows of the
            // controller are not built; nothing starts and a start is refused.
            return CT2BarHost::RunController(call, arg, text);
        }
    }

    int ControllerShot(int barMode, const Shot& shot) override
    {
        // pending: the instrument bar's measuring (its mode-4 shots) is not
        // built to hand resection shots here yet; the bar's side is.
        if (barMode == 4) {
            CResectionToolbar* bar = resectionBar();
            if (!bar || !bar->HasPoint())
                return 0;
            bar->AddShot(shot);
            return 1;
        }
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        const int step = barMode == 18   ? TraverseCtrl::StepBacksightShot
                         : barMode == 20 ? TraverseCtrl::StepMultiBacksightShot
                         : barMode == 19 ? TraverseCtrl::StepLaserShot
                                         : -1;
        if (!ctrl || step < 0)
            return 0;
        // The backsight is measured without the lock; the applied set-up
        // searches again.
        ctrl->SuspendLock();
        ctrl->RunStationSetup(step, nullptr, &shot);
        return 1;
    }

    // pending: setting up a station on a new point
    // (CQuorvexApp::SetupStationWithNewPoint), the reference-line dialog, the
    // point scanning dialog and the GNSS auto-recording page are not built.

    void SetContinuousRecording(int on) override
    {
        if (G2* g2 = m_app->GetG2())
            g2->m_ContinuousRecording = on;
    }

private:
    CQuorvexApp* m_app;
};

std::unique_ptr<CAppT2BarHost> g_host;

} // namespace

void InstallT2BarHost(CQuorvexApp* app)
{
    g_host = std::make_unique<CAppT2BarHost>(app);
    SetT2BarHost(g_host.get());
    RegisterToolbarMaker(FrameBar::Instrument, [](FrameBar, DockEdge edge) -> CXGToolbar* {
        return new CT2DialogBar(edge);
    });
}

void RemoveT2BarHost()
{
    RegisterToolbarMaker(FrameBar::Instrument, nullptr);
    SetT2BarHost(nullptr);
    g_host.reset();
}

CT2DialogBar* QVGetInstrumentBar()
{
    CMainFrame* frame = QVGetMainFrame();
    return frame ? dynamic_cast<CT2DialogBar*>(frame->GetBar(FrameBar::Instrument)) : nullptr;
}
