// The *ST and /B families' parsers on bytes alone: no driver, no port.
#include <gtest/gtest.h>

#include "ReplyCases.h"

#include <functional>
#include <vector>

#include "tools/QvConst.h"
#include "totalstation/T2SlashBReplies.h"
#include "totalstation/T2StReplies.h"

namespace {

constexpr double kTol = 1e-6;
const QByteArray ACK("\x06"), NAK("\x15"), DC1("\x11");

// Rows are filled by position, so the two neighbouring bools are easy to swap unnoticed:
// prismOffset comes first, then feet.
struct StCase
{
    const char* name;
    QByteArray pending;
    QByteArray line;
    bool prismOffset, feet;
    int answered;
    std::function<void(const T2StReply&)> check;
};

// ACK completes a mode switch but not B, Ea or Ee, which wait for values. NAK completes *ST1 as
// well, while NAK to *GLOFF leaves the command unanswered and still reports NoGuideLight, so a
// count of 0 does not mean an empty reply.
TEST(StReplyBytes, Table)
{
    // The line led by NUL is built with its length of 5, because QByteArray made from a bare
    // literal stops at the first NUL and the row would test an empty line instead.
    const std::vector<StCase> cases = {
        {"ACK answers a mode switch", "*ST0\r\n", ACK, false, false, 1,
         [](const T2StReply& r) { EXPECT_EQ(r.Status, 0); }},
        {"ACK does not answer the settings letter", "B\r\n", ACK, false, false, 0,
         [](const T2StReply& r) { EXPECT_FALSE(r.Status); }},
        {"ACK does not answer a measurement: it carries no values", "Ea\r\n", ACK, false, false, 0,
         [](const T2StReply& r) { EXPECT_FALSE(r.Measurement || r.Status); }},
        {"ACK does not answer an angle read", "Ee\r\n", ACK, false, false, 0,
         [](const T2StReply& r) { EXPECT_FALSE(r.AngleHz || r.Status); }},
        {"a line led by NUL", "Ea\r\n", QByteArray("\0\0\x01\0\0", 5), false, false, 0,
         [](const T2StReply& r) { EXPECT_FALSE(r.Measurement || r.Status); }},
        {"NAK to a mode switch still completes", "*ST1\r\n", NAK, false, false, 1,
         [](const T2StReply& r) { EXPECT_FALSE(r.NoGuideLight); }},
        {"NAK to guide light off: it has none", "*GLOFF\r\n", NAK, false, false, 0,
         [](const T2StReply& r) { EXPECT_TRUE(r.NoGuideLight); }},
        {"settings in feet with prism offsets", "B\r\n", "B 1 2 3 4 5 6 7 8 9 10 11", true, false, 1,
         [](const T2StReply& r) {
             // The target command repeats the instrument's own settings with fields four to seven
             // (4 5 6 7) set to 0 and a twelfth field of 0 added, after a switch to *ST0. The
             // other fields must come back unchanged.
             EXPECT_EQ(r.TargetCommand, QByteArray("*ST0\r\n/B 1,2,3,0,0,0,0,8,9,10,11,0\r\n"));
             // The leading 1 means feet; the next row starts with 0 and expects false. The unit is
             // reported whether or not prism offsets are wanted.
             EXPECT_EQ(r.FeetDistances, true);
         }},
        {"settings without prism offsets give no target command", "B\r\n", "B 0 2 3 4 5 6 7 8 9 10 11", false, false,
         1,
         [](const T2StReply& r) {
             EXPECT_FALSE(r.TargetCommand);
             EXPECT_EQ(r.FeetDistances, false);
         }},
        {"settings beyond an int", "B\r\n", "B 99999999999 2 3 4 5 6 7 8 9 10 11", true, false, 0,
         [](const T2StReply& r) { EXPECT_FALSE(r.TargetCommand || r.FeetDistances); }},
        {"measurement in feet", "Ea\r\n", "Ea 1 0 0 0 32.8084 90.3000 45.1500", false, false, 1,
         [](const T2StReply& r) {
             // The 1 after Ea marks feet, so the distance is converted although the row's feet
             // flag is false: 32.8084 * 0.3048 is about 10 m.
             EXPECT_TRUE(r.Measurement);
             EXPECT_NEAR(r.Sd, 32.8084 * 0.3048, kTol);
             // Angles are DDD.MMSS with the vertical one first: 90.3000 is 90 degrees 30 minutes,
             // or 90.5, and 45.1500 is 45.25.
             EXPECT_NEAR(r.V, 90.5, kTol);
             EXPECT_NEAR(r.Hz, 45.25, kTol);
             EXPECT_EQ(r.Status, 0);
         }},
        {"measurement without angles", "Ea\r\n", "Ea 0 0 0 0 12.5 x x", false, false, 1,
         [](const T2StReply& r) {
             // An unreadable angle becomes the marker -99999999.0 and sets Status 4096, yet the
             // distance is kept and the command still completes.
             EXPECT_EQ(r.Hz, -99999999.0);
             EXPECT_NEAR(r.Sd, 12.5, kTol);
             EXPECT_EQ(r.Status, 4096);
         }},
        {"measurement without a distance", "Ea\r\n", "Ea 0 0 0 0 x 90.3000 45.1500", false, false, 1,
         [](const T2StReply& r) {
             // A missing distance has its own marker and Status 64, so it can be told from the
             // missing angles of the row before.
             EXPECT_EQ(r.Sd, NOVALUE);
             EXPECT_EQ(r.Status, 64);
         }},
        {"angles and tilts, the tilt's sign turned", "Ee\r\n", "Ee 0 0 0 0 90.0000 45.0000 0.0030 359.5930", false,
         false, 1,
         [](const T2StReply& r) {
             // As in Ea, the vertical angle comes before the horizontal one.
             EXPECT_NEAR(*r.AngleV, 90.0, kTol);
             EXPECT_NEAR(*r.AngleHz, 45.0, kTol);
             // 0.0030 is 30 seconds, or 0.008333 degrees, and its sign is turned. 359.5930 is 30
             // seconds short of a full circle, so it counts as -30 seconds and turns into +30.
             EXPECT_NEAR(*r.TiltAcross, -30.0 / 3600, kTol);
             EXPECT_NEAR(*r.TiltAlong, 30.0 / 3600, kTol);
             EXPECT_EQ(r.Status, 0);
         }},
        {"angles without a tilt", "Ee\r\n", "Ee 0 0 0 0 90.0000 45.0000 x x", false, false, 1,
         [](const T2StReply& r) { EXPECT_EQ(*r.TiltAcross, NOVALUE); }},
        {"lock answered OK", "*TBON\r\n", "OK", false, false, 1, [](const T2StReply& r) { EXPECT_EQ(r.Status, 0); }},
        {"lock answered E575", "*TBON\r\n", "E575", false, false, 1,
         [](const T2StReply& r) { EXPECT_EQ(r.Status, 512); }},
        {"status record: locked, battery, tracked values", "*ST1\r\n", "*ST 5 80 45.0000 90.0000 12.5", false, false,
         1,
         [](const T2StReply& r) {
             // The first number decides the lock: 5 is locked here, 0 is not in the next row.
             EXPECT_TRUE(r.StatusRecord && r.Locked);
             EXPECT_EQ(r.BatteryPercent, 80);
             // This record has the horizontal angle first, the opposite of Ea and Ee.
             EXPECT_NEAR(r.Hz, 45.0, kTol);
             EXPECT_NEAR(r.V, 90.0, kTol);
             EXPECT_NEAR(r.Sd, 12.5, kTol);
             EXPECT_EQ(r.Status, 0);
         }},
        {"status record in feet", "*ST1\r\n", "*ST 0 80 45.0000 90.0000 10", false, true, 1,
         [](const T2StReply& r) {
             EXPECT_FALSE(r.Locked);
             // No field of this record marks the unit, so the caller's feet flag decides: 10 *
             // 0.3048 is 3.048, whereas the same layout without the flag gave 12.5 unchanged.
             EXPECT_NEAR(r.Sd, 3.048, kTol);
         }},
        {"streamed status record answers nothing and sets no class", "", "*ST 5 80 x x 12.5", false, false, 0,
         [](const T2StReply& r) {
             // With nothing pending the record is still read, but it must not complete a command
             // or set a Status that a later command could take for its own.
             EXPECT_TRUE(r.StatusRecord);
             EXPECT_FALSE(r.Status);
             EXPECT_EQ(r.Hz, -99999999.0);
         }},
        {"identity", "A\r\n", "A SX-10 40112 1.2 3.4", false, false, 1,
         [](const T2StReply& r) {
             EXPECT_EQ(r.Model, QByteArray("SX-10"));
             // The serial number is a number in this family; the /B family below keeps it as text.
             EXPECT_EQ(r.Serial, 40112);
             EXPECT_EQ(r.Version, QByteArray("1.2"));
             EXPECT_EQ(r.Firmware, QByteArray("3.4"));
         }},
        {"remote key answers nothing", "", "*RCA", false, false, 0,
         [](const T2StReply& r) { EXPECT_TRUE(r.RemoteKey); }},
        {"empty line", "A\r\n", "", false, false, 0, [](const T2StReply& r) { EXPECT_FALSE(r.Model); }},
    };
    // Line and pending command are both QByteArray, so exchanging them would still compile.
    ExpectReplies(cases, [](const StCase& c) { return ReadStReply(c.line, c.pending, c.prismOffset, c.feet); });
}

struct SlashBCase
{
    const char* name;
    QByteArray pending;
    QByteArray line;
    T2SlashBContext context;
    int answered;
    std::function<void(const T2SlashBReply&)> check;
};

TEST(SlashBReplyBytes, Table)
{
    const T2SlashBContext plain;
    T2SlashBContext gon;
    // Angle unit 1 is gon. Streamed angles carry no unit field, so their meaning rests on this
    // context.
    gon.angleUnit = 1;
    T2SlashBContext offsets;
    offsets.applyPrismOffset = true;
    // The copy is taken after applyPrismOffset is set; made earlier, it would lack the flag and no
    // target command would be expected.
    T2SlashBContext padded = offsets;
    padded.paddedPrismField = true;
    const std::vector<SlashBCase> cases = {
        {"ACK completes", "Xa\r\n", ACK, plain, 1, [](const T2SlashBReply& r) { EXPECT_EQ(r.Status, 0); }},
        {"NAK refuses", "Xa\r\n", NAK, plain, 0, [](const T2SlashBReply& r) { EXPECT_FALSE(r.Status); }},
        {"ACK does not answer a measurement: it carries no values", "Ea\r\n", ACK, plain, 0,
         [](const T2SlashBReply& r) { EXPECT_FALSE(r.Status || r.Sd); }},
        {"ACK does not answer a tilt read", "Ee\r\n", ACK, plain, 0,
         [](const T2SlashBReply& r) { EXPECT_FALSE(r.Status || r.TiltAlong); }},
        {"a line led by NUL", "Ea\r\n", QByteArray("\0\0\x01\0\0", 5), plain, 0,
         [](const T2SlashBReply& r) { EXPECT_FALSE(r.Status || r.Sd); }},
        {"a line led by NUL while nothing waits", "", QByteArray("\0\0\x01\0\0", 5), plain, 0,
         [](const T2SlashBReply& r) { EXPECT_FALSE(r.StreamedAngles); }},
        {"NAK to guide light off", "*GLOFF\r\n", NAK, plain, 0,
         [](const T2SlashBReply& r) { EXPECT_TRUE(r.NoGuideLight); }},
        {"settings with prism offsets", "B\r\n", "B,0,1,0,0,0,0,0,0,2,0,0,0", offsets, 1,
         [](const T2SlashBReply& r) {
             // The twelve fields go back in their order with /B in front. The padded variant
             // differs in the fourth field alone, written as two blanks and a 0.
             EXPECT_EQ(r.TargetCommand, QByteArray("/B 0,1,0,0,0,0,0,0,2,0,0,0\r\n"));
             EXPECT_EQ(r.AngleUnit, 0);
             EXPECT_FALSE(r.NoTiltSensor);
         }},
        {"settings with a padded prism field", "B\r\n", "B,0,1,0,0,0,0,0,0,2,0,0,0", padded, 1,
         [](const T2SlashBReply& r) { EXPECT_EQ(r.TargetCommand, QByteArray("/B 0,1,0,  0,0,0,0,0,2,0,0,0\r\n")); }},
        {"settings with blanks in odd places", "B\r\n", "B,  0 , 1,0,0,3,0,0,0,1,0,0,0  ", plain, 1,
         [](const T2SlashBReply& r) {
             // The blanks are trimmed before the fields are read. The 3 stands in the fifth field,
             // which gives the angle unit.
             EXPECT_EQ(r.AngleUnit, 3);
             EXPECT_EQ(r.DistanceUnit, 0);
             EXPECT_TRUE(r.NoTiltSensor);
             // The plain context asks for no prism offset, so the settings are read without
             // building a command.
             EXPECT_FALSE(r.TargetCommand);
         }},
        {"settings too short", "B\r\n", "B,0,1,0,0,3", plain, 0,
         [](const T2SlashBReply& r) { EXPECT_FALSE(r.AngleUnit); }},
        {"measurement in US survey feet", "Ea\r\n", "Ea,10,0,0,0,32.8083,90.3000,45.1500", plain, 1,
         [](const T2SlashBReply& r) {
             // The digits after Ea are the distance unit, then the angle unit: 10 is US survey
             // feet with DDD.MMSS. The international foot would differ by about 2e-5 m here, well
             // beyond the tolerance.
             EXPECT_NEAR(*r.Sd, 32.8083 * 1200.0 / 3937.0, kTol);
             EXPECT_NEAR(*r.V, 90.5, kTol);
             EXPECT_NEAR(*r.Hz, 45.25, kTol);
             EXPECT_EQ(r.Status, 0);
         }},
        {"measurement in international feet and gon", "Ea\r\n", "Ea,21,0,0,0,10,100,50", plain, 1,
         [](const T2SlashBReply& r) {
             // 21 is international feet and gon: 10 * 0.3048 is 3.048, and 100 gon * 0.9 is 90
             // degrees. In the mil row below, 3200 of 6400 is half a circle, 180 degrees.
             EXPECT_NEAR(*r.Sd, 3.048, kTol);
             EXPECT_NEAR(*r.V, 90.0, kTol);
             EXPECT_NEAR(*r.Hz, 45.0, kTol);
         }},
        {"measurement in mil", "Ea\r\n", "Ea,02,0,0,0,10,1600,3200", plain, 1,
         [](const T2SlashBReply& r) { EXPECT_NEAR(*r.Hz, 180.0, kTol); }},
        {"measurement of an unknown unit keeps the angles", "Ea\r\n", "Ea,70,0,0,0,10,90,45", plain, 1,
         [](const T2SlashBReply& r) {
             // Distance unit 7 gives Status 2 and neither distance nor angles, although 90 and 45
             // would be readable. The command still completes.
             EXPECT_EQ(r.Status, 2);
             EXPECT_FALSE(r.Sd || r.Hz || r.V);
         }},
        {"measurement without a distance", "Ea\r\n", "Ea,00,0,0,0,,90,45", plain, 1,
         [](const T2SlashBReply& r) {
             EXPECT_EQ(r.Status, 64);
             // An empty field leaves the distance absent; the *ST family stores NOVALUE in the
             // same situation.
             EXPECT_FALSE(r.Sd);
         }},
        {"streamed DDD.MMSS angles", "", "0,1234530,0900000", plain, 1,
         [](const T2SlashBReply& r) {
             EXPECT_TRUE(r.StreamedAngles);
             // The vertical angle is sent first, so Hz comes from 0900000 and V from 1234530, both
             // without a decimal point.
             EXPECT_NEAR(*r.Hz, 90.0, kTol);
             EXPECT_NEAR(*r.V, 123.758333, kTol);
             // No command was waiting, so no Status is set, yet the streamed line counts as
             // answered, unlike a streamed *ST record.
             EXPECT_FALSE(r.Status);
         }},
        {"streamed gon angles answering DC1", DC1, "0,1000000,500000", gon, 1,
         [](const T2SlashBReply& r) {
             // Four decimals are implied: 500000 is 50 gon, or 45 degrees, and 1000000 is 100 gon,
             // or 90.
             EXPECT_NEAR(*r.Hz, 45.0, kTol);
             EXPECT_NEAR(*r.V, 90.0, kTol);
             EXPECT_EQ(r.Status, 0);
         }},
        {"tilts", "Ee\r\n", "Ee,0,0,0,0,90,45,0.0030,359.5930", plain, 1,
         [](const T2SlashBReply& r) {
             // The same two readings as in the *ST table keep their signs here: +30 seconds
             // across, and 359.5930 as -30 seconds along.
             EXPECT_NEAR(*r.TiltAcross, 30.0 / 3600, kTol);
             EXPECT_NEAR(*r.TiltAlong, -30.0 / 3600, kTol);
             EXPECT_EQ(r.Status, 0);
         }},
        {"tilt marked E", "Ee\r\n", "Ee,0,0,0,0,90,45,0.0030,E", plain, 1,
         [](const T2SlashBReply& r) {
             // One tilt marked E discards the other too, readable as 0.0030 is.
             EXPECT_FALSE(r.TiltAcross || r.TiltAlong);
             EXPECT_EQ(r.Status, 4096);
         }},
        {"identity without a version", "A\r\n", "A,GTS-3,12345,,9", plain, 1,
         [](const T2SlashBReply& r) {
             EXPECT_EQ(r.Model, QByteArray("GTS-3"));
             EXPECT_EQ(r.Serial, QByteArray("12345"));
             // The empty field holds its place, so the 9 after it is still read as the firmware.
             EXPECT_FALSE(r.Version);
             EXPECT_EQ(r.Firmware, QByteArray("9"));
         }},
        {"EDM capability", "C\r\n", "C,1", plain, 1, [](const T2SlashBReply& r) { EXPECT_TRUE(r.AllEdmModes); }},
        {"empty line", "C\r\n", "", plain, 0, [](const T2SlashBReply& r) { EXPECT_FALSE(r.AllEdmModes); }},
    };
    ExpectReplies(cases, [](const SlashBCase& c) { return ReadSlashBReply(c.line, c.pending, c.context); });
}

} // namespace
