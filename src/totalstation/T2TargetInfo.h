#pragma once

#include <QString>

// What the driver reads of a target of the program's target list.
struct T2TargetInfo
{
    QString Name;
    double Height = 0.0; // metres
    int Manufacturer = 0; // built-in table number, 0 user-defined
    int Type = 0;
    int Define = 9;
    double PrismConstant = 0.0; // millimetres
    int EdmMode = -1;
};
