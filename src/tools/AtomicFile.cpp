/*
 * Probes whether a folder accepts new files and copies a file to the first unused numbered name
 * beside it.
 */
#include "tools/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace qvfile {

bool CanWriteInFolder(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(folder + QStringLiteral("/.write-check-XXXXXX"));
    return probe.open();
}

QString BackupName(const QString& path, int n)
{
    // Before the extension of the file name, never inside a folder name.
    const int slash = path.lastIndexOf(u'/');
    const int dot = path.lastIndexOf(u'.');
    const QString bak = QStringLiteral("_bak%1").arg(n);
    // A leading dot is no extension: "/a/.conf" becomes "/a/.conf_bak1". Dots in folder names lie
    // before the slash and fail the test too.
    if (dot > slash + 1)
        return path.left(dot) + bak + path.mid(dot);
    return path + bak;
}

QString KeepBackup(const QString& path)
{
    QString backup;
    for (int n = 1;; ++n) {
        backup = BackupName(path, n);
        if (!QFileInfo::exists(backup))
            break;
    }
    return QFile::copy(path, backup) ? backup : QString();
}

} // namespace qvfile
