#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/win/WinBase.h"

// Starts a program file detached from this one. The arguments go to the
// program as they are, never through a shell, so no text in them can change
// what runs. false (and the reason in *error) when the file is missing, not
// executable or could not be started.
bool CreateProcess(const QString& programFile, const QStringList& arguments = {},
                   const QString& workingFolder = QString(), qint64* processId = nullptr,
                   QString* error = nullptr);

// Runs a program file and returns when it has ended, with no time limit.
// The arguments go to it as they are (no shell), the file is taken as given
// (no PATH search). The screen keeps painting meanwhile, but no input of
// ours is taken until the program has ended. false, at once and with the
// reason in *error, when the program could not be started.
bool RunProcessAndWait(const QString& programFile, const QStringList& arguments = {},
                       const QString& workingFolder = QString(), int* exitCode = nullptr, QString* error = nullptr);

// How a bounded run ended.
enum class ProcessRun
{
    Ended,      // the program ended by itself
    NotStarted, // missing, not executable or refused by the system
    TimedOut,   // still running at the bound: it has been ended
};

// RunProcessAndWait with a bound: a program still running after timeoutMs
// is ended (asked first, then killed) and TimedOut comes back. Same rules
// for the file and the arguments; the screen keeps painting.
ProcessRun RunProcessAndWaitAtMost(const QString& programFile, const QStringList& arguments,
                                   const QString& workingFolder, int timeoutMs, int* exitCode = nullptr,
                                   QString* error = nullptr);

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

struct FindData
{
    QString name;          // file name only, as it is on disk
    DWORD attributes = 0;
    qint64 size = 0;
};

// Entries of one folder whose names match the wildcard pattern of the path's
// last part ('*' and '?'); the folder part is taken literally. Matching ignores
// letter case, as the device's did, but names come back as they are on disk.
// "." and ".." are never returned. Sorted by name.
QList<FindData> FindFiles(const QString& pathPattern);

// INVALID_FILE_ATTRIBUTES when the path does not exist.
DWORD GetFileAttributes(const QString& path);
bool FolderExists(const QString& path);
