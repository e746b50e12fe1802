#pragma once

#include <QByteArray>
#include <QString>

namespace qvfile {

// Replaces the file with the bytes through a temporary file and a rename, so a
// failed write leaves the old file whole. False with the reason in *error.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace qvfile
