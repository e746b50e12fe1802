/*
 * Keeps the L-Band source, beam and satellite choices together with a datum shift, all as plain
 * values.
 */
#pragma once

// Stored under the element "L-Band".
struct structLBandG2
{
    int SourceAutoSwitch = 0;
    int SourceMP = 0;
    double BeamFrequency = 0.0;
    int ChannelSelection = 0;
    int UserDefSatID = 0;
    double UserDefSatFreq = 0.0;
    int DatumTransMode = 0;
    int DatumRefYear = 2000;
    // Each of the seven values from here to DatumTransScale has a Rate partner below; all start at
    // zero, so a default profile carries no shift.
    double DatumTransX = 0.0;
    double DatumTransY = 0.0;
    double DatumTransZ = 0.0;
    double DatumTransRx = 0.0;
    double DatumTransRy = 0.0;
    double DatumTransRz = 0.0;
    double DatumTransScale = 0.0;
    double DatumTransXRate = 0.0;
    double DatumTransYRate = 0.0;
    double DatumTransZRate = 0.0;
    double DatumTransRxRate = 0.0;
    double DatumTransRyRate = 0.0;
    double DatumTransRzRate = 0.0;
    double DatumTransScaleRate = 0.0;

    void CopyFrom(const structLBandG2& source) { *this = source; }
    bool operator==(const structLBandG2&) const = default;
};
