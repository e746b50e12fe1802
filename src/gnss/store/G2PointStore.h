#pragma once

#include <QString>
#include <functional>

#include "gnss/core/G2.h"
#include "job/RawValues.h"

class CSvPnts;
class CTDSRaw;

// What storing GNSS points needs of the program; the application fills it
// at start-up. An empty member gives the fall-back noted beside it.
struct G2StoreHost
{
    // The open job's point store and raw file; null: none open.
    std::function<CSvPnts*()> pointStore;
    std::function<CTDSRaw*()> rawFile;
    // The reference-line staking record of the stored point, when the stake
    // bar holds a reference line; false when there is no full record.
    std::function<bool(const Pnt& stored, RawRefLineStake& out)> refLineStake;
    // The job's local transformation, applied to a grid point in place.
    std::function<void(Pnt& point)> transformPoint;
    // The id offered for the next point and moving it past a stored id.
    std::function<QString()> nextPointId;
    std::function<void(const QString& storedId)> advancePointId;
    // The topo bar's current code and whether its feature is a line.
    std::function<QString()> currentCode;
    std::function<int()> currentFeatureIsLine;
    // Line coding: the mode (0 none, 2332 to 2334) and setting it.
    std::function<int()> lineMode;
    std::function<void(int mode)> setLineMode;
    // Joins a stored point to the current figure in the mode.
    std::function<void(const Pnt& point, int mode)> addPointToFigure;
    // Redraws the map after a stored point.
    std::function<void()> refreshView;
    // Tells the user that the job refused a recorded point.
    std::function<void(const QString& text)> report;
};
G2StoreHost& g2StoreHost();

// The raw writer's statistics and antenna records of an occupation.
RawGnssStatistics G2MakeRawStatistics(G2& manager, const G2DataStatistics& statistics);
RawAntenna G2CurrentRawAntenna(CGPSConfig& config);
// The working profile's antenna height (type 0 entered, 1 vertical) in the
// job's distance unit; *reduced as GetAntennaHeight gives it.
double G2AntennaHeightInJobUnit(CGPSConfig& config, int type, bool* reduced = nullptr);

// Stores one automatically recorded epoch in the job (user-interface
// thread): the point, its raw records and its place in the figure.
// 1 stored; 0 when there is no job or the point store refused the point.
int G2StoreRecordedPoint(G2& manager, const G2Data& epoch, double northing, double easting, double elevation);
