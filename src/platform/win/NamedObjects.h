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

// One message number per name for the life of the process, 0xC000..0xFFFF;
// thread-safe. 0 for an empty name or when the range is used up.
UINT RegisterWindowMessageW(const QString& name);
inline UINT RegisterWindowMessage(const QString& name) { return RegisterWindowMessageW(name); }
