#pragma once

// The fixed-size texts hold UTF-8 (see CharText.h); capacities count the
// terminating zero.
struct structIntRTKG2
{
    char Description[200] = {};
    char IPAddress[200] = {};
    std::uint16_t Port = 0;
    char UserID[100] = {};
    char StationID[100] = {};
    bool operator==(const structIntRTKG2&) const = default;
};
