#pragma once

#include <functional>

// Stand-in for the controller's hardware-acceleration library. A desktop has
// nothing to switch, so both calls succeed and do nothing; an observer, when
// one is set, is told each call (true: on), so the order can be checked.
bool EnableHardwareAcceleration();
bool DisableHardwareAcceleration();
void SetHardwareAccelerationObserver(std::function<void(bool on)> observer);
