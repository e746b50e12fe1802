// The menu tree's way into the application, and the application's menu
// commands.
#include <memory>

#include "app/AppMenuHost.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "menus/MenuApp.h"
#include "menus/MenuHost.h"
#include "setup/TraverseCtrl.h"
#include "totalstation/T2.h"
#include "totalstation/choice/InstProfDlg.h"
#include "ui/dialogs/Prompt.h"

namespace {

bool IsTotalStationType(int type)
{
    return type == 2 || type == 3 || type == 256;
}

class CAppMenuHost : public CMenuHost
{
public:
    explicit CAppMenuHost(CQuorvexApp* app) : m_app(app) {}

    bool HasOpenProject() override { return m_app->GetProjDoc() != nullptr; }
    QString GetProjectPath() override
    {
        CQuorvexDoc* doc = m_app->GetProjDoc();
        return doc ? doc->GetProjectFolder() + doc->GetProjectName() : QString();
    }

    void RefreshStationOrientation() override
    {
        T2* t2 = m_app->GetT2();
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        if (t2 && ctrl && t2->IsConnected())
            ctrl->GetCurrentOrientation().IsSetUp(1);
    }

    int GetTopoBarKind() override
    {
        CMainFrame* frame = m_app->GetMainFrame();
        return frame ? frame->GetTopoBarKind() : 0;
    }
    void ShowTopoToolbars(int kind) override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowTopoToolbars(1, &kind);
    }

    int IsTotalStationConnected() override
    {
        T2* t2 = m_app->GetT2();
        return t2 && t2->IsConnected() ? 1 : 0;
    }
    int IsInstrumentConnected() override
    {
        const int type = m_app->InstrumentType;
        if (IsTotalStationType(type))
            return IsTotalStationConnected();
        // pending: the GNSS manager has no receivers yet (G2::IsReceiverOnline),
        // so a GNSS type never counts as connected.
        return 0;
    }
    void DisconnectInstruments() override
    {
        if (T2* t2 = m_app->GetT2())
            t2->Disconnect();
        // pending: the GNSS receiver is disconnected here once the manager
        // has receivers.
    }
    void RunInstrumentDialog() override
    {
        CInstProfDlg dlg(m_app->GetMainFrame());
        dlg.DoModal();
    }

    int RunStartDialog() override { return m_app->RunStartDialog(0); }
    int GetSetupState() override
    {
        // pending: the observation controller's set-up state
        // (TraverseCtrl::GetSetupState) is not built; no set-up is held.
        return 0;
    }
    void PromptInitialSetup() override
    {
        // pending: the first-station offer (CQuorvexApp::PromptInitialSetup)
        // comes with the station set-up steps.
    }
    void ResumeStationSetup(int, int, int) override
    {
        // pending: resuming an interrupted set-up
        // (CQuorvexApp::ResumeStationSetup) comes with the station set-up steps.
    }

    void ShowAlignmentList() override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->SendMessage(WM_COMMAND, CMenuApp::CommandAlignmentList, 0);
        else if (CMenuApp* menu = m_app->GetMenuApp())
            menu->SetHeld(0);
    }
    int OnExitCommand() override { return m_app->OnExitCommand(); }

    void ReportPageUnavailable(int page) override
    {
        Unavailable(QStringLiteral("This menu page (%1) is not available yet.").arg(page));
    }

private:
    void Unavailable(const QString& text)
    {
        CPrompt prompt(m_app->GetProductTitle(), nullptr, 4);
        prompt.ShowMessage(text);
    }

    CQuorvexApp* m_app;
};

std::unique_ptr<CAppMenuHost> g_menuHost;

} // namespace

void InstallMenuHost(CQuorvexApp* app)
{
    g_menuHost = std::make_unique<CAppMenuHost>(app);
    SetMenuHost(g_menuHost.get());
}

void RemoveMenuHost()
{
    SetMenuHost(nullptr);
    g_menuHost.reset();
}

void CQuorvexApp::GoMenuHome()
{
    if (m_pMenuApp)
        m_pMenuApp->ShowMainMenu();
}
