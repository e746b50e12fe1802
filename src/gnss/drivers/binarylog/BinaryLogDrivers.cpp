#include "gnss/drivers/binarylog/BinaryLogDrivers.h"

#include "gnss/core/G2DriverFactory.h"
#include "gnss/drivers/binarylog/G2CHCSDK.h"

void G2RegisterBinaryLogDrivers()
{
    G2RegisterDriverClass(QStringLiteral("G2CHCSDK"), [] { return new G2CHCSDK(); });
    // pending: G2ComNav, G2CHC, G2QARN and G2Zorvent of this family are not
    // built; they register here once they are.
}
