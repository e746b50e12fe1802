#include "app/BuildProfile.h"

#include "gnss/drivers/sentence/porvik/G2Porvik.h"

namespace BuildProfile {

QString BuildName() { return QStringLiteral("Marrowby"); }
int PlatformCode() { return 2; }
unsigned StartupModelCode() { return 0x88880000u; }
bool IsOnboard() { return false; }
// The SDK-driven receiver is carried by this build only.
void RegisterBuildDrivers() { G2RegisterPorvikDriver(); }

} // namespace BuildProfile
