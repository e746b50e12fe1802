#include "gnss/drivers/keyvalue/KeyValueDrivers.h"

#include "gnss/core/G2DriverFactory.h"
#include "gnss/drivers/keyvalue/G2Pellago.h"

void G2RegisterKeyValueDrivers()
{
    G2RegisterDriverClass(QStringLiteral("G2Pellago"), [] { return new G2Pellago(); });
    // pending: G2Pellago2, G2Nethra, G2KQGEO and G2TBD900 of this family are
    // not built; they register here once they are.
}
