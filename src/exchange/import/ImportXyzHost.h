#pragma once
// What the coordinate import needs of the open job and the program; the
// application fills it in, tests may give their own.

#include <QString>

class CGPSPosition;
class CSurveyUtility;
class CSvPnts;
class CTDSRaw;
class CWnd;

class CImportXyzHost
{
public:
    virtual ~CImportXyzHost() = default;
    // The job's point store and raw file; null without a project.
    virtual CSvPnts* Points() = 0;
    virtual CTDSRaw* RawFile() = 0;
    // The position conversion of WGS84 lines; null when there is none.
    virtual CGPSPosition* Position() = 0;
    virtual CSurveyUtility* Utility() = 0;
    // The observation controller's next point ID.
    virtual void SetNextPointId(const QString& id) = 0;
    // The parent of the progress window; null for none.
    virtual CWnd* ProgressParent() { return nullptr; }
};
