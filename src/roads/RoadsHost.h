#pragma once

// What the road dialogs need of the program beyond the stake manager's
// host: the frame's point staking bar, the map view bar, the active surface
// and the settings file. The application installs its own; the built-in
// one answers as a program without a main window.

class AlignmentQV;
class CWnd;
class Pnt;
class SurfaceQV;

class CRoadsHost
{
public:
    virtual ~CRoadsHost() = default;
    // The frame's point staking on the alignment: the stake point at the
    // station and signed offset (mode 7).
    virtual void ShowStakePointBar(AlignmentQV* /*alignment*/, const Pnt& /*point*/, double /*station*/,
                                   double /*offset*/) {}
    // The stake bar's hinge of slope staking.
    virtual void SetStakeHingePoint(const Pnt& /*hinge*/) {}
    // Leaves the frame's map view bar mode.
    virtual void LeaveMapViewBar() {}
    virtual void SetActiveSurface(SurfaceQV* /*surface*/) {}
    // Writes the program settings file (Korvath.ini).
    virtual void SaveSettings() {}
};
CRoadsHost& roadsHost();
void SetRoadsHost(CRoadsHost* host); // null: the built-in host

// Puts the road dialogs into the stake manager's reach; the application
// calls it once at start.
void InstallRoadDialogs();
