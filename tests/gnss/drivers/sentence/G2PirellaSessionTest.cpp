// The Pirella driver's session against a scripted receiver: the lines each
// operation sends for a model, the up-time wait on a fake clock, the
// antenna check, the PVT mode edit and what refused or silent answers do.

#include <gtest/gtest.h>

#include "gnss/config/G2Antenna.h"
#include "gnss/core/G2Texts.h"
#include "PirellaBench.h"

namespace {

using namespace pirellabench;

// The height is written with four decimals, so 1.5 appears as 1.5000. The code goes between the
// quotes untrimmed, which makes its trailing blanks part of every comparison.
QByteArray antennaLine(double height, const char* code)
{
    return QString::asprintf("setAntennaOffset, MAIN, 0.0000, 0.0000, %.4f, \"%s\", DRX-7", height, code).toLatin1();
}

// Scripts the receiver's antenna report. The first offset row carries up 0.0850 and later rows
// 0.0820, so two rows give the 85 mm and 82 mm that the antenna check reads back. With 0 offsets
// just the antenna name is left.
QByteArray antennaInfo(const QByteArray& name, int offsets)
{
    QByteArray r = "<AntennaInfo version=\"0.1\">\r\n  <Antenna ID=\"" + name + "\" />\r\n";
    for (int i = 0; i < offsets; ++i)
        r += "    <offset north=\"0.0000\" east=\"0.0000\" up=\"" + QByteArray(i == 0 ? "0.0850" : "0.0820") +
             "\" />\r\n";
    return r + "</AntennaInfo>\r\n";
}

TEST(PirellaSession, ConfigurationSequenceByModel)
{
    // The lines expected before the streams are stopped. The two stream lists differ on purpose:
    // the NMEA one leaves out Stream8 and the QBF one leaves out Stream7, so neither can be copied
    // from the other.
    const Lines head = {"exeQBFOnce, COM3, ReceiverStatus",
                        "setCOMSettings, COM1, baud2400, bits8, No, bit1, none",
                        "setNMEAOutput, Stream1+Stream2+Stream3+Stream4+Stream5+Stream6+Stream7+Stream9+Stream10, none, none, off",
                        "setQBFOutput, Stream1+Stream2+Stream3+Stream4+Stream5+Stream6+Stream8+Stream9+Stream10, none, none, off",
                        "setDatainOut, COM1, CMD, QBF",
                        "setDataInOut, COM3, CMD, QBF+NMEA"};
    const Lines middle = {"setGeodeticDatum, WGS84", "setGeoidUndulation, manual, 0.0", "setNMEATalkerID, GN",
                          "SetSmoothingInterval, all, 0, 0", "lstInternalFile, LBAS1Access",
                          "lstInternalFile, Permissions"};
    const Lines signalLines = {"setSignalTracking, all", "setSignalUsage, all, all", "setDiffCorrMaxAge, 120, 20, 360, 600"};
    const Lines masks = {"setElevationMask, PVT,10", "setElevationMask, Tracking,5"};
    struct Case
    {
        std::uint32_t model;
        Lines pvt;
        bool maxAgeRefused;
    };
    // Model 0x10001 reads its PVT mode, sets it and reads it again; the other two models set all
    // modes in one line without reading. The first model runs twice, the second time with the
    // correction age refused.
    const Case cases[] = {
        {0x10001, {"getPVTMode", "setPVTMode, Rover, standalone+dgps", "getPVTMode"}, false},
        {0x10001, {"getPVTMode", "setPVTMode, Rover, standalone+dgps", "getPVTMode"}, true},
        {0x10008, {"setPVTMode, Rover, all"}, false},
        {0x80200002, {"setPVTMode, Rover, all"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        Bench b(c.model);
        b.config.WorkingProfile.Antenna.Model = 194;
        if (c.maxAgeRefused)
            b.receiver.refuse("setDiffCorrMaxAge, 120, 20, 360, 600");
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.ConfigureReceiver(), 1);
        // The stop lines belong between the port settings and the datum. The list is compared
        // whole, so a moved, missing or extra command fails the test.
        Lines expected = head + kStop + middle;
        if (c.model == 0x10001) {
            expected += signalLines;
            // A refused correction age is not fatal: the driver sends this other command in its
            // place, goes on with the PVT mode, and ConfigureReceiver still returns 1.
            if (c.maxAgeRefused)
                expected.append("setDiffCorrUsage, LowLatency, 20, auto, 0, off");
        }
        // The profile's antenna 194 has no firmware model: the NULL code with the L1 height.
        expected += c.pvt + masks + Lines{antennaLine(b.config.GetAntennaHeight(1), "NULL                ")};
        EXPECT_EQ(b.receiver.sent(), expected);
        // The state a finished configuration leaves behind: inactivity watch on with a 5 second
        // limit, the configuring flag cleared, and the stored mask equal to the PVT angle of 10,
        // not the tracking angle of 5.
        EXPECT_EQ(d.Port().InactivityCheck.load(), 1);
        EXPECT_EQ(d.Port().InactivitySeconds.load(), 5);
        EXPECT_EQ(d.m_ConfiguringReceiver, 0);
        EXPECT_EQ(d.m_ElevationMask, 10);
    }
}

TEST(PirellaSession, FreshReceiverIsGivenItsTwentySeconds)
{
    struct Case
    {
        unsigned upTime;
        int waitMs; // 0: no wait
    };
    // The wait is what is missing from 20 seconds: an up time of 5 gives 20 - 5 = 15 s, 12 gives 8
    // s. Exactly 20 is the boundary and already needs no wait.
    for (const Case& c : {Case{5, 15000}, Case{12, 8000}, Case{20, 0}, Case{300, 0}}) {
        SCOPED_TRACE(c.upTime);
        Bench b;
        b.receiver.upTime(c.upTime);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        // Taken after the port is open, so the difference below covers ConfigureReceiver alone.
        const std::uint32_t start = d.clock;
        ASSERT_EQ(d.ConfigureReceiver(), 1);
        EXPECT_EQ(d.Blocks().receiverUpTime, c.upTime);
        // After the status answer: the 2 s settle, the rest of the 20 s, then
        // the elevation mask's own second.
        if (c.waitMs) {
            EXPECT_EQ(d.pauses, (QList<int>{2000, c.waitMs, 1000}));
            EXPECT_EQ(b.waitTexts, (QStringList{G2Text(26439), G2Text(26438)}));
        } else {
            EXPECT_EQ(d.pauses, (QList<int>{2000, 1000}));
            EXPECT_TRUE(b.waitTexts.isEmpty());
        }
        // A lower bound, since the clock may advance for other reasons too. For an up time of 5 it
        // is 2000 + 15000 = 17000 ms; the mask's extra second is left out of the sum.
        EXPECT_GE(d.clock - start, std::uint32_t(2000 + c.waitMs));
    }
}

TEST(PirellaSession, SilentStatusFailsAfterTenTries)
{
    Bench b;
    b.receiver.refuse("exeQBFOnce, COM3, ReceiverStatus");
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.ConfigureReceiver(), 0);
    // Ten copies of the status request and nothing else: no later configuration command may go out
    // when the status never succeeds.
    EXPECT_EQ(b.receiver.sent(), Lines(10, "exeQBFOnce, COM3, ReceiverStatus"));
    // Parentheses matter here: they build ten entries of 1000, where braces would build a list of
    // the two numbers. A pause follows each try, the tenth included.
    EXPECT_EQ(d.pauses, QList<int>(10, 1000));
    // The watch is back on for a receiver that may still come.
    EXPECT_EQ(d.Port().InactivityCheck.load(), 1);
}

TEST(PirellaSession, OptionFlagsOfARover)
{
    struct Case
    {
        int instrument;
        std::uint32_t before, after;
    };
    // Bit 0x001 is cleared when two conditions meet: instrument 4 and flag 0x800. The second case
    // changes the instrument and the third swaps 0x800 for 0x400; in both the flags stay as they
    // were.
    for (const Case& c : {Case{4, 0x801, 0x800}, Case{16, 0x801, 0x801}, Case{4, 0x401, 0x401}}) {
        Bench b;
        b.instrument(c.instrument);
        b.config.OptionFlags = c.before;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        // The result is ignored because this test looks at the option flags alone.
        d.ConfigureReceiver();
        EXPECT_EQ(b.config.OptionFlags, c.after) << c.instrument << " " << std::hex << c.before;
    }
}

TEST(PirellaSession, OpenSessionReadsCapabilitiesAndRecoversAPassThrough)
{
    struct Case
    {
        bool stopRefused;
        Lines expected;
    };
    // When a stop line is refused the driver takes the port to be in a pass-through: it sends the
    // raw S run, sets COM3 back to commands, and goes on to the capabilities without repeating the
    // stop lines.
    const Case cases[] = {
        {false, kStop + Lines{"getReceiverCapabilities"}},
        {true, kStop + Lines{"SSSSSSSSSS", "setDataInOut, COM3, CMD, QBF+NMEA", "getReceiverCapabilities"}},
    };
    for (const Case& c : cases) {
        Bench b;
        if (c.stopRefused)
            b.receiver.refuse("setQBFOutput, Stream6, none, none, off");
        b.receiver.reply("getReceiverCapabilities", "ReceiverCapabilities, GPSL1+GLOL1+CMPL1, 2\r\n");
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.OpenSession(), 1);
        EXPECT_EQ(b.receiver.sent(), c.expected);
        // GPS gives 4, GLO gives 8 and CMP gives 32, so the scripted reply makes 44.
        EXPECT_EQ(d.m_ReceiverCapabilities, 4 | 8 | 32);
        // value(0) yields 0 for an empty list, so a missing pause fails the comparison instead of
        // reading out of range.
        EXPECT_EQ(d.pauses.value(0), 2000);
    }
}

TEST(PirellaSession, AntennaCodesByCatalogueId)
{
    // Several catalogue ids share one code, such as 185 and 229. Ids 196 and 100 have no firmware
    // name and get NULL padded with blanks to the same width.
    const struct
    {
        int id;
        const char* code;
    } rows[] = {
        {101, "DRXTN-17        NONE"}, {103, "DRXTN-17        NONE"}, {102, "ZEB_HORVID+_KK  NONE"},
        {104, "MUROLSK4200Q1   NONE"}, {185, "DRXTN-17L       NONE"}, {229, "DRXTN-17L       NONE"},
        {192, "MURDEV777-5HX5  NONE"}, {193, "MUROLSK4200Q2   NONE"}, {217, "MUROLSK4200Q2   NONE"},
        {196, "NULL                "}, {100, "NULL                "},
    };
    for (const auto& r : rows) {
        const QByteArray code = G2Pirella::AntennaCode(r.id);
        EXPECT_EQ(code, QByteArray(r.code)) << r.id;
        // Guards the table as well as the driver: a row typed with a blank too few would pass the
        // comparison above if the driver had the same slip, but not this one.
        EXPECT_EQ(code.size(), 20) << r.id;
    }
}

TEST(PirellaSession, FirmwareAntennaCheck)
{
    struct Case
    {
        const char* what;
        int antenna;
        QByteArray reportedName;
        int offsets;
        int result;
        int applied;
        bool warned;
        bool nullSent;
    };
    // Result and applied are separate. Under another name the offsets are still taken over, yet
    // the call returns 0 with a warning. With a single offset row nothing is applied and the NULL
    // line follows, without a warning. With no firmware model, sending NULL is the normal path and
    // counts as success.
    const Case cases[] = {
        {"known and reported alike", 185, "DRXTN-17L       NONE", 2, 1, 1, false, false},
        {"reported by another name", 185, "DRXTN-17", 2, 0, 1, true, false},
        {"no offsets reported", 185, "DRXTN-17L       NONE", 1, 0, 0, false, true},
        {"no firmware model", 194, "", 0, 1, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        structAntennaG2& a = b.config.WorkingProfile.Antenna;
        a.Model = c.antenna;
        a.Height = 1.5;
        a.ModelOffset = 0;
        // With 0 offsets no reply is scripted, because the driver is not expected to ask for the
        // antenna report in that case.
        if (c.offsets)
            b.receiver.reply("lstAntennaInfo, Main", antennaInfo(c.reportedName, c.offsets));
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        QString message;
        EXPECT_EQ(d.SetAntenna(&message), c.result);
        EXPECT_EQ(d.m_AntennaModelApplied, c.applied);
        EXPECT_EQ(message.isEmpty(), !c.warned) << message.toStdString();
        const Lines sent = b.receiver.sent();
        EXPECT_EQ(sent.mid(0, 2), kStop);
        EXPECT_EQ(sent.mid(sent.size() - 4), kStart);
        // Strips the two stop lines in front and the four start lines behind. For the missing
        // offsets case nine lines are sent, which leaves three: the named antenna, the query and
        // the NULL line.
        const Lines middle = sent.mid(2, sent.size() - 6);
        Lines expected;
        // The named line uses height 2 and the NULL line height 1, so the two heights must not be
        // exchanged when either command is changed.
        if (c.antenna != 194)
            expected += Lines{antennaLine(b.config.GetAntennaHeight(2), "DRXTN-17L       NONE"), "lstAntennaInfo, Main"};
        if (c.nullSent)
            expected.append(antennaLine(b.config.GetAntennaHeight(1), "NULL                "));
        EXPECT_EQ(middle, expected);
        // The row is looked up after SetAntenna has run, so it shows what the driver wrote into
        // the configuration's antenna list.
        if (c.applied) {
            // The receiver's phase centres replace the catalogue's, in millimetres.
            const std::optional<G2Antenna> row = b.config.GetAntennaList().FindAntenna(c.antenna);
            ASSERT_TRUE(row.has_value());
            EXPECT_NEAR(row->L1Offset, 85.0, 1e-9);
            EXPECT_NEAR(row->L2Offset, 82.0, 1e-9);
        }
    }
}

TEST(PirellaSession, AntennaWarningBecomesTheConfigurationNotice)
{
    Bench b;
    b.config.WorkingProfile.Antenna.Model = 101;
    // Two offset rows are present, so the name is the sole difference and the warning can come
    // from nothing else.
    b.receiver.reply("lstAntennaInfo, Main", antennaInfo("SOMETHING ELSE", 2));
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // The antenna is not part of the configuration's result.
    EXPECT_EQ(d.ConfigureReceiver(), 1);
    EXPECT_EQ(b.notices, QStringList{G2Text(92862)});
    // Inside the configuration the streams are left alone.
    const Lines sent = b.receiver.sent();
    EXPECT_FALSE(sent.contains(kStart[0]));
}

TEST(PirellaSession, MasksAndConstellations)
{
    struct Case
    {
        const char* what;
        std::function<int(Driver&)> run;
        Lines expected;
    };
    // The PVT mask takes the requested angle while the tracking mask is capped at 5: 10 gives 10
    // and 5, 3 gives 3 and 3. GPS is sent even when the system bits are 0.
    const Case cases[] = {
        {"mask 10", [](Driver& d) { return d.SendElevationMask(10); },
         {"setElevationMask, PVT,10", "setElevationMask, Tracking,5"}},
        {"mask 3", [](Driver& d) { return d.SendElevationMask(3); },
         {"setElevationMask, PVT,3", "setElevationMask, Tracking,3"}},
        {"GPS always", [](Driver& d) { return d.SetConstellations(0); }, {"setSatelliteTracking, GPS"}},
        {"every system", [](Driver& d) { return d.SetConstellations(4 | 8 | 16 | 32 | 64 | 256); },
         {"setSatelliteTracking, GPS+GLONASS+GALILEO+COMPASS+SBAS"}},
        {"clear mode", [](Driver& d) { return d.ClearReceiverMode(); }, kStop},
        {"start output", [](Driver& d) { return d.StartPositionOutput(); }, kStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(c.run(d), 1);
        EXPECT_EQ(b.receiver.sent(), c.expected);
    }
    Bench b;
    // An angle of 12 produces a tracking mask of 5, so this refuses the second of the two
    // commands. The stored mask must then stay at 7, although the first command was accepted.
    b.receiver.refuse("setElevationMask, Tracking,5");
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    d.m_ElevationMask = 7;
    EXPECT_EQ(d.SendElevationMask(12), 0);
    EXPECT_EQ(d.m_ElevationMask, 7);
    b.receiver.reply("getSatelliteTracking", "SatelliteTracking, G01+G02+R01+C05\r\n");
    // Starts at -1, a value no set of system bits gives here, so an output left unwritten is
    // noticed.
    int systems = -1;
    EXPECT_EQ(d.GetConstellations(&systems), 1);
    // G01 and G02 both stand for the GPS bit and count once; R01 adds 8 and C05 adds 32.
    EXPECT_EQ(systems, 4 | 8 | 32);
}

TEST(PirellaSession, PvtModeEdits)
{
    struct Case
    {
        const char* what;
        QByteArray receiverModes;
        const char* add;
        const char* remove;
        QByteArray set; // empty: no set command
    };
    // Modes are matched as whole items between plus signs, ignoring case, and an added mode goes
    // to the end in lower case. RTK is therefore added beside RTKFloat. When the edit changes
    // nothing no set command is sent, but the mode is still read a second time.
    const Case cases[] = {
        {"already there", "StandAlone+DGPS+RTKFloat+RTKFixed", "RTKFloat+RTKFixed", nullptr, {}},
        {"added", "StandAlone+DGPS", "RTKFloat+RTKFixed", nullptr, "standalone+dgps+rtkfloat+rtkfixed"},
        {"removed from the middle", "StandAlone+RTKFloat+DGPS", nullptr, "RTKFloat", "standalone+dgps"},
        {"removed where it stands first", "RTKFloat+StandAlone+DGPS", nullptr, "RTKFloat", "standalone+dgps"},
        {"a prefix is not the mode", "StandAlone+RTKFloat", "RTK", nullptr, "standalone+rtkfloat+rtk"},
        {"removing what is not there", "StandAlone", nullptr, "DGPS", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        b.receiver.reply("getPVTMode", "PVTMode, Rover, " + c.receiverModes + ", auto\r\n");
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.SetPvtMode(c.add, c.remove), 1);
        Lines expected = {"getPVTMode"};
        if (!c.set.isEmpty())
            expected.append("setPVTMode, Rover, " + c.set);
        expected.append("getPVTMode");
        EXPECT_EQ(b.receiver.sent(), expected);
    }
    // Without the current modes there is nothing to edit, so a refused first read ends the call
    // with 0, no set command and no second read.
    Bench b;
    b.receiver.refuse("getPVTMode");
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.SetPvtMode("DGPS", nullptr), 0);
    EXPECT_EQ(b.receiver.sent(), Lines{"getPVTMode"});
}

TEST(PirellaSession, RtkResetDropsAndTracksAgain)
{
    struct Case
    {
        std::uint32_t model;
        QByteArray tracking; // empty: no list reported
        Lines expected;
    };
    // Model 0x10001 also drops all satellites and then restores the list it has just read. If no
    // list was reported it must not send none, as there would be nothing to put back. The other
    // model resets the filter and stops there.
    const Case cases[] = {
        {0x10001, "GPS+GLONASS",
         {"exeResetNavFilter, all", "getSatelliteTracking", "setSatelliteTracking, none",
          "setSatelliteTracking, GPS+GLONASS"}},
        {0x10001, {}, {"exeResetNavFilter, all", "getSatelliteTracking"}},
        {0x10008, "GPS", {"exeResetNavFilter, all"}},
    };
    for (const Case& c : cases) {
        Bench b(c.model);
        if (!c.tracking.isEmpty())
            b.receiver.reply("getSatelliteTracking", "SatelliteTracking, " + c.tracking + "\r\n");
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.ResetRtk(), 1);
        EXPECT_EQ(b.receiver.sent(), c.expected) << std::hex << c.model;
    }
}

TEST(PirellaSession, ReceiverInformationWithBatteries)
{
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // With the watch on, the call restarts the streams at its end, which is why the expected list
    // closes with the start lines.
    d.Port().InactivityCheck = 1;
    EXPECT_EQ(d.RequestReceiverInfo(), 1);
    EXPECT_EQ(d.m_Hardware.m_Info[0], QLatin1String("PIRELLA-R1"));
    EXPECT_EQ(d.m_Hardware.m_Info[1], QLatin1String("4.12.1"));
    EXPECT_EQ(d.m_Hardware.m_Info[2], QLatin1String("3001234"));
    EXPECT_EQ(d.m_Hardware.m_Battery[0], QLatin1String("8.1 V (50%) In Use"));
    EXPECT_EQ(d.m_Hardware.m_Battery[1], QLatin1String("7.9 V (100%) Stand By"));
    // The third battery is reported without a charge percentage, and its text simply leaves that
    // part out.
    EXPECT_EQ(d.m_Hardware.m_Battery[2], QLatin1String("12.4 V In Use"));
    const Lines sent = b.receiver.sent();
    // COM1 and COM3 are joined crosswise, the input of one being the output of the other, so the #
    // queries sent on COM3 pass through to COM1. The raw S run must come before the last two
    // settings: it ends the pass-through, and until then they would not be taken as commands.
    const Lines expected = kStop +
                           Lines{"exeQBFOnce, COM3, ReceiverSetup", "getDataInOut, COM1", "getDataInOut, COM3",
                                 "setDataInOut, COM1, DC1, DC2", "setDataInOut, COM3, DC2, DC1", "#BAFG", "#BBFG",
                                 "#BEFG", "SSSSSSSSSS", "setDataInOut, COM3, CMD, QBF+NMEA",
                                 "setDataInOut, COM1, CMD, QBF+NMEA"} +
                           kStart;
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(d.Port().GetFrameMode(), Framing::DollarAt);
}

TEST(PirellaSession, ReceiverInformationFailuresEmptyIt)
{
    struct Case
    {
        const char* what;
        bool setupRefused, controllerSilent;
    };
    for (const Case& c : {Case{"setup refused", true, false}, Case{"controller silent", false, true}}) {
        SCOPED_TRACE(c.what);
        Bench b;
        if (c.setupRefused)
            b.receiver.refuse("exeQBFOnce, COM3, ReceiverSetup");
        b.receiver.controllerSilent(c.controllerSilent);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        // A leftover from an earlier request, which shows that a failure clears the old details
        // and does not leave them to be read as current.
        d.m_Hardware.m_Info[0] = QStringLiteral("stale");
        EXPECT_EQ(d.RequestReceiverInfo(), 0);
        EXPECT_TRUE(d.m_Hardware.m_Info[0].isEmpty());
        EXPECT_TRUE(d.m_Hardware.m_Battery[0].isEmpty());
        const Lines sent = b.receiver.sent();
        // A refused setup ends the request before the pass-through is opened. A silent controller
        // is noticed later, after the first # query has gone out.
        EXPECT_EQ(sent.contains("#BAFG"), !c.setupRefused);
        // The watch is off, as inside the configuration: the streams stay stopped.
        EXPECT_FALSE(sent.contains(kStart[0]));
    }
}

} // namespace
