// The laser-meter families' parsers on bytes alone: no driver, no port.
#include <gtest/gtest.h>

#include "ReplyCases.h"

#include <functional>
#include <vector>

#include "tools/units/UnitCodes.h"
#include "totalstation/T2LaserReplies.h"

namespace {

constexpr double kTol = 1e-9;

enum class Parser { Meter, PltitAngle, PltitRange };

struct LaserCase
{
    const char* name;
    Parser parser;
    QByteArray pending;
    QByteArray line;
    int answered;
    std::function<void(const T2LaserReply&)> check;
};

void nothingRead(const T2LaserReply& r)
{
    EXPECT_FALSE(r.Text || r.Distance || r.Direction || r.Mode);
    EXPECT_FALSE(r.NoticeDistance || r.NoticeDirection);
}

std::function<void(const T2LaserReply&)> distanceIs(double value, int unit)
{
    return [=](const T2LaserReply& r) {
        ASSERT_TRUE(r.Distance);
        EXPECT_NEAR(*r.Distance, value, kTol);
        EXPECT_EQ(r.DistanceUnit, unit);
        EXPECT_TRUE(r.NoticeDistance);
        EXPECT_FALSE(r.NoticeDirection);
    };
}

const QByteArray kWake("$WAKE,ID*00\r\n");

TEST(LaserReplyBytes, Table)
{
    using P = Parser;
    const std::vector<LaserCase> cases = {
        {"meter's name", P::Meter, "", "?FARLO", 1,
         [](const T2LaserReply& r) { EXPECT_EQ(r.Text, QStringLiteral("Farlo")); }},
        {"metres in mm", P::Meter, "", "31 000 00012345", 0, distanceIs(12.345, UL_Metre)},
        {"metres in cm", P::Meter, "", "31 005 00012345", 0, distanceIs(123.45, UL_Metre)},
        {"metres in 0.01 mm", P::Meter, "", "31 008 00012345", 0, distanceIs(0.12345, UL_Metre)},
        {"feet in hundredths", P::Meter, "", "31 001 00012345", 0, distanceIs(123.45, UL_IntlFoot)},
        {"inches as a tenth of a foot's", P::Meter, "", "31 002 00000120", 0, distanceIs(1.0, UL_IntlFoot)},
        {"inches and 32nds", P::Meter, "", "31 003 00001216", 0, distanceIs(12.5 / 12.0, UL_IntlFoot)},
        {"feet, inches and 32nds", P::Meter, "", "31 009 00051006", 0,
         distanceIs(5.0 + (10.0 + 6.0 / 32) / 12.0, UL_IntlFoot)},
        {"unit no digit", P::Meter, "", "31 00x 00051006", 0, nothingRead},
        {"word too short", P::Meter, "", "31 009 0005100", 0, nothingRead},
        {"letter in the value", P::Meter, "", "31 009 0005a006", 0, nothingRead},
        {"direction code", P::Meter, "", "50 000 00000006", 0,
         [](const T2LaserReply& r) {
             EXPECT_EQ(r.Direction, 90.0);
             EXPECT_EQ(r.Mode, 3);
             EXPECT_TRUE(r.NoticeDirection);
         }},
        {"unknown direction code is still confirmed", P::Meter, "", "50 000 00000005", 0,
         [](const T2LaserReply& r) {
             EXPECT_FALSE(r.Direction || r.Mode);
             EXPECT_TRUE(r.NoticeDirection);
         }},
        {"other word", P::Meter, "", "12 000 00000005", 0, nothingRead},
        {"angle meter answers the wake-up", P::PltitAngle, kWake, "$PLTIT,HV,12.3,M*55", 1,
         [](const T2LaserReply& r) {
             EXPECT_EQ(r.Text, QStringLiteral("Impulse"));
             EXPECT_FALSE(r.Distance);
         }},
        {"angle meter distance in feet", P::PltitAngle, "", "$PLTIT,HV,12.3,F*55", 0, distanceIs(12.3, UL_IntlFoot)},
        {"angle meter distance in metres", P::PltitAngle, "", "$PLTIT,HV,12.3,M*55", 0, distanceIs(12.3, UL_Metre)},
        {"angle meter without a unit", P::PltitAngle, "", "$PLTIT,HV,12.3,*55", 0, nothingRead},
        {"angle meter other sentence", P::PltitAngle, "", "$PLTIT,HT,12.3,M*55", 0, nothingRead},
        {"rangefinder identity", P::PltitRange, kWake, "$ID,LR,RF-200,1.0*11", 1,
         [](const T2LaserReply& r) { EXPECT_EQ(r.Text, QStringLiteral("RF-200")); }},
        {"rangefinder identity not asked for", P::PltitRange, "", "$ID,LR,RF-200,1.0*11", 0, nothingRead},
        {"rangefinder yards and direction", P::PltitRange, "", "$PLTIT,HV,10.0,Y,45.5,D*11", 1,
         [](const T2LaserReply& r) {
             EXPECT_NEAR(*r.Distance, 30.0, kTol);
             EXPECT_EQ(r.DistanceUnit, UL_IntlFoot);
             EXPECT_EQ(r.Direction, 45.5);
             EXPECT_TRUE(r.NoticeDistance && r.NoticeDirection);
         }},
        {"rangefinder direction only", P::PltitRange, "", "$PLTIT,HV,,,45.5,D*11", 1,
         [](const T2LaserReply& r) {
             EXPECT_EQ(r.Direction, 45.5);
             EXPECT_FALSE(r.Distance || r.NoticeDistance);
         }},
        {"rangefinder strange unit refuses, its direction kept", P::PltitRange, "", "$PLTIT,HV,10.0,Q,45.5,D*11", 0,
         [](const T2LaserReply& r) {
             EXPECT_EQ(r.Direction, 45.5);
             EXPECT_FALSE(r.Distance || r.NoticeDistance);
         }},
        {"rangefinder other sentence", P::PltitRange, "", "$PLTIT,HT,10.0,M*11", 0, nothingRead},
        {"empty line", P::PltitRange, kWake, "", 0, nothingRead},
    };
    ExpectReplies(cases, [](const LaserCase& c) {
        switch (c.parser) {
        case Parser::Meter: return ReadLaserMeterReply(c.line);
        case Parser::PltitAngle: return ReadPltitAngleReply(c.line, c.pending, kWake);
        default: return ReadPltitRangeReply(c.line, c.pending, kWake);
        }
    });
}

struct AngCase
{
    const char* name;
    QByteArray pending;
    QByteArray line;
    int answered;
    std::function<void(const T2PltitAngReply&)> check;
};

void angNothingRead(const T2PltitAngReply& r)
{
    EXPECT_FALSE(r.Text || r.EncoderFirmware || r.LaserModel || r.LaserSerial);
    EXPECT_FALSE(r.Direction || r.V || r.Distance || r.Sd || r.NeedsTrackLock);
}

TEST(PltitAngReplyBytes, Table)
{
    const std::vector<AngCase> cases = {
        {"encoder answers the wake-up", kWake, "#ID,TA-2,1.4,2024-01-02", 1,
         [](const T2PltitAngReply& r) {
             EXPECT_EQ(r.Text, QStringLiteral("TA-2"));
             EXPECT_EQ(r.EncoderFirmware, QStringLiteral("TruAngle Firmwave: 1.4"));
             EXPECT_EQ(r.EncoderDate, QStringLiteral("TruAngle FW Date: 2024-01-02"));
         }},
        {"encoder identity unasked keeps the name", "", "#ID,TA-2,1.4", 1,
         [](const T2PltitAngReply& r) {
             EXPECT_FALSE(r.Text || r.EncoderDate);
             EXPECT_EQ(r.EncoderFirmware, QStringLiteral("TruAngle Firmwave: 1.4"));
         }},
        {"laser identity", "", "$ID,RF-200,3.1,2023*11", 1,
         [](const T2PltitAngReply& r) {
             EXPECT_EQ(r.LaserModel, QStringLiteral("Laser Model: RF-200"));
             EXPECT_EQ(r.LaserFirmware, QStringLiteral("Laser Firmware: 3.1"));
             EXPECT_EQ(r.LaserDate, QStringLiteral("Laser FM Date: 2023"));
         }},
        {"laser serial number", "", "$SN,A77*11", 1,
         [](const T2PltitAngReply& r) { EXPECT_EQ(r.LaserSerial, QStringLiteral("Laser SN: A77")); }},
        {"encoder zeroed", "", "#OK", 1,
         [](const T2PltitAngReply& r) {
             EXPECT_EQ(r.Direction, 0.0);
             EXPECT_FALSE(r.NeedsTrackLock || r.NoticeDirection);
         }},
        {"encoder direction needs the track lock", "", "#ANG,123.5", 1,
         [](const T2PltitAngReply& r) {
             EXPECT_EQ(r.Direction, 123.5);
             EXPECT_TRUE(r.NeedsTrackLock);
         }},
        {"encoder direction unreadable", "", "#ANG,x", 1,
         [](const T2PltitAngReply& r) {
             EXPECT_FALSE(r.Direction);
             EXPECT_TRUE(r.NeedsTrackLock);
         }},
        {"sentence with every field", "", "$PLTIT,HV,10.0,F,45.5,D,2.0,D,20.0,F*11", 1,
         [](const T2PltitAngReply& r) {
             EXPECT_EQ(r.Direction, 45.5);
             EXPECT_NEAR(*r.V, 88.0, kTol);
             EXPECT_NEAR(*r.Distance, 10.0, kTol);
             EXPECT_EQ(r.DistanceUnit, UL_IntlFoot);
             EXPECT_NEAR(*r.Sd, 20.0 * 0.3048, kTol);
             EXPECT_TRUE(r.NoticeDirection && r.NoticeDistance);
             EXPECT_FALSE(r.NeedsTrackLock);
         }},
        {"sentence with a slope distance in yards", "", "$PLTIT,HV,,,,,,,2.0,Y*11", 1,
         [](const T2PltitAngReply& r) {
             EXPECT_NEAR(*r.Sd, 6.0 * 0.3048, kTol);
             EXPECT_FALSE(r.Direction || r.Distance || r.NoticeDirection);
         }},
        {"slope distance of a strange unit refuses, the rest kept", "", "$PLTIT,HV,10.0,M,45.5,D,,,20.0,Q*11", 0,
         [](const T2PltitAngReply& r) {
             EXPECT_EQ(r.Direction, 45.5);
             EXPECT_NEAR(*r.Distance, 10.0, kTol);
             EXPECT_EQ(r.DistanceUnit, UL_Metre);
             EXPECT_FALSE(r.Sd);
         }},
        {"other sentence", "", "$PLTIT,HT,10.0,M*11", 0, angNothingRead},
        {"empty line", kWake, "", 0, angNothingRead},
    };
    ExpectReplies(cases, [](const AngCase& c) { return ReadPltitAngReply(c.line, c.pending, kWake); });
}

} // namespace
