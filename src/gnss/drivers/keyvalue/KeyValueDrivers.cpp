#include "gnss/drivers/keyvalue/KeyValueDrivers.h"

#include "gnss/core/G2DriverFactory.h"
#include "gnss/drivers/keyvalue/G2KQGEO.h"
#include "gnss/drivers/keyvalue/G2Nethra.h"

void G2RegisterKeyValueDrivers()
{
    G2RegisterDriverClass(QStringLiteral("G2KQGEO"), [] { return new G2KQGEO(); });
    G2RegisterDriverClass(QStringLiteral("G2Nethra"), [] { return new G2Nethra(); });
    // pending: G2Pellago, G2Pellago2 and G2TBD900 of this
    // family are not built; they register here once they are.
}
