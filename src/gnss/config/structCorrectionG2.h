#pragma once

#include "link/COMSetting.h"

struct structCorrectionG2
{
    int Mode = 1; // link type, one bit per kind; 4 radio
    COMSetting Port;
    int Message = 4; // correction format bit
    int MsgRTCM = 1;
    int Network = 0;

    bool operator==(const structCorrectionG2&) const = default;
};
