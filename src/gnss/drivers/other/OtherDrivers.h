#pragma once

// Makes the further protocol families' driver classes known to the driver factory.
void G2RegisterOtherDrivers();
