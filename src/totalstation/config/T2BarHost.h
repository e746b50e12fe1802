#pragma once

#include <QString>

#include "tools/Shot.h"

class CProgressWnd;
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
    virtual void RunAutoRecordPage() {}
    virtual void SetContinuousRecording(int on) { (void)on; }
};

// Null restores the built-in host. The host is not owned.
void SetT2BarHost(CT2BarHost* host);
CT2BarHost* GetT2BarHost();
