#pragma once

#include <QString>

class CBackgroundManager;
class CProjectLayers;
class CSurfaceMgrDlg;
class CSurfaceVolumeDlg;
class CSurveyUtility;
class IPickListener;
class LXDocQV;
class NDCModel;
class StkManager;

// What the surface manager, its settings and the volume dialogs need of the
// program: the surface settings kept in the global settings, the project
// document's parts, the map, the main window's surface bar and the dialogs
// the application keeps. The application installs its own host; without one
// there is no program and every part is missing.
class CSurfaceDialogsHost
{
public:
    virtual ~CSurfaceDialogsHost() = default;

    virtual bool HasProgram() { return false; }
    virtual CSurveyUtility* Units() { return nullptr; }
    virtual QString ProjectFolder() { return QString(); }
    virtual QString DataPath() { return QString(); }
    virtual void SaveProjectIni() {}
    virtual void SaveSettings() {}
    virtual void AppendCogoHistory(const QString& /*report*/) {}

    virtual LXDocQV* JobDesign() { return nullptr; }
    virtual CProjectLayers* Layers() { return nullptr; }
    virtual CBackgroundManager* Background() { return nullptr; }
    virtual StkManager* StakeManager() { return nullptr; }
    virtual NDCModel* Model() { return nullptr; }
    virtual void* ActiveSurface() { return nullptr; }
    virtual void SetActiveSurface(void* /*surface*/) {}

    // The dialogs the application keeps: made on first use, or null when
    // not made yet (IfMade).
    virtual CSurfaceMgrDlg* SurfaceManager() { return nullptr; }
    virtual CSurfaceMgrDlg* SurfaceManagerIfMade() { return nullptr; }
    virtual CSurfaceVolumeDlg* VolumeDialog() { return nullptr; }

    // Settings in metres; a maximum side of 0 is no limit.
    virtual double ContourInterval() { return 0.0; }
    virtual void SetContourInterval(double /*v*/) {}
    virtual double MinZ() { return 0.0; }
    virtual void SetMinZ(double /*v*/) {}
    virtual double GridSize() { return 0.0; }
    virtual void SetGridSize(double /*v*/) {}
    virtual double MaxSide() { return 0.0; }
    virtual void SetMaxSide(double /*v*/) {}
    virtual void SetTinOrGrid(int /*grid*/) {}
    virtual int PreserveTin() { return 1; }
    virtual void SetPreserveTin(int /*on*/) {}
    virtual int ColourFaces() { return 1; }
    virtual void SetColourFaces(int /*on*/) {}

    // The main window: its surface bar in or out, its map operator, and the
    // main menu after the current message.
    virtual void ShowSurfaceToolbar(int /*on*/) {}
    virtual void SetMapOperator(int /*code*/, IPickListener* /*listener*/) {}
    virtual void ResetMapOperator() {}
    virtual void PostShowMainMenu() {}
};

CSurfaceDialogsHost& surfaceDialogsHost();
void setSurfaceDialogsHost(CSurfaceDialogsHost* host); // null: the built-in host
