#pragma once

// The fixed-size texts hold UTF-8 (see CharText.h); capacities count the
// terminating zero.
struct structDynamicDNSG2
{
    int Provider = 1;
    char HostName[200] = {};
    std::uint16_t Port = 0;
    char Username[100] = {};
    char Password[100] = {};
    int ConnectionsMax = 5;
    bool operator==(const structDynamicDNSG2&) const = default;
};
