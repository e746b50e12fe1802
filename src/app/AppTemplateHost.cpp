#include "app/AppTemplateHost.h"

#include <memory>

#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "linework/templates/TemplateHost.h"
#include "linework/templates/TemplateToolbars.h"
#include "menus/MenuApp.h"
#include "setup/TraverseCtrl.h"

namespace {

class CAppTemplateHost : public TemplateHost
{
public:
    explicit CAppTemplateHost(CQuorvexApp* app) : m_app(app) {}

    CSurveyUtility* Units() override { return m_app->GetUtility(); }
    NDCModel* Model() override { return m_app->GetNdcModel(); }
    NDCView* View() override { return m_app->GetHoopsView(); }
    CSvPnts* Points() override { return m_app->GetPoints(); }
    CFigures* Figures() override { return m_app->GetFigures(); }
    QString ProjectFolder() override { return m_app->GetProjectFolder(); }
    QString NextPointId() override
    {
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        return ctrl ? ctrl->GetNextPointIdText() : QString();
    }
    void MoveNextPointIdOn(const QString& used) override
    {
        if (TraverseCtrl* ctrl = m_app->GetTraverseCtrl())
            ctrl->SetNextPointIdText(used, 0, 1);
    }
    FeatureControl* CurrentFeature() override { return m_app->GetCurrentFeature(); }
    void LeaveSaveMode() override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowTemplateSaveToolbar(0);
    }
    void LeaveOpenMode() override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowTemplateOpenToolbar(0);
    }
    void ClearMenuPages() override
    {
        if (CMenuApp* menu = m_app->GetMenuApp())
            menu->ClearPages();
    }

private:
    CQuorvexApp* m_app;
};

std::unique_ptr<CAppTemplateHost> g_host;

} // namespace

void InstallTemplateHost(CQuorvexApp* app)
{
    g_host = std::make_unique<CAppTemplateHost>(app);
    setTemplateHost(g_host.get());
    InstallTemplateToolbars();
}

void RemoveTemplateHost()
{
    RemoveTemplateToolbars();
    setTemplateHost(nullptr);
    g_host.reset();
}
