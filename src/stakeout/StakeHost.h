#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/mfc/Geometry.h"
#include "stakeout/StakeKind.h"
#include "tools/Pnt.h"

class AlignmentQV;
class CAutoLocator;
class CSurveyUtility;
class CSvPnts;
class CWnd;
class CgPoint;
class LXDocQV;
class Object;
class Shot;
class StakingListQV;
class StkManager;
struct FigInfo;
struct SegmentPnt;

// What the manager needs of the program: the instruments, the units, the
// instrument bar and the stake bar. The application installs its own; the
// built-in one answers as a program with no instrument.
class CStakeHost
{
public:
    virtual ~CStakeHost() = default;
    virtual int GetInstrumentType() { return StakeKind::None; }
    // Length conversion; unit 0 is the job's unit, 1 metres.
    virtual double ConvertDistance(double value, int fromUnit, int toUnit);
    virtual bool IsLaserLayoutMode() { return false; }
    virtual void SetLaserLayoutMode(int /*on*/) {}
    // False in the builds that carry no automatic layout (the onboard ones):
    // staking never switches the instrument's laser-layout mode there, and
    // the wall and pipe modes get no layout guidance.
    virtual bool HasAutoLayout() { return true; }
    virtual void RefreshInstrumentBar() {}
    virtual int IsStationPoint(const QString& /*id*/) { return 0; }
    // Total station.
    virtual int IsConnected() { return 0; }
    virtual int GetTrackingActive() { return 0; }
    virtual void SetTrackingActive(int /*on*/) {}
    virtual int StakeBarPosition(Pnt* /*point*/) { return 0; }
    virtual int InstrumentBarPosition(Pnt* /*point*/) { return 0; }
    // GNSS: the receiver's current position in the job's grid, unit and
    // local transformation; 0 when there is none.
    virtual int IsReceiverOnline() { return 0; }
    virtual int GnssPosition(Pnt* /*point*/) { return 0; }

    // ---- what the staking launchers need (StkManagerLaunch.cpp)
    // The modal instrument and profile choice.
    virtual void RunInstrumentChoice() {}
    // The observation controller's set-up check; 1 when the station is set up.
    virtual int CheckStationSetup() { return 1; }
    virtual CSvPnts* JobPoints() { return nullptr; }
    virtual StakingListQV* StakingList() { return nullptr; }
    // The occupied station point of the current set-up.
    virtual bool StationPnt(Pnt* /*station*/) { return false; }
    // The stake bar's current target; false when there is no stake bar.
    virtual bool StakeBarTarget(Pnt* /*target*/) { return false; }
    // The frame's staking entries for a target (null: none).
    virtual void ShowStakeTargetBar(const Pnt* /*target*/) {}
    virtual void ShowStakePointBar(const Pnt* /*target*/) {}
    // The job point picker; null when closed without a point.
    virtual CgPoint* PickPoint() { return nullptr; }
    // The stake list dialog without caller or point.
    virtual void ShowStakeList() {}
    // Loads a job point into the map's point tool.
    virtual void SetPointToolPoint(CgPoint* /*point*/) {}

    // ---- what the graphical stake view needs (StakeViewDlg.cpp)
    // The program's stake manager; null before it is made.
    virtual StkManager* StakeManager() { return nullptr; }
    // The map view's rotation in degrees, and its client area on the
    // screen (false without a map view).
    virtual double MapRotation() { return 0.0; }
    virtual bool MapClientScreenRect(CRect* /*rect*/) { return false; }
    // The stake bar's method switch, and its recomputation after the view
    // changed the reference.
    virtual void SetStakeNavigationMethod(int /*method*/) {}
    virtual void StakeSettingsChanged(int /*flag*/) {}
    // The frame's point selection on the map: done gets the accept code
    // (2382) and the point, or another code and null.
    virtual void EnterPointSelection(std::function<int(int code, const Pnt* point)> /*done*/) {}
    virtual void LeavePointSelection() {}
    // The window the view lies in, over its map (the main window); null: a
    // window of its own.
    virtual CWnd* StakeViewOwner() { return nullptr; }

    // ---- what the stake points dialog needs (StkPntDlg.cpp)
    virtual CSurveyUtility* Units() { return nullptr; }
    // A command posted to the main window (2589: the main menu).
    virtual void PostFrameCommand(unsigned /*command*/) {}
    // The map with the map view bar; the dialog shows again when it closes.
    virtual void ShowMapViewBar(CWnd* /*dialog*/) {}

    // ---- what the stake list and stake line dialogs need (StakeListDlg.cpp, StkLineDlg.cpp)
    // The frame's point selection with a prompt; done as EnterPointSelection's.
    virtual void EnterListPointSelection(const QString& /*prompt*/, std::function<int(int, const Pnt*)> /*done*/) {}
    // The selected-area staking bar: done gets the accept code (2382) and the
    // chosen job points; LeaveStakeArea ends the bar.
    virtual void EnterStakeArea(std::function<void(int, const std::vector<Object*>&)> /*done*/) {}
    virtual void LeaveStakeArea() {}
    // The find dialog's text filter on codes: pattern, whole text, case.
    virtual void FindTextFilter(QString* /*pattern*/, int* /*wholeText*/, int* /*matchCase*/) {}
    // Whether the total station's station is set up, and the set-up flow.
    virtual bool HasStationSetup() { return false; }
    virtual void RunStationSetup() {}
    // The open project's design document.
    virtual LXDocQV* JobDesign() { return nullptr; }
    // The line-selection bar on behalf of the stake line dialog.
    virtual void EnterLineSelection(int /*flag*/) {}
    // The point staking bar at station and offset along the line's alignment,
    // and the alignment staking bar, both marked as coming from a stake line.
    virtual void ShowStakePointOnLine(AlignmentQV* /*alignment*/, const Pnt& /*point*/, double /*station*/,
                                      double /*offset*/) {}
    virtual void ShowStakeLineAlignment(AlignmentQV* /*alignment*/) {}
    // Clears the stake bar's from-stake-line flag and empties the map's
    // "stakeline" sketch under "workarea".
    virtual void ForgetStakeLine() {}
    // Writes the program settings file now.
    virtual void SaveProgramSettings() {}
    // The figure store's plan length of a figure, and its point at a
    // distance along it and an offset across (right positive); 0 when it
    // has none.
    virtual double FigureLength(const FigInfo* /*figure*/) { return 0.0; }
    virtual int FigurePointAt(const FigInfo* /*figure*/, double /*distance*/, double /*offset*/, Pnt* /*out*/)
    {
        return 0;
    }
    // The project's figure node whose drawn piece has the key; null when
    // there is none.
    virtual const SegmentPnt* FigureNodeByKey(std::intptr_t /*key*/) { return nullptr; }

    // ---- what the automatic layout engine needs (AutoLocator.cpp)
    // The program's one engine, made on first use; null when there is none.
    virtual CAutoLocator* AutoLocator() { return nullptr; }
    // The open project's folder ending in '/'; empty without a project.
    virtual QString ProjectFolder() { return QString(); }
    // The LogAutoLocator setting.
    virtual int IsLogAutoLocator() { return 0; }
    // The stake bar's target becomes the point (copied) and its caption.
    virtual void SetStakeBarTarget(const Pnt& /*point*/) {}
    // Run result 1 keeps the stake bar staking; 0 ends its staking.
    virtual void SetStakeBarStaking(int /*on*/) {}
    // The stake bar offers the located point for storing.
    virtual void FinishAutoLayout() {}
    // The instrument bar: a shot shown, or a failed measurement's error.
    virtual void DisplayShot(const Shot& /*shot*/) {}
    virtual void ShowMeasureResult(const Shot* /*shot*/, int /*error*/) {}
    virtual void RedrawMap() {}
    // The ID proposed for the next stored point.
    virtual QString NextPointId() { return QString(); }

    // ---- what the automatic layout dialogs need (AutoLocDlgBase.cpp)
    // The frame's line selection, segments only, for the wall (1) or pipe
    // (2) dialog; a chosen segment goes back to that dialog's SetLine.
    virtual void EnterLocatorLineSelection(int /*picker*/) {}
    // The stake list dialog for a caller, which shows again when it closes,
    // and a point (null: none).
    virtual void ShowStakeListFor(CWnd* /*caller*/, const Pnt* /*point*/) {}
};
CStakeHost& stakeHost();
void SetStakeHost(CStakeHost* host); // null: the built-in host
