/*
 * Lets the offset bars reach the job's objects, the map and the main window through one host
 * object. Job data comes from the application pointer given at installation, while the main frame
 * is looked up globally at each call and may be missing, in which case commands are dropped.
 * Installing creates the host and publishes its pointer; removal must withdraw the pointer before
 * destroying the host.
 */
#include "app/AppOffsetBarsHost.h"

#include <memory>

#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "measure/bars/OffsetBarsHost.h"

namespace {

class CAppOffsetBarsHost : public COffsetBarsHost
{
public:
    explicit CAppOffsetBarsHost(CQuorvexApp* app) : m_app(app) {}

    bool HasProgram() override { return true; }
    int IsLandscape() override { return m_app->Landscape; }
    CSurveyUtility* Units() override { return m_app->GetUtility(); }
    CSvPnts* Points() override { return m_app->GetPoints(); }
    CFigures* Figures() override { return m_app->GetFigures(); }
    CTDSRaw* RawFile() override { return m_app->GetRawFile(); }
    TraverseCtrl* Traverse() override { return m_app->GetTraverseCtrl(); }
    FeatureControl* CurrentFeature() override { return m_app->GetCurrentFeature(); }
    LXDocQV* JobDesign() override { return m_app->GetLXDoc(); }
    void SetWorkAreaObject(Object* object) override
    {
        if (CQuorvexDoc* doc = m_app->GetProjDoc())
            doc->SetWorkAreaObject(object);
    }
    NDCModel* Model() override { return m_app->GetNdcModel(); }
    NDCView* View() override { return m_app->GetHoopsView(); }

    int FrameMode() override
    {
        CMainFrame* frame = QVGetMainFrame();
        // -1 tells "no frame" apart from the mode numbers a frame reports.
        return frame ? frame->GetMode() : -1;
    }
    void EnterSelectPoint(int on, const QString& prompt, const QString& proposal, PointChosen done) override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->EnterSelectPoint(on, prompt, proposal, std::move(done));
    }
    void SetMapOperator(int code, IPickListener* listener) override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->SetMapOperator(code, listener);
    }
    void LeaveOffsetIntersection() override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ShowOffsetIntersectBar(0);
    }
    void PostShowMainMenu() override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->PostMessage(WM_COMMAND, ID_SHOW_MAIN_MENU, 0);
    }
    void LeaveOffsetTool(int postMenu) override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ShowOffsetToolbar(0, nullptr, nullptr, 0, nullptr, postMenu);
    }
    void SelectLineForOffsetTool() override
    {
        if (CMainFrame* frame = QVGetMainFrame()) {
            // The offset bar is closed before line selection opens, with 0 as the last argument so
            // that no main menu comes up in between. LineCaller::OffsetBar records who asked for
            // the line.
            frame->ShowOffsetToolbar(0, nullptr, nullptr, 0, nullptr, 0);
            frame->ShowSelectLineToolbar(1, CMainFrame::LineCaller::OffsetBar, 0);
        }
    }

private:
    CQuorvexApp* m_app;
};

std::unique_ptr<CAppOffsetBarsHost> g_host;

} // namespace

void InstallOffsetBarsHost(CQuorvexApp* app)
{
    g_host = std::make_unique<CAppOffsetBarsHost>(app);
    setOffsetBarsHost(g_host.get());
}

void RemoveOffsetBarsHost()
{
    // Order matters: the bars lose the pointer while the host still exists.
    setOffsetBarsHost(nullptr);
    g_host.reset();
}
