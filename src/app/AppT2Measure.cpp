#include "app/AppT2Measure.h"

#include "app/AppT2BarHost.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "frame/FrameInterfaces.h"
#include "messages/RegisteredMessages.h"
#include "job/TDSRaw.h"
#include "measure/entry/DlgManualShot.h"
#include "measure/bars/ObservationToolbar.h"
#include "setup/TraverseCtrl.h"
#include "stakeout/StkManager.h"
#include "stakeout/bar/StakeBar.h"
#include "tools/QvConst.h"
#include "tools/StakeTolerance.h"
#include "tools/Shot.h"
#include "tools/units/UnitCodes.h"
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"
#include "totalstation/config/BasicMeasureDlg.h"
#include "totalstation/config/T2DialogBar.h"
#include "totalstation/config/T2LevelDlg.h"
#include "ui/units/CSurveyUtility.h"

void InstallT2MeasureServices(CQuorvexApp* app)
{
    T2ProgramServices& s = t2Services();
    // The frame's posts store under its own lock: any thread may call them.
    s.postTrackUpdate = [app](double east, double north, double elevation, double speed, double azimuth) {
        if (CMainFrame* frame = app->GetMainFrame())
            frame->PostTrackUpdate(TrackValues::FromTrack(north, east, elevation, speed, azimuth));
    };
    s.postViewRecenter = [app](const Pnt& point) {
        if (CMainFrame* frame = app->GetMainFrame())
            frame->PostViewRecenter(point);
    };
    s.postStakeBarShot = [app](const Shot& given, const Shot& working) {
        if (CMainFrame* frame = app->GetMainFrame())
            frame->PostStakeBarUpdate(&given, &working);
    };
    s.requestRelock = [app] {
        if (TraverseCtrl* ctrl = app->GetTraverseCtrl())
            ctrl->SetRelockRequest(1);
    };
    s.showObservationToolbar = [](int on) {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ShowObservationToolbar(on);
    };
    s.onboardFlag = [app] { return app->OnboardInstrument; };
    s.barMode = [] {
        CT2DialogBar* bar = QVGetInstrumentBar();
        return bar ? bar->GetMode() : 0;
    };
    s.showObservation = [](const Shot& given, const Shot& working, const QString& error, const QString& marker) {
        if (CObservationToolbar* bar = QVGetObservationToolbar())
            bar->ShowObservation(given, working, error.isEmpty() ? nullptr : &error, marker);
    };
    s.runLevelDialog = [](CWnd* parent) { return RunT2LevelDialog(parent ? parent : AfxGetMainWnd()); };
    s.setupObservationPages = [](int kind) {
        if (CObservationToolbar* bar = QVGetObservationToolbar())
            bar->SetupPages(kind);
    };
    s.postMeasureNotice = [app] {
        if (CMainFrame* frame = app->GetMainFrame())
            frame->PostMessage(QvMessages().T2_Measure, 0, 0);
    };
    s.measureSubject = [app]() -> CSubject* {
        CMainFrame* frame = app->GetMainFrame();
        return frame ? frame->GetMeasureSubject() : nullptr;
    };
    s.forwardEscapeToInstrument = [app] {
        CMainFrame* frame = app->GetMainFrame();
        return frame ? frame->ForwardEscapeToInstrument(0) : 0;
    };
    // The driver's basic measurement opens its screen by class name.
    CBasicMeasureDlg::RegisterClass();
    // The demo instrument's shot is typed in; while staking it is proposed
    // near the stake. The entry works in metres, the driver's demo shot in
    // the job's unit (as the staking bar's shot): the distance is converted
    // both ways, or a job in feet would take metres for feet.
    s.runManualShot = [app](const Shot* prefill, Shot& out) {
        const CSurveyUtility* units = app->GetUtility();
        const auto convert = [units](double d, int from, int to) {
            return units && d != NOVALUE ? units->ConvertDistance(d, from, to) : d;
        };
        if (prefill)
            CDlgManualShot::RememberLastShot(prefill->GetHA(), prefill->GetZA(),
                                             convert(prefill->GetSD(), UL_Job, UL_Metre));
        CDlgManualShot dlg(app->GetMainFrame());
        if (dlg.DoModal() != IDOK)
            return 0;
        out.SetHA(dlg.GetHorizontalAngle());
        out.SetZA(dlg.GetZenithAngle());
        out.SetSD(convert(dlg.GetDistance(), UL_Metre, UL_Job));
        return 1;
    };
    s.stakeTargetShot = [](Shot& out) {
        CStakeBar* bar = CStakeBar::Instance();
        return bar && bar->GetTargetShot(&out) == 1;
    };
    s.stakingTolerance = [app] {
        StkManager* stake = app->GetStakeManager();
        return stake ? stake->GetTolerance(0) : kDefaultStakeTolerance;
    };
    if (CTDSRaw* raw = app->GetRawFile())
        raw->SetInstrumentHeightSource([app] {
            T2* t2 = app->GetT2();
            return t2 ? t2->GetTargetHeight(4) : NOVALUE;
        });
}
