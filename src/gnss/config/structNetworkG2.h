#pragma once

// The fixed-size texts hold UTF-8 (see CharText.h); capacities count the
// terminating zero.
struct structNetworkG2
{
    char Description[200] = {};
    char IPAddress[200] = {};
    std::uint16_t Port = 0;
    char Username[100] = {};
    char Password[100] = {};
    int NMEA = 0;
    bool operator==(const structNetworkG2&) const = default;
};
