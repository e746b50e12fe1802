#pragma once
// What the transformation dialogs need of the program beyond the units and
// the transformation itself; the application fills it at start-up. An
// empty member gives the fall-back noted beside it.

#include <QString>

#include "tools/Pnt.h"

#include <functional>
#include <optional>
#include <vector>

class CGridCtrl;
class CMenuApp;

// A job point as the dialogs see it: coordinates in the job's length unit,
// the geodetic position (if any) in decimal degrees and metres.
struct TransformDlgPoint
{
    QString name, description;
    double north = 0, east = 0, elev = 0;
    bool hasGeodetic = false;
    double latitude = 0, longitude = 0, height = 0;
};

struct TransformDlgServices
{
    // 1 while the GNSS receiver is on line; empty: 0.
    std::function<int()> receiverOnline;
    // Runs a GNSS measure command and gives its result (1 done); empty: 0.
    std::function<int(int command)> runMeasureCommand;
    // The position the last measurement kept (decimal degrees, metres);
    // empty: false.
    std::function<bool(double* lat, double* lon, double* height)> measuredPosition;
    // Lets the user choose a job point from the point list; empty or no
    // choice: nullopt.
    std::function<std::optional<TransformDlgPoint>()> pickJobPoint;
    // Starts choosing a point on the map with the prompt text; the callback
    // gets 2382 and the point, or 2472 on cancel. Empty: cancelled at once.
    std::function<void(const QString& prompt, std::function<void(int code, const TransformDlgPoint* point)>)>
        selectPointOnMap;
    // The project's points in name order; empty: none.
    std::function<std::vector<TransformDlgPoint>()> jobPoints;
    // Job grid (northing, easting, elevation in metres) to WGS84; the
    // conversion service's result (1, 2 success; 4 failure or busy).
    // Empty: 4.
    std::function<int(double n, double e, double z, double* lat, double* lon, double* h)> gridToWgs;
    // The job's coordinate-system key; empty: none.
    std::function<QString()> jobCoordSysName;
    // Asks the main window to close the control-point dialog; empty: the
    // dialog destroys its own window.
    std::function<void()> postControlClose;

    // The match dialog's close request; empty: it destroys its own window.
    std::function<void()> postRtsClose;
    // The menu tree; empty or null: there is no menu to hold or resume.
    std::function<CMenuApp*()> menuApp;
    // The main window's command: 1573 the points database (sent), 2589 the
    // menu (posted). Empty: nothing.
    std::function<void(unsigned command)> frameCommand;
    // A job point by name, exactly as stored (job unit); empty or false:
    // none.
    std::function<bool(const QString& name, Pnt& out)> findPoint;
    // Every job point in the point group's name-map order; empty: none.
    std::function<void(const std::function<void(const Pnt&)>& visit)> forEachPoint;
    // The point a row of the points database's grid shows; empty or false:
    // none.
    std::function<bool(CGridCtrl* grid, int row, Pnt& out)> gridRowPoint;
    // Stores the moved point over the stored one of its name with that
    // point's own attributes; 1 stored. Empty: 0.
    std::function<int(const Pnt& moved)> storeMovedPoint;
    // Defers (0) or restores (1, flushing at once) the point database's
    // flushing; empty: nothing.
    std::function<void(int on)> setAutoFlush;
    // The rotate/translate page's copies of points from before a move.
    std::function<void()> clearUndoList;
    std::function<void(const Pnt& before)> saveUndoPoint;
    // Whether the name is the station or backsight point of the current
    // station set-up; empty: false.
    std::function<bool(const QString& name)> isSetupPoint;
    // Clears the station set-up and its drawing; afterMove also removes the
    // staking arrow and sets the instrument bar's measurement mode 47.
    std::function<void(int afterMove)> clearStationSetup;
    // Redraws every figure of the job; empty: nothing.
    std::function<void()> redrawFigures;
    // The store-point dialog for a new point with the title; stores it,
    // writes its record and saves the program settings. Empty or nullopt:
    // nothing stored.
    std::function<std::optional<TransformDlgPoint>(const QString& title)> storeNewPoint;
    // The program's data folder, where localization files are looked for.
    std::function<QString()> dataFolder;
};
TransformDlgServices& transformDlgServices();
