// The raw-file editor's and the coordinate database browser's view of the
// program: the job's raw file and points, the observation controller, the
// frame's main menu and view-control state, staking and averaging.
#include "app/AppJobScreens.h"

#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "cogo/FindDlg.h"
#include "design/CgPointsQV.h"
#include "job/RawReplay.h"
#include "job/TDSRaw.h"
#include "job/editpoints/DlgEditPnts.h"
#include "job/pointdb/CgPointDBFDlg.h"
#include "job/points/CSvPnts.h"
#include "job/rawedit/RawToolbar.h"
#include "measure/averaging/CoordAverager.h"
#include "setup/TraverseCtrl.h"
#include "stakeout/StkManager.h"
#include "tools/Pnt.h"
#include "tools/lx/CgPoint.h"
#include "view/NDCView.h"

void InstallJobScreenServices(CQuorvexApp* app)
{
    RawEditorServices& raw = rawEditorServices();
    raw.rawFile = [app] { return app->GetRawFile(); };
    raw.nextPointId = [app] {
        TraverseCtrl* ctrl = app->GetTraverseCtrl();
        return ctrl ? ctrl->GetNextPointIdText() : QString();
    };
    raw.setNextPointId = [app](const QString& id) {
        if (TraverseCtrl* ctrl = app->GetTraverseCtrl())
            ctrl->SetNextPointIdText(id, 0, 1);
    };
    raw.drawSetup = [app](COrientate& setup) {
        if (TraverseCtrl* ctrl = app->GetTraverseCtrl())
            ctrl->DrawSetup(&setup);
    };
    raw.clearSetupDrawing = [app] {
        // The observation controller's own set-up is drawn again in place
        // of the one the editor showed.
        if (TraverseCtrl* ctrl = app->GetTraverseCtrl())
            ctrl->DrawSetup();
    };
    raw.mapView = [app] { return app->GetHoopsView(); };
    raw.showMainMenu = [] {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->PostMessage(WM_COMMAND, ID_SHOW_MAIN_MENU, 0);
    };
    // A rewrite without lines of its own takes the editor's.
    rawReplayServices().editorLines = []() -> const QStringList* {
        CMainFrame* frame = QVGetMainFrame();
        CRawToolbar* editor = frame ? frame->GetRawToolbar() : nullptr;
        return editor && editor->GetLineCount() > 0 ? &editor->Lines() : nullptr;
    };

    PointDBServices& db = pointDBServices();
    db.mapView = [app] { return app->GetHoopsView(); };
    db.setViewControlState = [](int on) {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->SetViewControlState(on);
    };
    db.showMainMenu = raw.showMainMenu;
    db.storePointsLoop = [app](CWnd* parent) {
        if (!app->GetPoints())
            return;
        CDlgEditPnts dialog(parent);
        dialog.StorePointsLoop();
    };
    db.findInGrid = [app](CGridCtrl* grid) {
        CFindDlg* find = app->GetFindDlg();
        if (!find || !grid)
            return 0;
        find->Setup(1, grid, 0);
        return find->DoModal();
    };
    db.stakePoint = [app](CgPoint* point) {
        StkManager* stake = app->GetStakeManager();
        if (!stake || !point)
            return;
        stake->ResetPointStakeMode();
        Pnt target = point->getPnt();
        target.SetRef(reinterpret_cast<std::intptr_t>(point));
        stake->StakePoint(&target, 0);
    };
    db.averagePoints = [app](const std::vector<CgPoint*>& points, CWnd* parent) {
        CSvPnts* store = app->GetPoints();
        CCoordAv_CollectionManager* manager = app->GetCoordAvManager();
        if (!store || !manager)
            return 0;
        CCoordAverager averager;
        for (CgPoint* p : points) {
            CgPoint* stored = store->FindPoint(p->getName());
            if (!stored)
                continue;
            averager.FindOrAddObservation(stored->getPnt(), 1, 1,
                                          stored->hasValue_TimeStamp() ? stored->getTimeStamp() : QString());
        }
        int weighted = 0, apply = 0;
        if (manager->Host()->RunAveragingDialog(averager, &weighted, &apply) != 1)
            return 0;
        Pnt average;
        if (averager.ComputeAverage(&average) < 1)
            return 0;
        const int before = store->GetPointGroup() ? store->GetPointGroup()->GetPointCount() : 0;
        CDlgEditPnts dialog(parent);
        if (dialog.EditPoint(&average, 2, nullptr, nullptr, QString()) != 1)
            return 0;
        if (CTDSRaw* rawFile = app->GetRawFile()) {
            const RawAverager record = averager.ToRawAverager();
            rawFile->WriteCoordinateAveraging(average, &record);
        }
        if (NDCView* view = app->GetHoopsView())
            view->SafeUpdate(0);
        const int after = store->GetPointGroup() ? store->GetPointGroup()->GetPointCount() : 0;
        return after > before ? 1 : 0;
    };
}

void RemoveJobScreenServices()
{
    rawEditorServices() = RawEditorServices();
    pointDBServices() = PointDBServices();
}
