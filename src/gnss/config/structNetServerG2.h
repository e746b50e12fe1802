#pragma once

// The fixed-size texts hold UTF-8 (see CharText.h); capacities count the
// terminating zero.
struct structNetServerG2
{
    char IPAddress[200] = {};
    std::uint16_t Port = 0;
    char BaseID[100] = {};
    bool operator==(const structNetServerG2&) const = default;
};
