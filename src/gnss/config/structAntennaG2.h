#pragma once

#include <QString>

struct structAntennaG2
{
    int Model = 0;        // antenna catalogue id; 100 user defined
    int ModelOffset = 0;  // index of the measure-up mark
    double Height = 0.0;
    double User0APCL1 = 0.0;
    QString User0OffsetDesc;
    double User0OffsetHorz = 0.0;
    double User0OffsetVert = 0.0;

    void CopyFrom(const structAntennaG2& source) { *this = source; }
    bool operator==(const structAntennaG2&) const = default;
};
