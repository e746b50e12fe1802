// The Porvik driver against the scripted SDK receiver: the session's first
// frame, the configuration's call sequence, the protocol check, the antenna
// paths, refusals, and the receiver, reference and satellite queries.

#include <gtest/gtest.h>

#include <cmath>

#include "PorvikBench.h"
#include "gnss/config/G2Antenna.h"
#include "gnss/core/G2DriverFactory.h"

namespace {

using namespace porvikbench;
using Calls = std::vector<std::string>;

// CRC-16/X-25 bit by bit, apart from the SDK's table.
std::uint16_t x25(const std::string& bytes)
{
    // The register starts at 0xFFFF, takes the low bit first with the reversed polynomial 0x8408,
    // and is inverted at the end. For the nine characters "123456789" the result is 0x906E. The
    // loop variable is unsigned so that bytes from 0x80 up do not carry sign bits into the
    // register.
    std::uint16_t crc = 0xFFFF;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0x8408) : std::uint16_t(crc >> 1);
    }
    // The inversion is done in int and sets the upper bits, so it is cut back to 16 bits.
    return std::uint16_t(~crc);
}

// Frames are compared as hex text, so a mismatch prints readable bytes.
std::string hex(const std::string& s)
{
    return sdktest::Hex(s);
}

TEST(PorvikSession, ThePingGoesInTheWorkedFrameForm)
{
    Bench b;
    Driver d(&b.config);
    // This opens the port alone. OpenSession() then sends the ping, which is the whole of what the
    // receiver sees.
    ASSERT_TRUE(b.open(d));
    ASSERT_EQ(d.OpenSession(), 1);
    EXPECT_EQ(d.Port().GetFrameMode(), Framing::Raw);
    EXPECT_EQ(d.Port().InactivityCheck.load(), 0);
    EXPECT_EQ(b.receiver.calls(), Calls{"Ping()"});

    // The worked request: procedure 234, sequence byte 0, a 76-byte payload.
    const std::string worked = sdktest::Bytes({0x09, 0x17, 0x02, 0, 0, 0, 0, 0, 0x4c, 0xfb, 0x75});
    // Checks the routine against the worked frame before relying on it. The sum covers the first
    // nine bytes and sits in the next two, high byte first: fb 75.
    ASSERT_EQ(x25(worked.substr(0, 9)), 0xfb75);
    const std::string frame = b.receiver.firstFrame("Ping");
    // 11 bytes of header, the 76 (0x4c) of the payload and 2 at the end make 89. The assertion
    // also guards the fixed positions used below.
    ASSERT_EQ(frame.size(), 89u);
    // The same frame under the sequence byte the counter gave.
    std::string expected = worked;
    // The sequence byte depends on the counter and is covered by the checksum, so it is taken from
    // the real frame and the two checksum bytes are worked out anew.
    expected[5] = frame[5];
    const std::uint16_t crc = x25(expected.substr(0, 9));
    expected[9] = char(crc >> 8);
    expected[10] = char(crc & 0xff);
    EXPECT_EQ(hex(frame.substr(0, 11)), hex(expected));
    // The payload starts at 11 and is 76 long, so the closing two bytes start at 87.
    EXPECT_EQ(hex(frame.substr(87)), "17 c2");
    EXPECT_EQ(hex(frame.substr(11, 24)), "e4 00 00 00 03 f3 00 00 00 09 61 72 67 75 6d 65 6e 74 73 ec 00 00 00 00");
}

TEST(PorvikSession, ASilentReceiverFailsTheSession)
{
    Bench b;
    b.receiver.mute("Ping");
    Driver d(&b.config);
    // The receiver's 10 s, shortened.
    ASSERT_TRUE(b.open(d, 300));
    EXPECT_EQ(d.OpenSession(), 0);
    // A single ping is recorded: the driver does not repeat it after the silence.
    EXPECT_EQ(b.receiver.calls(), Calls{"Ping()"});
}

// In the record a leading '+' marks a notice being subscribed and a '-' one being removed. The
// order counts, since the list is compared as part of a sequence.
Calls subscriptions()
{
    return {"+obsPowerbutton",   "+obsCorrectionReceived",     "+obsDop",
            "+obsSatellitesUsed", "+obsVelocity", "+obsRadioCommandcompletion", "+obsExtendedPosition"};
}

Calls concat(std::initializer_list<Calls> parts)
{
    Calls out;
    for (const Calls& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(PorvikSession, ConfigurationCallsInOrder)
{
    Bench b;
    Ready(b.receiver);
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    // Drops the calls made while the session opened, so that what follows is the configuration
    // alone.
    b.receiver.calls();
    ASSERT_EQ(d.ConfigureReceiver(), 1);
    const Calls all = b.receiver.calls();
    // Every notice off first, one request each.
    int removals = 0;
    Calls rest;
    for (const std::string& c : all) {
        if (c[0] == '-')
            ++removals;
        else
            rest.push_back(c);
    }
    EXPECT_EQ(removals, 48);
    // Entries 0 and 1 are the NotifyEnable and the version check. The removals therefore begin
    // right after the version is accepted and before the first subscription.
    EXPECT_EQ(all[2][0], '-');
    // The order shows the dependencies: notices are stopped and the version is agreed before
    // anything is subscribed, and the antenna comes last. The mask of 10 degrees goes out in
    // radians.
    EXPECT_EQ(rest, concat({{"NotifyEnable(i:0)", "ProtocolVersionCheck(s:1.0.29)"},
                            subscriptions(),
                            {"PositionRateSet(i:1000)", "GNSSDOP()", "SatellitesUsedCount()", "RadioType()",
                             "ElevationMaskSet(d:" + sdktest::Joined(10 * (3.1415926535898 / 180.0)) + ")",
                             "GlonassEnabledSet(i:1)", "GPSExternalAntenna()", "AntennaTypeSet(s:PRV7)",
                             "AntennaHeightSet(d:1.8,i:0)", "AntennaTypeGet()"}}));
    ASSERT_NE(d.Callbacks(), nullptr);
    EXPECT_EQ(d.m_ElevationMask, 10);
    // Constellations 8 is the value that goes with GlonassEnabledSet(i:1) in the list above.
    EXPECT_EQ(d.m_Constellations, 8);
    EXPECT_EQ(d.RadioKind(), 1);
    EXPECT_EQ(b.config.CurrentModel.RadioModels, 8u);
    EXPECT_EQ(d.Port().InactivitySeconds.load(), 5);
    // The check was off after OpenSession(), as the first test shows; a successful configuration
    // turns it on.
    EXPECT_EQ(d.Port().InactivityCheck.load(), 1);
    G2Data data;
    ASSERT_EQ(d.GetData(data), 1);
    // These figures come from the GNSSDOP and SatellitesUsedCount queries of the configuration, so
    // GetData() has them at once.
    EXPECT_DOUBLE_EQ(data.m_Satellites.m_Hdop, 0.9);
    EXPECT_DOUBLE_EQ(data.m_Satellites.m_Vdop, 1.2);
    EXPECT_DOUBLE_EQ(data.m_Satellites.m_Pdop, 1.5);
    EXPECT_EQ(data.m_Satellites.m_SatsUsed, 14);
    // The receiver's phase centre, metres to millimetres.
    const std::optional<G2Antenna> a = b.config.GetAntennaList().GetCurrentAntenna(b.config.GetWorkingAntenna());
    ASSERT_TRUE(a.has_value());
    // 0.0625 m becomes 62.5 mm, and the one value serves both frequencies.
    EXPECT_DOUBLE_EQ(a->L1Offset, 62.5);
    EXPECT_DOUBLE_EQ(a->L2Offset, 62.5);
    EXPECT_TRUE(b.texts(b.errors).isEmpty());
}

TEST(PorvikSession, TheRadioKindNamesTheModelsRadio)
{
    const struct
    {
        int kind;
        std::uint32_t models;
    } cases[] = {{1, 8}, {2, 128}, {0, 1}, {7, 1}};
    // A kind without an entry of its own, here 0 and 7, gives 1 and does not fail the
    // configuration.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Bench b;
        Ready(b.receiver);
        b.receiver.on("RadioType", {0, c.kind});
        // The instrument is set before the configuration, which works out the link types from it.
        // The 6 expected below is 2 + 4, the correction modes of the serial and the radio
        // profiles.
        b.instrument = 16;
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        EXPECT_EQ(d.ConfigureReceiver(), 1);
        EXPECT_EQ(b.config.CurrentModel.RadioModels, c.models);
        // A reference station: serial and radio only.
        EXPECT_EQ(b.config.CurrentModel.LinkTypes, 6u);
    }
}

TEST(PorvikSession, AnOlderProtocolLeavesTheDriverWithoutCallbacks)
{
    Bench b;
    Ready(b.receiver);
    // The call succeeds with code 0; the mismatch lies in the values behind it.
    b.receiver.on("ProtocolVersionCheck", {0, "1.0.28", 0});
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d));
    b.receiver.calls();
    EXPECT_EQ(d.ConfigureReceiver(), 0);
    // The configuration stops at the version check: no notice is removed or subscribed.
    EXPECT_EQ(b.receiver.calls(), (Calls{"NotifyEnable(i:0)", "ProtocolVersionCheck(s:1.0.29)"}));
    EXPECT_EQ(d.Callbacks(), nullptr);
    EXPECT_EQ(b.texts(b.errors), QStringList{"Protocol versions do not match (Client=1.0.29, Server=1.0.28)."});
}

TEST(PorvikSession, NoVersionAnswerFailsQuietly)
{
    Bench b;
    Ready(b.receiver);
    // With no answer there is no server version to name, so the driver fails without the message
    // of the test above.
    b.receiver.mute("ProtocolVersionCheck");
    Driver d(&b.config);
    ASSERT_TRUE(b.session(d, 300));
    EXPECT_EQ(d.ConfigureReceiver(), 0);
    EXPECT_EQ(d.Callbacks(), nullptr);
    EXPECT_TRUE(b.texts(b.errors).isEmpty());
}

// The calls after the constellations: the antenna's paths.
TEST(PorvikSession, AntennaPaths)
{
    const QString error = QStringLiteral(
        "The antenna is not correctly configured, please confirm antenna settings prior to connecting instrument.");
    // The external answers are used in turn and the last one repeats. The expected calls begin
    // after GlonassEnabledSet(i:1), where the antenna work starts, and finalModel is what the
    // profile holds afterwards.
    struct Case
    {
        const char* what;
        int model, mark;
        std::vector<Answer> external;
        int result;
        Calls calls;
        int finalModel;
        bool notice;
        QStringList errors;
    };
    // The first value is the result code. The second says whether an external antenna is plugged
    // in; a refusal carries none.
    const Answer on{{0, 1}}, off{{0, 0}}, refused{{3}};
    // One query decides whether the model fits. A mismatch raises the notice, and two more queries
    // follow in the switch, which makes three. In the last case the second is refused: the notice
    // has been shown, but the profile keeps model 101. After the switch to the external antenna no
    // AntennaTypeGet follows, while the built-in one is read back.
    const Case cases[] = {
        // The catalogue's built-in antenna has its mount mark only: the
        // height of a mark it lacks is 0.
        {"built-in antenna, mark 1 measures to method 2", 119, 1, {off}, 1,
         {"GPSExternalAntenna()", "AntennaTypeSet(s:PRV7)", "AntennaHeightSet(d:0,i:2)", "AntennaTypeGet()"}, 119,
         false, {}},
        {"built-in antenna with an external one plugged in", 119, 0, {on}, 1,
         {"GPSExternalAntenna()", "GPSExternalAntenna()", "GPSExternalAntenna()",
          "AntennaTypeSet(s:ADVNULLANTENNA)", "AntennaHeightSet(d:1.8,i:0)"},
         100, true, {}},
        {"another antenna and no external one: back to the built-in", 101, 0, {off}, 1,
         {"GPSExternalAntenna()", "GPSExternalAntenna()", "GPSExternalAntenna()", "AntennaTypeSet(s:PRV7)",
          "AntennaHeightSet(d:1.8,i:0)", "AntennaTypeGet()"},
         119, true, {}},
        {"the antenna query refused at the switch", 101, 0, {off, refused}, 0,
         {"GPSExternalAntenna()", "GPSExternalAntenna()"}, 101, true, {error}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        Ready(b.receiver);
        b.receiver.onTurns("GPSExternalAntenna", c.external);
        b.config.WorkingProfile.Antenna.Model = c.model;
        b.config.WorkingProfile.Antenna.ModelOffset = c.mark;
        Driver d(&b.config);
        ASSERT_TRUE(b.session(d));
        b.receiver.calls();
        EXPECT_EQ(d.ConfigureReceiver(), c.result);
        Calls calls = b.receiver.callsWithoutRemovals();
        // The constellation call is the fixed point before the antenna work. It must be found
        // before the slice below may start one past it.
        const auto from = std::find(calls.begin(), calls.end(), "GlonassEnabledSet(i:1)");
        ASSERT_NE(from, calls.end());
        EXPECT_EQ(Calls(from + 1, calls.end()), c.calls);
        EXPECT_EQ(b.config.WorkingProfile.Antenna.Model, c.finalModel);
        const QStringList notices = b.texts(b.notices);
        EXPECT_EQ(notices.size(), c.notice ? 1 : 0);
        if (c.notice) {
            EXPECT_TRUE(notices[0].contains("PRV7")) << notices[0].toStdString();
            EXPECT_TRUE(notices[0].contains("Measured Height")) << notices[0].toStdString();
            EXPECT_TRUE(b.texts(b.waitTexts).contains("Switching antenna models"));
        }
        EXPECT_EQ(b.texts(b.errors), c.errors);
    }
}

// Every refusal the receiver or the transport can give fails the call it
// answers, and leaves what the call would have changed.
TEST(PorvikSession, EveryResultCodeButSuccessFails)
{
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.configured(d));
    // Success comes last, so the standing answers are good ones when the loop ends. With a refusal
    // left in place, the configuration below would fail before it reached the mask.
    for (int code : {1, 2, 3, 4, 5, 6, 7, -1, -2, -3, -4, -5, -6, 0}) {
        SCOPED_TRACE(code);
        const int expected = code == 0 ? 1 : 0;
        b.receiver.on("NotifyEnable", {code});
        EXPECT_EQ(d.StartPositionOutput(), expected);
        // Set back in every round, so a refused call must leave 4 and a good one must store 8. The
        // mask does the same with 3 and 10.
        d.m_Constellations = 4;
        b.receiver.on("GlonassEnabledSet", {code});
        EXPECT_EQ(d.SetConstellations(8), expected);
        EXPECT_EQ(d.m_Constellations, code == 0 ? 8 : 4);
        b.receiver.on("ElevationMaskSet", {code});
        d.m_ElevationMask = 3;
        EXPECT_EQ(d.SetElevationMask(), expected);
        EXPECT_EQ(d.m_ElevationMask, code == 0 ? 10 : 3);
    }
    // A refused mask fails the whole configuration and tries no antenna.
    b.receiver.on("ElevationMaskSet", {2});
    b.receiver.calls();
    EXPECT_EQ(d.ConfigureReceiver(), 0);
    const Calls calls = b.receiver.callsWithoutRemovals();
    // The mask is sent before the antenna work, so its refusal leaves the antenna and its notices
    // untouched.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "GPSExternalAntenna()"), 0);
    EXPECT_TRUE(b.texts(b.notices).isEmpty());
}

TEST(PorvikSession, PowerOffOnlyStopsTheOutput)
{
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.configured(d));
    EXPECT_EQ(d.PowerOff(1, 1), 1);
    EXPECT_EQ(d.PowerOff(0, 1), 1);
    b.receiver.on("NotifyEnable", {4});
    EXPECT_EQ(d.PowerOff(1, 0), 0);
    // Three calls made two requests. The last returned the receiver's refusal and so is one of
    // them; one of the first two succeeded without sending anything.
    EXPECT_EQ(b.receiver.calls(), (Calls{"NotifyEnable(i:0)", "NotifyEnable(i:0)"}));
}

// A battery-details reply: the first three flags (validity), the
// voltage, the remaining and the full capacity.
Values battery(bool valid, int millivolts, int remaining, int full)
{
    // The position in the list is what gives a value its meaning. The result code, the first field
    // and the type take 0 to 2 and the seven flags 3 to 9, so the voltage lands at 10, as the
    // e-numbers say. Adding or dropping an entry shifts those behind it.
    Values v = {0, 1, "LiIon"};
    for (int i = 0; i < 7; ++i)
        v.push_back(i < 3 ? (valid ? 1 : 0) : 0);
    v.push_back(millivolts);  // e10
    v.push_back(remaining);   // e11
    v.push_back(0);           // e12
    v.push_back(0);           // e13
    v.push_back(full);        // e14
    for (int i = 0; i < 5; ++i)
        v.push_back(0);       // e15..e19
    v.push_back(3.5f);        // e20
    for (int i = 0; i < 10; ++i)
        v.push_back(0);
    return v;
}

TEST(PorvikInfo, BatteryTexts)
{
    // The share is remaining * 100 / full: 1 of 3 gives 33%, and 130 of 100 is held at 100%. A
    // full capacity of 0 is never divided by; the voltage is shown with one decimal, 7400 mV as
    // 7.4V.
    const struct
    {
        bool valid;
        int mv, remaining, full;
        const char* text;
    } cases[] = {
        {true, 7400, 50, 100, "50%"},   // not one below
        {true, 7400, 100, 100, "100%"},
        {true, 7400, 130, 100, "100%"}, // never above full
        {true, 7400, 1, 3, "33%"},
        {true, 7400, 0, 100, "0%"},
        {true, 7400, 50, 0, "7.4V"},   // no capacity: the voltage
        {false, 8120, 50, 100, "8.1V"}, // values not valid
    };
    for (const auto& c : cases)
        EXPECT_EQ(G2Porvik::BatteryText(c.valid, c.mv, c.remaining, c.full), QString::fromLatin1(c.text))
            << c.remaining << "/" << c.full;
}

TEST(PorvikInfo, ReceiverInformationAndBatteries)
{
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.configured(d));
    // The answers go by the order of the calls and not by the number asked for. The driver asks
    // for 0, 1, 4 and 3, so "ME-2" answers number 4 and "R3" number 3.
    b.receiver.onTurns("HardwareVersion", std::vector<Answer>{{{0, "PRV7"}}, {{0, "5512345"}}, {{0, "ME-2"}},
                                                         {{0, "R3"}}});
    b.receiver.on("SoftwareVersion", {0, "2.14"});
    b.receiver.on("BatteryPresence", {0, 1, 1});
    // The second battery has a full capacity of 0 and so appears as 7.4V, not as a percentage.
    b.receiver.onTurns("BatteryDetails", std::vector<Answer>{{battery(true, 7400, 50, 100)}, {battery(true, 7400, 9, 0)}});
    ASSERT_EQ(d.RequestReceiverInfo(), 1);
    EXPECT_EQ(b.receiver.calls(),
              (Calls{"HardwareVersion(i:0)", "HardwareVersion(i:1)", "SoftwareVersion(i:0)", "HardwareVersion(i:4)",
                     "HardwareVersion(i:3)", "BatteryPresence()", "BatteryDetails(i:1)", "BatteryDetails(i:2)"}));
    const QStringList info = {d.m_Hardware.m_Info[0], d.m_Hardware.m_Info[1], d.m_Hardware.m_Info[2],
                              d.m_Hardware.m_Info[3], d.m_Hardware.m_Info[4]};
    EXPECT_EQ(info, (QStringList{"PRV7", "5512345", "2.14", "ME-2", "R3"}));
    EXPECT_EQ(d.m_Hardware.m_Battery[0], "50%");
    EXPECT_EQ(d.m_Hardware.m_Battery[1], "7.4V");

    // No external battery; then a refused version clears everything.
    b.receiver.on("HardwareVersion", {0, "X"});
    // The last value now says that there is no external battery. Its text must come from this
    // flag, because the details below would give 25% for either battery.
    b.receiver.on("BatteryPresence", {0, 1, 0});
    b.receiver.on("BatteryDetails", battery(true, 7400, 20, 80));
    ASSERT_EQ(d.RequestReceiverInfo(), 1);
    EXPECT_EQ(d.m_Hardware.m_Battery[0], "25%");
    EXPECT_EQ(d.m_Hardware.m_Battery[1], "Not available");
    // The fourth query fails after three good ones. Nothing of the half-read record may stay, and
    // the battery text of the earlier request goes too.
    b.receiver.onTurns("HardwareVersion", std::vector<Answer>{{{0, "X"}}, {{0, "Y"}}, {{0, "Z"}}, {{4}}});
    EXPECT_EQ(d.RequestReceiverInfo(), 0);
    EXPECT_TRUE(d.m_Hardware.m_Info[0].isEmpty());
    EXPECT_TRUE(d.m_Hardware.m_Battery[0].isEmpty());
}

TEST(PorvikInfo, ReferenceInformation)
{
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.configured(d));
    const double rad = 3.1415926535898 / 180.0;
    // Latitude and longitude arrive in radians and are stored in degrees, hence the small
    // tolerance below; the height passes unchanged.
    b.receiver.on("GNSSReferenceCoordinateLLH", {0, 47.5 * rad, 8.25 * rad, 512.5});
    b.receiver.on("GNSSReferenceID", {0, 27});
    // AUTO names no real format, so the driver goes on to ask for the detected one and reports its
    // RTCM3. With CMR set, as further down, that fourth query is not sent.
    b.receiver.on("RoverReferenceFormatGet", {0, "AUTO"});
    b.receiver.on("DetectedReferenceFormat", {0, "RTCM3"});
    ASSERT_EQ(d.RequestReferenceInfo(), 1);
    EXPECT_EQ(b.receiver.calls(), (Calls{"GNSSReferenceCoordinateLLH()", "GNSSReferenceID()",
                                         "RoverReferenceFormatGet()", "DetectedReferenceFormat()"}));
    G2Data data;
    ASSERT_EQ(d.GetData(data), 1);
    EXPECT_EQ(data.m_Correction.m_Format, "RTCM3");
    EXPECT_EQ(data.m_Correction.m_StationId, "27");
    EXPECT_NEAR(data.m_Correction.m_RefPos.m_Lat, 47.5, 1e-12);
    EXPECT_NEAR(data.m_Correction.m_RefPos.m_Lon, 8.25, 1e-12);
    EXPECT_DOUBLE_EQ(data.m_Correction.m_RefPos.m_Height, 512.5);

    // A named format is kept; a refused id clears the record, all three asked.
    b.receiver.on("RoverReferenceFormatGet", {0, "CMR"});
    ASSERT_EQ(d.RequestReferenceInfo(), 1);
    ASSERT_EQ(d.GetData(data), 1);
    EXPECT_EQ(data.m_Correction.m_Format, "CMR");
    b.receiver.on("GNSSReferenceID", {2});
    // Empties the record, so the list below shows the refused request alone.
    b.receiver.calls();
    EXPECT_EQ(d.RequestReferenceInfo(), 0);
    EXPECT_EQ(b.receiver.calls(),
              (Calls{"GNSSReferenceCoordinateLLH()", "GNSSReferenceID()", "RoverReferenceFormatGet()"}));
    ASSERT_EQ(d.GetData(data), 1);
    EXPECT_TRUE(data.m_Correction.m_Format.isEmpty());
    EXPECT_EQ(data.m_Correction.m_RefPos.m_Lat, 0.0);
}

TEST(PorvikInfo, SatelliteView)
{
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.configured(d));
    // The reply is handed over as a ready payload. Compared with the rows below, an entry reads
    // number, system, signal, used flag, elevation, azimuth.
    Answer view;
    view.payload = [] {
        return SatelliteViewPayload({{5, 0, 44, 1, 40, 120},
                                     {5, 0, 30, 0, 41, 121},   // the same satellite again: kept once
                                     {5, 1, 38, 1, 20, 200},   // the same number in GLONASS
                                     {12, 2, 41, 0, 65, 10},
                                     {3, 7, 20, 1, 5, 300}});  // a system the controller does not know
    };
    b.receiver.onTurns("SatelliteView", std::vector<Answer>{view});
    EXPECT_EQ(d.RequestSatelliteInfo(), 1);
    G2Data data;
    ASSERT_EQ(d.GetData(data), 1);
    const G2DataSatelliteList& list = data.m_Satellites;
    // Five entries give four, as number and system together identify a satellite. For GPS 5 the
    // first entry wins: signal 44 and used, not 30 and unused.
    ASSERT_EQ(list.GetCount(G2SysAll), 4);
    struct Row
    {
        int prn, system, used, elevation, azimuth;
        double signal;
    };
    const Row rows[] = {{5, G2SysGps, 1, 40, 120, 44}, {5, G2SysGlonass, 1, 20, 200, 38},
                        {12, G2SysGalileo, 0, 65, 10, 41}, {3, G2SysNone, 1, 5, 300, 20}};
    // Rows are looked up by number and system, so the order of the list does not matter. The found
    // flag is needed because a missing satellite would otherwise skip its checks and pass.
    for (const Row& r : rows) {
        bool found = false;
        for (int i = 0; i < list.GetCount(G2SysAll); ++i) {
            const G2DataSatellite* s = list.GetAt(i);
            if (s->m_Prn != r.prn || s->m_System != r.system)
                continue;
            found = true;
            EXPECT_EQ(s->m_Used, r.used) << r.prn;
            EXPECT_EQ(s->m_Elevation, r.elevation) << r.prn;
            EXPECT_EQ(s->m_Azimuth, r.azimuth) << r.prn;
            EXPECT_EQ(s->m_Signal[0], r.signal) << r.prn;
        }
        EXPECT_TRUE(found) << r.prn << " " << r.system;
    }
    // A refused view empties the list and says so.
    b.receiver.on("SatelliteView", {3});
    EXPECT_EQ(d.RequestSatelliteInfo(), 0);
    ASSERT_EQ(d.GetData(data), 1);
    EXPECT_EQ(data.m_Satellites.GetCount(G2SysAll), 0);
}

TEST(PorvikFactory, TheHandHeldProfileRegistersTheDriver)
{
    // Choosing works with the class name alone; making the object comes after the class has been
    // registered.
    EXPECT_EQ(G2ChooseDriverClass(0x100200).className, "G2Porvik");
    G2RegisterPorvikDriver();
    std::unique_ptr<G2Base> d(G2MakeDriver("G2Porvik"));
    EXPECT_NE(dynamic_cast<G2Porvik*>(d.get()), nullptr);
    // The registry outlives the test, so the entry is taken out again.
    G2UnregisterDriverClass("G2Porvik");
}

} // namespace
