#pragma once

#include <QString>
#include <functional>

// What the receiver information screens and the console ask of the program.
// The application fills it; an empty member gives the fall-back beside it.
struct GnssInfoHost
{
    std::function<QString()> jobCoordSysName;   // empty text
    std::function<bool()> localTransformActive; // false
    std::function<int()> geoidChoice;           // the position service's choice
    std::function<QString()> geoidFile;         // the position service's file
    std::function<QString()> dataPath;          // empty text; where console scripts are sought first
};

GnssInfoHost& gnssInfoHost();
