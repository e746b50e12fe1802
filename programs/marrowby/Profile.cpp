#include "app/BuildProfile.h"

namespace BuildProfile {

QString BuildName() { return QStringLiteral("Marrowby"); }
int PlatformCode() { return 2; }
unsigned StartupModelCode() { return 0x88880000u; }
bool IsOnboard() { return false; }
void RegisterBuildDrivers() {}

} // namespace BuildProfile
