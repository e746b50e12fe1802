// A receiver that reports no tilt must never have its positions refused as
// tilted over the limit: a position left at the record's defaults counts as
// "tilt checked, over the limit", and then no point could ever be averaged.
// A receiver whose sensor does report a tilt over the limit is still held
// to it.

#include <gtest/gtest.h>

#include "CHCBench.h"
#include "ComNavBench.h"
#include "GsofTestSupport.h"
#include "NovatelTestSupport.h"
#include "UbloxTestSupport.h"
#include "ZorventBench.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/drivers/binarylog/G2Novatel3.h"
#include "gnss/drivers/binarylog/G2QARN.h"
#include "support/ParserDriver.h"
#include "support/TiltLimitCases.h"

namespace {

constexpr double kLatRad = 0.8;
constexpr std::uint32_t kZorventPlain = 0x80000008, kZorventTilt = 0x80000010;

QByteArray bestPosLog()
{
    comnav::BestPosFields f;
    f.lat = 47.25;
    f.lon = 8.5;
    f.height = 512.0;
    return comnav::bestPos(f);
}

QByteArray gsofPage()
{
    return gsoft::page(3, 0, 0,
                       gsoft::positionTime(302400000, 1556, 9, 1, 7) + gsoft::position(kLatRad, 0.15, 410.0));
}

G2Data comNav()
{
    CGPSConfig config;
    oem::ParserOf<G2ComNav> d(&config);
    d.feed(bestPosLog());
    return d.published();
}

// The controller board's output comes in "RG" frames.
G2Data chcOutput(const QByteArray& output)
{
    CGPSConfig config;
    oem::ParserOf<chc::Driver> d(&config);
    for (qsizetype at = 0; at < output.size(); at += 55)
        d.feed(chc::reply("RG", output.mid(at, 55)));
    return d.published();
}

G2Data novatel5Text()
{
    CGPSConfig config;
    oem::Parser d(&config);
    d.feed(oem::log("BESTPOSA", oem::kBestPosData));
    return d.published();
}

G2Data novatel3()
{
    CGPSConfig config;
    oem::ParserOf<G2Novatel3> d(&config);
    d.pend("log prtka,once\r\n");
    d.feed(oem::prtka("8", "0", "0", "4"));
    return d.published();
}

G2Data ubloxPvt()
{
    CGPSConfig config;
    ParserDriver<G2ublox> d(&config);
    d.feed(ublox::pvt(3, 0x03 | 0x80));
    return d.published();
}

// A Zorvent rover of that model; a tilt model's sensor first reports 2 and
// 1 degrees against a limit of 1 degree.
G2Data zorventRover(std::uint32_t model, const QByteArray& position)
{
    CGPSConfig config;
    TiltCheckedRover(config.WorkingProfile, model);
    oem::ParserOf<zorvent::Driver> d(&config);
    if (model == kZorventTilt)
        d.feed(zorvent::frame("KB", zorvent::hex("0000640100c82710")));
    d.pend(zorvent::frame("FJ", zorvent::bytes({1, 0})));
    d.feed(position);
    return d.published();
}

// A QARN rover without a sensor whose NovAtel board logs its positions.
G2Data qarnBoardLog()
{
    CGPSConfig config;
    TiltCheckedRover(config.WorkingProfile, 0x20008);
    oem::ParserOf<G2QARN> d(&config);
    d.m_boardKind = 2;
    d.feed(bestPosLog());
    return d.published();
}

} // namespace

TEST(BinaryLogReceivers, OnlyAReportedTiltHoldsAPositionToTheLimit)
{
    ExpectTiltLimits({
        {"ComNav, BESTPOS", comNav, 0},
        {"CHC, BESTPOS", [] { return chcOutput(bestPosLog()); }, 0},
        {"CHC, GSOF position", [] { return chcOutput(gsofPage()); }, 0},
        {"Novatel 3, PRTKA", novatel3, 0},
        {"Novatel 5, BESTPOSA", novatel5Text, 0},
        {"u-blox, NAV-PVT", ubloxPvt, 0},
        {"Zorvent without a sensor, BESTPOS", [] { return zorventRover(kZorventPlain, bestPosLog()); }, 0},
        {"Zorvent without a sensor, GSOF position", [] { return zorventRover(kZorventPlain, gsofPage()); }, 0},
        {"QARN without a sensor, BESTPOS", qarnBoardLog, 0},
        {"Zorvent with a sensor, GSOF position", [] { return zorventRover(kZorventTilt, gsofPage()); }, 1},
    });
}
