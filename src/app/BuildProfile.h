#pragma once

#include <QString>

// What differs between the builds of the main program. Each program links
// exactly one profile library that defines these.
namespace BuildProfile {

// "Marrowby", "Tessaline" or "Corbilane".
QString BuildName();
// 2 hand-held, 18 robotic onboard, 4 total-station onboard.
int PlatformCode();
// The total-station model that start-up makes current; 0x88880000 = none.
unsigned StartupModelCode();
// The builds for controllers mounted on an instrument.
bool IsOnboard();
// Registers the receiver drivers that only this build carries, after the
// shared families (a driver may replace a shared family's entry).
void RegisterBuildDrivers();

} // namespace BuildProfile
