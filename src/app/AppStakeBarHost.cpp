/*
 * Lets the stake bar reach the program through one adapter object. Most answers are plain forwards
 * to the application, project data goes through the open document, and the instrument bar and main
 * window come from global lookups. InstallStakeBarApp creates the adapter in g_host and registers
 * it, and RemoveStakeBarApp undoes the two steps in reverse order.
 */
#include "app/AppStakeBarHost.h"

#include <memory>

#include "app/AppT2BarHost.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "stakeout/bar/StakeBarHost.h"

namespace {

class CAppStakeBarApp : public CStakeBarApp
{
public:
    // Keeps a borrowed pointer, which must stay valid until RemoveStakeBarApp has run.
    explicit CAppStakeBarApp(CQuorvexApp* app) : m_app(app) {}

    StkManager* GetStakeManager() override { return m_app->GetStakeManager(); }
    T2* GetT2() override { return m_app->GetT2(); }
    G2* GetG2() override { return m_app->GetG2(); }
    int GetInstrumentType() override { return m_app->GetInstrumentType(); }
    CT2DialogBar* GetInstrumentBar() override { return QVGetInstrumentBar(); }
    TraverseCtrl* GetTraverseCtrl() override { return m_app->GetTraverseCtrl(); }
    DuzStat* GetDuzStat() override { return m_app->GetDuzStat(); }
    CSurveyUtility* GetUtility() override { return m_app->GetUtility(); }
    CTDSRaw* GetRawFile() override { return m_app->GetRawFile(); }
    CSvPnts* GetPoints() override { return m_app->GetPoints(); }
    CMenuApp* GetMenuApp() override { return m_app->GetMenuApp(); }
    NDCModel* GetNdcModel() override { return m_app->GetNdcModel(); }
    NDCView* GetHoopsView() override { return m_app->GetHoopsView(); }
    void* GetActiveSurface() override { return m_app->GetActiveSurface(); }
    double GetMapRotation() override { return m_app->MapRotation; }
    QString GetCurrentCode() override { return m_app->GetCurrentCode(); }
    int IsUnattended() override { return m_app->IsUnattended(); }
    void PlayAppSound(int type) override { m_app->PlayAppSound(type); }

    // A project counts as open when the application has a document. The two methods below return
    // null in the opposite case.
    bool HasProject() override { return m_app->GetProjDoc() != nullptr; }
    Object* GetWorkAreaObject() override
    {
        CQuorvexDoc* doc = m_app->GetProjDoc();
        return doc ? doc->GetWorkAreaObject() : nullptr;
    }
    StakingListQV* GetStakingList() override
    {
        CQuorvexDoc* doc = m_app->GetProjDoc();
        // The document is fetched again on each call, so a project opened or closed in between is
        // noticed.
        return doc ? doc->GetStakingList() : nullptr;
    }

    CWnd* MainWindow() override { return QVGetMainFrame(); }
    void ShowSettingsDlg(int mode) override { m_app->ShowSettingsDlg(mode); }
    void ShowStakeList(void* caller, const Pnt* point) override { m_app->ShowStakeList(caller, point); }
    void ShowStakeHeightDlg(int mode) override { m_app->ShowStakeHeightDlg(mode); }

private:
    CQuorvexApp* m_app;
};

std::unique_ptr<CAppStakeBarApp> g_host;

} // namespace

void InstallStakeBarApp(CQuorvexApp* app)
{
    // Replacing an existing adapter destroys it here, so the registration must follow at once.
    g_host = std::make_unique<CAppStakeBarApp>(app);
    setStakeBarApp(g_host.get());
}

void RemoveStakeBarApp()
{
    // Unregister first, so that the bar's pointer never refers to a destroyed adapter.
    setStakeBarApp(nullptr);
    g_host.reset();
}
