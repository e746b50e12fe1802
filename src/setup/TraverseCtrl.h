#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "ui/units/COrientate.h"
#include "setup/orientation/StationSetup.h"
#include "tools/DuzStat.h"
#include "tools/Pnt.h"
#include "tools/Shot.h"
#include "tools/base/QVBaseApp.h"

class CgPoint;
class CMultiSetObsDlg;
class COccupyRoomDlg;
class COrientateSetupDlg;
class COrientateFarloSetupDlg;
class CDlgMultiBacksight;
class COrientateResultDlg;
class PointType;
class T2;
class TraverseModeDialog;
enum class ModeDialogKind;

// The total-station observation controller held by the application: the
// orientation in force, the set-up being prepared, the station state of the
// last shot and traverse leg, the next point ID, and the station set-up
// flow. It stores shots as points with their raw records and draws the
// set-up on the map. Everything runs on the user-interface thread.
class TraverseCtrl : public CTraverseCtrlBase
{
public:
    // Results of CheckPointStored-style stores from the application's store
    // routine: the shot went to averaging, nothing stored here.
    static constexpr int StoredToAveraging = 123456;
    // Added to the store screen's mode flags of a measured shot: the screen
    // offers to store it as a traverse point beside the side shot.
    static constexpr int StoreFlagTraverseOffered = 0x20000;
    // Set-up steps of RunStationSetup.
    enum SetupStep : int
    {
        StepOpen = 0,
        StepMultiBacksight = 1,
        StepOpenMultiSet = 2,
        StepSetupOk = 3,
        StepNextBacksight = 4,
        StepBacksightShot = 5,
        StepMultiBacksightShot = 6,
        StepMultiBacksightOk = 7,
        StepCancel = 8,
        StepLaserOpen = 9,
        StepLaserDone = 10,
        StepLaserShot = 11,
    };

    TraverseCtrl();
    ~TraverseCtrl() override;
    TraverseCtrl(const TraverseCtrl&) = delete;
    TraverseCtrl& operator=(const TraverseCtrl&) = delete;

    // The controller the map-pick callbacks reach; the last made or initialised.
    static TraverseCtrl* Current();
    // The program's station state, else the current controller's; null
    // without either.
    static DuzStat* CurrentStationState();

    // Start-up and project change: a fresh station state and no orientation.
    void Init();
    int InitCount() const { return m_initCount; }
    void SetDefaults();

    // What station set-up is held, from the orientation in force: none,
    // one complete (station, height and backsight observed) or a station
    // still being oriented. A station point that has left the job, or a
    // closed job, holds none: the orientation's point would be a stale
    // reference.
    enum SetupState : int
    {
        SetupNone = 0,
        SetupComplete = 1,
        SetupStationOnly = 2,
    };
    int GetSetupState();
    // Whether the open job still holds this very point: its address is
    // looked up first (a freed one is safe to ask about), then its serial,
    // since a point stored later may lie where a deleted one was.
    static bool JobHolds(const CgPointRef& point);
    static bool JobHolds(const CgPoint* point) = delete;
    // 1 from a reset (start-up, project change) until a set-up is applied
    // here: an orientation then held came from the job, not from this run.
    int GetResetFlag() const { return m_resetFlag; }

    DuzStat* GetDuzStat() { return m_pDuzStat.get(); }
    COrientate& GetCurrentOrientation() { return m_current; }
    COrientate* GetOrientation() override { return &m_current; }
    StationSetup& GetPreparedSetup() { return m_setup; }
    COrientate& GetMultiSetOrientation() { return m_multiSet; }

    // ---- settings (SETTINGS of Korvath.ini) ----
    int DefaultMeasureMode = 2; // 1 or 2
    int QuickMeasureMode = 0;
    int TraverseReciprocate = 0;
    int ShowUseLastSetup = 1;
    int UseAssistantOnOpen = 0;
    // 1 before a set-up that starts from a stored occupied point.
    int SetupStartKind = 0;
    int GetUseAssistantOnOpen() const { return UseAssistantOnOpen; }
    void SetUseAssistantOnOpen(int on) { UseAssistantOnOpen = on ? 1 : 0; }
    void RequestSearchAfterSetup() { m_searchAfterSetup = 1; }
    int GetSearchAfterSetup() const { return m_searchAfterSetup; }

    // ---- next point ID ----
    // The text (or the held ID, or the range's lower bound) moved on to the
    // first free name; show 1 tells the topo bar (with its command 1282 when
    // topoArg is not 0).
    void SetNextPointId(const QString& text, int topoArg, int show);
    void SetNextPointIdText(const QString& text, int topoArg, int show) { SetNextPointId(text, topoArg, show); }
    void GetNextPointId(QString& out) const { out = m_nextPointId; }
    QString GetNextPointIdText() const { return m_nextPointId; }
    void ResetNextPointId();

    // ---- storing shots ----
    // Through the store/edit screen; 1 stored, 0 not (also when the shot
    // went to averaging, which sets averaged when given).
    int StoreShot(const Shot& shot, int kind, const QString& id = QString(), Pnt* outPnt = nullptr,
                  CgPoint** outPoint = nullptr, int* averaged = nullptr);
    // Without the screen, under the next point ID; 1 stored.
    int QuickStoreShot(const Shot& shot);
    // The raw records of a stored shot. 0 after recentring the view, else
    // whether the driver took a changed target height.
    int WriteShotRecords(int kind, const Shot& shot, double measuredTargetHeight, Pnt& stored, int sideShot);

    // ---- map ----
    // The "orientation" overlay of the map: station, backsight and the line
    // between them (or along the azimuth); null draws the current one.
    void DrawSetup(COrientate* orientation = nullptr);
    int GetPointSymbol(PointType* point) override;

    // ---- station set-up flow ----
    void RunStationSetup(int step, const StationSetup* setup = nullptr, const Shot* shot = nullptr,
                         CgPoint* station = nullptr, CgPoint* backsight = nullptr);
    // F: set the circle to the measured reading plus angle; R: the
    // instrument may have turned since the backsight was measured. 1 when
    // the set-up was applied.
    int ApplyStationSetup(int setCircleBy, double angle, int relative);
    // 1 applied, 0 cancelled, 2 neither.
    int RunSetupResult(const StationSetup& setup, const Shot& backsight);
    void StoreReciprocalPoint(StationSetup& setup);
    void ComputeBacksightChecks(StationSetup& setup);
    void TurnToBacksight();
    int CheckStationSetup(int noticeOnly);
    void SuspendLock();
    int GetLockSuspended() const { return m_lockSuspended; }

    COrientateSetupDlg* GetSetupDialog() const { return m_setupDlg; }
    COrientateFarloSetupDlg* GetLaserSetupDialog() const { return m_laserDlg; }
    CDlgMultiBacksight* GetMultiBacksightDialog() const { return m_multiDlg; }
    // Multiple backsights: the row's backsight observed once more (step 4
    // from that row).
    void ObserveBacksightAgain(int row);

    // Set when a shot was fine-aimed while the prism was locked: the
    // controller searches again once its current step is done.
    void SetRelockRequest(int on) { m_searchAfterSetup = on ? 1 : 0; }
    int GetRelockRequest() const { return m_searchAfterSetup; }

    // ---- measurement-mode hooks of the instrument bar ----
    // Run hooks (the mode chosen from the menu) answer 1 when the bar keeps
    // the mode, 0 when it goes back to its previous one; shot hooks take
    // the shot measured in the mode.
    int RunHorzAngleOffset();
    int OnHorzAngleOffsetShot(const Shot* shot);
    int RunVertAngleOffset();
    int OnVertAngleOffsetShot(const Shot* shot);
    int RunTrilateration();
    int RunOccupyRoom(const QString& title);
    int OnOccupyRoomShot(const Shot* shot, const QString& title);
    COccupyRoomDlg* GetOccupyRoomDlg() const { return m_roomDlg.get(); }

    // Check shot (bar mode 26) and benchmark (24) share the pending point.
    void StartPickCheckPoint();
    void OnCheckPointPicked(int command, const Pnt* point);
    const Pnt* GetPendingPoint() const { return m_pendingPointSet == 1 ? &m_pendingPoint : nullptr; }
    void ClearPendingPoint();
    void StartBenchmark();
    void OnBenchmarkShot(const Shot* shot);
    void OnBenchmarkPicked(int command, const Pnt* point);
    double GetBenchmarkHeight() const { return m_benchmarkHeight; }
    void OnCheckBacksightShot(const Shot* shot);

    // Vertical plane (bar mode 10) through the status record's points A, B.
    void RunPlanarProjection();
    void OnPlanePointPicked(int which, int command, const Pnt* point);
    // Replaces an angles-only shot by the observation of the point where
    // the line of sight meets the plane; 1 when it did.
    int ProjectShotToPlane(Shot& shot);

    void RunTraverseDefine();
    void OnTraverseDefinePicked(int slot, int command, const Pnt* point);
    TraverseModeDialog* GetTraverseData();
    // The traverse definition's list, which the raw-file replay keeps.
    CTraverseList* GetTraverseList() override;

    // ---- multi-set rounds and moving the instrument ----
    void RunMultiSet(int step, const Shot* shot = nullptr);
    void MoveInstrument(int step, const Pnt* newStation = nullptr);
    // The observations dialog whose target is being stored: a stored shot
    // of kind 2005 has it write the rounds' raw block first.
    // The driver's instrument height in the job's unit.
    double instrumentHeightJob() const;
    void SetActiveMultiSetDialog(CMultiSetObsDlg* dlg) { m_activeMultiSet = dlg; }
    CMultiSetObsDlg* GetActiveMultiSetDialog() const { return m_activeMultiSet; }

    // The mode dialog of that kind, made on first use; null when the
    // program makes none.
    TraverseModeDialog* GetModeDialog(ModeDialogKind kind);
    // The tape layout dialog (shown through ShowModeless); null when the
    // program makes none.
    TraverseModeDialog* GetTapeDlg();


private:
    int runResultDialog(StationSetup& setup);
    void takeBacksight(const StationSetup* setup, const Shot& shot);
    void openSetup(int multiSet, CgPoint* station, CgPoint* backsight);
    void deleteSetupDialog();
    void deleteLaserDialog();
    void nextBacksight();
    void multiBacksightShot(const Shot* shot);
    void acceptMultiBacksight(const StationSetup* setup);
    void backsightShot(const StationSetup* setup, const Shot* shot, int step);
    int setCircle(int setCircleBy, double angle, int relative, int* error);
    void writeSetupNotes(int backsightStored);
    int runModeDialog(ModeDialogKind kind, const Shot* shot, int mode, int clear);
    void pick(int prompt, std::function<void(TraverseCtrl*, int command, const Pnt* point)> then);
    T2* driver() const;

    int m_initCount = 0;
    int m_resetFlag = 0;
    Pnt m_pendingPoint;
    double m_benchmarkHeight = 0.0;
    Shot m_benchmarkShot;
    unsigned m_backsightsPrompted = 0;
    std::unique_ptr<DuzStat> m_pDuzStat;
    StationSetup m_setup;
    int m_lockSuspended = 0;
    int m_searchAfterSetup = 0;
    COrientate m_current;
    COrientate m_multiSet;
    QString m_nextPointId;
    COrientateSetupDlg* m_setupDlg = nullptr;
    COrientateFarloSetupDlg* m_laserDlg = nullptr;
    CDlgMultiBacksight* m_multiDlg = nullptr;
    int m_pendingPointSet = 0;
    unsigned m_backsightsReceived = 0;
    std::map<ModeDialogKind, std::unique_ptr<TraverseModeDialog>> m_modeDialogs;
    std::unique_ptr<COccupyRoomDlg> m_roomDlg;
    CMultiSetObsDlg* m_activeMultiSet = nullptr;
};
