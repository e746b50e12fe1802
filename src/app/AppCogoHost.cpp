/*
 * Connects the calculation tools to the program: their requests go through one host object, which
 * passes them to the main frame, the project document, the traverse controller or the menu. Each
 * of these is looked up per call, and where it is missing the request is mostly dropped or
 * answered with null, zero or an empty text. The host also owns the shared curve editor.
 * InstallCogoHost publishes the host before it installs the toolbars, and RemoveCogoHost takes
 * these parts down before the host is freed, so the two belong together.
 */
#include "app/AppCogoHost.h"

#include <memory>

#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "cogo/AreaToolbar.h"
#include "cogo/CogoHost.h"
#include "cogo/CurveEditor.h"
#include "cogo/InverseToolbar.h"
#include "job/editpoints/DlgEditPnts.h"
#include "stakeout/StkManager.h"
#include "cogo/PointToolbars.h"
#include "app/QuorvexDoc.h"
#include "job/TDSRaw.h"
#include "job/points/CSvPnts.h"
#include "setup/TraverseCtrl.h"
#include "tools/DuzStat.h"
#include "cogo/ParcelTool.h"
#include "design/LXDocQV.h"
#include "design/ParcelsQV.h"
#include "menus/MenuApp.h"
#include "linework/figures/CFigures.h"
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
        // Posted, so the command waits in the message queue and runs after the present handler has
        // returned.
        if (CMainFrame* frame = m_app->GetMainFrame())
            ::PostMessage(frame->GetSafeHwnd(), WM_COMMAND, ID_SHOW_MAIN_MENU, 0);
    }


    // Curve calculator.
    CCurveEditor* CurveEditor() override
    {
        // Made on first use and kept: the alignment editor and the stake
        // manager share it.
        if (!m_curveEditor)
            m_curveEditor = std::make_unique<CCurveEditor>();
        // The host keeps ownership; callers must not delete the editor or hold it beyond
        // RemoveCogoHost.
        return m_curveEditor.get();
    }
    // Returns 1 when the request was handed to the frame, which says nothing yet about a point
    // being chosen. On 0 there is no frame, and the callback is dropped without being called.
    int EnterSelectPoint(int on, const QString& prompt, std::function<int(int, const Pnt*)> done) override
    {
        CMainFrame* frame = m_app->GetMainFrame();
        if (!frame)
            return 0;
        frame->EnterSelectPoint(on, prompt, QString(), std::move(done));
        return 1;
    }
    // Takes the window down before the object goes. It does nothing if the editor was never used,
    // and a later CurveEditor call would make a new one.
    void DestroyCurveEditor()
    {
        if (m_curveEditor)
            m_curveEditor->DestroyModeless();
        m_curveEditor.reset();
    }

    // Gives -1 when there is no project, no project folder or no point list; otherwise the
    // dialog's own result. The dialog gets the address of the caller's point, so edits can show up
    // there.
    int StorePoint(Pnt& point, int flags, const QString& title) override
    {
        CQuorvexDoc* doc = m_app->GetProjDoc();
        if (!doc || doc->GetProjectFolder().isEmpty() || !m_app->GetPoints())
            return -1;
        CDlgEditPnts dialog(m_app->GetMainFrame());
        return dialog.EditPoint(&point, flags, nullptr, nullptr, title);
    }
    // Zero when there is no raw file, so the caller can tell that no note was written.
    int WriteRawNote(const QString& text) override
    {
        CTDSRaw* raw = m_app->GetRawFile();
        return raw ? raw->WriteNote(text) : 0;
    }
    // Uses the point editor's static function, so the record is written without constructing a
    // dialog.
    int WriteStoredPointRecord(const Pnt& point) override
    {
        return CDlgEditPnts::WriteStoredPointRecord(m_app->GetRawFile(), m_app->GetPoints(), point, 0,
                                                    m_app->GetMainFrame());
    }
    // Adds the point directly, without the dialog that StorePoint opens. Zero means there was no
    // point list or is what AddPoint itself returned.
    int AddJobPoint(const Pnt& point) override
    {
        CSvPnts* points = m_app->GetPoints();
        return points ? points->AddPoint(&point, 0, 1, crds_roleEntered, 0, 0, 1, 0, 0, 1, 0) : 0;
    }
    // Only reads the proposed ID; an empty text is the answer when there is no traverse
    // controller. MoveNextPointIdOn is the call that passes a used ID back to the controller.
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
    CFigures* Figures() override { return m_app->GetFigures(); }
    QString ProjectFolder() override { return m_app->GetProjectFolder(); }
    int GetSetupState() override
    {
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        return ctrl ? ctrl->GetSetupState() : 0;
    }
    void ShowBaselineToolbar(int on) override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowBaselineToolbar(on);
    }
    void ShowInvertTool(int on) override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowInvertTool(on);
    }
    void ShowLinePartitionToolbar(int on, SegmentPnt* node) override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowLinePartitionToolbar(on, node);
    }
    void ShowLineCmdBar(int on, SegmentPnt* node) override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowLineCmdBar(on, node);
    }
    void ShowPatternToolbar(int on, const QString& path) override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowPatternToolbar(on, path);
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

    // Point find and rotate/translate/scale.
    CSvPnts* Points() override { return m_app->GetProjDoc() ? m_app->GetPoints() : nullptr; }
    CTDSRaw* RawFile() override { return m_app->GetRawFile(); }
    bool IsSetupPoint(const QString& name) override { return IsStationSetupPointName(m_app, name); }
    // The orientation is cleared before the redraw, so the drawing reflects the empty set-up. The
    // view's stake arrow is removed separately, even when there is no traverse controller.
    void ClearStationSetup() override
    {
        if (TraverseCtrl* traverse = m_app->GetTraverseCtrl()) {
            traverse->GetCurrentOrientation().Clear();
            traverse->DrawSetup();
        }
        if (NDCView* view = m_app->GetHoopsView())
            view->ClearStakeArrow();
    }
    // The bar lets go of its figure before line mode is switched off, and the redraw comes last so
    // that it shows the final state. A missing bar does not stop the other two steps.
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
        // Sent, unlike the posted commands above: the frame handles it before this call returns,
        // so the caller continues with the point list command already processed.
        if (CMainFrame* frame = m_app->GetMainFrame())
            ::SendMessage(frame->GetSafeHwnd(), WM_COMMAND, ID_POINTS_DATABASE, 0);
    }
    void CheckLowMemory() override { m_app->CheckLowMemory(1024.0, 1); }

private:
    CQuorvexApp* m_app;
    std::unique_ptr<CCurveEditor> m_curveEditor;
};

std::unique_ptr<CAppCogoHost> g_host;

} // namespace

// Tells whether a name belongs to the current station or backsight. With station 101 and no
// backsight, 101 gives true and 102 gives false. A null program or a missing traverse controller
// gives false.
bool IsStationSetupPointName(CQuorvexApp* app, const QString& name)
{
    TraverseCtrl* traverse = app ? app->GetTraverseCtrl() : nullptr;
    if (!traverse)
        return false;
    // The set-up counts whatever instrument is connected now.
    COrientate& o = traverse->GetCurrentOrientation();
    const Pnt* station = o.GetStationPnt();
    const Pnt* backsight = o.GetBacksightPnt();
    // Each point is tested for null first, so a half-finished set-up still matches on the point it
    // has.
    return (station && station->GetIdTxt() == name) || (backsight && backsight->GetIdTxt() == name);
}

// The host must be in place first, because the curve editor function set below reaches it through
// cogoHost().
void InstallCogoHost(CQuorvexApp* app)
{
    g_host = std::make_unique<CAppCogoHost>(app);
    setCogoHost(g_host.get());
    InstallInverseToolbar();
    InstallAreaToolbar();
    // The function captures nothing and asks for the host when it is called, so it uses whichever
    // host is installed then.
    StkManager::SetCurveEditorShower([] {
        CCurveEditor* editor = cogoHost().CurveEditor();
        if (!editor)
            return;
        editor->ShowModeless(1);
        // The editor is shared and kept, so it is given no curve here; otherwise one from an
        // earlier use could remain in it.
        editor->SetCurve(nullptr, nullptr);
    });
    InstallPointToolbars();
    InstallParcelTool();
}

// Undoes InstallCogoHost while the host is still published, so the parts being removed can still
// call it. The host is withdrawn and freed only at the end.
void RemoveCogoHost()
{
    RemoveInverseToolbar();
    RemoveAreaToolbar();
    // Cleared before the editor is destroyed, as a call in between would create it again.
    StkManager::SetCurveEditorShower(nullptr);
    // Allows removal when nothing was installed, where there is no host to ask.
    if (g_host)
        g_host->DestroyCurveEditor();
    RemovePointToolbars();
    RemoveParcelTool();
    setCogoHost(nullptr);
    g_host.reset();
}
