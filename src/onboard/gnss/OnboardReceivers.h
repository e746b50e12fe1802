#pragma once

#include <QString>

namespace onboard {

// The class name the driver factory knows the SDK-less Porvik by.
QString PorvikClassName();

// What the builds for instrument-mounted controllers change in the receiver
// layer, done once at start-up after the shared driver families register:
// the SDK-less Porvik takes the Porvik's entry, and the port layer neither
// switches the Bluetooth radio on nor joins a receiver's group network.
void InstallOnboardReceivers();

} // namespace onboard
