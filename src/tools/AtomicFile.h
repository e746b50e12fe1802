#pragma once

#include <QByteArray>
#include <QString>

namespace qvfile {

// Replaces the file with the bytes through a temporary file and a rename, so a
// failed write leaves the old file whole. False with the reason in *error.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Whether a new file can be made in the folder now (tried, then removed):
// permission bits alone do not say so for every user or file system.
bool CanWriteInFolder(const QString& folder);

} // namespace qvfile
