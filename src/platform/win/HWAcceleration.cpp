/*
 * Passes each on or off request to one observer kept under a mutex, and reports success whether or
 * not one is set.
 */
#include "platform/win/HWAcceleration.h"

#include <mutex>

namespace {

std::mutex g_lock;
std::function<void(bool)> g_observer;

bool tell(bool on)
{
    // Calling a copy with the lock released lets the observer replace itself without deadlock.
    std::function<void(bool)> observer;
    {
        std::lock_guard<std::mutex> g(g_lock);
        observer = g_observer;
    }
    if (observer)
        observer(on);
    return true;
}

} // namespace

bool EnableHardwareAcceleration()
{
    return tell(true);
}

bool DisableHardwareAcceleration()
{
    return tell(false);
}

void SetHardwareAccelerationObserver(std::function<void(bool on)> observer)
{
    std::lock_guard<std::mutex> g(g_lock);
    g_observer = std::move(observer);
}
