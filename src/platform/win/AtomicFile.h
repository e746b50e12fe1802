#pragma once

#include <QByteArray>
#include <QString>

namespace qvfile {

// Replaces the file with the bytes through a temporary file beside it and a
// rename. Every write, the fsync and the close are checked before the rename,
// so a full disk or a read-only file leaves the old file byte for byte. False
// with the reason in *error (the system's text).
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Removes the temporaries that saves interrupted by a kill or power cut left in
// the folder; called where no save of that folder can be running (at start, at
// a project open). The number removed.
int RemoveSaveLeftovers(const QString& folder);

} // namespace qvfile
