// The correction link through the receiver's serial port, radio and modem,
// NTRIP through the receiver, the base output and the radio's settings,
// against the scripted SDK receiver.

#include <gtest/gtest.h>

#include <cstring>

#include "PorvikBench.h"
#include "gnss/core/G2Texts.h"
#include "support/TestSupport.h"

namespace {

using namespace porvikbench;
using Calls = std::vector<std::string>;

// Keeps the order of the parts and any repeated calls, since the tests compare whole sequences and
// a missing or extra call must show.
Calls concat(std::initializer_list<Calls> parts)
{
    Calls out;
    for (const Calls& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Expands a polling loop into the calls it leaves in the record: times(3, "RadioPowerGet()") is
// three equal entries. A negative n would turn into a huge size, so n must be zero or more.
Calls times(int n, const std::string& call)
{
    return Calls(std::size_t(n), call);
}

TEST(PorvikLink, CodesForTheReceiver)
{
    // Codes 4 and 8 share one text, and -1, which is no format of the table, gives AUTO just as 64
    // does.
    const std::pair<int, const char*> rover[] = {{1, "RTCM2.1819"}, {2, "RTCM3"},     {4, "CMR"},  {8, "CMR"},
                                                 {16, "TOLVANE"},   {512, "TOLVANE4G"}, {64, "AUTO"}, {-1, "AUTO"}};
    for (auto [format, text] : rover)
        EXPECT_EQ(G2Porvik::RoverReferenceFormat(format), text) << format;
    // The base's table is not the rover's: 1 gives RTCM2.1819 for a rover but CMR for a base, and
    // 512 also becomes CMR.
    for (auto [format, text] : {std::pair{2, "RTCM3"}, {1, "CMR"}, {4, "CMR"}, {512, "CMR"}})
        EXPECT_EQ(G2Porvik::BaseReferenceFormat(format), text) << format;
    // The result is the interface number that baseOutput() below takes: 10 for the serial
    // profile's mode 2, 4 for the radio profile's mode 4.
    for (auto [mode, i] : {std::pair{2, 10}, {1024, 10}, {8, 5}, {4, 4}, {1, 4}})
        EXPECT_EQ(G2Porvik::BaseOutputInterface(mode), i) << mode;
    // Networks 2 and 3 share service 3. Values outside 1 to 5, here 0 and 6, give 0. The modem
    // profile's network 2 is what leads to GNSSNetworkServiceSet(i:3) further down.
    for (auto [network, service] : {std::pair{1, 5}, {2, 3}, {3, 3}, {4, 1}, {5, 2}, {0, 0}, {6, 0}})
        EXPECT_EQ(G2Porvik::NetworkService(network), service) << network;
}

// A profile for corrections over the serial port. The port values come back in the
// PortConfigurationSet call that SerialRoverAndReference expects, so a change here needs one
// there.
void serialProfile(structProfileG2& p)
{
    p.Correction.Mode = 2;
    p.Correction.Message = 2;
    p.Correction.Port.Baud = 38400;
    p.Correction.Port.Parity = 0;
    p.Correction.Port.DataBits = 8;
    p.Correction.Port.StopBits = 1;
    // The flow setting is translated on its way: the profile's 2 does not occur in the expected
    // PortConfigurationSet(i:1,i:38400,i:0,i:8,i:1,i:1).
    p.Correction.Port.Flow = 2;
}

// The calls that set up a base on interface i. The number goes into the five calls for format,
// rates and time slice. Position and station are fixed, so callers must start the base with 45.0,
// -90.0, 210.5 and 17.
Calls baseOutput(int i)
{
    const std::string n = std::to_string(i);
    // The operation mode is set to 0 before the settings and to 1 after them, with the
    // re-initialisation last. The coordinates go out in radians and are compared as text, so the
    // conversion must use this same shortened pi and the same order of arithmetic as the driver;
    // another pi could change the last digits and break the match.
    return {"GNSSOperationModeSet(i:0)",
            "GNSSBaseCoordinateLLHSet(d:" + sdktest::Joined(45.0 * (3.1415926535898 / 180.0)) + ",d:" +
                sdktest::Joined(-90.0 * (3.1415926535898 / 180.0)) + ",d:210.5,s:17)",
            "BaseReferenceFormatSet(i:" + n + ",s:RTCM3)",
            "BaseObservationRateSet(i:" + n + ",i:1000)",
            "BaseInformationRateSet(i:" + n + ",i:15000)",
            "BaseStatusRateSet(i:" + n + ",i:30000)",
            "BaseTimeSliceSet(i:" + n + ",i:0,i:1,i:1)",
            "BaseStationIDSet(i:17)",
            "GPSExternalAntenna()",
            "AntennaTypeSet(s:PRV7)",
            "AntennaHeightSet(d:1.8,i:0)",
            "AntennaTypeGet()",
            "GNSSOperationModeSet(i:1)",
            "BaseGNSSReInit()"};
}

// What a rover sends for format code 2 once its interface is chosen. The serial and the radio link
// both end with these three calls.
const Calls kRoverInput = {"GNSSOperationModeSet(i:0)", "RoverBaseStationIDSet(i:0,i:0)",
                           "RoverReferenceFormatSet(s:RTCM3)"};

TEST(PorvikLink, SerialRoverAndReference)
{
    Bench b;
    serialProfile(b.config.WorkingProfile);
    Driver d(&b.config);
    ASSERT_TRUE(b.configured(d));
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
    // Both roles begin the same way: radio and modem are switched off, then the port is set up.
    const Calls head = {"RadioPowerSet(i:0)", "ModemPowerSet(i:0)", "PortConfigurationSet(i:1,i:38400,i:0,i:8,i:1,i:1)"};
    EXPECT_EQ(b.receiver.calls(), concat({head, {"InterfaceSet(i:6,i:1)"}, kRoverInput}));
    EXPECT_EQ(d.m_AlertFlag.load(), 1);

    EXPECT_EQ(d.StopDataLink(), 1);
    // The record was emptied by the calls() above, so this holds the stop's work alone: input 6 is
    // set back to 0.
    EXPECT_EQ(b.receiver.calls(), Calls{"InterfaceSet(i:6,i:0)"});
    EXPECT_EQ(d.m_AlertFlag.load(), 0);

    EXPECT_EQ(d.StartDataLink(2, 0, 45.0, -90.0, 210.5, 17), 1);
    // On the serial port a base is set up first and its output is joined to the port last. The
    // radio does it the other way round, as OnAtTheThirdPoll shows.
    EXPECT_EQ(b.receiver.calls(), concat({head, baseOutput(10), {"InterfaceSet(i:10,i:1)"}}));

    // Neither role: nothing runs.
    EXPECT_EQ(d.StartDataLink(3, 0, 0, 0, 0, 0), 0);
    // The reference link started just above no longer counts as running after the refused start.
    EXPECT_EQ(d.m_AlertFlag.load(), 0);
}

TEST(PorvikLink, TheBasePositionIsTheOneLastSent)
{
    Bench b;
    serialProfile(b.config.WorkingProfile);
    Driver d(&b.config);
    ASSERT_TRUE(b.configured(d));
    // The starting values of -1 prove that the driver writes zeros even when it returns 0 for "no
    // position yet".
    double lat = -1, lon = -1, h = -1;
    EXPECT_EQ(d.GetBasePosition(&lat, &lon, &h), 0);
    EXPECT_EQ(lat, 0.0);
    EXPECT_EQ(lon, 0.0);
    EXPECT_EQ(h, 0.0);
    ASSERT_EQ(d.StartBaseOutput(45.0, -90.0, 210.5, 17), 1);
    // Called directly, the base output sends no port or power calls and no InterfaceSet;
    // StartDataLink() adds those around it.
    EXPECT_EQ(b.receiver.calls(), baseOutput(10));
    EXPECT_EQ(d.GetBasePosition(&lat, &lon, &h), 1);
    // The position comes back exactly and in degrees, although the receiver was sent radians.
    EXPECT_EQ(lat, 45.0);
    EXPECT_EQ(lon, -90.0);
    EXPECT_EQ(h, 210.5);
    // Each of the three pointers may be null; the return value still tells whether a position is
    // held.
    EXPECT_EQ(d.GetBasePosition(nullptr, nullptr, nullptr), 1);
    // A refused set-up keeps the position that is really sent.
    b.receiver.on("BaseGNSSReInit", {3});
    // The refusal hits the last call of the set-up, when the new coordinates have already gone
    // out. Latitude 45.0 must still be reported, so the stored position may change only when the
    // whole sequence has succeeded.
    EXPECT_EQ(d.StartBaseOutput(10.0, 11.0, 12.0, 3), 0);
    EXPECT_EQ(d.GetBasePosition(&lat, &lon, &h), 1);
    EXPECT_EQ(lat, 45.0);
}

// A profile for corrections over the receiver's radio; message 2 makes the format RTCM3 for rover
// and base alike.
void radioProfile(structProfileG2& p)
{
    p.Correction.Mode = 4;
    p.Correction.Message = 2;
}

TEST(PorvikRadio, OnAtTheThirdPoll)
{
    Bench b;
    radioProfile(b.config.WorkingProfile);
    // The answers are used one per call. In each, the first value is the result code and the
    // second the power state: 0, 0 and then 1 gives three polls.
    b.receiver.onTurns("RadioPowerGet", {{{0, 0}}, {{0, 0}}, {{0, 1}}});
    b.receiver.on("RadioChannelGet", {0, 4});
    Driver d(&b.config);
    ASSERT_TRUE(b.configured(d));
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(b.receiver.calls(),
              concat({{"ModemPowerSet(i:0)", "RadioPowerSet(i:1)"}, times(3, "RadioPowerGet()"),
                      {"RadioChannelGet()", "InterfaceSet(i:6,i:3)"}, kRoverInput}));
    // One pause follows each poll that finds the radio off and none follows the poll that finds it
    // on, so three polls leave two pauses.
    EXPECT_EQ(d.pauses, (QList<int>{1000, 1000}));
    EXPECT_EQ(d.m_AlertFlag.load(), 1);
    const QStringList texts = b.texts(b.waitTexts);
    EXPECT_TRUE(texts.contains("Powering on radio"));
    EXPECT_TRUE(texts.contains(G2Text(15150)));

    // The reference's output goes out over the radio.
    b.receiver.calls();
    EXPECT_EQ(d.StartDataLink(2, 0, 45.0, -90.0, 210.5, 17), 1);
    const Calls calls = b.receiver.calls();
    // The calls that power the radio come first and are checked above, so only the end is cut out:
    // the 14 calls of baseOutput() and the InterfaceSet before them, 15 in all. The size is made
    // signed for the iterator arithmetic.
    const Calls tail(calls.end() - long(baseOutput(4).size()) - 1, calls.end());
    EXPECT_EQ(tail, concat({{"InterfaceSet(i:4,i:3)"}, baseOutput(4)}));
}

TEST(PorvikRadio, ARadioThatNeverComesOn)
{
    Bench b;
    radioProfile(b.config.WorkingProfile);
    // A single standing answer, unlike the turns above: each poll finds the radio off.
    b.receiver.on("RadioPowerGet", {0, 0});
    Driver d(&b.config);
    ASSERT_TRUE(b.configured(d));
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(b.receiver.calls(),
              concat({{"ModemPowerSet(i:0)", "RadioPowerSet(i:1)"}, times(30, "RadioPowerGet()")}));
    // The 30th poll is followed by a pause as well, as there is one for each failed poll.
    EXPECT_EQ(d.pauses.size(), 30);
    EXPECT_EQ(b.texts(b.errors), QStringList{"The radio failed to power on."});
    // A failed start is no running link.
    EXPECT_EQ(d.m_AlertFlag.load(), 0);

    // When the power command itself is refused there is nothing to wait for, so no RadioPowerGet
    // follows.
    b.receiver.on("RadioPowerSet", {3});
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(b.receiver.calls(), (Calls{"ModemPowerSet(i:0)", "RadioPowerSet(i:1)"}));
}

// A radio that is found on at the first poll, so that tests of its settings go through no pauses.
// Channel 7 is the one it reports.
void radioOn(SdkReceiver& r)
{
    r.on("RadioPowerGet", {0, 1});
    r.on("RadioChannelGet", {0, 7});
}

TEST(PorvikRadio, ReadingTheSettings)
{
    Bench b;
    radioProfile(b.config.WorkingProfile);
    radioOn(b.receiver);
    b.receiver.on("RadioFrequencyGet", {0, 438125000});
    b.receiver.on("RadioBandwidthGet", {0, 20000});
    b.receiver.on("RadioTxPowerGet", {0, 500});
    b.receiver.on("RadioCompatibilityGet", {0, 2});
    Driver d(&b.config);
    ASSERT_TRUE(b.configured(d));
    // Role 3 reads the settings over a radio profile. The same role is refused over the serial
    // profile in SerialRoverAndReference.
    ASSERT_EQ(d.StartDataLink(3, 0, 0, 0, 0, 0), 1);
    EXPECT_TRUE(b.texts(b.waitTexts).contains(G2Text(15143)));
    // A reference into the driver, not a copy, so it shows what the start has just filled in.
    const G2DataRadioConfig& r = d.m_RadioConfig;
    EXPECT_EQ(r.GetName(), "Satel");
    // The scripted answers carry only the current values. The lists of choices are the driver's
    // own, and the current value is marked as the selected one in them.
    EXPECT_EQ(r.GetBandwidthCount(), 3);
    EXPECT_EQ(r.GetPowerCount(), 4);
    EXPECT_EQ(r.GetProtocolCount(), 4);
    EXPECT_EQ(r.GetSelectedBandwidth(), 20000);
    EXPECT_EQ(r.GetSelectedPower(), 500);
    EXPECT_EQ(r.GetSelectedProtocol(), 2);
    EXPECT_EQ(r.GetSelectedProtocolName(), "Pacific Crest GMSK");
    EXPECT_EQ(r.GetBandwidth(0)->m_Name, "12.5 kHz");
    ASSERT_EQ(r.GetChannelCount(), 1);
    EXPECT_EQ(r.GetChannel(0)->m_Number, 7);
    EXPECT_EQ(r.GetChannel(0)->m_Frequency, 438125000.0);
    // Selections are given by value and not by position: the single channel sits at index 0, but
    // the selected channel is its number, 7.
    EXPECT_EQ(r.GetSelectedChannel(), 7);

    // The other radio: its channel alone.
    b.receiver.on("RadioType", {0, 2});
    // The radio's kind is asked for during configuration, so a new RadioType answer has no effect
    // until the receiver is configured again.
    ASSERT_EQ(d.ConfigureReceiver(), 1);
    b.receiver.calls();
    ASSERT_EQ(d.StartDataLink(3, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(d.m_RadioConfig.GetName(), "Intuicom");
    // The second reading must drop what the first left behind: the bandwidth count goes from 3 to
    // 0, and the channel list holds one entry, not two.
    EXPECT_EQ(d.m_RadioConfig.GetBandwidthCount(), 0);
    ASSERT_EQ(d.m_RadioConfig.GetChannelCount(), 1);
    // Without a frequency query the channel's frequency stays at 0.0; the count at the end proves
    // that the query was not sent.
    EXPECT_EQ(d.m_RadioConfig.GetChannel(0)->m_Frequency, 0.0);
    const Calls calls = b.receiver.calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "RadioFrequencyGet()"), 0);
}

// A radio set call answered with its operation id, then its completion.
Answer completing(int operation, int outcome)
{
    // The reply accepts the command under an id, and the notice brings the outcome later under the
    // same id. Outcome 1 is success; the cases below use 0 and 2 as failures.
    return Answer{{0, operation}, {{"obsRadioCommandcompletion", {operation, outcome}}}};
}

TEST(PorvikRadio, ApplyingTheSettings)
{
    // The four ids differ, so a completion taken for the wrong command cannot pass unnoticed.
    const Answer ok1 = completing(11, 1), ok2 = completing(12, 1), ok3 = completing(13, 1), ok4 = completing(14, 1);
    // Only the channel and protocol answers vary; bandwidth and power succeed if they are reached.
    // The expected sets show where the driver stopped, as it sends them in a fixed order and gives
    // up at the first failure.
    struct Case
    {
        const char* what;
        std::vector<Answer> channel, protocol;
        int result;
        Calls sets;
        QStringList errors;
    };
    // One text serves three ways to fail: a bad outcome, no matching completion, and a call that
    // was refused outright.
    const QString channelError = "Error setting radio channel. Please select a different channel number.";
    // In the third case the command has id 11 but the completion names 10. It must not count, so
    // the driver waits out its time and fails with the channel error, without going on to the
    // protocol.
    const Case cases[] = {
        {"every setting taken", {ok1}, {ok2}, 1,
         {"RadioChannelSet(i:9)", "RadioCompatibilitySet(i:1)", "RadioBandwidthSet(i:25000)",
          "RadioTxPowerSet(i:1000)"},
         {}},
        {"the channel refused on completion", {completing(11, 0)}, {ok2}, 0, {"RadioChannelSet(i:9)"},
         {channelError}},
        {"a completion for another command only", {Answer{{0, 11}, {{"obsRadioCommandcompletion", {10, 1}}}}}, {ok2},
         0, {"RadioChannelSet(i:9)"}, {channelError}},
        {"the call itself refused", {Answer{{4}}}, {ok2}, 0, {"RadioChannelSet(i:9)"}, {channelError}},
        {"the protocol refused", {ok1}, {completing(12, 2)}, 0, {"RadioChannelSet(i:9)", "RadioCompatibilitySet(i:1)"},
         {"Error setting radio protocol. Please select a different protocol."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        radioProfile(b.config.WorkingProfile);
        radioOn(b.receiver);
        b.receiver.onTurns("RadioChannelSet", c.channel);
        b.receiver.onTurns("RadioCompatibilitySet", c.protocol);
        b.receiver.onTurns("RadioBandwidthSet", {ok3});
        b.receiver.onTurns("RadioTxPowerSet", {ok4});
        Driver d(&b.config);
        ASSERT_TRUE(b.configured(d));
        // The case whose completion names another command runs into this limit, so a short one
        // keeps the test quick.
        d.m_RadioCommandWaitMs = 300;
        // These entries supply the numbers in the expected calls: channel 9, protocol 1, bandwidth
        // 25000 and power 1000. They must be in place before role 4 applies them.
        d.m_RadioConfig.AddChannel(9, QString(), 0.0, 1);
        d.m_RadioConfig.AddProtocol(1, "Pacific Crest 4FSK", 1);
        d.m_RadioConfig.AddBandwidth(25000, "25 kHz", 1);
        d.m_RadioConfig.AddPower(1000, "1000 mW", 1);
        EXPECT_EQ(d.StartDataLink(4, 0, 0, 0, 0, 0), c.result);
        Calls sets;
        // Keeps the commands that change a radio setting. Queries lack "Set(", and the power-on is
        // left out by name; RadioTxPowerSet stays, because it does not start with RadioPowerSet.
        for (const std::string& call : b.receiver.calls())
            if (call.find("Set(") != std::string::npos && call.rfind("Radio", 0) == 0 &&
                call.rfind("RadioPowerSet", 0) != 0)
                sets.push_back(call);
        EXPECT_EQ(sets, c.sets);
        EXPECT_EQ(b.texts(b.errors), c.errors);
        EXPECT_TRUE(b.texts(b.waitTexts).contains(G2Text(15144)));
    }
}

// A profile for NTRIP over the receiver's modem. The GSM and the caster have different names and
// passwords, so a mix-up between the two shows in the recorded calls.
void modemProfile(structProfileG2& p)
{
    p.Correction.Mode = 8;
    p.Correction.Message = 2;
    p.Correction.Network = 2;
    // Mode 8 is the one the modem link accepts; SetUpFailures puts 4 here and the start fails.
    p.Mobile.Mode = 8;
    std::strcpy(p.Mobile.GSM.PIN, "4321");
    std::strcpy(p.Mobile.GSM.PUK, "87654321");
    std::strcpy(p.Mobile.GSM.APN, "apn.example");
    std::strcpy(p.Mobile.GSM.Username, "gsmuser");
    std::strcpy(p.Mobile.GSM.Password, "Gp4ss");
    std::strcpy(p.NTRIP.IPAddress, "caster.example");
    p.NTRIP.Port = 2101;
    std::strcpy(p.NTRIP.Username, "ntripuser");
    std::strcpy(p.NTRIP.Password, "Np4ss");
}

// A modem that is on, holds a SIM and already has the profile's settings.
void modemReady(SdkReceiver& r)
{
    r.on("ModemPowerGet", {0, 1});
    r.on("ModemSimPresent", {0, 1});
    // This and the next two answers must repeat what modemProfile() writes. A difference in one of
    // them makes the driver set the modem up again.
    r.on("ModemAPNGet", {0, "apn.example"});
    r.on("ModemUsernamePasswordGet", {0, "gsmuser", "Gp4ss"});
    r.on("ModemConnectionTypeGet", {0, 0});
    // state, status valid, SIM, PIN accepted, connected
    r.on("ModemConnectionStatus", {0, 3, 1, 1, 1, 1, 0});
}

// The stored settings are read before the PIN and PUK are sent. A reconfiguration, when one is
// needed, falls between this list and kModemTail.
const Calls kModemHead = {"RadioPowerSet(i:0)",       "ModemPowerSet(i:1)",      "ModemPowerGet()",
                          "ModemSimPresent()",        "ModemAPNGet()",           "ModemUsernamePasswordGet()",
                          "ModemConnectionTypeGet()", "ModemPinSet(s:4321)",     "ModemPukSet(s:87654321)"};
// The input is switched to the modem after the status has reported a connection. The NTRIP client
// is left off here; ConnectNtripViaReceiver() turns it on later.
const Calls kModemTail = {"ModemConnectionStart()", "ModemConnectionStatus()", "GNSSNetworkServiceSet(i:3)",
                          "InterfaceSet(i:6,i:4)", "NTRIPActiveSet(i:0)"};

TEST(PorvikModem, AnUnchangedModemIsNotReconfigured)
{
    Bench b;
    modemProfile(b.config.WorkingProfile);
    modemReady(b.receiver);
    Driver d(&b.config);
    ASSERT_TRUE(b.configured(d));
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(b.receiver.calls(), concat({kModemHead, kModemTail}));
    // The modem is on and connected at the first query of each, yet one pause remains, unlike the
    // radio, which has none when it is on at once.
    EXPECT_EQ(d.pauses, QList<int>{1000});
    EXPECT_EQ(d.m_AlertFlag.load(), 1);
    for (const char* t : {"Powering on GSM", "Configuring GSM", "Connecting to the internet"})
        EXPECT_TRUE(b.texts(b.waitTexts).contains(t)) << t;
}

TEST(PorvikModem, AChangedModemIsSetAndRestarted)
{
    // Each case alters one answer of modemReady(), but all the settings are sent again, followed
    // by one restart.
    const struct
    {
        const char* what;
        const char* field;
        Values answer;
    } cases[] = {
        {"another APN", "ModemAPNGet", {0, "other.apn"}},
        {"another password", "ModemUsernamePasswordGet", {0, "gsmuser", "old"}},
        {"another connection type", "ModemConnectionTypeGet", {0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        modemProfile(b.config.WorkingProfile);
        modemReady(b.receiver);
        // Must come after modemReady(), whose matching answer it replaces.
        b.receiver.on(c.field, c.answer);
        Driver d(&b.config);
        ASSERT_TRUE(b.configured(d));
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
        EXPECT_EQ(b.receiver.calls(),
                  concat({kModemHead,
                          {"ModemAPNSet(s:apn.example)", "ModemUsernamePasswordSet(s:gsmuser,s:Gp4ss)",
                           "ModemConnectionTypeSet(i:0)", "ModemReInit()"},
                          kModemTail}));
    }
}

TEST(PorvikModem, ConnectionFailures)
{
    // The script overrides the answers of modemReady(). The poll count and the final power-off
    // tell a failure that ends the wait at once from one that uses up the polls.
    struct Case
    {
        const char* what;
        std::function<void(SdkReceiver&)> script;
        int statusPolls;
        QStringList errors;
        bool poweredOff;
    };
    // After the result code and the state come the valid, SIM, PIN and connected flags. The PIN
    // case reads valid 1, SIM 1, PIN 0 and stops at the first poll. The reply with valid 0 also
    // has its SIM and PIN flags at 0, yet neither error may be raised from it.
    const Case cases[] = {
        {"no SIM at the second poll",
         [](SdkReceiver& r) {
             // The first reply lacks a SIM too, but its valid flag is 0, so the driver polls
             // again. The second has valid 1 and SIM 0, which gives the error at poll two.
             r.onTurns("ModemConnectionStatus", {{{0, 1, 0, 0, 0, 0, 0}}, {{0, 1, 1, 0, 1, 0, 0}}});
         },
         2, {"The GSM is missing a SIM card."}, false},
        {"the PIN rejected", [](SdkReceiver& r) { r.on("ModemConnectionStatus", {0, 1, 1, 1, 0, 0, 0}); }, 1,
         {"The PIN number is either missing or incorrect."}, false},
        {"flags without the valid flag are not read",
         [](SdkReceiver& r) { r.on("ModemConnectionStatus", {0, 1, 0, 0, 0, 0, 0}); }, 45,
         {"Unable to connect to the internet."}, true},
        {"never connected", [](SdkReceiver& r) { r.on("ModemConnectionStatus", {0, 2, 1, 1, 1, 0, 0}); }, 45,
         {"Unable to connect to the internet."}, true},
        {"the status refused", [](SdkReceiver& r) { r.on("ModemConnectionStatus", {2}); }, 45,
         {"Unable to connect to the internet."}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        modemProfile(b.config.WorkingProfile);
        modemReady(b.receiver);
        c.script(b.receiver);
        Driver d(&b.config);
        ASSERT_TRUE(b.configured(d));
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
        const Calls calls = b.receiver.calls();
        // A refused status query counts as one more poll without a connection and does not end the
        // wait.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "ModemConnectionStatus()"), c.statusPolls);
        EXPECT_EQ(b.texts(b.errors), c.errors);
        // The modem is switched off only when the polls run out; after a missing SIM or a rejected
        // PIN it stays on.
        EXPECT_EQ(calls.back() == "ModemPowerSet(i:0)", c.poweredOff) << calls.back();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "InterfaceSet(i:6,i:4)"), 0);
        EXPECT_EQ(d.m_AlertFlag.load(), 0);
    }
}

TEST(PorvikModem, SetUpFailures)
{
    // The script takes the whole bench because one case changes the profile and not the receiver.
    struct Case
    {
        const char* what;
        std::function<void(Bench&)> script;
        int modemPolls;
        QStringList errors;
    };
    // The SIM query belongs to the power-on wait: when it is refused, the driver polls the power
    // again, 30 times in all, and reports a power failure. A refused PIN comes after that wait,
    // hence one poll. The wrong network mode fails without an error text.
    const Case cases[] = {
        {"the modem never on", [](Bench& b) { b.receiver.on("ModemPowerGet", {0, 0}); }, 30,
         {"The GSM failed to power on."}},
        {"the SIM query refused", [](Bench& b) { b.receiver.on("ModemSimPresent", {3}); }, 30,
         {"The GSM failed to power on."}},
        {"the PIN refused", [](Bench& b) { b.receiver.on("ModemPinSet", {1}); }, 1, {"GSM configuration error."}},
        {"a network mode other than NTRIP", [](Bench& b) { b.config.WorkingProfile.Mobile.Mode = 4; }, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        modemProfile(b.config.WorkingProfile);
        modemReady(b.receiver);
        c.script(b);
        Driver d(&b.config);
        ASSERT_TRUE(b.configured(d));
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
        const Calls calls = b.receiver.calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "ModemPowerGet()"), c.modemPolls);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "ModemConnectionStart()"), 0);
        EXPECT_EQ(b.texts(b.errors), c.errors);
    }
}

TEST(PorvikModem, AReferenceOverTheModemIsRefused)
{
    Bench b;
    modemProfile(b.config.WorkingProfile);
    modemReady(b.receiver);
    Driver d(&b.config);
    ASSERT_TRUE(b.configured(d));
    EXPECT_EQ(d.StartDataLink(2, 0, 45.0, -90.0, 210.5, 17), 0);
    // The refusal comes before the receiver is touched: not even the radio is switched off.
    EXPECT_TRUE(b.receiver.calls().empty());
    const QStringList errors = b.texts(b.errors);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("modem")) << errors[0].toStdString();
    EXPECT_EQ(d.m_AlertFlag.load(), 0);
}

TEST(PorvikNtrip, TheCasterThroughTheModem)
{
    Bench b;
    modemProfile(b.config.WorkingProfile);
    Driver d(&b.config);
    ASSERT_TRUE(b.configured(d));
    // The modem profile sends this through the receiver's own NTRIP client. The client is switched
    // off before its settings change and switched on as the last step. Format code 512 becomes
    // TOLVANE4G.
    EXPECT_EQ(d.ConnectNtripViaReceiver("MNT1", 512, 0), 1);
    EXPECT_EQ(b.receiver.calls(),
              (Calls{"GNSSOperationModeSet(i:0)", "RoverBaseStationIDSet(i:0,i:0)",
                     "RoverReferenceFormatSet(s:TOLVANE4G)", "NTRIPActiveSet(i:0)",
                     "NTRIPClientConfigurationSet(s:caster.example,i:2101,s:ntripuser,s:Np4ss,s:MNT1)",
                     "NTRIPNMEAPosEnableSet(i:0)", "NTRIPNMEAEnableSet(i:1)", "NTRIPActiveSet(i:1)"}));
    // The refusal also meets the call that switches the client off. The format has been sent by
    // then, so the last one recorded is AUTO, for code 64.
    b.receiver.on("NTRIPActiveSet", {5});
    EXPECT_EQ(d.ConnectNtripViaReceiver("MNT1", 64, 0), 0);
    EXPECT_EQ(b.receiver.argumentsOf("RoverReferenceFormatSet").back(), "s:AUTO");
}

TEST(PorvikNtrip, SourceTableThroughTheModem)
{
    struct Case
    {
        const char* what;
        std::vector<Answer> status;
        int result, polls;
        QStringList mountpoints;
    };
    // The third value of the status turns from 0 to 1 when the table is ready. Without that the
    // driver gives up after 20 polls, while a refused status ends the wait at the first.
    const Case cases[] = {
        {"never ready", {{{0, 1, 0, 0, 2, 0}}}, 0, 20, {}},
        {"ready at the second poll", {{{0, 1, 0, 0, 2, 0}}, {{0, 1, 1, 0, 3, 0}}}, 1, 2, {"MP1", "MP2"}},
        {"the status refused", {{{4}}}, 0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        modemProfile(b.config.WorkingProfile);
        // The last scripted answer repeats: the case that is never ready lists one answer and is
        // polled 20 times.
        b.receiver.onTurns("NTRIPStatus", c.status);
        b.receiver.on("NTRIPMountpointList", {0, "MP1", "MP2"});
        Driver d(&b.config);
        ASSERT_TRUE(b.configured(d));
        // A leftover entry. It must be gone whatever the result, so the failing cases expect an
        // empty table and the good one just MP1 and MP2.
        d.m_Sourcetable.AddMountpoint(G2DataNTRIPMountpoint());
        EXPECT_EQ(d.GetNtripSourcetableViaReceiver(0), c.result);
        const Calls calls = b.receiver.calls();
        // The mountpoint is left empty; an NTRIP caster answers a request without one with its
        // source table.
        EXPECT_EQ(Calls(calls.begin(), calls.begin() + 3),
                  (Calls{"NTRIPActiveSet(i:0)",
                         "NTRIPClientConfigurationSet(s:caster.example,i:2101,s:ntripuser,s:Np4ss,s:)",
                         "NTRIPActiveSet(i:1)"}));
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "NTRIPStatus()"), c.polls);
        QStringList names;
        for (int i = 0; i < d.m_Sourcetable.GetCount(); ++i) {
            names.append(d.m_Sourcetable.GetAt(i)->m_Mountpoint);
            // The receiver lists bare names, so the driver itself fills in this field for the new
            // entries.
            EXPECT_EQ(d.m_Sourcetable.GetAt(i)->m_Nmea, 1);
        }
        EXPECT_EQ(names, c.mountpoints);
    }
}

TEST(PorvikModem, SecretsAreStarredInTheTrace)
{
    Bench b;
    modemProfile(b.config.WorkingProfile);
    modemReady(b.receiver);
    // A differing APN forces the full reconfiguration, so the user name and password are sent as a
    // command and could reach the trace.
    b.receiver.on("ModemAPNGet", {0, "old.apn"});
    qvtest::TempFolder dir;
    // The setting is static and thus shared by other ports in the process, which is why it is put
    // back to 0 afterwards.
    CGPSSerial::SetTraceSetting(1);
    {
        // The driver lives in its own block and its port is closed before the trace is read, so
        // the file is complete by then.
        Driver d(&b.config);
        d.Port().SetTracePath(dir.file(QStringLiteral("TraceGNSS.txt")));
        ASSERT_TRUE(b.configured(d));
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
        EXPECT_EQ(d.ConnectNtripViaReceiver("MNT1", 2, 0), 1);
        d.Port().Close();
    }
    CGPSSerial::SetTraceSetting(0);
    const QByteArray trace = dir.read(QStringLiteral("TraceGNSS.txt"));
    // Without this check an empty or missing trace would pass, as it contains no secret either.
    EXPECT_TRUE(trace.contains("****"));
    for (const QByteArray& secret :
         {QByteArray("4321"), QByteArray("87654321"), QByteArray("Gp4ss"), QByteArray("Np4ss")})
        EXPECT_FALSE(trace.contains(secret)) << secret.constData();
    // The receiver still got them in clear.
    EXPECT_EQ(b.receiver.count("ModemPinSet(s:4321)"), 1);
    EXPECT_EQ(b.receiver.count("ModemUsernamePasswordSet(s:gsmuser,s:Gp4ss)"), 1);
}

} // namespace
