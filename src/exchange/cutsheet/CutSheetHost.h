#pragma once

#include <QString>

class CTDSRaw;

// What the cut-sheet dialog needs of the program: the project folder and
// the job's raw file, from which the reports are replayed.
class CCutSheetHost
{
public:
    virtual ~CCutSheetHost() = default;
    virtual QString ProjectFolder() = 0;
    // Null without an open job.
    virtual CTDSRaw* RawFile() = 0;
};
