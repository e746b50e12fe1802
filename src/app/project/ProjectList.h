#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The projects of a data folder and the safe removal of one of them.
//
// A project is a sub-folder N of the data folder holding its settings file
// N.ini; only the file's existence and its time of last change are used.
struct ProjectEntry
{
    QString name;
    QString dateText;   // short date of the settings file's last change
    qint64 sortKey = 0; // yyyymmddhhmm of that change; 0 when unknown
};

namespace ProjectList {

// The folder as the list uses it: '/' separators, a trailing '/' dropped.
QString NormalFolder(const QString& folder);

// The projects of the data folder, unsorted. Sub-folders without their
// settings file, and files, are not projects. unknownDate is shown when the
// settings file's status cannot be read.
QList<ProjectEntry> Scan(const QString& dataFolder, const QString& unknownDate);

// The date as the user's locale writes a short date, or yyyy-mm-dd.
QString DateText(const QDateTime& local);
qint64 SortKey(const QDateTime& local);

// column 1 by name, column 2 by date (then name, so the order is stable).
void Sort(QList<ProjectEntry>& list, int column, bool ascending);

// A name that stays one level inside the data folder: not empty, not "." or
// "..", without '/' or control characters.
bool IsSafeName(const QString& name);

// Deletes the project folder <dataFolder>/<name> with everything in it,
// depth first. Symbolic links are removed as links and never followed, and
// a name that would leave the data folder, or a project "folder" that is a
// link, is refused. The first entry that cannot be deleted stops the walk
// and fails the deletion (what was deleted stays deleted).
bool DeleteProject(const QString& dataFolder, const QString& name);

} // namespace ProjectList
