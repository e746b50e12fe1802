#pragma once

#include "gnss/core/G2Base.h"

// The correction link run by the controller itself for receivers that take
// corrections on a port but do not fetch them: the serial forwarder (link
// type 256) or the controller's internet link (1024). The NMEA, u-blox and
// OEM6 drivers share these bodies.
namespace controllerlink {

// 1 when the link started; the driver's link-running flag is set after the
// 256 and 1024 cases whatever the result.
// 0 in the GNSS demo mode and for the models whose link is their own.
int Supported(G2Base& driver);
int Start(G2Base& driver);
int Stop(G2Base& driver);
// Both return 1 at once when the profile's link is not the internet link.
int GetSourcetable(G2Base& driver);
int ConnectNtrip(G2Base& driver, const char* mountpoint, int ggaUpload);

} // namespace controllerlink
