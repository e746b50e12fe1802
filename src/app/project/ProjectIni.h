#pragma once

#include <QString>

class CProjectFiles;
class CSurveyUtilityBase;
class CProjectLayers;
class CGroupCodeEngine;
struct DuzJobInfo;
struct ProjectGrid;

// The project settings file, <project folder><project name>.ini: which files
// make up the project, the job texts, the job's units, the map grid, the
// layers and the group codes.
//
// The file is read and written through the tools library's ini store. The
// caller hands in what the file fills or is written from; a null part is
// neither read nor written (the job texts and the grid are written only when
// given, as their holders may not exist).
struct ProjectIniParts
{
    CProjectFiles* files = nullptr;        // required
    CSurveyUtilityBase* units = nullptr;   // job level (0) of the unit service
    DuzJobInfo* job = nullptr;              // the station state's job texts
    ProjectGrid* grid = nullptr;
    CProjectLayers* layers = nullptr;
    CGroupCodeEngine* groupCodes = nullptr;
    QString versionText;                   // written as VERSION/VersionNumber
};

// What went wrong, for the caller's one-button message (title text 22111).
struct ProjectIniError
{
    QString title;
    QString message;
};

namespace ProjectIni {

// Pass 0: file names, raw-file enciphering, units, job texts, unit settings
// and grid. Pass 1: design and drawing files and the layers. Both passes
// read the group codes. False with the error filled when the project folder
// or the file cannot be read.
bool Load(int pass, const ProjectIniParts& parts, ProjectIniError* error);

// Writes the whole file, creating the project folder and the file when
// needed. The file is replaced only once it is complete; false with the
// error filled when nothing could be written.
bool Save(const ProjectIniParts& parts, ProjectIniError* error);

// The file's path: project folder, project name, ".ini".
QString FilePath(const CProjectFiles& files);

} // namespace ProjectIni
