#pragma once

#include <QList>
#include <QString>
#include <functional>

class C3DSettingsDlg;
class CFigures;
class CgPointsQV;
class CSvPnts;
class FeatureControl;
class CSurveyUtility;
class CTDSRaw;
class CWnd;
class IFrameMapView;
class IPickListener;
class NDCModel;
class NDCView;
class Object;
class Pnt;
class TraverseCtrl;

// What the map view, 3D grid, point selection and line selection bars need
// of the program: the job's objects, the project's work area and design
// objects, the map and the main window's modes. The application installs
// its own host; without one there is no program, job or main window.
class CMapBarsHost
{
public:
    virtual ~CMapBarsHost() = default;

    virtual bool HasProgram() { return false; }
    virtual int IsLandscape() { return 0; }
    virtual void PlayAppSound(int /*type*/) {}
    virtual CSurveyUtility* Units() { return nullptr; }
    virtual CTDSRaw* RawFile() { return nullptr; }
    virtual CSvPnts* Points() { return nullptr; }
    virtual CFigures* Figures() { return nullptr; }
    // The feature of the code in use.
    virtual FeatureControl* CurrentFeature() { return nullptr; }
    virtual TraverseCtrl* Traverse() { return nullptr; }
    virtual NDCModel* Model() { return nullptr; }
    virtual NDCView* View() { return nullptr; }

    // The project: its settings file, the job's point group, the work-area
    // object, the design object chosen last and the design objects in the
    // program's order (none without a project).
    virtual void SaveProjectIni() {}
    virtual CgPointsQV* JobPointGroup() { return nullptr; }
    virtual Object* WorkAreaObject() { return nullptr; }
    virtual void SetWorkAreaObject(Object* /*object*/) {}
    virtual void WorkOnSelectedDesignObject() {}
    virtual void CollectDesignObjects(QList<Object*>* /*list*/) {}

    // The main window: its mode (-1 without one), map, map operator, point
    // chooser and picker, the map view bar, and the line selection bar left
    // for its caller.
    virtual int FrameMode() { return -1; }
    virtual IFrameMapView* MapView() { return nullptr; }
    virtual void SetMapOperator(int /*code*/, IPickListener* /*listener*/) {}
    virtual void ResetMapOperator() {}
    virtual int MapOperator() { return -1; }
    virtual IPickListener* PickListener() { return nullptr; }
    virtual void LeaveDrawToolbar() {}
    virtual void LeaveSelectPoint() {}
    virtual void* RunPointPicker(int /*mode*/) { return nullptr; }
    virtual void LeaveMapViewBar() {}
    // Whether the road settings asked for the line.
    virtual bool LineForRoadSettings() { return false; }
    virtual void LeaveSelectLine() {}
    // The 3D grid settings the frame keeps, and the 3D bar shown or hidden.
    virtual C3DSettingsDlg* GridSettings() { return nullptr; }
    virtual void Show3DBar(int /*on*/) {}
};

CMapBarsHost& mapBarsHost();
void setMapBarsHost(CMapBarsHost* host); // null: the built-in host
