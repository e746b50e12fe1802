#pragma once

#include <QString>

#include "tools/QvConst.h"

// Target heights of reflectorless layout, held by every instrument profile.
class CTH_Data
{
public:
    CTH_Data() = default;
    virtual ~CTH_Data() = default;

    int mode = 0;    // reflectorless layout mode 0-3
    int AutoLoc = 1; // use the automatic locator
    double RL_A = 0.1;
    double RL_B = 0.25;
    double RL_C = 0.5;

    void SetMode(int m);
    void SetAutoLoc(int value);
    // forStaking 1: only without a layout mode and only while the stake
    // manager runs an automatic-layout mode.
    int GetAutoLoc(int forStaking) const;
    double GetHeight(int index) const;
    // 1 when the value was the no-value marker (nothing changed), else 0.
    int SetHeight(int index, double value);
    QString GetHeightText(int index) const;

    bool operator==(const CTH_Data& o) const;
    bool operator!=(const CTH_Data& o) const { return !(*this == o); }
};

// A two-axis tilt reading for the level display.
struct T2Tilt
{
    int status = 0;
    double across = NOVALUE;
    double along = NOVALUE;
    double factor = 1.0;
    bool IsValid() const { return across != NOVALUE && along != NOVALUE; }
};

// The search window of a total-station profile (degrees).
struct T2SearchSettings
{
    int Mode = 0;
    double HzRange = 30.0;
    double VRange = 30.0;
    double HzCentre = 0.0;
    double VCentre = 90.0;
    int AutoSearch = 0;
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
