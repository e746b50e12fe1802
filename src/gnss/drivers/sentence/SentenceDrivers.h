#pragma once

// Makes the proprietary-sentence family's driver classes known to the driver factory.
void G2RegisterSentenceDrivers();
