// None of these receivers has a tilt sensor: a position of theirs must never
// be refused as tilted over the limit. A position left at the record's
// defaults counts as "tilt checked, over the limit", and then no point
// could ever be averaged.

#include <gtest/gtest.h>

#include "GrilTestSupport.h"
#include "HemisphereTestSupport.h"
#include "PyrloTestSupport.h"
#include "ThalesTestSupport.h"
#include "gnss/core/G2BaseHelpers.h"
#include "support/TiltLimitCases.h"

namespace {

QByteArray withChecksum(QByteArray s)
{
    G2BaseHelpers::AppendNmeaChecksum(s);
    return s.trimmed();
}

const QByteArray kGga = withChecksum("$GPGGA,055911.00,3552.37449,N,13823.38721,E,4,08,1.17,956.1,M,38.3,M,2.0,0123");
// The position itself is published with the deviations that follow it.
const QByteArray kGst = withChecksum("$GPGST,055911.00,1.2,0.9,0.6,45.0,0.014,0.012,0.031");
const QByteArray kNavpos = "NP,NAVPOS,1,103020.00,0,R,{7,5},x,N55d45m30.000000s,E037d37m12.000000s,152.000,,,0.6,0.8,"
                           "0.012,0.025,36,,271.5,,,,,,2.0";

template <class D>
G2Data publishedAfter(const QByteArray& pending, const QList<QByteArray>& frames, std::uint32_t model = 0)
{
    CGPSConfig config;
    config.WorkingProfile.Model = model;
    D d(&config);
    d.pend(pending);
    for (const QByteArray& frame : frames)
        d.feed(frame);
    return d.published();
}

} // namespace

TEST(SensorlessReceivers, APositionIsNotHeldToATiltLimit)
{
    ExpectTiltLimits({
        {"Hemisphere, GGA", [] { return publishedAfter<hemisphere::Parser<G2Hemisphere>>({}, {kGga, kGst}); }},
        {"Hemisphere 2, binary position",
         [] { return publishedAfter<hemisphere::Parser<G2Hemisphere2>>({}, {hemisphere::bin1(hemisphere::Bin1())}); }},
        {"Javad, NAVPOS", [] { return publishedAfter<griltest::Parser<G2Javad>>({}, {kNavpos}); }},
        {"Marvane, NAVPOS", [] { return publishedAfter<griltest::Parser<G2Marvane>>({}, {kNavpos}); }},
        {"Pyrlo, PVT", [] { return publishedAfter<pyrlo::Driver>({}, {pyrlo::message("PVT1B", pyrlo::pvtPayload({}))}); }},
        {"Thales, POS",
         [] {
             return publishedAfter<thales::Parser>(
                 "$PASHQ,POS\r\n",
                 {"$PASHR,POS,3,10,123519.00,4807.038,N,01131.000,W,547.4,,45.0,1.0,,1.2,0.8,0.9*00"}, thales::kProMark);
         }},
    });
}
