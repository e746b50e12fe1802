/*
 * Serves the road code's requests by forwarding them to the application, its document, the main
 * frame and the surface manager. The host keeps only the application pointer and looks up the rest
 * on each call, because a frame, document or dialog may be absent. In that case a call does
 * nothing or returns 0, null or an empty value, except that the dynamic horizontal setting falls
 * back to 1. Installing publishes the host and then sets up the road dialogs and the road tool;
 * removing takes these down before the host is destroyed.
 */
#include "app/AppRoadsHost.h"

#include <memory>

#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "design/AlignmentCollectionQV.h"
#include "design/AlignmentQV.h"
#include "design/Alignments.h"
#include "design/LXDocQV.h"
#include "design/surface/dialogs/SurfaceMgrDlg.h"
#include "menus/MenuApp.h"
#include "roads/RoadsHost.h"
#include "view/NDCView.h"
#include "view/background/BackgroundManager.h"
#include "stakeout/StkManager.h"
#include "stakeout/bar/StakeBar.h"

namespace {

class CAppRoadsHost : public CRoadsHost
{
public:
    explicit CAppRoadsHost(CQuorvexApp* app) : m_app(app) {}

    int DynamicHorizontal() override
    {
        StkManager* stake = m_app->GetStakeManager();
        return stake ? stake->DynamicHorizontal : 1;
    }
    // Returns 1 once the frame has been asked for the pick, not when a point has been picked; the
    // point arrives later through done. On 0 there is no frame, and done is dropped without being
    // called.
    int EnterSelectPoint(int on, const QString& prompt, PointPicked done) override
    {
        CMainFrame* frame = m_app->GetMainFrame();
        if (!frame)
            return 0;
        frame->EnterSelectPoint(on, prompt, QString(), std::move(done));
        return 1;
    }
    int SelectLineForChain() override
    {
        CMainFrame* frame = m_app->GetMainFrame();
        if (!frame)
            return 0;
        // The caller value is the only difference from SelectLineForSettings, and it tells the
        // frame which of the two asked for the line.
        frame->ShowSelectLineToolbar(1, CMainFrame::LineCaller::AlignEditor, 0);
        return 1;
    }
    int ShowMapViewBar(CWnd* returnTo) override
    {
        CMainFrame* frame = m_app->GetMainFrame();
        // The second argument is the window to return to. LeaveMapViewBar makes the same call with
        // 0 and no window.
        return frame && frame->ShowMapViewBar(1, returnTo) ? 1 : 0;
    }

    void ShowStakePointBar(AlignmentQV* alignment, const Pnt& point, double station, double offset,
                           CAlignStakeRefLogic* refLineLogic) override
    {
        CMainFrame* frame = QVGetMainFrame();
        if (!frame)
            return;
        // From-stake-line flag 0, the station and the signed offset.
        StakePointArgs args;
        // The slots are read by position, so their order must stay as it is. A point at station
        // 125.0 with offset -3.5 goes out as 0, 125.0, -3.5.
        args.values[0] = 0;
        args.values[1] = station;
        args.values[2] = offset;
        args.refLineLogic = refLineLogic;
        frame->ShowStakePointBar(1, alignment, &point, args);
    }
    void SetStakeHingePoint(const Pnt& hinge) override
    {
        CMainFrame* frame = QVGetMainFrame();
        // Covers a missing frame, a missing bar and a bar of another type alike: the hinge point
        // is then not passed on.
        if (auto* bar = frame ? dynamic_cast<CStakeBar*>(frame->GetBar(FrameBar::Staking)) : nullptr)
            bar->SetHingePoint(hinge);
    }
    void LeaveMapViewBar() override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ShowMapViewBar(0, nullptr);
    }
    void SetActiveSurface(SurfaceQV* surface) override { m_app->SetActiveSurface(surface); }
    void SaveSettings() override { m_app->SaveSettings(); }

    // ---- road settings, start dialog, alignment list and road tool bar
    Object* WorkAreaObject() override
    {
        CQuorvexDoc* doc = m_app->GetProjDoc();
        return doc ? doc->GetWorkAreaObject() : nullptr;
    }
    Object* SetWorkAreaObject(Object* object) override
    {
        CQuorvexDoc* doc = m_app->GetProjDoc();
        return doc ? doc->SetWorkAreaObject(object) : nullptr;
    }
    Object* SelectedDesignObject() override
    {
        CQuorvexDoc* doc = m_app->GetProjDoc();
        return doc ? doc->GetSelectedDesignObject() : nullptr;
    }
    // Appends the roads to the list without clearing it and returns the index of wanted in the
    // whole list. If the list already holds 2 entries and wanted is the third road added, the size
    // is then 5 and the result is 4. The result is -1 when the list is null or wanted is not among
    // the roads added; if wanted is added twice, the later index counts.
    int CollectAlignments(QList<Object*>* list, Object* wanted) override
    {
        if (!list)
            return -1;
        // The design objects walk yields the alignment groups; their
        // alignments, in map order, are the roads.
        QList<Object*> all;
        // No object is searched for here, since an index into this temporary list would not fit
        // the caller's list.
        m_app->CollectDesignObjects(&all, nullptr);
        int found = -1;
        auto take = [&](Object* o) {
            list->append(o);
            if (o == wanted)
                found = int(list->size()) - 1;
        };
        // The walk also yields surfaces, parcels, point groups and other design objects; those
        // that are neither an alignment group nor an alignment are passed over.
        for (Object* o : all) {
            if (auto* group = dynamic_cast<Alignments*>(o)) {
                for (Object* a : group->alignment()->map())
                    if (dynamic_cast<AlignmentQV*>(a))
                        take(a);
            } else if (dynamic_cast<AlignmentQV*>(o)) {
                take(o);
            }
        }
        return found;
    }
    LXDocQV* ProjectDesign() override { return m_app->GetLXDoc(); }
    QString ProjectText() override
    {
        CQuorvexDoc* doc = m_app->GetProjDoc();
        // Folder and name are joined as they are, with no separator added here.
        return doc ? doc->GetProjectFolder() + doc->GetProjectName() : QString();
    }
    QList<LXDocQV*> BackgroundDesigns() override
    {
        QList<LXDocQV*> out;
        CQuorvexDoc* doc = m_app->GetProjDoc();
        // The pointers still belong to the background manager; the list only borrows them, in the
        // manager's order.
        if (CBackgroundManager* background = doc ? doc->GetBackgroundManager() : nullptr)
            for (int i = 0; i < background->GetDocCount(); ++i)
                out.append(background->GetDocAt(unsigned(i)));
        return out;
    }
    void FillSurfaceCombo(CComboBox* combo) override
    {
        // Without a surface manager dialog the combo is left as it was.
        if (CSurfaceMgrDlg* dlg = m_app->GetSurfaceMgrDlg())
            dlg->FillSurfaceCombo(combo);
    }
    void ShowSurfaceManager(CComboBox* refill) override
    {
        CSurfaceMgrDlg* dlg = m_app->GetSurfaceMgrDlg();
        if (!dlg)
            return;
        // The dialog is modeless, so the caller's combo is handed over for the dialog to refill,
        // after the tree has been refreshed.
        dlg->ShowModeless(1);
        dlg->RefreshSurfaceTree();
        dlg->SetRefillCombo(refill);
    }
    int SelectLineForSettings() override
    {
        CMainFrame* frame = m_app->GetMainFrame();
        if (!frame)
            return 0;
        frame->ShowSelectLineToolbar(1, CMainFrame::LineCaller::AlignSettings, 0);
        return 1;
    }
    void ShowSettingsPage(int page) override { m_app->ShowSettingsDlg(page); }
    void RestoreFullScreen() override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->RestoreFullScreen();
    }
    void ShowMainMenu() override
    {
        if (CMenuApp* menu = m_app->GetMenuApp())
            menu->SetHeld(0);
        // The command is posted, not sent, so it is handled from the message queue after this call
        // has returned. The menu's held state is therefore already cleared when the command
        // arrives.
        if (CMainFrame* frame = QVGetMainFrame())
            frame->PostMessage(WM_COMMAND, 2589, 0);
    }
    void RedrawMap() override
    {
        if (NDCView* view = NDCView::GetMainView())
            view->SafeUpdate(0);
    }
    void ShowOffsetToolbar(AlignmentQV* alignment) override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ShowOffsetToolbar(1, nullptr, alignment, 0, nullptr, 1);
    }
    void LeaveRoadTool() override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ShowRoadTool(0);
    }

private:
    CQuorvexApp* m_app;
};

std::unique_ptr<CAppRoadsHost> g_host;

} // namespace

void InstallRoadsHost(CQuorvexApp* app)
{
    g_host = std::make_unique<CAppRoadsHost>(app);
    // Publishes a plain pointer while g_host keeps ownership. This comes before the dialogs and
    // the tool are installed, so the host is already in place for them.
    setRoadsHost(g_host.get());
    InstallRoadDialogs();
    InstallRoadTool();
}

void RemoveRoadsHost()
{
    // The makers are cleared and the tool is removed while the host still exists. The published
    // pointer is cleared next and the host destroyed last, so the road code is never left with a
    // pointer to a dead host.
    StkManager::SetAlignStakeMaker(nullptr);
    StkManager::SetStakeRefMaker(nullptr);
    StkManager::SetRoadDialogsMaker(nullptr);
    RemoveRoadTool();
    setRoadsHost(nullptr);
    g_host.reset();
}
