#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win/WinBase.h"

struct EventWaiter;

// Event object for signalling between threads. A manual-reset event stays set
// and releases every waiter until Reset; an auto-reset event releases exactly
// one waiter and clears itself.
class CEvent
{
public:
    explicit CEvent(bool initiallySet = false, bool manualReset = false);
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // WAIT_OBJECT_0 when the event was (or became) set within ms, else WAIT_TIMEOUT.
    DWORD Wait(DWORD ms = INFINITE);

    // The framework's spellings, for code written against them.
    BOOL SetEvent() { Set(); return TRUE; }
    BOOL ResetEvent() { Reset(); return TRUE; }

private:
    friend DWORD WaitForMultipleEvents(const std::vector<CEvent*>& events, bool waitAll, DWORD ms);
    friend struct EventWaiterRegistration;
    bool consumeLocked();

    mutable std::mutex m_lock;
    std::condition_variable m_cond;
    bool m_set;
    const bool m_manual;
    // Threads waiting on several events at once, woken by every Set.
    std::vector<EventWaiter*> m_waiters;
};

// Waits until any (waitAll false) or every (waitAll true) of the events is set.
// Returns WAIT_OBJECT_0 + index of the first set event (any) or WAIT_OBJECT_0
// (all), WAIT_TIMEOUT, or WAIT_FAILED for an empty or null-holding list.
// Auto-reset events that satisfy the wait are cleared.
DWORD WaitForMultipleEvents(const std::vector<CEvent*>& events, bool waitAll, DWORD ms);

// A recursive mutex with timed locking, usable wherever
// std::recursive_timed_mutex is (lock guards, unique_lock with a wait).
// The standard one takes its timed locks through pthread_mutex_clocklock,
// which the thread sanitizer cannot see; it then loses track of who holds
// the lock and reports every access it guards. This one is built on a plain
// mutex and a condition variable, which every checker understands.
class RecursiveTimedMutex
{
public:
    RecursiveTimedMutex() = default;
    RecursiveTimedMutex(const RecursiveTimedMutex&) = delete;
    RecursiveTimedMutex& operator=(const RecursiveTimedMutex&) = delete;

    void lock();
    bool try_lock();
    template <class Rep, class Period>
    bool try_lock_for(const std::chrono::duration<Rep, Period>& wait)
    {
        return lockUntil(std::chrono::steady_clock::now() +
                         std::chrono::ceil<std::chrono::steady_clock::duration>(wait));
    }
    template <class Clock, class Duration>
    bool try_lock_until(const std::chrono::time_point<Clock, Duration>& until)
    {
        return try_lock_for(until - Clock::now());
    }
    // Only the owner's unlock counts; anyone else's is ignored.
    void unlock();

private:
    bool lockUntil(std::chrono::steady_clock::time_point until);

    std::mutex m_state;
    std::condition_variable m_free;
    std::thread::id m_owner;
    unsigned m_depth = 0;
};

// A mutex that threads may take with a time-out. Recursive like the system's:
// the owning thread may lock again and must unlock as often.
class CMutex
{
public:
    CMutex() = default;
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    // true when taken within ms.
    bool Lock(DWORD ms = INFINITE);
    void Unlock();

private:
    RecursiveTimedMutex m_mutex;
};

// Holds a CMutex for a scope when it could be taken in time.
class CSingleLock
{
public:
    explicit CSingleLock(CMutex& m, DWORD ms = INFINITE) : m_mutex(m), m_locked(m.Lock(ms)) {}
    ~CSingleLock() { if (m_locked) m_mutex.Unlock(); }
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;
    bool IsLocked() const { return m_locked; }
    void Unlock() { if (m_locked) { m_mutex.Unlock(); m_locked = false; } }

private:
    CMutex& m_mutex;
    bool m_locked;
};
