#pragma once
// What the transformation dialogs need of the program beyond the units and
// the transformation itself; the application fills it at start-up. An
// empty member gives the fall-back noted beside it.

#include <QString>

#include <functional>
#include <optional>
#include <vector>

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
};
TransformDlgServices& transformDlgServices();
