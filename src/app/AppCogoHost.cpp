#include "app/AppCogoHost.h"

#include <memory>

#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "cogo/AreaToolbar.h"
#include "cogo/CogoHost.h"
#include "cogo/InverseToolbar.h"
#include "cogo/ParcelTool.h"
#include "design/LXDocQV.h"
#include "design/ParcelsQV.h"
#include "menus/MenuApp.h"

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

    // Parcels list and parcel bar.
    ParcelsCollectionQV* ParcelCollections() override
    {
        LXDocQV* design = m_app->GetLXDoc();
        return design ? design->GetParcelsCollection() : nullptr;
    }
    void ShowParcelTool(int on, ParcelQV* parcel) override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowParcelTool(on, static_cast<Object*>(parcel));
    }
    void PostParcelsCommand() override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            ::PostMessage(frame->GetSafeHwnd(), WM_COMMAND, ID_PARCELS, 0);
    }
    void ShowAppMenu() override
    {
        if (CMenuApp* menu = m_app->GetMenuApp())
            menu->Show();
    }

private:
    CQuorvexApp* m_app;
};

std::unique_ptr<CAppCogoHost> g_host;

} // namespace

void InstallCogoHost(CQuorvexApp* app)
{
    g_host = std::make_unique<CAppCogoHost>(app);
    setCogoHost(g_host.get());
    InstallInverseToolbar();
    InstallAreaToolbar();
    InstallParcelTool();
}

void RemoveCogoHost()
{
    RemoveInverseToolbar();
    RemoveAreaToolbar();
    RemoveParcelTool();
    setCogoHost(nullptr);
    g_host.reset();
}
