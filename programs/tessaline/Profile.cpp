/*
 * Supplies this onboard build's name and codes; RegisterBuildDrivers installs the onboard
 * receivers and nothing else.
 */
#include "app/BuildProfile.h"
#include "onboard/gnss/OnboardReceivers.h"

namespace BuildProfile {

QString BuildName() { return QStringLiteral("Tessaline"); }
int PlatformCode() { return 18; }
unsigned StartupModelCode() { return 0x00010080u; }
bool IsOnboard() { return true; }
void RegisterBuildDrivers() { onboard::InstallOnboardReceivers(); }

} // namespace BuildProfile
