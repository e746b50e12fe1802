#pragma once

#include "platform/win/Sync.h"
#include "totalstation/T2.h"

// Steps a driver's status thread one cycle at a time (T2::SetStatusWait).
struct CycleStepper
{
    CEvent go{false, false};
    CEvent idle{false, false};

    T2::StatusWait wait()
    {
        return [this](CEvent& stop, DWORD) {
            idle.Set();
            return WaitForMultipleEvents({&stop, &go}, false, INFINITE) == WAIT_OBJECT_0;
        };
    }
    // Runs one cycle and returns when it has ended.
    bool cycle()
    {
        if (idle.Wait(10000) != WAIT_OBJECT_0)
            return false;
        go.Set();
        if (idle.Wait(10000) != WAIT_OBJECT_0)
            return false;
        idle.Set(); // the thread waits again: the next cycle may start
        return true;
    }
};
