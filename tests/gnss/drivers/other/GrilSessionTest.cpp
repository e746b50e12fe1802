// Both GRIL-family drivers against a receiver scripted on a pseudo-terminal:
// the bytes every operation sends, in order and with their LF CR, and what
// the verdicts make of the results.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "GrilTestSupport.h"
#include "gnss/core/G2DriverFactory.h"
#include "gnss/drivers/other/GrilCommon.h"
#include "gnss/drivers/other/OtherDrivers.h"

using namespace griltest;

namespace {

// The last value is also driven through G2Marvane. There it changes the power query from /par/pwr
// to /par/pwr/bat and puts an audio command and an output stop in front of raw logging.
constexpr std::uint32_t kJavadModel = 0x00080001, kMarvaneModel = 0x04000002, kBatteryModel = 0x1000001;

// The whole list travels in one command and is compared byte for byte, so a driver that sends one
// entry more or fewer fails the test.
const QByteArray kGloOn = "%ack%set,/par/lock/glo/fcn,{y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y,y}";
const QByteArray kGloOff = "%ack%set,/par/lock/glo/fcn,{n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n,n}";
// One mask value goes to three places: the position solution, the log output and the terminal
// output. The order is part of the expectation.
const Lines kMask12 = {"%ack%set,/par/pos/elm,12", "%ack%set,/par/out/elm/cur/log,12",
                       "%ack%set,/par/out/elm/cur/term,12"};
// These lines carry %ack%, so the receiver answers them. AB comes before AP here, the reverse of
// the second class.
const Lines kJavadOutput = {"%ack%em,/cur/term,/msg/jps/DL:1", "%ack%em,/cur/term,/msg/jps/AB:1",
                            "%ack%em,/cur/term,/msg/jps/AP:1", "%ack%em,/cur/term,/msg/jps/NP:1"};
// Without the %ack% prefix there is no acknowledgement to wait for, so a refused message does not
// show in the result of the call.
const Lines kMarvaneOutput = {"em,/cur/term,/msg/jps/DL:1", "em,/cur/term,/msg/jps/AP:1",
                              "em,/cur/term,/msg/jps/AB:1", "em,/cur/term,/msg/jps/NP:1"};

// Swaps the process-wide instrument type for one scope. The destructor puts the old services back
// even when a failed ASSERT leaves the test early, so later tests see them unchanged.
struct ServicesGuard
{
    // Member initialisers run before the constructor body, so this copy is taken before
    // instrumentType is replaced.
    G2DriverServices saved = driverServices();
    explicit ServicesGuard(int instrument) { driverServices().instrumentType = [instrument] { return instrument; }; }
    ~ServicesGuard() { driverServices() = saved; }
};

// One row of an operation table: a call on a fresh driver, the value it must return and the exact
// lines it must send. An empty list is a real expectation, namely that nothing goes out.
template <class Driver>
struct Case
{
    const char* name;
    // Returns an int so that a row needing several checks can fold them into 1 or 0, or add up two
    // calls, as the row expecting 2 does.
    std::function<int(Driver&)> run;
    int result;
    Lines lines;
    // Zero means the model passed to RunCases. A row sets its own model to reach a branch that the
    // table's default does not take.
    std::uint32_t model = 0;
};

// Each case on a receiver of its own; the bytes are compared whole, so a
// CR LF, a missing LF CR or a line too many all show.
template <class Driver>
void RunCases(std::uint32_t model, const QList<Case<Driver>>& cases)
{
    for (const Case<Driver>& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bench per row keeps driver state, such as running output, from leaking into the
        // next row and changing what it sends.
        Bench b(c.model ? c.model : model);
        // The driver keeps working on the bench's configuration, so it is declared after the bench
        // and destroyed before it.
        Driver d(&b.config);
        // An ASSERT here returns from RunCases, so a failure to open ends the whole table, while a
        // failed EXPECT below lets the remaining rows run.
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(c.run(d), c.result);
        // The bytes are read after this step, because the receiver's end may not yet have taken in
        // the last command when the call returns. Without it a superfluous trailing line could be
        // missed.
        ASSERT_TRUE(b.synced(d));
        EXPECT_EQ(b.bytes(), wire(c.lines)) << b.bytes().toStdString();
    }
}

} // namespace

TEST(GrilSession, JavadOperationsSendTheirBytes)
{
    using D = G2Javad;
    // Result 1 with no lines means there was nothing to do, as in PowerOff(0, 0); result 0 with no
    // lines means the call was turned down before sending. The logging interval counts sixteenths
    // of a second: 32 / 16 goes out as 2.000000. The reference request depends on state: it sends
    // its query after StartPositionOutput and stays silent otherwise, and the row that makes both
    // calls expects 1 + 1 = 2.
    const QList<Case<D>> cases = {
        {"open", [](D& d) { return d.OpenSession(); }, 1, {"QUIT", "%req%print,/par/rcv:on"}},
        {"configure: the options reply switches GLONASS on",
         [](D& d) { return d.ConfigureReceiver(); },
         1,
         Lines{"%ack%dm,/cur/term", "%ack%set,/par/pos/minsnr,30", "%ack%set,/par/pos/datum/cur,W84",
               "%ack%set,/par/nmea/gp,off", "%req%print,/par/opts:on", kGloOn, "%ack%set,/par/pos/pd/dyn,1",
               "%ack%set,/par/ref/ant/offs,{0,0,0.000}", "%ack%set,/par/ref/ant/arpoffs,{0,0,0.000}"} +
             kMask12 + Lines{"%ack%set,/par/pos/mode/cur,pd"}},
        {"power off leaving the output", [](D& d) { return d.PowerOff(0, 0); }, 1, {}},
        {"power off stopping the output", [](D& d) { return d.PowerOff(1, 0); }, 1, {"%ack%dm,/cur/term"}},
        {"power down", [](D& d) { return d.PowerOff(0, 1); }, 1, {"%ack%set,/par/power,off"}},
        {"both", [](D& d) { return d.PowerOff(1, 1); }, 1, {"%ack%dm,/cur/term", "%ack%set,/par/power,off"}},
        {"dynamics not applied", [](D& d) { return d.SetDynamics(1, 0); }, 0, {}},
        {"static dynamics", [](D& d) { return d.SetDynamics(0, 1); }, 1, {"%ack%set,/par/pos/pd/dyn,0"}},
        {"mask value", [](D& d) { return d.SetElevationMaskValue(12); }, 1, kMask12},
        {"receiver info", [](D& d) { return d.RequestReceiverInfo(); }, 1,
         {"%req%print,/par/rcv:on", "%req%print,/par/pwr:on"}},
        {"reference while output is off: nothing", [](D& d) { return d.RequestReferenceInfo(); }, 1, {}},
        {"reference while output runs",
         [](D& d) { return d.StartPositionOutput() + d.RequestReferenceInfo(); },
         2,
         kJavadOutput + Lines{"%req%print,/par/pos/pd/ref/pos/geo:on"}},
        {"satellites", [](D& d) { return d.RequestSatelliteInfo(); }, 1,
         {"out,/cur/term,/msg/nmea/GSA:0", "out,/cur/term,/msg/nmea/GSV:0"}},
        {"output", [](D& d) { return d.StartPositionOutput(); }, 1, kJavadOutput},
        {"stop", [](D& d) { return d.StopOutput(); }, 1, {"%ack%dm,/cur/term"}},
        {"GLONASS off", [](D& d) { return d.SetConstellations(G2SysGps); }, 1, {kGloOff}},
        {"reset", [](D& d) { return d.ResetReceiver(); }, 1, {"%ack%set,/par/reset,yes"}},
        {"clear mode", [](D& d) { return d.ClearReceiverMode(); }, 1,
         {"%ack%set,/par/base/mode/,off", "%ack%set,/par/rover/mode/,off"}},
        {"memory", [](D& d) { return d.GetMemoryInfo(); }, 1, {"%req%print,/par/dev/blk/a:on"}},
        {"file list brackets its queries with the output",
         [](D& d) { return d.RequestFileList(); },
         1,
         Lines{"%ack%dm,/cur/term", "%req%print,/log:on", "%req%print,/cur/log:on"} + kJavadOutput},
        {"log file name",
         [](D& d) {
             QString name;
             // Both the return value and the name must be right for the row to give 1, so a call
             // that succeeds with the wrong file still fails.
             return d.GetRawLogFileName(&name) == 1 && name == u"a.jps" ? 1 : 0;
         },
         1,
         Lines{"%ack%dm,/cur/term", "%req%print,/log:on", "%req%print,/cur/log:on"} + kJavadOutput},
        {"logging at 2000 ms", [](D& d) { return d.StartRawLogging("job1", 32, 0); }, 1,
         {"%ack%create,/log/job1", "%ack%em,/cur/log,/msg/def:2.000000"}},
        {"a log name leaving the folder is refused", [](D& d) { return d.StartRawLogging("../job1", 32, 0); }, 0,
         {}},
        {"stop logging", [](D& d) { return d.StopRawLogging(); }, 1, {"%ack%dm,/cur/log"}},
        {"delete all", [](D& d) { return d.DeleteFiles("*", -1); }, 1, {"%ack%remove,/log/"}},
        {"delete one", [](D& d) { return d.DeleteFiles("a.jps", 0); }, 1, {"%ack%remove,a.jps"}},
        {"reset RTK", [](D& d) { return d.ResetRtk(); }, 1,
         {"%ack%set,/par/pos/filt/reset,on", "%ack%set,/par/pos/pd/reset,on"}},
        {"base position",
         [](D& d) {
             // The expected values are in degrees: 55 + 45/60 + 30/3600 is about 55.758333 and 37
             // + 37/60 + 12/3600 is 37.62. The angles get a tolerance for rounding in the
             // conversion, while 150.25 is exact in binary and can be compared with ==.
             double lat = 0, lon = 0, h = 0;
             const int r = d.GetBasePosition(&lat, &lon, &h);
             return r == 1 && std::abs(lat - (55 + 45 / 60.0 + 30 / 3600.0)) < 1e-12 &&
                            std::abs(lon - (37 + 37 / 60.0 + 12 / 3600.0)) < 1e-12 && h == 150.25
                        ? 1
                        : 0;
         },
         1,
         {"%req%print,/par/base/mode:on", "%req%print,/par/ref/pos/gps/geo:on"}},
        {"occupation start without an antenna",
         [](D& d) { return d.MarkOccupation(0, "PT1", "north corner"); },
         1,
         {"%ack%event,\"_SIT=PT1\"", "%ack%event,\"_DSC=north corner\"", "%ack%event,\"_ANH=0.000\"",
          "%ack%event,\"_DYN=STATIC\""}},
        {"occupation stored", [](D& d) { return d.MarkOccupation(1, "PT1", ""); }, 1,
         {"%ack%event,\"_SAV=PT1\"", "%ack%event,\"_DYN=DYNAMIC\""}},
        {"occupation dropped", [](D& d) { return d.MarkOccupation(2, "PT1", ""); }, 1,
         {"%ack%event,\"_CAN=PT1\"", "%ack%event,\"_DYN=DYNAMIC\""}},
        {"another kind", [](D& d) { return d.MarkOccupation(7, "PT1", ""); }, 1, {}},
    };
    RunCases<D>(kJavadModel, cases);
}

TEST(GrilSession, MarvaneOperationsSendTheirBytes)
{
    using D = G2Marvane;
    // Differences from the first table worth keeping in mind: the file list is not bracketed by
    // stopping and restarting the output, switching GLONASS takes a second command for
    // /par/pos/sys, and clearing the receiver mode returns 0 with nothing sent. Interval 16 gives
    // 16 / 16, hence 1.000000.
    const QList<Case<D>> cases = {
        {"open silences the echo of every port",
         [](D& d) { return d.OpenSession(); },
         1,
         {"QUIT", "%req%print,/par/rcv:on", "%ack%set,/par/dev/ser/a/echo,/dev/null",
          "%ack%set,/par/dev/ser/b/echo,/dev/null", "%ack%set,/par/dev/ser/c/echo,/dev/null",
          "%ack%set,/par/dev/ser/d/echo,/dev/null"}},
        {"configure",
         [](D& d) { return d.ConfigureReceiver(); },
         1,
         Lines{"%ack%dm,/cur/term", "%ack%set,/par/pos/minsnr,30", "%ack%set,/par/pos/datum/cur,W84",
               "%req%print,/par/opts:on", kGloOn, "%ack%set,/par/pos/sys,{on,on}", "%ack%set,/par/pos/pd/dyn,1",
               "%ack%set,/par/ref/ant/offs,{0,0,0}"} +
             kMask12 + Lines{"%ack%set,/par/pos/mode/cur,pd"}},
        {"power down", [](D& d) { return d.PowerOff(1, 1); }, 1, {"%ack%dm,/cur/term", "%ack%set,/par/power,off"}},
        {"receiver info", [](D& d) { return d.RequestReceiverInfo(); }, 1,
         {"%req%print,/par/rcv:on", "%req%print,/par/pwr:on"}},
        {"receiver info of a battery model", [](D& d) { return d.RequestReceiverInfo(); }, 1,
         {"%req%print,/par/rcv:on", "%req%print,/par/pwr/bat:on"}, kBatteryModel},
        {"output without waits", [](D& d) { return d.StartPositionOutput(); }, 1, kMarvaneOutput},
        {"GLONASS off", [](D& d) { return d.SetConstellations(G2SysGps); }, 1,
         {kGloOff, "%ack%set,/par/pos/sys,{on,off}"}},
        {"no receiver mode to clear", [](D& d) { return d.ClearReceiverMode(); }, 0, {}},
        {"file list alone", [](D& d) { return d.RequestFileList(); }, 1,
         {"%req%print,/log:on", "%req%print,/cur/log:on"}},
        {"logging on a battery model mutes it and brackets with the output",
         [](D& d) { return d.StartRawLogging("job1", 16, 0); },
         1,
         Lines{"%ack%dm,/cur/term", "%ack%set,/ext/audio/vol/1,0", "%ack%create,/log/job1",
               "%ack%em,/cur/log,/msg/def:1.000000"} +
             kMarvaneOutput,
         kBatteryModel},
        {"an unsafe log name sends nothing", [](D& d) { return d.StartRawLogging("a,b", 16, 0); }, 0, {}},
        {"reset RTK", [](D& d) { return d.ResetRtk(); }, 1, {"%ack%set,/par/pos/pd/reset,on"}},
        {"satellites", [](D& d) { return d.RequestSatelliteInfo(); }, 1,
         {"out,/cur/term,/msg/nmea/GSA:0", "out,/cur/term,/msg/nmea/GSV:0"}},
        {"memory", [](D& d) { return d.GetMemoryInfo(); }, 1, {"%req%print,/par/dev/blk/a:on"}},
        {"reset", [](D& d) { return d.ResetReceiver(); }, 1, {"%ack%set,/par/reset,yes"}},
        {"static dynamics", [](D& d) { return d.SetDynamics(0, 1); }, 1, {"%ack%set,/par/pos/pd/dyn,0"}},
    };
    RunCases<D>(kMarvaneModel, cases);
}

// Point names and descriptions go inside a quoted argument, file names into
// a path: what could end either goes nowhere.
TEST(GrilSession, UnsafeNamesAreRefusedWithNothingSent)
{
    // The last literal is split in two because a hex escape takes as many hex digits as follow:
    // "\x011" would be the single character 0x11 instead of 0x01 followed by a 1.
    const char* const badNames[] = {"P\"1", "P,1", "P{1", "P}1", "P%1", "P\r1", "P\n1", "P\x01" "1"};
    const char* const badFiles[] = {"a/b", "..", "../x", "a\"b", "a,b", "a%b", "a\nb", ""};
    // One bench serves all the refusals, so whatever any of them sent would pile up and show in
    // the single check of the bytes below.
    Bench b(kJavadModel);
    G2Javad d(&b.config);
    ASSERT_TRUE(b.open(d));
    for (const char* n : badNames) {
        EXPECT_EQ(d.MarkOccupation(0, n, "ok"), 0) << n;
        // Kind 1 does not send the description, as the stored occupation in the first table shows,
        // yet a bad one is still refused: the check does not depend on the kind.
        EXPECT_EQ(d.MarkOccupation(1, "ok", n), 0) << n;
    }
    for (const char* f : badFiles) {
        EXPECT_EQ(d.DeleteFiles(f, 0), 0) << f;
        EXPECT_EQ(d.StartRawLogging(f, 16, 0), 0) << f;
    }
    // Emptiness proves something only after synchronising; before that, a stray command might
    // simply not have arrived yet.
    ASSERT_TRUE(b.synced(d));
    EXPECT_EQ(b.bytes(), QByteArray());
    // A slash and dots are fine in a point name.
    EXPECT_EQ(d.MarkOccupation(2, "A/1..2", ""), 1);
    ASSERT_TRUE(b.synced(d));
    // A _DYN line follows this one, so just the first is compared. value(0) yields an empty array
    // when the list is empty, where indexing would be out of range.
    EXPECT_EQ(b.lines().value(0), QByteArray("%ack%event,\"_CAN=A/1..2\""));
}

TEST(GrilSession, TheOccupationNamesTheAntennaCutTo20Characters)
{
    Bench b(kMarvaneModel);
    // This is a copy, so the edits take effect only through SetWorkingAntenna.
    structAntennaG2 a = b.config.GetWorkingAntenna();
    // The name has 22 characters. The first 20 end in the middle of the last word, which gives
    // "GPS503 with Choke Ri" in the expected line.
    a.Model = 138; // "GPS503 with Choke Ring"
    a.ModelOffset = 0;
    a.Height = 1.5;
    b.config.SetWorkingAntenna(a);
    G2Marvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.MarkOccupation(0, "PT7", "pillar"), 1);
    ASSERT_TRUE(b.synced(d));
    // The expected height is the reduced one from the configuration, not the 1.5 entered above,
    // and it is printed with the same three decimals as the command.
    const QByteArray height = gril::Printed("%.3f", b.config.GetAntennaHeight(1));
    // Guards the test itself: 0.000 is what the driver sends without an antenna, so a zero here
    // would let a driver that ignores the antenna pass.
    EXPECT_NE(height, "0.000");
    EXPECT_EQ(b.lines(), (Lines{"%ack%event,\"_SIT=PT7\"", "%ack%event,\"_DSC=pillar\"",
                                "%ack%event,\"_ANT=GPS503 with Choke Ri\"", "%ack%event,\"_ANH=" + height + "\"",
                                "%ack%event,\"_DYN=STATIC\""}));
}

TEST(GrilSession, JavadAntennaOffsetsAreTheTwoReducedHeights)
{
    Bench b(kJavadModel);
    structAntennaG2 a = b.config.GetWorkingAntenna();
    a.Model = 114;
    a.ModelOffset = 0;
    a.Height = 1.5;
    b.config.SetWorkingAntenna(a);
    G2Javad d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.SetAntenna(), 1);
    ASSERT_TRUE(b.synced(d));
    const double l1 = b.config.GetAntennaHeight(1), arp = b.config.GetAntennaHeight(2);
    // If the two heights were equal, a driver that swapped them between offs and arpoffs would
    // pass unnoticed.
    EXPECT_NE(l1, arp);
    // Printed takes a printf-style format, so %% stands for one percent sign on the wire. Height 1
    // belongs to offs and height 2 to arpoffs.
    EXPECT_EQ(b.lines(), (Lines{gril::Printed("%%ack%%set,/par/ref/ant/offs,{0,0,%.3f}", l1),
                                gril::Printed("%%ack%%set,/par/ref/ant/arpoffs,{0,0,%.3f}", arp)}));
}

// A refusal that ends with its identifier is told at once by both classes;
// one with text after it only by the second, the first waits it out.
TEST(GrilSession, RefusalsWithAndWithoutTextAfterTheIdentifier)
{
    struct Row
    {
        const char* name;
        bool javad;
        QByteArray answer;
        ReplyVerdict verdict;
    };
    // The same refusal with text gives kNoReply in the first class and kRefused in the second.
    // Code that tells a refusal from silence must therefore not rely on kRefused for the first
    // class.
    const Row rows[] = {
        {"first class, bare refusal", true, reply("%ack%", "", "ER"), kRefused},
        {"first class, refusal with text", true, reply("%ack%", "{12,Syntax error}", "ER"), kNoReply},
        {"first class, acceptance", true, reply("%ack%", ""), kAccepted},
        {"second class, bare refusal", false, reply("%ack%", "", "ER"), kRefused},
        {"second class, refusal with text", false, reply("%ack%", "{12,Syntax error}", "ER"), kRefused},
        {"second class, acceptance", false, reply("%ack%", ""), kAccepted},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Bench b(r.javad ? kJavadModel : kMarvaneModel);
        // The answer is tied to the exact command text and has to be in place before the command
        // is sent. It serves twice, since both calls below send this same line.
        b.gril.reply("%ack%set,/par/pos/pd/dyn,1", r.answer);
        // The casts give both branches of the conditional the common type G2Base*, as two
        // unrelated derived pointers have none.
        std::unique_ptr<G2Base> d(r.javad ? static_cast<G2Base*>(new G2Javad(&b.config))
                                          : static_cast<G2Base*>(new G2Marvane(&b.config)));
        ASSERT_TRUE(b.open(*d));
        EXPECT_EQ(gril::SendGrilCommand(*d, "%ack%set,/par/pos/pd/dyn,1"), r.verdict);
        // SetDynamics reduces the verdict to 1 or 0, so a refusal and a missing reply look alike
        // to its caller. The direct call above is what tells them apart.
        EXPECT_EQ(d->SetDynamics(1, 1), r.verdict == kAccepted ? 1 : 0);
        d->Shutdown();
    }
}

// The mask is the receiver's only once it took the lock list (and, for the
// second class, the system list).
TEST(GrilSession, ARefusedConstellationKeepsTheMask)
{
    for (bool javad : {true, false}) {
        SCOPED_TRACE(javad ? "first class" : "second class");
        Bench b(javad ? kJavadModel : kMarvaneModel);
        std::unique_ptr<G2Base> d(javad ? static_cast<G2Base*>(new G2Javad(&b.config))
                                        : static_cast<G2Base*>(new G2Marvane(&b.config)));
        ASSERT_TRUE(b.open(*d));
        // Sets a known mask with both systems, so that the mask after the refusal can be told from
        // a default and from the refused one.
        ASSERT_EQ(d->SetConstellations(G2SysGps | G2SysGlonass), 1);
        // The second class is refused at its second command, after the receiver has already taken
        // the lock list. This shows that a half-applied change does not move the stored mask
        // either.
        b.gril.reply(javad ? kGloOff : QByteArray("%ack%set,/par/pos/sys,{on,off}"), reply("%ack%", "", "ER"));
        EXPECT_EQ(d->SetConstellations(G2SysGps), 0);
        int mask = 0;
        d->GetConstellations(&mask);
        EXPECT_EQ(mask, G2SysGps | G2SysGlonass);
        d->Shutdown();
    }
}

TEST(GrilSession, AMaskIsKeptOnlyWhenAllThreeCommandsWereTaken)
{
    Bench b(kJavadModel);
    G2Javad d(&b.config);
    ASSERT_TRUE(b.open(d));
    ASSERT_EQ(d.SetElevationMaskValue(12), 1);
    EXPECT_EQ(d.m_ElevationMask, 12);
    // The middle command of the three is refused. The first, /par/pos/elm,15, has been accepted by
    // then, yet the stored value must stay 12 and not follow the partial success.
    b.gril.reply("%ack%set,/par/out/elm/cur/log,15", reply("%ack%", "", "ER"));
    EXPECT_EQ(d.SetElevationMaskValue(15), 0);
    EXPECT_EQ(d.m_ElevationMask, 12);
}

TEST(GrilSession, ACodeToleranceModeAsksForCodeDifferential)
{
    Bench b(kMarvaneModel);
    // A reference into the configuration, so the edits apply directly, and they are made before
    // the driver is created.
    structProfileG2& p = b.config.WorkingProfile;
    // Solution 32 selects the mode cd, where the configure rows in the tables end in pd. The
    // elevation 7 comes from the same tolerance entry and goes out in the three mask commands
    // ahead of the mode.
    p.Tolerance[p.Selected_Tolerance].Solution = 32;
    p.Tolerance[p.Selected_Tolerance].SVElevation = 7;
    G2Marvane d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.SetElevationMask(), 1);
    ASSERT_TRUE(b.synced(d));
    EXPECT_EQ(b.lines(), (Lines{"%ack%set,/par/pos/elm,7", "%ack%set,/par/out/elm/cur/log,7",
                                "%ack%set,/par/out/elm/cur/term,7", "%ack%set,/par/pos/mode/cur,cd"}));
    EXPECT_EQ(d.m_ElevationMask, 7);
}

TEST(GrilSession, ABaseThatIsNotOnReportsNoPosition)
{
    for (bool javad : {true, false}) {
        Bench b(javad ? kJavadModel : kMarvaneModel);
        b.gril.value("/par/base/mode", "off");
        std::unique_ptr<G2Base> d(javad ? static_cast<G2Base*>(new G2Javad(&b.config))
                                        : static_cast<G2Base*>(new G2Marvane(&b.config)));
        ASSERT_TRUE(b.open(*d));
        // A value that no valid answer would leave here, so the check below shows that a failed
        // call does not touch the caller's variable.
        double lat = -1;
        EXPECT_EQ(d->GetBasePosition(&lat, nullptr, nullptr), 0);
        EXPECT_EQ(lat, -1);
        ASSERT_TRUE(b.synced(*d));
        // The mode is asked first, and "off" ends the operation: the position query that follows
        // it in the table must not appear.
        EXPECT_EQ(b.lines(), Lines{"%req%print,/par/base/mode:on"});
        d->Shutdown();
    }
}

TEST(GrilSession, TheReceiverInfoFillsTheHardwareRecord)
{
    for (std::uint32_t model : {kJavadModel, kMarvaneModel, kBatteryModel}) {
        Bench b(model);
        std::unique_ptr<G2Base> d(model == kJavadModel ? static_cast<G2Base*>(new G2Javad(&b.config))
                                                       : static_cast<G2Base*>(new G2Marvane(&b.config)));
        ASSERT_TRUE(b.open(*d));
        ASSERT_EQ(d->RequestReceiverInfo(), 1);
        EXPECT_EQ(d->m_Hardware.m_Info[0], QStringLiteral("02RRVTHXDU3GJ3CXZ2YP8QB0HJ"));
        EXPECT_EQ(d->m_Hardware.m_Info[1], QStringLiteral("DELTA"));
        EXPECT_EQ(d->m_Hardware.m_Info[2], QStringLiteral("3.4.0a0_Q2 Dec,21,2010"));
        // The battery model's answer to /par/pwr/bat supplies two voltages and leaves the third
        // field empty; the others fill three from /par/pwr.
        if (model == kBatteryModel) {
            EXPECT_EQ(d->m_Hardware.m_Battery[0], QStringLiteral("7.4V"));
            EXPECT_EQ(d->m_Hardware.m_Battery[1], QStringLiteral("8.1V"));
            EXPECT_EQ(d->m_Hardware.m_Battery[2], QString());
        } else {
            EXPECT_EQ(d->m_Hardware.m_Battery[0], QStringLiteral("7.5V"));
            EXPECT_EQ(d->m_Hardware.m_Battery[1], QStringLiteral("7.9V"));
            EXPECT_EQ(d->m_Hardware.m_Battery[2], QStringLiteral("12.3V"));
        }
        d->Shutdown();
    }
}

TEST(GrilSession, LinkInfoFieldsFollowTheLinkAndTheInstrument)
{
    struct Row
    {
        bool javad;
        int link, instrument;
        unsigned fields;
    };
    // With instrument 4 the two results differ in one bit, 0x7F - 0x6F = 0x10, which is clear for
    // links 4 and 1024 and set for 1 and 8. Instrument 16 gives 0 whatever the link.
    const Row rows[] = {
        {true, 4, 4, 0x6F},   {true, 1024, 4, 0x6F}, {true, 8, 4, 0x7F},  {true, 1, 4, 0x7F},
        {false, 8, 4, 0x7F},  {false, 4, 4, 0x6F},   {false, 1024, 4, 0x6F}, {true, 4, 16, 0},
        {false, 8, 16, 0},
    };
    for (const Row& r : rows) {
        // Lives for one row, so the previous services are back before the next row installs its
        // own instrument.
        ServicesGuard services(r.instrument);
        // No bench and no open port: the fields are worked out from the configuration and the
        // services alone, without asking a receiver.
        CGPSConfig config;
        config.WorkingProfile.Correction.Mode = r.link;
        std::unique_ptr<G2Base> d(r.javad ? static_cast<G2Base*>(new G2Javad(&config))
                                          : static_cast<G2Base*>(new G2Marvane(&config)));
        EXPECT_EQ(d->GetLinkInfoFields(), r.fields) << r.javad << " " << r.link << " " << r.instrument;
        d->Shutdown();
    }
}

TEST(GrilSession, TheFactoryMakesBothClasses)
{
    // Has to come before the first G2MakeDriver, which finds the classes by name among those
    // registered.
    G2RegisterOtherDrivers();
    struct Row
    {
        std::uint32_t model;
        bool javad;
    };
    for (const Row& r : {Row{0x00080000, true}, Row{0x00080004, true}, Row{0x04000000, false},
                         Row{0x04000001, false}, Row{0x1000001, false}, Row{0x1000020, false}}) {
        std::unique_ptr<G2Base> d(G2MakeDriver(G2ChooseDriverClass(r.model).className));
        // Stops on an unknown name before d is dereferenced by Shutdown. The model is printed in
        // hex to identify the row.
        ASSERT_TRUE(d) << std::hex << r.model;
        EXPECT_EQ(dynamic_cast<G2Javad*>(d.get()) != nullptr, r.javad) << std::hex << r.model;
        // Checked together with the line above so that a third class, which is neither of the two,
        // fails as well.
        EXPECT_EQ(dynamic_cast<G2Marvane*>(d.get()) != nullptr, !r.javad) << std::hex << r.model;
        d->Shutdown();
    }
}
