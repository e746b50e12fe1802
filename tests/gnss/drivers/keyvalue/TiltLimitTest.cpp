// A receiver that reports no tilt must never have its positions refused as
// tilted over the limit: a position left at the record's defaults counts as
// "tilt checked, over the limit", and then no point could ever be averaged.
// A receiver whose sensor does report a tilt over the limit is still held
// to it.

#include <gtest/gtest.h>

#include "KQGEOTestSupport.h"
#include "TBD900TestSupport.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "support/ParserDriver.h"
#include "support/TiltLimitCases.h"

namespace {

// A KQ GEO rover of that model, its bubble on with a limit of 1 degree; a
// sensor report of 2 and 1 degrees first when asked.
G2Data kqgeoRover(std::uint32_t model, bool sensorFirst)
{
    CGPSConfig config;
    TiltCheckedRover(config.WorkingProfile, model);
    ParserDriver<G2KQGEO> d(&config);
    if (sensorFirst)
        d.feed(kqtest::sensor(0.0f, 2.0f, 1.0f));
    d.feed(kqtest::gga("4"));
    return d.published();
}

G2Data gsofBoard()
{
    CGPSConfig config;
    config.WorkingProfile.Model = tbdtest::kDollarModel;
    tbdtest::Driver d(&config);
    d.feed(gsoft::page(1, 0, 0, gsoft::positionTime(1000, 2290, 9, 1, 7) + gsoft::position(0.5, 0.1, 10)));
    return d.published();
}

} // namespace

TEST(KeyValueReceivers, OnlyAReportedTiltHoldsAPositionToTheLimit)
{
    ExpectTiltLimits({
        {"KQ GEO without a sensor, GGA", [] { return kqgeoRover(G2KQGEO::kModelM8, false); }, 0},
        {"KQ GEO with a sensor, GGA", [] { return kqgeoRover(G2KQGEO::kModelM8Mini, true); }, 1},
        {"TBD900, GSOF position", gsofBoard, 0},
    });
}
