// The ETX families' parsers on bytes alone: no driver, no port.
#include <gtest/gtest.h>

#include "EtxRecords.h"
#include "ReplyCases.h"

#include <functional>
#include <vector>

#include "totalstation/T2EtxReplies.h"

namespace {

// Angles are in degrees and distances in metres. The finest angle step read here, a tenth of a
// second, is about 0.000028 degrees, so this limit still tells neighbouring values apart.
constexpr double kTol = 1e-6;

// Ends a command with ETX alone, without the block check that withBlockCheck puts before it for
// the robotic family.
QByteArray etx(const char* text) { return text + ETX; }

// One row: the command still waiting for its answer, the received line without its terminator, and
// the outcome. answered is 1 when the line completes the pending command and 0 when the wait goes
// on; check looks at the fields the parser filled in, which can happen with either value.
struct EtxCase
{
    const char* name;
    QByteArray pending;
    QByteArray line;
    T2EtxContext context;
    int answered;
    std::function<void(const T2EtxReply&)> check;
};

void nothingRead(const T2EtxReply& r)
{
    // Readings are tested for presence, not for value: an angle of 0 that was read would fail here
    // as well.
    EXPECT_FALSE(r.Hz || r.V || r.Sd || r.Status);
    // A line that is refused must not be acknowledged to the instrument either.
    EXPECT_FALSE(r.Acknowledge);
}

// The parser gets all it needs as arguments, so one line can have several outcomes. "(0000123450m"
// answers C067 in the plain context, does not when the model is known to add angles, and does not
// when Z10091 is pending.
TEST(EtxReplyBytes, Table)
{
    const T2EtxContext plain;
    T2EtxContext reflectorless;
    reflectorless.reflectorlessModes = true;
    T2EtxContext withAngles;
    // With this set, a distance record counts only if the vertical and horizontal angles follow
    // it.
    withAngles.distanceWithAngles = true;
    const std::vector<EtxCase> cases = {
        {"006 acknowledges a set-up word", etx("Z10091"), "006", plain, 1,
         [](const T2EtxReply& r) {
             // A plain 006 sets a capability only when the pending command was the one that probes
             // for it, so an ordinary set-up word must leave all of these unset.
             EXPECT_FALSE(r.MotorisedTurning || r.ReflectorlessModes || r.GuideLightCommands || r.EdmCommand);
             EXPECT_FALSE(r.Acknowledge);
         }},
        {"006 to the turning probe: motorised", etx("TMP"), "006", plain, 1,
         [](const T2EtxReply& r) { EXPECT_TRUE(r.MotorisedTurning); }},
        {"006 to the reflectorless switch", etx("ZB1041"), "006", plain, 1,
         [](const T2EtxReply& r) { EXPECT_TRUE(r.ReflectorlessModes); }},
        {"006 to the guide light", etx("ZA1042"), "006", plain, 1,
         [](const T2EtxReply& r) { EXPECT_TRUE(r.GuideLightCommands); }},
        {"006 to a prism mode", etx("Z32091"), "006", plain, 1,
         [](const T2EtxReply& r) {
             // Stops this check before the dereference below if no command was returned.
             ASSERT_TRUE(r.EdmCommand);
             // The number depends on which prism command was accepted: Z32091 gives 1, Z34093 in
             // the next row gives 0. The bytes beside it are what selects that mode.
             EXPECT_EQ(r.EdmCommand->first, 1);
             EXPECT_EQ(r.EdmCommand->second, etx("Z32091"));
         }},
        {"006 to a prism mode with reflectorless on", etx("Z34093"), "006", reflectorless, 1,
         [](const T2EtxReply& r) {
             ASSERT_TRUE(r.EdmCommand);
             EXPECT_EQ(r.EdmCommand->first, 0);
             // Once the instrument has reflectorless modes, choosing a prism must first switch
             // them off, so two complete commands are joined, each with its own ETX.
             EXPECT_EQ(r.EdmCommand->second, etx("ZB0040") + etx("Z34093"));
         }},
        {"006 does not answer a measurement", etx("C067"), "006", plain, 0, nothingRead},
        {"angles in whole seconds, Hz counted back", etx("C067"), "<0900030-0450000", plain, 1,
         [](const T2EtxReply& r) {
             // Seven digits after "<" are degrees, minutes and seconds: 0900030 is 90 degrees 0
             // minutes 30 seconds.
             EXPECT_NEAR(*r.V, 90.0 + 30.0 / 3600, kTol);
             // A minus sign means the circle is counted the other way: 360 - 45 = 315. The result
             // stays a positive angle.
             EXPECT_NEAR(*r.Hz, 315.0, kTol);
             EXPECT_FALSE(r.Sd);
             EXPECT_TRUE(r.Acknowledge);
             EXPECT_EQ(r.Status, 0);
         }},
        {"angles in tenths of seconds", etx("C067"), "'09000005+04500005", plain, 1,
         [](const T2EtxReply& r) {
             // The apostrophe announces an eighth digit for tenths of a second, so 09000005 is 90
             // degrees and 0.5 seconds.
             EXPECT_NEAR(*r.V, 90.0 + 0.5 / 3600, kTol);
             EXPECT_NEAR(*r.Hz, 45.0 + 0.5 / 3600, kTol);
         }},
        {"angles a character short", etx("C067"), "<0900030-045000", plain, 0, nothingRead},
        {"angles without a sign", etx("C067"), "<0900030 0450000", plain, 0, nothingRead},
        {"distance in 0.1 mm", etx("C067"), "(0000123450m", plain, 1,
         [](const T2EtxReply& r) {
             // After "(" the ten digits count tenths of a millimetre: 123450 / 10000 = 12.345.
             // After "?" nine digits count thousandths, so 000010000f in the next row is 10 feet,
             // or 3.048 m.
             EXPECT_NEAR(*r.Sd, 12.345, kTol);
             EXPECT_FALSE(r.Hz || r.V);
             EXPECT_TRUE(r.Acknowledge);
             EXPECT_EQ(r.Status, 0);
         }},
        {"distance in mm and feet", etx("C067"), "?000010000f", plain, 1,
         [](const T2EtxReply& r) { EXPECT_NEAR(*r.Sd, 3.048, kTol); }},
        {"distance with angles", etx("C067"), "(0000123450m0900000+1800000", withAngles, 1,
         [](const T2EtxReply& r) {
             // The angles follow the unit letter directly, first the vertical one, then the sign
             // and the horizontal one.
             EXPECT_NEAR(*r.Sd, 12.345, kTol);
             EXPECT_NEAR(*r.V, 90.0, kTol);
             EXPECT_NEAR(*r.Hz, 180.0, kTol);
         }},
        {"distance without the angles the model gives", etx("C067"), "(0000123450m", withAngles, 0, nothingRead},
        {"distance of another unit", etx("C067"), "(0000123450y", plain, 0, nothingRead},
        {"distance not waited for", etx("Z10091"), "(0000123450m", plain, 0, nothingRead},
        {"streamed record is acknowledged only", "", "?000012345m", plain, 0,
         [](const T2EtxReply& r) {
             // With nothing pending the record still has to be acknowledged, but its distance is
             // dropped. With an unrelated command pending, as in the row before, not even the
             // acknowledgement is given.
             EXPECT_TRUE(r.Acknowledge);
             EXPECT_FALSE(r.Sd || r.Status);
         }},
        {"turning done", etx("TFA"), "TMS", plain, 1, [](const T2EtxReply& r) { EXPECT_TRUE(r.Acknowledge); }},
        {"empty line", etx("C067"), "", plain, 0, nothingRead},
    };
    // The rows hold pending before line while the parser takes line first. Both are QByteArray, so
    // a mix-up would compile.
    ExpectReplies(cases, [](const EtxCase& c) { return ReadEtxReply(c.line, c.pending, c.context); });
}

// Like EtxCase, with identCounter as the only state handed in: -1 outside an identification, 0
// when the model line is due, 1 when the serial line is due.
struct QuotedCase
{
    const char* name;
    QByteArray pending;
    QByteArray line;
    int identCounter;
    int answered;
    std::function<void(const T2QuotedEtxReply&)> check;
};

// Also used for accepted set-up words and jogs: there the 006 completes the command, yet no status
// or reading is set.
void quotedNothingRead(const T2QuotedEtxReply& r) { EXPECT_FALSE(r.Hz || r.V || r.Sd || r.Status || r.IdentCounter); }

// This family puts a sign both before and after the horizontal angle and names the angle unit, so
// records lacking one of these, or with an unknown unit, must be refused whole.
TEST(QuotedEtxReplyBytes, Table)
{
    // Commands of this family end in ETX, CR and LF; the reply lines reach the parser without any
    // of them.
    const auto crlf = [](const char* text) { return etx(text) + "\r\n"; };
    const QByteArray C067 = crlf("C067"), IZZZ = crlf("IZZZ");
    // The row with a NUL gives its length, 22, because a QByteArray made from the pointer alone
    // would end at the NUL and test a merely short line instead.
    const std::vector<QuotedCase> cases = {
        {"006 acknowledges a set-up word", crlf("I\\11"), "006", -1, 1, quotedNothingRead},
        {"006 acknowledges a jog", crlf("J+12"), "006", -1, 1, quotedNothingRead},
        {"006 does not answer a measurement", C067, "006", -1, 0, quotedNothingRead},
        {"angles in whole seconds", C067, "<0901530+0450000+d123", -1, 1,
         [](const T2QuotedEtxReply& r) {
             // 0901530 is 90 + 15/60 + 30/3600 degrees. The rounded expectation is off by about
             // 0.0000003, still inside kTol.
             EXPECT_NEAR(*r.V, 90.258333, kTol);
             EXPECT_NEAR(*r.Hz, 45.0, kTol);
             EXPECT_FALSE(r.Sd);
             EXPECT_EQ(r.Status, 0);
         }},
        {"angles in gon", C067, "'10000000+05000000+g123", -1, 1,
         [](const T2QuotedEtxReply& r) {
             // Gon carry five decimals: 10000000 is 100 gon, times 0.9 gives 90 degrees, and
             // 05000000 is 50 gon, or 45 degrees.
             EXPECT_NEAR(*r.V, 90.0, kTol);
             EXPECT_NEAR(*r.Hz, 45.0, kTol);
         }},
        {"angles with one sign", C067, "<0901530+0450000d123", -1, 0, quotedNothingRead},
        {"angles of a strange unit", C067, "<0901530+0450000+x123", -1, 0, quotedNothingRead},
        {"angles not waited for", crlf("Z10091"), "<0901530+0450000+d123", -1, 0, quotedNothingRead},
        {"distance with angles", C067, "?+00123456m0901530+0450000d+00", -1, 1,
         [](const T2QuotedEtxReply& r) {
             // The distance is signed and in thousandths: +00123456 is 123.456 m.
             EXPECT_NEAR(*r.Sd, 123.456, kTol);
             EXPECT_NEAR(*r.V, 90.258333, kTol);
             EXPECT_NEAR(*r.Hz, 45.0, kTol);
             EXPECT_EQ(r.Status, 0);
         }},
        {"distance in feet and gon", C067, "(+00100000f10000000+05000000g+00", -1, 1,
         [](const T2QuotedEtxReply& r) {
             // Here "(" counts thousandths too, unlike in the first table: 00100000 is 100 feet,
             // times 0.3048 gives 30.48 m.
             EXPECT_NEAR(*r.Sd, 30.48, kTol);
             EXPECT_NEAR(*r.Hz, 45.0, kTol);
         }},
        {"distance missing a separator", C067, "?+00123456m0901530+0450000d00", -1, 0, quotedNothingRead},
        {"distance with an asterisk", C067, "?+0012*456m0901530+0450000d+00", -1, 0, quotedNothingRead},
        {"identity acknowledged: the model comes next", IZZZ, "006", -1, 0,
         [](const T2QuotedEtxReply& r) { EXPECT_EQ(r.IdentCounter, 0); }},
        {"identity's model line", IZZZ, "GX-7", 0, 0,
         [](const T2QuotedEtxReply& r) {
             // The identification takes three lines: 006 moves the counter from -1 to 0, the model
             // line to 1, and the serial line back to -1. Only the last one completes the command.
             EXPECT_EQ(r.Model, QByteArray("GX-7"));
             EXPECT_FALSE(r.Serial);
             EXPECT_EQ(r.IdentCounter, 1);
         }},
        {"identity's serial line completes it", IZZZ, "A12345", 1, 1,
         [](const T2QuotedEtxReply& r) {
             EXPECT_EQ(r.Serial, QByteArray("A12345"));
             EXPECT_FALSE(r.Model);
             EXPECT_EQ(r.IdentCounter, -1);
         }},
        {"identity line before the acknowledgement", IZZZ, "GX-7", -1, 0, quotedNothingRead},
        {"a NUL in the line", C067, QByteArray("<0901530\0+0450000+d123", 22), -1, 0, quotedNothingRead},
        {"empty line", C067, "", -1, 0, quotedNothingRead},
    };
    // The counter goes in with the row and its next value comes back in the reply, so no row
    // depends on the one before it.
    ExpectReplies(cases, [](const QuotedCase& c) { return ReadQuotedEtxReply(c.line, c.pending, c.identCounter); });
}

// As in the other tables, but pending comes in several forms: block-checked commands, STX frames
// for the remote unit, set-up lines ending in CR LF, and nothing at all.
struct RoboticCase
{
    const char* name;
    QByteArray pending;
    QByteArray line;
    T2EtxRoboticContext context;
    int answered;
    std::function<void(const T2EtxRoboticReply&)> check;
};

// Looks only at readings, status, lock and tracking. Rows that are answered without any data, such
// as the OK to a light switch, use it as well.
void roboticNothingRead(const T2EtxRoboticReply& r)
{
    EXPECT_FALSE(r.Hz || r.V || r.Sd || r.Status || r.Lock);
    EXPECT_FALSE(r.Track);
}

// A context that differs from the cable one only in its radio kind. Kind 3 changes two things in
// this table: reflectorless modes stay off, and status records are taken without a matching
// request.
T2EtxRoboticContext radio(int kind)
{
    T2EtxRoboticContext c;
    c.radioKind = kind;
    return c;
}

// The contexts stand for moments in a session, with elapsed times in milliseconds given as plain
// numbers, so timeouts are tested without waiting.
TEST(EtxRoboticReplyBytes, Table)
{
    const T2EtxRoboticContext cable;
    T2EtxRoboticContext tracking = radio(3);
    tracking.trackingActive = true;
    // A search that has ended, 2.5 seconds after its start. A found record counts only after the
    // first two seconds, hence the 1000 in the context below.
    T2EtxRoboticContext searched = cable;
    searched.searchElapsed = 2500;
    T2EtxRoboticContext searchJustStarted = cable;
    searchJustStarted.searchElapsed = 1000;
    // Copied from searched, so the 2500 stays and only the running flag differs.
    T2EtxRoboticContext stillSearching = searched;
    stillSearching.searchRunning = true;
    // The unit must already be known for its leaving to be a change that is reported.
    T2EtxRoboticContext remote = cable;
    remote.remoteUnit = 1;
    // The limit of the handshake window lies between this value and the 5000 below.
    T2EtxRoboticContext handshakeInWindow = cable;
    handshakeInWindow.handshakeElapsed = 2000;
    T2EtxRoboticContext handshakeLate = cable;
    handshakeLate.handshakeElapsed = 5000;
    // For C56 the XOR of 0x43, 0x35 and 0x36 is 0x40, or 64, which makes the command C56064.
    // Frames for the remote unit are written out in full instead.
    const QByteArray C56 = withBlockCheck("C56"), C50 = withBlockCheck("C50"), O81 = STX + "O81" + ETX;
    const std::vector<RoboticCase> cases = {
        {"reflectorless found", withBlockCheck("ZBA1"), "006", cable, 1,
         [](const T2EtxRoboticReply& r) {
             // Finding the first reflectorless kind replaces the EDM commands, each now led by
             // ZBA0, and opens modes 5 and 6. The long-range kind only opens modes 7 and 8.
             ASSERT_TRUE(r.EdmCommands);
             EXPECT_EQ((*r.EdmCommands)[0], withBlockCheck("ZBA0") + withBlockCheck("ZB23"));
             EXPECT_EQ((*r.EdmCommands)[3], withBlockCheck("ZBA0") + withBlockCheck("ZB22"));
             EXPECT_EQ(r.EnabledEdmModes, (std::vector<int>{5, 6}));
         }},
        {"reflectorless over the radio kind 3 is left off", withBlockCheck("ZBA1"), "006", radio(3), 1,
         [](const T2EtxRoboticReply& r) {
             // The 006 still completes the probe, but nothing is opened for this radio.
             EXPECT_FALSE(r.EdmCommands);
             EXPECT_TRUE(r.EnabledEdmModes.empty());
         }},
        {"long-range reflectorless found", withBlockCheck("ZBA2"), "006", cable, 1,
         [](const T2EtxRoboticReply& r) {
             EXPECT_FALSE(r.EdmCommands);
             EXPECT_EQ(r.EnabledEdmModes, (std::vector<int>{7, 8}));
         }},
        {"laser pointer found", withBlockCheck("ZH00"), "006", cable, 1,
         [](const T2EtxRoboticReply& r) { EXPECT_TRUE(r.LaserPointerCommands); }},
        {"a measurement request waits for its record", withBlockCheck("C32"), "006", cable, 0, roboticNothingRead},
        {"refusal of a command", withBlockCheck("C10"), "021", cable, 1,
         [](const T2EtxRoboticReply& r) { EXPECT_EQ(r.Status, 2); }},
        {"refused fast search", C56, "021", cable, 1,
         [](const T2EtxRoboticReply& r) {
             // 021 normally ends the command with status 2. For the lock query it is remembered as
             // a missing feature instead, without an error status.
             EXPECT_TRUE(r.NoFastSearch);
             EXPECT_FALSE(r.Status);
         }},
        {"refusal with nothing pending", "", "021", cable, 0, roboticNothingRead},
        {"status record sets the lock", withBlockCheck("C12"),
         rec38("0000010000", 'm', "10000000", '+', "05000000", 'g', '6'), cable, 1,
         [](const T2EtxRoboticReply& r) {
             // The lock digit is translated, not copied: in these rows 6 gives 2, 3 gives 0 and 1
             // gives 1.
             EXPECT_EQ(r.Lock, 2);
             EXPECT_FALSE(r.Track || r.Hz || r.Status);
         }},
        {"radio: streamed record only tracks", "", rec38("0000010000", 'm', "10000000", '-', "05000000", 'g', '3'),
         tracking, 0,
         [](const T2EtxRoboticReply& r) {
             // Streamed values go to the Track fields, so they cannot be taken for the answer to a
             // request; Hz and Status stay unset.
             EXPECT_EQ(r.Lock, 0);
             EXPECT_TRUE(r.Track);
             // 50 gon are 45 degrees, and the minus sign turns them into 360 - 45 = 315.
             EXPECT_NEAR(r.TrackHz, 315.0, kTol);
             EXPECT_NEAR(r.TrackV, 90.0, kTol);
             EXPECT_NEAR(r.TrackSd, 1.0, kTol);
             EXPECT_TRUE(r.TrackNewDistance);
             EXPECT_FALSE(r.Hz || r.Status);
         }},
        {"radio: record to an angle wait without a distance", etx("Angle"),
         rec38("0*00000000", 'm', "10000000", '+', "05000000", 'g', '1'), radio(3), 1,
         [](const T2EtxRoboticReply& r) {
             // The asterisk in the distance field means no distance. The angles are still good and
             // complete the wait with status 0.
             EXPECT_EQ(r.Lock, 1);
             EXPECT_NEAR(*r.Hz, 45.0, kTol);
             EXPECT_NEAR(*r.V, 90.0, kTol);
             EXPECT_FALSE(r.Sd || r.Track);
             EXPECT_EQ(r.Status, 0);
         }},
        {"radio: strange unit never answers an angle wait", etx("Angle"),
         rec38("0000010000", 'm', "10000000", '+', "05000000", 'x', '5'), radio(3), 0, roboticNothingRead},
        {"status record over a cable is not taken unasked", "",
         rec38("0000010000", 'm', "10000000", '+', "05000000", 'g', '0'), cable, 0, roboticNothingRead},
        {"search found after its first two seconds", C50, "Q1;0000", searched, 1,
         [](const T2EtxRoboticReply& r) { EXPECT_EQ(r.Status, 0); }},
        {"search found too soon to count", C50, "Q1;0000", searchJustStarted, 0, roboticNothingRead},
        {"search still turning", C50, "Q5;0000", searched, 0, roboticNothingRead},
        {"search over without a prism", C50, "Q;00000", searched, 1,
         [](const T2EtxRoboticReply& r) { EXPECT_EQ(r.Status, 512); }},
        {"search running, idle record late", C50, "Q000000", stillSearching, 1,
         [](const T2EtxRoboticReply& r) { EXPECT_EQ(r.Status, 512); }},
        {"angles only, locked", withBlockCheck("C31"), rec32("09000000", '-', "04500000", 'd', '1'), cable, 1,
         [](const T2EtxRoboticReply& r) {
             // In degrees the eighth digit is tenths of a second, so 09000000 is exactly 90
             // degrees.
             EXPECT_NEAR(*r.V, 90.0, kTol);
             EXPECT_NEAR(*r.Hz, 315.0, kTol);
             EXPECT_EQ(r.Lock, 1);
             EXPECT_EQ(r.Status, 0);
             EXPECT_FALSE(r.Track);
         }},
        {"angles only with a strange unit", withBlockCheck("C31"), rec32("09000000", '+', "04500000", 'q', '1'), cable,
         0, [](const T2EtxRoboticReply& r) { EXPECT_EQ(r.Status, 256); }},
        {"angles with tilt in gon", withBlockCheck("C32"),
         rec39("10000000", '-', "10000000", '+', "00100", '-', "00200", 'g', '?'), cable, 1,
         [](const T2EtxRoboticReply& r) {
             EXPECT_NEAR(*r.Hz, 270.0, kTol);
             EXPECT_NEAR(*r.V, 90.0, kTol);
             // Tilts carry five decimals of a gon: 00100 is 0.001 gon, or 0.0009 degrees. Each has
             // its own sign.
             EXPECT_NEAR(*r.TiltAcross, 0.0009, kTol);
             EXPECT_NEAR(*r.TiltAlong, -0.0018, kTol);
             // The "?" flag sets this status, but the angles are delivered and the command is
             // answered.
             EXPECT_EQ(r.Status, 4096);
         }},
        {"angles with tilt a character short", withBlockCheck("C32"),
         rec39("10000000", '+', "10000000", '+', "00100", '+', "00200", 'g', ' ').chopped(1), cable, 0,
         roboticNothingRead},
        {"distance", withBlockCheck("C10"), rec66("0000123456", 'm'), cable, 1,
         [](const T2EtxRoboticReply& r) {
             // Ten digits in tenths of a millimetre: 123456 / 10000 = 12.3456. Feet use the same
             // four decimals, so 0000100000f is 10 feet.
             EXPECT_NEAR(*r.Sd, 12.3456, kTol);
             EXPECT_EQ(r.Status, 0);
         }},
        {"distance in feet", withBlockCheck("F103"), rec66("0000100000", 'f'), cable, 1,
         [](const T2EtxRoboticReply& r) { EXPECT_NEAR(*r.Sd, 3.048, kTol); }},
        {"no distance measured", withBlockCheck("C10"), rec66("0*00000000", 'm'), cable, 0,
         [](const T2EtxRoboticReply& r) {
             // The status is reported although the row is not answered: the wait goes on for a
             // record that has a distance.
             EXPECT_EQ(r.Status, 64);
             EXPECT_FALSE(r.Sd);
         }},
        {"battery digit 2", withBlockCheck("C51"), "Q2000", cable, 1,
         [](const T2EtxRoboticReply& r) { EXPECT_EQ(r.BatteryDigit, 2); }},
        {"battery digit above 3", withBlockCheck("C51"), "Q4000", cable, 0,
         [](const T2EtxRoboticReply& r) { EXPECT_FALSE(r.BatteryDigit); }},
        {"remote unit reports in", C56, "Q1000000", cable, 0,
         [](const T2EtxRoboticReply& r) {
             // The first digit after Q tells that the unit came (1) or went (2), the second one
             // holds the lock. A change also yields the frame to send on the radio channel, but
             // does not answer the lock query.
             EXPECT_EQ(r.RemoteUnit, 1);
             EXPECT_EQ(r.Channel1Frame, STX + "I0172" + ETX);
         }},
        {"remote unit reports out", C56, "Q2000000", remote, 0,
         [](const T2EtxRoboticReply& r) {
             EXPECT_EQ(r.RemoteUnit, 0);
             EXPECT_EQ(r.Channel1Frame, STX + "I0071" + ETX);
         }},
        {"lock lost on the lock query", C56, "Q0200000", cable, 0,
         [](const T2EtxRoboticReply& r) {
             // A lost lock is recorded, yet only a locked prism completes the query. The leading 0
             // leaves the remote unit as it was.
             EXPECT_EQ(r.Lock, 2);
             EXPECT_FALSE(r.RemoteUnit);
         }},
        {"locked prism answers the lock query", C56, "Q0100000", cable, 1,
         [](const T2EtxRoboticReply& r) {
             EXPECT_EQ(r.Lock, 1);
             EXPECT_EQ(r.Status, 0);
         }},
        {"radio check passed", withBlockCheck("ZRC000000"), "QR00003", cable, 1,
         [](const T2EtxRoboticReply& r) { EXPECT_EQ(r.Status, 0); }},
        {"radio check failed", withBlockCheck("ZRC000000"), "QR00001", cable, 1,
         [](const T2EtxRoboticReply& r) { EXPECT_EQ(r.Status, 512); }},
        {"handshake done", O81, STX + "O02" + ETX, cable, 1,
         [](const T2EtxRoboticReply& r) {
             // The frame is accepted with its STX and ETX, as here, or bare, as in the next row.
             EXPECT_TRUE(r.HandshakeSeen && r.AcknowledgeRemote);
             EXPECT_FALSE(r.RestartHandshakeClock);
             EXPECT_EQ(r.Status, 0);
         }},
        {"handshake: the unit is busy", O81, "O01", cable, 0,
         [](const T2EtxRoboticReply& r) {
             // A busy unit restarts the clock, which extends the wait without giving it a result.
             EXPECT_TRUE(r.RestartHandshakeClock && r.AcknowledgeRemote);
             EXPECT_FALSE(r.Status);
         }},
        {"handshake idle inside its window", O81, "O00", handshakeInWindow, 0,
         [](const T2EtxRoboticReply& r) { EXPECT_TRUE(r.RestartHandshakeClock); }},
        {"handshake idle past its window", O81, "O00", handshakeLate, 1,
         [](const T2EtxRoboticReply& r) {
             // Idle inside the window restarts the clock; past it the handshake ends with status
             // 512.
             EXPECT_FALSE(r.RestartHandshakeClock);
             EXPECT_EQ(r.Status, 512);
         }},
        {"handshake of a strange state", O81, "O0x", cable, 0,
         [](const T2EtxRoboticReply& r) {
             // An unknown state neither ends the handshake nor extends it.
             EXPECT_TRUE(r.HandshakeSeen);
             EXPECT_FALSE(r.Status || r.RestartHandshakeClock);
         }},
        {"remote unit identity", STX + "Y91" + ETX, STX + "Y/RU-5/2.1" + ETX, cable, 1,
         [](const T2EtxRoboticReply& r) {
             // Name and firmware are the parts between and after the slashes.
             EXPECT_EQ(r.RemoteName, QByteArray("RU-5"));
             EXPECT_EQ(r.RemoteFirmware, QByteArray("2.1"));
             EXPECT_TRUE(r.AcknowledgeRemote);
         }},
        {"remote unit present", STX + "I1072" + ETX, "I21", cable, 1,
         [](const T2EtxRoboticReply& r) { EXPECT_EQ(r.RemoteUnit, 1); }},
        {"remote unit absent", STX + "I1072" + ETX, STX + "I20" + ETX, cable, 1,
         [](const T2EtxRoboticReply& r) { EXPECT_FALSE(r.RemoteUnit); }},
        {"remote unit battery", STX + "T86" + ETX, "T3FF", cable, 1,
         [](const T2EtxRoboticReply& r) { EXPECT_EQ(r.RemoteBattery, 1023); }},
        {"remote unit battery not hexadecimal is still acknowledged", STX + "T86" + ETX, "T3GZ", cable, 0,
         [](const T2EtxRoboticReply& r) {
             // T3FF gives 0x3FF = 1023. Digits that are not hexadecimal leave the value unset, but
             // the frame is acknowledged all the same.
             EXPECT_FALSE(r.RemoteBattery);
             EXPECT_TRUE(r.AcknowledgeRemote);
         }},
        {"remote stop acknowledged", STX + "Kn87" + ETX, "08", cable, 1, roboticNothingRead},
        {"remote acknowledgement to an unrelated command", withBlockCheck("C10"), "08", cable, 0, roboticNothingRead},
        {"set-up line answered", "@REG,1\r\n", "P0,1", cable, 1, roboticNothingRead},
        {"set-up line refused", "@REG,1\r\n", "P1,1", cable, 0, roboticNothingRead},
        {"OK to a light switch", "SLC0\r\n", "OK", cable, 1, roboticNothingRead},
        {"empty line", withBlockCheck("C10"), "", cable, 0, roboticNothingRead},
    };
    ExpectReplies(cases,
                  [](const RoboticCase& c) { return ReadEtxRoboticReply(c.line, c.pending, c.context); });
}

} // namespace
