#include "gnss/drivers/sentence/SentenceDrivers.h"

#include "gnss/core/G2DriverFactory.h"
#include "gnss/drivers/sentence/G2Pirella.h"
#include "gnss/drivers/sentence/G2Pirella2.h"
#include "gnss/drivers/sentence/G2Tolvane.h"
#include "gnss/drivers/sentence/G2Tolvane2.h"

void G2RegisterSentenceDrivers()
{
    G2RegisterDriverClass(QStringLiteral("G2Tolvane2"), [] { return new G2Tolvane2(); });
    G2RegisterDriverClass(QStringLiteral("G2Pirella"), [] { return new G2Pirella(); });
    G2RegisterDriverClass(QStringLiteral("G2Tolvane"), [] { return new G2Tolvane(); });
    G2RegisterDriverClass(QStringLiteral("G2Pirella2"), [] { return new G2Pirella2(); });
    // G2Porvik links the receiver SDK: the hand-held build's profile registers it.
}
