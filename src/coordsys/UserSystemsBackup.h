#pragma once
// The backup of every user-defined system, BackupUserCoordSys.csmap in the
// dictionaries' folder Mapping/ of the program folder. Start-up and project
// opening restore missing user systems from it, so it is rewritten whenever
// a user system is stored or deleted.

#include <QString>

QString UserSystemsBackupPath();
// Number of systems written (0 writes an empty file: none are left to
// restore); -1 when the file could not be written, the previous one then
// being left whole.
int BackupUserCoordSystems();
