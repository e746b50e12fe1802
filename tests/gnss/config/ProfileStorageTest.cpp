// The GNSS profiles in Settings.xml: written through the real settings store,
// read back by another store, checked by xmllint, and read from hand-made
// files that an older or damaged installation could leave.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "GnssConfigTestSupport.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/config/CharText.h"
#include "gnss/config/GPSConfigSettings.h"
#include "gnss/config/GnssConfigText.h"
#include "gnss/config/structMobileG2.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/config/structRadioG2.h"
#include "gnss/config/structToleranceG2.h"
#include "support/Xmllint.h"
#include "tools/SecretBox.h"
#include "ui/settings/BTDevice.h"
#include "ui/settings/SettingsXML.h"
#include "support/TestSupport.h"

using namespace gnsscfg;

namespace {

// A profile store with its section registered in a settings store.
struct Stored
{
    // Declared before the store, so it is built first and destroyed last. The store holds a
    // section obtained from this object.
    CGPSConfig config;
    CSettingsXML store;
    // Registering connects the two: loading or saving the store then reaches the profiles of this
    // config through the section's name.
    Stored() { store.RegisterSection(CGPSProfilesSection::Name(), config.GetSettingsSection(&store)); }
};

// Every block away from its defaults, secrets included.
structProfileG2 Busy(const QString& name, int mode, int seed)
{
    // The seed goes into several fields, so records that were swapped or merged on reading do not
    // compare equal.
    structProfileG2 p;
    p.Description = name;
    p.Model = 0x20004u + seed;
    p.Mode = mode;
    p.PortID = 2;
    p.Port.Port = 3;
    p.Port.Baud = 115200;
    p.Port.Parity = 2;
    p.Port.DataBits = 7;
    p.Port.StopBits = 2;
    p.Port.Flow = 1;
    // Seed 1 gives the name GNSS-1, an address ending in 51 and the PIN btpin-71, which the
    // round-trip test later looks for in the file.
    p.Port.SetBluetooth("Rover BT", "GNSS-" + QString::number(seed), "00:11:22:33:44:5" + QString::number(seed),
                        "btpin-7" + QString::number(seed), "param");
    p.Antenna = {100, 2, 1.8 + seed, 0.061, "Bumper", 0.081, 0.035};
    // An accented letter and twelve decimals: the round trip compares with ==, so a wrong encoding
    // or a rounded coordinate would fail.
    p.Reference = {"Base á", 17, 49.123456789012, -123.5, 102.25};
    p.Correction.Mode = 8;
    // The correction port gets other values than the receiver port above, so a mix-up of the two
    // blocks is noticed.
    p.Correction.Port.Port = 5;
    p.Correction.Port.Baud = 9600;
    p.Correction.Port.Parity = 1;
    p.Correction.Port.DataBits = 7;
    p.Correction.Port.StopBits = 2;
    p.Correction.Port.Flow = 1;
    p.Correction.Message = 16;
    p.Correction.MsgRTCM = 3;
    p.Correction.Network = 2;
    p.SerialRTK.Port = 6;
    p.SerialRTK.Baud = 19200;
    p.SerialRTK.SetBluetooth("Radio BT", "Link", "AA:BB:CC:DD:EE:FF", "rtk-pin-88", "x");
    p.Radio = {4, 7, 450.125, 2, 3, 1};
    structMobileG2& m = p.Mobile;
    m.Model = 2;
    m.ModelSubType = 1;
    m.Mode = 4;
    CharText::Set(m.DialNumber, "+1 555 0100");
    m.DialDelay = 3;
    m.DialRetry = 5;
    // The ampersand has to be escaped in XML; written raw, it would make the file malformed.
    CharText::Set(m.ATDial1, "AT&F");
    CharText::Set(m.ATDial2, "ATE0");
    CharText::Set(m.ATDial3, "AT+CGATT=1");
    CharText::Set(m.ATDial4, "ATS0=0");
    CharText::Set(m.ATDial5, "AT&D2");
    CharText::Set(m.ATDial, "ATD");
    CharText::Set(m.ATHangup, "ATH");
    CharText::Set(m.ATEscape, "+++");
    m.AntennaExt = 1;
    CharText::Set(m.GSM.PIN, "sim-pin-5521");
    CharText::Set(m.GSM.PUK, "sim-puk-9090");
    m.GSM.DataRate = 2;
    m.GSM.Protocol = 1;
    m.GSM.Element = 1;
    m.GSM.Band = 3;
    m.GSM.UMTS = 0;
    CharText::Set(m.GSM.APN, "internet.example");
    CharText::Set(m.GSM.Username, "apnuser");
    CharText::Set(m.GSM.Password, "apn-secret");
    p.Internet = {2, 16};
    CharText::Set(p.PPP.IPAddress, "10.0.0.1");
    p.PPP.Port = 8000;
    CharText::Set(p.NTRIP.Description, "User01");
    CharText::Set(p.NTRIP.IPAddress, "caster.example");
    p.NTRIP.Port = 2101;
    CharText::Set(p.NTRIP.Username, "ntripuser");
    CharText::Set(p.NTRIP.Password, "ntrip-secret");
    CharText::Set(p.NTRIP.CasterMountpoint, "MOUNT" + QString::number(seed));
    p.NTRIP.CasterFormat = 5;
    p.NTRIP.CasterNMEA = 1;
    CharText::Set(p.Network.Description, "User02");
    p.Network.NMEA = 1;
    CharText::Set(p.Network.IPAddress, "192.168.1.5");
    p.Network.Port = 50000; // above the signed 16-bit range
    CharText::Set(p.Network.Username, "netuser");
    CharText::Set(p.Network.Password, "net-secret");
    p.DynamicDNS.Provider = 3;
    CharText::Set(p.DynamicDNS.HostName, "base.example");
    p.DynamicDNS.Port = 9000;
    CharText::Set(p.DynamicDNS.Username, "ddns");
    CharText::Set(p.DynamicDNS.Password, "ddns-secret");
    p.DynamicDNS.ConnectionsMax = 9;
    CharText::Set(p.NetServer.IPAddress, "net.example");
    p.NetServer.Port = 7000;
    CharText::Set(p.NetServer.BaseID, "B7");
    CharText::Set(p.intRTK.Description, "irtk");
    CharText::Set(p.intRTK.IPAddress, "irtk.example");
    p.intRTK.Port = 6000;
    CharText::Set(p.intRTK.UserID, "U1");
    CharText::Set(p.intRTK.StationID, "S1");
    p.OmniSTAR.Mode = 3;
    // Twelve different values, from 0x001 to 0xB01 for seed 1, so a lost or moved entry shows.
    for (int i = 0; i < 12; ++i)
        p.OmniSTAR.HPReferenceMask[i] = 0x100 * i + seed;
    // Filled by position, so the values must follow the declaration order of the block.
    p.LBand = {1, 2, 1545.5, 1, 104, 1557.845, 2, 2010, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7,
               0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07};
    CharText::Set(p.RawLogging.Filename, "raw" + QString::number(seed) + ".log");
    p.RawLogging.Rate = 4;
    p.RawLogging.Active = 1;
    p.Selected_Tolerance = 2;
    for (int i = 0; i < 3; ++i) {
        structToleranceG2& t = p.Tolerance[i];
        t.Description = "Mode " + QString::number(i);
        t.RealTime = 0;
        t.Observations = 10 + i;
        // Gives 4, 8 and 16, one bit for each of the three entries.
        t.Solution = 4 << i;
        t.SVComputed = 6;
        t.SVElevation = 15;
        t.PDOP = 3.5;
        t.StdDevHorz = 0.012 + i;
        t.StdDevVert = 0.021 + i;
        t.CorrectionAge = 12.0;
        t.PostProcess = 1;
        t.PPUsage = 2;
        t.PPTime4SV = 40;
        t.PPTime5SV = 35;
        t.PPTime6SV = 30;
        t.PPTime7SV = 25;
        t.PPTime8SV = 20;
        t.AutoStatistics = 1;
        t.AutoStore = 1;
        t.Override = 1;
    }
    p.AutoRecord = {0, 2.5, 9};
    p.NMEA = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    p.ElectronicBubble = {0, 0, 0, 1.25, 0, -14.5};
    p.RTCMTransformation = {1, 0, 0, 0};
    return p;
}

// AddProfile takes its contents from the working profile, so the record must be placed there
// first. The call leaves it there as well.
void Add(CGPSConfig& c, const structProfileG2& p)
{
    c.WorkingProfile = p;
    c.AddProfile(p.Description, p.Mode);
}

// Settings.xml around a GNSS_Profiles section given as text.
QString WriteSettings(const QTemporaryDir& dir, const QByteArray& section)
{
    const QString path = dir.filePath("Settings.xml");
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The section text goes in unchanged. It may be empty, hold several sections or contain odd
    // values, which is what the reading tests need.
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<KSettings Version=\"2.2\">\n" + section
            + "\n</KSettings>\n");
    // The QFile is closed as the function returns, so the caller finds a complete file at this
    // path.
    return path;
}

} // namespace

// The round trip runs through a real file: four profiles of three modes are saved by one store and
// loaded by a second one. Equality covers all blocks, secrets included, so the secrets must be
// both unreadable in the file and recoverable from it.
TEST(ProfileStorage, MixedListComesBackWholeAndNoSecretIsInTheClear)
{
    TestApp app;
    QTemporaryDir dir;
    const QString path = dir.filePath("Settings.xml");
    // The modes are mixed on purpose: a list sorted or numbered by mode would come back in another
    // order.
    std::vector<structProfileG2> list = {Busy("Rover A", 4, 1), Busy("Base", 16, 2), Busy("Rover B", 4, 3),
                                         Busy("Demo run", 32, 4)};
    {
        // This store lives in its own block and is gone before the reading starts, so the values
        // below can come from the file alone.
        Stored s;
        // Starts from an empty list, so the positions used below are those of the four added
        // profiles.
        s.config.ResetProfiles();
        for (const auto& p : list)
            Add(s.config, p);
        // The second argument is the position in the whole list and not among the profiles of that
        // mode: the one demo profile is number 3, not 0.
        s.config.SetSelectedProfile(4, 0);
        s.config.SetSelectedProfile(16, 1);
        s.config.SetSelectedProfile(32, 3);
        // The working profile is the rover's selection, edited since: stored
        // back before writing.
        s.config.LoadProfile(0);
        s.config.WorkingProfile.Radio.Channel = 31;
        // The expected record gets the same edit. The comparison then holds if saving first stores
        // the working profile back, and fails if the old channel is written.
        list[0].Radio.Channel = 31;
        ASSERT_EQ(s.store.SaveToFile(path), 1);
    }
    Stored back;
    ASSERT_EQ(back.store.Load(path), 1);
    ASSERT_EQ(back.config.GetProfileCount(), 4);
    // The trace in the failure message helps to find the differing block, though it leaves
    // passwords and PINs out.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(*back.config.GetProfile(i) == list[size_t(i)]) << "profile " << i << ": "
                                                                   << back.config.GetProfile(i)->TraceText().toStdString();
    EXPECT_EQ(back.config.GetSelectedProfile(4), 0);
    EXPECT_EQ(back.config.GetSelectedProfile(16), 1);
    EXPECT_EQ(back.config.GetSelectedProfile(32), 3);

    const QByteArray text = qvtest::ReadAll(path);
    // The list must name the secrets as Busy sets them. After a change there, a search for the old
    // text would succeed without testing anything.
    for (const char* secret : {"btpin-71", "rtk-pin-88", "sim-pin-5521", "sim-puk-9090", "apn-secret", "ntrip-secret", "net-secret",
                               "ddns-secret"})
        EXPECT_FALSE(text.contains(secret)) << secret << " is in the clear";
    // Shows that the secrets were written in sealed form and not just dropped.
    EXPECT_TRUE(text.contains(CSecretBox::Prefix));
    // The profiles stand in the store's fixed section order, fifth.
    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(path.toStdString().c_str()));
    QList<int> order;
    // Turns each section element into its place in the fixed order. A sorted list of these numbers
    // means the file keeps that order.
    for (const TiXmlElement* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
        order << CSettingsXML::SectionIndex(QString::fromStdString(e->ValueStr()));
    EXPECT_TRUE(order.contains(CSettingsXML::GNSS_Profiles));
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    // The index counts from 0, so 4 is the fifth place.
    EXPECT_EQ(CSettingsXML::GNSS_Profiles, 4);

    QString out;
    // A result of -1 means the tool is missing. The rest of the test is then skipped, but the
    // checks above have already run.
    const int lint = qvtest::RunXmllint({"--noout", path}, &out);
    if (lint == -1)
        GTEST_SKIP() << "xmllint is not installed";
    EXPECT_EQ(lint, 0) << out.toStdString();
    // Profile numbering runs over every mode, and the net-server block goes
    // out under its present name.
    EXPECT_EQ(qvtest::RunXmllint({"--xpath", "count(//GNSS_Profiles/*[starts-with(name(),'Profile')])", path}, &out),
              0);
    EXPECT_EQ(out.trimmed(), "4");
    // Numbers start at 00 and do not restart for another mode, so the demo profile, fourth in the
    // list, is Profile03.
    EXPECT_EQ(qvtest::RunXmllint({"--xpath", "string(//GNSS_Profiles/Profile03/Description)", path}, &out), 0);
    EXPECT_EQ(out.trimmed(), "Demo run");
}

// The layout of one profile, element by element; secrets are empty so the
// text is fixed.
TEST(ProfileStorage, OneProfileIsWrittenInTheFixedLayout)
{
    TestApp app;
    QTemporaryDir dir;
    CGPSConfig config;
    // The built-in profiles would add elements of their own, so the list is emptied before the
    // single profile goes in.
    config.ResetProfiles();
    config.WorkingProfile.Mode = 4;
    config.WorkingProfile.Antenna.Height = 1.5;
    // The ampersand makes the expected file cover escaping too.
    CharText::Set(config.WorkingProfile.NTRIP.IPAddress, "a&b");
    config.AddProfile("Small", 4);
    TiXmlElement root("KSettings");
    // Written straight into an element without the settings store, so no other section gets into
    // the compared text.
    config.WriteSettings(&root);
    TiXmlPrinter printer;
    // Must match the indent of the expected file; the printer's own default is wider.
    printer.SetIndent("  ");
    root.Accept(&printer);
    const QString golden = QString::fromUtf8(QV_SOURCE_DIR) + "/tests/gnss/config/data/one_profile.xml";
    const QByteArray expected = qvtest::ReadAll(golden);
    // A wrong path gives an empty text. Stopping here names the file instead of showing a long
    // difference.
    ASSERT_FALSE(expected.isEmpty()) << golden.toStdString();
    // Compared byte by byte: a renamed, moved or added element needs a matching change in the
    // expected file.
    EXPECT_EQ(QByteArray(printer.CStr()), expected);
}

// One hand-made section and the check that follows. The check gets the config after loading and
// also the file saved from it, so it can judge both what was read and what is passed on.
struct ReadCase
{
    const char* what;
    QByteArray section; // empty: the file has no GNSS_Profiles
    std::function<void(CGPSConfig&, const QString& writtenBack)> check;
};

class ProfileStorageRead : public ::testing::TestWithParam<ReadCase> {};

// The store first gets the built-in profiles, then loads the file and saves it again. Thus a case
// can tell whether the section replaced the list or left it alone, and what a following save makes
// of odd input.
TEST_P(ProfileStorageRead, ReadsAsTheRulesSay)
{
    TestApp app;
    QTemporaryDir dir;
    const QString path = WriteSettings(dir, GetParam().section);
    Stored s;
    s.config.CreateSampleProfiles(); // the built-ins, as the GNSS manager makes them
    // If there were no built-in profiles, the cases could not tell a list that was kept from one
    // that was emptied.
    ASSERT_GT(s.config.GetProfileCount(), 0);
    s.store.Load(path);
    const QString again = dir.filePath("again.xml");
    ASSERT_EQ(s.store.SaveToFile(again), 1);
    GetParam().check(s.config, QString::fromUtf8(qvtest::ReadAll(again)));
}

// Numbers 00, 03 and 01 in this order in the file, with 02 missing. Profile7 has one digit where
// two are expected and must be passed over, although its contents would make a valid profile.
const QByteArray kTwoProfilesGap = R"(<GNSS_Profiles>
  <Selected_Rover>1</Selected_Rover><Selected_Reference>0</Selected_Reference><Selected_Demo>0</Selected_Demo>
  <Profile00><Description>R1</Description><Mode>4</Mode><Radio><Channel>5</Channel></Radio>
    <NTRIP><Password>first-secret</Password></NTRIP></Profile00>
  <Profile03><Description>R3</Description><Mode>4</Mode></Profile03>
  <Profile01><Description>B1</Description><Mode>16</Mode></Profile01>
  <Profile7><Description>not a profile name</Description><Mode>4</Mode></Profile7>
</GNSS_Profiles>)";

// The tests are named by index, since GoogleTest does not accept the blanks and commas of the
// descriptions in a test name.
INSTANTIATE_TEST_SUITE_P(
    Files, ProfileStorageRead,
    ::testing::Values(
        ReadCase{"no section keeps the built-in profiles", "",
                 [](CGPSConfig& c, const QString&) { EXPECT_GT(c.GetProfileCount(), 0); }},
        ReadCase{"selections only give an empty list and a reset working profile",
                 "<GNSS_Profiles><Selected_Rover>2</Selected_Rover><Selected_Reference>1</Selected_Reference>"
                 "<Selected_Demo>0</Selected_Demo></GNSS_Profiles>",
                 [](CGPSConfig& c, const QString&) {
                     // A section that is present replaces the list even if it holds no profile, so
                     // the built-in ones are gone.
                     EXPECT_EQ(c.GetProfileCount(), 0);
                     // The selections are kept as read and not limited to the length of the list,
                     // here 2 with no profile at all. Code that uses them must check the range.
                     EXPECT_EQ(c.GetSelectedProfile(4), 2);
                     EXPECT_EQ(c.GetSelectedProfile(16), 1);
                     // The value 2048 comes from the store's reset; the bare constructor would
                     // give 2.
                     EXPECT_EQ(c.WorkingProfile.Tolerance[1].Solution, 2048);
                 }},
        ReadCase{"a numbering gap loses nothing, no value passes on, and the next save renumbers", kTwoProfilesGap,
                 [](CGPSConfig& c, const QString& again) {
                     // Profiles are ordered by their number and not by their place in the file: 03
                     // stands before 01 there but comes out last.
                     EXPECT_EQ(ProfileNames(c), QStringList({"R1", "B1", "R3"}));
                     EXPECT_EQ(c.GetSelectedProfile(4), 1);
                     EXPECT_EQ(c.GetProfile(0)->Radio.Channel, 5);
                     // The later profiles start afresh: no radio, no password.
                     EXPECT_EQ(c.GetProfile(1)->Radio, structRadioG2());
                     EXPECT_EQ(CharText::Get(c.GetProfile(1)->NTRIP.Password), "");
                     EXPECT_EQ(CharText::Get(c.GetProfile(2)->NTRIP.Password), "");
                     // Three profiles are saved as 00, 01 and 02, so the one read as 03 moves down
                     // and the gap closes.
                     EXPECT_TRUE(again.contains("<Profile02>"));
                     EXPECT_FALSE(again.contains("<Profile03>"));
                     // The clear password of the older file is sealed now.
                     EXPECT_EQ(CharText::Get(c.GetProfile(0)->NTRIP.Password), "first-secret");
                     EXPECT_FALSE(again.contains("first-secret"));
                 }},
        ReadCase{"boolean texts", R"(<GNSS_Profiles><Profile00><Description>B</Description><Mode>4</Mode>
                   <RawLogging><Active>true</Active></RawLogging>
                   <ElectronicBubble><Enable>false</Enable><TiltReject>FALSE</TiltReject><TiltCompensated>Yes</TiltCompensated></ElectronicBubble>
                   <Tolerances><Tolerance02><RealTime>FALSE</RealTime></Tolerance02></Tolerances>
                 </Profile00></GNSS_Profiles>)",
                 [](CGPSConfig& c, const QString&) {
                     const structProfileG2* p = c.GetProfile(0);
                     ASSERT_NE(p, nullptr);
                     EXPECT_EQ(p->RawLogging.Active, 1);
                     EXPECT_EQ(p->ElectronicBubble.Enable, 1);          // "false" leaves it
                     EXPECT_EQ(p->ElectronicBubble.TiltCompensated, 1); // so does "Yes"
                     // For this flag "FALSE" in capitals clears the value, while the lower-case
                     // form above has no effect. "true" in small letters does set one, as the raw
                     // logging flag shows.
                     EXPECT_EQ(p->ElectronicBubble.TiltReject, 0);
                     // Tolerance elements count from 1, unlike the profiles: Tolerance02 is index
                     // 1, and the entry before it keeps its default.
                     EXPECT_EQ(p->Tolerance[1].RealTime, 0);
                     EXPECT_EQ(p->Tolerance[0].RealTime, 1);
                 }},
        ReadCase{"the net-server block under its older name is written back under the present one",
                 R"(<GNSS_Profiles><Profile00><Description>N</Description><Mode>16</Mode>
                   <BrondelNet><IPAddress>old.example</IPAddress><Port>65535</Port><BaseID>7</BaseID></BrondelNet>
                 </Profile00></GNSS_Profiles>)",
                 [](CGPSConfig& c, const QString& again) {
                     const structProfileG2* p = c.GetProfile(0);
                     ASSERT_NE(p, nullptr);
                     EXPECT_EQ(CharText::Get(p->NetServer.IPAddress), "old.example");
                     // The highest port number. Read into a signed 16-bit value it would turn into
                     // -1.
                     EXPECT_EQ(p->NetServer.Port, 65535);
                     EXPECT_TRUE(again.contains("<NetServer>"));
                     EXPECT_FALSE(again.contains("BrondelNet"));
                 }},
        ReadCase{"numbers that are not numbers read as 0, long texts are cut",
                 "<GNSS_Profiles><Profile00><Description>" + QByteArray(300, 'x')
                     + "</Description><Mode>4</Mode><PortID>two</PortID><Radio><Frequency>abc</Frequency>"
                       "</Radio><Mobile><ATDial>"
                     + QByteArray(100, 'A') + "</ATDial></Mobile><Unknown>1</Unknown></Profile00></GNSS_Profiles>",
                 [](CGPSConfig& c, const QString&) {
                     const structProfileG2* p = c.GetProfile(0);
                     ASSERT_NE(p, nullptr);
                     // 300 characters go in and 260 remain; the profile is shortened and not
                     // refused.
                     EXPECT_EQ(p->Description, QString(260, 'x'));
                     // The text "two" gives 0 and not an error, and reading goes on with the
                     // elements after it. The unknown element at the end is passed over as well.
                     EXPECT_EQ(p->PortID, 0);
                     EXPECT_EQ(p->Radio.Frequency, 0.0);
                     // The limit is 69 characters plus the closing zero.
                     EXPECT_EQ(CharText::Get(p->Mobile.ATDial), QString(69, 'A'));
                 }},
        ReadCase{"a value sealed by an older controller reads as empty and is counted",
                 R"(<GNSS_Profiles><Profile00><Description>L</Description><Mode>4</Mode>
                   <NTRIP><Password>AQAAANCMnd8BFdERjHoAwE/Cl+sBAAAA1234</Password><Username>u</Username></NTRIP>
                   <Mobile><GSM><PIN>AQAAANCMnd8BFdERjHoAwE/Cl+sBAAAA9999</PIN></GSM></Mobile>
                 </Profile00></GNSS_Profiles>)",
                 [](CGPSConfig& c, const QString& again) {
                     const structProfileG2* p = c.GetProfile(0);
                     ASSERT_NE(p, nullptr);
                     // What cannot be unsealed becomes empty. Taking the sealed text itself as the
                     // password would send it to the caster.
                     EXPECT_EQ(CharText::Get(p->NTRIP.Password), "");
                     EXPECT_EQ(CharText::Get(p->Mobile.GSM.PIN), "");
                     EXPECT_EQ(CharText::Get(p->NTRIP.Username), "u");
                     // Taking the count also clears it: the password and the PIN give 2, and the
                     // second call gives 0. A caller that needs the number twice must keep it.
                     EXPECT_EQ(c.TakeLegacySecretCount(), 2);
                     EXPECT_EQ(c.TakeLegacySecretCount(), 0);
                     // The old sealed text is not written back, so after this save the file no
                     // longer holds it.
                     EXPECT_FALSE(again.contains("AQAAANCMnd8"));
                 }}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return "Case" + std::to_string(info.index); });

// Port -1 goes with a Bluetooth device here. The profile names one by user name and address, and
// the device list has the same pair with a newer name. After loading, the profile shows GNSS-77
// from the list and not "old name" from its own block.
TEST(ProfileStorage, APairedDevicesStoredTextsWinOverTheFiles)
{
    TestApp app;
    QTemporaryDir dir;
    const QString path = WriteSettings(dir, R"(<BTDevices><BTDevice><UserName>Rover</UserName>
        <Name>GNSS-77</Name><Address>00AABBCCDDEE</Address><Param>p</Param></BTDevice></BTDevices>
      <GNSS_Profiles><Profile00><Description>BT</Description><Mode>4</Mode>
        <Port><Port>-1</Port><BluetoothUserName>Rover</BluetoothUserName><BluetoothName>old name</BluetoothName>
          <BluetoothAddress>00AABBCCDDEE</BluetoothAddress></Port></Profile00></GNSS_Profiles>)");
    Stored s;
    s.store.Load(path);
    ASSERT_EQ(s.config.GetProfileCount(), 1);
    EXPECT_EQ(s.config.GetProfile(0)->Port.Port, -1);
    // The list still has one device, so the profile's own Bluetooth texts did not add a second
    // entry for it.
    ASSERT_EQ(s.store.GetBTDevices()->GetCount(), 1);
    EXPECT_EQ(s.config.GetProfile(0)->Port.GetBluetoothName(), "GNSS-77");
}
