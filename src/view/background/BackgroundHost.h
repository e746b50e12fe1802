#pragma once

#include <QString>

class AutomapCollectionQV;
class CBackgroundManager;
class CgPointsQV;
class CSvPnts;
class CSurveyUtility;
class DXFCollectionQV;
class LXDocQV;
class NDCModel;
class NDCView;
class Object;
class TraverseCtrl;

// What the background layers need of the program: the project document's
// parts, the map and the job's set-up. The application installs its own
// host; without one (or without an open project) every part is missing.
class CBackgroundHost
{
public:
    virtual ~CBackgroundHost() = default;

    virtual bool HasProject() { return false; }
    virtual QString ProjectFolder() { return QString(); }
    virtual QString ProjectName() { return QString(); }
    virtual QString DataPath() { return QString(); }
    // 1 when at least limit megabytes are free; with warn the user is told.
    virtual int CheckLowMemory(double /*limit*/, int /*warn*/) { return 1; }
    virtual void SaveProjectIni() {}
    // Asks the main window for the main menu, after the current message.
    virtual void PostShowMainMenu() {}

    virtual CBackgroundManager* Manager() { return nullptr; }
    // The job's own design document.
    virtual LXDocQV* JobDesign() { return nullptr; }
    virtual DXFCollectionQV* DxfCollection() { return nullptr; }
    virtual AutomapCollectionQV* Automap() { return nullptr; }
    virtual CgPointsQV* JobPointGroup() { return nullptr; }
    virtual CSvPnts* Points() { return nullptr; }
    virtual Object* WorkAreaObject() { return nullptr; }
    virtual void SetWorkAreaObject(Object* /*object*/) {}
    // The surface the job works on, as the application keeps it.
    virtual void* ActiveSurface() { return nullptr; }
    virtual void SetActiveSurface(void* /*surface*/) {}

    virtual NDCModel* Model() { return nullptr; }
    virtual NDCView* View() { return nullptr; }
    virtual TraverseCtrl* Traverse() { return nullptr; }
    virtual CSurveyUtility* Units() { return nullptr; }
};

CBackgroundHost& backgroundHost();
void setBackgroundHost(CBackgroundHost* host); // null: the built-in host
