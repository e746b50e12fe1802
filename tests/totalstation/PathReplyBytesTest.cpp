// The path-command family's parser on bytes alone: no driver, no port.
#include <gtest/gtest.h>

#include "ReplyCases.h"

#include <functional>
#include <vector>

#include "tools/QvConst.h"
#include "totalstation/T2PathReplies.h"

namespace {

// One row of the table: the line is parsed as the answer to pending, answered is compared with the
// reply's Answered, and check looks at the fields. ExpectReplies calls check on each row without
// testing it for empty, so a row without one would throw.
struct Case
{
    const char* name;
    // Carries the line ends as sent and may hold more than one command. With
    // "get/SN\r\nget/instrument_model\r\n" the answer "A123" belongs to the first of them and
    // becomes the serial text.
    QByteArray pending;
    QByteArray line;
    // 1 also for an error such as "@E155", which ends the request without values; 0 for a warning
    // or a line that cannot be read.
    int answered;
    std::function<void(const T2PathReply&)> check;
};

// Covers the measurement, tilt and text fields only. A row about another setting, such as the
// compensator, has to check its own field. The angles are tested for being set, so a stored angle
// of 0 would fail here as well.
void nothingStored(const T2PathReply& r)
{
    EXPECT_FALSE(r.Status);
    EXPECT_FALSE(r.Hz || r.V || r.Sd || r.TrackedHz || r.TrackedV);
    EXPECT_FALSE(r.TiltAcross || r.TiltAlong);
    EXPECT_FALSE(r.SerialText || r.ModelText || r.BatteryText);
}

TEST(PathReplyBytes, Table)
{
    constexpr double kRad = 57.29577951308232;
    const std::vector<Case> cases = {
        {"angles in gon go to the answer and the tracked copy", "meas/angle_gon\r\n", "100.0000,50.0000", 1,
         [](const T2PathReply& r) {
             // A full circle is 400 gon, so each gon is 0.9 degrees: 100 gon gives 90 and 50 gon
             // gives 45.
             EXPECT_DOUBLE_EQ(*r.Hz, 90.0);
             EXPECT_DOUBLE_EQ(*r.V, 45.0);
             EXPECT_DOUBLE_EQ(*r.TrackedHz, 90.0);
             EXPECT_DOUBLE_EQ(*r.TrackedV, 45.0);
             EXPECT_EQ(r.TrackedStatus, 0);
             EXPECT_FALSE(r.Status);
         }},
        {"angles in DDD.MMSS only to the tracked copy", "meas/angle_degree\r\n", "123.4530,-10.3000", 1,
         [](const T2PathReply& r) {
             // The digits after the point are minutes and seconds, not a decimal fraction:
             // 123.4530 is 123 degrees 45' 30", or 123.7583. The sign covers the minutes too, so
             // -10.3000 is -10.5 and not -9.5.
             EXPECT_NEAR(*r.TrackedHz, 123.0 + 45.0 / 60 + 30.0 / 3600, 1e-9);
             EXPECT_NEAR(*r.TrackedV, -10.5, 1e-9);
             EXPECT_FALSE(r.Hz || r.V || r.TrackedStatus);
         }},
        {"a measurement: distance in metres, angles in gon", "meas/all\r\n", "12.3456,100.0000,50.0000", 1,
         [](const T2PathReply& r) {
             EXPECT_DOUBLE_EQ(*r.Sd, 12.3456);
             EXPECT_DOUBLE_EQ(*r.Hz, 90.0);
             EXPECT_DOUBLE_EQ(*r.V, 45.0);
             EXPECT_EQ(r.Status, 0);
         }},
        {"no signal answers without values", "meas/all\r\n", "@E155", 1,
         [](const T2PathReply& r) {
             EXPECT_EQ(r.Status, 64);
             EXPECT_FALSE(r.Sd || r.Hz);
         }},
        {"no target", "meas/all\r\n", "@E151", 1, [](const T2PathReply& r) { EXPECT_EQ(r.Status, 4096); }},
        {"tilt in radians, signs turned", "meas/tilt_all\r\n", "0.001,-0.002", 1,
         [](const T2PathReply& r) {
             // Both values change sign and go from radians to degrees: 0.001 becomes about -0.0573
             // and -0.002 about 0.1146.
             EXPECT_DOUBLE_EQ(*r.TiltAcross, -0.001 * kRad);
             EXPECT_DOUBLE_EQ(*r.TiltAlong, 0.002 * kRad);
             EXPECT_EQ(r.Status, 0);
         }},
        {"tilt out of range clears it", "meas/tilt_all\r\n", "@E103", 1,
         [](const T2PathReply& r) {
             // The fields are set to NOVALUE rather than left unset, so an earlier tilt can be
             // overwritten by the answer.
             EXPECT_EQ(*r.TiltAcross, NOVALUE);
             EXPECT_EQ(*r.TiltAlong, NOVALUE);
             EXPECT_EQ(r.Status, 2);
         }},
        {"a setting taken", "set/edm_mode/7\r\n", "?", 1, nothingStored},
        {"the pending command is compared without its line end", "get/SN\r\nget/instrument_model\r\n", "A123", 1,
         [](const T2PathReply& r) { EXPECT_EQ(*r.SerialText, QStringLiteral("Serial Number: A123")); }},
        {"model", "get/instrument_model\r\n", "X9", 1,
         [](const T2PathReply& r) { EXPECT_EQ(*r.ModelText, QStringLiteral("Model: X9")); }},
        {"battery", "get/battery_level\r\n", "87", 1,
         [](const T2PathReply& r) { EXPECT_EQ(*r.BatteryText, QStringLiteral("Battery Power: 87%")); }},
        {"ppm with trailing blanks", "get/ppm\r\n", "12.5 ", 1,
         [](const T2PathReply& r) { EXPECT_DOUBLE_EQ(*r.Ppm, 12.5); }},
        {"display illumination off reads as 5", "get/display_illumination\r\n", "0", 1,
         [](const T2PathReply& r) { EXPECT_EQ(r.DisplayIllumination, 5); }},
        {"temperature without pressure", "get/temp_pressure\r\n", "21.5,x", 1,
         [](const T2PathReply& r) {
             // The unreadable second field costs only the pressure; the temperature is kept and
             // the request still counts as answered.
             EXPECT_DOUBLE_EQ(*r.Temperature, 21.5);
             EXPECT_FALSE(r.Pressure);
         }},
        {"plummet intensity cut to a whole number", "get/laser_pl_intensity\r\n", "-3.7", 1,
         [](const T2PathReply& r) { EXPECT_EQ(r.PlummetIntensity, -3); }},
        {"compensator beyond an int", "get/compensator\r\n", "99999999999", 0,
         [](const T2PathReply& r) { EXPECT_FALSE(r.Compensator); }},
        {"angles with one field", "meas/angle_gon\r\n", "100.0000", 0, nothingStored},
        {"measurement in exponent notation", "meas/all\r\n", "1.2E1,100,50", 0, nothingStored},
        {"a warning answers nothing", "meas/angle_gon\r\n", "@W127", 0, nothingStored},
        {"empty line", "meas/all\r\n", "", 0, nothingStored},
        {"a line of 2000 bytes", "meas/all\r\n", QByteArray(2000, '1'), 0, nothingStored},
    };
    // Line and pending command are both byte arrays, so swapping the two arguments would still
    // compile.
    ExpectReplies(cases, [](const Case& c) { return ReadPathReply(c.line, c.pending); });
}

} // namespace
