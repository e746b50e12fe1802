#pragma once

// Makes the key-value command family's driver classes known to the driver factory.
void G2RegisterKeyValueDrivers();
