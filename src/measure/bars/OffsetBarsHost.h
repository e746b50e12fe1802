#pragma once

#include <QString>
#include <functional>

class CFigures;
class CSurveyUtility;
class CSvPnts;
class CTDSRaw;
class FeatureControl;
class IPickListener;
class LXDocQV;
class NDCModel;
class NDCView;
class Object;
class Pnt;
class TraverseCtrl;

// What the station-and-offset and offset-intersection bars need of the
// program: the job's objects, the map and the main window's modes. The
// application installs its own host; without one there is no program, no
// job and no main window.
class COffsetBarsHost
{
public:
    virtual ~COffsetBarsHost() = default;

    virtual bool HasProgram() { return false; }
    virtual int IsLandscape() { return 0; }
    virtual CSurveyUtility* Units() { return nullptr; }
    virtual CSvPnts* Points() { return nullptr; }
    virtual CFigures* Figures() { return nullptr; }
    virtual CTDSRaw* RawFile() { return nullptr; }
    virtual TraverseCtrl* Traverse() { return nullptr; }
    virtual FeatureControl* CurrentFeature() { return nullptr; }
    // The job's own design document.
    virtual LXDocQV* JobDesign() { return nullptr; }
    // The project's work-area object, when there is a project.
    virtual void SetWorkAreaObject(Object* /*object*/) {}
    virtual NDCModel* Model() { return nullptr; }
    virtual NDCView* View() { return nullptr; }

    // The main window: its mode (-1 without one), the point chooser, the
    // map operator, the two bars' modes and the main menu after the current
    // message.
    using PointChosen = std::function<int(int code, const Pnt* point)>;
    virtual int FrameMode() { return -1; }
    virtual void EnterSelectPoint(int /*on*/, const QString& /*prompt*/, const QString& /*proposal*/,
                                  PointChosen /*done*/) {}
    virtual void SetMapOperator(int /*code*/, IPickListener* /*listener*/) {}
    virtual void LeaveOffsetIntersection() {}
    virtual void PostShowMainMenu() {}
    // Leaves the station-and-offset mode; with postMenu the main menu follows.
    virtual void LeaveOffsetTool(int /*postMenu*/) {}
    // The line selection bar, which hands its line back to the offset bar.
    virtual void SelectLineForOffsetTool() {}
};

COffsetBarsHost& offsetBarsHost();
void setOffsetBarsHost(COffsetBarsHost* host); // null: the built-in host
