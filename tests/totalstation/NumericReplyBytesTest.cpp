// The numeric-code family's parser on bytes alone: no driver, no port.
#include <gtest/gtest.h>

#include "ReplyCases.h"

#include <functional>
#include <vector>

#include "tools/QvConst.h"
#include "totalstation/T2NumericReplies.h"

namespace {

// One reply line with the command it meets. Cases are filled by position, and pending and line
// have the same type, so swapping them compiles without a warning.
struct Case
{
    const char* name;
    // The command still waiting for its reply, as sent: a single letter, or five digits with a
    // newline. Empty means nothing was asked.
    QByteArray pending;
    QByteArray line;
    // 1 where the line completes the pending command, 0 where it doesn't. A 0 doesn't mean that
    // nothing was read: some of those cases still expect values.
    int answered;
    std::function<void(const T2NumericReply&)> check;
};

constexpr double kTol = 1e-9;
// 123.45.30 reads as degrees, minutes and seconds: 123 + 0.75 + 0.00833 = 123.75833 degrees.
const double kHz = 123.0 + 45.0 / 60 + 30.0 / 3600;

TEST(NumericReplyBytes, Table)
{
    const std::vector<Case> cases = {
        {"angles and distance answering a", "a", "HHD 123.45.30 VVD 90.00.00 SLM 12.345\r\n", 1,
         [](const T2NumericReply& r) {
             EXPECT_NEAR(*r.Hz, kHz, kTol);
             EXPECT_NEAR(*r.V, 90.0, kTol);
             // Distances come out in metres. SLM is taken as it stands, while SLF in the next case
             // gives 10.0 × 0.3048 = 3.048.
             EXPECT_NEAR(*r.Sd, 12.345, kTol);
             EXPECT_TRUE(r.Tracked);
             EXPECT_EQ(r.Status, 0);
         }},
        {"distance in feet", "02020\n", "HHD 123.45.30 VVD 90.00.00 SLF 10.0", 1,
         [](const T2NumericReply& r) { EXPECT_NEAR(*r.Sd, 3.048, kTol); }},
        {"angles answering e are tracked without a distance", "e", "HHD 123.45.30 VVD 90.00.00", 1,
         [](const T2NumericReply& r) {
             EXPECT_NEAR(*r.Hz, kHz, kTol);
             EXPECT_FALSE(r.Sd);
             // With e pending, angles alone are enough. The same record with a pending is not
             // tracked, because its distance is missing.
             EXPECT_TRUE(r.Tracked);
         }},
        {"angles in gon and mil", "e", "HHG 100.0000 VVM 1600", 1,
         [](const T2NumericReply& r) {
             // Both units end up as degrees: 100 gon × 0.9 is 90, and 1600 mil × 360 / 6400 is 90.
             EXPECT_NEAR(*r.Hz, 90.0, kTol);
             EXPECT_NEAR(*r.V, 90.0, kTol);
         }},
        {"a record sent on its own sets no class", "", "HHD 123.45.30 VVD 90.00.00 SLM 1.0", 1,
         [](const T2NumericReply& r) {
             EXPECT_TRUE(r.Tracked);
             EXPECT_FALSE(r.Status);
         }},
        {"two vertical tags", "e", "HHD 123.45.30 VVD 90.00.00 VCD 1.00.00", 0,
         [](const T2NumericReply& r) { EXPECT_FALSE(r.Hz || r.Tracked); }},
        {"a without a distance keeps only the angles", "a", "HHD 123.45.30 VVD 90.00.00", 0,
         [](const T2NumericReply& r) {
             // The angles are kept although the command stays open. Two vertical tags, by
             // contrast, discard the whole record, horizontal angle included.
             EXPECT_NEAR(*r.Hz, kHz, kTol);
             EXPECT_FALSE(r.Tracked);
         }},
        {"target too close", "a", "Er:Target is too close", 1,
         [](const T2NumericReply& r) {
             EXPECT_EQ(r.Status, 64);
             EXPECT_EQ(r.Status2, 2);
         }},
        {"sunlight followed by junk", "a", "Er:Too strong Sunlight#~x", 1,
         [](const T2NumericReply& r) { EXPECT_EQ(r.Status2, 4); }},
        {"out of tilt range", "e", "Wa:Out of tilt range", 1,
         [](const T2NumericReply& r) { EXPECT_EQ(r.Status, 4096); }},
        {"i completes", "03020\n", "i", 1, [](const T2NumericReply& r) { EXPECT_FALSE(r.Status); }},
        {"j does not", "03020\n", "j", 0, [](const T2NumericReply& r) { EXPECT_FALSE(r.VersionLine); }},
        {"atmosphere in Fahrenheit and mmHg", "f", "TEF 68 PRM 760 PPM 0", 1,
         [](const T2NumericReply& r) {
             // (68 - 32) × 5 / 9 gives 20 degrees Celsius, and 760 mmHg is 1013.25 hPa.
             EXPECT_NEAR(*r.Temperature, 20.0, kTol);
             EXPECT_NEAR(*r.Pressure, 1013.25, kTol);
             EXPECT_DOUBLE_EQ(*r.Ppm, 0.0);
         }},
        {"atmosphere as ppm only clears the others", "f", "PPM 12", 1,
         [](const T2NumericReply& r) {
             EXPECT_DOUBLE_EQ(*r.Ppm, 12.0);
             // Set to zero, not left unset: a record with ppm alone overwrites both values. The
             // refused record with two temperatures sets none of the three.
             EXPECT_DOUBLE_EQ(*r.Temperature, 0.0);
             EXPECT_DOUBLE_EQ(*r.Pressure, 0.0);
         }},
        {"atmosphere with two temperatures", "f", "TEC 20 TEF 68 PRB 1000 PPM 0", 0,
         [](const T2NumericReply& r) { EXPECT_FALSE(r.Temperature || r.Pressure || r.Ppm); }},
        {"battery", "02240\n", "Battery:75%", 1,
         [](const T2NumericReply& r) { EXPECT_EQ(r.Battery, QByteArray("75%")); }},
        {"serial number", "03900\n", "A12345", 1,
         [](const T2NumericReply& r) {
             // The pending command decides where free text goes: here to the serial number, after
             // 03020 to the version line.
             EXPECT_EQ(r.Serial, QByteArray("A12345"));
             EXPECT_FALSE(r.VersionLine);
         }},
        {"version line, its blanks made one", "03020\n", "V1.23  beta", 1,
         [](const T2NumericReply& r) { EXPECT_EQ(r.VersionLine, QByteArray("V1.23 beta")); }},
        {"model query with no known code", "00101\n", "GT-1234", 1,
         [](const T2NumericReply& r) { EXPECT_EQ(r.ModelName, QString()); }},
        {"settings line", "03010\n", "Setting1:1:0:0:2:1", 1,
         [](const T2NumericReply& r) {
             EXPECT_EQ(r.AtmosphericMode, 1);
             // The 2 occurs once in the line, as the fourth number, so this pins down its
             // position. A letter in that place makes the whole line fail, and the atmospheric
             // mode stays unset too.
             EXPECT_EQ(r.Do6Value, 2);
             EXPECT_EQ(r.Compensator, 1);
         }},
        {"settings line with a letter", "03010\n", "Setting1:1:0:0:x:1", 0,
         [](const T2NumericReply& r) { EXPECT_FALSE(r.AtmosphericMode); }},
        {"temperature", "02320\n", "21.5", 1,
         [](const T2NumericReply& r) { EXPECT_DOUBLE_EQ(*r.Temperature, 21.5); }},
        {"pressure that is not a number", "02330\n", "x", 1,
         [](const T2NumericReply& r) { EXPECT_FALSE(r.Pressure); }},
        {"tilt correction", "02214\n", "Tilt:1", 1, [](const T2NumericReply& r) { EXPECT_EQ(r.TiltCorrection, 1); }},
        {"levelling line across", "e", "X_leveling_ 0\xDF" "01'305\"", 0,
         [](const T2NumericReply& r) {
             // The seconds carry a tenth without a point, so 305 is 30.5 seconds. In the next case
             // the sign stands before zero degrees and must still apply to the minutes, giving
             // -2/60.
             EXPECT_NEAR(*r.TiltAcross, 1.0 / 60 + 30.5 / 3600, kTol);
             EXPECT_FALSE(r.TiltAlong);
             EXPECT_EQ(r.Status, 0);
         }},
        {"levelling line along", "e", "Y_leveling_ -0\xDF" "02'00\"", 0,
         [](const T2NumericReply& r) { EXPECT_NEAR(*r.TiltAlong, -2.0 / 60, kTol); }},
        {"empty line", "e", "", 0, [](const T2NumericReply& r) { EXPECT_FALSE(r.Status); }},
    };
    // The parser takes the line first and the pending command second, the reverse of their order
    // in Case.
    ExpectReplies(cases, [](const Case& c) { return ReadNumericReply(c.line, c.pending); });
}

} // namespace
