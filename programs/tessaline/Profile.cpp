#include "app/BuildProfile.h"

namespace BuildProfile {

QString BuildName() { return QStringLiteral("Tessaline"); }
int PlatformCode() { return 18; }
unsigned StartupModelCode() { return 0x00010080u; }
bool IsOnboard() { return true; }
void RegisterBuildDrivers() {}

} // namespace BuildProfile
