/*
 * Keeps one process-wide switch behind a mutex and calls a copy of it after the lock is released,
 * so the switch itself may install another without deadlock.
 */
#include "gnss/core/G2JobSystem.h"

#include <mutex>

namespace {
std::mutex& lock()
{
    static std::mutex m;
    return m;
}
G2JobSystemSwitch& current()
{
    static G2JobSystemSwitch s;
    return s;
}
} // namespace

void G2SetJobSystemSwitch(G2JobSystemSwitch s)
{
    std::lock_guard<std::mutex> g(lock());
    current() = std::move(s);
}

bool G2SwitchJobSystem(const QString& key)
{
    G2JobSystemSwitch s;
    {
        std::lock_guard<std::mutex> g(lock());
        s = current();
    }
    if (!s)
        return false;
    s(key);
    return true;
}
