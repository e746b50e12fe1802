#pragma once

#include <QString>

class CDxfInsert;
class CgPoint;
class Pnt;
class T2;

// What the point tool bar and the map tool bar need beyond the map bars'
// host: the stake manager, the instrument, the main window's modes for one
// point and the GNSS receiver's seed position. The application installs its
// own; the built-in one answers as a program without them.
class CPointBarsHost
{
public:
    virtual ~CPointBarsHost() = default;

    // The instrument kind as the application reports it (64: none) and the
    // total-station driver (null without one).
    virtual int InstrumentType() { return 64; }
    virtual T2* Driver() { return nullptr; }

    // The stake manager: its laser-layout menu (0 cancelled), the point-stake
    // mode back to plain points, and point staking of the record.
    virtual int ShowStakingMenu() { return 0; }
    virtual void ResetPointStakeMode() {}
    virtual void StakePoint(const Pnt& /*point*/) {}

    // The main window: its topo-bar layout (1 the third bar), the stake
    // list, the inverse, offset and drawing bars for the point, leaving
    // modes 5 and 19, and its remembered selected-point name.
    virtual int TopoBarKind() { return 0; }
    virtual void ShowStakeList() {}
    virtual void ShowInverse(CgPoint* /*point*/) {}
    virtual void ShowOffsetToolbar(CgPoint* /*point*/) {}
    virtual void ShowDrawToolbar(const Pnt& /*point*/) {}
    virtual void LeavePointTool() {}
    virtual void LeaveMapToolbar() {}
    virtual void ClearSelectedPointName() {}
    // Posted to the first topo bar when a new point is keyed in.
    virtual void PostToTopoBar(unsigned /*command*/) {}

    // The GNSS seed position: choose a job point with geodetic values
    // (starting at the given one) and hand it to the receiver; false when
    // the chooser closed without one.
    virtual bool SeedGnss(CgPoint* /*start*/) { return false; }
};

CPointBarsHost& pointBarsHost();
void setPointBarsHost(CPointBarsHost* host); // null: the built-in host
