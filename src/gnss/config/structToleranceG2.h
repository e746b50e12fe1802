#pragma once

#include <QString>

// One tolerance mode of a GNSS profile: the limits a measurement must meet in
// real time and the occupation times for post-processing.
struct structToleranceG2
{
    QString Description;
    int RealTime = 1;
    int Observations = 5;
    int Solution = 2;   // solution-type bit code
    int SVComputed = 5;
    int SVElevation = 10; // degrees
    double PDOP = 4.0;
    double StdDevHorz = 5.0; // metres
    double StdDevVert = 5.0; // metres
    double CorrectionAge = 5.0;
    int PostProcess = 0;
    int PPUsage = 0; // 0 always, 1 auto start, 2 manual start
    int PPTime4SV = 30;
    int PPTime5SV = 25;
    int PPTime6SV = 20;
    int PPTime7SV = 15;
    int PPTime8SV = 10;
    int AutoStatistics = 0;
    int AutoStore = 0;
    int Override = 0;

    void CopyFrom(const structToleranceG2& source) { *this = source; }
    bool operator==(const structToleranceG2&) const = default;
};
