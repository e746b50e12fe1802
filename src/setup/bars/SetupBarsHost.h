#pragma once

#include <QString>

#include "platform/mfc/WinTypes.h"

class CEdFcfDoc;
class CFigures;
class CMenuApp;
class CSurveyUtility;
class CSvPnts;
class CTDSRaw;
class CXGToolbar;
class IFrameMapView;
class IPickListener;
class NDCModel;
class NDCView;
class Pnt;
class QWidget;
class TraverseCtrl;

// What the traverse-intersection and resection bars need of the program:
// the job's objects, the map and the main window's modes. The application
// installs its own host; without one there is no job and no main window.
class CSetupBarsHost
{
public:
    virtual ~CSetupBarsHost() = default;

    virtual CSurveyUtility* Units() { return nullptr; }
    virtual CSvPnts* Points() { return nullptr; }
    virtual CTDSRaw* RawFile() { return nullptr; }
    virtual TraverseCtrl* Traverse() { return nullptr; }
    virtual NDCModel* Model() { return nullptr; }
    virtual NDCView* View() { return nullptr; }
    virtual void AppendCogoHistory(const QString& /*report*/) {}

    // The main window: its mode (-1 without one), active bar, map, map
    // operator, view-control state and the two bars' modes.
    virtual int FrameMode() { return -1; }
    virtual CXGToolbar* ActiveBar() { return nullptr; }
    virtual IFrameMapView* MapView() { return nullptr; }
    virtual void SetMapOperator(int /*code*/, IPickListener* /*listener*/) {}
    virtual void SetViewControlState(int /*on*/) {}
    virtual void ShowTravIntersect(int /*on*/) {}
    virtual void ShowResectionToolbar(int /*on*/) {}

    // What the view-control bar opens and asks: whether the observation bar
    // is shown, the settings at a page, the surface and background managers,
    // the frame's key step of the view, its widget, and its help pages
    // (kind 0 the view's, 1 and 2 the instrument's, else a mode's).
    virtual bool ObservationBarShown() { return false; }
    virtual void ShowSettings(int /*page*/) {}
    virtual void ShowSurfaceManager() {}
    virtual void ShowBackgroundManager() {}
    virtual bool StepViewByKey(UINT /*key*/) { return false; }
    virtual QWidget* FrameWidget() { return nullptr; }
    virtual bool HasModeHelp(int /*kind*/) { return false; }
    virtual void ShowModeHelp(int /*kind*/) {}

    // What the topographic bars need: the figures, the feature codes, the
    // menu, and the figure line mode (0 none, 2332 line, 2333 spline, 2334
    // arc) with its one setter, which also refreshes the full bar.
    virtual bool HasProgram() { return false; }
    virtual CFigures* Figures() { return nullptr; }
    virtual CEdFcfDoc* FeatureDoc() { return nullptr; }
    virtual CMenuApp* MenuApp() { return nullptr; }
    virtual void GoMenuHome() {}
    virtual int TranslateAutomapCode(QString& /*code*/) { return 0; }
    virtual int LineMode() { return 0; }
    virtual void SetLineMode(int /*mode*/) {}
    // The main window's side of them: full screen back, the mini bar and
    // its two switches, and the bars the alternative full bar opens.
    virtual void RestoreFullScreen() {}
    virtual void ShowMiniToolbar(int /*on*/) {}
    virtual int MiniViewControl() { return 0; }
    virtual void SetMiniViewControl(int /*on*/) {}
    virtual int MiniInstrumentBar() { return 0; }
    virtual void SetMiniInstrumentBar(int /*on*/) {}
    virtual void StartInverse() {}
    virtual void StartOffset() {}
    virtual void StartPattern() {}
    virtual void ShowDrawToolbar(const Pnt* /*first*/) {}
};

CSetupBarsHost& setupBarsHost();
void setSetupBarsHost(CSetupBarsHost* host); // null: the built-in host
