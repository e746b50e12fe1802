#pragma once

// The fixed-size texts hold UTF-8 (see CharText.h); capacities count the
// terminating zero.
struct structNTRIPG2
{
    char Description[200] = {};
    char IPAddress[200] = {};
    std::uint16_t Port = 0;
    char Username[100] = {};
    char Password[100] = {};
    char CasterMountpoint[102] = {}; // up to 101 characters
    int CasterFormat = 0;
    int CasterNMEA = 0;
    bool operator==(const structNTRIPG2&) const = default;
};
