/*
 * Supplies the build's name, codes and onboard flag, and installs the onboard receivers, the scan
 * driver and the scan wizard when RegisterBuildDrivers is called.
 */
#include "app/BuildProfile.h"
#include "onboard/gnss/OnboardReceivers.h"
#include "onboard/scan/ScanDriver.h"
#include "onboard/scan/wizard/ScanWizard.h"

namespace BuildProfile {

QString BuildName() { return QStringLiteral("Corbilane"); }
int PlatformCode() { return 4; }
unsigned StartupModelCode() { return 0x00010001u; }
bool IsOnboard() { return true; }
void RegisterBuildDrivers()
{
    onboard::InstallOnboardReceivers();
    onboard::InstallScanDriver();
    onboard::InstallScanWizard();
}

} // namespace BuildProfile
