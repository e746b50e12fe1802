#include "gnss/drivers/other/OtherDrivers.h"

#include "gnss/core/G2DriverFactory.h"
#include "gnss/drivers/other/G2Hemisphere.h"
#include "gnss/drivers/other/G2Hemisphere2.h"
#include "gnss/drivers/other/G2Javad.h"
#include "gnss/drivers/other/G2Marvane.h"
#include "gnss/drivers/other/G2Pyrlo.h"
#include "gnss/drivers/other/G2Thales.h"

void G2RegisterOtherDrivers()
{
    G2RegisterDriverClass(QStringLiteral("G2Hemisphere"), [] { return new G2Hemisphere(); });
    G2RegisterDriverClass(QStringLiteral("G2Hemisphere2"), [] { return new G2Hemisphere2(); });
    G2RegisterDriverClass(QStringLiteral("G2Javad"), [] { return new G2Javad(); });
    G2RegisterDriverClass(QStringLiteral("G2Marvane"), [] { return new G2Marvane(); });
    G2RegisterDriverClass(QStringLiteral("G2Pyrlo"), [] { return new G2Pyrlo(); });
    G2RegisterDriverClass(QStringLiteral("G2Thales"), [] { return new G2Thales(); });
}
