#pragma once

// The fixed-size texts hold UTF-8 (see CharText.h); capacities count the
// terminating zero.
struct structRawLoggingG2
{
    char Filename[80] = {};
    int Rate = 16;
    int Active = 0;
    bool operator==(const structRawLoggingG2&) const = default;
};
