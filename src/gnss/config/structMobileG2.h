#pragma once

#include "gnss/config/structGSMG2.h"

// The fixed-size texts hold UTF-8 (see CharText.h); capacities count the
// terminating zero.
//
// The modem.
struct structMobileG2
{
    int Model = 1;
    int ModelSubType = 0;
    int Mode = 1; // network mode, one bit per mode
    char DialNumber[32] = {};
    int DialDelay = 1;
    int DialRetry = 3;
    char ATDial1[70] = {};
    char ATDial2[70] = {};
    char ATDial3[70] = {};
    char ATDial4[70] = {};
    char ATDial5[70] = {};
    char ATDial[70] = {};
    char ATHangup[70] = {};
    char ATEscape[70] = {};
    int AntennaExt = 0;
    structGSMG2 GSM;

    void CopyFrom(const structMobileG2& source) { *this = source; }
    bool operator==(const structMobileG2&) const = default;
};
