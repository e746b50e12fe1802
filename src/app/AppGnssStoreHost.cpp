/*
 * Connects the storing of GNSS points to the job by filling a table of callbacks, and gives the G2
 * manager one callback that passes a recorded epoch to G2StoreRecordedPoint. The callbacks look up
 * the job's objects at each call; where one is absent they mostly do nothing or return 0, false or
 * an empty text. The two helpers at the top, for joining figures and for the automap library, are
 * also called from the measure dialogs' hooks.
 */
#include "app/AppGnssStoreHost.h"

#include <QCoreApplication>

#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "design/AutomapObjectQV.h"
#include "design/AutomapCollectionQV.h"
#include "app/QuorvexDoc.h"
#include "coordsys/Transform.h"
#include "gnss/store/G2PointStore.h"
#include "job/TDSRaw.h"
#include "job/points/CSvPnts.h"
#include "linework/figures/CFigures.h"
#include "stakeout/AlignStakeRefLogic.h"
#include "setup/TraverseCtrl.h"
#include "stakeout/bar/StakeBar.h"
#include "tools/DuzStat.h"
#include "tools/FeatureControl.h"
#include "tools/figures/FigInfo.h"
#include "view/NDCView.h"

int JoinPointToActiveFigure(CQuorvexApp* app, const Pnt& point, int mode)
{
    CFigures* figures = app->GetFigures();
    if (!figures)
        return 0;
    // The figure returned need not be the one that was active, so its number is taken from the
    // result and written to both the station state and the figure store, which keeps the two in
    // step.
    FigInfo* figure = figures->AddStoredPointToFigure(point, mode, app->GetCurrentFeature(), figures->GetActiveFigure());
    if (!figure)
        return 0;
    if (DuzStat* stat = app->GetDuzStat())
        stat->ActiveFigure = figure->number;
    figures->SetActiveFigure(figure->number);
    return int(figure->number);
}

void AddCodeToAutomapLibrary(CQuorvexApp* app, const QString& code)
{
    CQuorvexDoc* doc = app->GetProjDoc();
    AutomapCollectionQV* library = doc ? doc->GetAutomapCollection() : nullptr;
    AutomapObjectQV* entry = library ? library->GetOrAddEntry(code) : nullptr;
    if (!entry)
        return;
    // The entry takes over the feature's properties before the save; in the other order the
    // library would be written without them.
    entry->UpdateFromFeature();
    library->SaveLibrary();
}

void InstallGnssStoreHost(CQuorvexApp* app)
{
    G2StoreHost& host = g2StoreHost();
    // Starting from an empty table drops callbacks left by an earlier install.
    host = G2StoreHost();
    host.pointStore = [app] { return app->GetPoints(); };
    host.rawFile = [app] { return app->GetRawFile(); };
    // Returns true only when out has been filled; after false the caller must not use it.
    host.refLineStake = [app](const Pnt& stored, RawRefLineStake& out) {
        CMainFrame* frame = app->GetMainFrame();
        auto* bar = frame ? dynamic_cast<CStakeBar*>(frame->GetBar(FrameBar::Staking)) : nullptr;
        // Only a point staked while the bar stakes along the line.
        CAlignStakeRefLogic* logic = bar && bar->IsActive() == 1 ? bar->GetRefLineLogic() : nullptr;
        if (!logic)
            return false;
        QString failure;
        if (logic->GetRawNoteValues(stored, &out, &failure))
            return true;
        // No full record: the short note says why.
        if (CTDSRaw* raw = app->GetRawFile())
            raw->WriteRefLineStakeNote(failure);
        return false;
    };
    host.transformPoint = [app](Pnt& point) {
        CTransform* t = app->GetTransform();
        if (!t || !t->IsActive())
            return;
        // Works on copies: the point takes the new coordinates only when TransformPoint reports 0,
        // so a failed transformation leaves it as it was.
        double x = point.GetX(), y = point.GetY(), z = point.GetZ();
        if (t->TransformPoint(x, y, z) == 0)
            point.SetXYZ(x, y, z);
    };
    host.nextPointId = [app] {
        TraverseCtrl* tc = app->GetTraverseCtrl();
        return tc ? tc->GetNextPointIdText() : QString();
    };
    host.advancePointId = [app](const QString& stored) {
        TraverseCtrl* tc = app->GetTraverseCtrl();
        CSvPnts* points = app->GetPoints();
        if (tc && points)
            tc->SetNextPointIdText(stored, 1, 1);
    };
    host.currentCode = [app] { return app->GetCurrentCode(); };
    host.currentFeatureIsLine = [app] {
        const FeatureControl* f = app->GetCurrentFeature();
        return f && f->IsConnected() ? 1 : 0;
    };
    host.lineMode = [app] { return app->LineMode; };
    host.setLineMode = [app](int mode) { app->SetLineMode(mode); };
    // The figure number is dropped here; the measure dialogs' joinFigure hook calls the same
    // function and does use it.
    host.addPointToFigure = [app](const Pnt& point, int mode) { JoinPointToActiveFigure(app, point, mode); };
    host.refreshView = [app] {
        if (NDCView* view = app->GetHoopsView())
            view->SafeUpdate(0);
    };
    host.report = [app](const QString& text) {
        if (NDCView* view = app->GetHoopsView())
            view->SetPromptText(text, 0);
    };

    G2ManagerServices& manager = managerServices();
    manager.storeRecordedPoint = [app](const G2Data& epoch, double n, double e, double z) {
        G2* g2 = app->GetG2();
        return g2 ? G2StoreRecordedPoint(*g2, epoch, n, e, z) : 0;
    };
}

void UninstallGnssStoreHost()
{
    g2StoreHost() = G2StoreHost();
}
