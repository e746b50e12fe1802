/*
 * Fills the table of callbacks through which the traverse controller reaches the rest of the
 * program. The lambdas hold at most the application pointer and look up the job, frame or
 * instrument bar at the moment of the call, so a bar or window opened later is found without
 * installing again. Where such an object can be missing, the usual answer is to do nothing or to
 * return 0, an empty text or null. Point selection works the other way round: the controller hands
 * in a function, and the main frame's selection mode calls it later.
 */
#include "app/AppTraverseHost.h"

#include "stakeout/AutoLocTHDlg.h"
#include "ui/settings/ProfileRecords.h"

#include "app/AppCoordAvHost.h"
#include "app/AppGnssStoreHost.h"
#include "app/AppT2BarHost.h"
#include "app/BuildProfile.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "job/TDSRaw.h"
#include "job/editpoints/DlgEditPnts.h"
#include "job/points/CSvPnts.h"
#include "linework/figures/CFigures.h"
#include "linework/groupcodes/GroupCodeToolbar.h"
#include "linework/groupcodes/GroupCodes.h"
#include "measure/entry/ManualDistanceDlg.h"
#include "setup/AngleOffsetDlg.h"
#include "setup/CheckDialogs.h"
#include "setup/ModeDialogs.h"
#include "setup/MultiSetListDlg.h"
#include "setup/PlanarProjDlg.h"
#include "setup/ShootBmDlg.h"
#include "setup/TravDefineDlg.h"
#include "setup/TraverseCtrl.h"
#include "setup/TraverseHost.h"
#include "setup/TrilaterationDlg.h"
#include "setup/bars/TopoToolbar1.h"
#include "stakeout/TapeDlg.h"
#include "tools/FeatureControl.h"
#include "tools/figures/FigInfo.h"
#include "totalstation/choice/InstProfDlg.h"
#include "totalstation/config/T2DialogBar.h"
#include "ui/settings/Offsets.h"
#include "job/features/EdFcfDoc.h"
#include "ui/dialogs/Prompt.h"
#include "view/NDCView.h"
#include "view/background/BackGndMgrDlg.h"

namespace {

// The controller keeps the tape layout dialog of stakeout behind its handle.
class TapeModeDialog : public TraverseModeDialog
{
public:
    explicit TapeModeDialog(CWnd* parent) : m_dlg(parent) {}
    int DoModal() override { return m_dlg.DoModal(); }
    void ShowModeless() override { m_dlg.Show(); }

private:
    // Held by value, so the tape dialog ends with this wrapper; whoever shows it modeless has to
    // keep the wrapper for as long as the window is needed.
    CTapeDlg m_dlg;
};

} // namespace

namespace {

// A group code without a feature of its own is offered to the automap
// library before a quick-stored point joins its figure.
void OfferGroupCodeToAutomap(CQuorvexApp* app)
{
    CGroupCodeEngine* codes = app->GetGroupCodeEngine();
    // A missing engine and a switched-off one both give an empty code, which ends the function
    // below without a question.
    const QString code = codes && codes->IsEnabled() ? codes->GetCurrentCode() : QString();
    CEdFcfDoc* features = app->GetFeatureDoc();
    if (code.isEmpty() || !features || features->FindFeatNotDefault(code))
        return;
    CPrompt prompt(app->GetProductTitle(), nullptr, 4);
    // Only the answer 1 adds the code. Any other answer leaves the library as it is, and since
    // nothing is returned, the caller stores its point either way.
    if (prompt.AskYesNo(CLoadStr(21264).arg(code)) == 1)
        AddCodeToAutomapLibrary(app, code);
}

} // namespace

// The application pointer is captured as it is, so the application has to outlive the last call
// through this table.
void InstallTraverseHost(CQuorvexApp* app)
{
    TraverseCtrlHost& host = traverseHost();
    // Starting from a fresh table drops what an earlier install left. An entry that is not
    // assigned below, such as the layout target height on onboard builds, therefore keeps its
    // default.
    host = TraverseCtrlHost();
    host.pointStore = [app] { return app->GetPoints(); };
    host.rawFile = [app] { return app->GetRawFile(); };
    host.mapView = [app] { return app->GetHoopsView(); };
    host.parentWindow = [app]() -> CWnd* { return app->GetMainFrame(); };
    host.runTargetManager = [app](int startOnBacksight) { return RunTargetManagerAndSend(app, startOnBacksight); };
    // The onboard builds carry no automatic layout and so no layout
    // target-height dialog: the set-up's target button opens nothing there.
    if (!BuildProfile::IsOnboard()) {
        // The result says whether the heights changed, not whether the dialog was confirmed:
        // Cancel gives 0, and so does OK with the same values.
        host.editLayoutTargetHeight = [](CTH_Data& heights) {
            CAutoLocTHDlg dialog;
            dialog.SetTHData(&heights, 0);
            // The profile takes the copy only after OK, and only when it differs.
            if (dialog.DoModal() != IDOK || *dialog.GetTHData() == heights)
                return 0;
            heights = *dialog.GetTHData();
            return 1;
        };
    }
    host.pointIdRangeMin = [app] { return app->GetPointIdRangeMin(); };
    host.pointIdRangeMax = [app] { return app->GetPointIdRangeMax(); };
    host.currentCode = [app] { return app->GetCurrentCode(); };
    host.setCurrentCode = [app](const QString& code) { app->SetCurrentCode(code); };
    host.groupCodingOn = [app] {
        CGroupCodeEngine* codes = app->GetGroupCodeEngine();
        return codes && codes->IsEnabled() ? 1 : 0;
    };
    // Unlike the entry above, this does not ask whether coding is enabled. The engine's current
    // code comes back even while group coding is off, so a caller that cares has to check
    // groupCodingOn first.
    host.groupCode = [app] {
        CGroupCodeEngine* codes = app->GetGroupCodeEngine();
        return codes ? codes->GetCurrentCode() : QString();
    };
    // The engine advances first so that the toolbar refresh comes after the new state is set. The
    // refresh stands outside the test and runs without an engine too.
    host.advanceGroupCodes = [app] {
        if (CGroupCodeEngine* codes = app->GetGroupCodeEngine())
            codes->AdvanceAfterStore();
        CGroupCodeToolbar::RefreshAfterStore();
    };
    host.groupCodeAdvances = [app] {
        CGroupCodeEngine* codes = app->GetGroupCodeEngine();
        return codes ? codes->AdvanceCount() : 0;
    };
    // State 2 would follow a point-state flag of the code's feature, but the
    // feature definitions carry no such field (none of the feature-code
    // file's fields is one), so every quick-stored point gets state 1.
    host.pointStateForCode = [](const QString&) { return 1; };
    host.lineMode = [app] { return app->LineMode; };
    host.setLineMode = [app](int mode) { app->SetLineMode(mode); };
    // The number 0 stands for no active figure, whether the figures object or the figure itself is
    // missing.
    host.activeFigure = [app] {
        CFigures* figures = app->GetFigures();
        FigInfo* figure = figures ? figures->GetActiveFigure() : nullptr;
        return figure ? int(figure->number) : 0;
    };
    // The offer comes before the join, so a code accepted there is already in the library when the
    // point reaches its figure. Declining does not stop the join.
    host.addPointToFigure = [app](const Pnt& point, int mode) {
        OfferGroupCodeToAutomap(app);
        return JoinPointToActiveFigure(app, point, mode);
    };
    // The side-shot flag is optional and has to be read while the local dialog still exists. It is
    // written whatever the dialog returned, so the result should be looked at first.
    host.editPoint = [app](Pnt& point, int flags, Shot* shot, const QString& title, int* sideShot) {
        CDlgEditPnts dialog(app->GetMainFrame());
        const int result = dialog.EditPoint(&point, flags, shot, nullptr, title);
        if (sideShot)
            *sideShot = dialog.IsSideShot();
        return result;
    };
    host.storeWithHelper = [app](Pnt& point, int flags, Shot* shot, int* sideShot, CSaveRawHelper* helper) {
        return StorePointWithHelper(app, point, flags, shot, sideShot, helper);
    };
    // Only the total-station set of offsets counts here; values in another set still give 0.
    host.offsetsHaveValues = [app] {
        COffsets* offsets = app->GetOffsets();
        return offsets && offsets->HasValues(COffsets::TotalStation) ? 1 : 0;
    };
    host.advanceOffsets = [app] {
        if (COffsets* offsets = app->GetOffsets())
            offsets->EndNextShotOnly();
    };
    // The topo bar shows the settled next ID (through its command 1282 when
    // asked). Its after-store command 1761 has no handler in the bar or the
    // line command bar, so it changes nothing.
    host.topoBarCommand = [app](int command) {
        // The toolbar is asked for only when there is a frame, and the cast gives null when the
        // present topo toolbar is of another class. In both cases the command is dropped.
        auto* bar = app->GetMainFrame() ? dynamic_cast<CTopoToolbar1*>(app->GetTopoToolbar()) : nullptr;
        TraverseCtrl* ctrl = app->GetTraverseCtrl();
        if (!bar || !ctrl || command == 1761)
            return;
        // The text is set for other commands too; only the second argument differs. Command 1282
        // passes 1, while 1283, for example, would pass 0.
        bar->SetPointIdText(ctrl->GetNextPointIdText(), command == 1282 ? 1 : 0);
    };
    // A result of 0 also stands for a missing bar.
    host.barMode = [] {
        CT2DialogBar* bar = QVGetInstrumentBar();
        return bar ? bar->GetMode() : 0;
    };
    host.setBarMode = [](int mode) {
        if (CT2DialogBar* bar = QVGetInstrumentBar())
            bar->SetMode(mode);
    };
    host.restoreBarMode = [] {
        if (CT2DialogBar* bar = QVGetInstrumentBar())
            bar->RestoreMode();
    };
    // The command is posted rather than sent, so the bar handles it from the message loop after
    // the controller's current step has returned.
    host.postMeasure = [] {
        if (CT2DialogBar* bar = QVGetInstrumentBar())
            bar->PostMessage(WM_COMMAND, 2587, 0);
    };
    // What the bar measures on a backsight (16 angles only, as several
    // backsights start with).
    host.setBacksightMethod = [](int method) {
        if (CT2DialogBar* bar = QVGetInstrumentBar())
            bar->m_nBacksightContent = method;
    };
    // The dialog's own result is ignored and the connection state is returned. Cancelling while an
    // instrument is already connected still reports a connection.
    host.runInstrumentChoice = [app] {
        CInstProfDlg dialog(app->GetMainFrame());
        dialog.DoModal();
        return CInstProfDlg::IsInstrumentConnected();
    };
    host.clearSelectedPoint = [app] {
        if (CMainFrame* frame = app->GetMainFrame())
            frame->SelectPoint(nullptr, nullptr);
    };
    host.restoreFullScreen = [app] {
        if (CMainFrame* frame = app->GetMainFrame())
            frame->RestoreFullScreen();
    };
    // Leaving a point tool that is not shown changes nothing.
    host.pointToolVisible = [app] { return app->GetMainFrame() ? 1 : 0; };
    host.leavePointTool = [app] {
        if (CMainFrame* frame = app->GetMainFrame())
            frame->ShowPointTool(0, nullptr);
    };
    // The assistant's done flag is the application's offered marker: a set-up
    // dialog or the resection bar that ran stops the offer.
    host.setAssistantDone = [app] { app->SetupOffered = 1; };
    host.clearAssistantDone = [app] { app->SetupOffered = 0; };
    host.setViewControlState = [app](int on) {
        if (CMainFrame* frame = app->GetMainFrame())
            frame->SetViewControlState(on);
    };
    // The background layers' rectangle sizes the azimuth line of a set-up
    // without backsight point.
    host.backgroundExtent = [app](double* minE, double* minN, double* maxE, double* maxN) {
        return app->GetBackgroundMgrDlg()->GetExtentBox(minE, minN, maxE, maxN);
    };
    // This program has no legacy bitmap set for high-resolution screens.
    host.legacyHdBitmaps = [] { return 0; };

    // Without a frame the function is called at once with code 0 and no point, before this entry
    // returns, so the caller must be ready for that. Otherwise selection mode stays on as far as
    // this entry goes, and leaveSelectPoint ends it.
    host.enterSelectPoint = [app](const QString& prompt, std::function<void(int, const Pnt*)> done) {
        CMainFrame* frame = app->GetMainFrame();
        if (!frame) {
            done(0, nullptr);
            return;
        }
        // The function is captured by copy because the frame calls it after this entry has
        // returned and its parameters are gone.
        frame->EnterSelectPoint(1, prompt, QString(), [done](int code, const Pnt* p) {
            done(code, p);
            return 0;
        });
    };
    host.leaveSelectPoint = [app] {
        if (CMainFrame* frame = app->GetMainFrame())
            frame->EnterSelectPoint(0);
    };
    host.resetMapOperator = [app] {
        if (CMainFrame* frame = app->GetMainFrame())
            frame->ResetMapOperator();
    };
    host.postMainCommand = [app](int command) {
        if (CMainFrame* frame = app->GetMainFrame())
            frame->PostMessage(WM_COMMAND, WPARAM(command), 0);
    };
    host.runMeasurementMode = [](int item, const QString& text) {
        if (CT2DialogBar* bar = QVGetInstrumentBar())
            bar->RunMeasurementMode(item, text);
    };
    host.showTopoToolbars = [app](int on) {
        if (CMainFrame* frame = app->GetMainFrame())
            frame->ShowTopoToolbars(on, nullptr);
    };
    host.showMapViewBar = [app](CWnd* dialog) {
        if (CMainFrame* frame = app->GetMainFrame())
            frame->ShowMapViewBar(1, dialog);
    };
    host.runHorizontalDistance = &CManualDistanceDlg::RunHorizontal;
    host.fitMapToExtents = [app] {
        if (NDCView* view = app->GetHoopsView())
            view->FitToScene();
    };
    // Writes the bar's field only; changing the mode is left to setBarMode.
    host.setAngleOffsetContent = [](int content) {
        if (CT2DialogBar* bar = QVGetInstrumentBar())
            bar->m_nMode5Content = content;
    };
    // Each call builds a new dialog and hands its ownership to the caller. A kind without a case
    // gives null, which the caller has to test.
    host.makeModeDialog = [app](ModeDialogKind kind) -> std::unique_ptr<TraverseModeDialog> {
        CWnd* parent = app->GetMainFrame();
        switch (kind) {
        case ModeDialogKind::AngleOffset: return std::make_unique<AngleOffsetModeDialog>(parent);
        case ModeDialogKind::PlanarProjection: return std::make_unique<PlanarProjModeDialog>(parent);
        case ModeDialogKind::CheckBacksight: return std::make_unique<CheckBacksightModeDialog>(parent);
        case ModeDialogKind::MultiSetList: return std::make_unique<MultiSetListModeDialog>();
        case ModeDialogKind::Benchmark: return std::make_unique<BenchmarkModeDialog>();
        case ModeDialogKind::Tape: return std::make_unique<TapeModeDialog>(parent);
        case ModeDialogKind::Trilateration: return std::make_unique<TrilaterationModeDialog>(parent);
        // The definition keeps the traverse list for the controller's life.
        case ModeDialogKind::TraverseDefine: return std::make_unique<TravDefineModeDialog>();
        // The line modes run through the bar host's line-dialog controller.
        default: return nullptr;
        }
    };
    host.storeBaselinePnt = [app] { return app->GetStoreBaselinePnt(); };
    // Any non-zero value is stored as 1, so 5 becomes 1.
    host.setStoreBaselinePnt = [app](int on) { app->SetStoreBaselinePnt(on ? 1 : 0); };
    host.defaultDescription = [app](int which) {
        // 0 selects the occupied point and 1 the backsight; every other number falls through to
        // the reference measurement, so 2 and 7 read the same description.
        const Pnt& p = which == 0 ? app->DefaultOccupied : which == 1 ? app->DefaultBacksight : app->ReferMeasPnt;
        return p.GetDesc();
    };
    host.setDefaultDescription = [app](int which, const QString& text) {
        // Uses the same numbering as the reader above. It has to be a reference, since setting the
        // text on a copy would leave the application's point unchanged.
        Pnt& p = which == 0 ? app->DefaultOccupied : which == 1 ? app->DefaultBacksight : app->ReferMeasPnt;
        p.SetDesc(text);
    };
    host.translateAutomapCode = [app](QString& code) { return app->TranslateAutomapCode(code); };
    host.setLineMeasureContent = [](int content) {
        if (CT2DialogBar* bar = QVGetInstrumentBar())
            bar->m_nMode12Content = content;
    };
    // A single pick, in contrast to enterSelectPoint: selection ends here before the result is
    // passed on, and the caller sees a point or null instead of a code.
    host.pickPoint = [](const QString& prompt, std::function<void(const Pnt*)> done) {
        CMainFrame* frame = QVGetMainFrame();
        if (!frame) {
            done(nullptr);
            return;
        }
        frame->EnterSelectPoint(1, prompt, QString(), [done](int code, const Pnt* point) {
            // Both tests are needed: a confirming code without a point, or a point with another
            // code, counts as no pick.
            const bool picked = code == kPickConfirmed && point;
            // Copied before selection mode ends, so the result does not depend on what leaving
            // that mode does to the frame's point.
            const Pnt chosen = picked ? *point : Pnt();
            // The frame is fetched again because the pick happens later, when the earlier pointer
            // may no longer hold.
            if (CMainFrame* f = QVGetMainFrame()) {
                // Selection and map operator are reset before the function is called. In the
                // reverse order, a new pick started from inside it would be cancelled at once.
                f->EnterSelectPoint(0);
                f->SetMapOperator(0, nullptr);
            }
            // The pointer refers to a local copy and is valid only during this call; a receiver
            // that keeps the point must copy it.
            done(picked ? &chosen : nullptr);
            return 1;
        });
    };
}
