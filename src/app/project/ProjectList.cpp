/*
 * Finds, orders and deletes the projects of a data folder. A project is a direct subfolder holding
 * an ini file of its own name, and that file's change time gives the date shown and the key for
 * sorting. Deletion checks the name, opens the data folder and then the project inside it, and
 * works from those open descriptors instead of full paths. Nothing is cached, so a list from Scan
 * is out of date once a project is added or deleted.
 */
#include "app/project/ProjectList.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Empties the folder open as dirFd (taken over and closed), depth first,
// relative to descriptors only, so that nothing swapped in by a link during
// the walk can take it outside the folder.
bool EmptyFolder(int dirFd)
{
    // On success the stream owns dirFd, so closedir at the end closes it too; on failure it has to
    // be closed by hand. The stream must stay open through the deleting loop, which still uses
    // dirFd.
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return false;
    }
    // The names first: removing entries while reading may hide or repeat others.
    std::vector<std::string> names;
    bool ok = true;
    for (;;) {
        // readdir returns null both at the end and on an error; only errno tells them apart, so it
        // is cleared before each call.
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (!e) {
            ok = errno == 0;
            break;
        }
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    }
    for (const std::string& n : names) {
        if (!ok)
            break;
        const char* name = n.c_str();
        struct stat st;
        if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            break;
        }
        if (S_ISDIR(st.st_mode)) {
            // The nested call closes sub in every case. O_NOFOLLOW makes the open fail if the
            // entry has become a link since fstatat looked at it.
            const int sub = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ok = sub >= 0 && EmptyFolder(sub) && ::unlinkat(dirFd, name, AT_REMOVEDIR) == 0;
        } else {
            // Files and links alike: a link goes, what it points at stays.
            ok = ::unlinkat(dirFd, name, 0) == 0;
        }
    }
    ::closedir(dir);
    return ok;
}

} // namespace

namespace ProjectList {

QString NormalFolder(const QString& folder)
{
    QString f = QDir::fromNativeSeparators(folder);
    // The size test keeps the root: "/data//" becomes "/data", but "/" stays "/".
    while (f.size() > 1 && f.endsWith(u'/'))
        f.chop(1);
    return f;
}

QString DateText(const QDateTime& local)
{
    const QString text = QLocale::system().toString(local.date(), QLocale::ShortFormat);
    if (!text.isEmpty())
        return text;
    const QDate d = local.date();
    return QString::asprintf("%4d-%02d-%02d", d.year(), d.month(), d.day());
}

qint64 SortKey(const QDateTime& local)
{
    const QDate d = local.date();
    const QTime t = local.time();
    // Two decimal digits go to each part after the year: 5 March 2024, 14:07 gives 202403051407,
    // too large for 32 bits. Seconds are left out, so changes within one minute get equal keys.
    return ((((qint64(d.year()) * 100 + d.month()) * 100 + d.day()) * 100 + t.hour()) * 100) + t.minute();
}

QList<ProjectEntry> Scan(const QString& dataFolder, const QString& unknownDate)
{
    QList<ProjectEntry> out;
    const QDir dir(NormalFolder(dataFolder));
    const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo& fi : entries) {
        const QString name = fi.fileName();
        // The folder "Site" is listed only if "Site/Site.ini" exists and is not itself a folder.
        const QFileInfo ini(fi.absoluteFilePath() + u'/' + name + QStringLiteral(".ini"));
        if (!ini.exists() || ini.isDir())
            continue;
        ProjectEntry e;
        e.name = name;
        const QDateTime changed = ini.lastModified();
        if (changed.isValid()) {
            const QDateTime local = changed.toLocalTime();
            e.dateText = DateText(local);
            e.sortKey = SortKey(local);
        } else {
            e.dateText = unknownDate;
        }
        out.append(e);
    }
    return out;
}

void Sort(QList<ProjectEntry>& list, int column, bool ascending)
{
    auto less = [column](const ProjectEntry& a, const ProjectEntry& b) {
        // Equal dates fall through to the name, so the order stays definite; any column other than
        // 2 sorts by name alone.
        if (column == 2 && a.sortKey != b.sortKey)
            return a.sortKey < b.sortKey;
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    };
    std::stable_sort(list.begin(), list.end(), [&](const ProjectEntry& a, const ProjectEntry& b) {
        // Descending order swaps the arguments. Negating less would call two equal entries smaller
        // than each other, which std::stable_sort does not allow.
        return ascending ? less(a, b) : less(b, a);
    });
}

bool IsSafeName(const QString& name)
{
    // A slash, "." or ".." would let a joined path name something other than a direct child of the
    // data folder.
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/'))
        return false;
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

bool DeleteProject(const QString& dataFolder, const QString& name)
{
    if (!IsSafeName(name) || dataFolder.isEmpty())
        return false;
    const QByteArray parentPath = QFile::encodeName(NormalFolder(dataFolder));
    const int parent = ::open(parentPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return false;
    const QByteArray leaf = QFile::encodeName(name);
    // The project itself must be a real folder: a link named like a project
    // is never followed into whatever it points at.
    const int project = ::openat(parent, leaf.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // EmptyFolder takes over project and closes it. The folder itself is removed only once it is
    // empty; after a failure partway, what was already deleted stays deleted and the result is
    // false.
    bool ok = project >= 0 && EmptyFolder(project) && ::unlinkat(parent, leaf.constData(), AT_REMOVEDIR) == 0;
    ::close(parent);
    return ok;
}

} // namespace ProjectList
