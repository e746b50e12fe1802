#include "gnss/drivers/keyvalue/KeyValueDrivers.h"

#include "gnss/core/G2DriverFactory.h"
#include "gnss/drivers/keyvalue/G2KQGEO.h"
#include "gnss/drivers/keyvalue/G2Nethra.h"
#include "gnss/drivers/keyvalue/G2Pellago.h"

void G2RegisterKeyValueDrivers()
{
    G2RegisterDriverClass(QStringLiteral("G2KQGEO"), [] { return new G2KQGEO(); });
    G2RegisterDriverClass(QStringLiteral("G2Nethra"), [] { return new G2Nethra(); });
    G2RegisterDriverClass(QStringLiteral("G2Pellago"), [] { return new G2Pellago(); });
    // pending: G2Pellago2 and G2TBD900 of this family are not built; they
    // register here once they are.
}
