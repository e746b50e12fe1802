/*
 * Registers the bare Porvik driver under its class name and switches the port layer to its onboard
 * links.
 */
#include "onboard/gnss/OnboardReceivers.h"

#include "gnss/core/G2DriverFactory.h"
#include "link/CGPSSerial.h"
#include "onboard/gnss/G2Porvik.h"

namespace onboard {

QString PorvikClassName()
{
    return QStringLiteral("G2Porvik");
}

void InstallOnboardReceivers()
{
    G2RegisterDriverClass(PorvikClassName(), [] { return new G2Porvik; });
    CGPSSerial::SetOnboardLinks(true);
}

} // namespace onboard
