#pragma once

#include "platform/win/AtomicFile.h"

#include <QString>

namespace qvfile {

// Whether a new file can be made in the folder now (tried, then removed):
// permission bits alone do not say so for every user or file system.
bool CanWriteInFolder(const QString& folder);

// The n-th backup name of a file: "_bak<n>" before the extension of its
// file name ("job.raw" -> "job_bak1.raw").
QString BackupName(const QString& path, int n);

// Copies the file to its first free backup name before it is replaced; that
// name, or empty when no copy could be made.
QString KeepBackup(const QString& path);

} // namespace qvfile
