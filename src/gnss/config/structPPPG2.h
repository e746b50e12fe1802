#pragma once

// The fixed-size texts hold UTF-8 (see CharText.h); capacities count the
// terminating zero.
struct structPPPG2
{
    char IPAddress[200] = {};
    std::uint16_t Port = 0;
    bool operator==(const structPPPG2&) const = default;
};
