// The transformation's entry points and its match dialog reach the job's
// points, the station set-up, the figures, the menu and the main window
// through here.

#include "app/AppTransformHost.h"

#include "app/AppCogoHost.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "cogo/PageRotTrans.h"
#include "messages/RegisteredMessages.h"
#include "coordsys/TransformServices.h"
#include "coordsys/dialogs/TransformDlgServices.h"
#include "design/CgPointsQV.h"
#include "design/NameMap.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2.h"
#include "job/TDSRaw.h"
#include "job/editpoints/DlgEditPnts.h"
#include "job/points/CSvPnts.h"
#include "job/points/db/CgPointDB.h"
#include "job/points/db/JobPoint.h"
#include "linework/figures/CFigures.h"
#include "menus/MenuApp.h"
#include "setup/TraverseCtrl.h"
#include "tools/Pnt.h"
#include "tools/lx/CgPoint.h"
#include "totalstation/config/T2DialogBar.h"
#include "view/NDCView.h"

#include <cmath>

namespace {

CgPointsQV* pointGroup(CQuorvexApp* app)
{
    CSvPnts* points = app->GetPoints();
    return points ? points->GetPointGroup() : nullptr;
}

// The point as the dialogs see it, with the stored point's geodetic
// position when it has one.
TransformDlgPoint dlgPointOf(const Pnt& p, const CgPoint* stored)
{
    TransformDlgPoint d;
    d.name = p.GetIdTxt();
    d.description = p.GetDesc();
    d.north = p.GetY();
    d.east = p.GetX();
    d.elev = p.GetZ();
    if (stored && stored->HasGeodetic() == 1) {
        d.hasGeodetic = true;
        d.latitude = stored->GetLat();
        d.longitude = stored->GetLon();
        d.height = stored->GetHgt();
    }
    return d;
}

// The same, with the geodetic position of the job point of its name.
TransformDlgPoint dlgPoint(CQuorvexApp* app, const Pnt& p)
{
    CSvPnts* points = app->GetPoints();
    return dlgPointOf(p, points ? points->FindPoint(p.GetIdTxt()) : nullptr);
}

} // namespace

void InstallTransformHosts(CQuorvexApp* app)
{
    TransformServices& transform = transformServices();
    transform.gridToWgs = [app](double n, double e, double z, double* lat, double* lon, double* h) {
        G2* g2 = app->GetG2();
        return g2 ? g2->GetPositionService().GridToWgs(n, e, z, lat, lon, h) : 4;
    };
    transform.convergence = [app](double lat, double lon) {
        G2* g2 = app->GetG2();
        // No job system: no convergence to turn by.
        if (!g2 || g2->GetPositionService().GetJobSystemKey().isEmpty())
            return std::nan("");
        return g2->GetPositionService().GetConvergenceAt(lat, lon);
    };
    transform.jobPoint = [app](const QString& name, QString* desc, double* n, double* e, double* z) {
        CgPointsQV* group = pointGroup(app);
        CgPoint* p = group ? group->Lookup(name, NameMapExact) : nullptr;
        if (!p)
            return false;
        const Pnt pnt = p->getPnt();
        *desc = pnt.GetDesc();
        *n = pnt.GetY();
        *e = pnt.GetX();
        *z = pnt.GetZ();
        return true;
    };

    TransformDlgServices& dlg = transformDlgServices();
    dlg.postRtsClose = [] {
        if (CWnd* frame = AfxGetMainWnd())
            frame->PostMessage(QvMessages().TransformControlRTSClose, 0, 0);
    };
    dlg.menuApp = [app] { return app->GetMenuApp(); };
    dlg.frameCommand = [](unsigned command) {
        CWnd* frame = AfxGetMainWnd();
        if (!frame)
            return;
        // The points database opens at once; the menu after this message.
        if (command == CMenuApp::CommandShowMenu)
            frame->PostMessage(WM_COMMAND, command, 0);
        else
            frame->SendMessage(WM_COMMAND, command, 0);
    };
    dlg.findPoint = [app](const QString& name, Pnt& out) {
        CgPointsQV* group = pointGroup(app);
        CgPoint* p = group ? FindInNameMapAs<CgPoint>(group->GetNameMap().map(), name, NameMapPointRule) : nullptr;
        if (!p)
            return false;
        out = p->getPnt();
        return true;
    };
    dlg.forEachPoint = [app](const std::function<void(const Pnt&)>& visit) {
        CgPointsQV* group = pointGroup(app);
        if (!group)
            return;
        for (Object* o : group->GetNameMap().map())
            if (auto* p = dynamic_cast<CgPoint*>(o))
                visit(p->getPnt());
    };
    dlg.jobPoints = [app] {
        std::vector<TransformDlgPoint> out;
        CgPointsQV* group = pointGroup(app);
        if (!group)
            return out;
        for (Object* o : group->GetNameMap().map())
            if (auto* p = dynamic_cast<CgPoint*>(o))
                out.push_back(dlgPointOf(p->getPnt(), p));
        return out;
    };
    dlg.gridRowPoint = [app](CGridCtrl*, int row, Pnt& out) {
        CgPointsQV* group = pointGroup(app);
        CCgPointDB* db = group ? group->GetDatabase() : nullptr;
        const long record = group ? group->GetSortedRecordNo(row) : -1;
        if (!db || record < 0 || !db->RelateGoto(record))
            return false;
        JobPoint point;
        if (!db->RecGet(&point))
            return false;
        out = point.getPnt();
        return true;
    };
    // The point keeps its own role, surface, survey kind, geometry and zone.
    dlg.storeMovedPoint = [](const Pnt& moved) { return CPageRotTrans::StoreMovedPoint(moved); };
    dlg.setAutoFlush = [app](int on) {
        if (CgPointsQV* group = pointGroup(app))
            group->SetAutoFlush(on);
    };
    // The page's undo list takes the old points, so its undo puts them back.
    dlg.clearUndoList = [app] {
        if (CPageRotTrans* page = app->GetRotTransPage())
            page->ClearUndo();
    };
    dlg.saveUndoPoint = [app](const Pnt& before) {
        if (CPageRotTrans* page = app->GetRotTransPage())
            page->AddUndoPoint(&before);
    };
    dlg.isSetupPoint = [app](const QString& name) { return IsStationSetupPointName(app, name); };
    dlg.clearStationSetup = [app](int afterMove) {
        if (TraverseCtrl* traverse = app->GetTraverseCtrl()) {
            traverse->GetCurrentOrientation().Clear();
            traverse->DrawSetup();
        }
        if (afterMove != 1)
            return;
        if (NDCView* view = app->GetHoopsView())
            view->ClearStakeArrow();
        if (CT2DialogBar* bar = CT2DialogBar::GetInstance())
            bar->SetMode(BarMode::NoMeasurement, nullptr);
    };
    dlg.redrawFigures = [app] {
        if (CFigures* figures = app->GetFigures())
            figures->RedrawAllFigures();
    };
    dlg.storeNewPoint = [app](const QString& title) -> std::optional<TransformDlgPoint> {
        if (!app->GetPoints())
            return std::nullopt;
        CDlgEditPnts dialog(nullptr);
        Pnt point;
        if (dialog.EditPoint(&point, 0, nullptr, nullptr, title) != 1)
            return std::nullopt;
        if (CTDSRaw* raw = app->GetRawFile())
            raw->WriteSPRecord(point);
        app->SaveSettings();
        return dlgPoint(app, point);
    };
    dlg.pickJobPoint = [app]() -> std::optional<TransformDlgPoint> {
        auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        auto* chosen = frame ? static_cast<CgPoint*>(frame->RunPointPicker(0)) : nullptr;
        if (!chosen)
            return std::nullopt;
        return dlgPoint(app, chosen->getPnt());
    };
    dlg.selectPointOnMap = [app](const QString& prompt, std::function<void(int, const TransformDlgPoint*)> done) {
        auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        if (!frame) {
            done(2472, nullptr);
            return;
        }
        frame->EnterSelectPoint(1, prompt, QString(),
                                [app, frame, done](int code, const Pnt* p) {
                                    const std::optional<TransformDlgPoint> point =
                                        p ? std::optional<TransformDlgPoint>(dlgPoint(app, *p)) : std::nullopt;
                                    // The chooser is left before the asker goes on.
                                    frame->EnterSelectPoint(0);
                                    done(code, point ? &*point : nullptr);
                                    return 0;
                                },
                                1, nullptr, 0);
    };
    dlg.dataFolder = [app] { return app->GetDataPath(); };
}
