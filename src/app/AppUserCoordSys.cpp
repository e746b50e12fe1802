// The user's own coordinate systems in files: export to a file of the
// user's choice, import from one, and the backup the program keeps beside
// the dictionaries so that a lost user dictionary can be restored.
#include <QDir>

#include "app/QuorvexApp.h"
#include "coordsys/GeoCoordSys.h"
#include "coordsys/GeocsCollection.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/FileBrowse.h"
#include "ui/dialogs/FileBrowseQV.h"
#include "ui/dialogs/Prompt.h"

namespace {

enum : int
{
    TextNotRead = 15392,
    TextImportTitle = 15393,
    TextImportResultTitle = 15394,
    TextExportTitle = 15395,
    TextExportResultTitle = 15396,
    TextImported = 15397,
    TextExported = 15398,
    TextBackupNotWritten = 15399,
    TextUserSystemsTitle = 15401,
    TextMissingSystems = 15402,
    TextImportFromBackup = 15403,
    TextNotWritten = 91391,
};

void Tell(int title, const QString& text)
{
    CPrompt prompt(CLoadStr(title), nullptr, 4);
    prompt.ShowMessage(text);
}

} // namespace

int CQuorvexApp::ExportUserCoordSys()
{
    CFileBrowse chooser;
    chooser.SetTitle(CLoadStr(TextExportTitle));
    chooser.SetFlags(CFileBrowseQV::FlagSave | CFileBrowseQV::FlagAskOverwrite);
    chooser.SetFilter(QStringLiteral("*.csmap"), QStringLiteral("User Coordinate System File (*.csmap)|*.csmap||"));
    chooser.SetFolder(GetProjectFolder());
    if (chooser.DoModal() != IDOK)
        return 0;
    CGeocsCollection systems;
    QStringList names;
    int count = 0;
    if (systems.GetUserSystemNames(names) && systems.AddSystems(names))
        count = systems.ExportFile(chooser.GetPathName());
    if (count < 0)
        Tell(TextExportResultTitle, CLoadStr(TextNotWritten).arg(chooser.GetPathName()));
    else
        Tell(TextExportResultTitle, CLoadStr(TextExported).arg(count));
    return 1;
}

int CQuorvexApp::ImportUserCoordSys()
{
    CFileBrowse chooser;
    chooser.SetTitle(CLoadStr(TextImportTitle));
    chooser.SetFlags(CFileBrowseQV::FlagOpen);
    chooser.SetFilter(QStringLiteral("*.csmap"), QStringLiteral("User CoordSys (*.csmap)|*.csmap||"));
    // The backup lies there, so a restore needs no searching.
    chooser.SetFolder(QFileInfo(UserCoordSysBackupPath()).path());
    if (chooser.DoModal() != IDOK)
        return 0;
    CGeocsCollection systems;
    const int count = systems.ImportFile(chooser.GetPathName(), 0);
    if (count > 0)
        BackupUserCoordSys();
    if (count < 0)
        Tell(TextImportResultTitle, CLoadStr(TextNotRead).arg(chooser.GetPathName()));
    else
        Tell(TextImportResultTitle, CLoadStr(TextImported).arg(count));
    return 1;
}

int CQuorvexApp::BackupUserCoordSys()
{
    // Every user system the library knows, so the backup alone restores all.
    CGeocsCollection systems;
    QStringList names;
    systems.GetUserSystemNames(names);
    systems.AddSystems(names);
    // The collection writes beside the file and renames, so a failed backup
    // leaves the previous one whole.
    const QString path = UserCoordSysBackupPath();
    if (systems.ExportFile(path) >= 0)
        return 1;
    Tell(TextUserSystemsTitle, CLoadStr(TextBackupNotWritten).arg(path));
    return 0;
}

void CQuorvexApp::CheckUserCoordSystems()
{
    const QString title = CLoadStr(TextUserSystemsTitle);
    const int opened = m_pG2 ? m_pG2->GetPositionService().OpenDictionaries(title)
                             : CGPSPosition().OpenDictionaries(title);
    QStringList* recent = GetCoordSysList();
    if (opened != 1 || !recent)
        return;
    CGeocsCollection systems;
    QStringList names = *recent;
    QStringList missing;
    if (systems.AddSystems(names, &missing) || missing.isEmpty())
        return;
    QString text = CLoadStr(TextMissingSystems);
    for (const QString& name : missing.mid(0, 4))
        text += name + QStringLiteral("\r\n");
    text += CLoadStr(TextImportFromBackup) + UserCoordSysBackupPath() + u'?';
    CPrompt prompt(title);
    if (prompt.AskYesNo(text, 1) == 1)
        ImportUserCoordSys();
    // A system the import brought back stays on the list; the others go.
    for (qsizetype i = recent->size() - 1; i >= 0; --i)
        if (missing.contains(recent->at(i)) && !CGeoCoordSys::Exists(recent->at(i)))
            recent->removeAt(i);
    GetCoordSysList(); // an emptied list gets the default name back
}
