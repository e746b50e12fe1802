/*
 * Serves the staking code with instrument data, positions, job data and the bars of the main
 * window. Requests arrive at one CAppStakeHost object, which looks up the driver, document, frame
 * or bar it needs at the moment of the call and falls back to 0, null or no action when that is
 * missing. Receiver positions pass through GnssToJobPoint, which turns geodetic values into job
 * coordinates. InstallStakeHost registers the host and also a separate source for the point stake
 * mode; RemoveStakeHost must withdraw both before the host is destroyed.
 */
#include "app/AppStakeHost.h"

#include <memory>

#include "app/AppT2BarHost.h"
#include "app/BuildProfile.h"
#include "app/MainFrame.h"
#include "stakeout/bar/StakeBar.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "app/QuorvexView.h"
#include "cogo/FindDlg.h"
#include "linework/figures/CFigures.h"
#include "job/points/CSvPnts.h"
#include "totalstation/choice/InstProfDlg.h"
#include "coordsys/Transform.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Data.h"
#include "setup/TraverseCtrl.h"
#include "ui/units/COrientate.h"
#include "stakeout/StakeHost.h"
#include "stakeout/StkManager.h"
#include "totalstation/T2.h"
#include "totalstation/config/T2DialogBar.h"
#include "ui/settings/ProfileRecords.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCView.h"
#include "view/toolbars/PointTool.h"

int GnssToJobPoint(CGPSPosition& position, const CSurveyUtility* units, CTransform* transform, double latitude,
                   double longitude, double height, Pnt* point)
{
    // The values start as NOVALUE, so a coordinate that the conversion leaves unset does not look
    // like a real 0.
    double n = NOVALUE, e = NOVALUE, z = NOVALUE;
    // The null check comes first and stops the conversion from running. A result other than 1
    // counts as failure, and the point has not been touched by then.
    if (!point || position.WgsToGrid(latitude, longitude, height, &n, &e, &z) != 1)
        return 0;
    // Converts from unit code 1 to unit code 0. Without a units object the value passes through
    // unchanged.
    auto toJob = [units](double v) { return units ? units->ConvertDistance(v, 1, 0) : v; };
    // The axes change places here: the conversion delivers north before east, while the point
    // takes east as X and north as Y. North 5000 and east 300 become x = 300 and y = 5000.
    double x = toJob(e), y = toJob(n), h = toJob(z);
    // The local transformation comes after the unit conversion, so it works on lengths in the
    // job's unit. It is optional, and null leaves the converted coordinates as they are.
    if (transform)
        transform->TransformPoint(x, y, h);
    point->SetXYZ(x, y, h);
    // Marks the point as defined once its coordinates are in place; the failure path above returns
    // without doing so.
    point->SetDefined(1);
    return 1;
}

namespace {

class CAppStakeHost : public CStakeHost
{
public:
    // Borrows the application, which must outlive this host.
    explicit CAppStakeHost(CQuorvexApp* app) : m_app(app) {}

    int GetInstrumentType() override { return m_app->GetInstrumentType(); }
    double ConvertDistance(double value, int fromUnit, int toUnit) override
    {
        CSurveyUtility* units = m_app->GetUtility();
        // Without a units object the number comes back unconverted, so the caller cannot tell this
        // case from a conversion between equal units.
        return units ? units->ConvertDistance(value, fromUnit, toUnit) : value;
    }
    bool IsLaserLayoutMode() override { return m_app->GetT2() && m_app->GetT2()->IsLaserLayoutMode(); }
    void SetLaserLayoutMode(int on) override
    {
        if (T2* t2 = m_app->GetT2())
            t2->SetLaserLayoutMode(on);
    }
    // This answer also gates AutoLocator and EnterLocatorLineSelection, so an onboard build gets
    // neither a locator nor its line picking.
    bool HasAutoLayout() override { return !BuildProfile::IsOnboard(); }
    void RefreshInstrumentBar() override
    {
        if (CT2DialogBar* bar = QVGetInstrumentBar())
            bar->Refresh();
    }
    int IsStationPoint(const QString& id) override
    {
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        // The conditional covers the whole test: a missing controller gives 0, just like an ID
        // that is not the station's.
        return ctrl && ctrl->GetCurrentOrientation().IsStationPoint(id) ? 1 : 0;
    }
    int IsConnected() override { return m_app->GetT2() && m_app->GetT2()->IsConnected() ? 1 : 0; }
    int GetTrackingActive() override { return m_app->GetT2() ? m_app->GetT2()->IsTrackingActive() : 0; }
    void SetTrackingActive(int on) override
    {
        if (T2* t2 = m_app->GetT2())
            t2->SetTrackingActive(on);
    }
    int StakeBarPosition(Pnt* point) override;
    int InstrumentBarPosition(Pnt* point) override
    {
        CT2DialogBar* bar = QVGetInstrumentBar();
        return bar ? bar->GetLastShotPoint(point) : 0;
    }
    int IsReceiverOnline() override { return m_app->GetG2() ? m_app->GetG2()->IsReceiverOnline() : 0; }
    int GnssPosition(Pnt* point) override
    {
        G2* g2 = m_app->GetG2();
        G2Data data;
        // Leaves with 0 when there is no receiver or no current data, before the point is written.
        if (!g2 || !g2->GetCurrentData(&data))
            return 0;
        const G2DataPosGeod& geod = data.m_Position.m_Geod;
        // The geodetic values go in as the receiver data holds them; units and the local
        // transformation are handled in GnssToJobPoint. Its 0 or 1 is passed on as the result.
        return GnssToJobPoint(g2->GetPositionService(), m_app->GetUtility(), m_app->GetTransform(), geod.m_Lat,
                              geod.m_Lon, geod.m_Height, point);
    }

    // ---- the staking launchers
    void RunInstrumentChoice() override
    {
        CInstProfDlg dialog(m_app->GetMainFrame());
        dialog.DoModal();
    }
    int CheckStationSetup() override
    {
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        // A missing controller gives 0 and does not start a check.
        return ctrl ? ctrl->CheckStationSetup(0) : 0;
    }
    CSvPnts* JobPoints() override
    {
        CQuorvexDoc* doc = m_app->GetProjDoc();
        return doc ? doc->GetPoints() : nullptr;
    }
    StakingListQV* StakingList() override
    {
        CQuorvexDoc* doc = m_app->GetProjDoc();
        return doc ? doc->GetStakingList() : nullptr;
    }
    bool StationPnt(Pnt* station) override
    {
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        const Pnt* p = ctrl ? ctrl->GetCurrentOrientation().GetStationPnt() : nullptr;
        // Both ends are tested before copying, so false means that the caller's point is
        // unchanged.
        if (!p || !station)
            return false;
        *station = *p;
        return true;
    }
    bool StakeBarTarget(Pnt* target) override
    {
        // The result says whether the staking bar exists, not whether a target was written. With a
        // bar and a null target the answer is still true, so null can be used to ask just for the
        // bar.
        CStakeBar* bar = Bar();
        if (bar && target)
            *target = bar->TargetPnt();
        return bar != nullptr;
    }
    void ShowStakeTargetBar(const Pnt* target) override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ShowStakeTargetBar(1, target);
    }
    void ShowStakePointBar(const Pnt* target) override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ShowStakePointBar(1, nullptr, target);
    }
    CgPoint* PickPoint() override
    {
        CMainFrame* frame = QVGetMainFrame();
        // The picker's result is cast without a check at run time, so it has to be a CgPoint or
        // null. Null also stands for a missing frame.
        return frame ? static_cast<CgPoint*>(frame->RunPointPicker(0)) : nullptr;
    }
    void ShowStakeList() override { m_app->ShowStakeList(nullptr, nullptr); }
    void SetPointToolPoint(CgPoint* point) override
    {
        CMainFrame* frame = QVGetMainFrame();
        // A missing frame, a missing bar and a bar of another type all end as a null tool, and the
        // point is then dropped.
        if (auto* tool = frame ? dynamic_cast<CPointTool*>(frame->GetBar(FrameBar::PointTool)) : nullptr)
            tool->SetPoint(point, nullptr);
    }
    CSurveyUtility* Units() override { return m_app->GetUtility(); }
    void PostFrameCommand(unsigned command) override
    {
        // The command is posted, not sent: it waits in the message queue and runs after the
        // current handler has returned. Callers must not expect its effect on the next line.
        if (CMainFrame* frame = QVGetMainFrame())
            frame->PostMessage(WM_COMMAND, command, 0);
    }
    void ShowMapViewBar(CWnd* dialog) override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ShowMapViewBar(1, dialog);
    }

    // ---- the graphical stake view
    StkManager* StakeManager() override { return m_app->GetStakeManager(); }
    double MapRotation() override { return m_app->MapRotation; }
    bool MapClientScreenRect(CRect* rect) override
    {
        CMainFrame* frame = QVGetMainFrame();
        CQuorvexView* view = frame ? frame->GetView() : nullptr;
        // The rectangle is written just when the view and its widget exist, so false leaves the
        // caller's value alone.
        if (!view || !view->GetWidget() || !rect)
            return false;
        *rect = view->GetWindowRect();
        return true;
    }
    void SetStakeNavigationMethod(int method) override
    {
        if (CStakeBar* bar = Bar())
            bar->SetNavigationMethod(method);
    }
    void StakeSettingsChanged(int flag) override
    {
        if (CStakeBar* bar = Bar())
            bar->OnSettingsChanged(flag);
    }
    void EnterPointSelection(std::function<int(int, const Pnt*)> done) override
    {
        // The callback is moved into the frame's selection mode. Without a main window the mode
        // does not start and the callback is dropped without being called.
        if (CMainFrame* frame = QVGetMainFrame())
            frame->EnterSelectPoint(1, QString(), QString(), std::move(done), 1, nullptr, 0);
    }
    void LeavePointSelection() override
    {
        // The 0 ends the mode that was entered with 1, whether it came from EnterPointSelection or
        // EnterListPointSelection.
        if (CMainFrame* frame = QVGetMainFrame())
            frame->EnterSelectPoint(0);
    }
    CWnd* StakeViewOwner() override { return QVGetMainFrame(); }

    // ---- the stake list and stake line dialogs
    void EnterListPointSelection(const QString& prompt, std::function<int(int, const Pnt*)> done) override
    {
        // The same selection mode as in EnterPointSelection, but with the caller's prompt in place
        // of an empty string.
        if (CMainFrame* frame = QVGetMainFrame())
            frame->EnterSelectPoint(1, prompt, QString(), std::move(done), 1, nullptr, 0);
    }
    void EnterStakeArea(std::function<void(int, const std::vector<Object*>&)> done) override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ShowStakeAreaToolbar(1, std::move(done));
    }
    void LeaveStakeArea() override
    {
        // Ending the area mode passes an empty callback, as there is no result to deliver.
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ShowStakeAreaToolbar(0, nullptr);
    }
    void FindTextFilter(QString* pattern, int* wholeText, int* matchCase) override
    {
        // Without a find dialog the three outputs keep their values, so the caller has to fill
        // them with defaults first. When the dialog exists they are written without a null check,
        // so real addresses are required.
        CFindDlg* find = m_app->GetFindDlg();
        if (!find)
            return;
        const FindCriteria& c = find->Criteria();
        *pattern = c.code;
        *wholeText = c.wholeCode;
        *matchCase = c.matchCase;
    }
    bool HasStationSetup() override { return m_app->GetT2() && m_app->GetT2()->IsStationOriented(); }
    void RunStationSetup() override
    {
        if (TraverseCtrl* ctrl = m_app->GetTraverseCtrl())
            ctrl->RunStationSetup(TraverseCtrl::StepOpen);
    }
    LXDocQV* JobDesign() override { return m_app->GetLXDoc(); }
    void EnterLineSelection(int flag) override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ShowSelectLineToolbar(1, CMainFrame::LineCaller::StakeLine, flag);
    }
    void ShowStakePointOnLine(AlignmentQV* alignment, const Pnt& point, double station, double offset) override
    {
        StakePointArgs args;
        // Station and offset travel in the second and third places. Station 25 with offset -2
        // gives 1, 25, -2, 0, 0.
        args.values = {1.0, station, offset, 0.0, 0.0};
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ShowStakePointBar(1, alignment, &point, args);
    }
    void ShowStakeLineAlignment(AlignmentQV* alignment) override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ShowStakeAlignmentBar(1, alignment, -1);
    }
    void ForgetStakeLine() override
    {
        if (CStakeBar* bar = Bar())
            bar->ForgetStakeLine();
    }
    void SaveProgramSettings() override { m_app->SaveSettings(); }
    double FigureLength(const FigInfo* figure) override
    {
        CFigures* figures = Figures();
        // 0.0 is returned for a missing document or figure as well as for a figure without length.
        return figures && figure ? figures->GetFigureLength(figure, 1) : 0.0;
    }
    int FigurePointAt(const FigInfo* figure, double distance, double offset, Pnt* out) override
    {
        CFigures* figures = Figures();
        return figures ? figures->GetPointAtFigureStation(figure, distance, offset, out) : 0;
    }
    const SegmentPnt* FigureNodeByKey(std::intptr_t key) override
    {
        CFigures* figures = Figures();
        // The node is returned by pointer and not copied; null means not found or no figures.
        return figures ? figures->FindNodeByGraphicsKey(key) : nullptr;
    }

    // In an onboard build the application is not even asked, and the caller gets null. Callers
    // therefore need a null check.
    CAutoLocator* AutoLocator() override { return HasAutoLayout() ? m_app->GetAutoLocator() : nullptr; }
    QString ProjectFolder() override { return m_app->GetProjectFolder(); }
    int IsLogAutoLocator() override { return m_app->IsLogAutoLocator(); }
    void SetStakeBarTarget(const Pnt& point) override
    {
        if (CStakeBar* bar = Bar())
            bar->SetAutoLayoutTarget(point);
    }
    // Works in one direction: it can end staking in the bar but does not start it. 1 changes
    // nothing, and 0 calls EndStaking.
    void SetStakeBarStaking(int on) override
    {
        // A run that keeps staking leaves the bar as it is.
        if (CStakeBar* bar = Bar(); bar && on != 1)
            bar->EndStaking(1);
    }
    void FinishAutoLayout() override
    {
        if (CStakeBar* bar = Bar())
            bar->StoreAutoLocatedPoint();
    }
    void DisplayShot(const Shot& shot) override
    {
        if (CT2DialogBar* bar = QVGetInstrumentBar())
            bar->DisplayShot(shot);
    }
    void ShowMeasureResult(const Shot* shot, int error) override
    {
        // A failed measurement may come without a shot. The bar takes a reference, so a default
        // Shot stands in for null and the error code still arrives.
        if (CT2DialogBar* bar = QVGetInstrumentBar())
            bar->OnMeasureResult(shot ? *shot : Shot(), 0, error);
    }
    void RedrawMap() override
    {
        if (NDCView* view = m_app->GetHoopsView())
            view->SafeUpdate(0);
    }
    QString NextPointId() override
    {
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        return ctrl ? ctrl->GetNextPointIdText() : QString();
    }
    void EnterLocatorLineSelection(int picker) override
    {
        // Stops before the frame is looked up, which keeps the line picker closed in builds
        // without the automatic layout.
        if (!HasAutoLayout())
            return;
        // Picker 2 selects the second caller and other values select the first, so both 0 and 1
        // end at LocatorPicker1.
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ShowSelectLineToolbar(1,
                                         picker == 2 ? CMainFrame::LineCaller::LocatorPicker2
                                                     : CMainFrame::LineCaller::LocatorPicker1,
                                         1);
    }
    void ShowStakeListFor(CWnd* caller, const Pnt* point) override { m_app->ShowStakeList(caller, point); }

private:
    CFigures* Figures() const
    {
        CQuorvexDoc* doc = m_app->GetProjDoc();
        // The document hands out a base type, so the cast checks that it really is CFigures. No
        // document or another type gives null, which the figure methods above turn into 0 or null.
        return doc ? dynamic_cast<CFigures*>(doc->GetFiguresBase()) : nullptr;
    }
    // Looks the bar up again on each call and keeps no pointer, because a bar held from earlier
    // could have been closed meanwhile. A bar of another type in the staking slot counts as none.
    static CStakeBar* Bar()
    {
        CMainFrame* frame = QVGetMainFrame();
        return frame ? dynamic_cast<CStakeBar*>(frame->GetBar(FrameBar::Staking)) : nullptr;
    }
    CQuorvexApp* m_app;
};

// Fills the point from the bar's shot and returns the bar's own result; 0 also covers a missing
// window or bar.
int CAppStakeHost::StakeBarPosition(Pnt* point)
{
    CMainFrame* frame = QVGetMainFrame();
    auto* bar = frame ? dynamic_cast<CStakeBar*>(frame->GetBar(FrameBar::Staking)) : nullptr;
    return bar ? bar->GetCurrentPosFromShot(point) : 0;
}

// Sole owner of the host; SetStakeHost receives a plain pointer.
std::unique_ptr<CAppStakeHost> g_host;

} // namespace

void InstallStakeHost(CQuorvexApp* app)
{
    g_host = std::make_unique<CAppStakeHost>(app);
    SetStakeHost(g_host.get());
    // The layout target heights ask whether an automatic-layout mode runs.
    CTH_Data::SetPointStakeModeSource([app] {
        // Runs each time the source is asked, long after the installer has returned, so it
        // captures the application pointer by value. The cast is not checked at run time and
        // relies on the application handing back a StkManager. No manager counts as mode 0.
        auto* stake = static_cast<StkManager*>(app->StakeManagerIfMade());
        return stake ? stake->GetPointStakeMode() : 0;
    });
}

void RemoveStakeHost()
{
    // The empty function removes the lambda that holds the application pointer. It is separate
    // from the host, so destroying the host alone would leave it registered.
    CTH_Data::SetPointStakeModeSource({});
    SetStakeHost(nullptr);
    g_host.reset();
}
