/*
 * Forwards requests from the set-up bars to the application object or to the main window.
 * Application objects come from the stored app pointer, while window requests look the frame up
 * again with QVGetMainFrame on each call. Without a frame a command does nothing and a query
 * returns a neutral value. One host object exists at a time, owned by g_host: InstallSetupBarsHost
 * makes and registers it, and RemoveSetupBarsHost withdraws the registered pointer before
 * destroying it.
 */
#include "app/AppSetupBarsHost.h"

#include <memory>

#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "design/surface/dialogs/SurfaceMgrDlg.h"
#include "view/background/BackGndMgrDlg.h"
#include "setup/bars/SetupBarsHost.h"

namespace {

class CAppSetupBarsHost : public CSetupBarsHost
{
public:
    // The application pointer is stored unchecked and used by later calls, so it must be valid and
    // must outlive the host.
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
        // -1 means that there is no main window, which keeps this case apart from a frame that
        // reports mode 0.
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

    // Turns a number into a yes or no: 0 gives false, and a state of 1 or 2 both give true.
    bool ObservationBarShown() override { return m_app->ObservationState != 0; }
    void ShowSettings(int page) override { m_app->ShowSettingsDlg(page); }
    void ShowSurfaceManager() override
    {
        if (CSurfaceMgrDlg* dlg = m_app->GetSurfaceMgrDlg()) {
            // The dialog is shown first and its tree refreshed afterwards, so a dialog that was
            // already open also gets its tree renewed.
            dlg->ShowModeless(1);
            dlg->RefreshSurfaceTree();
        }
    }
    void ShowBackgroundManager() override { m_app->GetBackgroundMgrDlg()->Open(1, 0, 0); }
    bool StepViewByKey(UINT key) override
    {
        CMainFrame* frame = QVGetMainFrame();
        return frame && frame->StepViewByKey(key);
    }
    QWidget* FrameWidget() override
    {
        CMainFrame* frame = QVGetMainFrame();
        return frame ? frame->GetWidget() : nullptr;
    }
    bool HasModeHelp(int kind) override
    {
        CMainFrame* frame = QVGetMainFrame();
        // Just the result 1 counts as having help. The page itself is not wanted here, so null
        // goes in its place.
        return frame && frame->GetModeHelpPage(kind, nullptr) == 1;
    }
    void ShowModeHelp(int kind) override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ShowModeHelp(kind);
    }

    bool HasProgram() override { return true; }
    CFigures* Figures() override { return m_app->GetFigures(); }
    CEdFcfDoc* FeatureDoc() override { return m_app->GetFeatureDoc(); }
    CMenuApp* MenuApp() override { return m_app->GetMenuApp(); }
    void GoMenuHome() override { m_app->GoMenuHome(); }
    int TranslateAutomapCode(QString& code) override { return m_app->TranslateAutomapCode(code); }
    // Reading takes the field directly, but a change goes through the application's SetLineMode.
    // Keep that split, so that a change still runs whatever the setter does besides storing.
    int LineMode() override { return m_app->LineMode; }
    void SetLineMode(int mode) override { m_app->SetLineMode(mode); }

    void RestoreFullScreen() override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->RestoreFullScreen();
    }
    void ShowMiniToolbar(int on) override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ShowMiniToolbar(on);
    }
    int MiniViewControl() override
    {
        CMainFrame* frame = QVGetMainFrame();
        // 0 stands both for a control that is off and for a missing main window.
        return frame ? frame->GetMiniViewControl() : 0;
    }
    void SetMiniViewControl(int on) override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->SetMiniViewControl(on);
    }
    int MiniInstrumentBar() override
    {
        CMainFrame* frame = QVGetMainFrame();
        return frame ? frame->GetMiniInstrumentBar() : 0;
    }
    void SetMiniInstrumentBar(int on) override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->SetMiniInstrumentBar(on);
    }
    void StartInverse() override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->EnterPickIntoEdit(1, 0, nullptr, 0);
    }
    void StartOffset() override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ShowOffsetToolbar(1, nullptr, nullptr, 1, nullptr, 1);
    }
    void StartPattern() override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ShowPatternToolbar(1, QString());
    }
    void ShowDrawToolbar(const Pnt* first) override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ShowDrawToolbar(1, first, nullptr);
    }

private:
    // Borrowed from the installer; the host does not delete it.
    CQuorvexApp* m_app;
};

// Owns the host. The registered pointer is a plain one and does not keep the object alive.
std::unique_ptr<CAppSetupBarsHost> g_host;

} // namespace

void InstallSetupBarsHost(CQuorvexApp* app)
{
    // On a second call the assignment destroys the earlier host, so the new one has to be
    // registered straight afterwards.
    g_host = std::make_unique<CAppSetupBarsHost>(app);
    setSetupBarsHost(g_host.get());
}

void RemoveSetupBarsHost()
{
    // The pointer is withdrawn before the object goes. In the other order the bars would for a
    // moment hold the address of a destroyed host.
    setSetupBarsHost(nullptr);
    g_host.reset();
}
