#pragma once

class CSaveRawHelper;

#include <QString>
#include <functional>
#include <memory>

#include "tools/Pnt.h"
#include "tools/Shot.h"

class CTH_Data;

class CSvPnts;
class CTDSRaw;
class CWnd;
class NDCView;
class TraverseModeDialog;
enum class ModeDialogKind;

// What the observation controller asks of the program around it: the job's
// stores, the map, the instrument bar, the topo and group-code bars and the
// main window. Filled by the application (app/AppTraverseHost.cpp); a test
// fills what it needs. An empty entry answers "nothing there".
struct TraverseCtrlHost
{
    std::function<CSvPnts*()> pointStore;
    std::function<CTDSRaw*()> rawFile;
    std::function<NDCView*()> mapView;
    std::function<CWnd*()> parentWindow;

    // The Korvath.ini point-ID range (PointIDRangeMin, PointIDRangeMax).
    std::function<QString()> pointIdRangeMin;
    std::function<QString()> pointIdRangeMax;

    // The main topo bar's current code; with group coding on, the
    // group-code engine's code, its advance after a store and its bar.
    std::function<QString()> currentCode;
    std::function<void(const QString& code)> setCurrentCode;
    std::function<int()> groupCodingOn;
    std::function<QString()> groupCode;
    std::function<void()> advanceGroupCodes;
    // How often the group codes have moved on so far: the store screen moves
    // them on for a new point itself, which a shot stored through it must
    // not do a second time.
    std::function<int()> groupCodeAdvances;
    // Point state of a quick-stored point for its code: 2 when the code's
    // feature asks for it, else 1.
    std::function<int(const QString& code)> pointStateForCode;
    // The line-toggle command in force (0 none, 2332, 2333, 2334) and its change.
    std::function<int()> lineMode;
    std::function<void(int mode)> setLineMode;
    // The active figure's number (0 none); a stored point joins the active
    // figure by the line command, asking first whether a group code without
    // a feature of its own goes into the automap library. The figure's
    // number, 0 when none.
    std::function<int()> activeFigure;
    std::function<int(const Pnt& point, int lineMode)> addPointToFigure;

    // The store/edit point screen: 1 stored (point holds it, sideShot 1
    // for a side shot, 0 for a traverse point), else not stored.
    std::function<int(Pnt& point, int flags, Shot* shot, const QString& title, int* sideShot)> editPoint;
    // The program's store routine with a deferred-record helper: as
    // editPoint, or TraverseCtrl::StoredToAveraging when the shot went to
    // averaging (the averaging manager then owns the helper).
    std::function<int(Pnt& point, int flags, Shot* shot, int* sideShot, CSaveRawHelper* helper)> storeWithHelper;

    // The offset settings hold values (kind 0); after writing them, running
    // offsets in state 1 go to state 2.
    std::function<int()> offsetsHaveValues;
    std::function<void()> advanceOffsets;

    // The main topo tool bar: command 1282 (next ID), 1761 (after a store),
    // 0 refresh.
    std::function<void(int command)> topoBarCommand;

    // The instrument bar.
    std::function<int()> barMode;
    std::function<void(int mode)> setBarMode;
    std::function<void()> restoreBarMode;
    std::function<void()> postMeasure;
    // What the bar measures in the angle-offset modes (16 angles only, 23
    // with distance).
    std::function<void(int content)> setAngleOffsetContent;
    std::function<void(int method)> setBacksightMethod;
    // The instrument and profile choice, run modally; 1 when connected after it.
    std::function<int()> runInstrumentChoice;
    // The target manager, modal (1 opens it on the backsight); its result.
    std::function<int(int startOnBacksight)> runTargetManager;
    // The layout target-height dialog (laser-dot-offset face) on the record,
    // edited in place; 1 when it was changed.
    std::function<int(CTH_Data& heights)> editLayoutTargetHeight;

    // Main window.
    std::function<void()> clearSelectedPoint;
    std::function<void()> restoreFullScreen;
    std::function<int()> pointToolVisible;
    std::function<void()> leavePointTool;
    std::function<void()> setAssistantDone;
    std::function<void()> clearAssistantDone;
    // The view-control state (1: the map model keeps its own colours).
    std::function<void(int on)> setViewControlState;

    // The rectangle enclosing the background layers, world units; false
    // when there is none.
    std::function<bool(double* minE, double* minN, double* maxE, double* maxN)> backgroundExtent;
    // The legacy bitmap set of high-resolution screens is in use.
    std::function<int()> legacyHdBitmaps;

    // Map picks through the main window's select-point mode: entered with
    // a prompt and a completion that hears the select-point command (2382 a
    // point was chosen) and the job point or null; left with leaveSelectPoint.
    std::function<void(const QString& prompt, std::function<void(int command, const Pnt* point)> done)>
        enterSelectPoint;
    std::function<void()> leaveSelectPoint;
    std::function<void()> resetMapOperator;
    // A command posted to the main window (2589 back to the main menu).
    std::function<void(int command)> postMainCommand;
    // The instrument bar's measurement-mode command (item, menu text).
    std::function<void(int item, const QString& text)> runMeasurementMode;
    // The topo tool bars shown (1) or hidden (0), and the map view bar
    // entered for a dialog that comes back when it is left.
    std::function<void(int on)> showTopoToolbars;
    std::function<void(CWnd* dialog)> showMapViewBar;
    // The manual distance entry for a horizontal distance alone, titled;
    // 1 with the distance in metres, else cancelled.
    std::function<int(const QString& title, CWnd* parent, double* metres)> runHorizontalDistance;
    // Fits the map to the drawing and the backgrounds.
    std::function<void()> fitMapToExtents;

    // The measurement-mode dialogs, made on first use; null when the
    // program has none of that kind.
    std::function<std::unique_ptr<TraverseModeDialog>(ModeDialogKind kind)> makeModeDialog;

    // Room set-up settings: SETTINGS StoreBaselinePnt and the remembered
    // descriptions of DEFAULTS (0 OcDesc, 1 BsDesc, 2 ReferMeasPntDesc).
    std::function<int()> storeBaselinePnt;
    std::function<void(int on)> setStoreBaselinePnt;
    std::function<QString(int which)> defaultDescription;
    std::function<void(int which, const QString& text)> setDefaultDescription;
    // The code library's translation of a description; 1 when it changed it.
    std::function<int(QString& code)> translateAutomapCode;
    // The instrument bar's next measurement in the line modes: 16 angles
    // only, 23 angles and distance.
    std::function<void(int content)> setLineMeasureContent;
    // A point picked on the map with the prompt; done gets the picked
    // point, or null when the pick was left. Done runs after the pick mode
    // has ended.
    std::function<void(const QString& prompt, std::function<void(const Pnt* picked)> done)> pickPoint;
};

TraverseCtrlHost& traverseHost();
