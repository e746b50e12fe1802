/*
 * Pairs each driver class name with a function that makes a new object of that class, and hands
 * both to the driver factory. The lambdas build nothing until they are called, and each call
 * allocates a separate object. The names are plain strings, independent of the class names in the
 * code: renaming a class leaves its key as it was, while changing a key means the driver is no
 * longer registered under the old one.
 */
#include "gnss/drivers/binarylog/BinaryLogDrivers.h"

#include "gnss/core/G2DriverFactory.h"
#include "gnss/drivers/binarylog/G2CHC.h"
#include "gnss/drivers/binarylog/G2CHCSDK.h"
#include "gnss/drivers/binarylog/G2ComNav.h"
#include "gnss/drivers/binarylog/G2NMEA.h"
#include "gnss/drivers/binarylog/G2Novatel3.h"
#include "gnss/drivers/binarylog/G2Novatel5.h"
#include "gnss/drivers/binarylog/G2Novatel6.h"
#include "gnss/drivers/binarylog/G2QARN.h"
#include "gnss/drivers/binarylog/G2ublox.h"
#include "gnss/drivers/binarylog/G2Zorvent.h"

void G2RegisterBinaryLogDrivers()
{
    G2RegisterDriverClass(QStringLiteral("G2CHC"), [] { return new G2CHC(); });
    G2RegisterDriverClass(QStringLiteral("G2CHCSDK"), [] { return new G2CHCSDK(); });
    G2RegisterDriverClass(QStringLiteral("G2ComNav"), [] { return new G2ComNav(); });
    G2RegisterDriverClass(QStringLiteral("G2NMEA"), [] { return new G2NMEA(); });
    G2RegisterDriverClass(QStringLiteral("G2Novatel3"), [] { return new G2Novatel3(); });
    G2RegisterDriverClass(QStringLiteral("G2Novatel5"), [] { return new G2Novatel5(); });
    G2RegisterDriverClass(QStringLiteral("G2Novatel6"), [] { return new G2Novatel6(); });
    G2RegisterDriverClass(QStringLiteral("G2QARN"), [] { return new G2QARN(); });
    G2RegisterDriverClass(QStringLiteral("G2ublox"), [] { return new G2ublox(); });
    G2RegisterDriverClass(QStringLiteral("G2Zorvent"), [] { return new G2Zorvent(); });
}
