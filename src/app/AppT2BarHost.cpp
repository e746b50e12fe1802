// What the instrument tool bar asks of the program, and the bar's slot in
// the main window.
#include "app/AppT2BarHost.h"
#include "app/BuildProfile.h"

#include "stakeout/AutoLocTHDlg.h"
#include "ui/settings/ProfileRecords.h"
#include "stakeout/bar/StakeBar.h"
#include "stakeout/StkManager.h"

#include <memory>

#include "app/AppInstrumentChoice.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "setup/bars/ResectionToolbar.h"
#include "setup/TraverseCtrl.h"
#include "setup/lines/LineModes.h"
#include "setup/CheckDialogs.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/dialogs/GPSDlgSkyPlot.h"
#include "ui/units/CSurveyUtility.h"
#include "job/points/CSvPnts.h"
#include "measure/bars/ObservationToolbar.h"
#include "measure/entry/DistOffsetDlg.h"
#include "measure/entry/DlgManualShot.h"
#include "measure/entry/ManualDistanceDlg.h"
#include "menus/MenuApp.h"
#include "menus/MenuHost.h"
#include "setup/ReferenceLineDlg.h"
#include "tools/IniConfig.h"
#include "ui/settings/Offsets.h"
#include "totalstation/choice/InstProfDlg.h"
#include "totalstation/config/T2BarHost.h"
#include "totalstation/config/T2DialogBar.h"
#include "totalstation/config/T2LevelDlg.h"
#include "totalstation/config/T2ScanDlg.h"
#include "totalstation/T2.h"
#include "totalstation/config/TargetManager.h"
#include "view/NDCView.h"

namespace {

// Null covers three cases alike: no main window, no bar in the resection slot, or a bar of another
// type there.
CResectionToolbar* resectionBar()
{
    CMainFrame* frame = QVGetMainFrame();
    return frame ? dynamic_cast<CResectionToolbar*>(frame->GetBar(FrameBar::Resection)) : nullptr;
}

// Answers the instrument bar by passing receiver questions to G2, set-up work to TraverseCtrl and
// window requests to the main frame. These are looked up for each call and may be missing, which
// gives 0, an empty text or no action. The line modes, the offset dialog and the reference-line
// dialog are state kept here between shots.
class CAppT2BarHost : public CT2BarHost
{
public:
    // The application pointer is borrowed and has to stay valid as long as the host is registered.
    explicit CAppT2BarHost(CQuorvexApp* app) : m_app(app) {}

    int IsReceiverOnline() override
    {
        G2* g2 = m_app->GetG2();
        return g2 ? g2->IsReceiverOnline() : 0;
    }
    // The driver's flag, set once a base dialog gave the reference
    // receiver its position.
    int IsReferencePositionSet() override
    {
        G2* g2 = m_app->GetG2();
        G2Base* driver = g2 ? g2->GetDriver() : nullptr;
        // Needs a receiver, a driver and a flag of exactly 1; a missing link in that chain reads
        // as not set.
        return driver && driver->m_ReferencePositionSet == 1 ? 1 : 0;
    }

    void ShowGnssTaskMenu() override
    {
        if (G2* g2 = m_app->GetG2())
            g2->ShowTaskMenu();
    }
    int RunGnssMeasure(int mode) override
    {
        G2* g2 = m_app->GetG2();
        return g2 ? g2->RunMeasureCommand(unsigned(mode)) : 0;
    }
    int IsGnssMeasureEnabled() override
    {
        G2* g2 = m_app->GetG2();
        return g2 ? g2->IsPositionUsable() : 0;
    }
    QString GetGnssMeasureButtonText() override
    {
        G2* g2 = m_app->GetG2();
        return g2 ? g2->GetStatusText() : QString();
    }
    QString GetGnssSatellitesText() override
    {
        G2* g2 = m_app->GetG2();
        // Without a receiver this shows a count of 0, while the other receiver texts are empty.
        return g2 ? g2->GetSatellitesUsedText() : QStringLiteral("0");
    }
    void NextGnssInfoValue() override
    {
        if (G2* g2 = m_app->GetG2())
            g2->NextDopItem();
    }
    void ToggleGnssFollow() override
    {
        if (G2* g2 = m_app->GetG2())
            g2->ToggleFollowPosition();
    }
    QString GetGnssInfoValueText() override
    {
        G2* g2 = m_app->GetG2();
        return g2 ? g2->GetDopText() : QString();
    }
    QString GetGnssAntennaHeightText() override
    {
        G2* g2 = m_app->GetG2();
        CSurveyUtility* units = m_app->GetUtility();
        if (!g2 || !units)
            return QString();
        // A height that cannot be reduced has no number, not 0.000.
        bool reduced = false;
        const double height = g2->GetConfig().GetAntennaHeight(0, &reduced);
        // The flag decides, not the value: a true height of 0 is still shown, and a height that
        // could not be reduced gives an empty text. The number is formatted from metres into the
        // job's unit.
        return reduced ? units->FormatLength(height, 0, UL_Metre, UL_Job, -1) : QString();
    }
    int IsGnssContinuousRecording() override
    {
        G2* g2 = m_app->GetG2();
        // The flag is read through load(), so keep that access if the flag is also set from
        // another thread.
        return g2 ? g2->m_ContinuousRecording.load() : 0;
    }
    // Only over a main window with its view.
    void RunSkyPlot() override
    {
        G2* g2 = m_app->GetG2();
        CMainFrame* frame = m_app->GetMainFrame();
        if (!g2 || !frame || !frame->GetView())
            return;
        // The dialog works on a reference to the receiver, which must therefore exist until
        // DoModal returns. This is why the null checks come first.
        CGPSDlgSkyPlot dialog(*g2, frame);
        dialog.DoModal();
    }
    void EditGnssAntenna() override
    {
        if (G2* g2 = m_app->GetG2())
            g2->GetConfig().EditAntenna(m_app->GetMainFrame());
    }
    // The job's coordinate-system choice of the settings menu.
    void RunCoordinateSystemChoice() override { GetMenuHost().RunJobCoordSysSelection(); }
    void EditGnssCorrectionLink() override
    {
        if (G2* g2 = m_app->GetG2())
            g2->GetConfig().EditCorrectionLink(0, m_app->GetMainFrame());
    }

    // The stake manager's choice, as the stake bar's own Store button reads it.
    int IsAutoLayoutStakeMode() override
    {
        StkManager* stake = m_app->GetStakeManager();
        // Asks for AnyLayout, so the answer is 1 whichever of the layout modes covered by that
        // value is running.
        return stake && stake->IsPointStakeMode(StkManager::AnyLayout) ? 1 : 0;
    }

    int GetDefaultMeasureMode() override
    {
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        // A missing controller starts from 2, and the next line also turns values other than 1 and
        // 2 into 2. A stored 0 or 3 thus becomes 2, and the bar sees just these two modes.
        const int mode = ctrl ? ctrl->DefaultMeasureMode : 2;
        return mode == 1 || mode == 2 ? mode : 2;
    }

    CWnd* GetMainWindow() override { return m_app->GetMainFrame(); }
    int IsGroupCodeBarActive() override
    {
        CMainFrame* frame = m_app->GetMainFrame();
        // The active bar is tested for null before the comparison. Otherwise a window with no
        // active bar and no group code bar would compare null with null and report the bar as
        // active.
        return frame && frame->GetActiveBar() && frame->GetActiveBar() == frame->GetBar(FrameBar::GroupCode);
    }
    void ShowGroupCodeToolbar(int on) override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowGroupCodeToolbar(on);
    }
    void ShowResectionToolbar(int on) override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowResectionToolbar(on);
    }
    int ResectionCanMeasure() override
    {
        CResectionToolbar* bar = resectionBar();
        // A resection shot belongs to a chosen point, so measuring is allowed once the bar has
        // one. ControllerShot repeats the same test before it takes the shot.
        return bar && bar->HasPoint() ? 1 : 0;
    }
    void ShowInvertTool() override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowInvertTool(1);
    }
    void ShowBaselineToolbar() override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowBaselineToolbar(1);
    }
    void EndReferenceLine() override
    {
        // Clears the prompt on the map before the topo toolbars come back. The two steps are
        // independent, so a missing view does not keep the toolbars from returning.
        if (NDCView* view = m_app->GetHoopsView())
            view->SetPromptText(QString(), 0);
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowTopoToolbars(1, nullptr);
    }
    void StoreStakedPoint() override
    {
        // Without a stake bar the request is dropped, and no result tells the caller.
        if (CStakeBar* bar = CStakeBar::Instance())
            bar->StoreCurrentPosition();
    }
    void EndStaking() override
    {
        if (CStakeBar* bar = CStakeBar::Instance())
            bar->EndStaking(1);
    }

    void RunMenuPage(int page) override
    {
        CMenuApp* menu = m_app->GetMenuApp();
        if (!menu)
            return;
        // The guard is a local object and lives until the method returns, so it covers both the
        // page change and the showing of the menu.
        NDCRedrawGuard guard;
        menu->PushPage(page);
        menu->Show();
    }
    int ConnectInstrument() override
    {
        const int connected = CInstProfDlg::ConnectInstrument(m_app->GetMainFrame(), 1);
        // Just a successful connection is logged. The result goes back to the caller unchanged, so
        // other codes are not lost.
        if (connected == 1)
            LogInstrumentSelection(m_app);
        return connected;
    }
    // The driver's menu runs basic measurement itself.
    void ShowInstrumentMenu() override
    {
        if (T2* driver = m_app->GetT2())
            driver->RunInstrumentMenu(m_app->GetMainFrame());
    }
    void RunTargetManager() override
    {
        T2* driver = m_app->GetT2();
        // Selection 2 opens the manager on the backsight. Other selections and a missing driver
        // start it with 0.
        RunTargetManagerAndSend(m_app, driver && driver->GetTargetSelection() == 2 ? 1 : 0);
    }
    int EditLayoutTargetHeight(CTH_Data& heights) override
    {
        // The layout target-height dialog belongs to the automatic layout,
        // which the onboard builds do not carry.
        if (BuildProfile::IsOnboard())
            return 0;
        CAutoLocTHDlg dialog;
        // The dialog receives the address of the caller's heights, so they must stay valid until
        // it closes. After OK the dialog's data is copied back and 1 returned; on cancel this
        // method assigns nothing.
        dialog.SetTHData(&heights, 0);
        if (dialog.DoModal() != IDOK)
            return 0;
        heights = *dialog.GetTHData();
        return 1;
    }

    int GetJobPointCount() override
    {
        CSvPnts* points = m_app->GetPoints();
        return points ? points->GetPointCount() : 0;
    }
    int RunController(BarControllerCall call, int arg, const QString& text) override
    {
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        // Without a controller nothing runs, including the line modes, although those do not use
        // it themselves.
        if (!ctrl)
            return 0;
        // Calls without a result of their own report 1 for having been started, which does not
        // mean that they succeeded. The others pass on what the controller or the line mode
        // returns.
        switch (call) {
        case BarControllerCall::RunStationSetup: ctrl->RunStationSetup(arg); return 1;
        case BarControllerCall::TurnToBacksight: ctrl->TurnToBacksight(); return 1;
        case BarControllerCall::DrawSetup: ctrl->DrawSetup(); return 1;
        case BarControllerCall::RunMultiSet: ctrl->RunMultiSet(arg); return 1;
        case BarControllerCall::StartAngleOffset: return ctrl->RunHorzAngleOffset();
        case BarControllerCall::StartAngleOffset2: return ctrl->RunVertAngleOffset();
        // The numbers 11 to 14 name the line modes, and Start and Continue have to agree on them.
        // A line intersection started here with 11 is continued with 11, both below and in
        // RunControllerShot.
        case BarControllerCall::StartLineIntersect: return m_lineModes.Start(11, m_app->GetMainFrame());
        case BarControllerCall::StartLineAngleOffset: return m_lineModes.Start(12, m_app->GetMainFrame());
        case BarControllerCall::StartLineDistanceOffset: return m_lineModes.Start(13, m_app->GetMainFrame());
        case BarControllerCall::StartLinePerpPoint: return m_lineModes.Start(14, m_app->GetMainFrame());
        // The mode menu reopens a line dialog without a new shot.
        case BarControllerCall::LineIntersectResult: return m_lineModes.Continue(11, nullptr);
        case BarControllerCall::LineAngleOffsetResult: return m_lineModes.Continue(12, nullptr);
        case BarControllerCall::LineDistanceOffsetResult: return m_lineModes.Continue(13, nullptr);
        case BarControllerCall::LinePerpPointResult: return m_lineModes.Continue(14, nullptr);
        case BarControllerCall::StartTrilateration: return ctrl->RunTrilateration();
        case BarControllerCall::StartPlanarProjection: ctrl->RunPlanarProjection(); return 1;
        case BarControllerCall::StartRoomSetup: ctrl->RunOccupyRoom(text); return 1;
        case BarControllerCall::StartBenchmark: ctrl->StartBenchmark(); return 1;
        case BarControllerCall::StartPickBacksightPoint: ctrl->StartPickCheckPoint(); return 1;
        case BarControllerCall::ClearPendingPoint: ctrl->ClearPendingPoint(); return 1;
        // Reduces the argument to 1 or 0, so a 2 from the bar becomes 0. Step 2 needs the stored
        // station point and is reached through MoveInstrumentTo.
        case BarControllerCall::MoveInstrument: ctrl->MoveInstrument(arg == 1 ? 1 : 0); return 1;
        // Calls not listed here fall to the base class, so a new call value needs its own case to
        // do work in this host.
        default: return CT2BarHost::RunController(call, arg, text);
        }
    }

    int ControllerShot(int barMode, const Shot& shot) override
    {
        // Mode 4 is the resection. It is handled by its bar and does not need the station
        // controller, so it comes before that lookup.
        if (barMode == 4) {
            CResectionToolbar* bar = resectionBar();
            // Without a chosen point the shot has nothing to belong to, so it is refused with 0
            // and not added.
            if (!bar || !bar->HasPoint())
                return 0;
            bar->AddShot(shot);
            return 1;
        }
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        // Translates the bar's mode into a set-up step: 18 is a backsight shot, 20 a backsight
        // within multiple sets and 19 a laser shot. Another mode, say 5, gives -1 and is refused
        // below before the lock is touched. The test relies on the real steps being 0 or more.
        const int step = barMode == 18   ? TraverseCtrl::StepBacksightShot
                         : barMode == 20 ? TraverseCtrl::StepMultiBacksightShot
                         : barMode == 19 ? TraverseCtrl::StepLaserShot
                                         : -1;
        if (!ctrl || step < 0)
            return 0;
        // The backsight is measured without the lock; the applied set-up
        // searches again.
        ctrl->SuspendLock();
        // The shot goes along by address and has to stay valid during the call. The 1 returned
        // next says that the shot was taken over, not that the set-up was completed.
        ctrl->RunStationSetup(step, nullptr, &shot);
        return 1;
    }

    void SetupStationWithNewPoint(int kind) override { m_app->SetupStationWithNewPoint(kind); }
    // The automatic recording's distance or time, kept with the receiver profile.
    void RunAutoRecordPage() override
    {
        if (G2* g2 = m_app->GetG2())
            g2->GetConfig().EditAutoRecord(m_app->GetMainFrame());
    }

    void RunScanDialog() override { RunT2ScanDialog(nullptr); }
    void RunScanWizard() override { m_app->RunScanWizard(); }

    void SetContinuousRecording(int on) override
    {
        if (G2* g2 = m_app->GetG2())
            g2->SetContinuousRecording(on);
    }

    // ---- the measure road ----
    int RunControllerShot(BarControllerCall call, int arg, Shot& shot) override
    {
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        // As in RunController, a missing controller also blocks the line modes.
        if (!ctrl)
            return 0;
        // Takes the shot to the flow that was waiting for it. The Result cases belong to flows
        // begun through RunController, so the matching Start call has to come first.
        switch (call) {
        case BarControllerCall::RunStationSetup: ctrl->RunStationSetup(arg, nullptr, &shot); return 1;
        // The backsight is measured without the lock; the applied set-up
        // searches again.
        case BarControllerCall::ReleaseLockForBacksight: ctrl->SuspendLock(); return 1;
        // A side shot is a stored foresight under the next point ID.
        case BarControllerCall::StoreSideShot: return ctrl->StoreShot(shot, 120);
        // The controller's own result is returned here, so unlike in the cases that end in a fixed
        // 1, the caller can see a failure.
        case BarControllerCall::QuickStoreShot: return ctrl->QuickStoreShot(shot);
        case BarControllerCall::RunMultiSet: ctrl->RunMultiSet(arg, &shot); return 1;
        case BarControllerCall::AngleOffsetResult: return ctrl->OnHorzAngleOffsetShot(&shot);
        case BarControllerCall::AngleOffset2Result: return ctrl->OnVertAngleOffsetShot(&shot);
        // Continues the mode with the measured shot, where RunController passes null to reopen the
        // dialog without one.
        case BarControllerCall::LineIntersectResult: return m_lineModes.Continue(11, &shot);
        case BarControllerCall::LineAngleOffsetResult: return m_lineModes.Continue(12, &shot);
        case BarControllerCall::LineDistanceOffsetResult: return m_lineModes.Continue(13, &shot);
        case BarControllerCall::LinePerpPointResult: return m_lineModes.Continue(14, &shot);
        case BarControllerCall::RoomSetupResult: return ctrl->OnOccupyRoomShot(&shot, QString());
        case BarControllerCall::BenchmarkResult: ctrl->OnBenchmarkShot(&shot); return 1;
        case BarControllerCall::CheckBacksightResult: ctrl->OnCheckBacksightShot(&shot); return 1;
        case BarControllerCall::ComputePlanarShot: return ctrl->ProjectShotToPlane(shot);
        // Does not use the shot; it just tells whether a check point is waiting, which
        // RunCheckShot needs.
        case BarControllerCall::HasPendingPoint: return ctrl->GetPendingPoint() ? 1 : 0;
        // An unlisted call gives 0 here and is not passed to the base class, unlike in
        // RunController.
        default: return 0;
        }
    }
    int StoreShot(const Shot& shot, int kind, int rawMode, Pnt* stored, int* averaged) override
    {
        // Cleared before the first possible return, so the caller does not read an old value when
        // there is no controller. Null is allowed for callers who do not want the answer.
        if (averaged)
            *averaged = 0;
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        if (!ctrl)
            return 0;
        // The controller's store hands the shot to averaging itself (its
        // helper takes the bar's mode), so rawMode is not needed here. A
        // check shot that went to averaging picks the next check point only
        // once the averaging is confirmed.
        (void)rawMode;
        return ctrl->StoreShot(shot, kind, QString(), stored, nullptr, averaged);
    }
    void ResectionAddShot(const Shot& shot) override
    {
        // Uses the resection branch of ControllerShot, including its test for a chosen point. The
        // result is dropped, so a shot without a point disappears silently.
        ControllerShot(4, shot);
    }
    // The move-instrument flow goes on from the stored new station.
    void MoveInstrumentTo(const Pnt& stored) override
    {
        // Step 2 goes straight to the controller with the stored point, because RunController lets
        // just 0 and 1 through.
        if (TraverseCtrl* ctrl = m_app->GetTraverseCtrl())
            ctrl->MoveInstrument(2, &stored);
    }
    // The check point picked before the shot against the shot; 1 stores it.
    int RunCheckShot(const Shot& shot) override
    {
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        const Pnt* pending = ctrl ? ctrl->GetPendingPoint() : nullptr;
        // Without a picked check point no dialog opens, and 0 means that nothing is to be stored.
        if (!pending)
            return 0;
        // A copy is taken because the controller owns the pending point and could clear or replace
        // it while the dialog is open.
        const Pnt check = *pending;
        CDlgCheckShot dlg(m_app->GetMainFrame());
        return dlg.Run(check, &shot, nullptr);
    }
    void RunLevelDialog() override { RunT2LevelDialog(AfxGetMainWnd()); }
    // Made on the first use of the reference-line mode and kept; each entry
    // into the mode shows it afresh.
    void ShowReferenceLineDialog() override
    {
        if (!m_referenceLineDlg)
            m_referenceLineDlg = std::make_unique<CReferenceLineDlg>(m_app->GetMainFrame());
        // A kept dialog still holds the values of its last use, so each entry resets it after
        // showing it.
        m_referenceLineDlg->ShowModeless(1);
        m_referenceLineDlg->Reset();
    }
    void ReferenceLineAddShot(const Shot& shot) override
    {
        // The dialog is not created here: shots that arrive before the mode was first shown are
        // ignored.
        if (m_referenceLineDlg)
            m_referenceLineDlg->SetShot(shot);
    }
    int GetShotOffsets(double* forward, double* right, double* up) override
    {
        COffsets* offsets = m_app->GetOffsets();
        // With no stored offsets the method returns 0 and leaves the three outputs alone. With 1
        // they are all written, so their addresses must not be null.
        if (!offsets || !offsets->HasValues(0))
            return 0;
        *forward = offsets->StoredFwdBack();
        *right = offsets->StoredRightLeft();
        *up = offsets->StoredUpDown();
        return 1;
    }
    int RunDistanceOffsetDialog(double* forward, double* right, double* up) override
    {
        // Kept so that its direction buttons hold between shots.
        if (!m_offsetDlg)
            m_offsetDlg = std::make_unique<CDistOffsetDlg>(m_app->GetMainFrame());
        // Cancel leaves the outputs untouched and returns 0, so the caller must not use them
        // without checking the result.
        if (m_offsetDlg->DoModal() != IDOK)
            return 0;
        *forward = m_offsetDlg->GetAlong();
        *right = m_offsetDlg->GetLateral();
        *up = m_offsetDlg->GetVertical();
        return 1;
    }
    int RunManualDistanceDialog(double* distance, int* slope) override
    {
        // A new dialog for each call, unlike the offset dialog above, so no entry is carried over
        // by this host.
        CManualDistanceDlg dlg(m_app->GetMainFrame());
        if (dlg.DoModal() != IDOK)
            return 0;
        *distance = dlg.GetDistance();
        *slope = dlg.GetDistanceKind();
        return 1;
    }
    int RunManualShotDialog(Shot* shot) override
    {
        // Hands over the present angles and distance before the dialog is constructed, so it can
        // start from them. The shot is read at once and must not be null.
        CDlgManualShot::RememberLastShot(shot->HA, shot->ZA, shot->SD);
        CDlgManualShot dlg(m_app->GetMainFrame());
        dlg.SetMode(1);
        if (dlg.DoModal() != IDOK)
            return 0;
        // Just the two angles and the distance are replaced, and that after OK. Other members of
        // the shot keep their former values, and a cancelled dialog changes nothing.
        shot->HA = dlg.GetHorizontalAngle();
        shot->ZA = dlg.GetZenithAngle();
        shot->SD = dlg.GetDistance();
        return 1;
    }
    void ShowObservation(const Shot& shot) override
    {
        // The bar takes two shots, and the same one is given for both.
        if (CObservationToolbar* bar = QVGetObservationToolbar())
            bar->ShowObservation(shot, shot, nullptr, QString());
    }
    void PlayMeasuredSound() override { m_app->PlayAppSound(2); }
    // The instrument bar is on the UI thread: the shot goes straight in.
    void SetStakeShot(const Shot& shot) override
    {
        CMainFrame* frame = m_app->GetMainFrame();
        // Asks for the interface and not for a concrete bar class, so the shot reaches whatever
        // bar in the staking slot implements IStakeShotBar. Otherwise it is dropped.
        if (auto* bar = frame ? dynamic_cast<IStakeShotBar*>(frame->GetBar(FrameBar::Staking)) : nullptr)
            bar->SetShot(shot);
    }
    void UpdateStakePosition(const Pnt& point) override
    {
        // The view takes Y before X. A point with X 300 and Y 5000 is passed as 5000, 300 and its
        // height, followed by two zeros.
        if (NDCView* view = m_app->GetHoopsView())
            view->UpdateStakePosition(point.GetY(), point.GetX(), point.GetZ(), 0.0, 0.0);
    }
    void CenterViewOn(const Pnt& point) override
    {
        if (NDCView* view = m_app->GetHoopsView())
            view->CenterOnPoint(point, 0);
    }
    void ClearStakeArrow() override
    {
        if (NDCView* view = m_app->GetHoopsView())
            view->ClearStakeArrow();
    }

private:
    // Not owned by the host.
    CQuorvexApp* m_app;
    // The line measurement dialogs, kept with their slots between shots.
    CLineModes m_lineModes;
    // Empty until the first offset entry, then kept until the host is destroyed.
    std::unique_ptr<CDistOffsetDlg> m_offsetDlg;
    // Null until the mode is first shown, which ReferenceLineAddShot relies on to recognise that
    // there is no dialog.
    std::unique_ptr<CReferenceLineDlg> m_referenceLineDlg;
};

// Owns the host and with it the kept dialogs, so resetting it destroys them too.
std::unique_ptr<CAppT2BarHost> g_host;

} // namespace

void InstallT2BarHost(CQuorvexApp* app)
{
    // Replacing a host also destroys the dialogs and line modes that the earlier one kept.
    g_host = std::make_unique<CAppT2BarHost>(app);
    SetT2BarHost(g_host.get());
    // Registered after the host, so a bar built by this function finds a host already in place.
    // The lambda captures nothing and hands the new bar to its caller, who has to take care of its
    // lifetime.
    RegisterToolbarMaker(FrameBar::Instrument, [](FrameBar, DockEdge edge) -> CXGToolbar* {
        return new CT2DialogBar(edge);
    });
}

void RemoveT2BarHost()
{
    // Taken down in reverse order: first no new instrument bar can be made, then the host pointer
    // is withdrawn, and last the object is destroyed.
    RegisterToolbarMaker(FrameBar::Instrument, nullptr);
    SetT2BarHost(nullptr);
    g_host.reset();
}

CT2DialogBar* QVGetInstrumentBar()
{
    CMainFrame* frame = QVGetMainFrame();
    // Callers need a null check, since the window may be missing or the bar not made yet. The
    // pointer should be asked for again and not stored.
    return frame ? dynamic_cast<CT2DialogBar*>(frame->GetBar(FrameBar::Instrument)) : nullptr;
}

int RunTargetManagerAndSend(CQuorvexApp* app, int startOnBacksight)
{
    // The manager's OK sends the chosen target and EDM mode through the bar
    // under its own window; sending them again here put every command on
    // the line twice.
    CTargetManager manager(app->GetMainFrame(), startOnBacksight);
    // Returns the dialog's own result, so the caller can tell OK from cancel.
    return manager.DoModal();
}
