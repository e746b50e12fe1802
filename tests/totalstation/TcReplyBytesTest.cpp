// The TC and !K families' parsers on bytes alone: no driver, no port.
#include <gtest/gtest.h>

#include "ReplyCases.h"

#include <functional>
#include <vector>

#include "totalstation/T2.h"
#include "totalstation/T2KReplies.h"
#include "totalstation/T2TcReplies.h"

namespace {

// The pending bytes come from the driver's own framing, so the rows match a command as T2 frames
// it. DISTANCE is passed unframed.
QByteArray frame(const char* word) { return T2::TcFrame(word); }

struct TcCase
{
    const char* name;
    QByteArray pending;
    QByteArray line;
    // 0 means not yet known, 1 US survey feet, 2 international feet and 3 metres, the same codes
    // that the ?CND rows expect back in DistanceUnit.
    int distanceUnit;
    int answered;
    std::function<void(const T2TcReply&)> check;
};

TEST(TcReplyBytes, Table)
{
    // The battery digit counts fifths, 4 being 80 percent. It must be followed by its flag
    // character, so TCBAT:4 is refused rather than read.
    const std::vector<TcCase> cases = {
        {"battery in fifths", frame("?BAT"), "TCBAT:4R", 0, 1,
         [](const T2TcReply& r) { EXPECT_EQ(r.BatteryPercent, 80.0); }},
        {"battery without its flag character", frame("?BAT"), "TCBAT:4", 0, 0,
         [](const T2TcReply& r) { EXPECT_FALSE(r.BatteryPercent); }},
        {"battery with a letter", frame("?BAT"), "TCBAT:xR", 0, 0,
         [](const T2TcReply& r) { EXPECT_FALSE(r.BatteryPercent); }},
        {"serial number", frame("?SER"), "TCSER:40112%", 0, 1,
         [](const T2TcReply& r) { EXPECT_EQ(r.SerialNumber, 40112); }},
        {"horizontal angle DDDMMSSs", frame("?HAN"), "TC HA:123.45305R", 0, 1,
         [](const T2TcReply& r) {
             // After the point come minutes, seconds and tenths: 45305 is 45 minutes and 30.5
             // seconds, or 305/36000 of a degree.
             EXPECT_NEAR(*r.Hz, 123.0 + 45 / 60.0 + 305 / 36000.0, 1e-9);
             EXPECT_FALSE(r.V);
         }},
        {"vertical angle with number signs", frame("?VAN"), "TC VA#090.30000 ", 0, 1,
         [](const T2TcReply& r) {
             // A number sign may stand where the colon does, and the closing flag may be a blank.
             // 090.30000 is 90 degrees 30 minutes.
             EXPECT_NEAR(*r.V, 90.5, 1e-9);
             EXPECT_FALSE(r.Hz);
         }},
        {"angle of the other kind", frame("?HAN"), "TC VA:123.45305R", 0, 0,
         [](const T2TcReply& r) { EXPECT_FALSE(r.Hz || r.V); }},
        {"angle with a letter", frame("?HAN"), "TC HA:123.4a305R", 0, 0,
         [](const T2TcReply& r) { EXPECT_FALSE(r.Hz || r.V); }},
        {"distance before the conditions are known is in the job unit", "DISTANCE", "TC SD:1234.5 X Y!", 0, 1,
         [](const T2TcReply& r) {
             // With the unit unknown the number is divided by 1000 and left for the job's unit.
             // The rows below scale by unit: 10000 is 10 feet, about 3.048 m, but only 1 m when
             // the unit is metres, which count ten-thousandths.
             EXPECT_DOUBLE_EQ(*r.SdInJobUnit, 1.2345);
             EXPECT_FALSE(r.Sd);
         }},
        {"distance in US survey feet", "DISTANCE", "TC SD:10000 X Y!", 1, 1,
         [](const T2TcReply& r) { EXPECT_NEAR(*r.Sd, 3.048006096, 1e-9); }},
        {"distance in international feet", "DISTANCE", "TC SD:10000 X Y!", 2, 1,
         [](const T2TcReply& r) { EXPECT_NEAR(*r.Sd, 3.048, 1e-12); }},
        {"distance in metres", "DISTANCE", "TC SD:10000 X Y!", 3, 1,
         [](const T2TcReply& r) { EXPECT_NEAR(*r.Sd, 1.0, 1e-12); }},
        {"distance without its SD tag", "DISTANCE", "TC HD:10000 X Y!", 3, 0,
         [](const T2TcReply& r) { EXPECT_FALSE(r.Sd || r.SdInJobUnit); }},
        {"distance with three fields", "DISTANCE", "TC SD:10000 X!", 3, 0,
         [](const T2TcReply& r) { EXPECT_FALSE(r.Sd || r.SdInJobUnit); }},
        {"conditions in US feet", frame("?CND"), "TCCND:ABCDEFGHIF0P", 0, 1,
         [](const T2TcReply& r) { EXPECT_EQ(r.DistanceUnit, 1); }},
        {"conditions with a digit before the unit", frame("?CND"), "TCCND:ABCDEFGH2N0P", 0, 1,
         [](const T2TcReply& r) { EXPECT_EQ(r.DistanceUnit, 2); }},
        {"conditions in metres", frame("?CND"), "TCCND:ABCDEFGHIM0P", 0, 1,
         [](const T2TcReply& r) { EXPECT_EQ(r.DistanceUnit, 3); }},
        {"conditions cut short", frame("?CND"), "TCCND:ABCP", 0, 0,
         [](const T2TcReply& r) { EXPECT_FALSE(r.DistanceUnit); }},
        {"measure mode acknowledged", frame("$MSR"), "TCR", 0, 1, [](const T2TcReply& r) { EXPECT_FALSE(r.EdmCommands); }},
        {"reflectorless target accepted: the EDM modes that use it", frame("!TGTN"), "TC=", 0, 1,
         [](const T2TcReply& r) {
             // The assertion leaves this lambda when the commands are absent, before the lines
             // below look inside them.
             ASSERT_TRUE(r.EdmCommands);
             // The first mode goes back to !TGTP before it measures, so it does not stay on the
             // target just accepted. The frames are joined into one byte string, in sending order.
             EXPECT_EQ((*r.EdmCommands)[0], frame("!TGTP") + frame("$DNX") + frame("$MSR"));
             // The fourth mode sends !TGTR before !TGTN and ends with $TRK in place of $MSR; the
             // order of the frames is part of what is compared.
             EXPECT_EQ((*r.EdmCommands)[3], frame("!TGTR") + frame("!TGTN") + frame("$DNX") + frame("$TRK"));
         }},
        {"reflectorless target unknown", frame("!TGTR"), "TC?", 0, 0,
         [](const T2TcReply& r) { EXPECT_FALSE(r.EdmCommands); }},
        {"empty line", frame("?BAT"), "", 0, 0, [](const T2TcReply&) {}},
    };
    // The distance unit goes in with the line because the SD reply does not name its unit.
    ExpectReplies(cases, [](const TcCase& c) { return ReadTcReply(c.line, c.pending, c.distanceUnit); });
}

struct KCase
{
    const char* name;
    QByteArray pending;
    QByteArray line;
    int answered;
    std::function<void(const T2KReply&)> check;
};

// Fields may be split by blanks or bars, and a unit word may follow a value or close the line.
TEST(KReplyBytes, Table)
{
    constexpr double kTol = 1e-9;
    const std::vector<KCase> cases = {
        {"angles in DMS", "FMW\r\n", "Hz 123.4530 V1 90.0000 DMS", 1,
         [](const T2KReply& r) {
             // 123.4530 is 123 degrees, 45 minutes, 30 seconds. DMS needs its four decimals:
             // 123.45 is refused in a later row.
             EXPECT_NEAR(*r.Hz, 123.758333333, 1e-6);
             EXPECT_NEAR(*r.V, 90.0, kTol);
         }},
        {"angles in gon, bar separated", "FMW\r\n", "Hz|100.0000|V1|50.0000|grd", 1,
         [](const T2KReply& r) {
             // The unit word grd means gon, so 100 * 0.9 is 90 and 50 * 0.9 is 45.
             EXPECT_NEAR(*r.Hz, 90.0, kTol);
             EXPECT_NEAR(*r.V, 45.0, kTol);
         }},
        {"angles in mil", "FMW\r\n", "Hz 1600 V1 3200 mil", 1,
         [](const T2KReply& r) { EXPECT_NEAR(*r.V, 180.0, kTol); }},
        {"distance in metres", "FMS\r\n", "SD 12.345 m Hz 10.5 deg V1 80.25", 1,
         [](const T2KReply& r) {
             // The m makes this a metre value. With ft, 100 becomes 30.48.
             EXPECT_NEAR(*r.Sd, 12.345, kTol);
             EXPECT_FALSE(r.SdInJobUnit);
         }},
        {"distance in feet", "FMS\r\n", "SD 100 ft Hz 10.5 V1 80.25 deg", 1,
         [](const T2KReply& r) { EXPECT_NEAR(*r.Sd, 30.48, kTol); }},
        {"distance without a unit is in the job unit", "FMS\r\n", "SD 100 Hz 10.5 V1 80.25 deg", 1,
         [](const T2KReply& r) {
             // Without a unit word after it the distance is passed on unconverted; deg belongs to
             // the angles alone.
             EXPECT_NEAR(*r.SdInJobUnit, 100.0, kTol);
             EXPECT_FALSE(r.Sd);
         }},
        {"distance missing: the angles are kept, the answer incomplete", "FMS\r\n", "Hz 10.5 V1 80.25 deg", 0,
         [](const T2KReply& r) {
             // The angles are filled in though the reply counts as unanswered, so the count has to
             // be looked at before the values are taken as complete.
             EXPECT_NEAR(*r.Hz, 10.5, kTol);
             EXPECT_FALSE(r.Sd || r.SdInJobUnit);
         }},
        {"angle that is not a number", "FMW\r\n", "Hz 1x.5 V1 80.25 deg", 0,
         [](const T2KReply& r) {
             // A bad angle drops itself and the answer, not the other angle.
             EXPECT_FALSE(r.Hz);
             EXPECT_NEAR(*r.V, 80.25, kTol);
         }},
        {"DMS angle without its four digits", "FMW\r\n", "Hz 123.45 V1 90.0000", 0,
         [](const T2KReply& r) { EXPECT_FALSE(r.Hz); }},
        {"serial number", "?K00a\r\n", "!K00a|204711", 1,
         [](const T2KReply& r) { EXPECT_EQ(r.SerialNumber, 204711); }},
        {"serial number with a letter", "?K00a\r\n", "!K00a|2047x1", 0,
         [](const T2KReply& r) { EXPECT_FALSE(r.SerialNumber); }},
        {"version without its trailing blanks", "?K00A\r\n", "!K00A|V2.13   ", 1,
         [](const T2KReply& r) { EXPECT_EQ(r.Version, QByteArray("V2.13")); }},
        {"angle set", "!KHz 0.0000\r\n", "Q", 1, [](const T2KReply&) {}},
        {"an answer to no command of the family", "FMX\r\n", "Hz 1 V1 2 deg", 0,
         [](const T2KReply& r) { EXPECT_FALSE(r.Hz || r.V); }},
    };
    ExpectReplies(cases, [](const KCase& c) { return ReadKReply(c.line, c.pending); });
}

} // namespace
