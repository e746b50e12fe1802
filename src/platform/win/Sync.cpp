#include "platform/win/Sync.h"

#include <algorithm>
#include <thread>

CEvent::CEvent(bool initiallySet, bool manualReset) : m_set(initiallySet), m_manual(manualReset) {}

void CEvent::Set()
{
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_set = true;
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

DWORD WaitForMultipleEvents(const std::vector<CEvent*>& events, bool waitAll, DWORD ms)
{
    if (events.empty())
        return WAIT_FAILED;
    for (CEvent* e : events)
        if (!e)
            return WAIT_FAILED;

    // Events keep separate locks, so this polls with a short sleep; waits on
    // several events are rare and never on a hot path.
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (waitAll) {
            // Lock in address order so two waiters on the same events cannot deadlock.
            std::vector<CEvent*> ordered(events);
            std::sort(ordered.begin(), ordered.end());
            ordered.erase(std::unique(ordered.begin(), ordered.end()), ordered.end());
            std::vector<std::unique_lock<std::mutex>> locks;
            bool all = true;
            for (CEvent* e : ordered) {
                locks.emplace_back(e->m_lock);
                all = all && e->m_set;
            }
            if (all) {
                for (CEvent* e : ordered)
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
        if (ms != INFINITE) {
            const auto elapsed = std::chrono::steady_clock::now() - start;
            if (elapsed >= std::chrono::milliseconds(ms))
                return WAIT_TIMEOUT;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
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
