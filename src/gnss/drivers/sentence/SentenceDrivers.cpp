#include "gnss/drivers/sentence/SentenceDrivers.h"

#include "gnss/core/G2DriverFactory.h"
#include "gnss/drivers/sentence/G2Pirella.h"
#include "gnss/drivers/sentence/G2Tolvane.h"
#include "gnss/drivers/sentence/G2Tolvane2.h"

void G2RegisterSentenceDrivers()
{
    G2RegisterDriverClass(QStringLiteral("G2Tolvane2"), [] { return new G2Tolvane2(); });
    G2RegisterDriverClass(QStringLiteral("G2Pirella"), [] { return new G2Pirella(); });
    G2RegisterDriverClass(QStringLiteral("G2Tolvane"), [] { return new G2Tolvane(); });
    // pending: G2Pirella2 and G2Porvik of this family are
    // not built; they register here once they are.
}
