#include "gnss/drivers/keyvalue/KeyValueDrivers.h"

#include "gnss/core/G2DriverFactory.h"

void G2RegisterKeyValueDrivers()
{
    // pending: G2Pellago, G2Pellago2, G2Nethra, G2KQGEO and G2TBD900 of this
    // family are not built; they register here once they are.
}
