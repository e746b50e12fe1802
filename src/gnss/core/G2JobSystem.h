#pragma once

#include <QString>

#include <functional>

// The job's coordinate system as a driver may set it. Only the simulated
// receiver of a demo profile does: its made-up positions lie in a system
// of their own. The application fills the switch; without one (a test, a
// tool) nothing changes and the call says so.
using G2JobSystemSwitch = std::function<void(const QString& key)>;
void G2SetJobSystemSwitch(G2JobSystemSwitch s);
// True when the application took the key. It may apply it later, on its
// own thread.
bool G2SwitchJobSystem(const QString& key);
