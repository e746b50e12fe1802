#pragma once

#include <QString>

class CSurveyUtility;
class CSvPnts;
class CTDSRaw;
class CXGToolbar;
class IFrameMapView;
class IPickListener;
class NDCModel;
class NDCView;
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
};

CSetupBarsHost& setupBarsHost();
void setSetupBarsHost(CSetupBarsHost* host); // null: the built-in host
