/*
 * Exports the user systems, looked up by name, to one fixed file under the program folder.
 */
#include "coordsys/UserSystemsBackup.h"

#include "coordsys/GeocsCollection.h"
#include "platform/win/WinBase.h"

QString UserSystemsBackupPath()
{
    QString folder = GetProgramFolder();
    // The folder may come with or without its closing slash.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("Mapping/BackupUserCoordSys.csmap");
}

int BackupUserCoordSystems()
{
    CGeocsCollection systems;
    QStringList names;
    CGeocsCollection::GetUserSystemNames(names);
    systems.AddSystems(names);
    return systems.ExportFile(UserSystemsBackupPath());
}
