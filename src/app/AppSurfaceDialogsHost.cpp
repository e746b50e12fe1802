/*
 * Connects the surface dialogs with the application's surface settings, the open project and the
 * main window. Settings are read from and written to the application itself, so the dialogs share
 * one set of values and this adapter keeps no copy. Layers, background, design and the project ini
 * file come through the current document and are null or skipped when no project is open.
 * InstallSurfaceDialogsHost creates and registers the adapter, and RemoveSurfaceDialogsHost
 * unregisters it before it is destroyed.
 */
#include "app/AppSurfaceDialogsHost.h"

#include <memory>

#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "design/surface/dialogs/SurfaceDialogsHost.h"

namespace {

class CAppSurfaceDialogsHost : public CSurfaceDialogsHost
{
public:
    // Holds a borrowed pointer, so the application must outlive the adapter.
    explicit CAppSurfaceDialogsHost(CQuorvexApp* app) : m_app(app) {}

    bool HasProgram() override { return true; }
    CSurveyUtility* Units() override { return m_app->GetUtility(); }
    QString ProjectFolder() override { return m_app->GetProjectFolder(); }
    QString DataPath() override { return m_app->GetDataPath(); }
    void SaveProjectIni() override
    {
        // Without an open project there is nothing to write, and the call ends silently.
        if (CQuorvexDoc* doc = Doc())
            doc->SaveProjectIni();
    }
    void SaveSettings() override { m_app->SaveSettings(); }
    void AppendCogoHistory(const QString& report) override { m_app->AppendCogoHistory(report); }

    // Null means that no project is open or that it has no design, so callers have to test the
    // result.
    LXDocQV* JobDesign() override { return Doc() ? Doc()->GetDesignDoc() : nullptr; }
    CProjectLayers* Layers() override { return Doc() ? Doc()->GetLayers() : nullptr; }
    CBackgroundManager* Background() override { return Doc() ? Doc()->GetBackgroundManager() : nullptr; }
    StkManager* StakeManager() override { return m_app->GetStakeManager(); }
    NDCModel* Model() override { return m_app->GetNdcModel(); }
    void* ActiveSurface() override { return m_app->GetActiveSurface(); }
    void SetActiveSurface(void* surface) override { m_app->SetActiveSurface(surface); }

    CSurfaceMgrDlg* SurfaceManager() override { return m_app->GetSurfaceMgrDlg(); }
    // Reads the stored pointer and bypasses the getter used above. The result can be null, and a
    // caller who just wants to update an open dialog should use this one.
    CSurfaceMgrDlg* SurfaceManagerIfMade() override { return m_app->m_pSurfaceMgrDlg; }
    CSurfaceVolumeDlg* VolumeDialog() override { return m_app->GetSurfaceVolumeDlg(); }

    double ContourInterval() override { return m_app->GetContourInterval(); }
    void SetContourInterval(double v) override { m_app->SetContourInterval(v); }
    double MinZ() override { return m_app->GetSurfaceMinZ(); }
    void SetMinZ(double v) override { m_app->SetSurfaceMinZ(v); }
    double GridSize() override { return m_app->GetSurfaceGridSize(); }
    void SetGridSize(double v) override { m_app->SetSurfaceGridSize(v); }
    double MaxSide() override { return m_app->GetSurfaceMaxSide(); }
    void SetMaxSide(double v) override { m_app->SetSurfaceMaxSide(v); }
    void SetTinOrGrid(int grid) override { m_app->SetSurfaceTinOrGrid(grid); }
    int PreserveTin() override { return m_app->SurfacePreserveTIN; }
    // This option and the face colours are plain fields and are set directly, unlike the values
    // above, which go through setters.
    void SetPreserveTin(int on) override { m_app->SurfacePreserveTIN = on; }
    int ColourFaces() override { return m_app->SurfaceColours; }
    void SetColourFaces(int on) override { m_app->SurfaceColours = on; }

    void ShowSurfaceToolbar(int on) override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowSurfaceToolbar(on);
    }
    void SetMapOperator(int code, IPickListener* listener) override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->SetMapOperator(code, listener);
    }
    void ResetMapOperator() override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ResetMapOperator();
    }
    void PostShowMainMenu() override
    {
        // Posting lets the dialog's current handler finish before the main menu command is
        // processed.
        if (CMainFrame* frame = m_app->GetMainFrame())
            ::PostMessage(frame->GetSafeHwnd(), WM_COMMAND, ID_SHOW_MAIN_MENU, 0);
    }

private:
    // Fetches the document on each use, so the adapter does not hold on to a closed project.
    CQuorvexDoc* Doc() const { return m_app->GetProjDoc(); }

    CQuorvexApp* m_app;
};

std::unique_ptr<CAppSurfaceDialogsHost> g_host;

} // namespace

void InstallSurfaceDialogsHost(CQuorvexApp* app)
{
    // An adapter from an earlier call is destroyed by this assignment, so its registration has to
    // be replaced next.
    g_host = std::make_unique<CAppSurfaceDialogsHost>(app);
    setSurfaceDialogsHost(g_host.get());
}

void RemoveSurfaceDialogsHost()
{
    // Withdrawn first, so that the dialogs cannot reach the adapter while it is being destroyed.
    setSurfaceDialogsHost(nullptr);
    g_host.reset();
}
