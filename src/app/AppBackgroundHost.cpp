/*
 * Answers the background layers' questions by asking the program or its open project at the moment
 * of each call, so nothing goes stale when a project is opened or closed. Without a project, the
 * parts taken from the document come back null or empty and changes to them are dropped. The file
 * owns the host and publishes only a plain pointer to it, so the program object must outlive the
 * installation.
 */
#include "app/AppBackgroundHost.h"

#include <memory>

#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "view/background/BackgroundHost.h"

namespace {

class CAppBackgroundHost : public CBackgroundHost
{
public:
    explicit CAppBackgroundHost(CQuorvexApp* app) : m_app(app) {}

    bool HasProject() override { return Doc() != nullptr; }
    QString ProjectFolder() override { return m_app->GetProjectFolder(); }
    QString ProjectName() override { return Doc() ? Doc()->GetProjectName() : QString(); }
    QString DataPath() override { return m_app->GetDataPath(); }
    int CheckLowMemory(double limit, int warn) override { return m_app->CheckLowMemory(limit, warn); }
    void SaveProjectIni() override
    {
        if (CQuorvexDoc* doc = Doc())
            doc->SaveProjectIni();
    }
    void PostShowMainMenu() override
    {
        // Posted rather than sent, so the caller's own handler can finish before the menu command
        // is processed.
        if (CMainFrame* frame = m_app->GetMainFrame())
            ::PostMessage(frame->GetSafeHwnd(), WM_COMMAND, ID_SHOW_MAIN_MENU, 0);
    }

    CBackgroundManager* Manager() override { return Doc() ? Doc()->GetBackgroundManager() : nullptr; }
    LXDocQV* JobDesign() override { return m_app->GetLXDoc(); }
    DXFCollectionQV* DxfCollection() override { return Doc() ? Doc()->GetDxfCollection() : nullptr; }
    AutomapCollectionQV* Automap() override { return Doc() ? Doc()->GetAutomapCollection() : nullptr; }
    CgPointsQV* JobPointGroup() override { return Doc() ? Doc()->GetCgPoints() : nullptr; }
    CSvPnts* Points() override { return Doc() ? Doc()->GetPoints() : nullptr; }
    Object* WorkAreaObject() override { return Doc() ? Doc()->GetWorkAreaObject() : nullptr; }
    void SetWorkAreaObject(Object* object) override
    {
        if (CQuorvexDoc* doc = Doc())
            doc->SetWorkAreaObject(object);
    }
    void* ActiveSurface() override { return m_app->GetActiveSurface(); }
    void SetActiveSurface(void* surface) override { m_app->SetActiveSurface(surface); }

    NDCModel* Model() override { return m_app->GetNdcModel(); }
    NDCView* View() override { return m_app->GetHoopsView(); }
    TraverseCtrl* Traverse() override { return m_app->GetTraverseCtrl(); }
    CSurveyUtility* Units() override { return m_app->GetUtility(); }

private:
    // The one way to the document; it can be null, so each use tests it first.
    CQuorvexDoc* Doc() const { return m_app->GetProjDoc(); }

    CQuorvexApp* m_app;
};

std::unique_ptr<CAppBackgroundHost> g_host;

} // namespace

void InstallBackgroundHost(CQuorvexApp* app)
{
    g_host = std::make_unique<CAppBackgroundHost>(app);
    setBackgroundHost(g_host.get());
}

void RemoveBackgroundHost()
{
    // The pointer is withdrawn first, so the layers are not left holding the address of a freed
    // host.
    setBackgroundHost(nullptr);
    g_host.reset();
}
