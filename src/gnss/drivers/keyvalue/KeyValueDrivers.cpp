#include "gnss/drivers/keyvalue/KeyValueDrivers.h"

#include "gnss/core/G2DriverFactory.h"
#include "gnss/drivers/keyvalue/G2KQGEO.h"
#include "gnss/drivers/keyvalue/G2Nethra.h"
#include "gnss/drivers/keyvalue/G2Pellago.h"
#include "gnss/drivers/keyvalue/G2Pellago2.h"
#include "gnss/drivers/keyvalue/G2TBD900.h"

void G2RegisterKeyValueDrivers()
{
    G2RegisterDriverClass(QStringLiteral("G2KQGEO"), [] { return new G2KQGEO(); });
    G2RegisterDriverClass(QStringLiteral("G2Nethra"), [] { return new G2Nethra(); });
    G2RegisterDriverClass(QStringLiteral("G2Pellago"), [] { return new G2Pellago(); });
    G2RegisterDriverClass(QStringLiteral("G2TBD900"), [] { return new G2TBD900(); });
    G2RegisterDriverClass(QStringLiteral("G2Pellago2"), [] { return new G2Pellago2(); });
}
