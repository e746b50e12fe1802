// The second-generation Pirella driver against a scripted receiver on the
// COM1, BT01 or USB1 port: the first prompt naming the streams' port, the
// set-up with forwarded engine commands on a fake clock, the antenna
// check, the PVT modes, masks, constellations and the filter reset.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "gnss/config/G2Antenna.h"
#include "gnss/core/G2DriverFactory.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/sentence/SentenceDrivers.h"
#include "Pirella2Bench.h"

namespace {

using pirella2bench::Bench;
using pirella2bench::Driver;
using pirella2bench::fwd;
using pirella2bench::Lines;

// Comparisons against these lines are exact, so Stream5 must be switched off before Stream6. The
// same pair is expected from opening a session, clearing the mode, stopping output and powering
// off with a first argument of 1.
const Lines kStop = {"setQBFOutput, Stream5, none, none, off", "setQBFOutput, Stream6, none, none, off"};

// Builds the lines StartPositionOutput must send. Stream5 repeats its blocks at a fixed interval
// while Stream6 sends on change, and both must carry the port learnt from the prompt.
Lines streams(const QByteArray& port)
{
    return {"setQBFOutput, Stream5, " + port +
                ", PVTGeodetic+PosCovGeodetic+PosCart+ChannelStatus+CellularStatus+IPStatus+EndOfPVT, sec1",
            "setQBFOutput, Stream6, " + port + ", BaseStation+InputLink+IPStatus, Onchange"};
}

// Runs the opening on three ports, so a port name fixed in the driver would fail on two of them.
// Each call of sent() is expected to hold only the lines since the previous call, which lets one
// test check the opening, the streams and the information requests in turn.
TEST(Pirella2Session, TheFirstPromptNamesThePortOfEveryStream)
{
    for (const QByteArray& port : {QByteArray("COM1"), QByteArray("BT01"), QByteArray("USB1")}) {
        SCOPED_TRACE(port.constData());
        Bench b(port);
        b.receiver.reply("getReceiverCapabilities", "ReceiverCapabilities, GPSL1+GLOL1, 2\r\n");
        // The driver is given the address of the bench's configuration, so the bench is declared
        // first and destroyed last.
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.OpenSession(), 1);
        EXPECT_EQ(d.PromptPortName(), port);
        // GPSL1 gives bit 4 and GLOL1 gives bit 8, so the capabilities read 12. The permitted
        // systems hold only the 8, leaving the GPS bit out; SetConstellations names GPS whatever
        // mask it is given.
        EXPECT_EQ(d.m_ReceiverCapabilities, 4 | 8);
        EXPECT_EQ(d.m_PermittedSystems, 8);
        // The raw line back to commands goes first, and waits its quarter second.
        EXPECT_EQ(b.receiver.sent(), Lines{"SSSSSSSSSS"} + kStop + Lines{"getReceiverCapabilities"});
        EXPECT_EQ(d.pauses, QList<int>{250});

        EXPECT_EQ(d.StartPositionOutput(), 1);
        EXPECT_EQ(b.receiver.sent(), streams(port));
        EXPECT_EQ(d.RequestReceiverInfo(), 1);
        EXPECT_EQ(b.receiver.sent(),
                  (Lines{"exeQBFOnce, " + port + ", ReceiverSetup", "exeQBFOnce, " + port + ", BatteryStatus"}));
        // The hardware fields must be filled by the time RequestReceiverInfo returns, as nothing
        // else runs between the request and these checks.
        EXPECT_EQ(d.m_Hardware.m_Info[0], QStringLiteral("PIRELLA-R1"));
        EXPECT_EQ(d.m_Hardware.m_Info[1], QStringLiteral("4.12.1"));
        EXPECT_EQ(d.m_Hardware.m_Info[2], QStringLiteral("3001234"));
        EXPECT_EQ(d.m_Hardware.m_Battery[0], QStringLiteral("80%"));
        EXPECT_EQ(d.m_Hardware.m_Battery[1], QStringLiteral(" - In Use"));
    }
}

// Each step of the opening can fail on its own, and each failure must make OpenSession return 0.
// The port name is checked as well, because it is learnt from the prompt and stays known even when
// a later command is refused.
TEST(Pirella2Session, OpeningFailsWithoutAPromptOrAnAnswer)
{
    struct Case
    {
        const char* what;
        std::function<void(pirellabench::Receiver&)> script;
        // The port name expected after the failed opening: empty when no prompt ever came,
        // otherwise the bench's default COM1.
        QByteArray name;
    };
    const Case cases[] = {
        {"a receiver that never answers",
         [](pirellabench::Receiver& r) {
             r.mute(kStop[0]);
             r.mute(kStop[1]);
         },
         ""},
        {"prompts before any echo",
         [](pirellabench::Receiver& r) {
             r.promptOnly(kStop[0]);
             r.promptOnly(kStop[1]);
         },
         "COM1"},
        {"the stop refused", [](pirellabench::Receiver& r) { r.refuse(kStop[1]); }, "COM1"},
        {"the capabilities refused", [](pirellabench::Receiver& r) { r.refuse("getReceiverCapabilities"); }, "COM1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        // The script has to be in place before the port is opened, since the stop lines are the
        // first commands that get an answer or a refusal.
        c.script(b.receiver);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.OpenSession(), 0);
        EXPECT_EQ(d.PromptPortName(), c.name);
    }
}

// The set-up's lines for a receiver on port with the given satellite usage,
// the PVT mode edited from nothing, the profile's 10 degree mask.
Lines configuration(const QByteArray& port, const QByteArray& usage)
{
    // The order is part of the expectation. The status comes first because the receiver's up time
    // is read from it and decides whether to wait. The PVT mode is queried, set and queried again;
    // with no modes reported, both standalone and dgps are added. The mask of 10 goes to PVT as it
    // is, while tracking gets 5.
    return {"exeQBFOnce, " + port + ", ReceiverStatus",
            "setQBFOutput, Stream1+Stream2, none, none, off",
            fwd("setGeodeticDatum, WGS84"),
            "setGeoidUndulation, manual, 0.0",
            fwd("setSmoothingInterval, all, 0, 0"),
            "getSatelliteTracking",
            fwd("setSignalTracking, all"),
            fwd("setSignalUsage, all, all"),
            fwd("setSatelliteUsage, " + usage),
            "getPVTMode",
            "setPVTMode, Rover, standalone+dgps",
            "getPVTMode",
            "setElevationMask, PVT,10",
            "setElevationMask, Tracking,5"};
}

// The satellite usage is built from the signals the receiver reports, each system named once:
// GPSL1+GPSL2 gives a single GPS, CMPL1 gives COMPASS and GEOL1 gives SBAS.
TEST(Pirella2Session, ConfigurationFollowsTheCapabilities)
{
    struct Case
    {
        QByteArray port, capabilities, usage;
    };
    const Case cases[] = {
        {"COM1", "GPSL1", "GPS"},
        {"BT01", "GPSL1+GPSL2+GLOL1+GALL1+CMPL1+GEOL1", "GPS+GLONASS+GALILEO+COMPASS+SBAS"},
        {"USB1", "GPSL1+GALL1", "GPS+GALILEO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port.constData());
        Bench b(c.port);
        // Model 194 has no firmware model, so the antenna check sends nothing and the expected
        // lines hold the set-up alone.
        b.config.WorkingProfile.Antenna.Model = 194;
        b.receiver.reply("getReceiverCapabilities", "ReceiverCapabilities, " + c.capabilities + ", 2\r\n");
        b.receiver.reply("getSatelliteTracking", "SatelliteTracking, G01+R01+E05\r\n");
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        // The quarter second waited while opening is recorded in the same list, so it is cleared
        // to leave only the pauses of the configuration.
        d.pauses.clear();
        EXPECT_EQ(d.ConfigureReceiver(), 1);
        EXPECT_EQ(b.receiver.sent(), configuration(c.port, c.usage));
        // A receiver on for a minute: only the settle after its status.
        EXPECT_EQ(d.pauses, QList<int>{2000});
        EXPECT_TRUE(b.waitTexts.isEmpty());
        // This follows the satellites tracked, not the capabilities: G01, R01 and E05 give 4, 8
        // and 16, even in the COM1 case where the receiver reports GPSL1 only.
        EXPECT_EQ(d.m_Constellations, 4 | 8 | 16);
        EXPECT_EQ(d.m_ElevationMask, 10);
        // An antenna the firmware has no model of is no failure.
        EXPECT_TRUE(b.notices.isEmpty());
        EXPECT_EQ(d.Port().InactivityCheck.load(), 1);
        EXPECT_EQ(d.Port().InactivitySeconds.load(), 5);
    }
}

// Tests both sides of the 20 second limit. An up time of 5 waits a further 15000 ms and 19 waits
// 1000 ms, while exactly 20 waits no more than the usual settle.
TEST(Pirella2Session, AFreshReceiverIsGivenItsTwentySeconds)
{
    for (const unsigned upTime : {5u, 19u, 20u}) {
        SCOPED_TRACE(upTime);
        Bench b;
        b.config.WorkingProfile.Antenna.Model = 194;
        b.receiver.upTime(upTime);
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        d.pauses.clear();
        EXPECT_EQ(d.ConfigureReceiver(), 1);
        EXPECT_EQ(d.Blocks().receiverUpTime, upTime);
        if (upTime < 20) {
            EXPECT_EQ(d.pauses, (QList<int>{2000, int(20 - upTime) * 1000}));
            // The two texts are expected once each and in this order, and only when there is a
            // remaining time to wait.
            EXPECT_EQ(b.waitTexts, (QStringList{G2Text(26439), G2Text(26438)}));
        } else {
            EXPECT_EQ(d.pauses, QList<int>{2000});
            EXPECT_TRUE(b.waitTexts.isEmpty());
        }
    }
}

TEST(Pirella2Session, AStatusNeverAnsweredFailsAfterTenTries)
{
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    // Refused only after the session is open, so the failure belongs to the configuration and not
    // to the opening.
    b.receiver.refuse("exeQBFOnce, COM1, ReceiverStatus");
    d.pauses.clear();
    EXPECT_EQ(d.ConfigureReceiver(), 0);
    // Nothing but the ten status requests may appear: once the status is given up, no line of the
    // set-up follows.
    EXPECT_EQ(b.receiver.sent(), Lines(10, "exeQBFOnce, COM1, ReceiverStatus"));
    // Ten pauses for ten tries, so the last failed try is followed by a pause too.
    EXPECT_EQ(d.pauses, QList<int>(10, 1000));
    // The inactivity check has to be on after a failed configuration just as after a successful
    // one.
    EXPECT_EQ(d.Port().InactivityCheck.load(), 1);
}

// Builds the receiver's antenna reply. An empty name leaves out the Antenna element altogether,
// and the offsets are in metres: 0.0850 for the first, 0.0820 for any after it.
QByteArray antennaInfo(const QByteArray& name, int offsets)
{
    QByteArray r = "<AntennaInfo version=\"0.1\">\r\n";
    if (!name.isEmpty())
        r += "  <Antenna ID=\"" + name + "\" />\r\n";
    for (int i = 0; i < offsets; ++i)
        r += "    <offset north=\"0.0000\" east=\"0.0000\" up=\"" + QByteArray(i == 0 ? "0.0850" : "0.0820") + "\" />\r\n";
    return r + "</AntennaInfo>\r\n";
}

// The name is padded with spaces to 16 characters and followed by the four of the radome code. The
// spaces and the code count in the comparison: the bare DRXTN-KW24 is treated as another antenna.
constexpr const char* kKw24 = "DRXTN-KW24      NONE";

// The result, the catalogue update and the warning are checked separately because they don't go
// together. Model 196 with two offsets is taken even when the name differs, though the result is
// then 0 with a warning. With one offset it fails silently. Model 185 is never taken, and warns
// only if the receiver reports a name.
TEST(Pirella2Session, FirmwareAntennaCheck)
{
    struct Case
    {
        const char* what;
        int antenna;
        QByteArray reportedName;
        int offsets;
        int result;
        bool taken, warned;
    };
    const Case cases[] = {
        {"calibrated and reported alike", 196, kKw24, 2, 1, true, false},
        {"calibrated, one offset", 196, kKw24, 1, 0, false, false},
        {"calibrated, reported by another name", 196, "DRXTN-KW24", 2, 0, true, true},
        {"another flagged antenna, named", 185, "DRXTN-17L       NONE", 2, 0, false, true},
        {"another flagged antenna, no name", 185, "", 2, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        structAntennaG2& a = b.config.WorkingProfile.Antenna;
        a.Model = c.antenna;
        a.Height = 1.5;
        a.ModelOffset = 0;
        b.receiver.reply(fwd("lstAntennaInfo, Main"), antennaInfo(c.reportedName, c.offsets));
        // The optional holds its own copy of the row, so it still has the catalogue's offsets
        // after SetAntenna has changed the list.
        const std::optional<G2Antenna> before = b.config.GetAntennaList().FindAntenna(c.antenna);
        ASSERT_TRUE(before.has_value());
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        QString message;
        EXPECT_EQ(d.SetAntenna(&message), c.result);
        EXPECT_EQ(message.isEmpty(), !c.warned) << message.toStdString();
        if (c.warned) {
            EXPECT_EQ(message, G2Text(92862));
        }
        // Both lines are expected in every case, the failing ones included: the offset is sent
        // before the antenna is asked about, so a bad answer doesn't hold it back.
        EXPECT_EQ(b.receiver.sent(),
                  (Lines{QString::asprintf("setAntennaOffset, MAIN, 0.0000, 0.0000, %.4f", b.config.GetAntennaHeight(2))
                             .toLatin1(),
                         fwd("lstAntennaInfo, Main")}));
        const std::optional<G2Antenna> row = b.config.GetAntennaList().FindAntenna(c.antenna);
        ASSERT_TRUE(row.has_value());
        if (c.taken) {
            // The receiver's phase centres replace the catalogue's, in millimetres.
            EXPECT_NEAR(row->L1Offset, 85.0, 1e-9);
            EXPECT_NEAR(row->L2Offset, 82.0, 1e-9);
        } else {
            EXPECT_EQ(row->L1Offset, before->L1Offset);
            EXPECT_EQ(row->L2Offset, before->L2Offset);
        }
        // Without a message text the check still fails for a wrong name.
        EXPECT_EQ(d.SetAntenna(nullptr), c.result == 1 || (c.warned && c.antenna == 196 && c.taken) ? 1 : 0);
    }
    // No firmware model: nothing is sent.
    Bench b;
    b.config.WorkingProfile.Antenna.Model = 194;
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    QString message;
    EXPECT_EQ(d.SetAntenna(&message), 1);
    EXPECT_TRUE(message.isEmpty());
    EXPECT_TRUE(b.receiver.sent().isEmpty());
}

TEST(Pirella2Session, TheAntennaCheckBecomesTheConfigurationsNotice)
{
    struct Case
    {
        int antenna;
        QByteArray name;
        // A failed check always leaves one notice. When there is no warning text, as for model 185
        // without a name, the list holds one empty string rather than being empty.
        QStringList notices;
    };
    const Case cases[] = {
        {196, kKw24, {}},
        {185, "DRXTN-17L       NONE", {G2Text(92862)}},
        {185, "", {QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.antenna);
        Bench b;
        b.config.WorkingProfile.Antenna.Model = c.antenna;
        b.receiver.reply(fwd("lstAntennaInfo, Main"), antennaInfo(c.name, 2));
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        // The antenna is not part of the configuration's result.
        EXPECT_EQ(d.ConfigureReceiver(), 1);
        EXPECT_EQ(b.notices, c.notices);
    }
}

// Modes are compared without regard to case and written back in lower case. Adding
// RTKFloat+RTKFixed to StandAlone+DGPS+RTKFixed appends only rtkfloat, as rtkfixed is already
// there. The set command is left out when nothing changes, but the second query is still sent.
TEST(Pirella2Session, PvtModeEdits)
{
    struct Case
    {
        const char* what;
        QByteArray modes;
        // Modes to add are joined with '+', those to remove with ','. A null pointer means there
        // is nothing to do on that side.
        const char* add;
        const char* remove;
        Lines expected;
        bool refused = false;
    };
    const Case cases[] = {
        {"already there", "StandAlone+DGPS+RTKFixed", "StandAlone+DGPS", nullptr, {"getPVTMode", "getPVTMode"}},
        {"added at the end", "StandAlone+DGPS+RTKFixed", "RTKFloat+RTKFixed", nullptr,
         {"getPVTMode", "setPVTMode, Rover, standalone+dgps+rtkfixed+rtkfloat", "getPVTMode"}},
        {"removed", "StandAlone+RTKFloat+RTKFixed", nullptr, "RTKFloat,RTKFixed",
         {"getPVTMode", "setPVTMode, Rover, standalone", "getPVTMode"}},
        // The first mode has no '+' before it; it goes all the same.
        {"removed when first", "RTKFixed+StandAlone", nullptr, "RTKFixed",
         {"getPVTMode", "setPVTMode, Rover, standalone", "getPVTMode"}},
        {"removing one not there", "StandAlone+DGPS", nullptr, "RTKFloat", {"getPVTMode", "getPVTMode"}},
        // A name inside another is not that mode.
        {"whole names only", "StandAlone+RTKFixed", "RTK", nullptr,
         {"getPVTMode", "setPVTMode, Rover, standalone+rtkfixed+rtk", "getPVTMode"}},
        {"the query refused", "", "StandAlone", nullptr, {"getPVTMode", "getPVTMode"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        if (c.refused)
            b.receiver.refuse("getPVTMode");
        else
            b.receiver.reply("getPVTMode", "PVTMode, Rover, " + c.modes + ", auto\r\n");
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        // A refused query gives 0 and no set command, unlike an answer without modes, which is
        // edited as an empty list.
        EXPECT_EQ(d.SetPvtMode(c.add, c.remove), c.refused ? 0 : 1);
        EXPECT_EQ(b.receiver.sent(), c.expected);
    }
}

TEST(Pirella2Session, MasksConstellationsAndStreams)
{
    struct Case
    {
        const char* what;
        // Held as a function so that the call is made on a driver whose session is already open.
        std::function<int(Driver&)> run;
        Lines expected;
    };
    const Case cases[] = {
        {"mask 10", [](Driver& d) { return d.SendElevationMask(10); },
         {"setElevationMask, PVT,10", "setElevationMask, Tracking,5"}},
        {"mask 3", [](Driver& d) { return d.SendElevationMask(3); },
         {"setElevationMask, PVT,3", "setElevationMask, Tracking,3"}},
        {"the profile's mask", [](Driver& d) { return d.SetElevationMask(); },
         {"setElevationMask, PVT,15", "setElevationMask, Tracking,5"}},
        {"GPS always", [](Driver& d) { return d.SetConstellations(0); }, {"setSatelliteTracking, GPS"}},
        {"never QZSS", [](Driver& d) { return d.SetConstellations(256); }, {"setSatelliteTracking, GPS"}},
        {"every system", [](Driver& d) { return d.SetConstellations(4 | 8 | 16 | 32 | 64 | 256); },
         {"setSatelliteTracking, GPS+GLONASS+GALILEO+COMPASS+SBAS"}},
        {"clear mode", [](Driver& d) { return d.ClearReceiverMode(); }, kStop},
        {"stop output", [](Driver& d) { return d.StopOutput(); }, kStop},
        {"power off", [](Driver& d) { return d.PowerOff(1, 0); }, kStop},
        {"power off, output left", [](Driver& d) { return d.PowerOff(0, 0); }, {}},
        {"answered without a command", [](Driver& d) {
             // Six calls that must succeed without sending a line. Their results add up to 6, and
             // taking away 5 leaves the 1 that the loop expects from every case.
             return d.RequestReferenceInfo() + d.RequestSatelliteInfo() + d.SetDynamics(1, 1) + d.CanResetRtk() +
                    d.SupportsCorrectionLink() + d.SendCorrectionData("\xD3", 1) - 5;
         }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        structProfileG2& p = b.config.WorkingProfile;
        // Selects the second tolerance entry, whose elevation of 15 is what SetElevationMask must
        // send. Tracking is still held to 5, since it gets the smaller of the mask and 5.
        p.Selected_Tolerance = 1;
        p.Tolerance[1].SVElevation = 15;
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        EXPECT_EQ(c.run(d), 1);
        EXPECT_EQ(b.receiver.sent(), c.expected);
    }
    Bench b;
    b.receiver.refuse("setElevationMask, Tracking,5");
    b.receiver.refuse("setSatelliteTracking, GPS+GLONASS");
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    // A value that neither the profile nor the request uses, so it shows whether the failed call
    // has changed it.
    d.m_ElevationMask = 7;
    // The PVT mask of 12 is accepted and the tracking mask refused. The stored mask must stay at
    // 7, because it changes only when both commands succeed.
    EXPECT_EQ(d.SendElevationMask(12), 0);
    EXPECT_EQ(d.m_ElevationMask, 7);
    EXPECT_EQ(d.SetConstellations(4 | 16), 1);
    EXPECT_EQ(d.SetConstellations(4 | 8), 0);
    // The systems asked for last are what the base reports.
    int systems = -1;
    EXPECT_EQ(d.GetConstellations(&systems), 1);
    // The result is 20, not 12: the refused request for 4 and 8 leaves the accepted 4 and 16 in
    // place.
    EXPECT_EQ(systems, 4 | 16);
}

// The tracked satellites are read before they are dropped, because that list is what gets sent
// back afterwards. With an empty list there is nothing to drop and the reset still succeeds. A
// refused reset still asks for the list but drops nothing, and a refused drop ends the sequence.
TEST(Pirella2Session, RtkResetDropsAndTracksAgain)
{
    struct Case
    {
        const char* what;
        QByteArray tracking; // empty: no reply line
        QByteArray refused;
        int result;
        Lines expected;
    };
    const Case cases[] = {
        {"tracked again", "G01+G02+R01", "", 1,
         {fwd("exeResetNavFilter, all"), "getSatelliteTracking", "setSatelliteTracking, none",
          "setSatelliteTracking, G01+G02+R01"}},
        {"nothing tracked", "", "", 1, {fwd("exeResetNavFilter, all"), "getSatelliteTracking"}},
        {"reset refused", "G01", fwd("exeResetNavFilter, all"), 0, {fwd("exeResetNavFilter, all"), "getSatelliteTracking"}},
        {"dropping refused", "G01", "setSatelliteTracking, none", 0,
         {fwd("exeResetNavFilter, all"), "getSatelliteTracking", "setSatelliteTracking, none"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        if (!c.tracking.isEmpty())
            b.receiver.reply("getSatelliteTracking", "SatelliteTracking, " + c.tracking + "\r\n");
        if (!c.refused.isEmpty())
            b.receiver.refuse(c.refused);
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        EXPECT_EQ(d.ResetRtk(), c.result);
        EXPECT_EQ(b.receiver.sent(), c.expected);
    }
}

// For instrument 4, correction mode 8 adds bit 0x10 to the 0x67 of the other modes. For instrument
// 16, only correction mode 8 together with mobile mode 128 gives a field; either one alone gives
// 0.
TEST(Pirella2Session, LinkInformationFields)
{
    struct Case
    {
        int instrument, type, mobileMode;
        unsigned fields;
    };
    const Case cases[] = {
        {4, 8, 0, 0x77}, {4, 4, 0, 0x67}, {4, 1024, 128, 0x67}, {16, 8, 128, 0x20000}, {16, 8, 4, 0}, {16, 4, 128, 0},
    };
    for (const Case& c : cases) {
        Bench b;
        b.instrument(c.instrument);
        b.config.WorkingProfile.Correction.Mode = c.type;
        b.config.WorkingProfile.Mobile.Mode = c.mobileMode;
        // No port is opened here: the fields must come from the configuration alone.
        Driver d(&b.config);
        EXPECT_EQ(d.GetLinkInfoFields(), c.fields) << c.instrument << " " << c.type << " " << c.mobileMode;
    }
}

TEST(Pirella2Session, TheFactoryMakesTheDriverForItsModels)
{
    // Registration comes first, so that the class name chosen for a model can be turned into a
    // driver.
    G2RegisterSentenceDrivers();
    for (const std::uint32_t model : {0x10004u, 0x80200001u}) {
        SCOPED_TRACE(model);
        const G2DriverChoice choice = G2ChooseDriverClass(model);
        EXPECT_EQ(choice.className, u"G2Pirella2");
        std::unique_ptr<G2Base> d(G2MakeDriver(choice.className));
        ASSERT_NE(d, nullptr);
        // The cast checks the real type of the object, which a non-null base pointer alone would
        // not show.
        EXPECT_NE(dynamic_cast<G2Pirella2*>(d.get()), nullptr);
    }
}

} // namespace
