#include "tools/PathCheck.h"

#include <QDir>
#include <QFileInfo>

namespace qvfile {

namespace {

// The canonical form of the longest existing start of the path, with the
// rest appended as it stands (cleaned).
QString Resolved(const QString& path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const int cut = existing.lastIndexOf(u'/');
        if (cut <= 0)
            return QDir::cleanPath(path);
        rest = existing.mid(cut) + rest;
        existing = existing.left(cut);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

} // namespace

bool LiesInFolder(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString base = Resolved(folder);
    const QString full = Resolved(path);
    return full.size() > base.size() + 1 && full.startsWith(base + u'/');
}

} // namespace qvfile
