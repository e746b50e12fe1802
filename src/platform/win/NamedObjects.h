#pragma once

#include <QString>

#include "platform/win/WinBase.h"

// Guard that only one process holds a named object at a time, like a named
// mutex created initially owned: the first holder owns it, later ones learn
// that it already exists. Built on flock() of a lock file in the runtime
// folder, so the system drops the hold when the owner ends or crashes.
class CSingleInstanceGuard
{
public:
    explicit CSingleInstanceGuard(const QString& name);
    ~CSingleInstanceGuard();
    CSingleInstanceGuard(const CSingleInstanceGuard&) = delete;
    CSingleInstanceGuard& operator=(const CSingleInstanceGuard&) = delete;

    // true when another process (or another guard of this one) holds the name.
    bool AlreadyExists() const { return m_exists; }
    // false when the lock file could not be made; callers then carry on, as
    // the program did when the system returned no handle.
    bool IsValid() const { return m_fd >= 0 || m_exists; }
    QString LockFilePath() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
    bool m_exists = false;
};

// An advisory lock on one file, held while the object lives: a project open
// in one program is refused by another, whichever login session or runtime
// folder it has, since the lock file lies beside the data. flock() of the
// file, so the system drops the hold when the holder ends or crashes.
class CFileLock
{
public:
    explicit CFileLock(const QString& path);
    ~CFileLock();
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

    bool Held() const { return m_fd >= 0; }
    // true when another holder has it.
    bool HeldElsewhere() const { return m_elsewhere; }
    // Why the lock file could not be made, when neither holds.
    QString ErrorText() const { return m_error; }
    QString Path() const { return m_path; }

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
    bool m_elsewhere = false;
};

// One message number per name for the life of the process, 0xC000..0xFFFF;
// thread-safe. 0 for an empty name or when the range is used up.
UINT RegisterWindowMessageW(const QString& name);
inline UINT RegisterWindowMessage(const QString& name) { return RegisterWindowMessageW(name); }
