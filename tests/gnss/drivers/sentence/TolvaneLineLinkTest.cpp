// The older Tolvane driver's correction link against a scripted receiver:
// the sentences of the radio and modem set-ups for a profile, which
// refusals fail the link, texts that cannot go into a sentence, NTRIP
// through the receiver, and a source table read through its modem from a
// str2str caster's table.

#include <gtest/gtest.h>

#include <QStandardPaths>

#include <cstring>

#include "gnss/config/CGPSConfig.h"
#include "gnss/core/G2Texts.h"
#include "gnss/drivers/sentence/G2Tolvane.h"
#include "support/FakeCaster.h"
#include "support/Str2StrPeer.h"
#include "support/TestSupport.h"
#include "TolvaneLineBench.h"

namespace {

using namespace tolvaneline;

// Correction mode 4 is the radio link. The port is the profile's number, not the receiver's: 2
// appears in the sentences as 3, 1 as 2 and 6 as 10. The channel ends the DCT sentence.
void radioProfile(structProfileG2& p, int port, int radio)
{
    p.Correction.Mode = 4;
    p.Correction.Port.Port = port;
    p.Radio.Model = radio;
    p.Radio.Channel = 5;
}

// Correction mode 8 is the modem link, and mobileMode picks its kind: 2 dials, 4 opens a TCP link,
// 8 goes through NTRIP. The network and NTRIP blocks hold different addresses, ports and logins,
// so a sentence shows which block it was filled from. No dial number is set here.
void modemProfile(structProfileG2& p, int mobileMode)
{
    p.Correction.Mode = 8;
    p.Correction.Port.Port = 5;
    p.Correction.Message = 2;
    p.Correction.Network = 1;
    p.Mobile.Mode = mobileMode;
    p.Mobile.ModelSubType = 14;
    std::strcpy(p.Mobile.GSM.Username, "guser");
    std::strcpy(p.Mobile.GSM.Password, "gpass");
    std::strcpy(p.Mobile.GSM.APN, "apn.example");
    std::strcpy(p.Network.IPAddress, "10.0.0.5");
    p.Network.Port = 2101;
    std::strcpy(p.Network.Username, "nuser");
    std::strcpy(p.Network.Password, "npass");
    std::strcpy(p.NTRIP.IPAddress, "10.0.0.6");
    p.NTRIP.Port = 2102;
    std::strcpy(p.NTRIP.Username, "user");
    std::strcpy(p.NTRIP.Password, "pass");
}

// The sentences up to the restart of the polls.
Lines setUp(Bench& b)
{
    Lines out;
    // sent() empties the record, so the polls after the break are dropped as well. How many polls
    // have gone out by now depends on timing, which is why they are kept out of the comparison.
    for (const QByteArray& s : b.rx.sent()) {
        if (s.startsWith("$PTVQQ,RTD") || s.startsWith("$PTVQQ,TPV"))
            break;
        out.append(s);
    }
    return out;
}

TEST(TolvaneLineLink, RadioReferenceSendsTheWorkedPosition)
{
    Bench b;
    structProfileG2& p = b.config.WorkingProfile;
    radioProfile(p, 2, 64);
    p.Correction.Message = 1;
    p.Correction.MsgRTCM = 2;
    p.Reference.ID = 12;
    p.Antenna.Model = 100;
    p.Antenna.Height = 2.0;
    ASSERT_NEAR(b.config.GetAntennaHeight(1), 2.0, 1e-12);
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // Role 2 is the reference. Degrees go out as degrees and minutes: 47.5 becomes 4730 and -8.25
    // becomes -815, since 0.25 degrees is 15 minutes. The height is the given one plus the
    // antenna's, 400.0 + 2.0 = 402.000.
    EXPECT_EQ(d.StartDataLink(2, 0, 47.5, -8.25, 400.0, 12), 1);
    // Read before StopOutput, so that the list holds what starting the link sent and nothing from
    // the stop.
    const Lines sent = setUp(b);
    d.StopOutput();
    EXPECT_EQ(text(sent),
              text({"$PTVQS,STP,0,0", "$PTVQS,NET,100,3,0,0", "$PTVQS,DPM,101,|Satelline 3AS,3",
                    "$PTVQS,RTK,0,3,3,12,12,0,0,3,4730.0000000000,-815.0000000000,402.000,3,12,4,14,10",
                    "$PTVQS,DCT,3,|Satelline 3AS,1,5", "$PTVQS,POB"}));
    EXPECT_EQ(d.m_AlertFlag.load(), 1);
    EXPECT_TRUE(b.waits.contains(G2Text(15159)));
}

TEST(TolvaneLineLink, SetUpsByLinkAndModel)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        int role;
        std::function<void(structProfileG2&)> profile;
        Lines expected;
    };
    // The sentences must match in text and order. A rover's RTK sentence begins with 1 and a
    // reference's with 0. The dial-up reference is given zeros for a position and sends zeros; it
    // ends with POB and has no DCT, because it does not dial. NTRIP sends no RTK sentence yet and
    // names a mountpoint "temp" until ConnectNtripViaReceiver gives the real one; its NET 102
    // carries the password before the user name. With no link only the stop goes out, and the call
    // still succeeds.
    const Case cases[] = {
        // The compact model takes its corrections on port 0 of the RTK
        // sentence whatever port the radio is on.
        {"radio rover, compact", 0x100004, 1,
         [](structProfileG2& p) {
             radioProfile(p, 1, 4);
             p.Correction.Message = 1;
         },
         {"$PTVQS,STP,0,0", "$PTVQS,NET,100,2,0,0", "$PTVQS,DPM,101,PacificCrest PDL,2",
          "$PTVQS,RTK,1,7,0,65535,65535,0,0,3,1", "$PTVQS,DCT,2,PacificCrest PDL,1,5"}},
        {"radio rover, classic", 0x100010, 1,
         [](structProfileG2& p) {
             radioProfile(p, 6, 0x4000);
             p.Correction.Message = 16;
         },
         {"$PTVQS,STP,0,0", "$PTVQS,NET,100,10,0,0", "$PTVQS,DPM,101,|Pacific Crest RFM96W,10",
          "$PTVQS,RTK,1,0,10,65534,65534,0,0,0,1", "$PTVQS,DCT,10,|Pacific Crest RFM96W,1,5"}},
        {"dial-up rover", 0x100001, 1,
         [](structProfileG2& p) {
             modemProfile(p, 2);
             p.Correction.Port.Port = 4;
             p.Correction.Message = 8;
             p.Mobile.ModelSubType = 12;
             std::strcpy(p.Mobile.DialNumber, "5551234");
             p.Mobile.GSM.Protocol = 1;
             p.Mobile.GSM.DataRate = 9;
             p.Mobile.GSM.Element = 1;
         },
         {"$PTVQS,STP,0,0", "$PTVQS,NET,100,13,0,0", "$PTVQS,DPM,101,MultiTechVerizon,13",
          "$PTVQS,RTK,1,12,13,65535,,0,0,0,1", "$PTVQS,DCT,13,MultiTechVerizon,17,5551234,1,0,7,1,1"}},
        {"dial-up reference", 0x100001, 2,
         [](structProfileG2& p) {
             modemProfile(p, 2);
             p.Correction.Message = 4;
             p.Reference.ID = 7;
         },
         {"$PTVQS,STP,0,0", "$PTVQS,NET,100,9,0,0", "$PTVQS,DPM,101,Siemens MC75,9",
          "$PTVQS,RTK,0,9,9,7,,0,0,0,000.0000000000,000.0000000000,0.000,3,0,12,15,4", "$PTVQS,POB"}},
        {"NTRIP over GPRS", 0x100001, 1, [](structProfileG2& p) { modemProfile(p, 8); },
         {"$PTVQS,STP,0,0", "$PTVQS,DPM,112,Siemens MC75,9", "$PTVQS,NET,100,9,1,0,guser,gpass",
          "$PTVQS,NET,101,Siemens MC75,1,0,,,apn.example,0,0", "$PTVQS,NET,102,5,2,0,temp,pass,user",
          "$PTVQS,PRT,5,2,0,10.0.0.6,2102,0", "$PTVQQ,MSG,0,200,0"}},
        {"no link", 0x100001, 1, [](structProfileG2& p) { p.Correction.Mode = 1; }, {"$PTVQS,STP,0,0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        // Replaces the bench's model before the driver is built, as port numbering in the RTK
        // sentence depends on it.
        b.config.WorkingProfile.Model = c.model;
        c.profile(b.config.WorkingProfile);
        // Only the NTRIP case asks for this message; its set-up ends once the receiver reports the
        // connection.
        b.rx.reply("$PTVQQ,MSG,0,200,0", {"$PTVQR,MSG,0,1,0,0,Connected to the internet."});
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(c.role, 0, 0.0, 0.0, 0.0, 0), 1);
        EXPECT_EQ(d.m_AlertFlag.load(), 1);
        // The position output is running after a successful start, even in the case without a
        // link.
        EXPECT_EQ(d.m_PositionOutputOn.load(), 1);
        const Lines sent = setUp(b);
        d.StopOutput();
        EXPECT_EQ(text(sent), text(c.expected));
    }
}

TEST(TolvaneLineLink, TcpLinkWaitsForTheInternetMessage)
{
    Bench b;
    modemProfile(b.config.WorkingProfile, 4);
    // Three answers for three queries: another text, then no message at all, then the one waited
    // for. Neither of the first two ends the wait or fails it. Capitals do not matter, as the
    // spellings in these tests show.
    b.rx.reply("$PTVQQ,MSG,0,200,0", {"$PTVQR,MSG,0,1,0,0,Dialling", "$PTVQR,MSG,0,0",
                                      "$PTVQR,MSG,0,1,0,0,Connected To The Internet"});
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StartDataLink(1, 0, 0.0, 0.0, 0.0, 0), 1);
    const Lines sent = setUp(b);
    d.StopOutput();
    // The TCP link takes address, port and login from the network block, and the login travels in
    // the RTK sentence. That sentence goes out before CTL,128,1, and the message queries start
    // only after it.
    EXPECT_EQ(text(sent),
              text({"$PTVQS,STP,0,0", "$PTVQS,DPM,112,Siemens MC75,9", "$PTVQS,NET,100,9,1,0,guser,gpass",
                    "$PTVQS,NET,101,Siemens MC75,1,0,,,apn.example,0,0", "$PTVQS,NET,102,5,0,0",
                    "$PTVQS,PRT,5,2,0,10.0.0.5,2101,0", "$PTVQS,RTK,11,13,5,65535,,0,6,4,1,4,1,nuser,npass,0",
                    "$PTVQS,CTL,128,1", "$PTVQQ,MSG,0,200,0", "$PTVQQ,MSG,0,200,0", "$PTVQQ,MSG,0,200,0"}));
    EXPECT_EQ(d.ExpectedReplyText(), u"");
    G2Data data;
    ASSERT_EQ(d.GetData(data), 1);
    // The status keeps the receiver's own spelling.
    EXPECT_EQ(data.m_Correction.m_Status, u"Connected To The Internet");
}

TEST(TolvaneLineLink, ARefusedSetUpSentenceFailsTheLink)
{
    struct Case
    {
        const char* name;
        int mobileMode;   // 0: the radio
        int role;
        const char* refused;
    };
    // These texts must equal what the driver sends, character for character, or nothing is refused
    // and the link comes up. They cover early and late steps of the set-ups, so a failure at
    // either end has to reach the caller.
    const Case cases[] = {
        {"radio DPM", 0, 1, "$PTVQS,DPM,101,|Satelline 3AS,3"},
        {"radio RTK", 0, 1, "$PTVQS,RTK,1,12,3,65535,65535,0,0,0,1"},
        {"radio POB", 0, 2, "$PTVQS,POB"},
        {"dial-up RTK", 2, 1, "$PTVQS,RTK,1,13,9,65535,,0,0,4,1"},
        {"TCP control", 4, 1, "$PTVQS,CTL,128,1"},
        {"NTRIP port", 8, 1, "$PTVQS,PRT,5,2,0,10.0.0.6,2102,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        structProfileG2& p = b.config.WorkingProfile;
        if (c.mobileMode == 0)
            radioProfile(p, 2, 64);
        else
            modemProfile(p, c.mobileMode);
        // The dial-up rover needs a number, which modemProfile leaves out; the other cases do not
        // send it.
        std::strcpy(p.Mobile.DialNumber, "5551234");
        b.rx.refuse(c.refused);
        b.rx.reply("$PTVQQ,MSG,0,200,0", {"$PTVQR,MSG,0,1,0,0,connected to the internet"});
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(c.role, 0, 0.0, 0.0, 0.0, 0), 0);
        // The flag is 1 only after a link that came up, so a refused set-up must leave it at 0.
        EXPECT_EQ(d.m_AlertFlag.load(), 0);
        const Lines sent = setUp(b);
        d.StopOutput();
        // Shows that the set-up got as far as the refused sentence and did not fail for some other
        // reason before it.
        EXPECT_TRUE(sent.contains(c.refused));
    }
}

TEST(TolvaneLineLink, RefusedDialIsSentFiveTimesAtMost)
{
    Bench b;
    radioProfile(b.config.WorkingProfile, 2, 64);
    const QByteArray dct = "$PTVQS,DCT,3,|Satelline 3AS,1,5";
    b.rx.refuse(dct);
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    EXPECT_EQ(d.StartDataLink(1, 0, 0.0, 0.0, 0.0, 0), 0);
    // Unlike the other set-up sentences tested here, DCT is repeated after a refusal; the fifth
    // refusal fails the link.
    EXPECT_EQ(setUp(b).count(dct), 5);
    d.StopOutput();

    // Accepted on the third send: the link is up.
    Bench again;
    // Both benches use the same port number and the same service hooks, so the second takes them
    // over. The first driver's output was stopped before that.
    radioProfile(again.config.WorkingProfile, 2, 64);
    // Code 3 in an acknowledgement is a refusal and 0 an acceptance: two refusals and one
    // acceptance make the three sends counted below.
    again.rx.reply(dct, {"$PTVQR,ACK,DCT,3", "$PTVQR,ACK,DCT,3", "$PTVQR,ACK,DCT,0"});
    Driver e(&again.config);
    ASSERT_TRUE(again.open(e));
    EXPECT_EQ(e.StartDataLink(1, 0, 0.0, 0.0, 0.0, 0), 1);
    EXPECT_EQ(setUp(again).count(dct), 3);
    e.StopOutput();
}

TEST(TolvaneLineLink, TextsThatWouldSplitASentenceAreNotSent)
{
    struct Case
    {
        const char* name;
        int mobileMode;
        std::function<void(structProfileG2&)> spoil;
    };
    // The mode decides which texts are used, so a spoiled text is paired with a mode that sends
    // it: the NTRIP login with 8, the network login with 4, the dial number with 2. Comma, star,
    // dollar sign and line end are each tried.
    const Case cases[] = {
        {"NTRIP password", 8, [](structProfileG2& p) { std::strcpy(p.NTRIP.Password, "pa,ss"); }},
        {"NTRIP user", 8, [](structProfileG2& p) { std::strcpy(p.NTRIP.Username, "us*er"); }},
        {"GSM password", 8, [](structProfileG2& p) { std::strcpy(p.Mobile.GSM.Password, "a$b"); }},
        {"network password", 4, [](structProfileG2& p) { std::strcpy(p.Network.Password, "a\r\nb"); }},
        {"APN", 4, [](structProfileG2& p) { std::strcpy(p.Mobile.GSM.APN, "apn,1"); }},
        {"dial number", 2, [](structProfileG2& p) { std::strcpy(p.Mobile.DialNumber, "555,1"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        modemProfile(b.config.WorkingProfile, c.mobileMode);
        c.spoil(b.config.WorkingProfile);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(1, 0, 0.0, 0.0, 0.0, 0), 0);
        // The stop still goes out, but no set-up sentence follows, not even those that come before
        // the spoiled text. The texts are therefore checked ahead of the set-up, and the receiver
        // is not left half configured.
        EXPECT_EQ(setUp(b), (Lines{"$PTVQS,STP,0,0"}));
        d.StopOutput();
        // The user is told once, through the wait window's error hook.
        EXPECT_EQ(b.errors.size(), 1);
        EXPECT_EQ(d.m_AlertFlag.load(), 0);
    }
}

TEST(TolvaneLineLink, CredentialsAreStarredInTheTrace)
{
    Bench b;
    structProfileG2& p = b.config.WorkingProfile;
    b.rx.reply("$PTVQQ,MSG,0,200,0", {"$PTVQR,MSG,0,1,0,0,connected to the internet"});
    qvtest::TempFolder dir;
    // The setting belongs to the class and not to one port, so it is put back to 0 after the loop.
    CGPSSerial::SetTraceSetting(1);
    // Two modes are needed to send all three logins: 4 sends the network's, 8 the NTRIP one, and
    // both send the GSM one.
    for (const int mode : {4, 8}) {
        modemProfile(p, mode);
        // Unusual spellings replace the profile's plain ones, which could turn up in a trace as
        // part of other words.
        std::strcpy(p.Mobile.GSM.Username, "Gu5er");
        std::strcpy(p.Mobile.GSM.Password, "Gp4ss");
        std::strcpy(p.NTRIP.Username, "Kx7user");
        std::strcpy(p.NTRIP.Password, "Zq9secret");
        std::strcpy(p.Network.Username, "Nu3er");
        std::strcpy(p.Network.Password, "Np2ss");
        Driver d(&b.config);
        // Each mode has a trace file of its own, named before the port opens.
        d.Port().SetTracePath(dir.file(QStringLiteral("Trace%1.txt").arg(mode)));
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(1, 0, 0.0, 0.0, 0.0, 0), 1);
        if (mode == 8) {
            EXPECT_EQ(d.ConnectNtripViaReceiver("MNT", 0, 0), 1);
        }
        d.StopOutput();
        d.Port().Close();
    }
    CGPSSerial::SetTraceSetting(0);
    const QByteArray trace = dir.read(QStringLiteral("Trace4.txt")) + dir.read(QStringLiteral("Trace8.txt"));
    // First make sure that the sentences carrying the logins were traced at all, since an empty
    // trace would pass the search below. The mountpoint stays readable although the fields after
    // it are starred.
    EXPECT_TRUE(trace.contains("NET,102,5,2,0,MNT")) << trace.left(400).constData();
    EXPECT_TRUE(trace.contains("RTK,11")) << trace.left(400).constData();
    for (const char* secret : {"Gu5er", "Gp4ss", "Kx7user", "Zq9secret", "Nu3er", "Np2ss"})
        EXPECT_FALSE(trace.contains(secret)) << secret;
}

TEST(TolvaneLineLink, NtripThroughTheReceiver)
{
    Bench b;
    modemProfile(b.config.WorkingProfile, 8);
    b.rx.reply("$PTVQQ,MSG,0,200,0", {"$PTVQR,MSG,0,1,0,0,connected to the internet"});
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    ASSERT_EQ(d.StartDataLink(1, 0, 0.0, 0.0, 0.0, 0), 1);
    d.StopOutput();
    // With the polls stopped and the record emptied, the lists below hold only what
    // ConnectNtripViaReceiver sends.
    b.rx.sent();
    EXPECT_EQ(d.ConnectNtripViaReceiver("MNT1", 0, 0), 1);
    // The order matters: the connection is switched off, the mountpoint and the correction input
    // are set, and only then is it switched on again.
    EXPECT_EQ(text(b.rx.sent()), text({"$PTVQS,CTL,128,0", "$PTVQS,NET,102,5,2,0,MNT1,pass,user",
                                       "$PTVQS,RTK,11,13,5,65535,,0,6,4,1,1,0,0", "$PTVQS,CTL,128,1"}));
    // An empty mountpoint means disconnect: the switch-off is sent alone and counts as success.
    EXPECT_EQ(d.ConnectNtripViaReceiver("", 0, 0), 1);
    EXPECT_EQ(b.rx.sent(), (Lines{"$PTVQS,CTL,128,0"}));
    // The first refusal ends it.
    b.rx.refuse("$PTVQS,NET,102,5,2,0,MNT2,pass,user");
    EXPECT_EQ(d.ConnectNtripViaReceiver("MNT2", 0, 0), 0);
    // Neither RTK nor the switch-on follows, so after a refusal the connection stays off.
    EXPECT_EQ(b.rx.sent(), (Lines{"$PTVQS,CTL,128,0", "$PTVQS,NET,102,5,2,0,MNT2,pass,user"}));
    // A mountpoint that would split the sentence: nothing is sent.
    EXPECT_EQ(d.ConnectNtripViaReceiver("MN,T", 0, 0), 0);
    // The line end would have closed the NET sentence early and let the rest go out as a command
    // of its own.
    EXPECT_EQ(d.ConnectNtripViaReceiver("MNT\r\n$PTVQS,PWR,0", 0, 0), 0);
    // Even the switch-off is missing, so a bad name does not disturb a running connection.
    EXPECT_TRUE(b.rx.sent().isEmpty());
    // Two in the whole test, for the two bad mountpoints; the refusal of MNT2 is reported by the
    // result alone.
    EXPECT_EQ(b.errors.size(), 2);
}

TEST(TolvaneLineLink, StopClearAndRoverInput)
{
    Bench b;
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // Nothing ever set up: no port to switch off.
    EXPECT_EQ(d.StopDataLink(), 1);
    EXPECT_EQ(b.rx.sent(), (Lines{"$PTVQS,RTK,2"}));
    // Here -1 selects no port: the RTK mode is ended and the input turned off with zeros.
    EXPECT_EQ(d.SetRoverCorrectionInput(-1), 1);
    EXPECT_EQ(b.rx.sent(), (Lines{"$PTVQS,RTK,2", "$PTVQS,POE,RTK,0,0"}));

    radioProfile(b.config.WorkingProfile, 2, 64);
    ASSERT_EQ(d.StartDataLink(1, 0, 0.0, 0.0, 0.0, 0), 1);
    d.StopOutput();
    b.rx.sent();
    EXPECT_EQ(d.ClearReceiverMode(), 1);
    // The link above ran on profile port 2, so the driver now has a port to release and adds the
    // NET sentence for receiver port 3.
    EXPECT_EQ(b.rx.sent(),
              (Lines{"$PTVQS,STP,0,0", "$PTVQS,RTK,2", "$PTVQS,POE,RTK,0,0", "$PTVQS,NET,100,3,0,0"}));
    EXPECT_EQ(d.m_PositionOutputOn.load(), 0);
    b.rx.refuse("$PTVQS,RTK,2");
    EXPECT_EQ(d.StopDataLink(), 0);
    // The refused RTK sentence makes the result 0 but does not stop the rest: the port is still
    // switched off.
    EXPECT_EQ(b.rx.sent(), (Lines{"$PTVQS,RTK,2", "$PTVQS,NET,100,3,0,0"}));
    EXPECT_EQ(d.m_AlertFlag.load(), 0);

    // The instrument type decides: type 4 gives bits 0, 2, 3, 4 and 6, which is 0x5D, and type 16
    // gives none.
    EXPECT_EQ(d.GetLinkInfoFields(), 0x5Du);
    b.instrument = 16;
    EXPECT_EQ(d.GetLinkInfoFields(), 0u);
}

// One NET 104 reply in the receiver's field order.
QByteArray net104(const G2DataNTRIPMountpoint& m, const QString& name)
{
    // Fourteen fields, two of them sent empty. Latitude and longitude keep two decimals, so the
    // exact comparison in the test holds only for a served position with no more than two.
    const QStringList f = {name,
                           m.m_Identifier,
                           m.m_Format,
                           m.m_FormatDetails,
                           QString(),
                           QString::number(m.m_Nmea),
                           QString(),
                           QString::number(m.m_Carrier),
                           m.m_NavSystem,
                           m.m_Network,
                           m.m_Country,
                           QString::number(m.m_Latitude, 'f', 2),
                           QString::number(m.m_Longitude, 'f', 2),
                           QString::number(m.m_Solution)};
    return "$PTVQR,NET,104," + f.join(u',').toUtf8();
}

// str2str's caster stands for the caster behind the receiver's modem; it
// serves one mountpoint, so the receiver lists it among 24 more of the same
// kind. A peer case: it starts str2str, so it stays out of the
// thread-sanitizer run.
TEST(TolvaneLineLinkPeer, SourcetableOfTwentyFiveMountpointsThroughTheModem)
{
    if (QStandardPaths::findExecutable(QStringLiteral("str2str")).isEmpty())
        GTEST_SKIP() << "str2str (rtklib) is not installed";
    str2str::ServingCaster caster;
    ASSERT_TRUE(caster.Running());
    G2DataNTRIPSourcetable table;
    // The caster's table is also fetched directly, and this copy is what the driver's result is
    // measured against.
    ASSERT_EQ(caster.FetchOwn(&table), 1);
    ASSERT_EQ(table.GetCount(), 1);
    const G2DataNTRIPMountpoint& served = *table.GetAt(0);

    Bench b;
    modemProfile(b.config.WorkingProfile, 8);
    QStringList names{served.m_Mountpoint};
    // The numbers run from 01 to 24, padded to two digits, and with the served name itself make
    // 25.
    for (int i = 1; i < 25; ++i)
        names.append(QStringLiteral("%1%2").arg(served.m_Mountpoint).arg(i, 2, 10, QChar(u'0')));
    b.rx.reply("$PTVQQ,NET,0,200,103", {"$PTVQR,NET,103,25," + names.join(u',').toUtf8()});
    for (const QString& name : names)
        b.rx.reply("$PTVQQ,NET,0,200,104," + name.toUtf8(), {net104(served, name)});
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // The argument 1 asks for the details of the mountpoints as well as the list.
    EXPECT_EQ(d.GetNtripSourcetableViaReceiver(1), 1);
    d.StopOutput();
    int queries = 0;
    for (const QByteArray& s : b.rx.sent())
        queries += s.startsWith("$PTVQQ,NET,") ? 1 : 0;
    // One query for the list and 25 for the details.
    EXPECT_EQ(queries, 26);
    // The bench driver notes its pauses instead of sleeping, so these six seconds cost the test
    // nothing.
    EXPECT_EQ(d.pauses, (QList<int>{3000, 3000}));
    ASSERT_EQ(d.m_Sourcetable.GetCount(), 25);
    for (int i = 0; i < 25; ++i) {
        SCOPED_TRACE(i);
        const G2DataNTRIPMountpoint& a = *d.m_Sourcetable.GetAt(i);
        EXPECT_EQ(a.m_Mountpoint, names[i]);
        EXPECT_EQ(a.m_Identifier, served.m_Identifier);
        EXPECT_EQ(a.m_Format, served.m_Format);
        EXPECT_EQ(a.m_FormatDetails, served.m_FormatDetails);
        // The reply has no field for this code, so the driver has to work it out from the fields
        // that it does get.
        EXPECT_EQ(a.m_FormatCode, served.m_FormatCode);
        EXPECT_EQ(a.m_Carrier, served.m_Carrier);
        EXPECT_EQ(a.m_NavSystem, served.m_NavSystem);
        EXPECT_EQ(a.m_Network, served.m_Network);
        EXPECT_EQ(a.m_Country, served.m_Country);
        EXPECT_DOUBLE_EQ(a.m_Latitude, served.m_Latitude);
        EXPECT_DOUBLE_EQ(a.m_Longitude, served.m_Longitude);
        EXPECT_EQ(a.m_Nmea, served.m_Nmea);
        EXPECT_EQ(a.m_Solution, served.m_Solution);
    }

    // A refused detail ends the walk with a failure.
    b.rx.refuse("$PTVQQ,NET,0,200,104," + names[3].toUtf8());
    // The answer is an acknowledgement with code 3 where a NET 104 reply is expected.
    b.rx.reply("$PTVQQ,NET,0,200,104," + names[3].toUtf8(), {"$PTVQR,ACK,NET,3"});
    b.rx.sent();
    EXPECT_EQ(d.GetNtripSourcetableViaReceiver(1), 0);
    d.StopOutput();
    queries = 0;
    for (const QByteArray& s : b.rx.sent())
        queries += s.startsWith("$PTVQQ,NET,") ? 1 : 0;
    // The list and the details of names 0 to 3: 1 + 4 = 5. The 21 names after the refused one are
    // not asked for.
    EXPECT_EQ(queries, 5);
    // Without details only the list is asked for.
    b.rx.sent();
    EXPECT_EQ(d.GetNtripSourcetableViaReceiver(0), 1);
    d.StopOutput();
    queries = 0;
    for (const QByteArray& s : b.rx.sent())
        queries += s.startsWith("$PTVQQ,NET,") ? 1 : 0;
    EXPECT_EQ(queries, 1);
}

} // namespace
