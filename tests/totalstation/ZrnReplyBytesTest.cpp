// The ZRN and ZRN-8 families' parsers on bytes alone: no driver, no port.
#include <gtest/gtest.h>

#include "ReplyCases.h"

#include <functional>
#include <vector>

#include "tools/QvConst.h"
#include "totalstation/T2Zrn8Replies.h"
#include "totalstation/T2ZrnReplies.h"

namespace {

constexpr double kTol = 1e-6;

// The context carries refusals met earlier, since the same @W127 can mean different things after
// them.
struct ZrnCase
{
    const char* name;
    QByteArray pending;
    QByteArray line;
    T2ZrnContext context;
    int answered;
    std::function<void(const T2ZrnReply&)> check;
};

// Checks the capability flags and the two marks. Status and AngleRefused are left out, so a row
// using this says nothing about them.
void noPatch(const T2ZrnReply& r)
{
    EXPECT_FALSE(r.NoPositioning || r.NoAtrOrSearch || r.NoGuideLight || r.NoLaserPointer || r.NoAtr
                 || r.NoEdmModes || r.NoTilt || r.NoReflectorless || r.MarkPasswordRefused
                 || r.MarkGuideLightRefused);
}

TEST(ZrnReplyBytes, Table)
{
    const T2ZrnContext plain;
    T2ZrnContext passwordRefused;
    // A refused PASSWORD only leaves a mark. The refusal of ZRN/EXTEND that follows then rules out
    // positioning, ATR and search; without the mark it changes nothing.
    passwordRefused.passwordRefused = true;
    T2ZrnContext guideLightRefused;
    // The guide light works alike: a refused SET/35/0 sets NoGuideLight only when the earlier step
    // was refused too.
    guideLightRefused.guideLightRefused = true;
    T2ZrnContext angleRefused;
    // With the read mode refused, a good distance is still delivered, but with Status 2.
    angleRefused.angleRefused = true;
    // A question mark completes SET, POSIT and the wake letter but not a GET, which waits for a
    // value.
    const std::vector<ZrnCase> cases = {
        {"decimal degrees", "GET/M/WI21\r\n", "21.103+12345678", plain, 1,
         [](const T2ZrnReply& r) {
             // The digit before the sign is the unit: 3 is decimal degrees with five decimals,
             // 12345678 giving 123.45678. With 4 the same digits are 123 degrees, 45 minutes and
             // 67.8 seconds; seconds past 59 are simply added.
             EXPECT_NEAR(*r.Hz, 123.45678, kTol);
             // The horizontal word completes its command without a Status; the vertical word below
             // does set one.
             EXPECT_FALSE(r.V || r.Status);
         }},
        {"degrees minutes and tenths of seconds", "GET/M/WI21\r\n", "21.104+12345678", plain, 1,
         [](const T2ZrnReply& r) { EXPECT_NEAR(*r.Hz, 123 + 45 / 60.0 + 67.8 / 3600.0, kTol); }},
        {"gon is not this family's", "GET/M/WI21\r\n", "21.102+12345678", plain, 0,
         [](const T2ZrnReply& r) { EXPECT_FALSE(r.Hz); }},
        {"word of another index", "GET/M/WI21\r\n", "22.103+12345678", plain, 0,
         [](const T2ZrnReply& r) { EXPECT_FALSE(r.Hz || r.V); }},
        {"missing digits", "GET/M/WI21\r\n", "21.103+1234567", plain, 0,
         [](const T2ZrnReply& r) { EXPECT_FALSE(r.Hz); }},
        {"long vertical word", "GET/M/WI22\r\n", "*22..04+0000000009000000", plain, 1,
         [](const T2ZrnReply& r) {
             // The long form has a star in front and sixteen digits, of which the last eight,
             // 09000000, read as 90 degrees.
             EXPECT_NEAR(*r.V, 90.0, kTol);
             EXPECT_EQ(r.Status, 0);
         }},
        {"distance in millimetres", "GET/M/WI31\r\n", "31..00+00012345", plain, 1,
         [](const T2ZrnReply& r) {
             // Unit 0 is millimetres: 12345 is 12.345 m. Unit 1 is thousandths of a foot, so 10000
             // is 10 feet or 3.048 m, and unit 5 is refused.
             EXPECT_NEAR(*r.Sd, 12.345, kTol);
             EXPECT_EQ(r.Status, 0);
         }},
        {"distance in thousandths of a foot", "GET/M/WI31\r\n", "31..01+00010000", plain, 1,
         [](const T2ZrnReply& r) { EXPECT_NEAR(*r.Sd, 3.048, kTol); }},
        {"distance in a unit not known", "GET/M/WI31\r\n", "31..05+00010000", plain, 0,
         [](const T2ZrnReply& r) { EXPECT_FALSE(r.Sd); }},
        {"distance after a refused read mode", "GET/M/WI31\r\n", "31..06+00010000", angleRefused, 1,
         [](const T2ZrnReply& r) {
             // Unit 6 counts ten-thousandths of a metre: 10000 is 1 m, not 10.
             EXPECT_NEAR(*r.Sd, 1.0, kTol);
             EXPECT_EQ(r.Status, 2);
         }},
        {"negative tilt", "GET/I/WI61\r\n", "61..04-00000300", plain, 1,
         [](const T2ZrnReply& r) {
             // The tilt 300 is 30.0 seconds, and the minus sign is kept. Tilts in unit 3 are
             // refused although angles accept it.
             EXPECT_NEAR(*r.TiltAcross, -30.0 / 3600.0, kTol);
             EXPECT_EQ(r.Status, 0);
         }},
        {"tilt in decimal degrees", "GET/I/WI62\r\n", "62..03-00000300", plain, 0,
         [](const T2ZrnReply& r) { EXPECT_FALSE(r.TiltAlong); }},
        {"battery in ninths", "CONF/90\r\n", "0090/0000000009", plain, 1,
         [](const T2ZrnReply& r) { EXPECT_NEAR(*r.BatteryPercent, 100.0, kTol); }},
        {"software version in hundredths", "CONF/182\r\n", "0182/0000000312", plain, 1,
         [](const T2ZrnReply& r) { EXPECT_NEAR(*r.Version, 3.12, kTol); }},
        {"answer to another setting", "CONF/90\r\n", "0091/0000000009", plain, 0,
         [](const T2ZrnReply& r) { EXPECT_FALSE(r.BatteryPercent); }},
        {"serial number", "GET/I/WI12\r\n", "12....+00123456", plain, 1,
         [](const T2ZrnReply& r) { EXPECT_EQ(r.SerialNumber, 123456); }},
        {"instrument type with reflectorless EDM and ATR", "GET/I/WI13\r\n", "13....+000TCRau", plain, 1,
         [](const T2ZrnReply& r) {
             // The zeros that pad the word are cut off before the type is stored.
             EXPECT_EQ(r.InstrumentType, QByteArray("TCRau"));
             EXPECT_FALSE(r.NoReflectorless || r.NoAtrOrSearch);
         }},
        {"instrument type without either", "GET/I/WI13\r\n", "13....+0001100x", plain, 1,
         [](const T2ZrnReply& r) { EXPECT_TRUE(r.NoReflectorless && r.NoAtrOrSearch && !r.NoPositioning); }},
        {"warning 158", "GET/M/WI31\r\n", "@E158", plain, 1,
         [](const T2ZrnReply& r) {
             // 158 maps to Status 4096, while an unlisted number such as 999 gives 2. Status2
             // keeps the number itself.
             EXPECT_EQ(r.Status, 4096);
             EXPECT_EQ(r.Status2, 158);
         }},
        {"warning not known", "GET/M/WI31\r\n", "@E999", plain, 1,
         [](const T2ZrnReply& r) { EXPECT_EQ(r.Status, 2); }},
        {"warning without a number", "GET/M/WI31\r\n", "@E", plain, 0,
         [](const T2ZrnReply& r) { EXPECT_FALSE(r.Status || r.Status2); }},
        {"laser pointer refused", "SET/36/0\r\n", "@W127", plain, 1,
         [](const T2ZrnReply& r) {
             // A refusal of the pointer records what the instrument lacks and leaves Status unset;
             // a refused POSIT sets Status 512 instead.
             EXPECT_TRUE(r.NoLaserPointer);
             EXPECT_EQ(r.Status2, 127);
             EXPECT_FALSE(r.Status);
         }},
        {"tilt refused to either kind of GET", "GET/M/WI61\r\n", "@W127", plain, 1,
         [](const T2ZrnReply& r) { EXPECT_TRUE(r.NoTilt); }},
        {"password refused marks it", "PASSWORD\r\n", "@W127", plain, 1,
         [](const T2ZrnReply& r) { EXPECT_TRUE(r.MarkPasswordRefused && !r.NoPositioning); }},
        {"extension refused after the password", "ZRN/EXTEND\r\n", "@W127", passwordRefused, 1,
         [](const T2ZrnReply& r) { EXPECT_TRUE(r.NoPositioning && r.NoAtrOrSearch); }},
        {"extension refused with the password taken", "ZRN/EXTEND\r\n", "@W127", plain, 1, noPatch},
        {"guide light refused in two steps", "SET/35/0\r\n", "@W127", guideLightRefused, 1,
         [](const T2ZrnReply& r) { EXPECT_TRUE(r.NoGuideLight); }},
        {"guide light's second step alone", "SET/35/0\r\n", "@W127", plain, 1, noPatch},
        {"read mode refused", "SET/160/0\r\n", "@W127", plain, 1,
         [](const T2ZrnReply& r) { EXPECT_EQ(r.AngleRefused, 1); }},
        {"read mode taken", "SET/160/0\r\n", "?", plain, 1,
         [](const T2ZrnReply& r) { EXPECT_EQ(r.AngleRefused, 0); }},
        {"positioning refused", "POSIT/S/1\r\n", "@W127", plain, 1,
         [](const T2ZrnReply& r) { EXPECT_EQ(r.Status, 512); }},
        {"positioning done", "POSIT/S/1\r\n", "?", plain, 1, [](const T2ZrnReply& r) { EXPECT_EQ(r.Status, 0); }},
        {"question mark to the wake letter", "c\r\n", "?", plain, 1, noPatch},
        {"question mark to a read", "GET/M/WI21\r\n", "?", plain, 0, noPatch},
        {"a line of 2000 bytes", "GET/M/WI21\r\n", QByteArray(2000, '2'), plain, 0, noPatch},
    };
    // The parser takes the line first, then the pending command, then the context.
    ExpectReplies(cases, [](const ZrnCase& c) { return ReadZrnReply(c.line, c.pending, c.context); });
}

struct Zrn8Case
{
    const char* name;
    QByteArray pending;
    QByteArray line;
    int answered;
    std::function<void(const T2Zrn8Reply&)> check;
};

TEST(Zrn8ReplyBytes, Table)
{
    const std::vector<Zrn8Case> cases = {
        {"angles", "p\r\n", "21.103+12345678 22.104+09000000", 1,
         [](const T2Zrn8Reply& r) {
             // Both words come in one line, each with its own unit digit: 3 for the horizontal
             // angle, 4 for the vertical. The vertical word may not be missing.
             EXPECT_NEAR(*r.Hz, 123.45678, kTol);
             EXPECT_NEAR(*r.V, 90.0, kTol);
             // The command p asks for angles alone, so the reply must not pass for a measurement.
             EXPECT_FALSE(r.Measurement);
         }},
        {"angles in gon", "p\r\n", "21.102+10000000 22.102+05000000", 1,
         [](const T2Zrn8Reply& r) {
             // Gon is accepted here, unlike in the ZRN table: 10000000 is 100 gon with five
             // decimals, or 90 degrees.
             EXPECT_NEAR(*r.Hz, 90.0, kTol);
             EXPECT_NEAR(*r.V, 45.0, kTol);
         }},
        {"horizontal angle only", "p\r\n", "21.103+12345678", 0, [](const T2Zrn8Reply& r) { EXPECT_FALSE(r.Hz); }},
        {"angles and distance", "u\r\n", "21.103+12345678 22.104+09000000 31..00+00012345", 1,
         [](const T2Zrn8Reply& r) {
             EXPECT_TRUE(r.Measurement);
             EXPECT_NEAR(r.Sd, 12.345, kTol);
             EXPECT_EQ(r.Status, 0);
         }},
        {"distance missing", "u\r\n", "21.103+12345678 22.104+09000000", 1,
         [](const T2Zrn8Reply& r) {
             // A missing distance still completes as a measurement and is marked NOVALUE, whereas
             // one in the unknown unit 5 leaves the command unanswered.
             EXPECT_TRUE(r.Measurement);
             EXPECT_EQ(r.Sd, NOVALUE);
         }},
        {"distance in a unit not known", "u\r\n", "21.103+12345678 22.104+09000000 31..05+00012345", 0,
         [](const T2Zrn8Reply& r) { EXPECT_FALSE(r.Measurement); }},
        {"answer to the older distance read", "B\r\n", "21.103+12345678 22.104+09000000 31..06+00010000", 1,
         [](const T2Zrn8Reply& r) { EXPECT_NEAR(r.Sd, 1.0, kTol); }},
        {"angles to a command that asked for none", "x\r\n", "21.103+12345678 22.104+09000000", 0,
         [](const T2Zrn8Reply& r) { EXPECT_FALSE(r.Hz); }},
        {"question mark", "p\r\n", "?", 0, [](const T2Zrn8Reply& r) { EXPECT_FALSE(r.Status); }},
        {"warning 158", "u\r\n", "@E158", 1, [](const T2Zrn8Reply& r) { EXPECT_EQ(r.Status, 4096); }},
        {"distance read refused", "u\r\n", "@E127", 1,
         [](const T2Zrn8Reply& r) { EXPECT_TRUE(r.OlderDistanceRead); }},
        {"refusal to another command", "p\r\n", "@E127", 0,
         [](const T2Zrn8Reply& r) { EXPECT_FALSE(r.OlderDistanceRead); }},
    };
    // No context is passed: 127 in answer to u sets OlderDistanceRead, and the same refusal to p
    // does not.
    ExpectReplies(cases, [](const Zrn8Case& c) { return ReadZrn8Reply(c.line, c.pending); });
}

} // namespace
