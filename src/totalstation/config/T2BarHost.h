#pragma once

#include <QString>

#include "tools/Pnt.h"
#include "tools/Shot.h"

class CProgressWnd;
class CTH_Data;
class CWnd;
class T2;

// The observation controller's operations the instrument bar starts.
enum class BarControllerCall
{
    RunMultiSet,              // argument: the multi-set start kind
    AngleOffsetResult,
    AngleOffset2Result,
    LineIntersectResult,
    LineAngleOffsetResult,
    LineDistanceOffsetResult,
    LinePerpPointResult,
    RunStationSetup,          // argument: the set-up kind
    RoomSetupResult,
    BenchmarkResult,
    CheckBacksightResult,
    ClearPendingPoint,
    MoveInstrument,           // argument: 1 start, 0 end
    StartAngleOffset,
    StartAngleOffset2,
    StartLineIntersect,
    StartLineAngleOffset,
    StartLineDistanceOffset,
    StartLinePerpPoint,
    StartTrilateration,
    StartPlanarProjection,
    StartRoomSetup,           // text: the dialog's title
    StartBenchmark,
    TurnToBacksight,
    StartPickBacksightPoint,
    DrawSetup,                // redraws the station symbols of the map
    // Result calls of the measure road; they take the shot (RunControllerShot).
    StoreSideShot,
    QuickStoreShot,           // the next point ID and current code, no store dialog
    ComputePlanarShot,        // the shot is replaced by its planar projection
    ReleaseLockForBacksight,
    HasPendingPoint,
};

// What the instrument tool bar asks of the program above the instrument
// library: the application's objects and settings, the main window's bars,
// the menu tree, the observation controller, staking and GNSS. The program
// installs its own (app/AppT2BarHost.cpp); the built-in one answers from the
// application object alone.
class CT2BarHost
{
public:
    virtual ~CT2BarHost() = default;

    // Instrument type (InstrumentType codes) and the total-station driver.
    virtual int GetInstrumentType();
    virtual T2* GetDriver();
    virtual int IsLandscape();
    // The GNSS manager's receiver is online; its reference position is set.
    virtual int IsReceiverOnline() { return 0; }
    virtual int IsReferencePositionSet() { return 0; }
    // The GNSS manager's side of the bar's GNSS buttons: the task menu, one
    // measure command (the bar's mode), whether the current position may be
    // measured, the captions (solution, satellites used, the stepped value,
    // the antenna height) and continuous recording.
    virtual void ShowGnssTaskMenu() {}
    virtual int RunGnssMeasure(int mode) { (void)mode; return 0; }
    virtual int IsGnssMeasureEnabled() { return 0; }
    virtual QString GetGnssMeasureButtonText() { return QString(); }
    virtual QString GetGnssSatellitesText() { return QStringLiteral("0"); }
    virtual void NextGnssInfoValue() {}
    // A tap of the follow button: the map's following of the receiver.
    virtual void ToggleGnssFollow() {}
    virtual QString GetGnssInfoValueText() { return QString(); }
    virtual QString GetGnssAntennaHeightText() { return QString(); }
    virtual int IsGnssContinuousRecording() { return 0; }
    // The satellite sky plot; the antenna page of the working profile.
    virtual void RunSkyPlot() {}
    virtual void EditGnssAntenna() {}
    // After a posted message: the coordinate-system choice; the GNSS
    // correction-link page.
    virtual void RunCoordinateSystemChoice() {}
    virtual void EditGnssCorrectionLink() {}
    // The station set-up is complete.
    virtual int IsStationOriented();
    // Laser layout (reflectorless staking) is on.
    virtual int IsLaserLayoutMode();
    // The observation controller's default measure mode (1 or 2).
    virtual int GetDefaultMeasureMode() { return 2; }
    // The stake manager's point-stake mode is an automatic layout mode.
    virtual int IsAutoLayoutStakeMode() { return 0; }

    // Main window.
    virtual CWnd* GetMainWindow();
    virtual int IsGroupCodeBarActive() { return 0; }
    virtual void ShowGroupCodeToolbar(int on) { (void)on; }
    virtual void ShowResectionToolbar(int on) { (void)on; }
    virtual int ResectionCanMeasure() { return 0; }
    virtual void ShowInvertTool() {}
    virtual void ShowBaselineToolbar() {}
    // Clears the view's prompt line and shows the topo bars again.
    virtual void EndReferenceLine() {}
    // The staking bar's store-staked-point command; its end of staking.
    virtual void StoreStakedPoint() {}
    virtual void EndStaking() {}

    // Menus and dialogs of other subsystems.
    virtual void RunMenuPage(int page) { (void)page; }
    virtual void ShowInstrumentMenu() {}
    // The idle set's Connect: the instrument of the current kind connected
    // as the choice dialog connects it, without showing the dialog, and the
    // selection noted in the raw file; 1 when it connected.
    virtual int ConnectInstrument() { return 0; }
    // The target manager; after OK the current target goes to the instrument.
    virtual void RunTargetManager() {}
    // The layout target heights of laser layout, edited in place; 1 on OK.
    // Without the program's dialog nothing is edited and the heights stay.
    virtual int EditLayoutTargetHeight(CTH_Data& heights)
    {
        (void)heights;
        return 0;
    }
    virtual int RunController(BarControllerCall call, int arg, const QString& text);
    // A shot measured in a set-up mode of the bar (18 backsight, 19 laser
    // backsight, 20 one of several backsights) for the observation
    // controller; 1 when a controller took it.
    virtual int ControllerShot(int barMode, const Shot& shot)
    {
        (void)barMode;
        (void)shot;
        return 0;
    }
    virtual int GetJobPointCount() { return 0; }
    virtual void SetupStationWithNewPoint(int kind) { (void)kind; }
    virtual void ShowReferenceLineDialog() {}
    virtual void RunScanDialog() {}
    // The scan wizard of the instrument-mounted builds.
    virtual void RunScanWizard() {}
    virtual void RunAutoRecordPage() {}
    virtual void SetContinuousRecording(int on) { (void)on; }

    // ---- the measure road ----
    // A controller operation on a measured shot (the result calls of the
    // measure modes and the calls above); what the operation returns.
    virtual int RunControllerShot(BarControllerCall call, int arg, Shot& shot);
    // Stores the shot as a point of the job with the raw record kind; rawMode
    // is the bar mode whose raw saver goes with it, or -1 for none. 1 stored;
    // averaged (when given) is set when the point went to averaging instead.
    virtual int StoreShot(const Shot& shot, int kind, int rawMode, Pnt* stored, int* averaged);
    // The check-shot dialog against the controller's pending point; 1 to store.
    virtual int RunCheckShot(const Shot& shot) { (void)shot; return 0; }
    // The move-instrument flow's new station: the point just stored.
    virtual void MoveInstrumentTo(const Pnt& stored) { (void)stored; }
    virtual void ResectionAddShot(const Shot& shot) { (void)shot; }
    virtual void ReferenceLineAddShot(const Shot& shot) { (void)shot; }
    // Lengths here are metres. The offsets in force (forward, right, up);
    // 0 when none apply.
    virtual int GetShotOffsets(double* forward, double* right, double* up);
    // Entry dialogs; 1 on OK with the values filled. The distance-offset
    // dialog is kept between runs.
    virtual int RunDistanceOffsetDialog(double* forward, double* right, double* up)
    {
        (void)forward, (void)right, (void)up;
        return 0;
    }
    // slope is 1 when a slope distance was entered, 0 for a horizontal one.
    virtual int RunManualDistanceDialog(double* distance, int* slope) { (void)distance, (void)slope; return 0; }
    // Preloaded with the shot; angles in degrees.
    virtual int RunManualShotDialog(Shot* shot) { (void)shot; return 0; }
    // The electronic level dialog, modal.
    virtual void RunLevelDialog() {}
    // Displays of a measured shot.
    virtual void ShowObservation(const Shot& shot) { (void)shot; }
    virtual void PlayMeasuredSound();
    virtual void SetStakeShot(const Shot& shot) { (void)shot; }
    virtual void UpdateStakePosition(const Pnt& point) { (void)point; }
    virtual void CenterViewOn(const Pnt& point) { (void)point; }
    virtual void ClearStakeArrow() {}
    // The total-station profile asks for the level check before measuring.
    virtual int GetCheckLevel();
};

// Null restores the built-in host. The host is not owned.
void SetT2BarHost(CT2BarHost* host);
CT2BarHost* GetT2BarHost();
