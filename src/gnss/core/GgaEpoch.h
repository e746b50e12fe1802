#pragma once

#include <QString>

#include "gnss/core/G2Data.h"

// The part of a GGA sentence every NMEA-speaking driver reads the same way:
// time, position, solution, satellites used, height, correction age and
// base id. What a driver does beyond (dilutions, tilt) stays with it.
struct GgaQuality
{
    int quality;        // field 7
    int solution;       // solution type
    double sigmaFactor; // deviation per unit of HDOP where no GST comes
};

// The row of a quality figure; any other figure or none: no solution.
const GgaQuality& GgaQualityRow(int quality);

// Where a receiver's GGA means other than the common reading.
struct GgaRules
{
    // What quality 7 stands for: no solution for most receivers, a manual
    // position or the autonomous fix for others.
    int manualSolution = G2SolNone;
    // The sentence's time of day dates the epoch; off where the epoch is
    // timed by other output.
    bool time = true;
    // Field 14 into the correction's age; off where the driver counts the
    // corrections by the age itself.
    bool age = true;
};

// dateText: ddmmyy of the last date sentence (empty: the controller's
// date). antenna: vertical antenna height taken off the altitude. Without
// an altitude the height keeps its last value. Returns the quality row
// (for quality 7 that of no solution, whatever the rules make of it).
const GgaQuality& ApplyGgaEpoch(const QString& sentence, const QString& dateText, double antenna, G2Data& working,
                                const GgaRules& rules = {});
