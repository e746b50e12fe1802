#pragma once

// The fixed-size texts hold UTF-8 (see CharText.h); capacities count the
// terminating zero.
struct structGSMG2
{
    char PIN[100] = {};
    char PUK[100] = {};
    int DataRate = 0;
    int Protocol = 0;
    int Element = 0;
    int Band = 0;
    int UMTS = 1;
    char APN[50] = {};
    char Username[100] = {};
    char Password[100] = {};

    bool operator==(const structGSMG2&) const = default;
};
