#pragma once

#include <QString>
#include <memory>

#include "setup/orientation/COrientate.h"
#include "setup/orientation/StationSetup.h"
#include "tools/DuzStat.h"
#include "tools/Pnt.h"
#include "tools/Shot.h"
#include "tools/base/QVBaseApp.h"

class CgPoint;
class COrientateSetupDlg;
class COrientateResultDlg;
class PointType;
class T2;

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

    // Start-up and project change: a fresh station state and no orientation.
    void Init();
    int InitCount() const { return m_initCount; }
    void SetDefaults();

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
    // went to averaging).
    int StoreShot(const Shot& shot, int kind, const QString& id = QString(), Pnt* outPnt = nullptr,
                  CgPoint** outPoint = nullptr);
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

    // Set when a shot was fine-aimed while the prism was locked: the
    // controller searches again once its current step is done.
    void SetRelockRequest(int on) { m_searchAfterSetup = on ? 1 : 0; }
    int GetRelockRequest() const { return m_searchAfterSetup; }


private:
    int runResultDialog(StationSetup& setup);
    void takeBacksight(const StationSetup* setup, const Shot& shot);
    void openSetup(int multiSet, CgPoint* station, CgPoint* backsight);
    void deleteSetupDialog();
    void backsightShot(const StationSetup* setup, const Shot* shot, int step);
    int setCircle(int setCircleBy, double angle, int relative, int* error);
    void writeSetupNotes(int backsightStored);
    T2* driver() const;
    double instrumentHeightJob() const;

    int m_initCount = 0;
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
    int m_pendingPointSet = 0;
    unsigned m_backsightsReceived = 0;
};
