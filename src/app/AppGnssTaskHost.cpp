/*
 * Fills the callback tables through which the GNSS tasks and dialogs reach the application:
 * windows, map, traverse controller, figures, group codes, offsets and the job transformation.
 * InstallGnssTaskHost clears the task table and then calls the reference and measure installers,
 * the first of which adds to that same table. The callbacks keep the raw application pointer and
 * fetch other objects when called, so a missing G2, view or controller mostly turns a call into
 * nothing or 0. Among the measure hooks, joinFigure and advanceGroupCodes share the group code
 * engine: a joined figure is left pending there.
 */
#include "app/AppGnssTaskHost.h"

#include "app/AppCoordAvHost.h"
#include "app/AppGnssStoreHost.h"
#include "app/AppT2BarHost.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "coordsys/Transform.h"
#include "design/AutomapCollectionQV.h"
#include "design/AutomapObjectQV.h"
#include "gnss/dialogs/GPSDlgDatumInfo.h"
#include "gnss/dialogs/GPSDlgGlonassBias.h"
#include "gnss/dialogs/GPSDlgLBand.h"
#include "gnss/dialogs/GPSDlgInfo.h"
#include "gnss/dialogs/GPSDlgLinkInfo.h"
#include "gnss/dialogs/GPSDlgNMEA.h"
#include "gnss/dialogs/GPSDlgRefAuto.h"
#include "gnss/dialogs/GPSDlgRefKnown.h"
#include "gnss/dialogs/GPSDlgSeed.h"
#include "gnss/dialogs/GPSDlgTerminal.h"
#include "gnss/dialogs/GPSDlgTiltOffset.h"
#include "gnss/dialogs/GPSMeasureDlg.h"
#include "gnss/dialogs/GnssReferenceHost.h"
#include "gnss/config/pages/PageGPSCfgAnt.h"
#include "job/pointdb/CgPointDBFDlg.h"
#include "gnss/dialogs/GnssInfoHost.h"
#include "gnss/config/pages/GnssConfigServices.h"
#include "gnss/tasks/G2TaskServices.h"
#include "job/editpoints/DlgEditPnts.h"
#include "job/features/EdFcfDoc.h"
#include "linework/figures/CFigures.h"
#include "linework/groupcodes/GroupCodeToolbar.h"
#include "linework/groupcodes/GroupCodes.h"
#include "setup/CheckDialogs.h"
#include "setup/TraverseCtrl.h"
#include "stakeout/bar/StakeBar.h"
#include "tools/DuzStat.h"
#include "tools/Pnt.h"
#include "tools/figures/FigInfo.h"
#include "totalstation/choice/InstProfDlg.h"
#include "totalstation/config/T2DialogBar.h"
#include "ui/settings/Offsets.h"
#include "view/NDCView.h"

#include <memory>

namespace {

CGroupCodeEngine* ActiveGroupCodes(CQuorvexApp* app)
{
    // Null when coding is switched off as well as when there is no engine, so callers test one
    // pointer for both.
    CGroupCodeEngine* codes = app->GetGroupCodeEngine();
    return codes && codes->IsEnabled() ? codes : nullptr;
}

COffsets* GnssOffsets(CQuorvexApp* app)
{
    COffsets* offsets = app->GetOffsets();
    // Offsets that hold no GNSS values count as none, so callers need not test for them
    // separately.
    return offsets && offsets->HasValues(COffsets::Gnss) ? offsets : nullptr;
}

// The map's redraws while a measure dialog runs: suspended from its opening
// and caught up with one redraw at its end.
std::unique_ptr<NDCRedrawGuard>& MeasureRedrawGuard()
{
    // The static keeps the guard alive between the setMapRefresh call that creates it and the one
    // that ends it.
    static std::unique_ptr<NDCRedrawGuard> guard;
    return guard;
}

int RunLinkInfoDialog(CQuorvexApp* app, int linkType, int transformation, CWnd* parent)
{
    G2* g2 = app->GetG2();
    if (!g2)
        return 0;
    // Without a parent the dialog belongs to the main frame: the task hook passes null, while the
    // configuration pages' hook passes on the window it was given.
    CGPSDlgLinkInfo dialog(*g2, parent ? parent : app->GetMainFrame());
    return dialog.DoModalForLink(linkType, transformation);
}

} // namespace

void InstallGnssTaskHost(CQuorvexApp* app)
{
    G2TaskServices& s = g2TaskServices();
    // Must come before the assignments below and before InstallGnssReferenceHost, which writes
    // into this same table; a later reset would wipe their hooks.
    s = G2TaskServices();
    s.instrumentChoice = [app] {
        CInstProfDlg dialog(app->GetMainFrame());
        dialog.DoModal();
    };
    s.setInstrumentType = [app](int type) { app->SetInstrumentType(type); };
    s.connectInstrument = [app] { CInstProfDlg::ConnectInstrument(app->GetMainFrame(), 1); };
    s.redrawView = [app] {
        if (NDCView* view = app->GetHoopsView())
            view->SafeUpdate(0);
    };
    s.refreshView = [app] {
        if (NDCView* view = app->GetHoopsView())
            view->SafeUpdate(0);
    };
    s.infoDialog = [app] {
        G2* g2 = app->GetG2();
        if (!g2)
            return 0;
        CGPSDlgInfo dialog(*g2, app->GetMainFrame());
        return int(dialog.DoModal());
    };
    s.datumInfoDialog = [app] {
        G2* g2 = app->GetG2();
        if (!g2)
            return 0;
        CGPSDlgDatumInfo dialog(*g2, app->GetMainFrame());
        return int(dialog.DoModal());
    };
    s.linkInfoDialog = [app](int linkType, int transformation) {
        return RunLinkInfoDialog(app, linkType, transformation, nullptr);
    };
    // Same dialog as above for the configuration pages, which get no result back.
    gnssConfigServices().linkInfoDialog = [app](int linkType, int transformation, CWnd* parent) {
        RunLinkInfoDialog(app, linkType, transformation, parent);
    };
    GnssInfoHost& info = gnssInfoHost();
    info.jobCoordSysName = [app] { return app->GetJobCoordSysName(); };
    info.localTransformActive = [app] {
        const CTransform* t = app->GetTransform();
        return t && t->IsActive();
    };
    info.geoidChoice = [app] { return int(app->GeoidType); };
    info.geoidFile = [app] { return app->GeoidFile; };
    s.glonassBiasDialog = [app] {
        G2* g2 = app->GetG2();
        if (!g2)
            return 0;
        CGPSDlgGlonassBias dialog(*g2);
        return int(dialog.DoModal());
    };
    s.nmeaDialog = [app] {
        G2* g2 = app->GetG2();
        return g2 ? RunNmeaOutputDialog(*g2, app->GetMainFrame()) : 0;
    };
    s.terminalDialog = [app] {
        G2* g2 = app->GetG2();
        // The && reduces the console's result to yes or no, and skips the call without a G2.
        return g2 && RunReceiverConsole(*g2, app->GetMainFrame());
    };
    info.dataPath = [app] { return app->GetDataPath(); };
    s.lbandDialog = [app] {
        G2* g2 = app->GetG2();
        if (!g2)
            return 0;
        CGPSDlgLBand dialog(g2->GetConfig(), app->GetMainFrame());
        return int(dialog.DoModal());
    };
    // The measure, offset and tilt-offset dialogs run when measureDialog,
    // offsetDialog and tiltOffsetDialog are empty.
    InstallGnssReferenceHost(app);
    InstallGnssMeasureHost(app);
    // A check shot measures against the traverse controller's pending
    // point; without one the user picks it on the map first.
    s.hasPendingPoint = [app] {
        TraverseCtrl* ctrl = app->GetTraverseCtrl();
        return ctrl && ctrl->GetPendingPoint() != nullptr;
    };
    s.startPickBacksightPoint = [app] {
        if (TraverseCtrl* ctrl = app->GetTraverseCtrl())
            ctrl->StartPickCheckPoint();
    };
    s.instrumentCombination = [app](int index) {
        // Index 0 gives the first onboard instrument, 1 the second, and other values, say 2 or -1,
        // give 0.
        return index == 0 ? app->OnboardInstrument : index == 1 ? app->OnboardSecondInstrument : 0;
    };
    s.setFollowButton = [](int checked) {
        if (CT2DialogBar* bar = QVGetInstrumentBar())
            bar->SetGnssFollowCheck(checked);
    };
    // Command 40 has handed the measured position to the transformation.
    s.referencePointStep = [app] {
        if (CTransform* t = app->GetTransform())
            t->RunReferencePointCommand();
    };
}

void InstallGnssReferenceHost(CQuorvexApp* app)
{
    G2TaskServices& s = g2TaskServices();
    // The first argument is ignored, and DoModalWithTitle is given 1 whatever it holds. Returns 1
    // after asking the dialog to fill position, or 0 with position untouched when there is no G2
    // or the user does not confirm.
    s.seedDialog = [app](int, const QString& title, G2DataPosGeod* position) {
        G2* g2 = app->GetG2();
        if (!g2)
            return 0;
        CGPSDlgSeed dialog(*g2, app->GetMainFrame());
        if (dialog.DoModalWithTitle(1, title) != IDOK)
            return 0;
        dialog.GetSeedPosition(position);
        return 1;
    };
    s.referenceKnownDialog = [app] {
        if (G2* g2 = app->GetG2())
            CGPSDlgRefKnown::Open(*g2, app->GetMainFrame());
    };
    s.referenceAutoDialog = [app](int mode) {
        if (G2* g2 = app->GetG2())
            CGPSDlgRefAuto::Open(*g2, mode, app->GetMainFrame());
    };
    G2ReferenceHost& h = g2ReferenceHost();
    h = G2ReferenceHost();
    h.enterSelectPoint = [app](const QString& prompt, std::function<void(const Pnt*)> done) {
        CMainFrame* frame = app->GetMainFrame();
        if (!frame) {
            // Without a frame no pick can happen, so null is reported at once instead of leaving
            // the request unanswered.
            done(nullptr);
            return;
        }
        // done is copied into the inner callback because this function may have returned by the
        // time the user picks. Code 0 becomes null, whatever point came with it, so the receiver
        // needs only one test.
        frame->EnterSelectPoint(1, prompt, QString(), [done](int code, const Pnt* point) {
            done(code != 0 ? point : nullptr);
            return 0;
        }, 1, nullptr, 0);
    };
    h.leaveSelectPoint = [app] {
        // A first argument of 0 ends the selection that enterSelectPoint started with 1; no
        // callback is needed.
        if (CMainFrame* frame = app->GetMainFrame())
            frame->EnterSelectPoint(0, QString(), QString(), nullptr, 1, nullptr, 0);
    };
    h.runPointPicker = [app] {
        CMainFrame* frame = app->GetMainFrame();
        // The static_cast is unchecked: it holds only as long as RunPointPicker(0) yields a
        // CgPoint or null.
        return frame ? static_cast<CgPoint*>(frame->RunPointPicker(0)) : nullptr;
    };
    h.editPoint = [app](Pnt& point, int flags, const QString& title) {
        CDlgEditPnts dialog(app->GetMainFrame());
        return dialog.EditPoint(&point, flags, nullptr, nullptr, title);
    };
    h.antennaPage = [app] {
        if (G2* g2 = app->GetG2()) {
            CPageGPSCfgAnt page(*g2, app->GetMainFrame());
            page.DoModal();
        }
    };
    h.transform = [app] { return app->GetTransform(); };
}

void InstallGnssMeasureHost(CQuorvexApp* app)
{
    G2MeasureHost& h = g2MeasureHost();
    h = G2MeasureHost();
    // The staking hooks go in after the reset, which would erase them, and before the fields
    // below, which win if both set the same one.
    InstallStakeMeasureHooks(h);
    h.storePoint = [app](CGPSMeasureDlg& dialog, Pnt& point, int flags, int* antennaChanged) {
        // Nothing in this hook reports an antenna change; the flag is cleared so the caller does
        // not read an old value. The pointer may be null.
        if (antennaChanged)
            *antennaChanged = 0;
        // Averaged with an existing point, the occupation is recorded later
        // by the helper, which the averaging manager then keeps.
        std::unique_ptr<CSaveRawHelper_GPSMeasureDlg> helper = dialog.MakeSaveRawHelper();
        const int result = StorePointWithHelper(app, point, flags, nullptr, nullptr, helper.get());
        // Only in this state does the helper belong to the averaging manager, so release() gives
        // it up without deleting it. With another result the unique_ptr deletes it on return;
        // deleting it in both cases would leave the manager with a dead pointer.
        if (result == CSaveRawHelper::StateHandedToAveraging)
            helper.release();
        return result;
    };
    h.editPoint = [app](Pnt& point, int flags) {
        CDlgEditPnts dialog(app->GetMainFrame());
        return dialog.EditPoint(&point, flags, nullptr, nullptr, QString());
    };
    h.pointIdRangeMin = [app] { return app->GetPointIdRangeMin(); };
    h.pointIdRangeMax = [app] { return app->GetPointIdRangeMax(); };
    h.setMapRefresh = [](int on) {
        // Calls do not nest: off, off, on creates one guard at the first call, ignores the second
        // and destroys the guard at the third. On without a guard does nothing.
        std::unique_ptr<NDCRedrawGuard>& guard = MeasureRedrawGuard();
        if (on)
            guard.reset();
        else if (!guard)
            guard = std::make_unique<NDCRedrawGuard>();
    };

    h.groupCodingOn = [app] { return ActiveGroupCodes(app) ? 1 : 0; };
    h.groupCode = [app] {
        CGroupCodeEngine* codes = ActiveGroupCodes(app);
        return codes ? codes->GetCurrentCode() : QString();
    };
    h.advanceGroupCodes = [app] {
        if (CGroupCodeEngine* codes = ActiveGroupCodes(app))
            codes->AdvanceAfterStore();
        // Stands outside the test above, so the toolbar is refreshed even when coding is off.
        CGroupCodeToolbar::RefreshAfterStore();
    };
    h.groupCodeAdvances = [app] {
        // Reads the engine directly, not through ActiveGroupCodes, so the count stays readable
        // while coding is off.
        CGroupCodeEngine* codes = app->GetGroupCodeEngine();
        return codes ? codes->AdvanceCount() : 0;
    };
    h.hasOffsetValues = [app] { return GnssOffsets(app) != nullptr; };
    // Without GNSS offsets the three values are left as they were, so the caller must ask
    // hasOffsetValues first or initialise them.
    h.offsetVasd = [app](double* direction, double* zenith, double* slope) {
        if (COffsets* offsets = GnssOffsets(app))
            offsets->GetGnssOffsetVASD(direction, zenith, slope);
    };
    h.applyOffsets = [app](Pnt& point) {
        if (COffsets* offsets = GnssOffsets(app))
            offsets->ApplyGnssOffset(point);
    };

    h.activeFigureToStation = [app] {
        CFigures* figures = app->GetFigures();
        FigInfo* figure = figures ? figures->GetActiveFigure() : nullptr;
        DuzStat* stat = app->GetDuzStat();
        // Both must exist; with no active figure the station state keeps its earlier number.
        if (figure && stat)
            stat->ActiveFigure = figure->number;
    };
    h.joinFigure = [app](const Pnt& point, int mode) {
        const int figure = JoinPointToActiveFigure(app, point, mode);
        // The number goes to the group code engine only when the point did join a figure; 0 means
        // none and must not become a pending figure.
        if (CGroupCodeEngine* codes = ActiveGroupCodes(app); codes && figure != 0)
            codes->SetPendingFigure(figure);
        return figure;
    };
    h.isFeature = [app](const QString& code) {
        CEdFcfDoc* doc = app->GetFeatureDoc();
        return doc && doc->FindFeatNotDefault(code) != nullptr;
    };
    h.addToAutomap = [app](const QString& code) { AddCodeToAutomapLibrary(app, code); };

    h.pendingPoint = [app](Pnt* pending) {
        TraverseCtrl* ctrl = app->GetTraverseCtrl();
        const Pnt* p = ctrl ? ctrl->GetPendingPoint() : nullptr;
        // False leaves *pending untouched. Otherwise the caller gets its own copy, which does not
        // depend on the controller keeping its point.
        if (!p)
            return false;
        *pending = *p;
        return true;
    };
    h.checkShot = [app](const Pnt& pending, const Pnt& measured) {
        CDlgCheckShot dialog(app->GetMainFrame());
        return dialog.Run(pending, nullptr, &measured);
    };
    h.clearPendingPoint = [app] {
        if (TraverseCtrl* ctrl = app->GetTraverseCtrl())
            ctrl->ClearPendingPoint();
    };

    h.showControlDialog = [app](double lat, double lon, double height) {
        if (CTransform* t = app->GetTransform())
            t->ShowControlDlgForMeasure(lat, lon, height);
    };
    h.measureCallback = [app](double lat, double lon, double height) {
        if (CTransform* t = app->GetTransform())
            t->SetMeasureCallback(lat, lon, height);
    };
    h.restoreBarMode = [] {
        if (CT2DialogBar* bar = QVGetInstrumentBar())
            bar->RestoreMode();
    };
    // Staking without real-time checks: the user may change the profile.
    h.manageProfiles = [app] {
        if (G2* g2 = app->GetG2())
            g2->GetConfig().ShowConfigurationMenu(app->GetMainFrame());
    };

    // The tilt-offset dialog the manager keeps takes a mode-37 occupation.
    h.tiltObservation = [app](const G2DataStatistics& statistics, double antennaHeight) {
        // Held is asked only when there is a G2 and may give null; the occupation is then dropped,
        // as this hook never creates the dialog.
        if (CGPSDlgTiltOffset* dialog = app->GetG2() ? CGPSDlgTiltOffset::Held(*app->GetG2()) : nullptr)
            dialog->TakeObservation(statistics, antennaHeight);
    };
    h.showTiltOffset = [app] {
        if (CGPSDlgTiltOffset* dialog = app->GetG2() ? CGPSDlgTiltOffset::Held(*app->GetG2()) : nullptr)
            dialog->ShowDialog();
    };
    // Unlike storePoint, this hook does not own the helper: it passes the raw pointer on and frees
    // nothing, so the caller must act on the returned state.
    h.storeWithHelper = [app](Pnt& point, int flags, CSaveRawHelper* helper, int* antennaChanged, const QString& caption) {
        if (antennaChanged)
            *antennaChanged = 0;
        return StorePointWithHelper(app, point, flags, nullptr, nullptr, helper, caption);
    };
    h.barMeasureMode = [] {
        CT2DialogBar* bar = QVGetInstrumentBar();
        // With no instrument bar the answer is the fixed mode 32.
        return bar ? bar->GetMode() : 32;
    };
}
