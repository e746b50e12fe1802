#include "app/AppCogoHost.h"

#include <memory>

#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "cogo/AreaToolbar.h"
#include "cogo/CogoHost.h"
#include "cogo/InverseToolbar.h"
#include "job/TDSRaw.h"
#include "job/points/CSvPnts.h"
#include "linework/figures/CFigures.h"
#include "menus/MenuApp.h"
#include "setup/TraverseCtrl.h"
#include "setup/bars/TopoToolbar1.h"
#include "view/NDCView.h"

namespace {

class CAppCogoHost : public CCogoHost
{
public:
    explicit CAppCogoHost(CQuorvexApp* app) : m_app(app) {}

    CSurveyUtility* Units() override { return m_app->GetUtility(); }
    NDCModel* Model() override { return m_app->GetNdcModel(); }
    NDCView* View() override { return m_app->GetHoopsView(); }
    void AppendCogoHistory(const QString& report) override { m_app->AppendCogoHistory(report); }
    void ShowCogoHistory(const QString& title) override { m_app->ShowCogoHistory(title); }
    CAreaCalcDlg* AreaDialog() override { return m_app->GetAreaCalcDlg(); }
    void ShowAreaToolbar(int on) override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowAreaToolbar(on);
    }
    void LeaveInverse() override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->EnterPickIntoEdit(0, nullptr, nullptr, 0);
    }
    void PostShowMainMenu() override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            ::PostMessage(frame->GetSafeHwnd(), WM_COMMAND, ID_SHOW_MAIN_MENU, 0);
    }

    // Point find and rotate/translate/scale.
    CSvPnts* Points() override { return m_app->GetProjDoc() ? m_app->GetPoints() : nullptr; }
    CTDSRaw* RawFile() override { return m_app->GetRawFile(); }
    bool IsSetupPoint(const QString& name) override { return IsStationSetupPointName(m_app, name); }
    void ClearStationSetup() override
    {
        if (TraverseCtrl* traverse = m_app->GetTraverseCtrl()) {
            traverse->GetCurrentOrientation().Clear();
            traverse->DrawSetup();
        }
        if (NDCView* view = m_app->GetHoopsView())
            view->ClearStakeArrow();
    }
    void EndLineCoding() override
    {
        if (auto* bar = dynamic_cast<CTopoToolbar1*>(m_app->GetTopoToolbar()))
            bar->SetActiveFigure(nullptr);
        m_app->SetLineMode(0);
        RedrawFigures();
    }
    void RedrawFigures() override
    {
        if (CFigures* figures = m_app->GetFigures())
            figures->RedrawAllFigures();
    }
    void ClearMenuPages() override
    {
        if (CMenuApp* menu = m_app->GetMenuApp())
            menu->ClearPages();
    }
    void ReturnToPointList() override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            ::SendMessage(frame->GetSafeHwnd(), WM_COMMAND, ID_POINTS_DATABASE, 0);
    }
    void CheckLowMemory() override { m_app->CheckLowMemory(1024.0, 1); }

private:
    CQuorvexApp* m_app;
};

std::unique_ptr<CAppCogoHost> g_host;

} // namespace

bool IsStationSetupPointName(CQuorvexApp* app, const QString& name)
{
    TraverseCtrl* traverse = app ? app->GetTraverseCtrl() : nullptr;
    if (!traverse)
        return false;
    // The set-up counts whatever instrument is connected now.
    COrientate& o = traverse->GetCurrentOrientation();
    const Pnt* station = o.GetStationPnt();
    const Pnt* backsight = o.GetBacksightPnt();
    return (station && station->GetIdTxt() == name) || (backsight && backsight->GetIdTxt() == name);
}

void InstallCogoHost(CQuorvexApp* app)
{
    g_host = std::make_unique<CAppCogoHost>(app);
    setCogoHost(g_host.get());
    InstallInverseToolbar();
    InstallAreaToolbar();
}

void RemoveCogoHost()
{
    RemoveInverseToolbar();
    RemoveAreaToolbar();
    setCogoHost(nullptr);
    g_host.reset();
}
