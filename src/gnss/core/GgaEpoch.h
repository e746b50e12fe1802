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

// dateText: ddmmyy of the last date sentence (empty: the controller's
// date). antenna: vertical antenna height taken off the altitude. Without
// an altitude the height keeps its last value. Returns the quality row.
const GgaQuality& ApplyGgaEpoch(const QString& sentence, const QString& dateText, double antenna, G2Data& working);
