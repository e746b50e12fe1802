// The Ashtech-language driver's correction link against a scripted receiver:
// the lines of each link start, stop, rover and base step in order, by
// model, link type, port, radio and modem mode; what refused or missing
// replies make of them; values that would split a line.

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cstring>
#include <functional>

#include "ThalesTestSupport.h"
#include "gnss/core/G2Texts.h"
#include "support/WaitBox.h"

using namespace thales;
using Driver = TestDriver;

namespace {

// The field has to be an array, as sizeof gives its capacity. strncpy fills the rest of that range
// with zeros and leaves the last byte alone, so a text that fills the field stays terminated as
// long as that byte was zero before.
#define SET(field, text) std::strncpy(field, text, sizeof(field) - 1)

// The modem, caster and server settings every case starts from.
void fillProfile(structProfileG2& p)
{
    // Each secret has its own text, so the trace test can tell which one it found and the expected
    // lines show a swapped password at once.
    SET(p.Mobile.GSM.PIN, "2468");
    SET(p.Mobile.GSM.APN, "apn.example");
    SET(p.Mobile.GSM.Username, "gsmuser");
    SET(p.Mobile.GSM.Password, "Gp4ss");
    p.Mobile.GSM.Band = 2;
    SET(p.NTRIP.IPAddress, "caster.example");
    p.NTRIP.Port = 2101;
    SET(p.NTRIP.Username, "casteruser");
    SET(p.NTRIP.Password, "Cp4ss");
    SET(p.Network.IPAddress, "10.1.2.3");
    p.Network.Port = 5017;
}

// The modem's replies: MDM INI and NTR LOD are acknowledged first and
// decided by a reply of their own.
void modemReplies(Bench& b)
{
    // Called before a case's own script, because that script may set another reply for the same
    // command, such as an INI that is acknowledged and then fails.
    b.ashtech.set("$PASHS,MDM,INI", "$PASHR,ACK*3D\r\n$PASHR,MDM,INI,OK*00");
    b.ashtech.set("$PASHS,NTR,LOD", "$PASHR,ACK*3D\r\n$PASHR,NTR,OK*00");
}

// A radio configuration as read: channel 3, protocol 1, 9600 bd, squelch
// medium, scrambling on, FEC off, power 2.
void radioConfig(G2DataRadioConfig& r)
{
    // The last argument marks the selected entry, so channel 3, protocol 1, rate 9600 and power 2
    // are current; the other entries are there to show that the driver writes the selection and
    // not the first one.
    r.AddChannel(1, QStringLiteral("1"), 450.0, 0);
    r.AddChannel(3, QStringLiteral("3"), 451.0, 1);
    r.AddProtocol(0, QStringLiteral("Transparent"), 0);
    r.AddProtocol(1, QStringLiteral("TRIMTALK"), 1);
    r.AddLinkRate(4800, QStringLiteral("4800"), 0);
    r.AddLinkRate(9600, QStringLiteral("9600"), 1);
    r.AddPower(1, QStringLiteral("0.5 W"), 0);
    r.AddPower(2, QStringLiteral("2 W"), 1);
    // Row 1 is the squelch: its 1 is written as MED and a 7 as OFF. With these values the
    // parameter line ends in MED,1,0, followed by the power for the radio types that take it.
    r.m_Pairs9[0][0] = 0;
    r.m_Pairs9[1][0] = 1;
    r.m_Pairs9[2][0] = 1;
}

QStringList texts(std::initializer_list<int> ids)
{
    QStringList out;
    for (int id : ids)
        out.append(G2Text(id));
    return out;
}

const Lines kRoverSP80 = {"$PASHS,CPD,MOD,ROV", "$PASHS,DIF,PRT,ALL", "$PASHS,LCS,OUT,ON,C"};
const Lines kRoverProMark = {"$PASHS,CPD,MOD,ROV,0", "$PASHS,CPD,FST,ON", "$PASHS,CPD,AFP,99.0",
                             "$PASHS,CPD,REM,AUT"};
// The short parameter line serves the SP80 and also the ProMark's direct IP start; the ProMark's
// modem NTRIP start uses the long one below, which adds BND, CBS and IPT and is followed by
// MDM,INI.
const QByteArray kGsmSP80 = "$PASHS,MDM,PAR,PWR,MAN,PIN,2468,PTC,1,APN,apn.example,LGN,gsmuser,PWD,Gp4ss";
const QByteArray kGsmProMark =
    "$PASHS,MDM,PAR,PWR,MAN,PIN,2468,BND,2,PTC,1,CBS,0,APN,apn.example,LGN,gsmuser,PWD,Gp4ss,IPT,0";
const QByteArray kCaster = "$PASHS,NTR,PAR,ADD,caster.example,PRT,2101,LGN,casteruser,PWD,Cp4ss,TYP,0";
// −33.5°, 151.25°, 10 m as the base position line writes them.
const QByteArray kPosition = "$PASHS,POS,3330.0000000000,S,15115.0000000000,E,10.000";
// For port A a rate of 9600 gives code 5, and 14400 gives 5 too, while 57600 gives 8. The
// handshake goes on with flow 2 and is off in the other cases.
const Lines kPortA = {"$PASHS,PRT,A,5", "$PASHS,CTS,A,OFF"};

struct LinkCase
{
    const char* name;
    std::uint32_t model;
    // Goes to Correction.Mode: 2 is a plain port, 4 the radio, 8 the receiver's modem and 1024 the
    // controller's internet link.
    int link;
    // 0 is port A and 3 is port D; 1 has no letter here, so its cases expect no port lines.
    int port;
    int baud;
    int radio;
    // 1 starts a rover, 2 a base, 3 reads the radio's settings and 4 writes them. Actions 3 and 4
    // end without rover or base lines.
    int action;
    // For link 8: 8 is NTRIP through the modem, 4 a direct TCP connection; with another value,
    // such as 1, the radio is switched off and the modem left alone.
    int mobile;
    // Runs after the driver is open and the common replies are set, just before the start, so it
    // can change the profile, the script or the driver's radio configuration.
    std::function<void(Bench&, Driver&)> setup;
    int result;
    Lines lines;
    QStringList texts;
};

Lines run(const LinkCase& c, QStringList* shown, QStringList* errors)
{
    WaitBox box;
    Bench b(c.model);
    structProfileG2& p = b.config.WorkingProfile;
    fillProfile(p);
    p.Correction.Mode = c.link;
    p.Correction.Port.Port = c.port;
    p.Correction.Port.Baud = c.baud;
    p.Correction.Message = 2;
    p.Radio.Model = c.radio;
    p.Mobile.Mode = c.mobile;
    // With mode 0 an SP80 case with link 1024 opens no connection and shows just the test text
    // before the rover step.
    p.Internet.Mode = 0;
    modemReplies(b);
    Driver d(&b.config);
    // An ASSERT here would not compile, because it returns without a value from a function that
    // has to return lines.
    EXPECT_TRUE(b.open(d)) << c.name;
    if (c.setup)
        c.setup(b, d);
    EXPECT_EQ(d.StartDataLink(c.action, 0, -33.5, 151.25, 10.0, 17), c.result) << c.name;
    // Every path: the output runs again and the link counts as started.
    EXPECT_EQ(d.IsOutputOn(), 1) << c.name;
    EXPECT_EQ(d.m_AlertFlag.load(), 1) << c.name;
    EXPECT_EQ(d.Port().InactivityCheck, 1) << c.name;
    EXPECT_TRUE(b.synced(d)) << c.name;
    *shown = box.textList();
    *errors = box.errorList();
    return b.lines();
}

TEST(ThalesLink, StartSendsTheLinesOfEachPath)
{
    // The line is captured by value because the returned function runs later, when the argument is
    // gone. One refused line is enough to test where each chain stops.
    auto refuse = [](const QByteArray& line) {
        return [line](Bench& b, Driver&) { b.ashtech.set(line, "$PASHR,NAK*30"); };
    };
    auto radio = [](Bench&, Driver& d) { radioConfig(d.m_RadioConfig); };
    // Where a later step depends on an earlier one, the expected lines end at the refusal: a
    // refused MDM,ON sends no GSM parameters, refused GSM parameters no caster. Lines of one step
    // still go out together, as with the two port lines. Port D gets code 7 although these cases
    // set 9600 baud, so that code does not follow the configured rate.
    const std::vector<LinkCase> cases = {
        {"port A at 57600 with flow 2: code 8 and handshake on", kSP80, 2, 0, 57600, 1, 1, 0,
         [](Bench& b, Driver&) { b.config.WorkingProfile.Correction.Port.Flow = 2; }, 1,
         Lines{"$PASHS,PRT,A,8", "$PASHS,CTS,A,ON", "$PASHS,RDP,OFF"} + kRoverSP80, texts({15150})},
        {"port A at 14400: code 5", kProMark, 2, 0, 14400, 1, 1, 0, {}, 1,
         Lines{"$PASHS,PRT,A,5", "$PASHS,CTS,A,OFF", "$PASHS,RDP,OFF"} + kRoverProMark, texts({15150})},
        {"refused port command: both port lines, nothing after", kSP80, 2, 0, 9600, 1, 1, 0,
         refuse("$PASHS,PRT,A,5"), 0, kPortA, {}},
        {"another port: no port lines, no letter", kSP80, 2, 1, 9600, 1, 1, 0, {}, 1,
         Lines{"$PASHS,RDP,OFF"} + kRoverSP80, texts({15150})},
        {"SP80 PDL on D, action 4: parameters from the configuration", kSP80, 4, 3, 9600, 2, 4, 0, radio, 1,
         {"$PASHS,PRT,D,7", "$PASHS,RDP,TYP,D,PDL", "$PASHS,RDP,PAR,D,PDL,3,,1,9600,MED,1,0"}, texts({15159, 15150})},
        {"SP80 XDL, action 4: switched on, power last", kSP80, 4, 3, 9600, 0x1000000, 4, 0, radio, 1,
         {"$PASHS,PRT,D,7", "$PASHS,RDP,ON", "$PASHS,RDP,PAR,D,XDL,3,AUT,1,9600,MED,1,0,2"}, texts({15159, 15150})},
        {"SP80 ADL, action 4, squelch 7 is OFF", kSP80, 4, 3, 9600, 0x2000000, 4, 0,
         [](Bench&, Driver& d) {
             radioConfig(d.m_RadioConfig);
             d.m_RadioConfig.m_Pairs9[1][0] = 7;
         },
         1, {"$PASHS,PRT,D,7", "$PASHS,RDP,TYP,D,ADL", "$PASHS,RDP,PAR,D,ADL,3,,1,9600,OFF,1,0,2"},
         texts({15159, 15150})},
        {"SP80 ADL, action 3: channel table and settings asked", kSP80, 4, 3, 9600, 0x2000000, 3, 0,
         [](Bench& b, Driver&) {
             // After the radio type comes the number of channels, 2, then for each a number and
             // two frequencies. The settings are asked after this reply has come; the next case
             // refuses the query and expects no RDP,PAR.
             b.ashtech.set("$PASHQ,RDP,CHT,D", "$PASHR,RDP,CHT,ADL,2,1,450.1250,450.1250,2,451.5000,452.0000*00");
             b.ashtech.set("$PASHQ,RDP,PAR,D", "$PASHR,RDP,PAR,,ADL,,2,,6,19200,MED,,,12.5,,V2.3,,1,7,,35W,,4,2*00");
         },
         1, {"$PASHS,PRT,D,7", "$PASHS,RDP,TYP,D,ADL", "$PASHQ,RDP,CHT,D", "$PASHQ,RDP,PAR,D"}, texts({15159, 15150})},
        {"SP80 action 3 with the channel query refused: the settings are not asked", kSP80, 4, 3, 9600, 0x2000000, 3,
         0, {}, 0, {"$PASHS,PRT,D,7", "$PASHS,RDP,TYP,D,ADL", "$PASHQ,RDP,CHT,D"}, texts({15159})},
        {"SP80 radio model the table lacks: straight on", kSP80, 4, 3, 9600, 1, 1, 0, {}, 1,
         Lines{"$PASHS,PRT,D,7"} + kRoverSP80, texts({15159, 15150})},
        {"ProMark MGL on D, action 4: the channel command", kProMark, 4, 3, 9600, 512, 4, 0, radio, 1,
         {"$PASHS,PRT,D,7", "$PASHS,RDP,TYP,D,MGL", "$PASHS,RDP,ON", "$PASHS,RDP,PAR,D,MGL,3"},
         texts({15159, 15150})},
        {"ProMark PDL on port A, action 3: radio off, settings asked", kProMark, 4, 0, 9600, 4, 3, 0,
         [](Bench& b, Driver&) { b.ashtech.set("$PASHQ,RDP,PAR,A", "$PASHR,RDP,PAR,,PDL,,3,,2,4800*00"); }, 1,
         kPortA + Lines{"$PASHS,RDP,TYP,A,PDL", "$PASHS,RDP,OFF", "$PASHQ,RDP,PAR,A"}, texts({15159, 15150})},
        {"ProMark ADL refused type: nothing more", kProMark, 4, 3, 9600, 0x200000, 1, 0,
         refuse("$PASHS,RDP,TYP,D,ADL"), 0, {"$PASHS,PRT,D,7", "$PASHS,RDP,TYP,D,ADL"}, texts({15159})},
        {"ProMark with link 1024 starts no internet link", kProMark, 1024, 1, 9600, 1, 1, 0, {}, 1, kRoverProMark,
         texts({15150})},
        {"SP80 link 1024 with another internet mode: only the test text", kSP80, 1024, 1, 9600, 1, 1, 0, {}, 1,
         kRoverSP80, QStringList{QStringLiteral("Testing internet connection")} + texts({15150})},
        {"SP80 modem NTRIP as rover", kSP80, 8, 1, 9600, 1, 1, 8, {}, 1,
         Lines{"$PASHS,RDP,OFF", "$PASHS,MDM,ON", kGsmSP80, kCaster} + kRoverSP80, texts({15163, 15148, 15145, 15150})},
        {"SP80 modem refuses to switch on: error 16300, the link fails", kSP80, 8, 1, 9600, 1, 1, 8,
         refuse("$PASHS,MDM,ON"), 0, {"$PASHS,RDP,OFF", "$PASHS,MDM,ON"}, texts({15163})},
        {"SP80 GSM parameters refused: no caster", kSP80, 8, 1, 9600, 1, 1, 8, refuse(kGsmSP80), 0,
         {"$PASHS,RDP,OFF", "$PASHS,MDM,ON", kGsmSP80}, texts({15163, 15148})},
        {"ProMark modem NTRIP as base with RTCM 3", kProMark, 8, 1, 9600, 1, 2, 8, {}, 1,
         {"$PASHS,RDP,OFF", "$PASHS,MDM,ON", kGsmProMark, "$PASHS,MDM,INI", kCaster, "$PASHS,CPD,MOD,BAS,0", kPosition,
          "$PASHS,RTC,TYP,0", "$PASHS,RTC,TYP,1000", "$PASHS,STI,17", "$PASHS,BAS,,RT3", "$PASHS,RTC,TYP,1004,1",
          "$PASHS,RTC,TYP,1006,30", "$PASHS,RTC,TYP,1012,1", "$PASHS,RTC,TYP,1033,30"},
         texts({15163, 15145, 15150})},
        {"ProMark MDM INI acknowledged, then failed: the final reply decides", kProMark, 8, 1, 9600, 1, 1, 8,
         [](Bench& b, Driver&) { b.ashtech.set("$PASHS,MDM,INI", "$PASHR,ACK*3D\r\n$PASHR,MDM,INI,FAIL*00"); }, 0,
         {"$PASHS,RDP,OFF", "$PASHS,MDM,ON", kGsmProMark, "$PASHS,MDM,INI"}, texts({15163, 15145})},
        {"SP80 direct IP with a log-in", kSP80, 8, 1, 9600, 1, 1, 4,
         [](Bench& b, Driver&) {
             // A user name makes the driver add LGN and PWD to the address line; the cases without
             // one expect the line to end after the port.
             SET(b.config.WorkingProfile.Network.Username, "tcpuser");
             SET(b.config.WorkingProfile.Network.Password, "Tp4ss");
         },
         1,
         Lines{"$PASHS,RDP,OFF", "$PASHS,MDM,ON", kGsmSP80, "$PASHS,DIP,PAR,ADD,10.1.2.3,PRT,5017,LGN,tcpuser,PWD,Tp4ss",
               "$PASHS,DIP,ON"} +
             kRoverSP80,
         texts({15163, 15148, 15145, 15150})},
        {"SP80 direct IP refused server: not switched on", kSP80, 8, 1, 9600, 1, 1, 4,
         refuse("$PASHS,DIP,PAR,ADD,10.1.2.3,PRT,5017"), 0,
         {"$PASHS,RDP,OFF", "$PASHS,MDM,ON", kGsmSP80, "$PASHS,DIP,PAR,ADD,10.1.2.3,PRT,5017"},
         texts({15163, 15148, 15145})},
        {"ProMark direct IP without a log-in", kProMark, 8, 1, 9600, 1, 1, 4, {}, 1,
         Lines{"$PASHS,RDP,OFF", "$PASHS,MDM,ON", kGsmSP80, "$PASHS,DIP,RIP,10.1.2.3,PRT,5017"} + kRoverProMark,
         texts({15163, 15148, 15145, 15150})},
        {"another mobile mode: only the radio off", kSP80, 8, 1, 9600, 1, 1, 1, {}, 1,
         Lines{"$PASHS,RDP,OFF"} + kRoverSP80, texts({15150})},
        {"refused rover step fails the start", kSP80, 2, 1, 9600, 1, 1, 0, refuse("$PASHS,DIF,PRT,ALL"), 0,
         Lines{"$PASHS,RDP,OFF"} + kRoverSP80, texts({15150})},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList shown, errors;
        const Lines lines = run(c, &shown, &errors);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(shown, c.texts);
        // The expected error is tied to the 16300 in the case's name, so renaming that case
        // changes what is expected; every other refusal must stay without an error text.
        const bool refusedModem = QByteArray(c.name).contains("16300");
        EXPECT_EQ(errors, refusedModem ? texts({16300}) : QStringList());
    }
}

TEST(ThalesLink, RadioQueriesFillTheConfiguration)
{
    Bench b(kSP80);
    structProfileG2& p = b.config.WorkingProfile;
    p.Correction.Mode = 4;
    p.Correction.Port.Port = 3;
    p.Radio.Model = 0x2000000;
    b.ashtech.set("$PASHQ,RDP,CHT,D", "$PASHR,RDP,CHT,ADL,2,1,450.1250,450.1250,2,451.5000,452.0000*00");
    b.ashtech.set("$PASHQ,RDP,PAR,D", "$PASHR,RDP,PAR,,ADL,,2,,6,19200,MED,,,12.5,,V2.3,,1,7,,35W,,4,2*00");
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    // Action 3 fills m_RadioConfig from the two replies: the channel reply lists two channels, and
    // the settings reply selects channel 2 with protocol 6 and 19200.
    ASSERT_EQ(d.StartDataLink(3, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(d.m_RadioConfig.GetChannelCount(), 2);
    EXPECT_EQ(d.m_RadioConfig.GetSelectedChannel(), 2);
    EXPECT_EQ(d.m_RadioConfig.GetSelectedLinkRate(), 19200);
    // Written back as read.
    const int power = d.m_RadioConfig.GetSelectedPower();
    // The second start on the same driver writes what the first one read, so the configuration has
    // to survive in between. Channel 2, protocol 6, 19200, MED, 1 and 7 return as received; the
    // power is compared with what the configuration holds.
    ASSERT_EQ(d.StartDataLink(4, 0, 0, 0, 0, 0), 1);
    ASSERT_TRUE(b.synced(d));
    EXPECT_EQ(b.lines().last(), "$PASHS,RDP,PAR,D,ADL,2,,6,19200,MED,1,7," + QByteArray::number(power));
}

struct BaseCase
{
    const char* name;
    std::uint32_t model;
    // 1 is RTCM 2, 2 RTCM 3, 4 CMR, 8 CMR+ and 8192 the MSM messages of RTCM 3.
    int format;
    // Matters to RTCM 2 alone: 1 gives types 3, 18 and 22, 2 gives 1, 3 and 22, 4 gives all four,
    // and the other values tried give none.
    int set;
    // Bits of the satellite systems for MSM: 4 | 8 gives 1077, 1087 and 1230, and the bits 16, 32
    // and 64 together add 1097, 1107 and 1127.
    int mask;
    QByteArray refused;
    int result;
    Lines messages;
};

TEST(ThalesLink, BaseOutputByFormatAndMessageSet)
{
    // The outputs of all three formats are switched off on the port before the new messages go on,
    // so a format left from an earlier start does not keep running beside the new one.
    const Lines headSP80 = {"$PASHS,CPD,MOD,BAS",   kPosition,         "$PASHS,CMR,ALL,A,OFF", "$PASHS,RT2,ALL,A,OFF",
                            "$PASHS,RT3,ALL,A,OFF", "$PASHS,STI,17"};
    const Lines headProMark = {"$PASHS,CPD,MOD,BAS,0", kPosition, "$PASHS,RTC,TYP,0", "$PASHS,RTC,TYP,1000",
                               "$PASHS,STI,17"};
    // Messages with observations, such as 1004 or 1077, go out at interval 1, station data such as
    // 1006 and 1033 at 30. A refusal counts differently by model: the SP80 sends the remaining
    // messages and returns 0, while the ProMark still returns 1 after a refused message but fails
    // for a refused position.
    const std::vector<BaseCase> cases = {
        {"SP80 RTCM 2 set 1", kSP80, 1, 1, 0, {}, 1,
         {"$PASHS,RT2,3,A,ON,30", "$PASHS,RT2,18,A,ON,1", "$PASHS,RT2,22,A,ON,30"}},
        {"SP80 RTCM 2 set 2", kSP80, 1, 2, 0, {}, 1,
         {"$PASHS,RT2,1,A,ON,1", "$PASHS,RT2,3,A,ON,30", "$PASHS,RT2,22,A,ON,30"}},
        {"SP80 RTCM 2 set 4", kSP80, 1, 4, 0, {}, 1,
         {"$PASHS,RT2,1,A,ON,1", "$PASHS,RT2,3,A,ON,30", "$PASHS,RT2,18,A,ON,1", "$PASHS,RT2,22,A,ON,30"}},
        {"SP80 RTCM 2 with another set: no messages", kSP80, 1, 3, 0, {}, 1, {}},
        {"SP80 RTCM 3", kSP80, 2, 1, 0, {}, 1,
         {"$PASHS,RT3,1004,A,ON,1", "$PASHS,RT3,1006,A,ON,30", "$PASHS,RT3,1012,A,ON,1", "$PASHS,RT3,1033,A,ON,30"}},
        {"SP80 CMR", kSP80, 4, 1, 0, {}, 1, {"$PASHS,CMR,0,A,ON,1", "$PASHS,CMR,1,A,ON,30", "$PASHS,CMR,2,A,ON,30"}},
        {"SP80 CMR+", kSP80, 8, 1, 0, {}, 1,
         {"$PASHS,CMR,0,A,ON,1", "$PASHS,CMR,1,A,ON,30", "$PASHS,CMR,2,A,ON,30", "$PASHS,CMR,3,A,ON,1"}},
        {"SP80 MSM with GPS and GLONASS", kSP80, 8192, 1, 4 | 8, {}, 1,
         {"$PASHS,RT3,1006,A,ON,30", "$PASHS,RT3,1033,A,ON,30", "$PASHS,RT3,1077,A,ON,1", "$PASHS,RT3,1087,A,ON,1",
          "$PASHS,RT3,1230,A,ON,30"}},
        {"SP80 MSM with every system", kSP80, 8192, 1, 4 | 8 | 16 | 32 | 64, {}, 1,
         {"$PASHS,RT3,1006,A,ON,30", "$PASHS,RT3,1033,A,ON,30", "$PASHS,RT3,1077,A,ON,1", "$PASHS,RT3,1087,A,ON,1",
          "$PASHS,RT3,1230,A,ON,30", "$PASHS,RT3,1097,A,ON,1", "$PASHS,RT3,1107,A,ON,1", "$PASHS,RT3,1127,A,ON,1"}},
        {"SP80 refused message fails the base", kSP80, 4, 1, 0, "$PASHS,CMR,1,A,ON,30", 0,
         {"$PASHS,CMR,0,A,ON,1", "$PASHS,CMR,1,A,ON,30", "$PASHS,CMR,2,A,ON,30"}},
        {"ProMark RTCM 2 set 1", kProMark, 1, 1, 0, {}, 1,
         {"$PASHS,BAS,A,RT2", "$PASHS,RTC,TYP,3,30", "$PASHS,RTC,TYP,18,1", "$PASHS,RTC,TYP,22,30"}},
        {"ProMark RTCM 2 set 2", kProMark, 1, 2, 0, {}, 1,
         {"$PASHS,BAS,A,RT2", "$PASHS,RTC,TYP,1,1", "$PASHS,RTC,TYP,3,30", "$PASHS,RTC,TYP,22,30"}},
        {"ProMark RTCM 2 set 4", kProMark, 1, 4, 0, {}, 1,
         {"$PASHS,BAS,A,RT2", "$PASHS,RTC,TYP,1,1", "$PASHS,RTC,TYP,3,30", "$PASHS,RTC,TYP,18,1",
          "$PASHS,RTC,TYP,22,30"}},
        {"ProMark RTCM 2 with another set: no messages", kProMark, 1, 8, 0, {}, 1, {}},
        {"ProMark CMR", kProMark, 4, 1, 0, {}, 1,
         {"$PASHS,BAS,A,CMR", "$PASHS,CMR,TYP,0,1", "$PASHS,CMR,TYP,1,30", "$PASHS,CMR,TYP,2,30"}},
        {"ProMark CMR+", kProMark, 8, 1, 0, {}, 1,
         {"$PASHS,BAS,A,CMP", "$PASHS,CMR,TYP,0,1", "$PASHS,CMR,TYP,1,30", "$PASHS,CMR,TYP,2,30",
          "$PASHS,CMR,TYP,3,1"}},
        {"ProMark MSM: none", kProMark, 8192, 1, 4 | 8, {}, 1, {}},
        {"ProMark refused message: still a base", kProMark, 2, 1, 0, "$PASHS,RTC,TYP,1012,1", 1,
         {"$PASHS,BAS,A,RT3", "$PASHS,RTC,TYP,1004,1", "$PASHS,RTC,TYP,1006,30", "$PASHS,RTC,TYP,1012,1",
          "$PASHS,RTC,TYP,1033,30"}},
        {"ProMark refused position fails the base", kProMark, 4, 1, 0, kPosition, 0,
         {"$PASHS,BAS,A,CMR", "$PASHS,CMR,TYP,0,1", "$PASHS,CMR,TYP,1,30", "$PASHS,CMR,TYP,2,30"}},
    };
    for (const BaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(c.model);
        structProfileG2& p = b.config.WorkingProfile;
        p.Correction.Mode = 2;
        p.Correction.Port.Port = 0;
        p.Correction.Port.Baud = 9600;
        p.Correction.Message = c.format;
        p.Correction.MsgRTCM = c.set;
        if (!c.refused.isEmpty())
            b.ashtech.set(c.refused, "$PASHR,NAK*30");
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        d.m_Constellations = c.mask;
        EXPECT_EQ(d.StartDataLink(2, 0, -33.5, 151.25, 10.0, 17), c.result);
        EXPECT_EQ(d.PortLetter(), "A");
        ASSERT_TRUE(b.synced(d));
        EXPECT_EQ(b.lines(), kPortA + Lines{"$PASHS,RDP,OFF"} + (c.model == kSP80 ? headSP80 : headProMark) +
                                 c.messages);
    }
}

TEST(ThalesLink, StopRoverInputAndOtherModels)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        std::function<int(Driver&)> run;
        QByteArray refused;
        int result;
        Lines lines;
        // True for the stop cases, which are also checked for the cleared alert flag and the
        // output running again.
        bool stops = false;
    };
    const Lines off = {"$PASHS,MDM,OFF", "$PASHS,RDP,OFF"};
    // Outputs are switched off on A and on D, whichever port the link used, and without regard to
    // the format.
    const Lines offSP80 = off + Lines{"$PASHS,NME,GGA,P,OFF", "$PASHS,CMR,ALL,A,OFF", "$PASHS,RT2,ALL,A,OFF",
                                      "$PASHS,RT3,ALL,A,OFF", "$PASHS,CMR,ALL,D,OFF", "$PASHS,RT2,ALL,D,OFF",
                                      "$PASHS,RT3,ALL,D,OFF"};
    auto stop = [](Driver& d) { return d.StopDataLink(); };
    auto rover = [](Driver& d) { return d.SetRoverCorrectionInput(2); };
    // 0x200002 is neither kSP80 nor kProMark. Its stop still switches modem and radio off but
    // returns 0, and its rover and base steps send nothing. On the SP80 a refused output-off line
    // leaves the result at 1, while on the ProMark a refused RTC line turns it to 0.
    const std::vector<Case> cases = {
        {"SP80 stop", kSP80, stop, {}, 1, offSP80, true},
        {"SP80 stop: the output-off lines do not count", kSP80, stop, "$PASHS,RT3,ALL,D,OFF", 1, offSP80, true},
        {"SP80 stop: the modem-off line counts", kSP80, stop, "$PASHS,MDM,OFF", 0, offSP80, true},
        {"ProMark stop", kProMark, stop, {}, 1, off + Lines{"$PASHS,RTC,TYP,0", "$PASHS,RTC,TYP,1000"}, true},
        {"ProMark stop: the RTC lines count", kProMark, stop, "$PASHS,RTC,TYP,1000", 0,
         off + Lines{"$PASHS,RTC,TYP,0", "$PASHS,RTC,TYP,1000"}, true},
        {"another model's stop", 0x200002, stop, {}, 0, off, true},
        {"SP80 rover", kSP80, rover, {}, 1, kRoverSP80},
        {"ProMark rover refused", kProMark, rover, "$PASHS,CPD,FST,ON", 0, kRoverProMark},
        {"another model's rover", 0x200002, rover, {}, 0, {}},
        {"another model's base", 0x200002, [](Driver& d) { return d.StartBaseOutput(1, 2, 3, 4); }, {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(c.model);
        if (!c.refused.isEmpty())
            b.ashtech.set(c.refused, "$PASHR,NAK*30");
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        // Set by hand as if a link had been started, so that a stop that failed to clear it would
        // show.
        d.m_AlertFlag = 1;
        EXPECT_EQ(c.run(d), c.result);
        ASSERT_TRUE(b.synced(d));
        EXPECT_EQ(b.lines(), c.lines);
        if (c.stops) {
            EXPECT_EQ(d.m_AlertFlag.load(), 0);
            EXPECT_EQ(d.IsOutputOn(), 1);
        }
    }
}

TEST(ThalesLink, NtripThroughTheReceiverModem)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        int link;
        std::function<void(Bench&)> script;
        std::function<int(Driver&)> run;
        int result;
        Lines lines;
    };
    auto table = [](Driver& d) { return d.GetNtripSourcetableViaReceiver(0); };
    // The receiver's header line comes first and ENDSOURCETABLE closes the table; the case without
    // that end expects 0.
    const QByteArray tableReply = "$PASHR,NTR,TBL*00\r\nSOURCETABLE 200 OK\r\n"
                                  "STR;MOUNT1;Munich;RTCM 3.2;1004(1);2;GPS;NET;DEU;48.10;11.50;1;0;sNTRIP;none;B;N;"
                                  "9600;\r\nENDSOURCETABLE";
    // The caster is switched off first, then the table is loaded and asked for. The query goes out
    // even when the load was refused, which is why the refused case expects the same three lines.
    const Lines asked = {"$PASHS,NTR,MTP,OFF", "$PASHS,NTR,LOD", "$PASHQ,NTR,TBL"};
    // The mountpoint takes two replies; with the acknowledgement alone the connect returns 0 and
    // sends no GGA line.
    auto mountOk = [](Bench& b) { b.ashtech.set("$PASHS,NTR,MTP,MNT1", "$PASHR,ACK*3D\r\n$PASHR,NTR,OK*00"); };
    // GGA goes to port P on the SP80 and to E on the ProMark. A null or empty mountpoint becomes
    // MTP,OFF, needs no second reply and switches GGA off even though the last argument asks for
    // it.
    const std::vector<Case> cases = {
        {"source table", kSP80, 8, [&](Bench& b) { b.ashtech.set("$PASHQ,NTR,TBL", tableReply); }, table, 1, asked},
        {"NTR LOD acknowledged, then refused", kProMark, 8,
         [&](Bench& b) {
             b.ashtech.set("$PASHQ,NTR,TBL", tableReply);
             b.ashtech.set("$PASHS,NTR,LOD", "$PASHR,ACK*3D\r\n$PASHR,NTR,ERR*00");
         },
         table, 0, asked},
        {"a table without its end", kSP80, 8,
         [&](Bench& b) { b.ashtech.set("$PASHQ,NTR,TBL", "$PASHR,NTR,TBL*00\r\nSOURCETABLE 200 OK"); }, table, 0,
         asked},
        {"another link: nothing asked", kSP80, 2, {}, table, 0, {}},
        {"SP80 caster with GGA", kSP80, 8, mountOk, [](Driver& d) { return d.ConnectNtripViaReceiver("MNT1", 0, 1); },
         1, {"$PASHS,NTR,MTP,MNT1", "$PASHS,NME,GGA,P,ON,5"}},
        {"ProMark caster without GGA", kProMark, 8, mountOk,
         [](Driver& d) { return d.ConnectNtripViaReceiver("MNT1", 0, 0); }, 1,
         {"$PASHS,NTR,MTP,MNT1", "$PASHS,NME,GGA,E,OFF"}},
        {"mountpoint acknowledged only: no verdict, no GGA", kSP80, 8, {},
         [](Driver& d) { return d.ConnectNtripViaReceiver("MNT1", 0, 1); }, 0, {"$PASHS,NTR,MTP,MNT1"}},
        {"empty mountpoint switches the caster and GGA off", kSP80, 8, {},
         [](Driver& d) { return d.ConnectNtripViaReceiver("", 0, 1); }, 1,
         {"$PASHS,NTR,MTP,OFF", "$PASHS,NME,GGA,P,OFF"}},
        {"ProMark empty mountpoint", kProMark, 8, {}, [](Driver& d) { return d.ConnectNtripViaReceiver(nullptr, 0, 1); },
         1, {"$PASHS,NTR,MTP,OFF", "$PASHS,NME,GGA,E,OFF"}},
        {"another model: nothing", 0x200002, 8, {}, [](Driver& d) { return d.ConnectNtripViaReceiver("MNT1", 0, 1); },
         0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(c.model);
        b.config.WorkingProfile.Correction.Mode = c.link;
        modemReplies(b);
        if (c.script)
            c.script(b);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(c.run(d), c.result);
        ASSERT_TRUE(b.synced(d));
        EXPECT_EQ(b.lines(), c.lines);
        if (!c.lines.isEmpty())
            EXPECT_EQ(d.IsOutputOn(), 1);
        // The connect cases send other lines, so comparing with asked picks out the successful
        // table reads, which must have stored the one mountpoint.
        if (c.result == 1 && c.lines == asked) {
            ASSERT_NE(d.m_Sourcetable.FindMountpoint(QStringLiteral("MOUNT1")), nullptr);
            EXPECT_EQ(d.m_Sourcetable.GetCount(), 1);
        }
    }
}

// Values that would split or end a "$PASHS" line: nothing goes, the wait
// dialog names the setting.
TEST(ThalesLink, ValuesThatWouldSplitALineAreRefusedBeforeAnythingIsSent)
{
    struct Case
    {
        const char* name;
        int mobile;
        std::function<void(structProfileG2&)> set;
        const char* what;
    };
    // The characters are those with a meaning in the line: a comma starts a new field, a star the
    // checksum, a dollar a new command, and CR or LF ends it. Mode 8 covers the caster's values
    // and mode 4 the server's; both use the GSM ones.
    const std::vector<Case> cases = {
        {"PIN with a comma", 8, [](structProfileG2& p) { SET(p.Mobile.GSM.PIN, "12,34"); }, "The SIM PIN"},
        {"APN with a star", 4, [](structProfileG2& p) { SET(p.Mobile.GSM.APN, "apn*x"); }, "The access point name"},
        {"GSM user with a dollar", 8, [](structProfileG2& p) { SET(p.Mobile.GSM.Username, "u$PASHS"); },
         "The GSM user name"},
        {"GSM password with CR", 4, [](structProfileG2& p) { SET(p.Mobile.GSM.Password, "pw\rx"); },
         "The GSM password"},
        {"caster host with LF", 8, [](structProfileG2& p) { SET(p.NTRIP.IPAddress, "host\n$PASHS,RST"); },
         "The caster address"},
        {"caster user with a control character", 8, [](structProfileG2& p) { SET(p.NTRIP.Username, "u\x01"); },
         "The caster user name"},
        {"caster password with a comma", 8, [](structProfileG2& p) { SET(p.NTRIP.Password, "a,PRT,1"); },
         "The caster password"},
        {"TCP host with a comma", 4, [](structProfileG2& p) { SET(p.Network.IPAddress, "10.1.2.3,PRT,9"); },
         "The server address"},
        {"TCP password with a star", 4,
         [](structProfileG2& p) {
             // The log-in is sent when a user name is set, so the name is filled in, with a valid
             // text, to bring the password into play.
             SET(p.Network.Username, "tcp");
             SET(p.Network.Password, "x*1");
         },
         "The server password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaitBox box;
        Bench b(kSP80);
        structProfileG2& p = b.config.WorkingProfile;
        fillProfile(p);
        p.Correction.Mode = 8;
        // Port 0 would send the port A lines at the very start; that none appear shows that the
        // values are checked before those.
        p.Correction.Port.Port = 0;
        p.Mobile.Mode = c.mobile;
        c.set(p);
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
        ASSERT_TRUE(b.synced(d));
        EXPECT_EQ(b.lines(), Lines());
        const QStringList errors = box.errorList();
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(QLatin1String(c.what))) << errors[0].toStdString();
    }
    // A mountpoint from a caster's table, for the receiver's modem or the
    // controller's own caster request (where CR LF would add header lines).
    for (const int link : {8, 1024})
    for (const char* mount : {"MNT,1", "MNT*", "M\r\n$PASHS,RST", "MNT;x"}) {
        SCOPED_TRACE(mount);
        WaitBox box;
        Bench b(kSP80);
        b.config.WorkingProfile.Correction.Mode = link;
        Driver d(&b.config);
        ASSERT_TRUE(b.open(d));
        // Set by hand to the state of a running controller link, so the call for link 1024 gets as
        // far as the mountpoint without a start.
        d.Internet().ForwardMode = 2;
        EXPECT_EQ(d.ConnectNtripViaReceiver(mount, 0, 1), 0);
        EXPECT_EQ(d.Internet().GetCasterCount(), 0);
        ASSERT_TRUE(b.synced(d));
        EXPECT_EQ(b.lines(), Lines());
        ASSERT_EQ(box.errorList().size(), 1);
        EXPECT_TRUE(box.errorList()[0].startsWith(QLatin1String("The mountpoint")));
    }
}

// The ProMark's GSM parameters wait 10 s: a silent modem ends the chain
// there, after about that long and well before the 120 s of the next step.
TEST(ThalesLink, SilentModemEndsTheChainAtItsWait)
{
    Bench b(kProMark);
    structProfileG2& p = b.config.WorkingProfile;
    fillProfile(p);
    p.Correction.Mode = 8;
    p.Correction.Port.Port = 1;
    p.Mobile.Mode = 8;
    modemReplies(b);
    // Set after modemReplies and for this one line: RDP,OFF and MDM,ON are still answered, and the
    // wait runs out at the parameters.
    b.ashtech.set(kGsmProMark, "");
    Driver d(&b.config);
    ASSERT_TRUE(b.open(d));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 0);
    // The lower bound leaves half a second of tolerance below the 10 s; the upper one is loose for
    // slow machines yet half of the 120 s that the next step would take.
    EXPECT_GE(clock.elapsed(), 9500);
    EXPECT_LT(clock.elapsed(), 60000);
    ASSERT_TRUE(b.synced(d));
    EXPECT_EQ(b.lines(), (Lines{"$PASHS,RDP,OFF", "$PASHS,MDM,ON", kGsmProMark}));
    EXPECT_EQ(d.IsOutputOn(), 1);
}

TEST(ThalesLink, NoCredentialReachesTheTrace)
{
    // The setting is static, so it is switched off again at the end for the tests that follow.
    CGPSSerial::SetTraceSetting(1);
    for (const std::uint32_t model : {kProMark, kSP80}) {
        SCOPED_TRACE(model);
        qvtest::TempFolder dir;
        {
            Bench b(model);
            structProfileG2& p = b.config.WorkingProfile;
            fillProfile(p);
            SET(p.Network.Username, "tcpuser");
            SET(p.Network.Password, "Tp4ss");
            p.Correction.Mode = 8;
            p.Correction.Port.Port = 1;
            modemReplies(b);
            Driver d(&b.config);
            d.Port().SetTracePath(dir.file(QStringLiteral("TraceGNSS.txt")));
            ASSERT_TRUE(b.open(d));
            // The driver reads the profile through the pointer it was given, so the mode can
            // change between starts. Mode 8 sends the GSM and caster log-ins, mode 4 the GSM and
            // server log-ins, and together they use every secret in the list.
            p.Mobile.Mode = 8;
            EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
            p.Mobile.Mode = 4;
            EXPECT_EQ(d.StartDataLink(1, 0, 0, 0, 0, 0), 1);
            d.Port().Close();
        }
        const QByteArray trace = dir.read(QStringLiteral("TraceGNSS.txt"));
        // Without this check an empty trace would pass. The parameter line has to be there with
        // its secrets left out, while a user name may appear.
        ASSERT_TRUE(trace.contains("$PASHS,MDM,PAR,PWR,MAN")) << trace.left(400).constData();
        EXPECT_TRUE(trace.contains("casteruser"));
        // The PIN is searched with its key, because four digits alone could turn up elsewhere by
        // chance.
        for (const char* secret : {"PIN,2468", "Gp4ss", "Cp4ss", "Tp4ss", "apn.example"})
            EXPECT_FALSE(trace.contains(secret)) << secret;
    }
    CGPSSerial::SetTraceSetting(0);
}

} // namespace
