#pragma once

// Makes the binary-log family's driver classes known to the driver factory.
void G2RegisterBinaryLogDrivers();
