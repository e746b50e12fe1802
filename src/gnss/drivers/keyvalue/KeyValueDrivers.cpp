#include "gnss/drivers/keyvalue/KeyValueDrivers.h"

#include "gnss/core/G2DriverFactory.h"
#include "gnss/drivers/keyvalue/G2KQGEO.h"

void G2RegisterKeyValueDrivers()
{
    G2RegisterDriverClass(QStringLiteral("G2KQGEO"), [] { return new G2KQGEO(); });
    // pending: G2Pellago, G2Pellago2, G2Nethra and G2TBD900 of this
    // family are not built; they register here once they are.
}
