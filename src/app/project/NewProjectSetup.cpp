/*
 * Turns a data folder and a typed name into a fresh set of project files. Prepare must succeed
 * first, since the taken-name check and the project path are both built on the folder it stores.
 * SetDefaults only remembers its values: the enciphering reaches the files with the next accepted
 * name, the automap template when the name dialog accepts one.
 */
#include "app/project/NewProjectSetup.h"

#include <QDir>
#include <QFileInfo>

#include "app/project/ProjectList.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/Prompt.h"

int CNewProjectSetup::Prepare(const QString& dataFolder, QString* message)
{
    const QString folder = ProjectList::NormalFolder(dataFolder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        if (message)
            *message = CLoadStr(TextDataFolderMissing) + u' ' + folder + u'.';
        return 0;
    }
    // Names are joined to this folder by plain appending, so it must end in a slash; the root "/"
    // already does and gets no second one.
    m_dataFolder = folder.endsWith(u'/') ? folder : folder + u'/';
    m_files.InitProjectFiles();
    return 1;
}

void CNewProjectSetup::SetDefaults(int rawEncrypt, const QString& automapTemplate)
{
    m_rawEncrypt = rawEncrypt == CProjectFiles::RawEnciphered ? CProjectFiles::RawEnciphered : CProjectFiles::RawPlain;
    m_automapTemplate = automapTemplate;
}

int CNewProjectSetup::SetProjectName(const QString& name, QString* error)
{
    QString checked = name.trimmed();
    QString rawName;
    QString why;
    CProjectFiles probe;
    // The file-name check works on a scratch CProjectFiles and a copy of the name, so a refusal
    // leaves m_files and checked as they were.
    if (!ProjectList::IsSafeName(checked) || !CProjectFiles::IsAsciiOnly(checked)
        || !probe.MakeValidRawfileName(rawName = checked, 0, &why)) {
        if (error)
            *error = CLoadStr(TextBadName);
        return 0;
    }
    if (QFileInfo::exists(m_dataFolder + checked)) {
        if (error)
            *error = CLoadStr(TextNameTaken);
        return 0;
    }
    m_files.InitProjectFiles();
    m_files.SetRawEncrypt(m_rawEncrypt);
    m_files.SetProjectFile(m_dataFolder + checked);
    return 1;
}

int CNewProjectSetup::RunNameDialog(const QString& title)
{
    for (;;) {
        CPrompt prompt(title);
        if (prompt.AskText(CLoadStr(TextNamePrompt), QString()) != 1)
            return 0;
        QString error;
        if (SetProjectName(prompt.GetInputText(), &error)) {
            // The name dialog marks the new project to start from the templates.
            m_files.SetAutomapTemplateFile(m_automapTemplate);
            m_files.SetUseTemplateFlag(m_automapTemplate.isEmpty() ? 0 : 1);
            return 1;
        }
        CPrompt(title).ShowMessage(error);
    }
}
