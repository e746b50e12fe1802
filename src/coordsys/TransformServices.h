#pragma once

#include <QString>

#include <functional>

class CTDSRaw;

// What the transformation needs of the rest of the program; the application
// fills it at start-up. An empty member gives the fall-back noted beside it.
struct TransformServices
{
    // WGS84 position to the job grid (northing, easting, elevation in metres);
    // the conversion service's result (1, 2 success; 4 failure or busy).
    // Empty: 4.
    std::function<int(double lat, double lon, double h, double* n, double* e, double* z)> wgsToGrid;
    // The job system's point scale factor at a WGS84 position; empty: 1.
    std::function<double(double lat, double lon)> pointScale;
    // Job distance unit <-> metres; empty: the job works in metres.
    std::function<double(double)> jobToMetres;
    std::function<double(double)> metresToJob;
    // Yes/no question by language-module text numbers (title, text), focus
    // on yes; true for yes. Empty: yes.
    std::function<bool(int titleId, int textId)> askYesNo;
    // The project's own settings file (project path with ".loc"); empty or
    // an empty answer: there is no project file to read or write.
    std::function<QString()> projectSettingsPath;
    // The job's raw file the transformation records go to; empty or null:
    // nothing is written.
    std::function<CTDSRaw*()> rawFile;
    // The job's geoid choice as stored, with its type prefix; empty: none.
    std::function<QString()> geoidChoice;
    // Job grid (northing, easting, elevation in metres) back to WGS84; the
    // conversion service's result (1, 2 success; 4 failure or busy).
    // Empty: 4.
    std::function<int(double n, double e, double z, double* lat, double* lon, double* h)> gridToWgs;
    // The job system's grid convergence in degrees at a WGS84 position; empty
    // or not finite: no rotation is known.
    std::function<double(double lat, double lon)> convergence;
    // A job point by its exact name: ID, description and coordinates in the
    // job's unit. Empty or false: no such point.
    std::function<bool(const QString& name, QString* desc, double* north, double* east, double* elev)> jobPoint;
    // A message box by language-module title number with a text; empty:
    // nothing is shown.
    std::function<void(int titleId, const QString& text)> tell;
};
TransformServices& transformServices();
