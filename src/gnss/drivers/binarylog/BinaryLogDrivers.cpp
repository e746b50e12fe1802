#include "gnss/drivers/binarylog/BinaryLogDrivers.h"

#include "gnss/core/G2DriverFactory.h"
#include "gnss/drivers/binarylog/G2CHCSDK.h"
#include "gnss/drivers/binarylog/G2Novatel5.h"

void G2RegisterBinaryLogDrivers()
{
    G2RegisterDriverClass(QStringLiteral("G2CHCSDK"), [] { return new G2CHCSDK(); });
    G2RegisterDriverClass(QStringLiteral("G2Novatel5"), [] { return new G2Novatel5(); });
    // pending: G2ComNav, G2CHC, G2QARN and G2Zorvent of this family are not
    // built; they register here once they are.
}
