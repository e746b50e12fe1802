// None of these receivers reports a tilt: a position of theirs must never
// be refused as tilted over the limit.

#include <gtest/gtest.h>

#include "G2PirellaTestDriver.h"
#include "Pirella2Bench.h"
#include "support/QbfBlockBuilder.h"
#include "TolvaneLineBench.h"
#include "gnss/config/CGPSConfig.h"
#include "support/TiltLimitCases.h"

namespace {

// A position block, then the block that ends the epoch.
template <class D>
G2Data qbfEpoch()
{
    CGPSConfig config;
    D d(&config);
    d.feed(qbftest::Block(4007, 96).time(345600500, 2000).u1(14, 4).f8(16, 0.8).f8(24, -0.2).f8(32, 512.25));
    d.feed(qbftest::Block(5921, 14));
    G2Data out;
    d.GetData(out);
    return out;
}

G2Data tolvaneTpv()
{
    CGPSConfig config;
    tolvaneline::Driver d(&config);
    d.say(tolvaneline::tpv(100), "$PTVQQ,TPV,0,200,0");
    G2Data out;
    d.GetData(out);
    return out;
}

} // namespace

TEST(SentenceReceivers, APositionIsNotHeldToATiltLimit)
{
    ExpectTiltLimits({
        {"Pirella, PVT blocks", qbfEpoch<pirellatest::Driver>},
        {"Pirella 2, PVT blocks", qbfEpoch<pirella2bench::Driver>},
        {"Tolvane, TPV", tolvaneTpv},
    });
}
