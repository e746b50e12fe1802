#include "platform/win/Sync.h"

#include <algorithm>
#include <thread>

// One thread blocked in WaitForMultipleEvents: each of its events wakes it.
struct EventWaiter
{
    std::mutex lock;
    std::condition_variable cond;
    bool woken = false;
};

CEvent::CEvent(bool initiallySet, bool manualReset) : m_set(initiallySet), m_manual(manualReset) {}

void CEvent::Set()
{
    // Everything under the event's lock: a waiter that sees the event set
    // may destroy it at once (an event on its stack, an object it ends), so
    // nothing may touch the event once the lock is given up; nor can a
    // waiter on several events unregister and go away while it is told.
    std::lock_guard<std::mutex> g(m_lock);
    m_set = true;
    for (EventWaiter* w : m_waiters) {
        std::lock_guard<std::mutex> wg(w->lock);
        w->woken = true;
        w->cond.notify_one();
    }
    if (m_manual)
        m_cond.notify_all();
    else
        m_cond.notify_one();
}

void CEvent::Reset()
{
    std::lock_guard<std::mutex> g(m_lock);
    m_set = false;
}

bool CEvent::IsSet() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_set;
}

bool CEvent::consumeLocked()
{
    if (!m_set)
        return false;
    if (!m_manual)
        m_set = false;
    return true;
}

DWORD CEvent::Wait(DWORD ms)
{
    std::unique_lock<std::mutex> g(m_lock);
    if (ms == INFINITE) {
        m_cond.wait(g, [this] { return m_set; });
    } else if (!m_cond.wait_for(g, std::chrono::milliseconds(ms), [this] { return m_set; })) {
        return WAIT_TIMEOUT;
    }
    consumeLocked();
    return WAIT_OBJECT_0;
}

// Registers a waiter with each event for the length of one wait.
struct EventWaiterRegistration
{
    EventWaiterRegistration(const std::vector<CEvent*>& events, EventWaiter& waiter)
        : m_events(events), m_waiter(waiter)
    {
        std::sort(m_events.begin(), m_events.end());
        m_events.erase(std::unique(m_events.begin(), m_events.end()), m_events.end());
        for (CEvent* e : m_events) {
            std::lock_guard<std::mutex> g(e->m_lock);
            e->m_waiters.push_back(&m_waiter);
        }
    }
    ~EventWaiterRegistration()
    {
        for (CEvent* e : m_events) {
            std::lock_guard<std::mutex> g(e->m_lock);
            std::erase(e->m_waiters, &m_waiter);
        }
    }
    EventWaiterRegistration(const EventWaiterRegistration&) = delete;
    EventWaiterRegistration& operator=(const EventWaiterRegistration&) = delete;

    std::vector<CEvent*> m_events;   // in address order, each once
    EventWaiter& m_waiter;
};

DWORD WaitForMultipleEvents(const std::vector<CEvent*>& events, bool waitAll, DWORD ms)
{
    if (events.empty())
        return WAIT_FAILED;
    for (CEvent* e : events)
        if (!e)
            return WAIT_FAILED;

    EventWaiter waiter;
    EventWaiterRegistration registration(events, waiter);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // Cleared before the events are looked at: a Set after the look
        // leaves it raised, so the wait below cannot miss it.
        {
            std::lock_guard<std::mutex> g(waiter.lock);
            waiter.woken = false;
        }
        if (waitAll) {
            // Locked in address order, so two waiters on the same events
            // cannot deadlock.
            std::vector<std::unique_lock<std::mutex>> locks;
            bool all = true;
            for (CEvent* e : registration.m_events) {
                locks.emplace_back(e->m_lock);
                all = all && e->m_set;
            }
            if (all) {
                for (CEvent* e : registration.m_events)
                    e->consumeLocked();
                return WAIT_OBJECT_0;
            }
        } else {
            for (size_t i = 0; i < events.size(); ++i) {
                std::lock_guard<std::mutex> g(events[i]->m_lock);
                if (events[i]->consumeLocked())
                    return WAIT_OBJECT_0 + DWORD(i);
            }
        }
        std::unique_lock<std::mutex> g(waiter.lock);
        if (ms == INFINITE) {
            waiter.cond.wait(g, [&] { return waiter.woken; });
        } else if (!waiter.cond.wait_until(g, deadline, [&] { return waiter.woken; })) {
            return WAIT_TIMEOUT;
        }
    }
}

void RecursiveTimedMutex::lock()
{
    std::unique_lock<std::mutex> g(m_state);
    const std::thread::id me = std::this_thread::get_id();
    if (m_owner != me)
        m_free.wait(g, [this] { return m_depth == 0; });
    m_owner = me;
    ++m_depth;
}

bool RecursiveTimedMutex::try_lock()
{
    std::lock_guard<std::mutex> g(m_state);
    const std::thread::id me = std::this_thread::get_id();
    if (m_depth != 0 && m_owner != me)
        return false;
    m_owner = me;
    ++m_depth;
    return true;
}

bool RecursiveTimedMutex::lockUntil(std::chrono::steady_clock::time_point until)
{
    std::unique_lock<std::mutex> g(m_state);
    const std::thread::id me = std::this_thread::get_id();
    if (m_depth != 0 && m_owner != me && !m_free.wait_until(g, until, [this] { return m_depth == 0; }))
        return false;
    m_owner = me;
    ++m_depth;
    return true;
}

void RecursiveTimedMutex::unlock()
{
    // Told under the lock: the next owner may destroy the mutex as soon as
    // it has it.
    std::lock_guard<std::mutex> g(m_state);
    if (m_depth == 0 || m_owner != std::this_thread::get_id())
        return;
    if (--m_depth != 0)
        return;
    m_owner = std::thread::id();
    m_free.notify_one();
}

bool CMutex::Lock(DWORD ms)
{
    if (ms == INFINITE) {
        m_mutex.lock();
        return true;
    }
    return m_mutex.try_lock_for(std::chrono::milliseconds(ms));
}

void CMutex::Unlock()
{
    m_mutex.unlock();
}
