#pragma once

// Output setting of each NMEA sentence.
struct structNMEAG2
{
    int ZDA = 0;
    int GGA = 0;
    int GSA = 0;
    int GSV = 0;
    int VTG = 0;
    int GLL = 0;
    int GNS = 0;
    int RMC = 0;
    int GST = 0;
    bool operator==(const structNMEAG2&) const = default;
};
