#pragma once

#include <QString>

#include "tools/QvConst.h"
#include "ui/settings/ProfileRecords.h"

// A two-axis tilt reading for the level display.
struct T2Tilt
{
    int status = 0;
    double across = NOVALUE;
    double along = NOVALUE;
    double factor = 1.0;
    bool IsValid() const { return across != NOVALUE && along != NOVALUE; }
};

// The instrument's own settings read at connect.
struct T2InstrumentSettings
{
    double Temperature = 0.0; // degrees Celsius
    double Pressure = 0.0;    // hPa
    double Ppm = 0.0;
    double RefractionCoefficient = 0.0;
    int Do3Value = 0;
    int DisplayIllumination = 0;
    int TiltCorrection = 0;
    int Dn0Value = 0;
    int Dn4Value = 0;
    int AtmosphericMode = 0;
    int HzCorrection = 0;
    int Compensator = 0;
    int Do6Value = 0;
    int Spare = 0;
    void Clear() { *this = T2InstrumentSettings(); }
};
