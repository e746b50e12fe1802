// The /D family's parser on bytes alone: no driver, no port.
#include <gtest/gtest.h>

#include "ReplyCases.h"

#include <functional>
#include <vector>

#include "totalstation/T2SlashDReplies.h"

namespace {

// One row of the table: the bytes that arrive, the command they arrive against, and what must come
// out. The rows are brace-initialised by position, so the order of the fields is part of every
// row, and a new field has to go into each of them.
struct Case
{
    const char* name;
    // The command still waiting for its reply, line end included. Empty means nothing waits, and
    // the same bytes then read differently: a lone ACK sets status 0 against "/Dn 4,1" but leaves
    // the status unset here.
    QByteArray pending;
    // May hold NUL bytes. Such a row passes an explicit length, since a QByteArray built from a
    // plain literal ends at the first NUL.
    QByteArray line;
    // An input, not an expectation: with it set, a complete Ea record gives status 4096 instead of
    // 0.
    bool tiltWarning;
    // 0 covers a refusal, a malformed record and a record of another command. 1 does not promise
    // values: "Dq 1 0 0" answers and leaves all the capability flags clear.
    int answered;
    std::function<void(const T2SlashDReply&)> check;
};

// In degrees for angles. It has to exceed the rounding of expected values written to six decimals:
// 123°45'30" is 123.7583333..., about 3.3e-7 away from 123.758333.
constexpr double kTol = 1e-6;

// Angles are expected in decimal degrees, whatever form the record used. An sd of nullopt demands
// that the distance is absent, not that it is zero.
void measured(const T2SlashDReply& r, double hz, double v, std::optional<double> sd, bool newData)
{
    EXPECT_TRUE(r.Measurement);
    EXPECT_EQ(r.NewData, newData);
    // Fatal because the next lines dereference both angles, and reading an empty optional is
    // undefined. A fatal assertion leaves only this helper, so the lambda that called it still
    // runs its remaining checks.
    ASSERT_TRUE(r.Hz && r.V);
    EXPECT_NEAR(*r.Hz, hz, kTol);
    EXPECT_NEAR(*r.V, v, kTol);
    // Compares presence in both directions, so a distance that turns up unasked fails as well as a
    // missing one.
    ASSERT_EQ(r.Sd.has_value(), sd.has_value());
    if (sd) {
        EXPECT_NEAR(*r.Sd, *sd, kTol);
    }
}

void nothing(const T2SlashDReply& r)
{
    // Status is tested for presence, not value: even an accepting status of 0 fails here.
    // Compensator is not looked at, which is why the row for that setting brings its own check.
    EXPECT_FALSE(r.Measurement || r.Status || r.AngleHz || r.TiltAcross || r.Serial);
    EXPECT_FALSE(r.NoReflectorless || r.NoReadMode || r.NoGuideLight);
}

TEST(SlashDReplyBytes, Table)
{
    const QByteArray ACK("\x06"), NAK("\x15"), DC3("\x13");
    const std::vector<Case> cases = {
        {"a lone ACK answers and accepts", "/Dn 4,1\r\n", ACK, false, 1,
         [](const T2SlashDReply& r) { EXPECT_EQ(r.Status, 0); }},
        {"an ACK while nothing waits sets no status", "", ACK, false, 1,
         [](const T2SlashDReply& r) { EXPECT_FALSE(r.Status); }},
        {"NAK refuses", "/Dn 4,1\r\n", NAK, false, 0, nothing},
        // A read waits for its record: the acknowledgement carries no values.
        {"an ACK to the measurement read", "Ea\r\n", ACK, false, 0, nothing},
        // Ee wakes one model and DC3 starts the tracking stream: the
        // instrument acknowledges both.
        {"an ACK to the angle and tilt read, also a wake", "Ee\r\n", ACK, false, 1,
         [](const T2SlashDReply& r) { EXPECT_EQ(r.Status.value_or(-1), 0); }},
        {"an ACK to the Ef read", "Ef\r\n", ACK, false, 0, nothing},
        {"an ACK to the stream start", DC3, ACK, false, 1,
         [](const T2SlashDReply& r) { EXPECT_EQ(r.Status.value_or(-1), 0); }},
        {"an Ef record while another read waits", "Ea\r\n", "Ef 123456 3240000 1620000 0", false, 0, nothing},
        {"an Ef record sent on its own", "", "Ef 123456 3240000 1620000 0", false, 1,
         [](const T2SlashDReply& r) { measured(r, 45.0, 90.0, 12.3456, true); }},
        {"a line led by NUL", "Ea\r\n", QByteArray("\0\0\x01\0\0", 5), false, 0, nothing},
        {"Ef of 5 fields in tenths of seconds", "Ef\r\n", "Ef 123456 3240000 1620000 0", false, 1,
         [](const T2SlashDReply& r) {
             // The vertical angle comes before the horizontal one in this record: 3240000 / 36000
             // = 90 and 1620000 / 36000 = 45, while the distance is 123456 / 10000 = 12.3456.
             measured(r, 45.0, 90.0, 12.3456, true);
             EXPECT_EQ(r.Status, 0);
         }},
        {"Ef with line ends around and a second record after", "Ef\r\n",
         "\r\nEf 123456 3240000 1620000 0\r\nEf 9 9 9 9", false, 1,
         [](const T2SlashDReply& r) { measured(r, 45.0, 90.0, 12.3456, true); }},
        {"Ef of 11 fields in degrees and metres", "Ef\r\n", "Ef,1,2,3,4,91.5,45.25,10.5,0,0,0", false, 1,
         [](const T2SlashDReply& r) { measured(r, 45.25, 91.5, 10.5, true); }},
        {"Ef of 11 fields with a letter", "Ef\r\n", "Ef,1,2,3,4,91.5,x,10.5,0,0,0", false, 0, nothing},
        {"streamed DDD.MMSS angles while nothing waits", "", "12345 0901000 1234530", false, 1,
         [](const T2SlashDReply& r) {
             // Packed as degrees, minutes and seconds, vertical first: 0901000 is 90°10'00", or
             // 90.166667, and 1234530 is 123°45'30".
             measured(r, 123.758333, 90.166667, std::nullopt, false);
             EXPECT_FALSE(r.Status);
         }},
        {"angles in tenths of seconds answering DC3", DC3, "1620000 3240000 0", false, 1,
         [](const T2SlashDReply& r) { measured(r, 45.0, 90.0, std::nullopt, false); }},
        {"Ea measurement", "Ea\r\n", "Ea 0 0 0 0 12.345 90.3000 45.1500", false, 1,
         [](const T2SlashDReply& r) {
             measured(r, 45.25, 90.5, 12.345, true);
             EXPECT_EQ(r.Status, 0);
         }},
        {"Ea after a tilt beyond the limit", "Ea\r\n", "Ea 0 0 0 0 12.345 90.3000 45.1500", true, 1,
         [](const T2SlashDReply& r) { EXPECT_EQ(r.Status, 4096); }},
        {"Ea without a distance", "Ea\r\n", "Ea 0 0 0 0 ---- 90.3000 45.1500", false, 1,
         [](const T2SlashDReply& r) {
             // A missing distance still makes a new measurement with both angles; only status 64
             // tells it from a complete one.
             measured(r, 45.25, 90.5, std::nullopt, true);
             EXPECT_EQ(r.Status, 64);
         }},
        {"Ea without its horizontal angle keeps the last one", "Ea\r\n", "Ea 0 0 0 0 12.345 90.3000 x", false, 1,
         [](const T2SlashDReply& r) {
             EXPECT_TRUE(r.Measurement);
             EXPECT_FALSE(r.Hz);
             EXPECT_NEAR(*r.V, 90.5, kTol);
             EXPECT_EQ(r.Status, 4096);
         }},
        {"Ea of 7 fields", "Ea\r\n", "Ea 0 0 0 0 12.345 90.3000", false, 0, nothing},
        {"Ee angles and a tilt beyond the limit", "Ee\r\n", "Ee 0 0 0 0 90.3000 45.1500 0.0300 0.0300", false, 1,
         [](const T2SlashDReply& r) {
             // The tilts are packed like the angles: 0.0300 is 3 minutes, 3 / 60 = 0.05 degrees.
             // Equal fields come out with opposite signs, the second one negated.
             EXPECT_NEAR(*r.AngleHz, 45.25, kTol);
             EXPECT_NEAR(*r.AngleV, 90.5, kTol);
             EXPECT_NEAR(*r.TiltAcross, 0.05, kTol);
             EXPECT_NEAR(*r.TiltAlong, -0.05, kTol);
             EXPECT_EQ(r.TiltWarning, 1);
             EXPECT_EQ(r.Status, 0);
         }},
        {"Ee without angles, its tilt not a number", "Ee\r\n", "Ee 0 0 0 0 E E x x", false, 1,
         [](const T2SlashDReply& r) {
             // Unreadable angles do not reject the record: it answers with status 4096 and a
             // marker value in place of the angle, whereas an unreadable tilt becomes 0 and raises
             // no warning.
             EXPECT_EQ(r.Status, 4096);
             EXPECT_EQ(*r.AngleHz, -99999999.0);
             EXPECT_EQ(*r.TiltAcross, 0.0);
             EXPECT_EQ(r.TiltWarning, 0);
         }},
        {"serial number", "A\r\n", "A 40112", false, 1,
         [](const T2SlashDReply& r) { EXPECT_EQ(r.Serial, QByteArray("40112")); }},
        {"capabilities that lack reflectorless, read modes and guide lights", "Dq\r\n", "Dq 0 1 1", false, 1,
         [](const T2SlashDReply& r) { EXPECT_TRUE(r.NoReflectorless && r.NoReadMode && r.NoGuideLight); }},
        {"capabilities that keep everything", "Dq\r\n", "Dq 1 0 0", false, 1, nothing},
        {"capabilities beyond an int", "Dq\r\n", "Dq 0 99999999999 1", false, 0, nothing},
        {"atmosphere", "De\r\n", "De 0 0 20.5 1013.2 12", false, 1,
         [](const T2SlashDReply& r) {
             EXPECT_DOUBLE_EQ(*r.Temperature, 20.5);
             EXPECT_DOUBLE_EQ(*r.Pressure, 1013.2);
             EXPECT_DOUBLE_EQ(*r.Ppm, 12);
         }},
        {"battery volts", "/Dp 8\r\n", "Dp 8,12.6", false, 1,
         [](const T2SlashDReply& r) { EXPECT_DOUBLE_EQ(*r.BatteryVolts, 12.6); }},
        {"software version in tenths", "/Dp 9\r\n", "Dp 9,123", false, 1,
         [](const T2SlashDReply& r) { EXPECT_DOUBLE_EQ(*r.Version, 12.3); }},
        {"compensator setting beyond an int", "/Dp 4\r\n", "Dp 4,99999999999", false, 0,
         [](const T2SlashDReply& r) { EXPECT_FALSE(r.Compensator); }},
        {"parameter that is not a number", "/Dp 8\r\n", "Dp 8,x", false, 1,
         [](const T2SlashDReply& r) { EXPECT_FALSE(r.BatteryVolts); }},
        {"laser pointer parameter", "/Dm 4\r\n", "Dm 4,0,0,7", false, 1,
         [](const T2SlashDReply& r) { EXPECT_EQ(r.Dn4Value, 7); }},
        {"tilt correction parameter", "/Dm 1\r\n", "Dm 1,0,0,2", false, 1,
         [](const T2SlashDReply& r) { EXPECT_EQ(r.TiltCorrection, 2); }},
        {"answer of another command", "De\r\n", "Dq 0 1 1", false, 0, nothing},
        {"empty line", "Ea\r\n", "", false, 0, nothing},
    };
    // The parser takes the line first and the pending command second, the reverse of the field
    // order in Case. Both are QByteArray, so swapping them would still compile.
    ExpectReplies(cases, [](const Case& c) { return ReadSlashDReply(c.line, c.pending, c.tiltWarning); });
}

} // namespace
