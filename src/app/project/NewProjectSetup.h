#pragma once

#include <QString>

#include "tools/ProjectFiles.h"

class CWnd;

// Names a new project in the data folder and sets up its files.
// pending: this stands in for the new-project wizard engine (CNewProjEngine)
// and its name dialog, which are not built yet; the wizard's pages (units,
// coordinate system, job texts, next point ID) come with that engine. Until
// then a new project takes the program's defaults.
class CNewProjectSetup
{
public:
    static constexpr int TextDataFolderMissing = 21539;
    static constexpr int TextBadName = 21737;
    static constexpr int TextNamePrompt = 21738;
    static constexpr int TextNameTaken = 21739;

    // Sets the engine up for the data folder: fresh project files there.
    // 0 with the message filled when the folder does not exist.
    int Prepare(const QString& dataFolder, QString* message);

    // Takes the name of the new project: a name that stays inside the data
    // folder, plain ASCII, a valid file name, and no project of that name yet.
    // 0 with an error text otherwise; the files are then unchanged.
    int SetProjectName(const QString& name, QString* error);

    // The name prompt: asks until a valid name is given (1) or the user
    // cancels (0). The files then use the automap template.
    int RunNameDialog(const QString& title);

    QString GetProjectName() const { return m_files.GetProjectFile(0); }
    const CProjectFiles& GetProjectFiles() const { return m_files; }
    CProjectFiles& ProjectFiles() { return m_files; }
    QString GetDataFolder() const { return m_dataFolder; }

    // The raw-file enciphering and automap template that new projects take.
    void SetDefaults(int rawEncrypt, const QString& automapTemplate);

    // The wizard's end-of-creation step.
    // pending: the wizard's closing work (its pages' follow-up) comes with
    // the wizard engine; nothing is left to do here until then.
    void EndOfCreation() {}

private:
    CProjectFiles m_files;
    QString m_dataFolder; // ends in '/'
    int m_rawEncrypt = CProjectFiles::RawPlain;
    QString m_automapTemplate;
};
