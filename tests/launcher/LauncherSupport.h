#pragma once
// A launcher installation in a temporary tree: its own folder (with a space,
// a quote and a '$' in the path), the user's system folder, desktop and
// applications folders, and a /proc-style folder for the memory status.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include "launcher/LauncherBuild.h"
#include "support/TestSupport.h"

namespace launchertest {

inline void WriteExecutable(const QString& path, const QByteArray& body, QFileDevice::Permissions extra = {})
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write("#!/bin/sh\n" + body);
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                     | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther | extra);
}

// The stand-in main program: records how it was started ($0 and its
// arguments) in <records>/started-<tag>.
inline QByteArray StandIn(const QString& records, const QByteArray& tag)
{
    // Written aside and renamed, so the record appears whole: a reader that
    // saw the file as soon as the shell created it could find it empty.
    const QByteArray file = "'" + records.toUtf8() + "/started-" + tag;
    return "printf '%s\\n' \"$0\" \"$@\" > " + file + ".part' && mv " + file + ".part' " + file + "'\n";
}

inline void WriteMeminfo(const QString& procRoot, qint64 availableKb, bool withAvailable = true)
{
    QDir().mkpath(procRoot);
    QFile f(procRoot + "/meminfo");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("MemTotal:        2048000 kB\n");
    if (withAvailable)
        f.write("MemFree:           1000 kB\nMemAvailable:    " + QByteArray::number(availableKb) + " kB\n");
    else
        f.write("MemFree:    " + QByteArray::number(availableKb) + " kB\nBuffers:        0 kB\nCached:        0 kB\n");
}

// Waits for the detached stand-in to write its record.
inline QStringList WaitForRecord(const QString& file, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!QFile::exists(file) && !deadline.hasExpired())
        QThread::msleep(10);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

struct Tree
{
    qvtest::TempFolder root;
    QString install, system, desktop, applications, proc, records;

    Tree()
    {
        install = root.file(QString::fromUtf8("Program Files/Var \"nholt\" $HOME")) + "/";
        system = root.file("home/.local/share/varnholt-tarvolin/system") + "/";
        desktop = root.file("home/Desktop") + "/";
        applications = root.file("home/.local/share/applications") + "/";
        proc = root.file("proc");
        records = root.file("records");
        for (const QString& d : {install, desktop, applications, applications + "Programs/", records})
            QDir().mkpath(d);
        WriteMeminfo(proc, 512000);
    }

    LauncherPlaces Places(const QString& launcherName = QStringLiteral("lumenbrisk")) const
    {
        LauncherPlaces p;
        p.launcherFile = install + launcherName;
        p.systemFolder = system;
        p.desktopFolder = desktop;
        p.startMenuFolder = applications;
        p.procRoot = proc;
        p.startWaitMs = 0;
        return p;
    }
};

} // namespace launchertest
